// Norwegian interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Contributes the Norwegian texts by key and publishes them in one constant table that is shorter
// than the other languages' tables. It uses only the first shared macro, so 41 own entries and 51
// shared ones make 92, and keys 80 to 88 have no entry. Keys 89 to 100 are still present, because
// they are written out above the macro. The macro ends without a comma, so the one after it is
// needed as soon as another entry follows.
const LangEntry kEntries[] = {
    {0, L"Installer"},
    {1, L"Tilpass"},
    {2, L"Enig i"},
    {3, L"lisensavtalen"},
    {4, L"Opprett en snarvei på skrivebordet"},
    {6, L"Bla gjennom..."},
    {7, L"Delta i"},
    {8, L"Programmet for bedre brukeropplevelse"},
    {9, L"Start __PRODUCT_NAME__"},
    {11, L"OK"},
    {12, L"Lukk"},
    {13, L"Minimer"},
    {14, L"Prøv igjen"},
    {17, L"Velg en mappe fra listen nedenfor, og klikk deretter OK."},
    {19, L"Ja"},
    {20, L"Nei"},
    {22, L"Avbryt"},
    {33, L"__PRODUCT_NAME__ støtter ikke operativsystemet ditt."},
    {35, L"Det er ikke nok ledig plass på den valgte stasjonen."},
    {36,
     L"Oi! Denne versjonen av __PRODUCT_NAME__ fungerer bare på 64-biters operativsystemer. Last "
     L"ned og installer 32-biters versjonen."},
    {45,
     L"Nedlastingen mislyktes. Prøv på nytt, eller last ned det frakoblede installasjonsprogrammet "
     L"fra www.clipvane.example."},
    {46,
     L"Det nettbaserte installasjonsprogrammet er utdatert. Last ned den nyeste versjonen fra "
     L"www.clipvane.example."},
    {48, L"Kontrollerer data, vent litt..."},
    {49, L"Henter nedlastingsinformasjon..."},
    {53, L"Installasjonen starter automatisk om XXX sekunder."},
    {54, L"Laster ned installasjonsfilen..."},
    {55, L"Start __PRODUCT_NAME__ når installasjonen er fullført"},
    {56, L"offisiell"},
    {58, L"Fortsett"},
    {89,
     L"For å installere __PRODUCT_NAME__ må du godkjenne og velge \"Ja\" i dialogboksen "
     L"Brukerkontokontroll (UAC). "},
    {90, L"__PRODUCT_NAME__ bruker og lagrer bare installasjonsfilene. Det er trygt og sikkert."},
    {91, L"Vil du fortsette å installere __PRODUCT_NAME__ nå?"},
    {92, L"Er du sikker på at du vil avbryte prosessen? I så fall stoppes installasjonen."},
    {93,
     L"Installasjonsmappen er ugyldig. Skriv inn en fullstendig mappebane uten noen av disse "
     L"tegnene: \" < > | ? *"},
    {94, L"Banen til installasjonsmappen er for lang. Velg en kortere bane."},
    {95,
     L"Installasjonen av __PRODUCT_NAME__ mislyktes. Detaljer finner du i installasjonsloggen:"},
    {96, L"Installasjonsmappen kan ikke opprettes eller skrives til. Velg en annen mappe."},
    {97,
     L"Det nedlastede installasjonsprogrammet ble endret etter kontrollen og ble derfor ikke "
     L"startet. Prøv igjen."},
    {98,
     L"__PRODUCT_NAME__ kan ikke installeres i rotmappen på en stasjon, i Windows-mappen eller i "
     L"en koblet mappe. Velg en annen mappe."},
    {99,
     L"__PRODUCT_NAME__ kan ikke installeres i en nettverksmappe. Velg en mappe på denne "
     L"datamaskinen."},
    {100,
     L"Er du sikker på at du vil lukke installasjonsprogrammet? Installasjonen som er i gang, "
     L"fullføres likevel, og ingenting startes etterpå."},
    CV_LANG_UNSHOWN_ENTRIES,
};

}  // namespace

// The count comes out as 92 here, not kLangKeyCount, so a loop over the entries has to stop at
// count; running to 101 would read nine entries past the end. The last entry, at index 91, is key
// 79, which shows that neither the count nor the last entry tells the highest key. A search for
// key 80 goes through the whole array without a match, so the caller needs an answer for that
// case.
const LangTable kNorwegianTable = {
    "NOR", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {65, 130, 75, 360, 200}};
