// The screen capture of the Windows build: none yet, every capture fails.
#include "decoder/ScreenCapture.h"

Capture CaptureScreen() {
    return {};
}
