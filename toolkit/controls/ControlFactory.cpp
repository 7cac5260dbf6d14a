// Makes the control class that a markup element names.
#include "toolkit/controls/ControlFactory.h"

#include "toolkit/controls/ActiveXUI.h"
#include "toolkit/controls/ButtonUI.h"
#include "toolkit/controls/CheckBoxUI.h"
#include "toolkit/controls/ChildLayoutUI.h"
#include "toolkit/controls/ComboUI.h"
#include "toolkit/controls/DateTimeUI.h"
#include "toolkit/controls/EditUI.h"
#include "toolkit/controls/GifAnimUI.h"
#include "toolkit/controls/GroupBoxUI.h"
#include "toolkit/controls/HorizontalLayoutUI.h"
#include "toolkit/controls/ListContainerElementUI.h"
#include "toolkit/controls/ListHBoxElementUI.h"
#include "toolkit/controls/ListHeaderItemUI.h"
#include "toolkit/controls/ListHeaderUI.h"
#include "toolkit/controls/ListTextElementUI.h"
#include "toolkit/controls/RichEditUI.h"
#include "toolkit/controls/ScrollBarUI.h"
#include "toolkit/controls/SliderUI.h"
#include "toolkit/controls/TabLayoutUI.h"
#include "toolkit/controls/TextUI.h"
#include "toolkit/controls/TileLayoutUI.h"
#include "toolkit/controls/TreeNodeUI.h"
#include "toolkit/controls/TreeViewUI.h"
#include "toolkit/controls/WebBrowserUI.h"
#include "toolkit/core/UIString.h"

#include <vector>

namespace DuiLib {

namespace {

using Factory = std::unique_ptr<CControlUI> (*)();

// Turns element names into new controls through a fixed table, and keeps a separate list of
// plug-ins for further names. CreateControl scans the table and calls the matching row's instance
// of this template; CreatePluginControl asks the plug-ins one after another. Neither calls the
// other: a null result tells the caller that the name was not taken.
template <typename T> std::unique_ptr<CControlUI> Make() {
    return std::make_unique<T>();
}

// The maker is a plain function pointer, which lets the whole table be a compile-time constant.
struct Entry {
    std::u16string_view name;
    bool exactCase;
    Factory make;
};

// Some classes have two names, such as "VBox" and "VerticalLayout", and the resulting control does
// not remember which was used. The first matching row wins, so a name repeated further down would
// never be reached.
constexpr Entry kControls[] = {
    {u"Control", false, Make<CControlUI>},
    {u"Container", false, Make<CContainerUI>},
    {u"Label", false, Make<CLabelUI>},
    {u"Text", false, Make<CTextUI>},
    {u"Button", false, Make<CButtonUI>},
    {u"Option", false, Make<COptionUI>},
    {u"CheckBox", false, Make<CCheckBoxUI>},
    {u"Edit", false, Make<CEditUI>},
    {u"RichEdit", false, Make<CRichEditUI>},
    {u"Combo", false, Make<CComboUI>},
    {u"ComboBox", false, Make<CComboUI>},
    {u"Slider", false, Make<CSliderUI>},
    {u"Progress", false, Make<CProgressUI>},
    {u"DateTime", false, Make<CDateTimeUI>},
    {u"ScrollBar", false, Make<CScrollBarUI>},
    {u"ActiveX", false, Make<CActiveXUI>},
    {u"WebBrowser", false, Make<CWebBrowserUI>},
    {u"GifAnim", true, Make<CGifAnimUI>},
    {u"GroupBox", false, Make<CGroupBoxUI>},
    {u"VerticalLayout", false, Make<CVerticalLayoutUI>},
    {u"VBox", false, Make<CVerticalLayoutUI>},
    {u"HorizontalLayout", false, Make<CHorizontalLayoutUI>},
    {u"HBox", false, Make<CHorizontalLayoutUI>},
    {u"TabLayout", false, Make<CTabLayoutUI>},
    {u"TileLayout", false, Make<CTileLayoutUI>},
    {u"ChildLayout", false, Make<CChildLayoutUI>},
    {u"List", false, Make<CListUI>},
    {u"ListHeader", false, Make<CListHeaderUI>},
    {u"ListHeaderItem", false, Make<CListHeaderItemUI>},
    {u"ListTextElement", false, Make<CListTextElementUI>},
    {u"ListLabelElement", false, Make<CListLabelElementUI>},
    {u"ListHBoxElement", false, Make<CListHBoxElementUI>},
    {u"ListContainerElement", false, Make<CListContainerElementUI>},
    {u"TreeView", false, Make<CTreeViewUI>},
    {u"Tree", false, Make<CTreeViewUI>},
    {u"TreeNode", false, Make<CTreeNodeUI>},
};

// A static inside the function is built on first use, so a plug-in can be added even from another
// file's static initialiser, whatever the order of initialisation.
std::vector<ControlPlugin>& Plugins() {
    static std::vector<ControlPlugin> plugins;
    return plugins;
}

} // namespace

std::unique_ptr<CControlUI> CreateControl(std::u16string_view elementName) {
    for (const Entry& entry : kControls) {
        // "BUTTON" makes a button, but "gifanim" matches nothing, as that row demands the exact
        // spelling.
        if (entry.exactCase ? entry.name == elementName : EqualsNoCase(entry.name, elementName))
            return entry.make();
    }
    return nullptr;
}

// Plug-ins can only be added, and they stay until the program ends.
void AddControlPlugin(ControlPlugin plugin) {
    Plugins().push_back(std::move(plugin));
}

// The first plug-in to return a control ends the search; null means it declines. A plug-in must
// hold a callable, since calling an empty std::function throws, and must not add another while it
// is being asked, because that would change the list under the loop.
std::unique_ptr<CControlUI> CreatePluginControl(std::u16string_view elementName) {
    for (const ControlPlugin& plugin : Plugins())
        if (auto control = plugin(elementName))
            return control;
    return nullptr;
}

} // namespace DuiLib
