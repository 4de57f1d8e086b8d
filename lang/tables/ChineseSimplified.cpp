// Simplified Chinese interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Pairs each text key with its Simplified Chinese wording and publishes the list through the table
// object at the end. Entries are not in key order: key 5 comes from the shared macro, so key 6
// sits at index 5 and a reader has to match keys, not positions. The button name quoted in key 17
// repeats the text of key 11, so the two change together.
const LangEntry kEntries[] = {
    {0, L"点击安装"},
    {1, L"自定义"},
    {2, L"同意"},
    {3, L"用户许可协议"},
    {4, L"创建桌面快捷方式"},
    {6, L"浏览..."},
    {7, L"加入"},
    {8, L"用户体验改进计划"},
    {9, L"启动 __PRODUCT_NAME__"},
    {11, L"确定"},
    {12, L"关闭"},
    {13, L"最小化"},
    {14, L"重试"},
    {17, L"请从下面的列表中选择一个文件夹，然后单击“确定”。"},
    {19, L"是"},
    {20, L"否"},
    {22, L"中止"},
    {33, L"__PRODUCT_NAME__ 不支持您当前的操作系统。"},
    {35, L"所选驱动器上的可用空间不足。"},
    {36, L"抱歉！此版本的 __PRODUCT_NAME__ 仅适用于 64 位操作系统。请下载并安装 32 位版本。"},
    {45, L"下载失败，请重试或从 www.clipvane.example 下载离线安装程序。"},
    {46, L"在线安装程序已过期，请从 www.clipvane.example 下载最新版本。"},
    {48, L"正在校验数据，请稍候..."},
    {49, L"正在获取下载信息..."},
    {53, L"安装将在 XXX 秒后自动开始。"},
    {54, L"正在下载安装文件..."},
    {55, L"安装完成后启动 __PRODUCT_NAME__"},
    {56, L"官方"},
    {58, L"继续"},
    {89, L"要安装 __PRODUCT_NAME__，您需要在用户帐户控制 (UAC) 弹出对话框中批准并选择“是”。"},
    {90, L"__PRODUCT_NAME__ 仅会访问和保存安装文件，安全可靠。"},
    {91, L"是否立即继续安装 __PRODUCT_NAME__？"},
    {92, L"确定要取消吗？如果取消，安装将会停止。"},
    {93, L"安装文件夹无效。请输入完整的文件夹路径，且不要包含以下字符：\" < > | ? *"},
    {94, L"安装文件夹路径过长。请选择较短的路径。"},
    {95, L"__PRODUCT_NAME__ 安装失败。详细信息请查看安装日志："},
    {96, L"无法创建或写入安装文件夹。请选择其他文件夹。"},
    {97, L"下载的安装程序在校验后发生了变化，因此未启动。请重试。"},
    {98,
     L"无法将 __PRODUCT_NAME__ 安装到驱动器的根文件夹、Windows "
     L"文件夹或链接的文件夹中。请选择其他文件夹。"},
    {99, L"无法将 __PRODUCT_NAME__ 安装到网络文件夹中。请选择此电脑上的文件夹。"},
    {100, L"确定要关闭安装程序吗？已经开始的安装会自行完成，之后不会启动任何程序。"},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// Points at the static array above, which lasts for the whole run, so nothing is copied or freed.
const LangTable kChineseSimplifiedTable = {
    "CHS", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {52, 95, 52, 170, 180}};
