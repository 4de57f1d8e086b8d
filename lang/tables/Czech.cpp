// Czech interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Gives the Czech wording for 41 keys, takes the other 60 from the shared macros and publishes the
// array, its length and five widths as one constant. Keys 2 and 3 read as one phrase, as do 7 and
// 8: key 3 starts in lower case with "s", the preposition that "Souhlas" in key 2 calls for, so
// rewording one half means checking the other. Long texts are adjacent literals joined with
// nothing between them; in key 93 the space after the question mark keeps it apart from the
// asterisk in the next piece.
const LangEntry kEntries[] = {
    {0, L"Klikněte pro instalaci"},
    {1, L"Vlastní"},
    {2, L"Souhlas"},
    {3, L"s licenční smlouvou s uživatelem"},
    {4, L"Vytvořit zástupce na ploše"},
    {6, L"Procházet..."},
    {7, L"Účast"},
    {8, L"v programu zlepšování uživatelského prostředí"},
    {9, L"Spustit __PRODUCT_NAME__"},
    {11, L"OK"},
    {12, L"Zavřít"},
    {13, L"Minimalizovat"},
    {14, L"Zkusit znovu"},
    {17, L"Vyberte složku ze seznamu níže a potom klikněte na OK."},
    {19, L"Ano"},
    {20, L"Ne"},
    {22, L"Přerušit"},
    {33, L"__PRODUCT_NAME__ nepodporuje váš aktuální operační systém."},
    {35, L"Na vybrané jednotce není dostatek volného místa."},
    {36,
     L"Jejda! Tato verze __PRODUCT_NAME__ funguje pouze v 64bitovém operačním systému. Stáhněte si "
     L"a nainstalujte 32bitovou verzi."},
    {45,
     L"Stahování se nezdařilo. Zkuste to znovu nebo si stáhněte offline instalační program z "
     L"www.clipvane.example."},
    {46,
     L"Online instalační program je zastaralý. Stáhněte si nejnovější verzi z "
     L"www.clipvane.example."},
    {48, L"Kontrola dat, počkejte prosím..."},
    {49, L"Zjišťování informací o stahování..."},
    {53, L"Instalace se automaticky spustí za XXX s."},
    {54, L"Stahování instalačního souboru..."},
    {55, L"Spustit __PRODUCT_NAME__ po dokončení instalace"},
    {56, L"oficiální"},
    {58, L"Pokračovat"},
    {89,
     L"Chcete-li nainstalovat __PRODUCT_NAME__, musíte v dialogovém okně Řízení uživatelských účtů "
     L"(UAC) udělit souhlas a vybrat \"Ano\". "},
    {90,
     L"__PRODUCT_NAME__ přistupuje pouze k instalačním souborům a ukládá jen je, je to bezpečné."},
    {91, L"Chcete nyní pokračovat v instalaci __PRODUCT_NAME__?"},
    {92, L"Opravdu chcete proces zrušit? Instalace bude v takovém případě zastavena."},
    {93,
     L"Instalační složka není platná. Zadejte úplnou cestu ke složce bez těchto znaků: \" < > | ? "
     L"*"},
    {94, L"Cesta k instalační složce je příliš dlouhá. Zvolte kratší cestu."},
    {95, L"Instalace __PRODUCT_NAME__ se nezdařila. Podrobnosti najdete v instalačním protokolu:"},
    {96, L"Instalační složku nelze vytvořit nebo do ní zapisovat. Zvolte jinou složku."},
    {97,
     L"Stažený instalační program se po kontrole změnil, a proto nebyl spuštěn. Zkuste to znovu."},
    {98,
     L"__PRODUCT_NAME__ nelze nainstalovat do kořenové složky jednotky, do složky Windows ani do "
     L"propojené složky. Zvolte jinou složku."},
    {99, L"__PRODUCT_NAME__ nelze nainstalovat do síťové složky. Zvolte složku v tomto počítači."},
    {100,
     L"Opravdu chcete instalační program zavřít? Již probíhající instalace se sama dokončí a poté "
     L"se nic nespustí."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// The extern declaration in the header gives this object external linkage. Without it a const at
// namespace scope would be private to its source file, and other files could not link to it. The
// array stays private in the unnamed namespace, which is why each language can reuse the name
// kEntries.
const LangTable kCzechTable = {
    "CSY", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {90, 270, 90, 360, 300}};
