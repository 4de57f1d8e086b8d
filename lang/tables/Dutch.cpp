// Dutch interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Lists the Dutch texts by key and hands them to the rest of the program, with the language code
// and widths, through one constant. XXX in key 53 stands where the number of seconds belongs and
// __PRODUCT_NAME__ where the product name belongs; both stay untranslated, but their place in the
// sentence may move, as in key 9, where the name comes before the verb. Key 93 lists characters
// that Windows refuses in file names. The colon and backslash are not among them, since a full
// path such as C:\Apps needs both.
const LangEntry kEntries[] = {
    {0, L"Installeren"},
    {1, L"Aangepast"},
    {2, L"Accepteer"},
    {3, L"de licentieovereenkomst"},
    {4, L"Snelkoppeling op het bureaublad maken"},
    {6, L"Bladeren..."},
    {7, L"Deelname"},
    {8, L"aan het verbeterprogramma voor gebruikerservaring"},
    {9, L"__PRODUCT_NAME__ starten"},
    {11, L"OK"},
    {12, L"Sluiten"},
    {13, L"Minimaliseren"},
    {14, L"Opnieuw"},
    {17, L"Selecteer een map in de onderstaande lijst en klik op OK."},
    {19, L"Ja"},
    {20, L"Nee"},
    {22, L"Afbreken"},
    {33, L"__PRODUCT_NAME__ ondersteunt uw huidige besturingssysteem niet."},
    {35, L"Er is niet genoeg vrije ruimte op het geselecteerde station."},
    {36,
     L"Oeps! Deze versie van __PRODUCT_NAME__ werkt alleen op een 64-bits besturingssysteem. "
     L"Download en installeer de 32-bits versie."},
    {45,
     L"Downloaden mislukt. Probeer het opnieuw of download het offline installatieprogramma via "
     L"www.clipvane.example."},
    {46,
     L"Het online installatieprogramma is verouderd. Download de nieuwste versie via "
     L"www.clipvane.example."},
    {48, L"Gegevens controleren, even geduld..."},
    {49, L"Downloadgegevens verzamelen..."},
    {53, L"De installatie start automatisch over XXX seconden."},
    {54, L"Installatiebestand downloaden..."},
    {55, L"__PRODUCT_NAME__ starten wanneer de installatie is voltooid"},
    {56, L"officieel"},
    {58, L"Doorgaan"},
    {89,
     L"Om __PRODUCT_NAME__ te installeren, moet u toestemming geven en \"Ja\" kiezen in het "
     L"venster Gebruikersaccountbeheer (UAC). "},
    {90,
     L"__PRODUCT_NAME__ opent en bewaart alleen de installatiebestanden; het is veilig en "
     L"betrouwbaar."},
    {91, L"Wilt u nu doorgaan met het installeren van __PRODUCT_NAME__?"},
    {92, L"Weet u zeker dat u het proces wilt annuleren? Dan wordt de installatie gestopt."},
    {93,
     L"De installatiemap is ongeldig. Voer een volledig mappad in zonder een van deze tekens: \" < "
     L"> | ? *"},
    {94, L"Het pad van de installatiemap is te lang. Kies een korter pad."},
    {95,
     L"De installatie van __PRODUCT_NAME__ is mislukt. Details staan in het installatielogboek:"},
    {96, L"De installatiemap kan niet worden gemaakt of beschreven. Kies een andere map."},
    {97,
     L"Het gedownloade installatieprogramma is na de controle gewijzigd en daarom niet gestart. "
     L"Probeer het opnieuw."},
    {98,
     L"__PRODUCT_NAME__ kan niet worden geïnstalleerd in de hoofdmap van een station, de "
     L"Windows-map of een gekoppelde map. Kies een andere map."},
    {99,
     L"__PRODUCT_NAME__ kan niet worden geïnstalleerd in een netwerkmap. Kies een map op deze "
     L"computer."},
    {100,
     L"Weet u zeker dat u het installatieprogramma wilt sluiten? De installatie die al bezig is, "
     L"wordt toch voltooid en daarna wordt niets gestart."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// The count is the array's size in bytes divided by the size of one entry. With a 4-byte key,
// padding and an 8-byte pointer an entry takes 16 bytes, so 101 entries take 1616 bytes and the
// result is 101. It follows added or removed entries by itself, but only while kEntries is an
// array; applied to a pointer, the same division would not give the length.
const LangTable kDutchTable = {
    "NLD", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {103, 260, 103, 360, 180}};
