// The primary selection of X desktops: the text selected last, pasted elsewhere by a middle click.
#include "platform/core/WindowManager.h"

#include <utility>

namespace win32 {
namespace core {
namespace {

// Keeps one record of which object in the program holds the selection and a function that yields
// its text. The text is produced only when somebody asks, so an owner must release before what its
// function uses goes away. Without an owner, reads go to the desktop.
struct Primary {
    const void* owner = nullptr;
    std::function<std::u16string()> text;
};

Primary& P() {
    static Primary primary;
    return primary;
}

} // namespace

void ResetPrimarySelection() {
    P() = {};
}

} // namespace core

void SetPrimarySelection(const void* owner, std::function<std::u16string()> text) {
    core::Primary& p = core::P();
    const bool wasOurs = p.owner != nullptr;
    p.owner = owner;
    p.text = std::move(text);
    // A change between two owners inside the program is not announced.
    if (!wasOurs)
        core::D().PrimaryChanged(true);
}

void ReleasePrimarySelection(const void* owner) {
    core::Primary& p = core::P();
    // A former owner releasing late must not clear its successor's selection.
    if (owner == nullptr || p.owner != owner)
        return;
    p = {};
    core::D().PrimaryChanged(false);
}

bool OwnsPrimarySelection(const void* owner) {
    return owner != nullptr && core::P().owner == owner;
}

std::optional<std::u16string> GetPrimarySelection() {
    const core::Primary& p = core::P();
    if (p.owner != nullptr)
        return p.text();
    return core::D().ReadForeignPrimary();
}

namespace host {

std::optional<std::u16string> PrimaryText() {
    const core::Primary& p = core::P();
    if (p.owner == nullptr)
        return std::nullopt;
    return p.text();
}

void PrimaryTakenOutside() {
    core::P() = {};
}

} // namespace host
} // namespace win32
