// Embedded resources are found by type and name or id, as the window base looks for them.
#include "platform/core/Resources.h"

#include <gtest/gtest.h>

#include <array>

using namespace win32;

namespace {

// Checks that data registered under a type and a name or integer id can be found, measured and
// locked. FindResourceW gives the handle that SizeofResource and LoadResource need, and
// LockResource turns the loaded handle into bytes. The registry outlasts a single test, so
// TearDown clears it.
class Resources : public testing::Test {
protected:
    void TearDown() override { resources::ClearAll(); }
    std::array<std::uint8_t, 3> package{1, 2, 3};
};

TEST_F(Resources, PackageIsFoundByTypeNameAndIntegerId) {
    resources::Register(u"ZIPRES", MAKEINTRESOURCEW(105), package);
    // The type is written in lower case here: letter case does not matter.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(105), u"zipres");
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(nullptr, found);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 3u);
    EXPECT_EQ(static_cast<std::uint8_t*>(LockResource(loaded))[2], 3);
}

TEST_F(Resources, MissingNameOrTypeIsNotFound) {
    resources::Register(u"ZIPRES", MAKEINTRESOURCEW(105), package);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(106), u"ZIPRES"), nullptr);
    // The type is known but the id is not; an unknown type has its own error, even with a valid
    // id.
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(105), u"xml"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    // The empty name is a string name, not id 0.
    EXPECT_EQ(FindResourceW(nullptr, u"", u"ZIPRES"), nullptr);
}

TEST_F(Resources, EmptyResourceHasSizeZeroAndLaterRegistrationReplaces) {
    resources::Register(u"ZIPRES", MAKEINTRESOURCEW(105), {});
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(105), u"ZIPRES");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 0u);
    resources::Register(u"ZIPRES", MAKEINTRESOURCEW(105), package);
    // Looks the resource up again instead of relying on the handle from before the replacement.
    EXPECT_EQ(SizeofResource(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(105), u"ZIPRES")),
              3u);
}

} // namespace
