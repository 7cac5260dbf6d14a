// Controls and windows as assistive technology sees them.
#include "toolkit/accessibility/ControlAccessible.h"

#include "toolkit/controls/ButtonUI.h"
#include "toolkit/controls/ContainerUI.h"
#include "toolkit/controls/EditUI.h"
#include "toolkit/controls/RichEditUI.h"
#include "toolkit/controls/TextUI.h"
#include "toolkit/menu/MenuElementUI.h"
#include "toolkit/paint/PaintManagerUI.h"

#include <algorithm>

using namespace win32;

namespace DuiLib {
namespace {

// Presents controls and windows to assistive technology as a tree of objects with names, states,
// text and one action. RoleOf decides what belongs to the tree: controls without a role are passed
// through, on the way down in CollectChildren and on the way up in Parent. The tree is not cached;
// queries read the live controls again. In the other direction, TextChanged and CaretMoved compare
// the field with the values last announced to decide which events to send. DoAction only posts,
// and RunAction does the work later.
constexpr std::u16string_view kClick = u"click";

// Leaves that hold no accessible children of their own.
bool IsLeaf(AccessibleRole role) {
    // Role() falls back to Panel for a control without a role, so such a control still lists its
    // children, while every role RoleOf can return makes a leaf.
    return role != AccessibleRole::Panel && role != AccessibleRole::PopupMenu &&
           role != AccessibleRole::Frame && role != AccessibleRole::Notification;
}

void CollectChildren(CControlUI& control, std::vector<CControlUI*>& out) {
    auto* container = dynamic_cast<CContainerUI*>(&control);
    if (container == nullptr)
        return;
    for (int i = 0; i < container->GetCount(); ++i) {
        CControlUI* child = container->GetItemAt(i);
        if (child == nullptr || !child->IsVisible())
            continue;
        // The search stops at a child with a role and goes deeper only through one without, which
        // keeps the order: a layout holding A and B, followed by C, gives A, B, C.
        if (ControlAccessible::RoleOf(*child))
            out.push_back(child);
        else
            CollectChildren(*child, out);
    }
}

// The text as drawn, the formatting tags of a label that shows them left out, and the text of
// each of its links.
struct ShownText {
    std::u16string plain;
    std::vector<std::u16string> links;
};

// Walks the text once, copying characters to plain and, between {a} and {/a}, also to the current
// link. "See {a}terms{/a}{n}" gives plain "See terms" plus a line break, and one link, "terms".
ShownText TextAsShown(const CControlUI& control) {
    const auto* label = dynamic_cast<const CLabelUI*>(&control);
    std::u16string text = label != nullptr ? label->GetDisplayText() : control.GetText();
    if (label == nullptr || !label->IsShowHtml())
        return {text, {}};
    ShownText shown;
    bool inLink = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == u'{' ? text.find(u'}', i) : std::u16string::npos;
        if (close == std::u16string::npos) {
            shown.plain += text[i];
            if (inLink)
                shown.links.back() += text[i];
            continue;
        }
        // Tags other than those tested below are dropped; a brace that never closes was already
        // kept as ordinary text.
        const std::u16string_view tag = std::u16string_view(text).substr(i, close - i + 1);
        if (tag == u"{n}")
            shown.plain += u'\n';
        else if (tag == u"{a}" || tag.starts_with(u"{a ")) {
            shown.links.emplace_back();
            inLink = true;
        } else if (tag == u"{/a}")
            inLink = false;
        i = close;
    }
    return shown;
}

std::u16string PlainText(const CControlUI& control) {
    return TextAsShown(control).plain;
}

// A field or a picture is named by the label just before it, as a user reads the window.
std::u16string LabelBefore(const CControlUI& control) {
    auto* parent = dynamic_cast<CContainerUI*>(control.GetParent());
    if (parent == nullptr)
        return {};
    CControlUI* before = nullptr;
    // Stops at the control itself, so before ends as the sibling directly ahead of it, or null
    // when the control comes first.
    for (int i = 0; i < parent->GetCount() && parent->GetItemAt(i) != &control; ++i)
        before = parent->GetItemAt(i);
    const auto* label = dynamic_cast<const CLabelUI*>(before);
    // CButtonUI is a CLabelUI too, so the cast alone would let a button's caption name the field;
    // the role test also drops links and pictures.
    if (label == nullptr || ControlAccessible::RoleOf(*label) != AccessibleRole::Label)
        return {};
    return PlainText(*label);
}

// Turns both CR LF and a lone CR into one LF: "a\r\nb\rc", six units, becomes "a\nb\nc", five.
// Caret and selection positions are exchanged with the field unconverted, so they rely on a break
// counting as one unit.
std::u16string WithSingleBreaks(std::u16string text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        out += text[i] == u'\r' ? u'\n' : text[i];
    }
    return out;
}

int Clamp(int position, std::size_t size) {
    return std::clamp(position, 0, static_cast<int>(size));
}

} // namespace

std::vector<CControlUI*> AccessibleChildren(CControlUI& control) {
    std::vector<CControlUI*> children;
    CollectChildren(control, children);
    return children;
}

ControlAccessible::ControlAccessible(CControlUI& control) : m_control(control) {
    // The baseline is taken at creation, so the first TextChanged reports only what changed since
    // then and not the whole content as inserted.
    if (Text() != nullptr) {
        m_lastText = Content();
        m_lastCaret = Caret();
    }
}

ControlAccessible::~ControlAccessible() {
    Announce(AccessibleEvent::Destroyed);
}

// The order of the tests matters: a CButtonUI is also a CLabelUI, so with the label test first it
// would be reported as a label or picture. A label without text counts as a picture.
std::optional<AccessibleRole> ControlAccessible::RoleOf(const CControlUI& control) {
    if (dynamic_cast<const CMenuElementUI*>(&control) != nullptr)
        return AccessibleRole::MenuItem;
    if (dynamic_cast<const CRichEditUI*>(&control) != nullptr ||
        dynamic_cast<const CEditUI*>(&control) != nullptr)
        return AccessibleRole::Text;
    if (dynamic_cast<const CButtonUI*>(&control) != nullptr)
        return AccessibleRole::PushButton;
    if (const auto* text = dynamic_cast<const CTextUI*>(&control))
        return text->GetLinkContent(0) != nullptr ? AccessibleRole::Link : AccessibleRole::Label;
    if (const auto* label = dynamic_cast<const CLabelUI*>(&control))
        return label->GetText().empty() ? AccessibleRole::Image : AccessibleRole::Label;
    return std::nullopt;
}

void ControlAccessible::Announce(AccessibleEvent event, unsigned state, int position,
                                 std::u16string_view text) {
    NotifyAccessible({event, this, state, position, text});
}

void ControlAccessible::SetDescription(std::u16string_view text) {
    if (m_description == text)
        return;
    m_description = text;
    Announce(AccessibleEvent::DescriptionChanged);
}

void ControlAccessible::SetPressed(bool pressed) {
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    Announce(AccessibleEvent::StateChanged, kAccessiblePressed);
}

// Measures the common start and end of the old and new text and reports what lies between. From
// "cat" to "cut" both are 1, so "a" is removed and "u" inserted, each at position 1.
void ControlAccessible::TextChanged() {
    const std::u16string now = Content();
    const std::size_t shorter = std::min(now.size(), m_lastText.size());
    std::size_t prefix = 0;
    while (prefix < shorter && now[prefix] == m_lastText[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // The suffix may not reach into the prefix. From "aab" to "aaab" the prefix is 2, so the
    // suffix stops at 1 and one "a" is inserted at 2; without the limit it would reach 3 and the
    // unsigned length 3 - 2 - 3 would wrap.
    while (suffix < shorter - prefix &&
           now[now.size() - 1 - suffix] == m_lastText[m_lastText.size() - 1 - suffix])
        ++suffix;
    const std::u16string removed = m_lastText.substr(prefix, m_lastText.size() - prefix - suffix);
    const std::u16string inserted = now.substr(prefix, now.size() - prefix - suffix);
    m_lastText = now;
    if (!removed.empty())
        Announce(AccessibleEvent::TextRemoved, 0, static_cast<int>(prefix), removed);
    if (!inserted.empty())
        Announce(AccessibleEvent::TextInserted, 0, static_cast<int>(prefix), inserted);
}

void ControlAccessible::CaretMoved() {
    int start = 0;
    int end = 0;
    Selection(start, end);
    const int caret = Caret();
    if (caret != m_lastCaret) {
        m_lastCaret = caret;
        Announce(AccessibleEvent::CaretMoved, 0, caret);
    }
    // A selection is announced whenever text is selected, as moving from 2-5 to 3-6 keeps the
    // length 3, and once more when it collapses. A bare caret moving on sends no selection event.
    if (end - start != m_lastSelectionLength || end != start) {
        m_lastSelectionLength = end - start;
        Announce(AccessibleEvent::SelectionChanged);
    }
}

AccessibleRole ControlAccessible::Role() const {
    return RoleOf(m_control).value_or(AccessibleRole::Panel);
}

std::u16string ControlAccessible::Name() const {
    const AccessibleRole role = Role();
    if (role == AccessibleRole::Text || role == AccessibleRole::Image) {
        if (!m_control.GetToolTip().empty())
            return m_control.GetToolTip();
        return LabelBefore(m_control);
    }
    const ShownText shown = TextAsShown(m_control);
    // A link is named by its own words; the sentence around them is its description.
    if (role == AccessibleRole::Link && !shown.links.empty() && !shown.links.front().empty())
        return shown.links.front();
    return shown.plain.empty() ? m_control.GetToolTip() : shown.plain;
}

std::u16string ControlAccessible::Description() const {
    if (!m_description.empty() || Role() != AccessibleRole::Link)
        return m_description;
    // For "Read {a}terms{/a} first" the name is "terms" and this returns "Read terms first". When
    // the link is the whole text the result is empty, so the same words are not given twice.
    const ShownText shown = TextAsShown(m_control);
    return !shown.links.empty() && shown.links.front() != shown.plain ? shown.plain
                                                                      : std::u16string();
}

unsigned ControlAccessible::States() const {
    unsigned states = 0;
    if (m_control.IsEnabled())
        states |= kAccessibleEnabled;
    if (m_control.IsShown())
        states |= kAccessibleVisible;
    if (m_control.AcceptsFocus())
        states |= kAccessibleFocusable;
    if (m_control.IsFocused())
        states |= kAccessibleFocused;
    if (m_pressed)
        states |= kAccessiblePressed;
    if (const auto* field = dynamic_cast<const CRichEditUI*>(&m_control)) {
        if (!field->IsReadOnly())
            states |= kAccessibleEditable;
        if (field->IsMultiLine())
            states |= kAccessibleMultiLine;
    }
    return states;
}

AccessibleObject* ControlAccessible::Parent() const {
    for (CControlUI* up = m_control.GetParent(); up != nullptr; up = up->GetParent())
        if (RoleOf(*up))
            return &up->GetAccessible();
    CPaintManagerUI* manager = m_control.GetManager();
    return manager != nullptr ? &manager->GetAccessible() : nullptr;
}

int ControlAccessible::ChildCount() const {
    if (IsLeaf(Role()))
        return 0;
    return static_cast<int>(AccessibleChildren(m_control).size());
}

AccessibleObject* ControlAccessible::Child(int index) const {
    if (IsLeaf(Role()))
        return nullptr;
    // The list is built afresh on each call, so an index stays good only while no control is
    // shown, hidden, added or removed.
    const std::vector<CControlUI*> children = AccessibleChildren(m_control);
    if (index < 0 || index >= static_cast<int>(children.size()))
        return nullptr;
    return &children[static_cast<std::size_t>(index)]->GetAccessible();
}

RECT ControlAccessible::ScreenBounds() const {
    RECT rect = m_control.GetPos();
    CPaintManagerUI* manager = m_control.GetManager();
    if (manager == nullptr || manager->GetPaintWindow() == nullptr)
        return rect;
    // Control positions are relative to the window's client area. With its corner at 100,50 on the
    // screen, a control at 10,20 to 60,40 is reported as 110,70 to 160,90.
    POINT origin{0, 0};
    ClientToScreen(manager->GetPaintWindow(), &origin);
    OffsetRect(&rect, origin.x, origin.y);
    return rect;
}

AccessibleText* ControlAccessible::Text() {
    return dynamic_cast<CRichEditUI*>(&m_control) != nullptr ? this : nullptr;
}

int ControlAccessible::ActionCount() const {
    const AccessibleRole role = Role();
    return role == AccessibleRole::PushButton || role == AccessibleRole::Link ||
                   role == AccessibleRole::MenuItem
               ? 1
               : 0;
}

std::u16string ControlAccessible::ActionName(int index) const {
    return index == 0 && ActionCount() > 0 ? std::u16string(kClick) : std::u16string();
}

bool ControlAccessible::DoAction(int index) {
    CPaintManagerUI* manager = m_control.GetManager();
    // Checks the control now, but the result tells only whether the action was posted, not that it
    // has run.
    if (index != 0 || ActionCount() == 0 || manager == nullptr || !m_control.IsShown() ||
        !m_control.IsEnabled())
        return false;
    return manager->PostAccessibleAction(&m_control);
}

void ControlAccessible::RunAction() {
    CPaintManagerUI* manager = m_control.GetManager();
    if (manager == nullptr)
        return;
    switch (Role()) {
    case AccessibleRole::Link:
        manager->SendNotify(&m_control, u"link", 0);
        break;
    case AccessibleRole::MenuItem:
        // The cast holds because RoleOf gives MenuItem to no other class. An item with sub-items
        // sends nothing.
        if (!static_cast<CMenuElementUI&>(m_control).HasSubItems())
            manager->SendNotify(&m_control, CMenuElementUI::kChosenNotification);
        break;
    default:
        m_control.Activate();
        break;
    }
}

bool ControlAccessible::GrabFocus() {
    if (!m_control.AcceptsFocus() || !m_control.IsShown() || !m_control.IsEnabled())
        return false;
    m_control.SetFocus();
    return true;
}

std::u16string ControlAccessible::Content() const {
    return WithSingleBreaks(m_control.GetText());
}

int ControlAccessible::Caret() const {
    int start = 0;
    int end = 0;
    Selection(start, end);
    // The caret is taken to be the end of the selection, whichever way it was made.
    return end;
}

bool ControlAccessible::SetCaret(int position) {
    return SetSelection(position, position);
}

void ControlAccessible::Selection(int& start, int& end) const {
    const auto* field = dynamic_cast<const CRichEditUI*>(&m_control);
    if (field == nullptr) {
        start = end = 0;
        return;
    }
    const CHARRANGE range = field->GetSel();
    start = static_cast<int>(range.cpMin);
    end = static_cast<int>(range.cpMax);
}

bool ControlAccessible::SetSelection(int start, int end) {
    auto* field = dynamic_cast<CRichEditUI*>(&m_control);
    if (field == nullptr)
        return false;
    const std::size_t size = Content().size();
    // Both ends are pulled into the text, so -1 means the start here and not the end as in Delete.
    field->SetSel(Clamp(start, size), Clamp(end, size));
    return true;
}

bool ControlAccessible::SetContent(std::u16string_view text) {
    auto* field = dynamic_cast<CRichEditUI*>(&m_control);
    if (field == nullptr || field->IsReadOnly())
        return false;
    field->SetText(text);
    return true;
}

// Rebuilds the whole text and replaces it: "XY" at 2 in "abcd" gives "abXYcd" with the caret at 4.
// A read-only field, or a control that is no field, is refused by SetContent before the caret
// moves.
bool ControlAccessible::Insert(int position, std::u16string_view text) {
    std::u16string content = Content();
    const int at = Clamp(position, content.size());
    content.insert(static_cast<std::size_t>(at), text);
    if (!SetContent(content))
        return false;
    return SetCaret(at + static_cast<int>(text.size()));
}

bool ControlAccessible::Delete(int start, int end) {
    std::u16string content = Content();
    const int from = Clamp(start, content.size());
    // A negative end means the end of the text: 2 to -1 in "abcdef" leaves "ab" and the caret at
    // 2. An empty or reversed range succeeds without touching the field.
    const int to = end < 0 ? static_cast<int>(content.size()) : Clamp(end, content.size());
    if (to <= from)
        return true;
    content.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    if (!SetContent(content))
        return false;
    return SetCaret(from);
}

WindowAccessible::WindowAccessible(CPaintManagerUI& manager) : m_manager(manager) {}

WindowAccessible::~WindowAccessible() {
    NotifyAccessible({AccessibleEvent::Destroyed, this});
}

std::u16string WindowAccessible::Name() const {
    if (m_role == AccessibleRole::Notification) {
        std::u16string text;
        for (int i = 0; i < ChildCount(); ++i) {
            if (!text.empty())
                text += u' ';
            text += Child(i)->Name();
        }
        return text;
    }
    const HWND hwnd = m_manager.GetPaintWindow();
    // Holds 255 characters and the terminator, so a longer title is cut; zeroed, it gives an empty
    // name without a window.
    WCHAR title[256]{};
    if (hwnd != nullptr)
        GetWindowTextW(hwnd, title, 256);
    return title;
}

unsigned WindowAccessible::States() const {
    const HWND hwnd = m_manager.GetPaintWindow();
    unsigned states = kAccessibleEnabled;
    if (hwnd != nullptr && IsWindowVisible(hwnd))
        states |= kAccessibleVisible;
    if (hwnd != nullptr && GetActiveWindow() == hwnd)
        states |= kAccessibleActive;
    return states;
}

int WindowAccessible::ChildCount() const {
    CControlUI* root = m_manager.GetRoot();
    if (root == nullptr)
        return 0;
    // AccessibleChildren looks only below the control it is given, so a root with a role must be
    // counted here as the only child. Child makes the same choice, and the two must agree.
    if (ControlAccessible::RoleOf(*root))
        return 1;
    return static_cast<int>(AccessibleChildren(*root).size());
}

AccessibleObject* WindowAccessible::Child(int index) const {
    CControlUI* root = m_manager.GetRoot();
    if (root == nullptr || index < 0)
        return nullptr;
    if (ControlAccessible::RoleOf(*root))
        return index == 0 ? &root->GetAccessible() : nullptr;
    const std::vector<CControlUI*> children = AccessibleChildren(*root);
    if (index >= static_cast<int>(children.size()))
        return nullptr;
    return &children[static_cast<std::size_t>(index)]->GetAccessible();
}

RECT WindowAccessible::ScreenBounds() const {
    RECT rect{};
    if (m_manager.GetPaintWindow() != nullptr)
        GetWindowRect(m_manager.GetPaintWindow(), &rect);
    return rect;
}

} // namespace DuiLib
