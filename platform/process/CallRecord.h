// A record of the calls that start processes, for tests and the demo: they check the
// exact texts a program hands to the shell and to process creation (quotes, blanks,
// order), which the argument vector after splitting no longer shows.
//
// When WIN32_STANDIN_PROCESS_RECORD names a file, ShellExecuteW, ShellExecuteExW and
// CreateProcessWithTokenW each append one line to it before they act, whatever the
// outcome. A line is tab-separated fields "name=value", the first "call=<function>".
// Values are UTF-8 with "\" written "\\", tab "\t", line feed "\n" and carriage
// return "\r"; a null pointer argument leaves its field out, so a missing field and
// an empty text differ. Numbers are decimal.
//   ShellExecuteW, ShellExecuteExW: verb, file, parameters, directory, show (the SW_
//     value), and for ShellExecuteExW mask (fMask).
//   CreateProcessWithTokenW: logonFlags, application, commandLine, creationFlags,
//     directory.
// Each line is written with one append, so records of concurrent calls do not mix.
#pragma once

#include <string>

namespace platform {

class CallRecord {
public:
    explicit CallRecord(const char* call);

    void Add(const char* name, const wchar_t* value);
    void Add(const char* name, long long value);
    // Appends the line when the setting names a file; nothing otherwise.
    void Append() const;

    static std::string Escape(const std::string& text);

private:
    std::string line;
};

}  // namespace platform
