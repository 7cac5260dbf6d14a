// The markup's number, rectangle and colour syntaxes as the render engine reads them.
#include "toolkit/render/ValueText.h"

namespace DuiLib::render {

int ParseInteger(std::u16string_view text, std::u16string_view* rest) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (value < 0x7FFFFFFF) {
            value = value * 10 + (text[i] - u'0');
        }
    }
    if (value > 0x7FFFFFFF) {
        value = 0x7FFFFFFF;
    }
    if (rest != nullptr) {
        *rest = text.substr(i);
    }
    return static_cast<int>(negative ? -value : value);
}

win32::RECT ParseRect(std::u16string_view text) {
    int parts[4] = {};
    std::u16string_view rest = text;
    for (int& part : parts) {
        part = ParseInteger(rest, &rest);
        if (rest.empty()) {
            break;
        }
        rest.remove_prefix(1);
    }
    return win32::RECT{parts[0], parts[1], parts[2], parts[3]};
}

win32::DWORD ParseColour(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == u'#') {
        text.remove_prefix(1);
    }
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        text.remove_prefix(2);
    }
    win32::DWORD value = 0;
    for (char16_t c : text) {
        int digit;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else {
            break;
        }
        value = (value << 4) | static_cast<win32::DWORD>(digit);
    }
    return value;
}

} // namespace DuiLib::render
