/*
 * Turns the line-based text of a dialog resource into a DialogTemplate and converts its dialog
 * units to pixels. LoadDialogTemplate fetches the resource and hands its text to
 * ParseDialogTemplate, which splits each line into words and picks the field to fill by the first
 * word and the number of words. Style expressions go through ParseStyle and its name table.
 * Parsing stops at the first line it cannot read. Nothing is shared between calls but the constant
 * name table.
 */
#include "platform/dialog/DialogTemplate.h"

#include "platform/base/WidePath.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace platform {
namespace dialog {
namespace {

// The table is built on the first call and then reused. Names of different control classes may
// share a bit, such as LBS_NOTIFY and LVS_REPORT, both 0x0001; the class of the control decides
// what it means.
const std::map<std::string, DWORD>& StyleNames() {
    static const std::map<std::string, DWORD> names = {
        {"WS_POPUP", WS_POPUP},
        {"WS_CHILD", WS_CHILD},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_BORDER", WS_BORDER},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_TABSTOP", WS_TABSTOP},
        {"WS_GROUP", WS_GROUP},
        {"WS_VSCROLL", WS_VSCROLL},
        {"WS_HSCROLL", WS_HSCROLL},
        {"WS_THICKFRAME", WS_THICKFRAME},
        {"DS_SETFONT", DS_SETFONT},
        {"DS_FIXEDSYS", DS_FIXEDSYS},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"DS_CENTER", DS_CENTER},
        {"ES_MULTILINE", ES_MULTILINE},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_GROUPBOX", BS_GROUPBOX},
        {"LBS_NOTIFY", 0x0001},
        {"LBS_NOINTEGRALHEIGHT", 0x0100},
        {"LVS_REPORT", 0x0001},
        {"LVS_SHOWSELALWAYS", 0x0008},
        {"WS_EX_LAYERED", WS_EX_LAYERED},
        {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
    };
    return names;
}

// Combines names and numbers separated by bars: "WS_CHILD | 0x8" gives WS_CHILD with bit 3 added.
// An empty text gives 0. On an unknown name the result is false and out keeps the bits gathered so
// far.
bool ParseStyle(const std::string& text, DWORD& out) {
    out = 0;
    std::string token;
    std::istringstream in(text);
    while (std::getline(in, token, '|')) {
        size_t b = token.find_first_not_of(" \t"), e = token.find_last_not_of(" \t");
        // Blank pieces are skipped, so a doubled or trailing bar does no harm.
        if (b == std::string::npos) continue;
        token = token.substr(b, e - b + 1);
        auto it = StyleNames().find(token);
        if (it != StyleNames().end()) {
            out |= it->second;
        } else if (token.rfind("0x", 0) == 0 || (token[0] >= '0' && token[0] <= '9')) {
            // Base 0 lets the prefix choose the notation: 0x for hexadecimal, a leading 0 for
            // octal, else decimal.
            out |= static_cast<DWORD>(std::strtoul(token.c_str(), nullptr, 0));
        } else {
            return false;
        }
    }
    return true;
}

// Splits a line into words; a double-quoted word may hold blanks.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
        } else if (line[i] == '"') {
            // An unclosed quote runs to the end of the line. An empty pair of quotes still yields
            // a word, which keeps the word count right for a control without text.
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = line.find_first_of(" \t", i);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

}  // namespace

// Starts from a fresh template, so lines that are absent leave the defaults. On failure out holds
// what the earlier lines set, and error, if given, names the line counted from 1; on success error
// is left alone.
bool ParseDialogTemplate(const std::string& text, DialogTemplate& out, std::string* error) {
    out = DialogTemplate{};
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = Words(line);
        // A first word that is an empty pair of quotes is harmless here: index 0 of an empty
        // string reads its null, and the line then fails as unreadable.
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& key = w[0];
        // The word count is part of the match, so a known keyword with too few or too many words
        // ends in the failure branch below.
        if (key == "dialog" && w.size() == 5) {
            out.x = std::atoi(w[1].c_str());
            out.y = std::atoi(w[2].c_str());
            out.cx = std::atoi(w[3].c_str());
            out.cy = std::atoi(w[4].c_str());
        } else if ((key == "style" || key == "exstyle") && w.size() >= 2) {
            // The style is taken from the raw line and not from the words, because blanks around
            // the bars would have split it.
            std::string rest = line.substr(line.find(key) + key.size());
            if (!ParseStyle(rest, key == "style" ? out.style : out.exStyle))
                return fail("unknown style");
        } else if (key == "caption" && w.size() == 2) {
            out.caption = FromUtf8(w[1]);
        } else if (key == "font" && w.size() == 3) {
            out.fontSize = std::atoi(w[1].c_str());
            out.fontFace = FromUtf8(w[2]);
        } else if (key == "control" && w.size() == 9) {
            ControlTemplate c;
            c.text = FromUtf8(w[1]);
            c.id = std::atoi(w[2].c_str());
            c.className = FromUtf8(w[3]);
            // A control's style is a single word, so it must be written without blanks or put in
            // quotes.
            if (!ParseStyle(w[4], c.style)) return fail("unknown control style");
            c.x = std::atoi(w[5].c_str());
            c.y = std::atoi(w[6].c_str());
            c.cx = std::atoi(w[7].c_str());
            c.cy = std::atoi(w[8].c_str());
            out.controls.push_back(c);
        } else {
            return fail("cannot read \"" + line + "\"");
        }
    }
    return true;
}

bool LoadDialogTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate& out) {
    HRSRC resource = FindResourceW(instance, name, RT_DIALOG);
    if (resource == nullptr) return false;
    const char* data = static_cast<const char*>(LockResource(LoadResource(instance, resource)));
    DWORD size = SizeofResource(instance, resource);
    if (data == nullptr) return false;
    // The resource's size bounds the copy, so the text needs no terminating null. The reason for a
    // parse failure is not passed on.
    return ParseDialogTemplate(std::string(data, size), out);
}

RECT DialogUnitsToPixels(const DialogTemplate& dialog, int x, int y, int cx, int cy) {
    // Base units of an 8-point dialog font at 96 DPI: 6 by 13 pixels.
    int dpi = GetDeviceCaps(nullptr, LOGPIXELSX);
    // At 96 DPI a 16-point font gives 6 * 16 * 96 / 768 = 12 pixels, twice the base width at 8
    // points.
    int baseX = MulDiv(6 * dialog.fontSize, dpi, 8 * 96);
    int baseY = MulDiv(13 * dialog.fontSize, dpi, 8 * 96);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height: with a base width of 6, x 10 becomes 15 and a width of 50 becomes 75.
    int left = MulDiv(x, baseX, 4), top = MulDiv(y, baseY, 8);
    return RECT{left, top, left + MulDiv(cx, baseX, 4), top + MulDiv(cy, baseY, 8)};
}

}  // namespace dialog
}  // namespace platform
