// Fuzzes the skin package reader with whole archives, reading the entries the program names.
#include "toolkit/markup/SkinPackage.h"

#include "toolkit/core/UIString.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DuiLib::CSkinPackage package;
    if (!package.OpenFromMemory({data, size}, "Qv7mT2xK9pLw4RzN"))
        return 0;
    // Names a fuzzed archive may hold, in the forms the program writes them.
    for (const char16_t* name : {u"QrcodeWnd.xml", u"styles.xml", u"com/shadow.png",
                                 u"COM\\SBTN\\TBTN.PNG", u"/com//trans_black_bg.png", u"a"})
        (void)package.ReadEntry(name, 1 << 20);
    return 0;
}
