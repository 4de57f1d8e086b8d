// Runs the downloaded offline installer elevated and silently with the user's choices,
// shows its progress from the shared-memory channel, and finishes the installation:
// the thank-you page, the result report and, when asked, the product's start.
#pragma once

#include "install/IInstallHost.h"
#include "install/ProgressChannel.h"

#include <string>

class ProductInstaller {
public:
    // Failure codes reported with the installation result.
    static constexpr int kChangedFileCode = 21;
    static constexpr const char* kChangedFileName = "CheckHashError";
    static constexpr const char* kExitCodeName = "InstallerExitCode";
    static constexpr const char* kRefusedPathName = "InstallPathRefused";
    // Language-table entries of the failure messages.
    static constexpr int kInstallFailedEntry = 95;
    static constexpr int kChangedFileEntry = 97;

    ProductInstaller() = default;
    ProductInstaller(const ProductInstaller&) = delete;
    ProductInstaller& operator=(const ProductInstaller&) = delete;

    // On the install worker thread; blocks until the offline installer has ended, the
    // user gave up at the elevation prompt or the host asks to stop.
    void RunProductInstaller(IInstallHost& host);
    // Each tick of the host's progress timer.
    void OnProgressTimer(IInstallHost& host);
    // When the dialog closes.
    void CloseProgressChannel() { channel.CloseProgressChannel(); }

    static std::wstring ProgressChannelName(const std::string& productName);

private:
    enum class Outcome { Finished, GaveUp, Failed, Stopped };

    Outcome LaunchUntilDecided(IInstallHost& host, const InstallInputs& inputs,
                               const std::wstring& parameters, DWORD& exitCode);
    void Fail(IInstallHost& host, const InstallInputs& inputs, const std::wstring& message,
              int code, const std::string& name);
    void Finish(IInstallHost& host, const InstallInputs& inputs, bool isNew, bool oldEntry);
    void CloseChannelIfCreated();

    ProgressChannel channel;
    bool channelCreated = false;
};
