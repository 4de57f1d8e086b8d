/*
 * Turns the record file back into calls: Calls splits it into lines, ParseLine splits a line into
 * fields, and CallsOf filters that list while keeping its order.
 */
#include "tests/support/ProcessRecord.h"

#include <fstream>
#include <sstream>

namespace testsupport {
namespace {

// Undoes the escapes in one pass from left to right, so an escaped backslash followed by n gives a
// backslash and an n, not a line break. A lone backslash at the end stays.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string RecordedCall::Get(const std::string& name) const {
    auto found = fields.find(name);
    return found == fields.end() ? "<none>" : found->second;
}

// Splits at tabs before unescaping, so an escaped tab inside a value cannot break a field. Only
// the first = separates: cmd=a=b gives a=b.
RecordedCall ProcessRecord::ParseLine(const std::string& line) {
    RecordedCall call;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
        size_t eq = field.find('=');
        if (eq == std::string::npos) continue;
        call.fields[field.substr(0, eq)] = Unescape(field.substr(eq + 1));
    }
    return call;
}

std::vector<RecordedCall> ProcessRecord::Calls() const {
    std::vector<RecordedCall> calls;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) calls.push_back(ParseLine(line));
    }
    return calls;
}

std::vector<RecordedCall> ProcessRecord::CallsOf(const std::string& call) const {
    std::vector<RecordedCall> out;
    for (RecordedCall& recorded : Calls()) {
        if (recorded.Call() == call) out.push_back(std::move(recorded));
    }
    return out;
}

}  // namespace testsupport
