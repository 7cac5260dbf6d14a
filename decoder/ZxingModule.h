// zxing-cpp's readings in a module of their own for the tool, which loads it only when it reads
// a picture: libZXing costs half a megabyte of memory in every window that never does. The
// screen decoder links the readers directly.
#pragma once

#include "decoder/CodeReaders.h"

// The module's file name, beside the tool.
constexpr const char* kZxingModule = "VelloraZxing" VELLORA_MODULE_SUFFIX;

// The folder the loader takes the module from, with its trailing "/", for an executable that
// does not lie beside it; before the first reading. By default the executable's own.
void SetZxingModuleFolder(const std::string& folder);

enum class ZxingInput : int { Grey, Bitmap };

// ReadWithZxing(image, area, scale) for Grey, ReadBitmapWithZxing(image, scale) for Bitmap.
extern "C" void VelloraReadZxing(const LumImage& image, const Area& area, double scale,
                                 ZxingInput input, std::vector<FoundCode>& codes);
using ReadZxingFunction = decltype(&VelloraReadZxing);
// ReadFormatsWithZxing(image, formats).
extern "C" void VelloraReadZxingFormats(const LumImage& image, unsigned formats,
                                        std::vector<FoundCode>& codes);
using ReadZxingFormatsFunction = decltype(&VelloraReadZxingFormats);
// CodeText(bytes).
extern "C" void VelloraZxingText(std::string_view bytes, std::string& text);
using ZxingTextFunction = decltype(&VelloraZxingText);
