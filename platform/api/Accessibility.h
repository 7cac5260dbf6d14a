// What a window shows assistive technology: a tree of accessible objects (roles, names, states,
// text, actions), handed out by the window for WM_GETOBJECT, and the changes it announces.
//
// A window's code implements the objects; a bridge (loaded only where the desktop runs an
// accessibility bus) maps them to the desktop's own protocol. Without a bridge nothing listens
// and announcing a change costs one test.
#pragma once

#include "platform/api/Types.h"

#include <string>
#include <string_view>

namespace win32 {

// lParam OBJID_CLIENT: the result is the AccessibleObject* of the window's client area, or 0.
constexpr UINT WM_GETOBJECT = 0x003D;
constexpr LPARAM OBJID_CLIENT = -4;

enum class AccessibleRole {
    Frame,
    Panel,
    Label,
    Text,
    Image,
    PushButton,
    Link,
    Notification,
    PopupMenu,
    MenuItem,
};

enum AccessibleState : unsigned {
    kAccessibleEnabled = 1u << 0,
    kAccessibleVisible = 1u << 1,
    kAccessibleFocusable = 1u << 2,
    kAccessibleFocused = 1u << 3,
    kAccessiblePressed = 1u << 4,
    kAccessibleEditable = 1u << 5,
    kAccessibleMultiLine = 1u << 6,
    kAccessibleActive = 1u << 7,
};

// Positions count UTF-16 code units of Content().
class AccessibleText {
public:
    virtual std::u16string Content() const = 0;
    virtual int Caret() const = 0;
    virtual bool SetCaret(int position) = 0;
    // start == end: nothing is selected.
    virtual void Selection(int& start, int& end) const = 0;
    virtual bool SetSelection(int start, int end) = 0;
    virtual bool SetContent(std::u16string_view text) = 0;
    virtual bool Insert(int position, std::u16string_view text) = 0;
    virtual bool Delete(int start, int end) = 0;

protected:
    ~AccessibleText() = default;
};

class AccessibleObject {
public:
    virtual AccessibleRole Role() const = 0;
    virtual std::u16string Name() const = 0;
    virtual std::u16string Description() const { return {}; }
    virtual unsigned States() const = 0;
    // The top-level object of a window has none.
    virtual AccessibleObject* Parent() const = 0;
    virtual int ChildCount() const = 0;
    virtual AccessibleObject* Child(int index) const = 0;
    virtual RECT ScreenBounds() const = 0;
    virtual AccessibleText* Text() { return nullptr; }
    // The actions are run once the message loop comes back, never inside the call.
    virtual int ActionCount() const { return 0; }
    virtual std::u16string ActionName(int /*index*/) const { return {}; }
    virtual bool DoAction(int /*index*/) { return false; }
    virtual bool GrabFocus() { return false; }

protected:
    ~AccessibleObject() = default;
};

enum class AccessibleEvent {
    Focus,              // the object has the keyboard focus now
    NameChanged,        //
    DescriptionChanged, //
    StateChanged,       // state: which bits changed
    TextInserted,       // position, text
    TextRemoved,        // position, text
    CaretMoved,         // position
    SelectionChanged,   //
    ChildrenChanged,    //
    Shown,              // a window's top-level object appeared
    Hidden,             //
    Destroyed,          // the object is gone: nothing may use it any more
};

struct AccessibleChange {
    AccessibleEvent event;
    AccessibleObject* object;
    unsigned state = 0;
    int position = 0;
    std::u16string_view text;
};

// What listens to the changes: the desktop's bridge, or a test.
class AccessibilityListener {
public:
    virtual void Changed(const AccessibleChange& change) = 0;

protected:
    ~AccessibilityListener() = default;
};

// Whether anything listens; objects need not be made for nobody.
bool AccessibilityActive();
void NotifyAccessible(const AccessibleChange& change);
// The listener in use, or null; a driver sets it once its bridge runs.
void SetAccessibilityListener(AccessibilityListener* listener);
// The object of a window's client area (WM_GETOBJECT), or null.
AccessibleObject* AccessibleObjectOf(HWND hwnd);

} // namespace win32
