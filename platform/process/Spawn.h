// Starting a program as a child process, optionally with other credentials, and
// learning whether the program could be executed at all.
#pragma once

#include "platform/process/KernelObjects.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::kernel {

struct SpawnRequest {
    std::string file;               // a name without "/" is looked up in PATH
    std::vector<std::string> argv;  // argv[0] included
    std::string directory;          // empty: the caller's
    std::optional<Credentials> as;  // run with this uid, gid and groups
    std::vector<std::pair<std::string, std::string>> environment;  // replaced variables
    bool detached = false;  // nobody waits for it (started through a second fork)
};

// The child's pid (0 for a detached start) or -1 with `error` set to the errno of the
// failed fork, credential change or exec.
pid_t Spawn(const SpawnRequest& request, int& error);

// Adds the executable bits where the file has read bits, so a downloaded file can run.
void MakeExecutable(const std::string& path);

std::string Utf8(const wchar_t* text);

// The desktop's URL opener: WIN32_STANDIN_URL_OPENER, else xdg-open.
std::string UrlOpener();
std::wstring Wide(const std::string& text);

}  // namespace platform::kernel
