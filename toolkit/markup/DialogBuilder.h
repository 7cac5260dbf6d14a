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
    // Bounds no real skin meets, so that no document can exhaust the stack, the memory or the
    // time. A document nested deeper than kMaxNesting controls (counted from the top of the
    // tree, included documents adding to the depth where they are included) fails to build like
    // a malformed one; so does one that, includes counted, makes more than kMaxElements controls
    // and inclusions. An Include whose count exceeds kMaxIncludeCount is skipped.
    static constexpr int kMaxNesting = 1000;
    static constexpr int kMaxElements = 50000;
    static constexpr int kMaxIncludeCount = 1000;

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
    void ReportLoadFailure(const Source& source) const;
    CControlUI* Build(CControlUI* parent, Loose* loose);
    void RegisterResources(CMarkupNode root);
    // level: the depth in the whole tree of the controls of this level, 1 at the top.
    CControlUI* BuildLevel(CMarkupNode first, CControlUI* parent, Loose* loose, bool rootLevel,
                           int level);
    void Include(CMarkupNode node, CControlUI* parent, int level);
    // Counts one more control or inclusion; false once the document has made too many.
    bool Spend();
    std::unique_ptr<CControlUI> MakeControl(std::u16string_view elementName);
    void ApplyAttributes(CMarkupNode node, CControlUI& control);

    CMarkup m_markup;
    IDialogBuilderCallback* m_callback = nullptr;
    CPaintManagerUI* m_manager = nullptr;
    std::optional<UiString> m_resourceType; // set when the document came from a resource
    int m_depth = 0;                        // of Include elements, against endless inclusion
    int m_baseLevel = 0;                    // depth in the tree where this document's start
    int m_ownBudget = kMaxElements;
    int* m_budget = &m_ownBudget; // shared with the documents this one includes
};

} // namespace DuiLib
