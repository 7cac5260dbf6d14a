// Malformed and extreme attribute values on every kind of control: they apply as far as they
// are well-formed, and laying out and painting the window afterwards neither crashes nor
// overflows.
#include "../paint/SkinHost.h"

#include <gtest/gtest.h>

#include <string>

namespace DuiLib {
namespace {

// Every kind, the rich edit included, with every attribute given broken or extreme values.
constexpr std::u16string_view kKinds[] = {
    u"Control", u"Label",     u"Text",           u"Button",           u"Option",    u"CheckBox",
    u"Edit",    u"Container", u"VerticalLayout", u"HorizontalLayout", u"TabLayout", u"TileLayout",
    u"List",    u"Combo",     u"TreeView",       u"RichEdit"};

constexpr std::u16string_view kNames[] = {
    u"pos",         u"padding",    u"width",       u"height",       u"minwidth",    u"minheight",
    u"maxwidth",    u"maxheight",  u"float",       u"bkcolor",      u"bkcolor2",    u"bkcolor3",
    u"hotbkcolor",  u"bkimage",    u"bordercolor", u"bordersize",   u"borderstyle", u"borderround",
    u"normalimage", u"hotimage",   u"pushedimage", u"font",         u"textpadding", u"align",
    u"valign",      u"textcolor",  u"inset",       u"childpadding", u"childalign",  u"columns",
    u"itemsize",    u"selectedid", u"maxchar",     u"tooltip",      u"text",        u"shortcut",
    u"tag"};

constexpr std::u16string_view kValues[] = {
    u"",
    u"x",
    u"-",
    u"#",
    u"0x",
    u"1,",
    u"1,2,3",
    u"-2147483648,-2147483648,2147483647,2147483647",
    u"99999999999999",
    u"-99999999999999",
    u"1e400,0.5,nan,-inf",
    u"file='",
    u"file='a.png' dest='-99999999,0,99999999,5' corner='99999,99999,99999,99999'",
    u"%{",
    u"{a}{/a}<b>{f 9999999}{i x 0 -5}{x -2147483648}{y 2147483647}",
    u"\u00e9\u4e2d"};

TEST(MalformedAttributesTest, EveryKindTakesEveryValueAndStillLaysOutAndPaints) {
    for (std::u16string_view value : kValues) {
        std::u16string body = u"<Window><VerticalLayout>";
        for (std::u16string_view kind : kKinds) {
            body += u"<" + std::u16string(kind);
            for (std::u16string_view name : kNames)
                body += u" " + std::u16string(name) + u"=\"" + std::u16string(value) + u"\"";
            body += u" showhtml=\"true\"/>";
        }
        body += u"</VerticalLayout></Window>";
        testing::SkinHost host(body, 200, 200);
        ASSERT_NE(host.manager.GetRoot(), nullptr);
        host.Paint();
        host.MoveTo(win32::POINT{50, 50});
        host.Click(win32::POINT{60, 60});
        host.desk.Press(win32::VK_TAB);
        host.Paint();
    }
}

} // namespace
} // namespace DuiLib
