/*
 * Reads two word lists from a shell-style environment file and pairs them by position into hosts
 * and kinds. Load fills the list that the lookups search from the front, so before it, or after it
 * fails, each host counts as not listed.
 */
#include "StageMirrors.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {

// A value as the shell reads KEY='VALUE' ('\'' inside stands for a quote).
std::string Unquote(const std::string& text) {
    // Quotes only toggle the state and are dropped. For 'it'\''s' the first part gives it, the
    // escaped quote between the two quoted parts gives ', and the last gives s: it's.
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'')
            quoted = !quoted;
        else if (!quoted && text[i] == '\\' && i + 1 < text.size())
            out += text[++i];
        else
            out += text[i];
    }
    return out;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

std::string StageMirrors::HostOf(const std::string& url) {
    size_t scheme = url.find("://");
    size_t path = url.find("/download/");
    if (scheme == std::string::npos || path == std::string::npos || path < scheme + 3) return "";
    return url.substr(scheme + 3, path - scheme - 3);
}

bool StageMirrors::Load(const std::string& envFile) {
    std::map<std::string, std::string> values;
    std::ifstream in(envFile);
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        // Splitting at the first '=' keeps later ones, as in a URL's query, in the value. A key
        // set twice keeps its last value.
        if (eq != std::string::npos) values[line.substr(0, eq)] = Unquote(line.substr(eq + 1));
    }
    std::vector<std::string> urls = Words(values["DEMO_STAGE_MIRRORS"]);
    std::vector<std::string> kinds = Words(values["DEMO_STAGE_MIRROR_KINDS"]);
    mirrors.clear();
    // A URL without a kind at the same position, or a kind without a URL, is dropped.
    for (size_t i = 0; i < urls.size() && i < kinds.size(); ++i)
        mirrors.emplace_back(HostOf(urls[i]), kinds[i]);
    return !mirrors.empty();
}

std::string StageMirrors::KindOf(const std::string& host) const {
    for (const auto& mirror : mirrors)
        if (mirror.first == host) return mirror.second;
    return "";
}

std::string StageMirrors::AddressOf(const std::string& host) const {
    if (host.empty() || host[0] != '.') return host;
    // A name with a leading dot stands for the first mirror whose kind begins with "cdn"; without
    // one it is returned unchanged.
    for (const auto& mirror : mirrors)
        if (mirror.second.rfind("cdn", 0) == 0) return mirror.first;
    return host;
}

std::string StageMirrors::Label(const std::string& host) const {
    const std::string address = AddressOf(host);
    const std::string kind = KindOf(address);
    return address + " (" + (kind.empty() ? "not listed" : kind) + ")";
}
