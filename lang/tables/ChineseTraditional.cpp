// Traditional Chinese interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Supplies the Traditional Chinese wording by key, completed by the shared macros and published as
// one constant table. The 41 entries written here, 51 from the first macro and 9 from the second
// make 101, one for each key below kLangKeyCount. The compiler accepts a missing or repeated key,
// so this set has to be kept by hand.
const LangEntry kEntries[] = {
    {0, L"點擊安裝"},
    {1, L"自訂"},
    {2, L"同意"},
    {3, L"授權合約"},
    {4, L"建立桌面捷徑"},
    {6, L"瀏覽..."},
    {7, L"加入"},
    {8, L"使用者體驗改善計畫"},
    {9, L"啟動 __PRODUCT_NAME__"},
    {11, L"確定"},
    {12, L"關閉"},
    {13, L"最小化"},
    {14, L"重試"},
    {17, L"請從下面的清單中選取資料夾，然後按一下「確定」。"},
    {19, L"是"},
    {20, L"否"},
    {22, L"中止"},
    {33, L"__PRODUCT_NAME__ 不支援您目前的作業系統。"},
    {35, L"所選磁碟機上的可用空間不足。"},
    {36, L"抱歉！此版本的 __PRODUCT_NAME__ 僅適用於 64 位元作業系統。請下載並安裝 32 位元版本。"},
    {45, L"下載失敗，請重試或從 www.clipvane.example 下載離線安裝程式。"},
    {46, L"線上安裝程式已過期，請從 www.clipvane.example 下載最新版本。"},
    {48, L"正在檢查資料，請稍候..."},
    {49, L"正在取得下載資訊..."},
    {53, L"安裝將於 XXX 秒後自動開始。"},
    {54, L"正在下載安裝檔案..."},
    {55, L"安裝完成後啟動 __PRODUCT_NAME__"},
    {56, L"官方"},
    {58, L"繼續"},
    {89,
     L"若要安裝 __PRODUCT_NAME__，您需要在使用者帳戶控制 (UAC) 快顯對話方塊中核准並選取「是」。"},
    {90, L"__PRODUCT_NAME__ 僅會存取及儲存安裝檔案，安全可靠。"},
    {91, L"是否要立即繼續安裝 __PRODUCT_NAME__？"},
    {92, L"確定要取消嗎？若取消，安裝將會停止。"},
    {93, L"安裝資料夾無效。請輸入完整的資料夾路徑，且不要包含以下字元：\" < > | ? *"},
    {94, L"安裝資料夾路徑過長。請選擇較短的路徑。"},
    {95, L"__PRODUCT_NAME__ 安裝失敗。詳細資訊請參閱安裝記錄檔："},
    {96, L"無法建立或寫入安裝資料夾。請選擇其他資料夾。"},
    {97, L"下載的安裝程式在驗證後已變更，因此未啟動。請再試一次。"},
    {98,
     L"無法將 __PRODUCT_NAME__ 安裝到磁碟機的根資料夾、Windows "
     L"資料夾或連結的資料夾中。請選擇其他資料夾。"},
    {99, L"無法將 __PRODUCT_NAME__ 安裝到網路資料夾中。請選擇此電腦上的資料夾。"},
    {100, L"確定要關閉安裝程式嗎？已經開始的安裝會自行完成，之後不會啟動任何程式。"},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// The widths equal those of the Simplified Chinese table but are a separate copy, so a layout
// change for both has to be made twice.
const LangTable kChineseTraditionalTable = {
    "CHT", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {52, 95, 52, 170, 180}};
