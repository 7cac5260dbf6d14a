// The wayland driver's message boxes: toplevels of their owner drawn with cairo and pango, open
// beside the program's loop.
#include "platform/drivers/wayland/WaylandDriver.h"

#include "xdg-shell-client.h"

#include <cairo.h>
#include <wayland-client.h>

#include <algorithm>

namespace win32::wayland {

// Runs message boxes as windows of their own without blocking the caller. OpenMessageBox stores a
// box under a new number and shows it; the pointer and keyboard handlers find it with FindBox and
// pass input to OnBoxPointer and OnBoxKey. A choice or CloseMessageBox leads to EndBox, which
// records the result and releases the surface. The entry stays in m_messageBoxes until
// MessageBoxEnded collects the result, so code that walks the map must skip boxes that have one.
int WaylandDriver::OpenMessageBox(HWND owner, const std::u16string& text,
                                  const std::u16string& caption, UINT type) {
    // Numbers rise, and RaiseBoxOf relies on that to find the newest box at the map's end.
    const int number = ++m_lastMessageBox;
    auto box = std::make_unique<WlMessageBox>();
    box->owner = owner;
    box->type = type;
    box->text = ToUtf8(text);
    box->caption = ToUtf8(caption);
    drivers::Measure(*box, drivers::ButtonsFor(type).size());
    WlWindow& window = box->window;
    window.messageBox = number;
    window.bounds = {0, 0, box->width, box->height};
    window.surface = wl_compositor_create_surface(m_compositor);
    // Taken before the move: the box itself stays where it is when its owning pointer goes into
    // the map.
    WlMessageBox& shown = *box;
    m_messageBoxes[number] = std::move(box);
    ShowBox(shown);
    return number;
}

void WaylandDriver::ShowBox(WlMessageBox& box) {
    // RaiseBoxOf comes here again after hiding a box, so title and size limits are set on every
    // showing.
    WlWindow& window = box.window;
    window.title = FromUtf8(box.caption);
    WindowDesc desc{};
    desc.owner = box.owner;
    CreateToplevel(window, desc);
    // A fixed size: the compositor floats such a window where it tiles others.
    xdg_toplevel_set_min_size(window.toplevel, box.width, box.height);
    xdg_toplevel_set_max_size(window.toplevel, box.width, box.height);
    // A commit without a buffer: xdg-shell wants this first, and a picture may follow only after
    // the compositor's configure event.
    wl_surface_commit(window.surface);
    wl_display_flush(m_display);
}

WlMessageBox* WaylandDriver::FindBox(wl_surface* surface) {
    for (auto& [number, box] : m_messageBoxes)
        if (surface != nullptr && box->window.surface == surface && !box->result)
            return box.get();
    return nullptr;
}

void WaylandDriver::DrawBox(WlMessageBox& box) {
    const int width = box.width * m_scale;
    const int height = box.height * m_scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // Lets drivers::Draw work in unscaled units while the picture has the full pixel size.
    cairo_scale(cr, m_scale, m_scale);
    drivers::Draw(cr, box);
    cairo_destroy(cr);
    // Cairo may hold back drawing; the pixels may be read directly only after a flush.
    cairo_surface_flush(surface);
    const PixelView pixels{cairo_image_surface_get_data(surface), width, height,
                           cairo_image_surface_get_stride(surface)};
    Draw(box.window, pixels, RECT{0, 0, width, height});
    // The view borrows cairo's pixels, so the surface has to live until Draw returns.
    cairo_surface_destroy(surface);
}

void WaylandDriver::EndBox(WlMessageBox& box, int result) {
    // The first result stands; a later close or key changes nothing.
    if (box.result)
        return;
    box.result = result;
    ReleaseSurface(box.window);
    // The box may soon be erased by MessageBoxEnded, and input must not reach it through these
    // pointers.
    if (m_pointerBox == &box)
        m_pointerBox = nullptr;
    if (m_keyboardBox == &box)
        m_keyboardBox = nullptr;
    Hand([] {}); // the loop beside the box learns of its end
}

std::optional<int> WaylandDriver::MessageBoxEnded(int number) {
    const auto it = m_messageBoxes.find(number);
    // An unknown number and a box still open give the same answer.
    if (it == m_messageBoxes.end() || !it->second->result)
        return std::nullopt;
    // Copied first, as erasing destroys the box. A result is therefore given out once.
    const int result = *it->second->result;
    m_messageBoxes.erase(it);
    return result;
}

void WaylandDriver::CloseMessageBox(int number) {
    const auto it = m_messageBoxes.find(number);
    // Ends the box as Escape does; its entry still waits for MessageBoxEnded.
    if (it != m_messageBoxes.end())
        EndBox(*it->second, drivers::CancelResult(it->second->type));
}

// The newest open box that the window's owner has, shown anew so that it stands above.
bool WaylandDriver::RaiseBoxOf(HWND owner) {
    for (auto it = m_messageBoxes.rbegin(); it != m_messageBoxes.rend(); ++it) {
        WlMessageBox& box = *it->second;
        // A null owner matches any open box, which RaiseModalDialog uses.
        if (box.result || (owner != nullptr && box.owner != owner))
            continue;
        HideSurface(box.window);
        ShowBox(box);
        return true;
    }
    return false;
}

void WaylandDriver::RaiseModalDialog() {
    RaiseBoxOf(nullptr);
}

void WaylandDriver::OnBoxPointer(WlMessageBox& box, double x, double y, int button) {
    const int at = drivers::ButtonAt(box, 1, static_cast<int>(x), static_cast<int>(y));
    if (button == 0) {
        // Redraws when the button under the pointer changes, not on every motion.
        if (std::exchange(box.hot, at) != at)
            DrawBox(box);
        return;
    }
    if (button > 0) {
        box.pressed = at;
        return;
    }
    // A click counts when press and release fall on the same button: pressing button 0 and letting
    // go over button 1 ends nothing. The exchange forgets the press either way.
    const int pressed = std::exchange(box.pressed, -1);
    if (pressed >= 0 && pressed == at)
        EndBox(box, drivers::ButtonsFor(box.type)[static_cast<std::size_t>(pressed)].result);
}

void WaylandDriver::OnBoxKey(WlMessageBox& box, WPARAM key) {
    const std::vector<drivers::BoxButton> buttons = drivers::ButtonsFor(box.type);
    const int count = static_cast<int>(buttons.size());
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
        EndBox(box,
               buttons[static_cast<std::size_t>(std::clamp(box.focused, 0, count - 1))].result);
        break;
    case VK_ESCAPE:
        EndBox(box, drivers::CancelResult(box.type));
        break;
    case VK_TAB:
    case VK_RIGHT:
        // Wraps round: with three buttons, 2 goes to 0.
        box.focused = (box.focused + 1) % count;
        DrawBox(box);
        break;
    case VK_LEFT:
        // Adding the count first avoids a negative remainder: with three buttons, 0 gives (0 + 3 -
        // 1) % 3 = 2.
        box.focused = (box.focused + count - 1) % count;
        DrawBox(box);
        break;
    default:
        break;
    }
}

} // namespace win32::wayland
