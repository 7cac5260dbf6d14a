// The resources built into the program: the skin package and the icon.
#pragma once

// Registers the skin package and the icon under the ids of app/ResourceIds.h.
void RegisterEmbeddedResources();
