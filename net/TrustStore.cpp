/*
 * Builds an OpenSSL certificate store from one system source plus the extra files. Load makes the
 * store and passes it through AddFiles, so a single unreadable file fails the whole load and frees
 * the store.
 */
#include "net/TrustStore.h"

X509_STORE* TrustStore::Load(const char* bundle, const char* folder,
                             const std::vector<std::string>& extras) {
    X509_STORE* store = X509_STORE_new();
    if (store == nullptr) return nullptr;
    bool loaded = true;
    if (bundle != nullptr) {
        loaded = X509_STORE_load_locations(store, bundle, nullptr) == 1;
    } else if (folder != nullptr) {
        loaded = X509_STORE_load_locations(store, nullptr, folder) == 1;
    } else {
        // A libcurl built without a bundle names neither: the system's certificates are
        // then where OpenSSL itself looks for them.
        loaded = X509_STORE_set_default_paths(store) == 1;
    }
    if (!loaded || !AddFiles(store, extras)) {
        X509_STORE_free(store);
        return nullptr;
    }
    // A partial chain may end at any certificate in the store, so an extra file can name an
    // intermediate CA without its root.
    X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    return store;
}

bool TrustStore::AddFiles(X509_STORE* store, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (X509_STORE_load_locations(store, file.c_str(), nullptr) != 1) return false;
    }
    return true;
}
