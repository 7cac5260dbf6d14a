// The Windows-shaped API that the program and the toolkit see.
#pragma once

#include "platform/api/Accessibility.h"
#include "platform/api/DragDrop.h"
#include "platform/api/Gdi.h"
#include "platform/api/Gdiplus.h"
#include "platform/api/Kernel.h"
#include "platform/api/Messages.h"
#include "platform/api/Shell.h"
#include "platform/api/Types.h"
#include "platform/api/Windows.h"
