// Hungarian interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Collects the Hungarian texts by key, appends the shared entries and offers the whole as one
// constant table. The Hungarian article is "a" before a consonant and "az" before a vowel, so
// texts that put it before the product name write "A(z)", which suits either, as in key 33; key 91
// uses the lower-case form in mid-sentence. Case endings depend on the vowels of a word, and no
// text here attaches one to the product name: key 89 puts the ending on the noun that follows. New
// texts should keep to both rules.
const LangEntry kEntries[] = {
    {0, L"Telepítés"},
    {1, L"Egyéni"},
    {2, L"Elfogadom"},
    {3, L"a licencszerződést"},
    {4, L"Parancsikon létrehozása az asztalon"},
    {6, L"Tallózás..."},
    {7, L"Csatlakozás"},
    {8, L"a felhasználói élmény javítására irányuló programhoz"},
    {9, L"__PRODUCT_NAME__ indítása"},
    {11, L"OK"},
    {12, L"Bezárás"},
    {13, L"Kis méret"},
    {14, L"Újrapróbálás"},
    {17, L"Válasszon egy mappát az alábbi listából, majd kattintson az OK gombra."},
    {19, L"Igen"},
    {20, L"Nem"},
    {22, L"Megszakítás"},
    {33, L"A(z) __PRODUCT_NAME__ nem támogatja a jelenlegi operációs rendszert."},
    {35, L"Nincs elég szabad hely a kiválasztott meghajtón."},
    {36,
     L"Hoppá! A(z) __PRODUCT_NAME__ ezen verziója csak 64 bites operációs rendszeren működik. "
     L"Töltse le és telepítse a 32 bites verziót."},
    {45,
     L"A letöltés nem sikerült. Próbálja újra, vagy töltse le az offline telepítőt innen: "
     L"www.clipvane.example."},
    {46, L"Az online telepítő elavult. Töltse le a legújabb verziót innen: www.clipvane.example."},
    {48, L"Adatok ellenőrzése, kérjük, várjon..."},
    {49, L"Letöltési információk gyűjtése..."},
    {53, L"A telepítés XXX másodperc múlva automatikusan elindul."},
    {54, L"Telepítőfájl letöltése..."},
    {55, L"A(z) __PRODUCT_NAME__ indítása a telepítés befejezésekor"},
    {56, L"hivatalos"},
    {58, L"Folytatás"},
    {89,
     L"A(z) __PRODUCT_NAME__ telepítéséhez jóvá kell hagynia a műveletet, és az \"Igen\" gombot "
     L"kell választania a Felhasználói fiókok felügyelete (UAC) ablakban. "},
    {90,
     L"A(z) __PRODUCT_NAME__ csak a telepítőfájlokhoz fér hozzá, és csak azokat menti, így "
     L"biztonságos."},
    {91, L"Szeretné most folytatni a(z) __PRODUCT_NAME__ telepítését?"},
    {92, L"Biztosan megszakítja a folyamatot? Ebben az esetben a telepítés leáll."},
    {93,
     L"A telepítési mappa érvénytelen. Adjon meg egy teljes mappaelérési utat az alábbi karakterek "
     L"nélkül: \" < > | ? *"},
    {94, L"A telepítési mappa elérési útja túl hosszú. Válasszon rövidebb elérési utat."},
    {95,
     L"A(z) __PRODUCT_NAME__ telepítése nem sikerült. A részleteket a telepítési napló "
     L"tartalmazza:"},
    {96, L"A telepítési mappa nem hozható létre, vagy nem írható. Válasszon másik mappát."},
    {97,
     L"A letöltött telepítő az ellenőrzés után megváltozott, ezért nem indult el. Próbálja újra."},
    {98,
     L"A(z) __PRODUCT_NAME__ nem telepíthető meghajtó gyökérmappájába, a Windows mappába vagy "
     L"csatolt mappába. Válasszon másik mappát."},
    {99,
     L"A(z) __PRODUCT_NAME__ nem telepíthető hálózati mappába. Válasszon mappát ezen a "
     L"számítógépen."},
    {100,
     L"Biztosan bezárja a telepítőt? A már futó telepítés magától befejeződik, utána semmi sem "
     L"indul el."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// The code, texts and widths travel together, so choosing this one object selects the whole
// language and no second lookup is needed for the layout. The count has to accompany the pointer
// because the array has no end marker: the last entry is key 88 at index 100, and reading index
// 101 would run past the array.
const LangTable kHungarianTable = {
    "HUN", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {100, 220, 110, 410, 180}};
