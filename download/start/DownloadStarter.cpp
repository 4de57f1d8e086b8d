/*
 * Text, file and URL starts all end in one task, LoadConfigText, which parses the manifest and
 * passes it to the derived class's ReadManifest. The calling thread resets the attempt and settles
 * the output path, then StartWorker runs the rest. What fails on the worker is reported through
 * the hooks, as the call itself returns S_OK whatever the worker finds.
 */
#include "download/start/DownloadStarter.h"

#include "app/ILog.h"
#include "download/start/ManifestReader.h"
#include "download/mirrors/MirrorProbe.h"
#include "download/transfer/PartialFile.h"

#include <cstring>
#include <system_error>

void DownloadStarter::JoinWorker() {
    if (worker.joinable()) worker.join();
}

void DownloadStarter::SetOutputPath(const char* path) {
    // A path cut to fit would name another file: such a download fails instead. The
    // download is written under the longer partial name, which must fit as well.
    outPathTooLong =
        path == nullptr || std::strlen(path) + PartialFile::kSuffixLength >= sizeof(outPath);
    const char* kept = outPathTooLong ? "" : path;
    std::memcpy(outPath, kept, std::strlen(kept) + 1);
}

void DownloadStarter::StartWorker(std::function<HRESULT()> load) {
    // Assigning to a std::thread that is still joinable ends the process, so an earlier worker is
    // waited for first.
    JoinWorker();
    // Set before the worker exists, so that a fast failure cannot be overwritten.
    hooks.MarkRunning();
    try {
        worker = std::thread([this, load] {
            HRESULT result = load();
            WriteLog(result == S_OK ? "Download_Thread_Download_Cfg : succeed.\n"
                                    : "Download_Thread_Download_Cfg : failed.\n");
            if (FAILED(result)) hooks.StartFailed(false);
        });
    } catch (const std::system_error&) {
        // The download already counts as running here, so the hook has to end it.
        hooks.StartFailed(true);
    }
}

HRESULT DownloadStarter::StartFromText(const char* text, int length, const char* path) {
    hooks.ResetAttempt();
    SetOutputPath(path);
    // Kept by the worker: the caller's text need not outlive this call.
    bool present = text != nullptr;
    // A std::string cannot be built from null, so present carries that case to the worker, which
    // passes null on.
    std::string copy = present ? text : "";
    StartWorker([this, present, copy, length] {
        return LoadConfigText(present ? copy.c_str() : nullptr, length);
    });
    return S_OK;
}

HRESULT DownloadStarter::LoadCfgFile(const wchar_t* path, const char* output) {
    hooks.ResetAttempt();
    SetOutputPath(output);
    std::string text;
    if (!ManifestReader::ReadFile(path, kMaxManifest, &text)) return E_INVALIDARG;
    StartWorker(
        [this, text] { return LoadConfigText(text.c_str(), static_cast<int>(text.size())); });
    return S_OK;
}

HRESULT DownloadStarter::DownloadCfg(const char* url, const char* output) {
    if (url == nullptr) return E_INVALIDARG;
    hooks.ResetAttempt();
    SetOutputPath(output);
    std::string address = url;
    StartWorker([this, address] {
        std::string text = MirrorProbe(hooks.CancelFlag(), nullptr, hooks.Proxy())
                               .HttpGetText(address, kMaxManifest);
        // A failed fetch comes back as the text "error"; it becomes empty here and null in
        // OnCfgDownloaded, so LoadConfigText reports an unreadable manifest without parsing.
        return OnCfgDownloaded(text == "error" ? std::string() : text);
    });
    return S_OK;
}

HRESULT DownloadStarter::OnCfgDownloaded(const std::string& manifest) {
    return LoadConfigText(manifest.empty() ? nullptr : manifest.c_str(),
                          static_cast<int>(manifest.size()));
}

HRESULT DownloadStarter::LoadConfigText(const char* text, int length) {
    std::shared_ptr<IXMLParse> document;
    if (text == nullptr || CreateXMLParse(&document) != S_OK ||
        !document->LoadFromMemory(text, static_cast<size_t>(length))) {
        hooks.ManifestUnreadable();
        return E_FAIL;
    }
    // The document is freed when this call returns, so ReadManifest must not keep the pointer.
    return ReadManifest(document.get(), outPath);
}
