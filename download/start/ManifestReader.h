// Reads the download manifest document into a DownloadItem: the file size, up to ten
// mirror URLs and the digests, with the error code that names the first missing or
// unreadable field.
#pragma once

#include "download/DownloadItem.h"
#include "download/start/IXMLParse.h"
#include "platform/win32.h"

#include <string>

struct ManifestReading {
    DownloadItem item;
    int error = 0;        // a DownloadError value
    bool tooNew = false;  // the version says a newer installer is needed (or is missing)
};

class ManifestReader {
public:
    // S_OK with reading->item filled; E_INVALIDARG without a document; E_ABORT for a
    // malformed manifest.
    static HRESULT Read(IXMLParse* document, const char* outPath, ManifestReading* reading);

    // The text of a manifest file, at most maxBytes of it; false when it does not open.
    static bool ReadFile(const wchar_t* path, size_t maxBytes, std::string* text);

private:
    static HRESULT ReadUrls(IXMLParse* document, ManifestReading* reading);
    static HRESULT ReadHashes(IXMLParse* document, ManifestReading* reading);
};
