/*
 * Turns a raw form body into FormPart values by plain string searching. BoundaryOf takes the
 * boundary from the Content-Type value, and ParseMultipart cuts the body at the delimiters and
 * hands each slice to ParsePart, which separates headers from content. Parts reach the caller's
 * vector one at a time, so a failed parse can leave the earlier ones there.
 */
#include "Multipart.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The value of `key=` in a header, quoted or not.
bool HeaderParameter(const std::string& header, const std::string& key, std::string& value) {
    std::string lower = Lower(header);
    size_t at = 0;
    while ((at = lower.find(key + "=", at)) != std::string::npos) {
        // A match counts only at the start of a word: in `filename="a"` the search for `name=`
        // hits at offset 4, right after an `e`, and moves on.
        bool wordStart = at == 0 || lower[at - 1] == ' ' || lower[at - 1] == ';';
        at += key.size() + 1;
        if (!wordStart) continue;
        if (at < header.size() && header[at] == '"') {
            size_t end = header.find('"', at + 1);
            if (end == std::string::npos) return false;
            value = header.substr(at + 1, end - at - 1);
        } else {
            size_t end = header.find(';', at);
            value = header.substr(at, end == std::string::npos ? std::string::npos : end - at);
            while (!value.empty() && value.back() == ' ') value.pop_back();
        }
        return true;
    }
    return false;
}

bool ParsePart(const std::string& raw, FormPart& part) {
    size_t headerEnd = raw.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return false;
    std::string headers = raw.substr(0, headerEnd);
    part.content = raw.substr(headerEnd + 4);
    size_t start = 0;
    while (start <= headers.size()) {
        size_t end = headers.find("\r\n", start);
        std::string line =
            headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            part.headers.emplace_back(line.substr(0, colon), value);
        }
        std::string lower = Lower(line);
        if (lower.rfind("content-disposition:", 0) == 0) {
            HeaderParameter(line, "name", part.name);
            part.isFile = HeaderParameter(line, "filename", part.fileName);
        } else if (lower.rfind("content-type:", 0) == 0) {
            // The prefix includes the colon, so this line was just pushed above and back() is its
            // own entry.
            part.contentType = part.headers.back().second;
        }
        if (end == std::string::npos) break;
        start = end + 2;
    }
    // One part without a name makes ParseMultipart reject the whole form.
    return !part.name.empty();
}

}  // namespace

std::string BoundaryOf(const std::string& contentType) {
    if (Lower(contentType).rfind("multipart/form-data", 0) != 0) return std::string();
    std::string boundary;
    HeaderParameter(contentType, "boundary", boundary);
    return boundary;
}

bool ParseMultipart(const std::string& body, const std::string& boundary,
                    std::vector<FormPart>& parts) {
    if (boundary.empty()) return false;
    const std::string first = "--" + boundary;
    // The line break before the dashes belongs to the delimiter, so it does not end up in the
    // part's content.
    const std::string delimiter = "\r\n--" + boundary;
    if (body.compare(0, first.size(), first) != 0) return false;
    size_t at = first.size();
    while (true) {
        // With boundary X, an opening `--X` and its line break move `at` to 3 and then 5. If the
        // body ends right after a delimiter, compare sees an empty piece, neither case matches and
        // the parse fails.
        if (body.compare(at, 2, "--") == 0) return true;  // closing delimiter
        if (body.compare(at, 2, "\r\n") != 0) return false;
        at += 2;
        size_t next = body.find(delimiter, at);
        if (next == std::string::npos) return false;
        FormPart part;
        if (!ParsePart(body.substr(at, next - at), part)) return false;
        parts.push_back(std::move(part));
        at = next + delimiter.size();
    }
}
