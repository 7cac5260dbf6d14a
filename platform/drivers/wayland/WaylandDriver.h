// The driver that shows the program's windows as Wayland surfaces: xdg-shell toplevels and
// popups, layer-shell notices, shared-memory buffers, the seat's pointer and keyboard.
#pragma once

#include "platform/Driver.h"
#include "platform/drivers/common/AccessibilityBridge.h"
#include "platform/drivers/common/MessageBoxDrawing.h"
#include "platform/drivers/common/PortalFileChooser.h"
#include "platform/drivers/common/SelectionText.h"
#include "platform/drivers/wayland/Wayland.h"
#include "platform/drivers/wayland/WaylandKeyboard.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_compositor;
struct wl_subcompositor;
struct wl_shm;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_output;
struct wl_surface;
struct wl_subsurface;
struct wl_buffer;
struct wl_callback;
struct wl_cursor_theme;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_popup;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct xdg_activation_v1;
struct zxdg_exporter_v1;
struct zxdg_exported_v1;
struct wl_data_device_manager;
struct wl_data_device;
struct wl_data_source;
struct wl_data_offer;
struct zwp_primary_selection_device_manager_v1;
struct zwp_primary_selection_device_v1;
struct zwp_primary_selection_source_v1;
struct zwp_text_input_manager_v3;
struct zwp_text_input_v3;

namespace win32::wayland {

using drivers::FromUtf8;
using drivers::ToUtf8;

// One shared-memory buffer of a window; the compositor holds it from attach to release.
struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    int width = 0;
    int height = 0;
    bool busy = false;
    bool alpha = false; // ARGB, else XRGB
    RECT stale{};       // what the window showed since this buffer was last drawn
};

// How a window is shown: what the compositor offers for each kind of window.
enum class Role {
    Toplevel, // a window of its own, with the skin's caption
    Menu,     // a popup that takes the keyboard: xdg_popup with a grab
    Notice,   // a surface that never takes the keyboard: layer-shell, else a popup without grab
    Shadow,   // beneath another window: a subsurface of it that takes no input
};

class WaylandDriver;

struct Output {
    WaylandDriver* driver = nullptr;
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int x = 0;
    int y = 0;
    int width = 0; // of its mode, in pixels
    int height = 0;
    int scale = 1;
};

// What another program offers on the clipboard or the primary selection.
struct ForeignOffer {
    std::vector<std::string> mimes;
};

// What an input method has sent since its last done.
struct TextInputState {
    std::string preedit; // UTF-8
    std::string commit;
};

// What the driver keeps about one top-level window.
struct WlWindow {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    Role role = Role::Toplevel;
    wl_surface* surface = nullptr;
    // While shown: the objects of its role.
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    xdg_popup* popup = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    HWND parent = nullptr; // of a popup or a shadow, while shown
    wl_subsurface* subsurface = nullptr;
    bool configured = false; // the compositor has sent the first configure of the role
    bool framePending = false;
    bool answerPending = false; // asked to maximise or restore: no frame until the compositor says
    wl_callback* frame = nullptr;
    std::optional<RECT> pendingDamage; // presented while a frame was pending
    std::vector<std::unique_ptr<Buffer>> buffers;
    ShowState show = ShowState::Hidden;
    ShowState stateShown = ShowState::Hidden; // as the compositor last told
    RECT bounds{};                            // in units, as the core has them
    bool layered = false;
    BYTE opacity = 255;
    std::u16string title;
    std::set<wl_output*> outputs; // that the surface is on, as the compositor tells
    int messageBox = 0; // the number of the message box it shows, 0 for the program's windows
};

// A message box open beside the program's loop, drawn by the driver.
struct WlMessageBox : drivers::MessageBoxLayout {
    WlWindow window;
    HWND owner = nullptr;
    std::optional<int> result; // once it has ended
};

class WaylandDriver final : public Driver {
public:
    WaylandDriver(wl_display* display, WaylandProgram program);
    ~WaylandDriver() override;
    WaylandDriver(const WaylandDriver&) = delete;
    WaylandDriver& operator=(const WaylandDriver&) = delete;

    // Binds the globals and reads the outputs; false with a message when a needed one lacks.
    bool Initialise(std::string* error);

    int Scale() override { return m_scale; }
    std::vector<MonitorDesc> Monitors() override;
    POINT CursorPos() override { return m_pointerAt; }
    void SetCursorPos(POINT) override {} // a client cannot move the pointer
    void SetCursorShape(CursorShape shape) override;
    std::uint64_t NowMs() override;
    void Wait(std::optional<std::uint64_t> deadlineMs) override;

    void WindowCreated(const WindowDesc& window) override;
    void WindowChanged(const WindowDesc& window, unsigned changes) override;
    void WindowDestroyed(HWND hwnd) override;
    void Present(HWND hwnd, const PixelView& pixels, const RECT& dirty) override;
    void Activated(HWND hwnd) override;
    bool KeepsAbove(const WindowDesc& window) override;
    void CaptureChanged(HWND) override {} // the compositor holds the pointer while a button is
    bool BeginMoveSize(HWND hwnd, MoveSizeKind kind, LRESULT hitCode, POINT screen) override;

    void ClipboardChanged() override;
    std::optional<std::vector<std::uint8_t>> ReadForeignClipboard(UINT format) override;
    std::vector<UINT> ForeignClipboardFormats() override;
    void PrimaryChanged(bool owned) override;
    std::optional<std::u16string> ReadForeignPrimary() override;

    int OpenMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                       UINT type) override;
    std::optional<int> MessageBoxEnded(int box) override;
    void CloseMessageBox(int box) override;
    void RaiseModalDialog() override;
    bool OpenSaveDialog(const SaveDialogRequest& request) override;
    std::optional<SaveDialogResult> SaveDialogEnded() override;
    void CloseSaveDialog() override;
    bool ShellOpen(const std::u16string& target) override;
    [[noreturn]] void ExitProcess(UINT code) override;

    // Listener entry points (WaylandDriver.cpp, WaylandWindows.cpp, WaylandInput.cpp).
    void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t version);
    void OnGlobalRemoved(std::uint32_t name);
    Output* FindOutput(wl_output* output);
    WlWindow* FindBySurface(wl_surface* surface);
    void OnToplevelConfigure(WlWindow& window, int width, int height, bool maximized);
    void OnToplevelClose(WlWindow& window);
    void OnPopupConfigure(WlWindow& window, int x, int y, int width, int height);
    void OnPopupDone(WlWindow& window);
    void OnSurfaceConfigured(WlWindow& window, std::uint32_t serial);
    void OnLayerConfigure(WlWindow& window, std::uint32_t serial);
    void OnFrameDone(WlWindow& window);
    void OnSurfaceOutput(WlWindow& window, wl_output* output, bool entered);
    // The largest scale of the outputs the toplevels are on; asked again when that changes.
    void FollowOutputScale();
    void OnSeatCapabilities(std::uint32_t capabilities);
    void OnPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y);
    void OnPointerLeave(wl_surface* surface);
    void OnPointerMotion(double x, double y);
    void OnPointerButton(std::uint32_t serial, std::uint32_t button, bool down);
    void OnPointerAxis(double value);
    void OnKeyboardEnter(std::uint32_t serial, wl_surface* surface);
    void OnKeyboardLeave(wl_surface* surface);
    void OnKey(std::uint32_t serial, std::uint32_t key, bool down);
    Keyboard& KeyboardState() { return m_keyboard; }
    void OnRepeatInfo(int rate, int delay);
    void OnActivationToken(HWND hwnd, const char* token);
    void OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                     std::uint32_t group);
    void AddSeatListener();
    // WaylandClipboard.cpp. Offers are wl_data_offer or zwp_primary_selection_offer_v1.
    void OnNewOffer(void* offer);
    void OnOfferType(void* offer, const char* mime);
    void DropOffer(void* offer);
    void OnSelection(bool primary, void* offer);
    void Serve(bool primary, const char* mime, int fd);
    // WaylandTextInput.cpp
    void OnTextInputEnter(wl_surface* surface);
    void OnTextInputLeave();
    void OnTextInputDone();
    TextInputState& TextInputPending() { return m_textInputPending; }
    void OnDragEnter(std::uint32_t serial, wl_surface* surface, double x, double y,
                     wl_data_offer* offer);
    void OnDragMotion(double x, double y);
    void OnDragLeave();
    void OnDrop();
    void OnSourceCancelled(bool primary, void* source);

private:
    // WaylandWindows.cpp
    WlWindow* Find(HWND hwnd);
    void ShowSurface(WlWindow& window, const WindowDesc& desc);
    void HideSurface(WlWindow& window);
    std::unique_ptr<Buffer> ClearFromScreen(WlWindow& window);
    void ReadQueueUntil(wl_event_queue* queue, std::uint64_t deadlineMs);
    void CreateToplevel(WlWindow& window, const WindowDesc& desc);
    void CreatePopup(WlWindow& window, bool grab);
    void CreateLayer(WlWindow& window);
    void AttachShadow(WlWindow& window);
    void DetachShadows(HWND target);
    void ApplyTitle(WlWindow& window);
    void ApplySizeLimits(WlWindow& window);
    void ApplyShowState(WlWindow& window, ShowState show);
    void ApplyLayerPlace(WlWindow& window);
    void PresentWhole(WlWindow& window);
    void Draw(WlWindow& window, const PixelView& pixels, const RECT& dirty);
    Buffer* FreeBuffer(WlWindow& window, int width, int height);
    std::unique_ptr<Buffer> CreateBuffer(int width, int height, bool alpha);
    // A shown toplevel that owner owns: the dialog that disables it.
    WlWindow* ModalDialogOf(HWND owner);
    void RequestActivation(WlWindow& window);
    // The window a popup hangs from: its owner, else the toplevel with the keyboard.
    WlWindow* PopupParent(const WlWindow& window);
    // WaylandMessageBox.cpp
    void ShowBox(WlMessageBox& box);
    void DrawBox(WlMessageBox& box);
    void EndBox(WlMessageBox& box, int result);
    WlMessageBox* FindBox(wl_surface* surface);
    bool RaiseBoxOf(HWND owner);
    // button: 0 a motion, 1 a press, -1 a release of the left button.
    void OnBoxPointer(WlMessageBox& box, double x, double y, int button);
    void OnBoxKey(WlMessageBox& box, WPARAM key);
    // Hides the window and lets go of its surface and buffers.
    void ReleaseSurface(WlWindow& window);
    // WaylandSaveDialog.cpp
    void EndExport();
    void StartAccessibility();
    // Some window is on the screen: the compositor has configured it.
    bool Shown() const;
    void PollSaveDialog(std::vector<pollfd>& fds, int& timeout);
    // True when the dialog has ended.
    bool SaveDialogPolled(const std::vector<pollfd>& fds);
    // WaylandClipboard.cpp
    void CreateDataDevices();
    // What the selection's (or the offer's) owner gives in the type, at most mostBytes of it.
    std::optional<std::vector<std::uint8_t>> Receive(bool primary, const char* mime,
                                                     std::size_t mostBytes);
    std::optional<std::vector<std::uint8_t>> Receive(void* offer, bool primary, const char* mime,
                                                     std::size_t mostBytes);
    std::optional<std::u16string> ReadForeignText(bool primary);
    // WaylandTextInput.cpp
    void CreateTextInput();
    // The focused field of the window with the input method, in its surface's units.
    std::optional<RECT> FocusedField();
    void PlaceTextInput();
    void ShowPreedit(const RECT& field);
    void HidePreedit();
    // WaylandInput.cpp
    void SetCursor();
    void RepeatDue();
    void TypeText(const std::string& text);
    void HandKey(WPARAM virtualKey, bool down, const std::string& text);
    void Hand(std::function<void()> event) { m_events.push_back(std::move(event)); }
    void ReportFocus();
    POINT ToScreen(WlWindow& window, double x, double y);
    const RECT& Bounds(WlWindow& window);

    wl_display* m_display;
    WaylandProgram m_program;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_subcompositor* m_subcompositor = nullptr;
    wl_shm* m_shm = nullptr;
    wl_seat* m_seat = nullptr;
    wl_pointer* m_pointer = nullptr;
    wl_keyboard* m_keyboardDevice = nullptr;
    xdg_wm_base* m_wmBase = nullptr;
    zxdg_decoration_manager_v1* m_decorations = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    xdg_activation_v1* m_activation = nullptr;
    std::uint32_t m_compositorVersion = 0;
    std::vector<Output> m_outputs;
    int m_scale = 1;
    int m_scaleWanted = 1; // handed to the core, in m_scale once the core has it
    std::map<HWND, std::unique_ptr<WlWindow>> m_windows;
    // What the outside told, for the core one at a time.
    std::deque<std::function<void()>> m_events;

    // The pointer.
    WlWindow* m_pointerWindow = nullptr;
    POINT m_pointerAt{};
    std::uint32_t m_pointerSerial = 0; // of the latest enter, for the cursor
    std::uint32_t m_pressSerial = 0;   // of the latest button press, for moves and sizes
    // Of the latest button or key press: a menu opened from the keyboard grabs with its key's.
    std::uint32_t m_grabSerial = 0;
    bool m_releaseOwed = false; // a move or size took the pointer with the button down
    CursorShape m_cursorShape = CursorShape::Arrow;
    wl_cursor_theme* m_cursorTheme = nullptr;
    wl_surface* m_cursorSurface = nullptr;

    // The keyboard.
    Keyboard m_keyboard;
    WlWindow* m_keyboardWindow = nullptr;
    HWND m_focusReported = nullptr; // the window the core was last told has the keyboard
    std::set<WPARAM> m_keysDown;    // virtual keys pressed while we had the keyboard
    std::uint32_t m_repeatKey = 0;
    std::uint64_t m_repeatDueMs = 0;
    int m_repeatRate = 25; // keys a second; 0: no repeat
    int m_repeatDelay = 600;

    std::vector<int> m_children; // processes started by ShellOpen, reaped in Wait
    // The bridge to assistive technology, tried once the first window shows.
    bool m_accessibilityTried = false;
    std::unique_ptr<drivers::AccessibilityBridge> m_accessibility;
    std::string m_startupToken; // XDG_ACTIVATION_TOKEN, until the first window shows
    // The save dialog: the portal's, its parent exported while it is open.
    zxdg_exporter_v1* m_exporter = nullptr;
    bool m_wlroots = false; // a wlroots compositor (it offers screencopy)
    zxdg_exported_v1* m_exported = nullptr;
    std::string m_exportHandle;
    drivers::PortalFileChooser m_portal;
    bool m_saveDialogOpen = false;
    std::optional<SaveDialogResult> m_saveDialogResult;
    std::map<int, std::unique_ptr<WlMessageBox>> m_messageBoxes; // by number, the newest last
    int m_lastMessageBox = 0;
    WlMessageBox* m_pointerBox = nullptr;
    WlMessageBox* m_keyboardBox = nullptr;
    POINT m_boxPointer{}; // in the box under the pointer

    // The clipboard and the primary selection.
    std::uint32_t m_inputSerial = 0; // of the latest press or keyboard entry
    wl_data_device_manager* m_dataManager = nullptr;
    wl_data_device* m_dataDevice = nullptr;
    wl_data_source* m_clipboardSource = nullptr; // while the program holds the clipboard
    zwp_primary_selection_device_manager_v1* m_primaryManager = nullptr;
    zwp_primary_selection_device_v1* m_primaryDevice = nullptr;
    zwp_primary_selection_source_v1* m_primarySource = nullptr;
    std::map<void*, ForeignOffer> m_offers;
    void* m_clipboardOffer = nullptr;
    void* m_primaryOffer = nullptr;
    // The input method: its text input while the seat has one, the window it enters, what it
    // sends until done, and the box of its preedit.
    zwp_text_input_manager_v3* m_textInputManager = nullptr;
    zwp_text_input_v3* m_textInput = nullptr;
    WlWindow* m_textInputWindow = nullptr;
    TextInputState m_textInputPending;
    std::optional<RECT> m_textInputPlace; // the field last told to the compositor
    std::string m_preeditText;
    wl_surface* m_preeditSurface = nullptr;
    wl_subsurface* m_preeditSubsurface = nullptr;
    std::unique_ptr<Buffer> m_preeditBuffer;
    // A drag over our windows, from its entry to its drop or leave.
    wl_data_offer* m_dragOffer = nullptr;
    WlWindow* m_dragWindow = nullptr;
    bool m_dragAccepted = false;
    POINT m_dropPoint{};
};

} // namespace win32::wayland
