// Window classes: registered once per process by name, found by name or atom.
#include "platform/core/WindowManager.h"

#include <algorithm>

namespace win32 {
namespace core {

// Class names compare without regard to ASCII case, as the system's do.
bool SameClassName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char16_t c) {
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The result points into the class table, so it holds only until a class is added or removed.
WindowClass* FindClass(LPCWSTR name) {
    if (name == nullptr)
        return nullptr;
    auto& classes = S().classes;
    auto it = std::find_if(classes.begin(), classes.end(), [&](const WindowClass& c) {
        // The pointer may carry an atom in place of a string, so this test must come before
        // anything reads it as text.
        if (IS_INTRESOURCE(name))
            return c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        return SameClassName(c.name, name);
    });
    return it == classes.end() ? nullptr : &*it;
}

} // namespace core

ATOM RegisterClassW(const WNDCLASSW* wndClass) {
    using namespace core;
    // The order matters: the first character is read only once null and atom values are excluded.
    if (wndClass == nullptr || wndClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(wndClass->lpszClassName) || wndClass->lpszClassName[0] == u'\0' ||
        wndClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(wndClass->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    State& s = S();
    WindowClass c;
    c.atom = s.nextAtom++;
    c.name = wndClass->lpszClassName;
    c.info = *wndClass;
    // The menu name is dropped so that no pointer to the caller's string is kept.
    c.info.lpszMenuName = nullptr;
    // Growing the vector can move every element, and a short name may lie inside its string
    // object, so the name pointers of all classes are set again, not just the new one's.
    s.classes.push_back(std::move(c));
    // The stored name moved with the element: point the copy at it afterwards.
    for (auto& each : s.classes)
        each.info.lpszClassName = each.name.c_str();
    return s.classes.back().atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    using namespace core;
    WindowClass* c = FindClass(className);
    if (c == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows refer to their class by name, so one live window with a matching name is enough to
    // refuse.
    for (const auto& slot : S().slots)
        if (slot && SameClassName(slot->className, c->name)) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    auto& classes = S().classes;
    // The erase moves later classes down one place and ends the use of c; their name pointers are
    // then refreshed for the same reason as on registration.
    classes.erase(classes.begin() + (c - classes.data()));
    for (auto& each : classes)
        each.info.lpszClassName = each.name.c_str();
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* wndClass) {
    const core::WindowClass* c = core::FindClass(className);
    if (c == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A null target turns the call into a test of existence. The copied class name still points
    // into the table.
    if (wndClass != nullptr)
        *wndClass = c->info;
    return TRUE;
}

} // namespace win32
