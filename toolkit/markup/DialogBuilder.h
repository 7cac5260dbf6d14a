// The markup builder: turns a skin document into a tree of controls, registering its resources
// and window attributes with the paint manager on the way.
#pragma once

#include "toolkit/controls/ControlUI.h"
#include "toolkit/core/UIString.h"
#include "toolkit/markup/Markup.h"
#include "toolkit/window/DialogBuilderCallback.h"

#include "platform/win32.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace DuiLib {

class CPaintManagerUI;

class CDialogBuilder {
public:
    // A document source: markup text (it begins with "<"), a skin file name, or a resource of
    // a type with an integer id.
    struct Source {
        UiString text;
        std::optional<win32::UINT> resourceId;
        UiString resourceType;

        static Source Markup(std::u16string_view textOrFile) { return {UiString(textOrFile)}; }
        static Source Resource(win32::UINT id, std::u16string_view type) {
            return {{}, id, UiString(type)};
        }
    };

    // The root of a new tree, or null when the document cannot be read or parsed or holds no
    // control. Without a manager no resources are registered and no window attributes applied.
    std::unique_ptr<CControlUI> Create(const Source& source,
                                       IDialogBuilderCallback* callback = nullptr,
                                       CPaintManagerUI* manager = nullptr);
    // Builds the document's controls into parent; the first of them, or null.
    CControlUI* CreateInto(const Source& source, CControlUI* parent,
                           IDialogBuilderCallback* callback = nullptr,
                           CPaintManagerUI* manager = nullptr);

    // The parser's message and position of the last failed parse.
    const CMarkup& GetMarkup() const { return m_markup; }

private:
    using Loose = std::vector<std::unique_ptr<CControlUI>>;

    bool Load(const Source& source);
    CControlUI* Build(CControlUI* parent, Loose* loose);
    void RegisterResources(CMarkupNode root);
    CControlUI* BuildLevel(CMarkupNode first, CControlUI* parent, Loose* loose, bool rootLevel);
    void Include(CMarkupNode node, CControlUI* parent);
    std::unique_ptr<CControlUI> MakeControl(std::u16string_view elementName);
    void ApplyAttributes(CMarkupNode node, CControlUI& control);

    CMarkup m_markup;
    IDialogBuilderCallback* m_callback = nullptr;
    CPaintManagerUI* m_manager = nullptr;
    std::optional<UiString> m_resourceType; // set when the document came from a resource
    int m_depth = 0;                        // of Include elements, against endless inclusion
};

} // namespace DuiLib
