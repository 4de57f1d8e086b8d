// Any text through the JSON document: parsing, member access, printing and reparsing.
#include "fuzz/FuzzInput.h"
#include "stats/CJsonObject.h"

namespace {

const char* const kKeys[] = {"cscode",      "data",   "user_info", "token_id", "api_version",
                             "update_time", "result", "res",       "email",    ""};

void Visit(const CJsonObject& document, int depth) {
    // Depths 0 to 4 are read and a call at 5 returns at once. Each level can branch once per key
    // and once per position, so without this bound a deeply nested input could take very long.
    if (depth > 4) return;
    std::string text;
    int32_t number = 0;
    bool flag = false;
    CJsonObject member;
    for (const char* key : kKeys) {
        document.Get(key, text);
        document.Get(key, number);
        document.Get(key, flag);
        if (document.Get(key, member)) Visit(member, depth + 1);
    }
    int count = document.GetArraySize();
    // Runs from one before the first position to one past the last, so both bounds are tried: a
    // count of 2 gives -1, 0, 1 and 2. The cap stops long arrays after position 7.
    for (int i = -1; i <= count && i < 8; ++i) {
        document.Get(i, text);
        if (document.Get(i, member)) Visit(member, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    CJsonObject document;
    if (!document.Parse(text)) {
        fuzz::Check(document.IsEmpty(), "a failed parse leaves the document empty");
        return 0;
    }
    Visit(document, 0);

    // Printing is stable: what was printed reads back to the same text.
    const std::string printed = document.ToString();
    CJsonObject again;
    fuzz::Check(again.Parse(printed), "printed JSON parses");
    fuzz::Check(again.ToString() == printed, "printed JSON prints the same");
    CJsonObject formatted(document.ToFormattedString());
    fuzz::Check(formatted.ToString() == printed, "formatted JSON reads back the same");

    // Changing a copy leaves the original as it was.
    CJsonObject copy(document);
    // Add runs only when Replace returns false, so the key is set whether or not the input had it.
    if (!copy.Replace("update_time", "2026-Jan-01")) copy.Add("update_time", "2026-Jan-01");
    copy.Add(document);
    fuzz::Check(document.ToString() == printed, "a copy does not share the tree");
    return 0;
}
