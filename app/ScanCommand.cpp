// --scan: the text of the largest QR code on the screen.
#include "app/CommandSupport.h"

int RunScanCommand(const CommandLine&) {
    return Fail("--scan is not available yet");
}
