// The markup builder's hook for control classes that the toolkit does not know.
#pragma once

#include <memory>
#include <string_view>

namespace DuiLib {

class CControlUI;

class IDialogBuilderCallback {
public:
    // A new control for the element name, or null when this window knows no such class.
    virtual std::unique_ptr<CControlUI> CreateCustomControl(std::u16string_view className) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

} // namespace DuiLib
