// Fuzzes the screen decoder runner's conversion of what the decoder printed into the field's
// text: never longer than the bytes, never holding a NUL.
#include "app/DecoderRunner.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text =
        DecodedText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (text.size() > size || text.find(u'\0') != std::u16string::npos)
        __builtin_trap();
    return 0;
}
