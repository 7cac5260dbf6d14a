// The program entry: prepares the process, runs the main window and its message loops.
#include "app/ProgramEntry.h"

#include "app/MainWnd.h"

#include "toolkit/paint/PaintManagerUI.h"

#include <memory>

using namespace win32;

int RunVellora(HINSTANCE instance, const std::vector<std::string>& pictures) {
    DuiLib::CPaintManagerUI::SetInstance(instance);
    if (FAILED(CoInitialize(nullptr)))
        return 0;

    // Lives until the entry returns, when the process ends.
    const auto mainWnd = std::make_unique<MainWnd>();

    // Without a window nothing would ever post the quit message the loops wait for.
    if (mainWnd->OpenNative(nullptr, u"Vellora", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT) != nullptr) {
        mainWnd->ShowNative(true, true);
        mainWnd->CentreOnOwner();
        if (!pictures.empty())
            mainWnd->TakePictureFiles(pictures);
        mainWnd->RunModal();
        DuiLib::CPaintManagerUI::MessageLoop();
    }

    CoUninitialize();
    return 0;
}
