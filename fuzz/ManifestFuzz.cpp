// The manifest text through the XML document and the manifest reader, up to the point
// where a download would begin (no mirror is contacted).
#include "download/DownloaderCurl.h"
#include "download/start/XMLParse.h"
#include "fuzz/FuzzInput.h"

#include <cstring>

namespace {

class ManifestReader : public DownloaderCurl {
public:
    // Stands in for the transfer: it keeps the item for the checks and returns S_OK, the result a
    // manifest that got this far is expected to end with.
    HRESULT BeginDownload(const DownloadItem& manifest) override {
        began = true;
        item = manifest;
        return S_OK;
    }

    bool began = false;
    DownloadItem item;
};

void ReadDocument(const std::string& text) {
    XMLParse document;
    bool loaded = document.LoadFromMemory(text.c_str(), text.size());
    int number = 0;
    std::string value;
    for (const char* key : {"download.version", "download.size", "download.url.size",
                            "download.hash.size", "download.url.item_0.value"}) {
        bool found = document.GetInt(key, &number);
        fuzz::Check(loaded || !found, "an unloaded document has no integers");
        found = document.GetString(key, &value);
        fuzz::Check(loaded || !found, "an unloaded document has no strings");
        // value is not cleared between keys, so a lookup that misses but leaves the text of an
        // earlier hit in place fails here too.
        fuzz::Check(found || value.empty() || value == IXMLParse::kMissingString,
                    "a missing string is reported as missing");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    ReadDocument(text);

    // A new reader for each input, so began is false until this manifest reaches BeginDownload.
    ManifestReader reader;
    HRESULT result = reader.LoadConfigText(text.c_str(), static_cast<int>(text.size()));
    if (reader.began) {
        fuzz::Check(result == S_OK, "a manifest that reached the download was accepted");
        fuzz::Check(reader.item.size > 0, "an accepted manifest has a positive size");
        for (const UrlCfg& url : reader.item.urls) {
            // strnlen returns the full field size when it finds no NUL, so equality means an
            // unterminated address; the longest one accepted is one byte shorter than the field.
            fuzz::Check(strnlen(url.url, sizeof(url.url)) < sizeof(url.url),
                        "mirror addresses end inside their field");
        }
    } else {
        // S_OK without a download is accepted only when the reader's status is already finished.
        fuzz::Check(result != S_OK || reader.GetStatus() == kDownloadFinished,
                    "a manifest that did not reach the download was refused");
    }
    return 0;
}
