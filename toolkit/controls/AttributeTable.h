// Tables of the attributes a control reads: each row a name and how its value is applied.
#pragma once

#include "toolkit/core/UIString.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace DuiLib {

enum class NameMatch { kExact, kNoCase };
// Whether the base reads a name after the row has: a bar both the field and its container show.
enum class BaseToo { kNo, kYes };

template <class Control> struct AttributeRow {
    std::u16string_view name;
    // Null where only the base reads the name, which the row then only documents.
    void (*apply)(Control& control, std::u16string_view value);
    NameMatch match = NameMatch::kExact;
    BaseToo base = BaseToo::kNo;

    bool Names(std::u16string_view attribute) const {
        return match == NameMatch::kExact ? attribute == name : EqualsNoCase(attribute, name);
    }
};

// Applies the row that names the attribute; false when no row does, or the row hands the name
// on, so that the caller hands the attribute to its base, as the markup dialect says.
template <class Control>
bool ApplyAttribute(std::span<const AttributeRow<Control>> rows, Control& control,
                    std::u16string_view name, std::u16string_view value) {
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [name](const AttributeRow<Control>& r) { return r.Names(name); });
    if (row == rows.end())
        return false;
    if (row->apply != nullptr)
        row->apply(control, value);
    return row->base == BaseToo::kNo;
}

} // namespace DuiLib
