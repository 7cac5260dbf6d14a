// Controls and windows as assistive technology sees them: a role by the kind of control, the
// visible text as name, states, the text of edit fields, and one action ("click").
#pragma once

#include "platform/win32.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DuiLib {

class CControlUI;
class CPaintManagerUI;

// The shown controls that have a role, under control (its children, or theirs where a child has
// none). Controls without a role (layouts, spacers) are not part of the tree.
std::vector<CControlUI*> AccessibleChildren(CControlUI& control);

// The object of one control; made on first use, owned by the control.
class ControlAccessible final : public win32::AccessibleObject, public win32::AccessibleText {
public:
    explicit ControlAccessible(CControlUI& control);
    ~ControlAccessible();
    ControlAccessible(const ControlAccessible&) = delete;
    ControlAccessible& operator=(const ControlAccessible&) = delete;

    // The role of the control's kind, or none.
    static std::optional<win32::AccessibleRole> RoleOf(const CControlUI& control);

    // What the control's own text does not say, set by the window's code.
    void SetDescription(std::u16string_view text);
    // The pressed state of a button that switches something on and off.
    void SetPressed(bool pressed);
    // The control's text or caret has changed: tells what was removed and inserted.
    void TextChanged();
    void CaretMoved();

    win32::AccessibleRole Role() const override;
    std::u16string Name() const override;
    std::u16string Description() const override;
    unsigned States() const override;
    win32::AccessibleObject* Parent() const override;
    int ChildCount() const override;
    win32::AccessibleObject* Child(int index) const override;
    win32::RECT ScreenBounds() const override;
    win32::AccessibleText* Text() override;
    int ActionCount() const override;
    std::u16string ActionName(int index) const override;
    bool DoAction(int index) override;
    bool GrabFocus() override;

    std::u16string Content() const override;
    int Caret() const override;
    bool SetCaret(int position) override;
    void Selection(int& start, int& end) const override;
    bool SetSelection(int start, int end) override;
    bool SetContent(std::u16string_view text) override;
    bool Insert(int position, std::u16string_view text) override;
    bool Delete(int start, int end) override;

    // Runs the action now; the paint manager calls it once the message loop comes back.
    void RunAction();

private:
    void Announce(win32::AccessibleEvent event, unsigned state = 0, int position = 0,
                  std::u16string_view text = {});

    CControlUI& m_control;
    std::u16string m_description;
    bool m_pressed = false;
    std::u16string m_lastText; // what assistive technology was last told the text is
    int m_lastCaret = 0;
    int m_lastSelectionLength = 0;
};

// The object of a window: a frame named by its title, or the role its window code gives it
// (a notice, a popup menu), holding the window's controls.
class WindowAccessible final : public win32::AccessibleObject {
public:
    explicit WindowAccessible(CPaintManagerUI& manager);
    ~WindowAccessible();
    WindowAccessible(const WindowAccessible&) = delete;
    WindowAccessible& operator=(const WindowAccessible&) = delete;

    void SetRole(win32::AccessibleRole role) { m_role = role; }

    win32::AccessibleRole Role() const override { return m_role; }
    std::u16string Name() const override;
    unsigned States() const override;
    win32::AccessibleObject* Parent() const override { return nullptr; }
    int ChildCount() const override;
    win32::AccessibleObject* Child(int index) const override;
    win32::RECT ScreenBounds() const override;

private:
    CPaintManagerUI& m_manager;
    win32::AccessibleRole m_role = win32::AccessibleRole::Frame;
};

} // namespace DuiLib
