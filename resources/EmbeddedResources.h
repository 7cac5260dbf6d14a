// The resources built into the program: the skin package and the icon.
#pragma once

// Registers the skin package as "ZIPRES" 105 and the icon as icon group 106.
void RegisterEmbeddedResources();
