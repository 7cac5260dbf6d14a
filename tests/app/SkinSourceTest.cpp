// The window base's skin sources that read packages: a package file in the skin folder, and the
// package resource, of which the first one set up stays in use.
#include "support/SkinArchive.h"

#include "framework/WindowImplBase.h"
#include "toolkit/markup/SkinFiles.h"

#include "platform/core/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace win32;
using DuiLib::UiString;

// Each test puts a skin archive in a folder or the resource table, opens a PackageWindow and
// compares the root control's name, which tells the layout that was read. Layout writes markup
// around such a name, and the window's public fields answer the base's questions about source,
// file, resource and password. They have to be set before Built, because opening the window reads
// them. The package resource in use outlives the window that set it up, so the fixture resets the
// toolkit and the resources before and after each test.
class PackageWindow : public DuiLib::WindowImplBase {
public:
    std::u16string WindowClassName() const override { return u"PackageWindow"; }
    UiString SkinFolder() const override { return u"unused"; }
    UiString SkinFile() const override { return file; }
    int SkinSource() const override { return source; }
    UiString SkinPackageFile() const override { return packageFile; }
    LPCWSTR SkinResourceId() const override { return MAKEINTRESOURCEW(resourceId); }
    const char* SkinPassword() const override { return password; }
    LRESULT HandleDestroy(UINT, WPARAM, LPARAM, bool&) override { return 0; }

    std::u16string Built() {
        OpenNative(nullptr, u"package", WS_POPUP, 0, 0, 0, 100, 100);
        DuiLib::CControlUI* root = GetPaintManager().GetRoot();
        // A window without a root gives a name that no layout here uses, so a failed build shows
        // as a failed comparison and not as a null access.
        return root != nullptr ? root->GetName() : u"<nothing>";
    }

    UiString file = u"Main.xml";
    int source = DuiLib::FromPackageResource;
    UiString packageFile;
    unsigned resourceId = 105;
    const char* password = "";
};

std::string Layout(const std::string& name) {
    return "<Window><VerticalLayout name=\"" + name + "\"/></Window>";
}

class SkinSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        DuiLib::ResetForTests();
        resources::ClearAll();
    }
    void TearDown() override {
        DuiLib::ResetForTests();
        // Runs before the fixture's members are destroyed, so the table is emptied while the bytes
        // in m_packages still exist.
        resources::ClearAll();
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    void Register(unsigned id, const std::vector<std::uint8_t>& bytes) {
        // The fixture holds its own copy, so callers may pass a temporary. When the outer vector
        // grows it moves the inner ones, whose buffers keep their addresses: adding 106 leaves the
        // bytes registered for 105 in place.
        m_packages.push_back(bytes);
        resources::Register(u"ZIPRES", MAKEINTRESOURCEW(id), m_packages.back());
    }

    std::filesystem::path m_folder;
    std::vector<std::vector<std::uint8_t>> m_packages;
};

TEST_F(SkinSourceTest, APackageFileInTheSkinFolderIsOpenedWithItsPassword) {
    m_folder = std::filesystem::path(::testing::TempDir()) / "vellora-package-file";
    std::filesystem::create_directories(m_folder);
    const auto package = vellora::test::BuildSkinArchive({{"Main.xml", Layout("from_file")}}, "pw");
    std::ofstream(m_folder / "skin.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(package.data()),
               static_cast<std::streamsize>(package.size()));
    DuiLib::SetResourcePath(DuiLib::Utf8ToUtf16(m_folder.string()));

    PackageWindow window;
    window.source = DuiLib::FromPackageFile;
    window.packageFile = u"skin.zip";
    window.password = "pw";
    EXPECT_EQ(window.Built(), u"from_file");
}

TEST_F(SkinSourceTest, TheFirstPackageResourceStaysInUse) {
    Register(105, vellora::test::BuildSkinArchive({{"Main.xml", Layout("first")}}, "secret"));
    Register(106, vellora::test::BuildSkinArchive({{"Main.xml", Layout("second")}}, ""));
    PackageWindow first;
    first.password = "secret";
    EXPECT_EQ(first.Built(), u"first");
    // A later window copies its resource again, and the toolkit keeps reading the first.
    PackageWindow later;
    later.resourceId = 106;
    // Both archives name their entry Main.xml, so the root's name alone tells them apart; reading
    // resource 106 would give "second".
    EXPECT_EQ(later.Built(), u"first");
}

TEST_F(SkinSourceTest, MarkupTextIsBuiltBesideAPackageResource) {
    Register(105, vellora::test::BuildSkinArchive({{"Main.xml", Layout("entry")}}, "secret"));
    PackageWindow window;
    window.password = "secret";
    window.file = DuiLib::Utf8ToUtf16(Layout("text"));
    EXPECT_EQ(window.Built(), u"text");
    // The layout came from the text, yet the package was set up as well.
    EXPECT_TRUE(DuiLib::IsResourceZipInUse());
}

} // namespace
