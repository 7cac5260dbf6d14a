// The x11 driver's input method: the text that keys make, composed where the locale says so.
#pragma once

#include <string>

struct _XDisplay;
struct _XIM;
struct _XIC;
union _XEvent;

namespace win32::x11 {

using XId = unsigned long;

class InputMethod {
public:
    explicit InputMethod(_XDisplay* display) : m_display(display) {}
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    // The input method hands out text in the locale's encoding: this makes that UTF-8.
    static void SetUpLocale();
    // Opens the input method, once: it reads the whole Compose table, which takes a while. True
    // when it opened now, and windows may have their contexts.
    bool Open();
    bool Tried() const { return m_inputMethodTried; }
    // The window's context, which also widens the events it selects by what the method filters;
    // null without an input method.
    _XIC* CreateContext(XId window);
    // The UTF-8 text a key press makes: through the window's context, or without one Latin-1
    // from the plain lookup.
    static std::string TextOf(_XIC* context, _XEvent& event);
    void Close();

private:
    _XDisplay* m_display;
    _XIM* m_inputMethod = nullptr;
    bool m_inputMethodTried = false;
};

} // namespace win32::x11
