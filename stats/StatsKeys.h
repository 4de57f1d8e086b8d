// The member names of the statistics records, defined once for every unit that builds
// them. kCommonSoftInstall is the `index` value the records are posted with.
#pragma once

namespace statskey {

inline constexpr char kCommonSoftInstall[] = "common_soft_install";
inline constexpr char kLanguage[] = "language";
inline constexpr char kSystemVersion[] = "system_version";
inline constexpr char kId[] = "id";
inline constexpr char kType[] = "type";
inline constexpr char kVersion[] = "version";
inline constexpr char kClientId[] = "client_id";
inline constexpr char kAppName[] = "app_name";
inline constexpr char kInstallWay[] = "install_way";
inline constexpr char kStartMode[] = "start_mode";
inline constexpr char kMachineId[] = "machine_id";
inline constexpr char kTokenId[] = "token_id";
inline constexpr char kMail[] = "mail";
inline constexpr char kUseCookiesToken[] = "use_cookies_token";
inline constexpr char kUseCookiesTokenError[] = "use_cookies_token_error";
inline constexpr char kHasMirnexCookie[] = "has_mirnex_cookie";
inline constexpr char kHasLudrakeCookie[] = "has_ludrake_cookie";
inline constexpr char kCloseWay[] = "close_way";
inline constexpr char kInstallType[] = "install_type";
inline constexpr char kDataVersion[] = "data_version";
inline constexpr char kUuid[] = "uuid";
inline constexpr char kSource[] = "source";
inline constexpr char kOption[] = "option";
inline constexpr char kSystemType[] = "system_type";
inline constexpr char kSystemLanguage[] = "system_language";
inline constexpr char kInstallStatus[] = "install_status";
inline constexpr char kInstallStep[] = "install_step";
inline constexpr char kLocaltime[] = "localtime";
inline constexpr char kDownloadLastError[] = "download_last_error";
inline constexpr char kInstallLastError[] = "install_last_error";
inline constexpr char kAmazonDownload[] = "amazon_download";
inline constexpr char kShowThankyou[] = "show_thankyou";
inline constexpr char kDownloadSecond[] = "download_second";
inline constexpr char kDownloadTimeString[] = "download_time_string";
inline constexpr char kProgressRate[] = "progress_rate";
inline constexpr char kSpeed[] = "speed";
inline constexpr char kAverageSpeed[] = "average_speed";
inline constexpr char kSpeedString[] = "speed_string";
inline constexpr char kAverageSpeedString[] = "average_speed_string";
inline constexpr char kInstallSecond[] = "install_second";
inline constexpr char kInstallTimeString[] = "install_time_string";
inline constexpr char kAppRunSecond[] = "app_run_second";
inline constexpr char kAppRuntimeString[] = "app_runtime_string";
inline constexpr char kAutoInstall[] = "auto_install";
inline constexpr char kRunApp[] = "run_app";
inline constexpr char kAutoRunApp[] = "auto_run_app";
inline constexpr char kSilent[] = "silent";
inline constexpr char kShellexeReturn[] = "shellexe_return";
inline constexpr char kUacContine[] = "uac_contine";
inline constexpr char kUacShow[] = "uac_show";
inline constexpr char kUacDlgContine[] = "uac_dlg_contine";
inline constexpr char kUacDlgShow[] = "uac_dlg_show";
inline constexpr char kChangeInstallPath[] = "change_install_path";
inline constexpr char kAddPlan[] = "add_plan";
inline constexpr char kCreateDesktop[] = "create_desktop";
inline constexpr char kCurlError[] = "curl_error";
inline constexpr char kLastFailLink[] = "last_fail_link";
inline constexpr char kRepairLink[] = "repair_link";
inline constexpr char kDownloadAmazomSizeKb[] = "download_amazom_size_kb";
inline constexpr char kRepairUseAmazom[] = "repair_use_amazom";
inline constexpr char kFailUseAmazom[] = "fail_use_amazom";
inline constexpr char kTimeoutUseAmazom[] = "timeout_use_amazom";
inline constexpr char kSuccessUseAmazom[] = "success_use_amazom";
inline constexpr char kAllUrlInfo[] = "all_url_info";
inline constexpr char kUsedUrlInfo[] = "used_url_info";
inline constexpr char kAllUrlInfoStr[] = "all_url_info_str";
inline constexpr char kUsedUrlInfoStr[] = "used_url_info_str";
inline constexpr char kFullUninstall[] = "full_uninstall";
inline constexpr char kDetailFailureReason[] = "detail_failure_reason";
inline constexpr char kUninstallDetailReason[] = "uninstall_detail_reason";
inline constexpr char kUninstallReason[] = "uninstall_reason";
inline constexpr char kAppFrom[] = "app_from";

}  // namespace statskey
