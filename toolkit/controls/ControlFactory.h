// Makes the control class that a markup element names.
#pragma once

#include "toolkit/controls/ControlUI.h"

#include <functional>
#include <memory>
#include <string_view>

namespace DuiLib {

// A new control for a markup element name, or null for a name the toolkit does not know. Names
// are compared without case, except "GifAnim".
std::unique_ptr<CControlUI> CreateControl(std::u16string_view elementName);

// Control plug-ins: asked, in the order they were added, for element names the toolkit does not
// know.
using ControlPlugin = std::function<std::unique_ptr<CControlUI>(std::u16string_view)>;
void AddControlPlugin(ControlPlugin plugin);
std::unique_ptr<CControlUI> CreatePluginControl(std::u16string_view elementName);

} // namespace DuiLib
