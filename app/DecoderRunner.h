// The screen decoder runner: the program's folder, the decoder's command line, and a child
// process's output captured as text.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How long the main window may stay hidden for the decoder: a hung decoder is ended here.
constexpr win32::DWORD kDecoderTimeoutMs = 20000;

// The most text a screen of QR codes holds: a 3840 x 2160 screen tiled with the largest codes
// (177 modules and a quiet zone of 4 on each side, at one pixel a module) holds 20 x 11 of them,
// each at most 7,089 characters of one byte, and a line break after each. A decoder that writes
// more is ended and its text cut there, at a character's start.
constexpr std::size_t kMostCodesOnScreen = (3840 / 185) * (2160 / 185);
constexpr std::size_t kMaxDecoderOutputBytes = kMostCodesOnScreen * (7089 + 1);

// `"<folder>/Dornick" qrcode`, to be handed to CaptureProcessOutput as a writable buffer; quotes
// and backslashes in the folder are escaped by the command-line rules. Empty when the folder is
// unknown.
std::u16string DecoderCommandLine();

// Runs the command line with one pipe as the child's standard output and standard error and
// returns the bytes it wrote, at most kMaxDecoderOutputBytes; nothing when it cannot be started.
// A child still writing at the bound is ended and what it wrote until then returned.
std::optional<std::string> CaptureProcessBytes(win32::LPWSTR commandLine,
                                               win32::DWORD timeoutMs = kDecoderTimeoutMs);

// Runs the command line with one pipe as the child's standard output and standard error and
// returns what the child wrote as DecodedText; empty when it cannot
// be started or writes nothing. A child still writing at the bound is ended and what it wrote until
// then returned.
std::u16string CaptureProcessOutput(win32::LPWSTR commandLine,
                                    win32::DWORD timeoutMs = kDecoderTimeoutMs);

// A code's text as a decoder gives it, as the field takes it: UTF-8 with replacement characters
// for ill-formed bytes, cut at the first NUL.
std::u16string DecodedText(std::string_view bytes);
