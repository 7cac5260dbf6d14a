// The attribute tables of the controls, walked row by row: every name reaches its row through
// SetAttribute, a kind's own table before its base's; every row changes what the getters report,
// and no two rows change the same thing.
#include "toolkit/controls/ButtonUI.h"
#include "toolkit/controls/ContainerUI.h"
#include "toolkit/controls/LabelUI.h"
#include "toolkit/controls/RichEditUI.h"
#include "toolkit/controls/ScrollBarUI.h"
#include "toolkit/core/UIString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;
using V = std::u16string_view;

// Values of every syntax the rows read: colours, rectangles, integers, booleans, words and the
// attribute list of a scroll bar.
constexpr V kValues[] = {u"#FF102030", u"1,2,3,4",        u"7",     u"true", u"false", u"right",
                         u"bottom",    u"linesize=\"7\"", u"ctrl+7"};

// A row as a kind of control reaches it.
template <class K> struct Reached {
    std::u16string_view name;
    std::function<bool(V)> names;
    std::function<void(K&, V)> apply; // the row, and the base after it where the row says so
    std::uintptr_t function;          // rows that share a function are aliases
};

template <class K> struct Walk {
    std::vector<Reached<K>> rows;
    std::vector<std::u16string_view> duplicates; // names a table has a row for already
};

// Appends the rows of one table that no table before it names; `base` is what the next table
// down does with a name (for rows that hand their name on).
template <class K, class T>
void Reach(Walk<K>& walk, std::span<const AttributeRow<T>> table,
           std::type_identity_t<std::function<void(K&, V, V)>> base) {
    const std::size_t before = walk.rows.size();
    for (const AttributeRow<T>& row : table) {
        const auto named = [&](std::size_t from) {
            return std::any_of(walk.rows.begin() + static_cast<std::ptrdiff_t>(from),
                               walk.rows.end(),
                               [&](const Reached<K>& r) { return r.names(row.name); });
        };
        if (named(before))
            walk.duplicates.push_back(row.name);
        if (named(0))
            continue;
        const auto function = row.apply != nullptr ? reinterpret_cast<std::uintptr_t>(row.apply)
                                                   : reinterpret_cast<std::uintptr_t>(&row);
        walk.rows.push_back({row.name, [row](V name) { return row.Names(name); },
                             [row, base](K& control, V value) {
                                 if (row.apply != nullptr)
                                     row.apply(control, value);
                                 if (row.base == BaseToo::kYes)
                                     base(control, row.name, value);
                             },
                             function});
    }
}

// The kind each kind derives from; the plain control keeps the names it does not read as custom
// values.
template <class T> struct BaseOf { using Type = void; };
template <> struct BaseOf<CLabelUI> { using Type = CControlUI; };
template <> struct BaseOf<CButtonUI> { using Type = CLabelUI; };
template <> struct BaseOf<CScrollBarUI> { using Type = CControlUI; };
template <> struct BaseOf<CContainerUI> { using Type = CControlUI; };
template <> struct BaseOf<CRichEditUI> { using Type = CContainerUI; };

// The rows a kind reaches: its own table, then its base's, down to the plain control's.
template <class K, class T = K> void ReachDown(Walk<K>& walk) {
    using Base = typename BaseOf<T>::Type;
    Reach(walk, T::AttributeRows(), [](K& control, V name, V value) {
        if constexpr (std::is_void_v<Base>)
            control.AddCustomAttribute(name, value);
        else
            control.Base::SetAttribute(name, value);
    });
    if constexpr (!std::is_void_v<Base>)
        ReachDown<K, Base>(walk);
}

template <class K> Walk<K> WalkOf() {
    Walk<K> walk;
    ReachDown(walk);
    return walk;
}

// What the getters report, one field after another.
template <class T> std::string Field(const T& value) {
    if constexpr (std::is_same_v<T, std::u16string>)
        return Utf16ToUtf8(value);
    else if constexpr (std::is_same_v<T, RECT> || std::is_same_v<T, FloatFractions>)
        return std::to_string(value.left) + "," + std::to_string(value.top) + "," +
               std::to_string(value.right) + "," + std::to_string(value.bottom);
    else if constexpr (std::is_same_v<T, SIZE>)
        return std::to_string(value.cx) + "," + std::to_string(value.cy);
    else
        return std::to_string(static_cast<long long>(value));
}
template <class... T> std::string Fields(const T&... values) {
    return ((Field(values) + "|") + ...);
}

std::string State(const CControlUI& c) {
    std::string images;
    for (int state = kNormalImage; state <= kDisabledImage; ++state)
        images += Field(c.GetStateImage(state)) + ";";
    return images + Fields(c.GetName(), c.GetText(), c.GetToolTip(), c.GetUserData(), c.GetTag(),
                           c.GetShortcut(), HotkeyName(c.GetHotkey()), c.IsContextMenuUsed(),
                           c.GetVirtualWnd(), c.IsVisible(), c.IsEnabled(), c.IsMouseEnabled(),
                           c.IsKeyboardEnabled(), c.GetFixedPos(), c.GetFixedWidth(),
                           c.GetFixedHeight(), c.GetMinWidth(), c.GetMaxWidth(), c.GetMinHeight(),
                           c.GetMaxHeight(), c.GetPadding(), c.IsFloat(), c.HasFloatFractions(),
                           c.GetFloatFractions(), c.GetBkColor(), c.GetBkColor2(), c.GetBkColor3(),
                           c.GetHotBkColor(), c.GetBkImage(), c.GetBorderColor(),
                           c.GetFocusBorderColor(), c.GetBorderSize(), c.GetBorderStyle(),
                           c.GetBorderRound(), c.IsColorHsl());
}
std::string State(const CLabelUI& c) {
    return State(static_cast<const CControlUI&>(c)) +
           Fields(c.GetTextStyle(), c.GetFont(), c.GetTextColor(), c.GetDisabledTextColor(),
                  c.GetTextPadding(), c.IsShowHtml(), c.IsAutoCalcWidth(), c.IsAutoCalcHeight());
}
std::string State(const CButtonUI& c) {
    return State(static_cast<const CLabelUI&>(c)) +
           Fields(c.GetNormalImage(), c.GetHotImage(), c.GetPushedImage(), c.GetFocusedImage(),
                  c.GetDisabledImage(), c.GetForeImage(), c.GetHotForeImage(), c.GetPushedBkColor(),
                  c.GetHotTextColor(), c.GetPushedTextColor(), c.GetFocusedTextColor());
}
std::string State(const CScrollBarUI& c) {
    return State(static_cast<const CControlUI&>(c)) +
           Fields(c.IsHorizontal(), c.GetScrollRange(), c.GetScrollPos(), c.GetLineSize(),
                  c.GetPageSize(), c.IsShowButton1(), c.IsShowButton2());
}
std::string State(const CContainerUI& c) {
    std::string bars;
    for (const CScrollBarUI* bar : {c.GetVerticalScrollBar(), c.GetHorizontalScrollBar()})
        bars += bar != nullptr ? "[" + State(*bar) + "]" : "[none]";
    return State(static_cast<const CControlUI&>(c)) + bars +
           Fields(c.GetInset(), c.GetChildPadding(), c.GetChildAlign(), c.GetChildVAlign(),
                  c.IsMouseChildEnabled());
}
std::string State(const CRichEditUI& c) {
    return State(static_cast<const CContainerUI&>(c)) +
           Fields(c.IsReadOnly(), c.IsMultiLine(), c.IsPassword(), c.WantsTab(), c.WantsReturn(),
                  c.WantsCtrlReturn(), c.IsTransparent(), c.IsVScrollBarAlways(), c.IsHScrollBar(),
                  c.GetAlign(), c.GetTextPadding(), c.GetPlaceholder(), c.GetPlaceholderColor(),
                  c.GetFont(), c.GetTextColor());
}

// The state of a fresh control after the action, with the custom value the name left, if any.
template <class K> std::string After(V name, const std::function<void(K&)>& action) {
    K control;
    action(control);
    const std::u16string* custom = control.GetCustomAttribute(name);
    return State(control) +
           (custom != nullptr ? "custom " + Utf16ToUtf8(name) + "=" + Field(*custom) : "");
}

// For each row, its state after each of the values.
template <class K> std::vector<std::vector<std::string>> StatesOfEachRow(const Walk<K>& walk) {
    std::vector<std::vector<std::string>> states;
    for (const Reached<K>& row : walk.rows) {
        states.emplace_back();
        for (V value : kValues)
            states.back().push_back(After<K>(row.name, [&](K& c) { row.apply(c, value); }));
    }
    return states;
}

template <class K> class AttributeTables : public ::testing::Test {};

using Kinds =
    ::testing::Types<CControlUI, CLabelUI, CButtonUI, CScrollBarUI, CContainerUI, CRichEditUI>;
TYPED_TEST_SUITE(AttributeTables, Kinds);

TYPED_TEST(AttributeTables, NoTableNamesAnAttributeTwice) {
    EXPECT_EQ(WalkOf<TypeParam>().duplicates, std::vector<std::u16string_view>{});
}

TYPED_TEST(AttributeTables, EveryNameReachesItsRowOwnTableFirstBaseTablesLast) {
    for (const Reached<TypeParam>& row : WalkOf<TypeParam>().rows) {
        for (V value : kValues) {
            EXPECT_EQ(
                After<TypeParam>(row.name, [&](TypeParam& c) { c.SetAttribute(row.name, value); }),
                After<TypeParam>(row.name, [&](TypeParam& c) { row.apply(c, value); }))
                << Utf16ToUtf8(row.name) << "=\"" << Utf16ToUtf8(value) << "\"";
        }
    }
}

TYPED_TEST(AttributeTables, EveryRowChangesWhatTheGettersReport) {
    const Walk<TypeParam> walk = WalkOf<TypeParam>();
    const std::string fresh = After<TypeParam>(u"", [](TypeParam&) {});
    const auto states = StatesOfEachRow(walk);
    for (std::size_t i = 0; i < walk.rows.size(); ++i) {
        EXPECT_TRUE(std::any_of(states[i].begin(), states[i].end(),
                                [&](const std::string& state) { return state != fresh; }))
            << Utf16ToUtf8(walk.rows[i].name) << " changes nothing";
    }
}

// A row that writes another row's field leaves the state that other row leaves, whatever the
// value; only aliases, rows of one function, may do so.
TYPED_TEST(AttributeTables, NoTwoRowsChangeTheSameThing) {
    const Walk<TypeParam> walk = WalkOf<TypeParam>();
    const auto states = StatesOfEachRow(walk);
    for (std::size_t i = 0; i < walk.rows.size(); ++i) {
        for (std::size_t j = i + 1; j < walk.rows.size(); ++j) {
            if (walk.rows[i].function != walk.rows[j].function) {
                EXPECT_NE(states[i], states[j])
                    << Utf16ToUtf8(walk.rows[i].name) << " and " << Utf16ToUtf8(walk.rows[j].name);
            }
        }
    }
}

} // namespace
} // namespace DuiLib
