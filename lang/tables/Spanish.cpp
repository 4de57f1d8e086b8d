// Spanish interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Some wordings depend on others. Text 17 tells the user to click Aceptar, which is text 11, so
// the two change together. Text 89 quotes the "Sí" of the Windows account control prompt and has
// to match the system's own wording. In text 93 the escaped quotation mark is itself one of the
// listed characters, not punctuation around them. The accents and the opening ¡ and ¿ stand in the
// source as raw characters, so the compiler must read the file in the encoding it was saved in, or
// the wide strings come out wrong.
const LangEntry kEntries[] = {
    {0, L"Instalar"},
    {1, L"Personalizar"},
    {2, L"Acepto"},
    {3, L"el contrato de licencia de usuario"},
    {4, L"Crear un acceso directo en el escritorio"},
    {6, L"Examinar..."},
    {7, L"Unirse"},
    {8, L"al programa de mejora de la experiencia del usuario"},
    {9, L"Iniciar __PRODUCT_NAME__"},
    {11, L"Aceptar"},
    {12, L"Cerrar"},
    {13, L"Minimizar"},
    {14, L"Reintentar"},
    {17, L"Seleccione una carpeta de la lista siguiente y, a continuación, haga clic en Aceptar."},
    {19, L"Sí"},
    {20, L"No"},
    {22, L"Anular"},
    {33, L"__PRODUCT_NAME__ no es compatible con su sistema operativo actual."},
    {35, L"No hay suficiente espacio libre en la unidad seleccionada."},
    {36,
     L"¡Vaya! Esta versión de __PRODUCT_NAME__ solo funciona en sistemas operativos de 64 bits. "
     L"Descargue e instale la versión de 32 bits."},
    {45,
     L"Error en la descarga. Vuelva a intentarlo o descargue el instalador sin conexión desde "
     L"www.clipvane.example."},
    {46,
     L"El instalador en línea está obsoleto. Descargue la versión más reciente en "
     L"www.clipvane.example."},
    {48, L"Comprobando los datos, espere..."},
    {49, L"Recopilando información de descarga..."},
    {53, L"La instalación se iniciará automáticamente en XXX segundos."},
    {54, L"Descargando el archivo de instalación..."},
    {55, L"Iniciar __PRODUCT_NAME__ al finalizar la instalación"},
    {56, L"oficial"},
    {58, L"Continuar"},
    {89,
     L"Para instalar __PRODUCT_NAME__, debe aprobar y seleccionar \"Sí\" en el cuadro de diálogo "
     L"del Control de cuentas de usuario (UAC). "},
    {90,
     L"__PRODUCT_NAME__ solo accederá a los archivos de instalación y solo guardará estos; es "
     L"seguro y fiable."},
    {91, L"¿Desea continuar instalando __PRODUCT_NAME__ ahora?"},
    {92, L"¿Seguro que desea cancelar el proceso? Si lo hace, se detendrá la instalación."},
    {93,
     L"La carpeta de instalación no es válida. Introduzca una ruta de carpeta completa sin ninguno "
     L"de estos caracteres: \" < > | ? *"},
    {94, L"La ruta de la carpeta de instalación es demasiado larga. Elija una ruta más corta."},
    {95,
     L"No se pudo instalar __PRODUCT_NAME__. Encontrará los detalles en el registro de "
     L"instalación:"},
    {96, L"No se puede crear la carpeta de instalación ni escribir en ella. Elija otra carpeta."},
    {97,
     L"El instalador descargado cambió después de comprobarse, por lo que no se inició. Vuelva a "
     L"intentarlo."},
    {98,
     L"__PRODUCT_NAME__ no se puede instalar en la raíz de una unidad, en la carpeta de Windows ni "
     L"en una carpeta vinculada. Elija otra carpeta."},
    {99,
     L"__PRODUCT_NAME__ no se puede instalar en una carpeta de red. Elija una carpeta de este "
     L"equipo."},
    {100,
     L"¿Seguro que desea cerrar el instalador? La instalación ya en curso terminará por sí sola y "
     L"después no se iniciará nada."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// The values are matched to their fields by position, so two swapped widths still compile and show
// up only as a wrong layout. The array is passed together with its count because a pointer to its
// first entry would not tell its length. kEntries has static storage, so the table can refer to it
// for the whole run.
const LangTable kSpanishTable = {
    "ESP", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {80, 280, 80, 460, 180}};
