// The skinned modal box that tells or asks the user something: a title, an icon, a
// message and one or two buttons. Callable from the user-interface thread and from
// worker threads; a worker's box is modal over its owner and blocks only that worker.
#pragma once

#include "skin/ButtonCtrlEx.h"
#include "skin/CommonDlg.h"
#include "skin/ControlLists.h"
#include "skin/StaticCtrl.h"

#include "platform/win32.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

enum MessageBoxResult {
    kBoxClose = 1612,
    kBoxClosedOtherwise = 1628,
    kBoxButton1 = 1629,
    kBoxButton2 = 1630,
};

// Button 1629, close button 1612, any other way 1628.
int ShowMessageBox(HWND owner, const wchar_t* title, const wchar_t* message,
                   const wchar_t* buttonText);
// 1629 for the first button, 1630 for every other way of closing.
int ShowQuestionBox(HWND owner, const wchar_t* title, const wchar_t* message,
                    const wchar_t* button1Text, const wchar_t* button2Text);
// As ShowQuestionBox, with the large icon and a design size of width by height.
int ShowQuestionBoxSized(HWND owner, const wchar_t* title, const wchar_t* message,
                         const wchar_t* button1Text, const wchar_t* button2Text, int width,
                         int height);

class SkinMessageBox : public CommonDlg {
public:
    static constexpr int kTemplateId = 173;
    static constexpr int kDefaultWidth = 480;
    static constexpr int kDefaultHeight = 225;

    SkinMessageBox(int smallIcon, bool twoButtons, const wchar_t* title, const wchar_t* message,
                   const wchar_t* button1Text, const wchar_t* button2Text);
    ~SkinMessageBox() override;

    void SetDesignSize(int width, int height);
    // Runs the box modally over `owner` and returns the command id that closed it.
    int Run(HWND owner);
    int Result() const { return result.load(); }

    INT_PTR OnInitDialog(HWND hwnd) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnFocusCues(bool shown) override;
    virtual INT_PTR OnClose();

    // The window of the most recently opened box still open, or null.
    static HWND LiveWindow();
    // The name every box's close button, drawn as a picture, reads to a screen reader:
    // the interface language's word, set once that language is chosen.
    static void SetCloseName(const std::wstring& name);
    // The sentence an open box asks or tells ("" for a window that is no box).
    static std::wstring MessageOf(HWND box);
    // Ends every open box owned by `owner` as if its second button (a one-button box: as
    // if closed otherwise) had been pressed, and hides it at once: a box never outlives
    // the window it belongs to. On the owner's thread; returns how many boxes it ended.
    static int DismissOwnedBy(HWND owner);
    // How many boxes' painters are running now.
    static int PaintersRunning();

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    void PlaceButtons();
    // The controls' windows in reading order; the default button takes the focus.
    void CreateWindows();
    void StartRepaint();
    void StopRepaint();
    void RepaintLoop();

    int twoButtons = 0;
    HWND owner = nullptr;
    std::atomic<int> result{kBoxClosedOtherwise};
    std::atomic<bool> answered{false};
    ButtonCtrlEx* closeButton = nullptr;
    ButtonCtrlEx* button1 = nullptr;
    ButtonCtrlEx* button2 = nullptr;
    StaticCtrl* titleText = nullptr;
    StaticCtrl* iconImage = nullptr;
    StaticCtrl* messageText = nullptr;
    std::wstring title, message, button1Text, button2Text;
    ControlLists controls;
    std::atomic<bool> leftButtonDown{false};
    std::thread repaintThread;
    int smallIcon = 1;
    std::atomic<bool> closing{false};
    std::mutex repaintLock;
    std::condition_variable repaintWake;
    HFONT font = nullptr;
    HBITMAP images[9] = {};
};
