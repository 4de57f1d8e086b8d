// Swedish interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// The ids written out here are the same as in the Polish, Portuguese and Spanish lists, so a new
// text needs an entry under the same id in each. Texts 92 and 100 both ask before stopping but
// promise different things: 92 says the installation stops, 100 says that one already under way
// finishes and that nothing is started afterwards. A new wording has to keep that difference. Text
// 7 ends in the preposition "i", which text 8 completes.
const LangEntry kEntries[] = {
    {0, L"Installera"},
    {1, L"Anpassa"},
    {2, L"Godkänn"},
    {3, L"licensavtalet"},
    {4, L"Skapa en genväg på skrivbordet"},
    {6, L"Bläddra..."},
    {7, L"Delta i"},
    {8, L"Programmet för bättre användarupplevelse"},
    {9, L"Starta __PRODUCT_NAME__"},
    {11, L"OK"},
    {12, L"Stäng"},
    {13, L"Minimera"},
    {14, L"Försök igen"},
    {17, L"Välj en mapp i listan nedan och klicka sedan på OK."},
    {19, L"Ja"},
    {20, L"Nej"},
    {22, L"Avbryt"},
    {33, L"__PRODUCT_NAME__ stöder inte ditt nuvarande operativsystem."},
    {35, L"Det finns inte tillräckligt med ledigt utrymme på den valda enheten."},
    {36,
     L"Hoppsan! Den här versionen av __PRODUCT_NAME__ fungerar bara på 64-bitars operativsystem. "
     L"Ladda ned och installera 32-bitarsversionen."},
    {45,
     L"Nedladdningen misslyckades. Försök igen eller ladda ned offlineinstallationsprogrammet från "
     L"www.clipvane.example."},
    {46,
     L"Onlineinstallationsprogrammet är inaktuellt. Ladda ned den senaste versionen från "
     L"www.clipvane.example."},
    {48, L"Kontrollerar data, vänta..."},
    {49, L"Hämtar nedladdningsinformation..."},
    {53, L"Installationen startar automatiskt om XXX sekunder."},
    {54, L"Laddar ned installationsfilen..."},
    {55, L"Starta __PRODUCT_NAME__ när installationen är klar"},
    {56, L"officiell"},
    {58, L"Fortsätt"},
    {89,
     L"För att installera __PRODUCT_NAME__ måste du godkänna och välja \"Ja\" i dialogrutan "
     L"Kontroll av användarkonto (UAC). "},
    {90,
     L"__PRODUCT_NAME__ läser och sparar endast installationsfilerna. Det är säkert och tryggt."},
    {91, L"Vill du fortsätta att installera __PRODUCT_NAME__ nu?"},
    {92, L"Vill du verkligen avbryta processen? I så fall stoppas installationen."},
    {93,
     L"Installationsmappen är ogiltig. Ange en fullständig sökväg till en mapp utan något av dessa "
     L"tecken: \" < > | ? *"},
    {94, L"Sökvägen till installationsmappen är för lång. Välj en kortare sökväg."},
    {95, L"Installationen av __PRODUCT_NAME__ misslyckades. Detaljer finns i installationsloggen:"},
    {96, L"Installationsmappen kan inte skapas eller skrivas till. Välj en annan mapp."},
    {97,
     L"Det nedladdade installationsprogrammet ändrades efter kontrollen och startades därför inte. "
     L"Försök igen."},
    {98,
     L"__PRODUCT_NAME__ kan inte installeras i en enhets rotmapp, i Windows-mappen eller i en "
     L"länkad mapp. Välj en annan mapp."},
    {99,
     L"__PRODUCT_NAME__ kan inte installeras i en nätverksmapp. Välj en mapp på den här datorn."},
    {100,
     L"Vill du verkligen stänga installationsprogrammet? Installationen som redan pågår slutförs "
     L"ändå, och ingenting startas efteråt."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// The widths cannot be copied from another language: the second is 160 here against 230 to 280 in
// the Polish, Portuguese and Spanish tables, while the first, 93, is the largest of the four. Only
// the last, 180, is the same in these tables. Check them again when the wording of the first page
// changes.
const LangTable kSwedishTable = {
    "SVE", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {93, 160, 70, 320, 180}};
