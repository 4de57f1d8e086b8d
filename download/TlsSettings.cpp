#include "download/TlsSettings.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <mutex>

namespace {

std::mutex settingLock;
bool settingMade = false;
std::string caFile;

// The trust store that every TLS transfer shares. Loading the system bundle costs tens of
// milliseconds of processor time; ten mirrors probed at once and the range links after
// them would each pay it again.
std::mutex storeLock;
X509_STORE* sharedStore = nullptr;
std::string sharedStoreCa;

// The system's certificates and the extra CA file, all read at once: a store that only
// names a folder would read certificates into itself while transfers use it.
X509_STORE* LoadStore(const std::string& extra) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    const char* bundle = info ? info->cainfo : nullptr;
    const char* folder = info ? info->capath : nullptr;
    X509_STORE* store = X509_STORE_new();
    if (store == nullptr) return nullptr;
    bool loaded = true;
    if (bundle != nullptr) {
        loaded = X509_STORE_load_locations(store, bundle, nullptr) == 1;
    } else if (folder != nullptr) {
        loaded = X509_STORE_load_locations(store, nullptr, folder) == 1;
    }
    if (loaded && !extra.empty())
        loaded = X509_STORE_load_locations(store, extra.c_str(), nullptr) == 1;
    if (!loaded) {
        X509_STORE_free(store);
        return nullptr;
    }
    X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    return store;
}

// A reference to the store for the current CA setting; null when it cannot be loaded.
X509_STORE* AcquireStore() {
    std::string extra = GetDownloadCaFile();
    std::lock_guard<std::mutex> guard(storeLock);
    if (sharedStore == nullptr || sharedStoreCa != extra) {
        X509_STORE* store = LoadStore(extra);
        if (store == nullptr) return nullptr;
        if (sharedStore != nullptr) X509_STORE_free(sharedStore);
        sharedStore = store;
        sharedStoreCa = extra;
    }
    X509_STORE_up_ref(sharedStore);
    return sharedStore;
}

CURLcode UseSharedStore(CURL*, void* sslContext, void*) {
    X509_STORE* store = AcquireStore();
    if (store == nullptr) return CURLE_SSL_CACERT_BADFILE;
    // The context takes over the reference.
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), store);
    return CURLE_OK;
}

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
    if (curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &UseSharedStore) == CURLE_OK) {
        // The store comes from the shared one: libcurl need not load its own.
        curl_easy_setopt(handle, CURLOPT_CAINFO, static_cast<char*>(nullptr));
        curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<char*>(nullptr));
        return;
    }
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
