/*
 * Runs a modal message or question box that is repainted by a thread of its own. The Show
 * functions build a SkinMessageBox on the stack and call Run, which blocks in the dialog's loop
 * until an answer ends it. Proc ties the window to its object, OnInitDialog builds the controls
 * and starts the painter last, and OnCommand records the answer. The painter draws the controls
 * and uses the box's font and bitmaps, so it has to be stopped before the window or those
 * resources go. The open boxes are listed in a locked map, through which DismissOwnedBy ends them
 * from outside.
 */
#include "skin/SkinMessageBox.h"

#include "skin/BufferedPaint.h"
#include "skin/SkinBitmap.h"

#include <chrono>
#include <cwchar>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kHeader = RGB(74, 71, 181);
constexpr COLORREF kFooter = RGB(247, 251, 253);
constexpr COLORREF kMessageColour = 0x373737;
// OnPaint fills these bands. BuildControls and PlaceButtons write their own offsets, such as h -
// 54 for the message's lower edge, so a changed height has to be carried over there.
constexpr int kHeaderHeight = 36;
constexpr int kFooterHeight = 54;
constexpr int kRepaintMs = 30;
// 微软雅黑
const wchar_t kFontFace[] = L"\x5FAE\x8F6F\x96C5\x9ED1";

// Names the box opened last. An older box that ends leaves it alone.
std::atomic<HWND> liveWindow{nullptr};
std::atomic<int> paintersRunning{0};
std::mutex closeNameLock;
// Read while a box builds its controls, so a new name applies to boxes opened afterwards.
std::wstring closeName;

// Every box open now, with its owner and the command that dismisses it.
struct OpenBox {
    HWND owner;
    int dismissCommand;
};
std::mutex openBoxesLock;
std::map<HWND, OpenBox>& OpenBoxes() {
    static std::map<HWND, OpenBox> boxes;
    return boxes;
}

// Everything but the first button counts as the second, so closing a question or pressing Escape
// answers it like "No".
int ToQuestionResult(int result) { return result == kBoxButton1 ? kBoxButton1 : kBoxButton2; }

}  // namespace

// Null texts become empty strings, and all texts are copied, so the caller's buffers needn't
// outlive the constructor.
SkinMessageBox::SkinMessageBox(int smallIcon, bool twoButtons, const wchar_t* title,
                               const wchar_t* message, const wchar_t* button1Text,
                               const wchar_t* button2Text)
    : twoButtons(twoButtons ? 1 : 0),
      title(title ? title : L""),
      message(message ? message : L""),
      button1Text(button1Text ? button1Text : L""),
      button2Text(button2Text ? button2Text : L""),
      smallIcon(smallIcon) {
    useDesignSize = 1;
    designWidth = kDefaultWidth;
    designHeight = kDefaultHeight;
    // Escape and the window's close answer as the close button does.
    closeCommands = 0;
}

SkinMessageBox::~SkinMessageBox() {
    // The painter must have ended before the font and bitmaps it draws with are deleted.
    // Destroying a std::thread that is still joinable would also terminate the program.
    StopRepaint();
    if (font) DeleteObject(font);
    for (HBITMAP image : images) {
        if (image) DeleteObject(image);
    }
}

// Takes effect only before Run, because the controls are laid out from these sizes once, when the
// dialog is initialised.
void SkinMessageBox::SetDesignSize(int width, int height) {
    designWidth = width;
    designHeight = height;
}

HWND SkinMessageBox::LiveWindow() { return liveWindow.load(); }

std::wstring SkinMessageBox::MessageOf(HWND box) {
    // The slot is empty before WM_INITDIALOG and after WM_DESTROY, which gives an empty string.
    // The handle must belong to one of these boxes, as the slot's content is cast unchecked.
    auto* found = reinterpret_cast<SkinMessageBox*>(GetWindowLongPtrW(box, DWLP_USER));
    return found ? found->message : std::wstring();
}

void SkinMessageBox::SetCloseName(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(closeNameLock);
    closeName = name;
}

int SkinMessageBox::PaintersRunning() { return paintersRunning.load(); }

// Boxes may be open on behalf of several threads at once (a worker's question over
// the setup dialog while the user is told something else), so each window finds its
// own object rather than sharing one global.
INT_PTR CALLBACK SkinMessageBox::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    auto* box = reinterpret_cast<SkinMessageBox*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    // A dialog gets some messages before WM_INITDIALOG; returning 0 leaves them to default
    // processing.
    if (box == nullptr) return 0;
    INT_PTR handled = box->HandleMessage(hwnd, message, wParam, lParam);
    if (message == WM_DESTROY) {
        // Every way the box ends passes here: the painter must be gone before the window.
        box->StopRepaint();
        // Clears the live window only if it is still this one, so a box opened later keeps its
        // place.
        HWND expected = hwnd;
        liveWindow.compare_exchange_strong(expected, nullptr);
        {
            std::lock_guard<std::mutex> guard(openBoxesLock);
            OpenBoxes().erase(hwnd);
        }
        // Messages that follow WM_DESTROY, such as WM_NCDESTROY, then no longer reach the object.
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    }
    return handled;
}

// Blocks until the box has ended and returns the command id of the answer. The second StopRepaint
// does nothing if the painter has already been joined.
int SkinMessageBox::Run(HWND ownerWindow) {
    owner = ownerWindow;
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplateId), owner, Proc,
                    reinterpret_cast<LPARAM>(this));
    StopRepaint();
    return result.load();
}

INT_PTR SkinMessageBox::OnInitDialog(HWND window) {
    CommonDlg::OnInitDialog(window);
    BuildControls();
    controls.FinishBuild();
    PlaceButtons();
    CreateWindows();
    {
        std::lock_guard<std::mutex> guard(openBoxesLock);
        // The command stored here is what DismissOwnedBy sends: a question is dismissed with its
        // second button, a message with an id of its own, so the caller can tell it from a click.
        OpenBoxes()[window] = OpenBox{owner, twoButtons ? kBoxButton2 : kBoxClosedOtherwise};
    }
    liveWindow.store(window);
    // Comes after all the controls are built and placed, because the new thread starts drawing
    // them at once.
    StartRepaint();
    // The focus is placed: the dialog manager leaves it.
    return 0;
}

// The safe answer is the default: the second button of a question ("No"), the only
// button of a message.
void SkinMessageBox::CreateWindows() {
    ButtonCtrlEx* safe = twoButtons ? button2 : button1;
    safe->SetDefault(true);
    for (CommonCtrl* control : std::initializer_list<CommonCtrl*>{titleText, iconImage, messageText,
                                                                  button1, button2, closeButton})
        controls.CreateWindowFor(hwnd, control);
    controls.SyncWindows();
    SetFocus(controls.WindowOf(safe));
}

void SkinMessageBox::OnFocusCues(bool shown) { controls.SetFocusCues(shown); }

int SkinMessageBox::DismissOwnedBy(HWND ownerWindow) {
    // Without this, a null owner would match every box opened without one.
    if (ownerWindow == nullptr) return 0;
    std::vector<std::pair<HWND, int>> dismissed;
    {
        // The matches are copied and the lock released before anything is sent: a box being
        // destroyed takes the same lock in Proc to remove its entry.
        std::lock_guard<std::mutex> guard(openBoxesLock);
        for (const auto& entry : OpenBoxes())
            if (entry.second.owner == ownerWindow)
                dismissed.emplace_back(entry.first, entry.second.dismissCommand);
    }
    // The box ends once its own loop runs again, which may be only after the owner's
    // close has finished: hidden now, it is gone for the user already.
    for (const auto& box : dismissed) {
        ShowWindow(box.first, SW_HIDE);
        // Has the form of a button click, id in the low word and BN_CLICKED in the high one, so
        // OnCommand treats it as the user's own answer.
        SendMessageW(box.first, WM_COMMAND, MAKEWPARAM(box.second, BN_CLICKED), 0);
    }
    return static_cast<int>(dismissed.size());
}

void SkinMessageBox::BuildControls() {
    const int w = designWidth, h = designHeight;
    HDC screen = GetDC(hwnd);
    int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(hwnd, screen);
    LOGFONTW face{};
    // A negative height asks for the size of the characters rather than of the line. It is 14
    // pixels at 96 dpi and scales from there: 144 dpi gives -21.
    face.lfHeight = -MulDiv(14, dpiY, 96);
    face.lfWeight = FW_NORMAL;
    // Copies at most one character less than the field holds; the zeroed structure supplies the
    // terminator.
    wcsncpy(face.lfFaceName, kFontFace, LF_FACESIZE - 1);
    font = CreateFontIndirectW(&face);

    int image = 0;
    // Each loaded bitmap takes the next slot of images, from which the destructor deletes it. One
    // box fills seven: three for the close button, one icon, three for the buttons. Another load
    // needs a slot to spare.
    auto load = [&](int id) { return images[image++] = LoadSkinBitmap(id); };

    titleText = controls.AddPainted(new StaticCtrl(hwnd, 10, 5, w - 100, 30));
    titleText->SetFont(font);
    titleText->SetTextColor(kWhite);
    titleText->SetTextFormat(DT_SINGLELINE | DT_VCENTER);
    titleText->SetText(title.c_str());

    closeButton = controls.AddRouted(new ButtonCtrlEx(hwnd, w - 19, 0, w - 2, 21));
    closeButton->SetFont(font);
    closeButton->SetUseBitmap(1);
    closeButton->SetId(kBoxClose);
    {
        std::lock_guard<std::mutex> guard(closeNameLock);
        closeButton->SetWindowName(closeName);
    }
    closeButton->SetStateColors(kWhite, kWhite, kWhite, kWhite);
    HBITMAP normal = load(skin::kBoxCloseNormal), hover = load(skin::kBoxCloseHover);
    closeButton->SetStateBitmaps(normal, hover, load(skin::kBoxClosePressed), nullptr);

    RECT messageRect;
    // The small icon is 30 by 30 pixels and centred on half the height. The other one is 52 by 52
    // and sits 8 pixels higher, with the text starting further right to clear it. Both text areas
    // end 54 pixels above the bottom, where the footer begins.
    if (smallIcon) {
        iconImage = controls.AddPainted(new StaticCtrl(hwnd, 20, h / 2 - 15, 50, h / 2 + 15));
        iconImage->SetStateBitmaps(load(skin::kWarningIcon), nullptr, nullptr, nullptr);
        messageRect = RECT{60, 36, w - 10, h - 54};
    } else {
        iconImage = controls.AddPainted(new StaticCtrl(hwnd, 20, h / 2 - 34, 72, h / 2 + 18));
        iconImage->SetStateBitmaps(load(skin::kQuestionIcon), nullptr, nullptr, nullptr);
        messageRect = RECT{104, 30, w - 15, h - 54};
    }
    iconImage->SetUseBitmap(1);
    iconImage->SetFont(font);

    messageText = controls.AddPainted(new StaticCtrl(hwnd, messageRect.left, messageRect.top,
                                                     messageRect.right, messageRect.bottom));
    messageText->SetFont(font);
    messageText->SetTextColor(kMessageColour);
    // Breaks the text at words, and DT_EDITCONTROL leaves out a last line that would be only
    // partly visible.
    messageText->SetTextFormat(DT_EDITCONTROL | DT_WORDBREAK);
    messageText->SetText(message.c_str());

    // Loaded once and shared by both buttons, so each handle is still deleted only once.
    HBITMAP buttonNormal = load(skin::kBoxButtonNormal);
    HBITMAP buttonHover = load(skin::kBoxButtonHover);
    HBITMAP buttonPressed = load(skin::kBoxButtonPressed);
    auto makeButton = [&](int left, int id, const std::wstring& text, bool visible) {
        auto* button = controls.AddRouted(new ButtonCtrlEx(hwnd, left, h - 43, left + 100, h - 11));
        button->SetFont(font);
        button->SetUseBitmap(1);
        button->SetId(id);
        button->SetStateColors(kWhite, kWhite, kWhite, kWhite);
        button->SetStateBitmaps(buttonNormal, buttonHover, buttonPressed, nullptr);
        button->SetText(text.c_str());
        button->SetVisible(visible);
        return button;
    };
    button1 = makeButton(w - 220, kBoxButton1, button1Text, true);
    // Created even for a plain message, but hidden; PlaceButtons shows it for a question.
    button2 = makeButton(w - 110, kBoxButton2, button2Text, false);
}

// Two buttons stand at the right with 10 pixels between and beside them; a single one is centred.
// At a width of 400 the pair covers 180 to 280 and 290 to 390, the single button 150 to 250.
void SkinMessageBox::PlaceButtons() {
    const int w = designWidth, h = designHeight;
    if (twoButtons) {
        RECT first{w - 220, h - 43, w - 120, h - 11};
        RECT second{w - 110, h - 43, w - 10, h - 11};
        button1->SetRect(&first);
        button2->SetRect(&second);
        button1->SetVisible(true);
        button2->SetVisible(true);
    } else {
        RECT centred{w / 2 - 50, h - 43, w / 2 + 50, h - 11};
        button1->SetRect(&centred);
        button2->SetVisible(false);
    }
}

INT_PTR SkinMessageBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The coordinates are signed 16-bit values: the cast turns 0xFFFF into -1, where the plain
    // word would give 65535.
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (message) {
        case WM_MOUSEMOVE:
            controls.MouseMove(x, y, (wParam & MK_LBUTTON) || leftButtonDown.load());
            return 0;
        case WM_MOUSELEAVE:
            controls.MouseLeave();
            return 0;
        case WM_LBUTTONDOWN:
            leftButtonDown.store(true);
            return controls.LButtonDown(x, y);
        case WM_LBUTTONUP:
            leftButtonDown.store(false);
            return controls.LButtonUp(x, y);
        case WM_ERASEBKGND:
            // Claims the background as erased, since the painter covers the whole area and an
            // erase in between would flicker.
            return 1;
        case WM_CLOSE:
            return OnClose();
    }
    return 0;
}

INT_PTR SkinMessageBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    // BN_CLICKED is 0, the code Escape's IDCANCEL carries too, so both get through while focus and
    // other notifications stop here.
    if (HIWORD(wParam) != BN_CLICKED) return 0;
    switch (LOWORD(wParam)) {
        case IDCANCEL:
            // Escape, or the close that ends every box: unanswered, it was the close button.
            if (!answered.exchange(true)) result.store(kBoxClose);
            EndDialog(hwnd, 0);
            return 1;
        case kBoxClose:
        case 1626:
        case kBoxClosedOtherwise:
        case kBoxButton1:
        case kBoxButton2:
            // Marked before the close goes out. The close comes back as IDCANCEL, which sees the
            // mark, keeps this result and only ends the dialog.
            answered = true;
            result.store(LOWORD(wParam));
            SendClose();
            return 1;
    }
    return CommonDlg::OnCommand(wParam, lParam);
}

// Runs on the painter's thread. Background, bands and controls are drawn into a buffer in that
// order, each over the last, and reach the window in one step.
void SkinMessageBox::OnPaint() {
    if (hwnd == nullptr) return;
    const int w = designWidth, h = designHeight;
    BufferedPaint paint(hwnd, w);
    paint.Fill(RECT{0, 0, w, paint.Height()}, kWhite);
    paint.Fill(RECT{0, 0, w, kHeaderHeight}, kHeader);
    paint.Fill(RECT{0, h - kFooterHeight, w, h}, kFooter);
    controls.DrawAll(paint.Dc());
    paint.Present(0, 0, w, h);
}

INT_PTR SkinMessageBox::OnClose() {
    StopRepaint();
    // 0 lets default processing turn the close into IDCANCEL, which ends the box.
    return 0;
}

void SkinMessageBox::StartRepaint() {
    // Reset before the thread starts, or its loop would end without painting.
    closing.store(false);
    repaintThread = std::thread([this] { RepaintLoop(); });
}

void SkinMessageBox::RepaintLoop() {
    paintersRunning.fetch_add(1);
    std::unique_lock<std::mutex> guard(repaintLock);
    while (!closing.load()) {
        // Painting is done without the lock, so StopRepaint can set the flag meanwhile instead of
        // waiting for it.
        guard.unlock();
        OnPaint();
        guard.lock();
        // Sleeps up to 30 ms between frames. The condition is checked before sleeping and on every
        // wake, so a stop requested during painting ends the loop at once.
        repaintWake.wait_for(guard, std::chrono::milliseconds(kRepaintMs),
                             [this] { return closing.load(); });
    }
    paintersRunning.fetch_sub(1);
}

// Called on the box's thread on every way the box ends (close, Esc, Enter, destroy);
// the painter sleeps at most one frame, so the join is short.
void SkinMessageBox::StopRepaint() {
    {
        std::lock_guard<std::mutex> guard(repaintLock);
        // Set under the lock the painter checks it with; otherwise the wake-up could fall between
        // its check and its sleep and be missed.
        closing.store(true);
    }
    repaintWake.notify_all();
    // The first test makes repeated calls harmless, the second keeps the painter from joining
    // itself.
    if (repaintThread.joinable() && repaintThread.get_id() != std::this_thread::get_id())
        repaintThread.join();
}

// Returns the command id as it is, so the caller can tell the button from the close button or a
// dismissal.
int ShowMessageBox(HWND owner, const wchar_t* title, const wchar_t* message,
                   const wchar_t* buttonText) {
    SkinMessageBox box(1, false, title, message, buttonText, nullptr);
    return box.Run(owner);
}

int ShowQuestionBox(HWND owner, const wchar_t* title, const wchar_t* message,
                    const wchar_t* button1Text, const wchar_t* button2Text) {
    SkinMessageBox box(1, true, title, message, button1Text, button2Text);
    return ToQuestionResult(box.Run(owner));
}

int ShowQuestionBoxSized(HWND owner, const wchar_t* title, const wchar_t* message,
                         const wchar_t* button1Text, const wchar_t* button2Text, int width,
                         int height) {
    // The 0 selects the larger question icon and its text area. The size has to be set before Run
    // lays the box out.
    SkinMessageBox box(0, true, title, message, button1Text, button2Text);
    box.SetDesignSize(width, height);
    return ToQuestionResult(box.Run(owner));
}
