// German interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Provides the German wording by key and publishes it, together with the shared entries, as one
// constant table. Word order differs from English, so the product name moves: key 98 opens with
// the forbidden folders and names the product only in its second piece. Keys 45 and 46 put the
// download address after a colon, which lets the separable verb end with "herunter" before it. The
// umlauts, the sharp s and the dash in key 90 lie outside ASCII, so the compiler has to read this
// source in the encoding it is saved in, or the wide texts come out with wrong characters.
const LangEntry kEntries[] = {
    {0, L"Installieren"},
    {1, L"Anpassen"},
    {2, L"Akzeptieren"},
    {3, L"Lizenzvereinbarung"},
    {4, L"Desktopverknüpfung erstellen"},
    {6, L"Durchsuchen..."},
    {7, L"Teilnahme"},
    {8, L"am Programm zur Verbesserung der Benutzerfreundlichkeit"},
    {9, L"__PRODUCT_NAME__ starten"},
    {11, L"OK"},
    {12, L"Schließen"},
    {13, L"Minimieren"},
    {14, L"Wiederholen"},
    {17, L"Wählen Sie einen Ordner aus der Liste unten aus und klicken Sie dann auf OK."},
    {19, L"Ja"},
    {20, L"Nein"},
    {22, L"Abbrechen"},
    {33, L"__PRODUCT_NAME__ unterstützt Ihr aktuelles Betriebssystem nicht."},
    {35, L"Auf dem ausgewählten Laufwerk ist nicht genügend freier Speicherplatz vorhanden."},
    {36,
     L"Hoppla! Diese Version von __PRODUCT_NAME__ läuft nur auf 64-Bit-Betriebssystemen. Bitte "
     L"laden Sie die 32-Bit-Version herunter und installieren Sie diese."},
    {45,
     L"Download fehlgeschlagen. Bitte versuchen Sie es erneut oder laden Sie das "
     L"Offline-Installationsprogramm herunter: www.clipvane.example."},
    {46,
     L"Das Online-Installationsprogramm ist veraltet. Bitte laden Sie die neueste Version "
     L"herunter: www.clipvane.example."},
    {48, L"Daten werden geprüft, bitte warten..."},
    {49, L"Download-Informationen werden gesammelt..."},
    {53, L"Die Installation startet automatisch in XXX Sekunden."},
    {54, L"Setup-Datei wird heruntergeladen..."},
    {55, L"__PRODUCT_NAME__ nach der Installation starten"},
    {56, L"offiziell"},
    {58, L"Fortfahren"},
    {89,
     L"Um __PRODUCT_NAME__ zu installieren, müssen Sie im Dialogfeld der Benutzerkontensteuerung "
     L"(UAC) zustimmen und \"Ja\" auswählen. "},
    {90,
     L"__PRODUCT_NAME__ greift nur auf die Installationsdateien zu und speichert nur diese – "
     L"sicher und zuverlässig."},
    {91, L"Möchten Sie die Installation von __PRODUCT_NAME__ jetzt fortsetzen?"},
    {92,
     L"Möchten Sie den Vorgang wirklich abbrechen? In diesem Fall wird die Installation beendet."},
    {93,
     L"Der Installationsordner ist ungültig. Bitte geben Sie einen vollständigen Ordnerpfad ohne "
     L"diese Zeichen ein: \" < > | ? *"},
    {94, L"Der Pfad des Installationsordners ist zu lang. Bitte wählen Sie einen kürzeren Pfad."},
    {95,
     L"Die Installation von __PRODUCT_NAME__ ist fehlgeschlagen. Einzelheiten stehen im "
     L"Installationsprotokoll:"},
    {96,
     L"Der Installationsordner kann nicht erstellt oder beschrieben werden. Bitte wählen Sie einen "
     L"anderen Ordner."},
    {97,
     L"Das heruntergeladene Installationsprogramm wurde nach der Prüfung verändert und deshalb "
     L"nicht gestartet. Bitte versuchen Sie es erneut."},
    {98,
     L"Stammordner eines Laufwerks, der Windows-Ordner und verknüpfte Ordner sind für "
     L"__PRODUCT_NAME__ nicht möglich. Bitte wählen Sie einen anderen Ordner."},
    {99,
     L"__PRODUCT_NAME__ kann nicht in einem Netzwerkordner installiert werden. Bitte wählen Sie "
     L"einen Ordner auf diesem Computer."},
    {100,
     L"Möchten Sie das Setup wirklich schließen? Die bereits laufende Installation wird trotzdem "
     L"abgeschlossen, danach wird nichts gestartet."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// Each member is initialized from a constant: a literal, the address of a static array or a sizeof
// quotient. The table is therefore complete before constructors of global objects run, and code
// that runs that early can already read it. Since the object and its entries are const, it can
// also be read from several threads without a lock. Computing a value here at run time would give
// up the first guarantee.
const LangTable kGermanTable = {
    "GER", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {105, 190, 105, 450, 180}};
