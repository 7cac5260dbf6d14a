// The ids of the resources built into the program.
#pragma once

// "ZIPRES": the skin package.
inline constexpr unsigned kSkinResourceId = 105;
// RT_GROUP_ICON: the program's icon, also shown by the desktop for its windows.
inline constexpr unsigned kIconResourceId = 106;
