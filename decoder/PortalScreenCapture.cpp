// Capture through the desktop portal on Wayland sessions, by the module that talks to it.
#include "decoder/ScreenCapture.h"

#include "decoder/ImageFile.h"
#include "decoder/OwnFolder.h"
#include "decoder/PortalScreenshot.h"

#include <climits>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// The picture the portal wrote for us; the file is ours and goes once read.
Capture ReadScreenshot(const char* path) {
    LumImage image = LoadImageFile(path);
    unlink(path);
    if (image.Empty())
        return {};
    return {CaptureOutcome::Captured, std::move(image)};
}

} // namespace

Capture CapturePortalScreen() {
    // Stays loaded: GLib keeps threads of its own running.
    void* module = dlopen((OwnFolder() + kPortalModule).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return {};
    const auto screenshot =
        reinterpret_cast<PortalScreenshotFunction>(dlsym(module, "VelloraPortalScreenshot"));
    if (screenshot == nullptr)
        return {};
    char path[PATH_MAX];
    switch (screenshot(path, sizeof path)) {
    case PortalOutcome::Captured:
        return ReadScreenshot(path);
    case PortalOutcome::Refused:
        return {CaptureOutcome::Refused, {}};
    case PortalOutcome::Failed:
        break;
    }
    return {};
}

Capture CaptureScreen() {
    if (OnWaylandSession()) {
        Capture portal = CapturePortalScreen();
        if (portal.outcome != CaptureOutcome::Failed)
            return portal;
    }
    return CaptureXScreen();
}
