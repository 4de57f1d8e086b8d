#include "net/TlsSettings.h"

#include "net/TrustStore.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <mutex>
#include <vector>

namespace {

std::mutex settingLock;
std::string downloadCa;
std::string statsCa;

void Set(std::string& setting, const std::string& path) {
    std::lock_guard<std::mutex> guard(settingLock);
    setting = path;
}

std::string Get(const std::string& setting) {
    std::lock_guard<std::mutex> guard(settingLock);
    return setting;
}

// The extra CA files of both settings.
std::vector<std::string> ExtraCaFiles() {
    std::vector<std::string> files;
    for (const std::string& file : {GetDownloadCaFile(), GetStatsCaFile()}) {
        if (!file.empty()) files.push_back(file);
    }
    return files;
}

#if defined(_WIN32)
CURLcode AddExtraCaFiles(CURL*, void* sslContext, void*) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    return TrustStore::AddFiles(store, ExtraCaFiles()) ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}
#else
// The trust store that every TLS transfer shares. Loading the system bundle costs tens of
// milliseconds of processor time; ten mirrors probed at once and the range links after
// them would each pay it again.
std::mutex storeLock;
X509_STORE* sharedStore = nullptr;
std::vector<std::string> sharedStoreCa;

// The system's certificates and the extra CA files, all read at once: a store that only
// names a folder would read certificates into itself while transfers use it.
X509_STORE* LoadStore(const std::vector<std::string>& extras) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return TrustStore::Load(info ? info->cainfo : nullptr, info ? info->capath : nullptr, extras);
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

bool ApplyTlsVerification(void* curlHandle) {
    CURL* handle = static_cast<CURL*>(curlHandle);
    bool verified = curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
                    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
#if defined(_WIN32)
    // libcurl with OpenSSL reads the system's certificate store on Windows only when told;
    // the extra CA files then join the store it made.
    return verified &&
           curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA)) ==
               CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCaFiles) == CURLE_OK;
#else
    // The store comes from the shared one: libcurl need not load its own.
    return verified &&
           curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &UseSharedStore) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_CAINFO, static_cast<char*>(nullptr)) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<char*>(nullptr)) == CURLE_OK;
#endif
}
