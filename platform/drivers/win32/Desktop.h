// The Windows desktop as the win32 driver reaches it: real windows, input, the clipboard, dialogs
// and the shell. This header sees neither <windows.h> nor platform/win32.h (their names clash),
// so that the driver, which speaks the core's types, and the files that call the system meet here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win32::desktop {

using Handle = void*; // the core's window handle

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct Spot {
    int x = 0;
    int y = 0;
};

enum class Shown { Hidden, Normal, Minimized, Maximized };

// What a system window should look like; positions in screen pixels.
struct Look {
    std::u16string title;
    Handle owner = nullptr;
    std::uint32_t style = 0; // Windows' style bits, as the core holds them
    std::uint32_t exStyle = 0;
    Box bounds;
    Shown show = Shown::Hidden;
    bool topmost = false;
    bool enabled = true;
    bool layered = false;
    std::uint8_t opacity = 255;
    std::vector<Box> region; // in window pixels; empty: the whole rectangle
};

// 32-bit BGRA rows, top-down.
struct Picture {
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

struct Monitor {
    Box monitor;
    Box work;
    bool primary = false;
};

struct SaveRequest {
    Handle owner = nullptr;
    std::u16string title;
    std::u16string fileName;
    std::u16string folder;
    std::vector<std::pair<std::u16string, std::u16string>> filters;
    std::uint32_t filterIndex = 0;
    std::uint32_t flags = 0;
    std::u16string defaultExtension;
    std::uint32_t maxFile = 0;
};

struct SaveAnswer {
    bool chosen = false;
    std::u16string path;
    std::uint32_t filterIndex = 0;
    bool askedToReplace = false;
};

// What the system tells the driver; positions in screen pixels.
class Events {
public:
    virtual ~Events() = default;
    virtual void PointerMoved(Spot screen) = 0;
    virtual void PointerLeft() = 0;
    // button: 0 left, 1 right, 2 middle
    virtual void Button(int button, bool down, Spot screen) = 0;
    virtual void Wheel(int delta, Spot screen) = 0;
    virtual void Key(unsigned virtualKey, bool down) = 0;
    virtual void Char(char16_t unit) = 0;
    virtual void CloseAsked(Handle window) = 0;
    virtual void Placed(Handle window, Box bounds) = 0;
    virtual void StateChanged(Handle window, Shown show) = 0;
    virtual void ActiveChanged(Handle windowOrNull) = 0;
    // The smallest and largest size of a window, in pixels; false when the core does not know it.
    virtual bool TrackSizes(Handle window, Spot* min, Spot* max) = 0;
    virtual void Dropped(Handle window, std::vector<std::u16string> paths, Spot screen) = 0;
    virtual void DisplaysChanged() = 0;
    virtual void ClipboardTaken() = 0;
    // The screen position of the text caret in the window with the keyboard, if it shows one.
    virtual std::optional<Spot> Caret() = 0;
};

class Desktop {
public:
    // The program's windows, their class registered under className; null with a message when
    // the system refuses.
    static std::unique_ptr<Desktop> Open(Events& events, const std::u16string& className,
                                         std::string* error);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Screen.
    int Dpi();
    std::vector<Monitor> Monitors();
    Spot Cursor();
    void MoveCursor(Spot screen);
    // Shapes in the order of the driver's CursorShape.
    void SetCursorShape(int shape);
    std::uint64_t NowMs();
    // The user's double-click interval and caret blink time, in milliseconds.
    unsigned DoubleClickTime();
    unsigned CaretBlinkTime();
    // Handles what the system has for the program, waiting for it until deadlineMs at most.
    void Wait(std::optional<std::uint64_t> deadlineMs);

    // Windows.
    void Create(Handle window, const Look& look);
    void Change(Handle window, const Look& look, bool bounds, bool show, bool region, bool alpha);
    void Destroy(Handle window);
    // The window's client pixels, premultiplied; dirty in window pixels.
    void Present(Handle window, const Picture& pixels, const Box& dirty);
    void Restack(const std::vector<Handle>& topFirst);
    void Activate(Handle windowOrNull);
    void Capture(Handle windowOrNull);
    // Hands a caption drag (size false) or a border drag (hitCode: Windows' HT code) that began
    // with a press at pressedAt to the system; false when the window is not ours.
    bool StartMoveSize(Handle window, bool size, long hitCode, Spot pressedAt);
    // The program's icon, straight alpha, for its windows and the taskbar.
    void SetIcon(const Picture& straight);

    // Clipboard. text: UTF-16 without NUL; png: a PNG file; picture: premultiplied pixels.
    void PublishClipboard(const std::optional<std::u16string>& text,
                          const std::optional<std::vector<std::uint8_t>>& png,
                          const std::optional<Picture>& picture);
    bool OwnsClipboard();
    bool ForeignHasText();
    bool ForeignHasPicture();
    std::optional<std::u16string> ForeignText();
    // A PNG file from the "PNG" format, else a BMP file from CF_DIBV5 or CF_DIB.
    std::optional<std::vector<std::uint8_t>> ForeignPicture(bool* isPng);

    // Dialogs, each on a thread of its own beside the program's loop.
    int OpenMessageBox(Handle owner, const std::u16string& text, const std::u16string& caption,
                       std::uint32_t type);
    std::optional<int> MessageBoxEnded(int box);
    void CloseMessageBox(int box);
    bool OpenSaveDialog(const SaveRequest& request);
    std::optional<SaveAnswer> SaveDialogEnded();
    void CloseSaveDialog();
    void RaiseDialogs();
    bool ShellOpen(const std::u16string& target);
    [[noreturn]] void Exit(unsigned code);

    struct State;

private:
    explicit Desktop(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace win32::desktop
