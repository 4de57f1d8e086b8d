// Polish interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// An entry pairs a text id with its Polish wording. The ids rise but leave gaps, so an id is no
// array index: id 6 stands at index 5 and id 11 at index 9. Ids 2 and 3, like 7 and 8, are two
// halves of one phrase and need translating together. __PRODUCT_NAME__ and XXX are tokens inside
// plain literals; nothing here replaces them, so their spelling must survive an edit. The name
// token carries no Polish case ending, so a sentence has to read well around an uninflected name.
const LangEntry kEntries[] = {
    {0, L"Zainstaluj"},
    {1, L"Dostosuj"},
    {2, L"Zgoda"},
    {3, L"na umowę licencyjną użytkownika"},
    {4, L"Utwórz skrót na pulpicie"},
    {6, L"Przeglądaj..."},
    {7, L"Dołącz"},
    {8, L"do programu poprawy jakości"},
    {9, L"Uruchom __PRODUCT_NAME__"},
    {11, L"OK"},
    {12, L"Zamknij"},
    {13, L"Minimalizuj"},
    {14, L"Ponów"},
    {17, L"Wybierz folder z poniższej listy, a następnie kliknij przycisk OK."},
    {19, L"Tak"},
    {20, L"Nie"},
    {22, L"Przerwij"},
    {33, L"__PRODUCT_NAME__ nie obsługuje Twojego obecnego systemu operacyjnego."},
    {35, L"Na wybranym dysku nie ma wystarczającej ilości wolnego miejsca."},
    {36,
     L"Ups! Ta wersja __PRODUCT_NAME__ działa tylko w 64-bitowym systemie operacyjnym. Pobierz i "
     L"zainstaluj wersję 32-bitową."},
    {45,
     L"Pobieranie nie powiodło się. Spróbuj ponownie lub pobierz instalator offline ze strony "
     L"www.clipvane.example."},
    {46,
     L"Instalator online jest nieaktualny. Pobierz najnowszą wersję ze strony "
     L"www.clipvane.example."},
    {48, L"Sprawdzanie danych, proszę czekać..."},
    {49, L"Zbieranie informacji o pobieraniu..."},
    {53, L"Instalacja rozpocznie się automatycznie za XXX s."},
    {54, L"Pobieranie pliku instalacyjnego..."},
    {55, L"Uruchom __PRODUCT_NAME__ po zakończeniu instalacji"},
    {56, L"oficjalna"},
    {58, L"Kontynuuj"},
    {89,
     L"Aby zainstalować __PRODUCT_NAME__, musisz wyrazić zgodę i wybrać \"Tak\" w oknie Kontrola "
     L"konta użytkownika (UAC). "},
    {90,
     L"__PRODUCT_NAME__ uzyskuje dostęp wyłącznie do plików instalacyjnych i tylko je zapisuje. To "
     L"bezpieczne."},
    {91, L"Czy chcesz teraz kontynuować instalację __PRODUCT_NAME__?"},
    {92, L"Czy na pewno chcesz anulować proces? Spowoduje to zatrzymanie instalacji."},
    {93,
     L"Folder instalacji jest nieprawidłowy. Wprowadź pełną ścieżkę folderu bez żadnego z tych "
     L"znaków: \" < > | ? *"},
    {94, L"Ścieżka folderu instalacji jest za długa. Wybierz krótszą ścieżkę."},
    {95,
     L"Instalacja __PRODUCT_NAME__ nie powiodła się. Szczegóły znajdziesz w dzienniku instalacji:"},
    {96, L"Nie można utworzyć folderu instalacji ani zapisać w nim plików. Wybierz inny folder."},
    {97,
     L"Pobrany instalator zmienił się po sprawdzeniu, więc nie został uruchomiony. Spróbuj "
     L"ponownie."},
    {98,
     L"Nie można zainstalować __PRODUCT_NAME__ w folderze głównym dysku, w folderze Windows ani w "
     L"folderze połączonym. Wybierz inny folder."},
    {99,
     L"Nie można zainstalować __PRODUCT_NAME__ w folderze sieciowym. Wybierz folder na tym "
     L"komputerze."},
    {100,
     L"Czy na pewno zamknąć instalator? Rozpoczęta już instalacja zakończy się sama, a potem nic "
     L"nie zostanie uruchomione."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// The count is the array's size in bytes divided by that of one entry: 640 bytes of 16-byte
// entries would give 40. It follows by itself when entries come or go, those from the macros
// included, but needs kEntries to be the array itself, since sizeof on a pointer would measure the
// pointer.
const LangTable kPolishTable = {
    "POL", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {85, 260, 72, 300, 180}};
