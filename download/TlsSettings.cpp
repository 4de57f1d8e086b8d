#include "download/TlsSettings.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

namespace {

std::mutex settingLock;
bool settingMade = false;
std::string caFile;

}  // namespace

void SetDownloadCaFile(const std::string& path) {
    std::lock_guard<std::mutex> guard(settingLock);
    settingMade = true;
    caFile = path;
}

std::string GetDownloadCaFile() {
    std::lock_guard<std::mutex> guard(settingLock);
    if (settingMade) return caFile;
    const char* env = std::getenv("CV_DOWNLOAD_CA_FILE");
    return env ? env : "";
}

void ApplyTlsVerification(void* curlHandle) {
    CURL* handle = static_cast<CURL*>(curlHandle);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string extra = GetDownloadCaFile();
    if (extra.empty()) return;
    // The extra file replaces the default bundle, so the system's certificate folder is
    // named as well to keep the system store.
    curl_easy_setopt(handle, CURLOPT_CAINFO, extra.c_str());
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info != nullptr && info->capath != nullptr) {
        curl_easy_setopt(handle, CURLOPT_CAPATH, info->capath);
    }
}
