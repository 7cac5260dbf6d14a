// The x11 driver's selections: serving what the program copied (CLIPBOARD and PRIMARY) to other
// programs, and reading what they hold.
#pragma once

#include "platform/drivers/x11/X11Events.h"
#include "platform/win32.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace win32::x11 {

using XId = unsigned long;
struct Atoms;

// The clipboard content another program reads in pieces (the INCR protocol of the ICCCM).
struct IncrTransfer {
    XId requestor = 0;
    XId property = 0;
    XId type = 0;
    std::vector<std::uint8_t> data;
    std::size_t offset = 0;
    std::uint64_t startedMs = 0;
};

class Clipboard {
public:
    // The helper is the unmapped window that owns our selections and receives conversions;
    // lastTime the server time of the latest input event, which the selections are stamped with.
    Clipboard(_XDisplay* display, const Atoms& atoms, XId helper, unsigned long& lastTime,
              EventWaiter& waiter);

    // What the driver's contract asks of the clipboard and the primary selection.
    void ClipboardChanged();
    std::optional<std::vector<std::uint8_t>> ReadForeignClipboard(UINT format);
    std::vector<UINT> ForeignClipboardFormats();
    void PrimaryChanged(bool owned);
    std::optional<std::u16string> ReadForeignPrimary();
    bool HandClipboardToManager();

    // The selection events of the connection.
    void OnSelectionRequest(const _XEvent& event);
    void OnSelectionClear(const _XEvent& event);
    void OnSelectionNotify(const _XEvent& event);
    // A PropertyNotify that belongs to a transfer in progress, and its handling.
    bool IsTransferProperty(const _XEvent& event) const;
    void OnIncrProperty(const _XEvent& event);
    // Gives up transfers that a requestor stopped reading.
    void ExpireTransfers();
    bool HasTransfers() const { return !m_incr.empty(); }
    bool OwnsClipboard() const { return m_ownClipboard; }
    // A window that went away owns nothing any more.
    void ForgetSilentOwner(XId window);
    // Serves the clipboard until another program takes it, then ends the process.
    [[noreturn]] void ServeUntilTaken();

private:
    unsigned long ServerTime();
    bool ServeTarget(XId selection, XId requestor, XId property, XId target);
    void WriteSelectionData(XId requestor, XId property, XId type, std::vector<std::uint8_t> data);
    // The selection's data in the target, at most mostBytes of it.
    std::optional<std::vector<std::uint8_t>> ConvertForeign(XId selection, XId target, XId* type,
                                                            std::size_t mostBytes);
    void DrainTransfer();
    void AbandonTransfer();
    bool IsTextTarget(XId target) const;
    std::string TextForTarget(std::u16string_view text, XId target, XId* type) const;
    // Text another program holds in the selection, with the program's line breaks.
    std::optional<std::u16string> ReadForeignText(XId selection);
    // The targets the selection's owner lists, or nothing when it lists none.
    std::optional<std::vector<XId>> ForeignTargets(XId selection);
    bool IsSilentOwner(XId selection, XId owner);
    void MarkSilentOwner(XId selection, XId owner);
    bool WaitForEvent(bool (*match)(const _XEvent&, void*), void* context, int timeoutMs,
                      _XEvent& out) {
        return m_waiter.WaitForEvent(match, context, timeoutMs, out);
    }
    static std::uint64_t NowMs();

    _XDisplay* m_display;
    const Atoms* m_atoms;
    XId m_helper;
    unsigned long& m_lastTime;
    EventWaiter& m_waiter;
    XId m_transfer;               // the property conversions are read from
    int m_abandonedTransfers = 0; // each moves later conversions to a property of their own
    unsigned long m_clipboardTime = 0;
    bool m_ownClipboard = false;
    unsigned long m_primaryTime = 0;
    bool m_ownPrimary = false;
    std::vector<IncrTransfer> m_incr;
    // Owners of a selection that left a conversion unanswered, until they answer or change.
    struct SilentOwner {
        XId selection;
        XId owner;
    };
    std::vector<SilentOwner> m_silentOwners;
};

} // namespace win32::x11
