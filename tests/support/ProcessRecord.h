// Reads the stand-in's record of process starts (WIN32_STANDIN_PROCESS_RECORD): one
// call per line, tab-separated "name=value" fields with "\\", "\t", "\n" and "\r"
// escaped; a field is missing when the call got a null pointer for it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct RecordedCall {
    std::map<std::string, std::string> fields;

    std::string Call() const { return Get("call"); }
    bool Has(const std::string& name) const { return fields.count(name) != 0; }
    // The field's text, or "<none>" when the call had no such argument.
    std::string Get(const std::string& name) const;
};

class ProcessRecord {
public:
    explicit ProcessRecord(std::string path) : path(std::move(path)) {}

    const std::string& Path() const { return path; }
    // Every recorded call, read anew from the file, in the order of the calls.
    std::vector<RecordedCall> Calls() const;
    // The recorded calls of one function ("ShellExecuteExW", ...).
    std::vector<RecordedCall> CallsOf(const std::string& call) const;

    static RecordedCall ParseLine(const std::string& line);

private:
    std::string path;
};

}  // namespace testsupport
