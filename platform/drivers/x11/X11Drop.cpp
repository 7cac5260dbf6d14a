// Files dropped on our windows by other programs: the target side of the XDND protocol
// (freedesktop.org XDND, version 5), taking text/uri-list and handing local paths to the core.
#include "platform/drivers/x11/X11Drop.h"
#include "platform/drivers/common/UriList.h"
#include "platform/drivers/x11/X11Util.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace win32::x11 {

namespace {

using drivers::PathsOfUriList;

// Both the version announced to sources in Apply and, below it, the longest time a drop waits for
// the source's data, in milliseconds.
constexpr long kXdndVersion = 5;
constexpr int kConversionWaitMs = 2000;

// The fields stand in the same order as the names in AtomsOf, which fills them by position; a new
// atom needs its place in both.
struct DropAtoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy,
        uriList, property;
};

// Interns all the names in one round trip and keeps them for the display last asked about. Another
// display makes it intern again and overwrites the values, which references returned earlier then
// see too.
const DropAtoms& AtomsOf(Display* display) {
    static Display* interned = nullptr;
    static DropAtoms atoms{};
    if (interned != display) {
        const char* names[] = {"XdndAware",    "XdndEnter",      "XdndPosition",  "XdndStatus",
                               "XdndLeave",    "XdndDrop",       "XdndFinished",  "XdndSelection",
                               "XdndTypeList", "XdndActionCopy", "text/uri-list", "VELLORA_DROP"};
        Atom values[std::size(names)];
        XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False,
                     values);
        atoms = {values[0], values[1], values[2], values[3], values[4],  values[5],
                 values[6], values[7], values[8], values[9], values[10], values[11]};
        interned = display;
    }
    return atoms;
}

// Sends one client message straight to the source's window. With NoEventMask the server delivers
// it to the client that created that window, and the flush makes it leave now instead of waiting
// in Xlib's buffer.
void SendToSource(Display* display, Window source, Atom type, const long (&data)[5]) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display, source, False, NoEventMask, &event);
    XFlush(display);
}

struct SelectionReply {
    Window requestor;
    Atom selection;
};

// Matches a refused conversion as well, where the property is None, so a refusal ends the wait at
// once; OnMessage tells the two apart.
bool MatchSelectionReply(const XEvent& event, void* context) {
    const auto* wanted = static_cast<const SelectionReply*>(context);
    return event.type == SelectionNotify && event.xselection.requestor == wanted->requestor &&
           event.xselection.selection == wanted->selection;
}

} // namespace

void DropTarget::Apply(XId window, bool acceptsFiles) {
    const DropAtoms& atoms = AtomsOf(m_display);
    if (acceptsFiles) {
        const long version = kXdndVersion;
        XChangeProperty(m_display, window, atoms.aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    } else {
        XDeleteProperty(m_display, window, atoms.aware);
    }
}

// Enter records who drags and whether files are offered, position answers from that record, and
// leave or drop clears the source. Other message types return false, so the caller can try them
// elsewhere.
bool DropTarget::OnMessage(XId window, HWND hwnd, const XEvent& event) {
    const DropAtoms& atoms = AtomsOf(m_display);
    const Atom type = event.xclient.message_type;
    const auto source = static_cast<Window>(event.xclient.data.l[0]);
    if (type == atoms.enter) {
        // Up to three types in the message, the rest in the source's type list.
        std::vector<unsigned long> types;
        if (event.xclient.data.l[1] & 1)
            types = ReadWindowProperty(m_display, source, atoms.typeList, XA_ATOM);
        for (int i = 2; i < 5; ++i)
            types.push_back(static_cast<unsigned long>(event.xclient.data.l[i]));
        m_dropSource = source;
        m_dropOffersFiles = std::find(types.begin(), types.end(), atoms.uriList) != types.end();
    } else if (type == atoms.position) {
        // A position from a window that sent no enter, or that offers no file list, is still
        // answered, but with a refusal.
        const bool accept = source == m_dropSource && m_dropOffersFiles;
        SendToSource(m_display, source, atoms.status,
                     {static_cast<long>(window), accept ? 1L : 0L, 0, 0,
                      accept ? static_cast<long>(atoms.actionCopy) : 0L});
        // The root position is packed in one value, x in the upper 16 bits and y in the lower:
        // 0x012C00C8 gives x 300 and y 200. The drop message carries no position, so the last
        // accepted one is kept for it.
        if (accept)
            m_dropPoint =
                m_scale.ToUnits(static_cast<int>((event.xclient.data.l[2] >> 16) & 0xFFFF),
                                static_cast<int>(event.xclient.data.l[2] & 0xFFFF));
    } else if (type == atoms.leave) {
        m_dropSource = 0;
    } else if (type == atoms.drop) {
        std::vector<std::u16string> paths;
        if (source == m_dropSource && m_dropOffersFiles) {
            // Clears what an earlier drop may have left, so that the data read below comes from
            // this conversion.
            XDeleteProperty(m_display, window, atoms.property);
            // Passes on the drop message's own timestamp, by which the source knows which
            // selection is meant.
            XConvertSelection(m_display, atoms.selection, atoms.uriList, atoms.property, window,
                              static_cast<Time>(event.xclient.data.l[2]));
            SelectionReply wanted{window, atoms.selection};
            XEvent reply;
            if (m_waiter.WaitForEvent(MatchSelectionReply, &wanted, kConversionWaitMs, reply) &&
                reply.xselection.property != None) {
                if (auto list = ReadAnyProperty(m_display, window, atoms.property, true))
                    paths = PathsOfUriList(
                        {reinterpret_cast<const char*>(list->bytes.data()), list->bytes.size()});
            }
        }
        m_dropSource = 0;
        // Sent even when the wait timed out or no path came out, because the source waits for it
        // to end the drag. It goes before FilesDropped, so the source need not wait while the core
        // handles the files.
        SendToSource(m_display, source, atoms.finished,
                     {static_cast<long>(window), paths.empty() ? 0L : 1L,
                      paths.empty() ? 0L : static_cast<long>(atoms.actionCopy), 0, 0});
        if (!paths.empty())
            host::FilesDropped(hwnd, std::move(paths), m_dropPoint);
    } else {
        return false;
    }
    return true;
}

} // namespace win32::x11
