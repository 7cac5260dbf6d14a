// The x11 driver's input method: opened late, with a fall-back to the built-in one.
#include "platform/drivers/x11/X11InputMethod.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <clocale>
#include <string>

namespace win32::x11 {
namespace {

// A case-sensitive search: "en_US.UTF-8" and "de_DE.utf8" pass. Null, which setlocale returns when
// the environment names a locale that can't be set, counts as not UTF-8 and leads to the
// fall-back.
bool IsUtf8Locale(const char* locale) {
    if (locale == nullptr)
        return false;
    const std::string name(locale);
    return name.find("UTF-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

} // namespace

// Touches LC_CTYPE alone, so number and date formats stay as they were. It has to run before Open,
// since Xlib picks the input method by the current locale.
void InputMethod::SetUpLocale() {
    // The input method hands out text in the locale's encoding: make that UTF-8.
    if (!IsUtf8Locale(std::setlocale(LC_CTYPE, "")))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool InputMethod::Open() {
    if (m_inputMethodTried)
        return false;
    // Set before anything can fail, so a failed attempt isn't repeated and Open returns true at
    // most once per object.
    m_inputMethodTried = true;
    if (!XSupportsLocale())
        return false;
    XSetLocaleModifiers("");
    m_inputMethod = XOpenIM(m_display, nullptr, nullptr, nullptr);
    if (m_inputMethod == nullptr) {
        // A configured input method that is not running: fall back to the built-in one.
        XSetLocaleModifiers("@im=none");
        m_inputMethod = XOpenIM(m_display, nullptr, nullptr, nullptr);
    }
    return m_inputMethod != nullptr;
}

XIC InputMethod::CreateContext(XId window) {
    if (m_inputMethod == nullptr)
        return nullptr;
    // These styles leave any display of unfinished input to the input method, so the window needs
    // no fonts or callbacks for it.
    XIC context = XCreateIC(m_inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                            XNClientWindow, window, XNFocusWindow, window, nullptr);
    if (context == nullptr)
        return nullptr;
    long filterMask = 0;
    XGetICValues(context, XNFilterEvents, &filterMask, nullptr);
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    // XSelectInput replaces this client's whole mask for the window, so the events already
    // selected are merged with those the method filters.
    XSelectInput(m_display, window, attributes.your_event_mask | filterMask);
    return context;
}

std::string InputMethod::TextOf(XIC context, XEvent& event) {
    std::string text;
    if (context) {
        char buffer[64];
        KeySym keysym = 0;
        Status status = 0;
        int length =
            Xutf8LookupString(context, &event.xkey, buffer, sizeof buffer, &keysym, &status);
        // On overflow the buffer holds no text and the length is the size needed, so the lookup is
        // repeated with that much room. A status without characters leaves the text empty.
        if (status == XBufferOverflow) {
            std::string large(static_cast<std::size_t>(length), '\0');
            length =
                Xutf8LookupString(context, &event.xkey, large.data(), length, &keysym, &status);
            text.assign(large.data(), static_cast<std::size_t>(std::max(length, 0)));
        } else if (status == XLookupChars || status == XLookupBoth) {
            text.assign(buffer, static_cast<std::size_t>(std::max(length, 0)));
        }
    } else {
        // Without an input method, Latin-1 from the plain lookup.
        char buffer[32];
        KeySym keysym = 0;
        const int length = XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
        for (int i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(buffer[i]);
            // Latin-1 above 0x7F becomes two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 |
            // 0x29 = 0xA9.
            if (c < 0x80) {
                text.push_back(static_cast<char>(c));
            } else {
                text.push_back(static_cast<char>(0xC0 | (c >> 6)));
                text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
    }
    return text;
}

// Can be called again, as the pointer is cleared. The tried flag stays set, so Open won't open it
// a second time, and CreateContext returns null from here on.
void InputMethod::Close() {
    if (m_inputMethod)
        XCloseIM(m_inputMethod);
    m_inputMethod = nullptr;
}

} // namespace win32::x11
