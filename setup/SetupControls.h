// The controls of the setup window, built from the page layout: the skinned controls
// in their two lists, the native path field and the fonts. Which controls a page
// shows and the options panel are changed here; the dialog serialises those changes
// with its painting.
#pragma once

#include "platform/win32.h"
#include "setup/PageLayout.h"
#include "skin/ButtonColorCtrlEx.h"
#include "skin/ButtonCtrlEx.h"
#include "skin/CheckButtonCtrlEx.h"
#include "skin/ControlLists.h"
#include "skin/StaticCtrl.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

class SetupControls {
public:
    static constexpr int kMaxPathChars = 520;

    SetupControls() = default;
    SetupControls(const SetupControls&) = delete;
    SetupControls& operator=(const SetupControls&) = delete;
    ~SetupControls();

    // Creates every control of the layout; bit 0 of `installOptions` ticks the desktop
    // shortcut box, bit 1 the join box.
    void BuildControls(HWND hwnd, const PageLayout& layout, const std::wstring& installPath,
                       int installOptions);
    void SetPage(int page, bool downloadFinished, bool productCanStart);
    // Shows or hides the options panel's controls; the caller resizes the window.
    void ShowOptions(bool open);

    CommonCtrl* Find(const std::string& name) const;
    CheckButtonCtrlEx* Check(const std::string& name) const;
    bool IsChecked(const std::string& name) const;
    // Flips a check box and returns its new state.
    bool Flip(const std::string& name);
    ButtonColorCtrlEx* InstallButton() const { return installButton; }
    StaticCtrl* CountdownLine() const { return countdownLine; }
    StaticCtrl* CaptionLine() const { return captionLine; }
    HWND PathEdit() const { return pathEdit; }
    ControlLists& Lists() { return lists; }
    // The focus mark shows while the window shows focus cues; the path field's mark is
    // drawn around it by the window's painter, as the field is a native window.
    void SetFocusCues(bool shown);
    void SetPathFocused(bool focused) { pathFocused = focused; }
    void DrawPathFocusMark(HDC dc);
    // The path field's text, at most kMaxPathChars characters.
    std::wstring ReadPath() const;
    void WritePath(const std::wstring& path);

private:
    CommonCtrl* Create(HWND hwnd, const ControlLayout& c);
    void Style(CommonCtrl* control, const ControlLayout& c);
    HFONT Font(int size, FontUnit unit, bool underline = false);
    HBITMAP Image(int id);
    void CreatePathEdit(HWND hwnd, const ControlLayout& c, const std::wstring& installPath);
    // The controls' child windows, in reading order (the order of Tab).
    void CreateWindows(HWND hwnd, const PageLayout& layout, const std::wstring& installPath);
    void ApplyFinishLook();
    void ApplyInstallLook();

    ControlLists lists;
    std::map<std::string, CommonCtrl*> byName;
    std::vector<std::string> panelNames;
    ButtonColorCtrlEx* installButton = nullptr;
    StaticCtrl* countdownLine = nullptr;
    StaticCtrl* captionLine = nullptr;
    ButtonCtrlEx* closeButton = nullptr;
    ButtonCtrlEx* minimizeButton = nullptr;
    HWND pathEdit = nullptr;
    RECT pathRect{};
    std::atomic<bool> pathFocused{false};
    std::atomic<bool> focusCues{false};
    RECT installRect{};
    bool finishLook = false;
    HDC fontDc = nullptr;
    std::map<std::pair<int, int>, HFONT> fonts;  // (size, unit * 2 + underline)
    std::map<int, HBITMAP> images;
};
