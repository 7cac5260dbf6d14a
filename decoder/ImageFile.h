// The picture reader for every picture from outside (files named on the command line, dropped
// files, images on the clipboard): PNG, JPEG, BMP, GIF, WebP and TIFF within the limits of
// platform/pictures/PictureLimits.h, as grey images.
#pragma once

#include "decoder/LumImage.h"

#include <cstdint>
#include <span>
#include <string>

// The picture encoded in the bytes; empty when they are no picture or one past the limits.
LumImage LoadImage(std::span<const std::uint8_t> bytes);

struct PictureFile {
    LumImage image;
    std::string error; // one line naming the file when there is no image
};

// The picture in the file: a regular file of at most kMaxPictureBytes, read without waiting on
// folders, FIFOs or devices, which are refused.
PictureFile ReadPictureFile(const std::string& path);

// The picture in bytes read from `name`, with ReadPictureFile's messages for bytes that hold none.
PictureFile PictureFromBytes(std::span<const std::uint8_t> bytes, const std::string& name);

// Why ReadPictureFile would refuse the file without looking into it (missing, a folder, a FIFO,
// a device, too large); empty when it may be read.
std::string PictureFileFault(const std::string& path);

// The same, without the reason.
LumImage LoadImageFile(const std::string& path);
