// The X atoms the driver uses, interned once when the display opens.
#pragma once

#include "platform/drivers/x11/X11Driver.h"

#include <memory>

namespace win32::x11 {

// Gathers the atom values that the driver compares with incoming events and passes as property
// names, types and selection targets. The X server assigns most of these numbers at run time, so
// they cannot be constants and hold only for the server they were interned on. Each field starts
// as 0, which X reserves for None, so a field must be filled before it is used.
struct Atoms {
    XId wmProtocols = 0;
    XId wmDeleteWindow = 0;
    XId wmState = 0;
    XId netWmPing = 0;
    XId netWmName = 0;
    XId netWmIconName = 0;
    XId utf8String = 0;
    XId netWmIcon = 0;
    XId netWmPid = 0;
    XId netWmWindowType = 0;
    XId typeNormal = 0;
    XId typeUtility = 0;
    XId typeNotification = 0;
    XId typePopupMenu = 0;
    XId typeDialog = 0;
    XId netWmState = 0;
    XId stateAbove = 0;
    XId stateSkipTaskbar = 0;
    XId stateSkipPager = 0;
    XId stateHidden = 0;
    XId stateModal = 0;
    XId stateMaximizedVert = 0;
    XId stateMaximizedHorz = 0;
    XId netStartupId = 0;
    XId netStartupInfoBegin = 0;
    XId netStartupInfo = 0;
    XId netActiveWindow = 0;
    XId netWmMoveResize = 0;
    XId netSupported = 0;
    XId netSupportingWmCheck = 0;
    XId netWorkarea = 0;
    XId netCurrentDesktop = 0;
    XId netWmWindowOpacity = 0;
    XId motifWmHints = 0;
    XId clipboard = 0;
    XId targets = 0;
    XId timestamp = 0;
    XId multiple = 0;
    // As a reply's type, it announces data that follows in pieces.
    XId incr = 0;
    XId textPlainUtf8 = 0;
    XId textPlain = 0;
    XId text = 0;
    XId string = 0;
    XId imagePng = 0;
    XId imageBmp = 0;
    XId clipboardManager = 0;
    XId saveTargets = 0;
    XId transfer = 0;   // our property for conversions we ask for
    XId compositor = 0; // _NET_WM_CM_S<screen>
};

// The atoms the driver names, or null when the server does not answer.
std::unique_ptr<Atoms> InternAtoms(_XDisplay* display, int screen);

} // namespace win32::x11
