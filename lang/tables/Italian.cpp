// Italian interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Sets out the Italian texts by key and publishes them with the shared entries as one constant
// table. Here the joining words sit at the end of the first half: key 2 ends in "il" and key 7 in
// "al", so keys 3 and 8 start directly with a masculine noun, and a noun of another gender would
// need a change in both halves. To translate a text that now comes from a macro, take its entry
// out of the macro and write the key in each table that used it; otherwise the key would appear
// twice, and the text found would depend on the search order.
const LangEntry kEntries[] = {
    {0, L"Installa"},
    {1, L"Personalizza"},
    {2, L"Accetto il"},
    {3, L"Contratto di licenza utente"},
    {4, L"Crea un collegamento sul desktop"},
    {6, L"Sfoglia..."},
    {7, L"Partecipa al"},
    {8, L"Programma di miglioramento dell'esperienza utente"},
    {9, L"Avvia __PRODUCT_NAME__"},
    {11, L"OK"},
    {12, L"Chiudi"},
    {13, L"Riduci a icona"},
    {14, L"Riprova"},
    {17, L"Selezionare una cartella dall'elenco seguente, quindi fare clic su OK."},
    {19, L"Sì"},
    {20, L"No"},
    {22, L"Interrompi"},
    {33, L"__PRODUCT_NAME__ non supporta il sistema operativo in uso."},
    {35, L"Spazio libero insufficiente sull'unità selezionata."},
    {36,
     L"Spiacenti! Questa versione di __PRODUCT_NAME__ funziona solo su sistemi operativi a 64 bit. "
     L"Scarica e installa la versione a 32 bit."},
    {45,
     L"Download non riuscito. Riprova oppure scarica il programma di installazione offline da "
     L"www.clipvane.example."},
    {46,
     L"Il programma di installazione online non è aggiornato. Scarica l'ultima versione da "
     L"www.clipvane.example."},
    {48, L"Verifica dei dati in corso, attendere..."},
    {49, L"Raccolta delle informazioni di download..."},
    {53, L"L'installazione inizierà automaticamente tra XXX secondi."},
    {54, L"Download del file di installazione..."},
    {55, L"Avvia __PRODUCT_NAME__ al termine dell'installazione"},
    {56, L"ufficiale"},
    {58, L"Continua"},
    {89,
     L"Per installare __PRODUCT_NAME__ è necessario approvare e selezionare \"Sì\" nella finestra "
     L"Controllo dell'account utente (UAC). "},
    {90, L"__PRODUCT_NAME__ accederà e salverà solo i file di installazione: è sicuro e protetto."},
    {91, L"Vuoi continuare l'installazione di __PRODUCT_NAME__ adesso?"},
    {92, L"Vuoi davvero annullare l'operazione? In tal caso l'installazione verrà interrotta."},
    {93,
     L"La cartella di installazione non è valida. Inserisci un percorso completo senza nessuno di "
     L"questi caratteri: \" < > | ? *"},
    {94,
     L"Il percorso della cartella di installazione è troppo lungo. Scegli un percorso più breve."},
    {95,
     L"L'installazione di __PRODUCT_NAME__ non è riuscita. I dettagli sono nel registro di "
     L"installazione:"},
    {96,
     L"Impossibile creare la cartella di installazione o scrivere al suo interno. Scegli un'altra "
     L"cartella."},
    {97,
     L"Il programma di installazione scaricato è cambiato dopo la verifica, quindi non è stato "
     L"avviato. Riprova."},
    {98,
     L"__PRODUCT_NAME__ non può essere installato nella radice di un'unità, nella cartella di "
     L"Windows o in una cartella collegata. Scegli un'altra cartella."},
    {99,
     L"__PRODUCT_NAME__ non può essere installato in una cartella di rete. Scegli una cartella su "
     L"questo computer."},
    {100,
     L"Chiudere davvero il programma di installazione? L'installazione già in corso terminerà da "
     L"sola e poi non verrà avviato nulla."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// Only the address of the entries is stored, so the array must keep static lifetime; a local array
// here would leave the pointer dangling. The text pointers inside the entries refer to string
// literals, which also last until the program ends and must not be modified or freed. Callers can
// therefore keep a text pointer as long as they like.
const LangTable kItalianTable = {
    "ITA", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {90, 270, 105, 480, 180}};
