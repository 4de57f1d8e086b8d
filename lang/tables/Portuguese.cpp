// Portuguese (Brazil) interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Articles and contractions stand right before the name token, as in "o __PRODUCT_NAME__" and "do
// __PRODUCT_NAME__", so the sentences suit a product name that takes the masculine article. Long
// texts are split into adjacent literals, which the compiler joins with nothing between them: the
// space after "Baixe" in text 36 keeps it apart from "e instale". Text 89 also ends in a space,
// but there it closes the whole text, so a sentence appended to it does not run into its full
// stop.
const LangEntry kEntries[] = {
    {0, L"Instalar"},
    {1, L"Personalizar"},
    {2, L"Aceito"},
    {3, L"o contrato de licença"},
    {4, L"Criar um atalho na área de trabalho"},
    {6, L"Procurar..."},
    {7, L"Aderir"},
    {8, L"ao Programa de Aperfeiçoamento da Experiência do Usuário"},
    {9, L"Iniciar o __PRODUCT_NAME__"},
    {11, L"OK"},
    {12, L"Fechar"},
    {13, L"Minimizar"},
    {14, L"Repetir"},
    {17, L"Selecione uma pasta na lista abaixo e clique em OK."},
    {19, L"Sim"},
    {20, L"Não"},
    {22, L"Anular"},
    {33, L"O __PRODUCT_NAME__ não é compatível com o seu sistema operacional atual."},
    {35, L"Não há espaço livre suficiente na unidade selecionada."},
    {36,
     L"Ops! Esta versão do __PRODUCT_NAME__ só funciona em sistemas operacionais de 64 bits. Baixe "
     L"e instale a versão de 32 bits."},
    {45,
     L"Falha no download. Tente novamente ou baixe o instalador offline em www.clipvane.example."},
    {46,
     L"O instalador online está desatualizado. Baixe a versão mais recente em "
     L"www.clipvane.example."},
    {48, L"Verificando os dados, aguarde..."},
    {49, L"Coletando informações de download..."},
    {53, L"A instalação começará automaticamente em XXX segundos."},
    {54, L"Baixando o arquivo de instalação..."},
    {55, L"Iniciar o __PRODUCT_NAME__ ao concluir a instalação"},
    {56, L"oficial"},
    {58, L"Continuar"},
    {89,
     L"Para instalar o __PRODUCT_NAME__, você precisa aprovar e selecionar \"Sim\" na janela do "
     L"Controle de Conta de Usuário (UAC). "},
    {90,
     L"O __PRODUCT_NAME__ acessará e salvará apenas os arquivos de instalação. É seguro e "
     L"confiável."},
    {91, L"Deseja continuar a instalação do __PRODUCT_NAME__ agora?"},
    {92,
     L"Tem certeza de que deseja cancelar o processo? Nesse caso, a instalação será interrompida."},
    {93,
     L"A pasta de instalação não é válida. Digite um caminho de pasta completo sem nenhum destes "
     L"caracteres: \" < > | ? *"},
    {94, L"O caminho da pasta de instalação é muito longo. Escolha um caminho mais curto."},
    {95, L"Não foi possível instalar o __PRODUCT_NAME__. Os detalhes estão no log de instalação:"},
    {96, L"Não é possível criar a pasta de instalação nem gravar nela. Escolha outra pasta."},
    {97,
     L"O instalador baixado foi alterado depois da verificação e, por isso, não foi iniciado. "
     L"Tente novamente."},
    {98,
     L"Não é possível instalar o __PRODUCT_NAME__ na raiz de uma unidade, na pasta do Windows nem "
     L"em uma pasta vinculada. Escolha outra pasta."},
    {99,
     L"Não é possível instalar o __PRODUCT_NAME__ em uma pasta de rede. Escolha uma pasta neste "
     L"computador."},
    {100,
     L"Tem a certeza de que pretende fechar o instalador? A instalação já em curso terminará por "
     L"si só e nada será iniciado depois."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// The unnamed namespace keeps kEntries private to this file, so the language files can share that
// array name while each table object needs a name of its own. A const object at namespace scope is
// private to its file as well unless an extern declaration comes first, so other files can reach
// this table only through such a declaration.
const LangTable kPortugueseTable = {
    "BRA", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {75, 230, 85, 470, 180}};
