// The command lines handed to the offline installer (elevated) and to the product.
// Everything typed by the user or taken from the setup's file name is checked here,
// before it can reach a command line.
#pragma once

#include <string>

// Keeps only ASCII letters, digits, "-", "." and "_" of an option or source text: the
// one rule for every command line and log line that carries these texts.
std::string KeepCommandSafeCharacters(const std::string& text);

// A text that begins with "-", "/" or "." would read as a switch of its own (or a
// relative path) where it stands alone on a command line.
bool ReadsAsSwitch(const std::string& text);

// The option or source text as it may go onto a command line: KeepCommandSafeCharacters,
// and empty when the result ReadsAsSwitch.
std::string CommandLineText(const std::string& text);

// A control character, one of "<>|?* or a ":" anywhere but after a drive letter at
// `index`: characters a folder path cannot hold.
bool IsForbiddenInPath(const std::wstring& path, size_t index);

// Empty when the folder can go onto a command line; otherwise the message for the
// user: a double quote or another character a folder name cannot hold, an empty path,
// or a path too long for the system.
std::wstring CheckInstallPath(const std::wstring& installPath);

struct InstallerParameters {
    std::wstring channelName;
    std::wstring installPath;
    bool desktopShortcut = false;
    std::string option;  // already reduced by CommandLineText
    std::string source;
};

// "/start_mode_online /very_silent /output_progress:<name>[ /desktop] /install_path"<path>"
// [ /option:<option>][ /source:<source>]". Backslashes that end the path are doubled so
// that the closing quote stays a quote. The path must have passed CheckInstallPath.
std::wstring BuildInstallerParameters(const InstallerParameters& parameters);

// The product's arguments followed by the option and source switches, each text
// reduced by CommandLineText.
std::string BuildProductArguments(const std::string& arguments, const std::string& option,
                                  const std::string& source);
