// The markup builder: turns a skin document into a tree of controls, registering its resources
// and window attributes with the paint manager on the way.
#include "toolkit/markup/DialogBuilder.h"

#include "toolkit/controls/ContainerUI.h"
#include "toolkit/controls/ControlFactory.h"
#include "toolkit/core/Values.h"
#include "toolkit/markup/SkinFiles.h"
#include "toolkit/paint/PaintManagerUI.h"

#include "platform/core/Log.h"
#include "platform/core/Translation.h"

namespace DuiLib {

using namespace win32;

namespace {

// Deeper nesting of Include elements can only be a document that includes itself.
constexpr int kMaxIncludeDepth = 16;
// Loads a skin document from a resource, markup text or a file and builds its controls
// recursively. Load parses it and checks the nesting, Build registers the root's resources and
// window attributes, and BuildLevel then makes the controls, whose attributes may name styles
// registered just before. An Include element starts a nested CDialogBuilder that adds to the same
// parent and shares the element budget through m_budget. When that budget falls below 0, building
// stops and Create and CreateInto return null. Without a manager no resources are registered and
// only the controls are built.
constexpr std::size_t kMaxFontFace = 31;

bool IsResourceElement(std::u16string_view name) {
    return EqualsNoCase(name, u"Image") || EqualsNoCase(name, u"Font") ||
           EqualsNoCase(name, u"Default") || EqualsNoCase(name, u"Style") ||
           EqualsNoCase(name, u"MultiLanguage");
}

// The attributes that hold words for the user, given in the user's language as they are built,
// so that one skin serves every language.
bool IsUserText(std::u16string_view name) {
    return name == u"text" || name == u"tooltip" || name == u"placeholder";
}

std::u16string_view Attribute(CMarkupNode node, std::u16string_view name) {
    return node.GetAttributeValue(name).value_or(std::u16string_view{});
}

bool AttributeIsTrue(CMarkupNode node, std::u16string_view name) {
    return ParseBoolNoCase(Attribute(node, name));
}

std::optional<FileBytes> ReadResource(UINT id, std::u16string_view type) {
    return ReadResourceBytes(MAKEINTRESOURCEW(id), type);
}

} // namespace

std::unique_ptr<CControlUI> CDialogBuilder::Create(const Source& source,
                                                   IDialogBuilderCallback* callback,
                                                   CPaintManagerUI* manager) {
    m_callback = callback;
    m_manager = manager;
    m_ownBudget = kMaxElements;
    if (!Load(source))
        return nullptr;
    Loose loose;
    Build(nullptr, &loose);
    // A budget of exactly 0 is a full but complete tree; only a negative one means elements were
    // left out.
    if (loose.empty() || m_ownBudget < 0)
        return nullptr;
    // Further controls at the top are built but belong to no window.
    return std::move(loose.front());
}

CControlUI* CDialogBuilder::CreateInto(const Source& source, CControlUI* parent,
                                       IDialogBuilderCallback* callback, CPaintManagerUI* manager) {
    m_callback = callback;
    m_manager = manager;
    // A nested builder points m_budget at the budget of the one that included it and must not
    // refill it, or each Include would start a new allowance.
    if (m_budget == &m_ownBudget)
        m_ownBudget = kMaxElements;
    if (!Load(source))
        return nullptr;
    Loose loose;
    CControlUI* first = Build(parent, parent != nullptr ? nullptr : &loose);
    // Null after an overspent budget doesn't mean parent is unchanged: controls added before that
    // stay in it.
    return *m_budget < 0 ? nullptr : first;
}

bool CDialogBuilder::Load(const Source& source) {
    m_resourceType.reset();
    bool loaded = false;
    if (source.resourceId) {
        // Remembered for Include, which reads its source as a resource number of this type when
        // one is set, and as markup text or a file name otherwise.
        m_resourceType = source.resourceType;
        const std::optional<FileBytes> bytes =
            ReadResource(*source.resourceId, source.resourceType);
        loaded = bytes && m_markup.LoadFromBytes(*bytes);
    } else if (source.text.starts_with(u'<')) {
        loaded = m_markup.Load(source.text);
    } else if (const std::optional<FileBytes> bytes = ReadMarkupFile(source.text)) {
        loaded = m_markup.LoadFromBytes(*bytes);
    }
    if (!loaded) {
        ReportLoadFailure(source);
        return false;
    }
    // The root element holds the controls: its depth is not theirs.
    if (m_baseLevel + m_markup.MaxDepth() - 1 > kMaxNesting) {
        win32::log::Warning("markup", "controls nested deeper than " + std::to_string(kMaxNesting) +
                                          " levels");
        m_markup.Release();
        return false;
    }
    return true;
}

void CDialogBuilder::ReportLoadFailure(const Source& source) const {
    // Checked first to spare building the strings when warnings are off.
    if (!win32::log::Enabled(win32::log::Level::Warning))
        return;
    const std::string what = source.resourceId ? "resource " + std::to_string(*source.resourceId)
                             : source.text.starts_with(u'<') ? std::string("markup text")
                                                             : Utf16ToUtf8(source.text);
    const UiString& message = m_markup.LastErrorMessage();
    if (message.empty()) {
        win32::log::Warning("markup", what + ": not found");
        return;
    }
    win32::log::Warning("markup", what + ": " + Utf16ToUtf8(message) + " at \"" +
                                      Utf16ToUtf8(m_markup.LastErrorLocation()) + "\"");
}

bool CDialogBuilder::Spend() {
    // With 1 left, the first call leaves 0 and succeeds; the next leaves -1 and fails.
    return --*m_budget >= 0;
}

CControlUI* CDialogBuilder::Build(CControlUI* parent, Loose* loose) {
    const CMarkupNode root = m_markup.GetRoot();
    if (!root)
        return nullptr;
    if (m_manager != nullptr) {
        RegisterResources(root);
        // The root makes no control of its own; its attributes go to the window, and only if the
        // manager already has one.
        if (EqualsNoCase(root.GetName(), u"Window") && m_manager->GetPaintWindow() != nullptr) {
            for (int i = 0; i < root.GetAttributeCount(); ++i)
                m_manager->SetWindowAttribute(root.GetAttributeName(i), root.GetAttributeValue(i));
        }
    }
    return BuildLevel(root.GetChild(), parent, loose, true, m_baseLevel + 1);
}

void CDialogBuilder::RegisterResources(CMarkupNode root) {
    for (CMarkupNode node = root.GetChild(); node; node = node.GetSibling()) {
        const std::u16string_view name = node.GetName();
        if (EqualsNoCase(name, u"Image")) {
            const std::u16string_view image = Attribute(node, u"name");
            if (image.empty())
                continue;
            const std::u16string_view mask = Attribute(node, u"mask");
            m_manager->GetImageEx(image, Attribute(node, u"restype"),
                                  mask.empty() ? 0 : ParseColour(mask),
                                  AttributeIsTrue(node, u"shared"));
        } else if (EqualsNoCase(name, u"Font")) {
            const auto id = node.GetAttributeValue(u"id");
            const auto face = node.GetAttributeValue(u"name");
            // An entry without id or face, or with a negative id, is skipped without failing the
            // document; a missing size reads as 12.
            if (!id || !face)
                continue;
            const int fontId = ParseInt(*id).value;
            if (fontId < 0)
                continue;
            const auto size = node.GetAttributeValue(u"size");
            const FontSpec font =
                MakeFontSpec(face->substr(0, kMaxFontFace), size ? ParseInt(*size).value : 12,
                             AttributeIsTrue(node, u"bold"), AttributeIsTrue(node, u"underline"),
                             AttributeIsTrue(node, u"italic"));
            m_manager->AddFont(fontId, font, AttributeIsTrue(node, u"shared"),
                               AttributeIsTrue(node, u"default"));
        } else if (EqualsNoCase(name, u"Default") || EqualsNoCase(name, u"Style")) {
            const std::u16string_view style = Attribute(node, u"name");
            if (style.empty())
                continue;
            m_manager->AddStyle(style, Attribute(node, u"value"), AttributeIsTrue(node, u"shared"));
        } else if (EqualsNoCase(name, u"MultiLanguage")) {
            const auto id = node.GetAttributeValue(u"id");
            if (!id || ParseInt(*id).value < 0)
                continue;
            CPaintManagerUI::AddMultiLanguageString(
                ParseInt(*id).value, translation::Translate(Attribute(node, u"value")));
        }
    }
}

// Builds the siblings from first on and returns the first control that joined, or null. Only one
// of parent and loose is used: loose takes ownership where there is no parent, which happens only
// at the root level, since nested calls pass their control as parent. Resource elements are
// skipped before the budget is charged, but only at the root level; deeper down they are treated
// like any other element name.
CControlUI* CDialogBuilder::BuildLevel(CMarkupNode first, CControlUI* parent, Loose* loose,
                                       bool rootLevel, int level) {
    CControlUI* result = nullptr;
    for (CMarkupNode node = first; node; node = node.GetSibling()) {
        const std::u16string_view name = node.GetName();
        if (rootLevel && IsResourceElement(name))
            continue;
        if (!Spend())
            break;
        if (EqualsNoCase(name, u"Include")) {
            Include(node, parent, level);
            continue;
        }
        std::unique_ptr<CControlUI> made = MakeControl(name);
        // An unknown element is dropped together with its children, while its siblings go on.
        if (!made)
            continue;
        // The raw pointer is kept because made is moved from below; it stays valid only while the
        // new owner holds the control.
        CControlUI* control = made.get();
        // Children are attached first, so a whole subtree joins parent at once.
        if (node.HasChildren())
            BuildLevel(node.GetChild(), control, nullptr, false, level + 1);

        if (parent == nullptr) {
            loose->push_back(std::move(made));
        } else if (Attribute(node, u"cover") == u"true") {
            parent->SetCover(std::move(made));
        } else if (auto* container = dynamic_cast<CContainerUI*>(parent)) {
            // Add may refuse the control, and then the raw pointer must not be used again.
            if (!container->Add(std::move(made)))
                continue;
        } else {
            // A control element inside a control that holds none ends its level.
            break;
        }
        if (result == nullptr)
            result = control;

        // The manager the control got by joining is remembered, since m_manager is set only while
        // the styles and attributes are applied.
        CPaintManagerUI* const treeManager = control->GetManager();
        if (m_manager != nullptr) {
            control->SetManager(m_manager, parent, false);
            // The style named after the element comes first, so the element's own attributes are
            // applied after it.
            if (const UiString* own = m_manager->GetStyle(name))
                control->ApplyAttributeList(*own);
        }
        ApplyAttributes(node, *control);
        // Back to the manager of the tree it joined: none while a window's tree is built.
        if (m_manager != nullptr || treeManager != nullptr)
            control->SetManager(treeManager, parent, treeManager != nullptr);
    }
    return result;
}

void CDialogBuilder::ApplyAttributes(CMarkupNode node, CControlUI& control) {
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
        const std::u16string_view name = node.GetAttributeName(i);
        const std::u16string_view value = node.GetAttributeValue(i);
        // An empty value skips translation and is set as it is below.
        if (IsUserText(name) && !value.empty()) {
            control.SetAttribute(name, translation::Translate(value));
            continue;
        }
        if (name != u"style") {
            control.SetAttribute(name, value);
            continue;
        }
        if (m_manager == nullptr)
            continue;
        std::size_t start = 0;
        while (start <= value.size()) {
            // find gives npos after the last name, which min turns into the end of the text. For
            // "a b" the parts run 0 to 1 and 2 to 3, then start is 4 and the loop ends; doubled
            // blanks give empty parts, which are skipped.
            const std::size_t space = std::min(value.find(u' ', start), value.size());
            const std::u16string_view part = value.substr(start, space - start);
            if (!part.empty())
                if (const UiString* style = m_manager->GetStyle(part))
                    control.ApplyAttributeList(*style);
            start = space + 1;
        }
    }
}

void CDialogBuilder::Include(CMarkupNode node, CControlUI* parent, int level) {
    const auto source = node.GetAttributeValue(u"source");
    if (!source || m_depth >= kMaxIncludeDepth)
        return;
    const auto countText = node.GetAttributeValue(u"count");
    const int count = countText ? ParseInt(*countText).value : 1;
    // A count above the limit includes nothing at all, and 0 or a negative count runs no loop.
    if (count > kMaxIncludeCount)
        return;
    // Each copy costs one unit on top of the one the Include element took in BuildLevel, so even
    // copies that build nothing use up the budget.
    for (int i = 0; i < count && Spend(); ++i) {
        // A separate builder is needed because BuildLevel is still walking the nodes of this one's
        // m_markup.
        CDialogBuilder included;
        included.m_depth = m_depth + 1;
        // Included controls start at the Include element's own level: at level 3 the base is 2,
        // Build begins at 3, and a document of depth 4 reaches 2 + 4 - 1 = 5.
        included.m_baseLevel = level - 1;
        included.m_budget = m_budget;
        const Source inner =
            m_resourceType
                ? Source::Resource(static_cast<UINT>(ParseInt(*source).value), *m_resourceType)
                : Source::Markup(*source);
        // Without a parent the included controls belong to no window either.
        included.CreateInto(inner, parent, m_callback, m_manager);
    }
}

std::unique_ptr<CControlUI> CDialogBuilder::MakeControl(std::u16string_view elementName) {
    // CreateControl is asked first, then the plugins, then the callback, so a callback can't
    // replace an element that either of the others makes.
    if (auto control = CreateControl(elementName))
        return control;
    if (auto control = CreatePluginControl(elementName))
        return control;
    if (m_callback != nullptr)
        if (auto control = m_callback->CreateCustomControl(elementName))
            return control;
    win32::log::Warning("markup", "unknown element <" + Utf16ToUtf8(elementName) + "> left out");
    return nullptr;
}

} // namespace DuiLib
