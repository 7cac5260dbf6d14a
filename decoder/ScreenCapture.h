// Capture of the whole screen: the desktop portal on Wayland sessions, the X server otherwise;
// on Windows the virtual screen, every monitor.
#pragma once

#include "decoder/LumImage.h"
#include "decoder/WaylandSession.h"

#include <optional>

enum class CaptureOutcome { Captured, Refused, Failed };

struct Capture {
    CaptureOutcome outcome = CaptureOutcome::Failed;
    LumImage image;
};

// The root window of the X display in DISPLAY, every monitor of its screen: through MIT-SHM
// where the server offers it, GetImage otherwise.
Capture CaptureXScreen();

// The screen through org.freedesktop.portal.Screenshot, without asking the user to pick an area.
Capture CapturePortalScreen();

// The screen as the session offers it: the portal first on Wayland, with the X capture where the
// portal is missing or fails. A capture the user refused is not tried another way. Writes nothing
// anywhere: the tool reads whatever this program writes, standard error included, as a text.
// On Windows: the desktop through the screen's device context (decoder/win).
Capture CaptureScreen();
