// The files of a drop: which URIs of a text/uri-list become local paths.
#include "platform/drivers/common/UriList.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace win32::drivers;

// Runs PathsOfUriList over a table of lists and compares the whole vector, so the order of the
// paths and what is left out both count.
TEST(UriList, KeepsLocalFilesDecodedAndLeavesOutTheRest) {
    char host[256] = {};
    // One byte less than the zeroed buffer, so the name stays terminated however long it is.
    gethostname(host, sizeof host - 1);
    struct Case {
        std::string list;
        std::vector<std::u16string> paths;
    };
    // The explicit length 17 keeps the trailing NUL in the with-nul list: sixteen characters and
    // the NUL itself.
    const Case cases[] = {
        {"file:///a.png\r\nfile:///b.png\r\n", {u"/a.png", u"/b.png"}},
        {"file:///a.png\nfile:///b.png", {u"/a.png", u"/b.png"}},
        {"file:///%E4%BA%8C%E7%BB%B4%E7%A0%81%20files/c.png", {u"/二维码 files/c.png"}},
        {"# a comment\r\nfile://localhost/x\r\n\r\n", {u"/x"}},
        {"file://" + std::string(host) + "/here", {u"/here"}},
        {"file://elsewhere.example/there\r\nhttp://example.com/a.png\r\nfile:///ok", {u"/ok"}},
        {"file:///bad%2\r\nfile:///bad%zz\r\nfile:///nul%00x\r\nfile:///fine%41", {u"/fineA"}},
        {"file:", {}},
        {"file://no-slash", {}},
        {std::string("file:///with-nul\0", 17), {u"/with-nul"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(PathsOfUriList(c.list), c.paths);
    }
}
