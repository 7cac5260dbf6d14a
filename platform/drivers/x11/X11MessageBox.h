// The x11 driver's message boxes: small windows drawn with cairo and pango, open beside the
// program's loop, each with its number until the program reads how it ended.
#pragma once

#include "platform/drivers/common/MessageBoxDrawing.h"
#include "platform/drivers/x11/X11Scale.h"

#include <map>
#include <optional>
#include <string>

struct _XDisplay;
union _XEvent;

namespace win32::x11 {

using XId = unsigned long;
struct Atoms;

// A message box open beside the program's loop, drawn by the driver.
struct XMessageBox : drivers::MessageBoxLayout {
    XId window = 0; // 0 once it has ended
    HWND owner = nullptr;
    std::optional<int> result;
};

// What the boxes ask of the windows they belong to.
class MessageBoxOwners {
public:
    virtual ~MessageBoxOwners() = default;
    // The X window of an owner of ours, 0 for none.
    virtual XId OwnerWindow(HWND owner) = 0;
    // Where a box is centred, in the screen's pixels: its owner while that shows, else the work
    // area of the primary monitor.
    virtual RECT PlaceAround(HWND owner) = 0;
    // The program's WM_CLASS on the box's window.
    virtual void SetClassHint(XId window) = 0;
    // The keyboard goes back to the owner when its box ends.
    virtual void ReturnFocus(HWND owner) = 0;
    virtual bool WindowManagerRuns() const = 0;
};

class MessageBoxes {
public:
    MessageBoxes(_XDisplay* display, const Atoms& atoms, const ScreenScale& scale,
                 MessageBoxOwners& owners);

    // The box's number, 0 when it could not open.
    int Open(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type);
    // The result once the box has ended, which forgets it.
    std::optional<int> Ended(int number);
    void Close(int number);
    // True when the event was a box's.
    bool OnEvent(const _XEvent& event);
    bool IsMessageBox(XId window) const;
    // Without a manager: our message boxes stand above our other windows.
    void RaiseAll();
    // Raises the newest open box and gives it the keyboard; false when none is open.
    bool RaiseNewest();
    // Every box's window goes, as when the process ends.
    void DestroyWindows();

private:
    void OnMessageBoxPointer(XMessageBox& box, const _XEvent& event);
    void OnMessageBoxKey(XMessageBox& box, const _XEvent& event);
    void SetMessageBoxProperties(const XMessageBox& box, const RECT& place);
    void EndMessageBox(XMessageBox& box, int result);
    void DrawMessageBox(const XMessageBox& box);

    _XDisplay* m_display;
    const Atoms* m_atoms;
    const ScreenScale& m_scale;
    MessageBoxOwners& m_owners;
    int m_screen = 0;
    XId m_root = 0;
    std::map<int, XMessageBox> m_messageBoxes; // by number, the newest last
    int m_lastMessageBox = 0;
};

} // namespace win32::x11
