// The certificates a TLS peer is checked against: the system's and the extra CA files the
// settings name.
#pragma once

#include <openssl/x509_vfy.h>

#include <string>
#include <vector>

class TrustStore {
public:
    // A new store with the system's certificates (libcurl's bundle file, else its folder,
    // else OpenSSL's default places) and every extra file; null when one cannot be read.
    static X509_STORE* Load(const char* bundle, const char* folder,
                            const std::vector<std::string>& extras);
    // Reads every file into store; false when one cannot be read.
    static bool AddFiles(X509_STORE* store, const std::vector<std::string>& files);
};
