// What a screen reader's standard support reads from the real setup window: every skinned
// control is a child window with its visible label as window text (a button drawn as a
// picture, its name), the class and style of the standard control it acts as, its
// visibility, enabled state and check state; in two languages, and in the closing
// question, whose safe answer has the focus.
#include "tests/setupdlg/SetupDialogFixture.h"

#include <cwchar>
#include <string>
#include <vector>

using namespace setupdlgtest;

namespace {

// Walks one live setup window per Labels row in a fixed order: styles and labels on the closed
// window, the options panel opened by a click, the licence tick, then the closing question. A row
// gives both the locale, set while the fixture is constructed, and the texts expected under it.
// Controls are found by name through SetupControls, then read with plain Win32 calls. Later steps
// rely on the state earlier ones leave, such as the open panel, so they can't be moved freely.
struct Labels {
    const char* locale;
    std::vector<std::pair<const char*, std::wstring>> texts;
    std::wstring yes, no;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// Labels; without it a failing case would print the struct as raw bytes.
void PrintTo(const Labels& l, std::ostream* out) { *out << l.locale; }

// At most 511 characters are copied and longer text is cut. The buffer starts zeroed, so a failed
// call gives an empty string, just as a window without text does.
std::wstring TextOf(HWND hwnd) {
    wchar_t buffer[512] = {};
    GetWindowTextW(hwnd, buffer, 512);
    return buffer;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t buffer[64] = {};
    GetClassNameW(hwnd, buffer, 64);
    return buffer;
}

class ControlWindowsTest : public SetupDialogTest, public ::testing::WithParamInterface<Labels> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be used
    // here. The locale is therefore in place before the test body calls Run.
    ControlWindowsTest() : locale("LC_ALL", GetParam().locale) {}
    testsupport::ScopedEnv locale;
};

TEST_P(ControlWindowsTest, EveryControlIsAWindowWithItsLabelStyleAndState) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        // Stops the automatic start, which would otherwise change the page in the middle of the
        // checks.
        KillTimer(hwnd, SetupDlg::kCountdownTimer);
        SetupControls& controls = dlg.Controls();
        auto windowOf = [&](const char* name) {
            return controls.Lists().WindowOf(controls.Find(name));
        };
        struct Expected {
            const char* name;
            const wchar_t* cls;
            // Compared only for rows with tabStop set; the 0 in the two static rows is never
            // checked.
            LONG type;  // BS_* for buttons
            // Also tells the buttons from the static lines: it decides whether the button type is
            // compared and which control id is expected.
            bool tabStop;
        };
        // BS_CHECKBOX is the kind that doesn't flip its own tick when clicked, so the tick read
        // later has to be set by the program. The path field isn't listed, as it is reached
        // through PathEdit().
        const Expected kinds[] = {
            {"installButton", L"button", BS_DEFPUSHBUTTON, true},
            {"customToggle", L"button", BS_CHECKBOX, true},
            {"licenseCheck", L"button", BS_CHECKBOX, true},
            {"licenseLink", L"button", BS_PUSHBUTTON, true},
            {"browseButton", L"button", BS_PUSHBUTTON, true},
            {"desktopShortcutCheck", L"button", BS_CHECKBOX, true},
            {"startAfterCheck", L"button", BS_CHECKBOX, true},
            {"joinCheck", L"button", BS_CHECKBOX, true},
            {"programLink", L"button", BS_PUSHBUTTON, true},
            {"minimizeButton", L"button", BS_PUSHBUTTON, true},
            {"closeButton", L"button", BS_PUSHBUTTON, true},
            {"countdownLine", L"static", 0, false},
            {"captionLine", L"static", 0, false},
        };
        for (const Expected& e : kinds) {
            SCOPED_TRACE(e.name);
            HWND child = windowOf(e.name);
            // Ends the whole walk here, since each check below needs a real window.
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(GetParent(child), hwnd);
            // Window class names are case-insensitive, so "Button" and "button" must both pass.
            EXPECT_EQ(wcscasecmp(ClassOf(child).c_str(), e.cls), 0) << ClassOf(child).size();
            const LONG style = GetWindowLongW(child, GWL_STYLE);
            EXPECT_TRUE(style & WS_CHILD);
            EXPECT_EQ((style & WS_TABSTOP) != 0, e.tabStop);
            if (e.tabStop) {
                // The button type is a number in the low four bits, not a set of flags, so it is
                // masked out and compared whole: a check box gives style & 0x0F == 2, whatever WS_
                // bits are set.
                EXPECT_EQ(style & BS_TYPEMASK, e.type);
            }
            // Buttons carry the id of the control they stand for, while the static lines keep 0.
            EXPECT_EQ(GetDlgCtrlID(child), e.tabStop ? controls.Find(e.name)->GetId() : 0);
        }
        // Only names in the row are checked; countdownLine and captionLine have no entry, so their
        // text is left open.
        for (const auto& label : GetParam().texts) {
            SCOPED_TRACE(label.first);
            EXPECT_EQ(TextOf(windowOf(label.first)), label.second);
        }
        // The welcome page: the panel's controls are hidden windows.
        EXPECT_TRUE(IsWindowVisible(windowOf("installButton")));
        EXPECT_TRUE(IsWindowVisible(windowOf("customToggle")));
        EXPECT_FALSE(IsWindowVisible(windowOf("licenseCheck")));
        EXPECT_FALSE(IsWindowVisible(controls.PathEdit()));
        EXPECT_EQ(SendMessageW(windowOf("customToggle"), BM_GETCHECK, 0, 0), BST_UNCHECKED);

        SendClick(hwnd, kWidth - 80, kHeight - 33);  // Custom
        // Read straight after the click with no wait, so the click must have been handled by the
        // time SendClick returns.
        EXPECT_EQ(SendMessageW(windowOf("customToggle"), BM_GETCHECK, 0, 0), BST_CHECKED);
        for (const char* name :
             {"licenseCheck", "licenseLink", "browseButton", "desktopShortcutCheck",
              "startAfterCheck", "joinCheck", "programLink"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(IsWindowVisible(windowOf(name)));
            EXPECT_TRUE(IsWindowEnabled(windowOf(name)));
        }
        for (const char* name :
             {"licenseCheck", "desktopShortcutCheck", "startAfterCheck", "joinCheck"})
            EXPECT_EQ(SendMessageW(windowOf(name), BM_GETCHECK, 0, 0), BST_CHECKED) << name;
        EXPECT_TRUE(IsWindowVisible(controls.PathEdit()));
        EXPECT_TRUE(GetWindowLongW(controls.PathEdit(), GWL_STYLE) & WS_TABSTOP);

        // Unticking "Accept" unticks its window and disables the install button's.
        SendClick(hwnd, 50, kHeight + 18);
        // The click at y = kHeight + 18 falls 18 pixels below the closed window's bottom edge, so
        // it reaches the licence box only while the panel is open.
        EXPECT_EQ(SendMessageW(windowOf("licenseCheck"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_FALSE(IsWindowEnabled(windowOf("installButton")));
        // The same state read from the style bit, for programs that look at the style instead of
        // calling IsWindowEnabled.
        EXPECT_TRUE(GetWindowLongW(windowOf("installButton"), GWL_STYLE) & WS_DISABLED);
        SendClick(hwnd, 50, kHeight + 18);
        EXPECT_TRUE(IsWindowEnabled(windowOf("installButton")));

        // The closing question: its buttons are windows too, and "No" has the focus.
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        // The close was posted because SendMessageW returns only after the message is handled, and
        // the question has to be answered from here.
        HWND box = WaitForBox();
        ASSERT_NE(box, nullptr);
        HWND yes = GetDlgItem(box, kBoxButton1), no = GetDlgItem(box, kBoxButton2);
        ASSERT_NE(yes, nullptr);
        ASSERT_NE(no, nullptr);
        EXPECT_EQ(TextOf(yes), GetParam().yes);
        EXPECT_EQ(TextOf(no), GetParam().no);
        EXPECT_EQ(GetWindowLongW(yes, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
        // "No" must be the default button as well as the focused one; exactly one of the two
        // carries the default type.
        EXPECT_EQ(GetWindowLongW(no, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        ASSERT_NE(GetDlgItem(box, kBoxClose), nullptr);
        // The box's close button is named as the window's.
        for (const auto& entry : GetParam().texts)
            if (std::string(entry.first) == "closeButton")
                EXPECT_EQ(TextOf(GetDlgItem(box, kBoxClose)), entry.second);
        // Polled, because the box can be found before the focus has reached its button.
        EXPECT_TRUE(WaitFor([&] { return GetFocus() == no; }, 3000));
        AnswerBox(box, false);
        EXPECT_FALSE(dlg.Closing());
    });
}

// The suffix is the first two letters of the locale, "en" or "de". GoogleTest needs unique
// suffixes, so a second locale of the same language, say "de_AT.UTF-8", would need a longer one.
INSTANTIATE_TEST_SUITE_P(
    Languages, ControlWindowsTest,
    ::testing::Values(Labels{"en_US.UTF-8",
                             {{"installButton", L"Click to Install"},
                              {"customToggle", L"Custom"},
                              {"licenseCheck", L"Accept"},
                              {"licenseLink", L"User License Agreement"},
                              {"desktopShortcutCheck", L"Create a desktop shortcut"},
                              {"startAfterCheck", L"Start Clipvane when installation finishes"},
                              {"joinCheck", L"Join"},
                              {"programLink", L"User Experience Improvement Program"},
                              // Drawn as pictures, named for the screen reader.
                              {"browseButton", L"Browse..."},
                              {"minimizeButton", L"Minimize"},
                              {"closeButton", L"Close"}},
                             L"Yes",
                             L"No"},
                      Labels{"de_DE.UTF-8",
                             {{"installButton", L"Installieren"},
                              {"customToggle", L"Anpassen"},
                              {"licenseCheck", L"Akzeptieren"},
                              {"licenseLink", L"Lizenzvereinbarung"},
                              {"desktopShortcutCheck", L"Desktopverkn\u00fcpfung erstellen"},
                              {"startAfterCheck", L"Clipvane nach der Installation starten"},
                              {"joinCheck", L"Teilnahme"},
                              {"programLink",
                               L"am Programm zur Verbesserung der Benutzerfreundlichkeit"},
                              {"browseButton", L"Durchsuchen..."},
                              {"minimizeButton", L"Minimieren"},
                              {"closeButton", L"Schlie\u00dfen"}},
                             L"Ja",
                             L"Nein"}),
    [](const auto& info) { return std::string(info.param.locale).substr(0, 2); });

}  // namespace
