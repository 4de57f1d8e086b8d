/*
 * Turns the parsed manifest into a DownloadItem in a fixed order: version, size, mirrors, digests.
 * The first field that fails stops the reading, and its error code stays in the ManifestReading
 * while the HRESULT travels back. The order matters beyond the choice of error, because the number
 * of digests is checked against the size read earlier. ReadFile stands apart and delivers the raw
 * text for a parser.
 */
#include "download/start/ManifestReader.h"

#include "app/ILog.h"
#include "download/DownloadError.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Lets a failing step record its error and leave in one statement.
HRESULT Fail(ManifestReading* reading, int error) {
    reading->error = error;
    return E_ABORT;
}

// An MD5 digest as the digest routines render it: 32 upper-case hexadecimal digits. False
// when the text is not a digest in any case.
bool NormaliseDigest(std::string* digest) {
    if (digest->size() != 32) return false;
    // The text is changed in place, so a false result may leave its front already in upper case;
    // the caller then gives up the whole manifest.
    for (char& c : *digest) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return true;
}

void CopyText(char* out, size_t size, const char* text) {
    // Cuts to size - 1 bytes to leave room for the zero: with a size of 8, a text of ten bytes
    // keeps seven. Null gives an empty text; size must be at least 1.
    size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
    if (n > 0) std::memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

HRESULT ManifestReader::Read(IXMLParse* document, const char* outPath, ManifestReading* reading) {
    *reading = ManifestReading();
    if (document == nullptr) {
        reading->error = ConfigLoadError;
        return E_INVALIDARG;
    }
    DownloadItem& item = reading->item;
    CopyText(item.path, sizeof(item.path), outPath);
    item.linksPerUrl = 2;

    int version = 0;
    if (!document->GetInt("download.version", &version)) {
        reading->tooNew = true;
        return Fail(reading, ConfigLoadVersionError);
    }
    // Versions below 2 are read, so 1 passes and 2 is refused.
    if (version >= 2) {
        reading->tooNew = true;
        return Fail(reading, NeedUpdateDownload);
    }
    // Zero or less is refused here, so the digest count below is computed from at least one byte.
    if (!document->GetInt("download.size", &item.size) || item.size <= 0) {
        return Fail(reading, ConfigLoadFileSizeError);
    }
    HRESULT result = ReadUrls(document, reading);
    return result == S_OK ? ReadHashes(document, reading) : result;
}

HRESULT ManifestReader::ReadUrls(IXMLParse* document, ManifestReading* reading) {
    int urlCount = 0;
    if (!document->GetInt("download.url.size", &urlCount)) {
        return Fail(reading, ConfigLoadUrlSizeError);
    }
    char key[64];
    // Entries past kMaxMirrors are ignored, not an error. A count of zero skips the loop and still
    // gives S_OK, with no record marked valid.
    for (int i = 0; i < urlCount && i < kMaxMirrors; ++i) {
        snprintf(key, sizeof(key), "download.url.item_%d.value", i);
        std::string url;
        if (!document->GetString(key, &url)) return Fail(reading, ConfigLoadUrlError);
        UrlCfg& record = reading->item.urls[i];
        CopyText(record.url, sizeof(record.url), url.c_str());
        record.valid = true;
    }
    return S_OK;
}

HRESULT ManifestReader::ReadHashes(IXMLParse* document, ManifestReading* reading) {
    int hashCount = 0;
    if (!document->GetInt("download.hash.size", &hashCount)) {
        return Fail(reading, ConfigLoadHashSizeError);
    }
    // The whole file's digest and one per started MiB: any other count cannot prove the file.
    int64_t expected = 1 + (reading->item.size + kChunkSize - 1) / kChunkSize;
    // A file of 2621440 bytes (2.5 MiB) starts three chunks, so four digests must be listed.
    if (hashCount != expected) {
        WriteLog(
            "Download_ReadManifest : %d digests listed for a file of %d bytes, %lld "
            "expected.\n",
            hashCount, reading->item.size, static_cast<long long>(expected));
        return Fail(reading, ConfigLoadHashSizeError);
    }
    char key[64];
    for (int j = 0; j < hashCount; ++j) {
        snprintf(key, sizeof(key), "download.hash.item_%d.value", j);
        std::string hash;
        if (!document->GetString(key, &hash)) return Fail(reading, ConfigLoadHashError);
        if (!NormaliseDigest(&hash)) {
            WriteLog("Download_ReadManifest : digest %d is not 32 hexadecimal digits.\n", j);
            return Fail(reading, ConfigLoadHashError);
        }
        // Item 0 covers the whole file, so the digest of chunk k, counted from 0, is item k + 1.
        if (j == 0) {
            reading->item.wholeHash = hash;
        } else {
            reading->item.chunkHashes.push_back(hash);
        }
    }
    return S_OK;
}

bool ManifestReader::ReadFile(const wchar_t* path, size_t maxBytes, std::string* text) {
    FILE* file = path ? _wfopen(path, L"rb") : nullptr;
    if (file == nullptr) return false;
    text->clear();
    char block[65536];
    size_t n;
    // The limit is tested between blocks: with 16 MiB, 256 full blocks are kept and the next one
    // read is dropped.
    while ((n = fread(block, 1, sizeof(block), file)) > 0 && text->size() < maxBytes) {
        text->append(block, n);
    }
    fclose(file);
    return true;
}
