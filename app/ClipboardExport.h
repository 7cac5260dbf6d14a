// The clipboard's text block, copying the picture and finding the PNG encoder, for the clipboard
// and export commands.
#pragma once

#include "platform/win32.h"

#include <string>
#include <string_view>

// A block of the text and its NUL, as CF_UNICODETEXT holds it; null when there is no memory.
win32::HGLOBAL ClipboardTextBlock(std::u16string_view text);

// A new bitmap of the same size, format and pixels; null when it cannot be made.
win32::HBITMAP DuplicateBitmap(win32::HBITMAP source);

// The index of the "image/png" encoder in the system's list, with its class id; -1 when none.
int GetPngEncoderClsid(win32::CLSID* clsid);

// The name the save dialog proposes for a picture saved at that time.
std::u16string DefaultPictureName(const win32::SYSTEMTIME& time);
