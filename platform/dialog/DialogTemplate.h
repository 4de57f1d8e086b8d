// Dialog templates: text resources of type RT_DIALOG in the resource table, e.g.
//   dialog 0 0 415 270
//   style WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS
//   caption "Dialog"
//   font 8 "MS Shell Dlg"
//   control "Info" 1006 button BS_PUSHBUTTON|WS_VISIBLE 10 10 50 14
// Positions and sizes are dialog units, as in a resource script.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

namespace platform {
namespace dialog {

struct ControlTemplate {
    std::wstring text;
    int id = 0;
    std::wstring className;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::wstring caption;
    int fontSize = 8;
    std::wstring fontFace = L"MS Shell Dlg";
    std::vector<ControlTemplate> controls;
};

// Parses template text; false with a reason on a malformed line.
bool ParseDialogTemplate(const std::string& text, DialogTemplate& out,
                         std::string* error = nullptr);
// Loads template `name` (a numeric id) from the resource table.
bool LoadDialogTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate& out);
// Dialog units to pixels for the template's font at the current DPI.
RECT DialogUnitsToPixels(const DialogTemplate& dialog, int x, int y, int cx, int cy);

}  // namespace dialog
}  // namespace platform
