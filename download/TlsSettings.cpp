#include "download/TlsSettings.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct CaSetting {
    const char* variable;
    bool made = false;
    std::string file;
};

std::mutex settingLock;
CaSetting downloadCa{"CV_DOWNLOAD_CA_FILE"};
CaSetting statsCa{"CV_STATS_CA_FILE"};

void Set(CaSetting& setting, const std::string& path) {
    std::lock_guard<std::mutex> guard(settingLock);
    setting.made = true;
    setting.file = path;
}

std::string Get(const CaSetting& setting) {
    std::lock_guard<std::mutex> guard(settingLock);
    if (setting.made) return setting.file;
    const char* env = std::getenv(setting.variable);
    return env ? env : "";
}

// The extra CA files of both settings.
std::vector<std::string> ExtraCaFiles() {
    std::vector<std::string> files;
    for (const std::string& file : {GetDownloadCaFile(), GetStatsCaFile()}) {
        if (!file.empty()) files.push_back(file);
    }
    return files;
}

#if !defined(_WIN32)
// The trust store that every TLS transfer shares. Loading the system bundle costs tens of
// milliseconds of processor time; ten mirrors probed at once and the range links after
// them would each pay it again.
std::mutex storeLock;
X509_STORE* sharedStore = nullptr;
std::vector<std::string> sharedStoreCa;

// The system's certificates and the extra CA file, all read at once: a store that only
// names a folder would read certificates into itself while transfers use it.
X509_STORE* LoadStore(const std::vector<std::string>& extras) {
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
    for (const std::string& extra : extras) {
        if (loaded) loaded = X509_STORE_load_locations(store, extra.c_str(), nullptr) == 1;
    }
    if (!loaded) {
        X509_STORE_free(store);
        return nullptr;
    }
    X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    return store;
}

// A reference to the store for the current CA setting; null when it cannot be loaded.
X509_STORE* AcquireStore() {
    std::vector<std::string> extra = ExtraCaFiles();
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
#endif

}  // namespace

void SetDownloadCaFile(const std::string& path) { Set(downloadCa, path); }

std::string GetDownloadCaFile() { return Get(downloadCa); }

void SetStatsCaFile(const std::string& path) { Set(statsCa, path); }

std::string GetStatsCaFile() { return Get(statsCa); }

void ApplyTlsVerification(void* curlHandle) {
    CURL* handle = static_cast<CURL*>(curlHandle);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
#if defined(_WIN32)
    // libcurl with OpenSSL reads the system's certificate store on Windows only when told;
    // an extra CA file is then searched as well.
    curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
    std::vector<std::string> extras = ExtraCaFiles();
    if (!extras.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, extras.front().c_str());
#else
    if (curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &UseSharedStore) == CURLE_OK) {
        // The store comes from the shared one: libcurl need not load its own.
        curl_easy_setopt(handle, CURLOPT_CAINFO, static_cast<char*>(nullptr));
        curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<char*>(nullptr));
        return;
    }
    std::vector<std::string> extras = ExtraCaFiles();
    if (extras.empty()) return;
    // The extra file replaces the default bundle, so the system's certificate folder is
    // named as well to keep the system store.
    curl_easy_setopt(handle, CURLOPT_CAINFO, extras.front().c_str());
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info != nullptr && info->capath != nullptr) {
        curl_easy_setopt(handle, CURLOPT_CAPATH, info->capath);
    }
#endif
}
