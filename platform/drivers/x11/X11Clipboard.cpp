// The x11 driver's clipboard: the CLIPBOARD selection as the ICCCM describes it, text and PNG.
#include "platform/drivers/x11/X11Clipboard.h"
#include "platform/core/Log.h"
#include "platform/drivers/common/ClipboardImages.h"
#include "platform/drivers/common/SelectionText.h"
#include "platform/drivers/x11/X11Atoms.h"
#include "platform/drivers/x11/X11Util.h"
#include "platform/pictures/PictureLimits.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace win32::x11 {

Clipboard::Clipboard(_XDisplay* display, const Atoms& atoms, XId helper, unsigned long& lastTime,
                     EventWaiter& waiter)
    : m_display(display), m_atoms(&atoms), m_helper(helper), m_lastTime(lastTime), m_waiter(waiter),
      m_transfer(atoms.transfer) {}
namespace {

using drivers::FromSelection;
using drivers::ImageToPng;
using drivers::IsPng;
using drivers::PngToBmp;
using drivers::TextEncoding;
using drivers::ToSelectionLatin1;
using drivers::ToSelectionUtf8;

// How long another program may take to answer one step of a conversion.
constexpr int kConversionWaitMs = 2000;
// A program that starts an INCR transfer and then stops reading is given up after this.
constexpr std::uint64_t kTransferExpiryMs = 10000;
// A clipboard manager saving our content on exit.
constexpr int kManagerWaitMs = 3000;
// A list of targets: far more than any owner offers.
constexpr std::size_t kMostTargetsBytes = 64 * 1024;

// The targets a selection we own offers: these three always, then its text and picture forms.
std::vector<long> TargetList(const Atoms& atoms, bool hasText, bool hasImage) {
    std::vector<long> targets{static_cast<long>(atoms.targets), static_cast<long>(atoms.timestamp),
                              static_cast<long>(atoms.multiple)};
    if (hasText) {
        for (XId text :
             {atoms.utf8String, atoms.textPlainUtf8, atoms.textPlain, atoms.text, atoms.string})
            targets.push_back(static_cast<long>(text));
    }
    if (hasImage) {
        targets.push_back(static_cast<long>(atoms.imagePng));
        targets.push_back(static_cast<long>(atoms.imageBmp));
    }
    return targets;
}

struct SelectionWait {
    Window window;
    XId selection;
    XId target;
};

// The answer to this conversion, not a late one to another given up on.
bool MatchSelectionNotify(const XEvent& event, void* context) {
    const auto* wait = static_cast<SelectionWait*>(context);
    return event.type == SelectionNotify && event.xselection.requestor == wait->window &&
           event.xselection.selection == wait->selection && event.xselection.target == wait->target;
}

struct PropertyWait {
    Window window;
    XId property;
};

// Deleting a property raises a PropertyNotify as well, so without the state test our own deletion
// would pass for a new piece.
bool MatchNewProperty(const XEvent& event, void* context) {
    const auto* wait = static_cast<PropertyWait*>(context);
    return event.type == PropertyNotify && event.xproperty.window == wait->window &&
           event.xproperty.atom == wait->property && event.xproperty.state == PropertyNewValue;
}

// Any property event on the helper window will do, because ServerTime wants only its time stamp.
bool MatchAnyHelperProperty(const XEvent& event, void* context) {
    return event.type == PropertyNotify && event.xproperty.window == *static_cast<Window*>(context);
}

} // namespace

bool Clipboard::IsTextTarget(XId target) const {
    return target == m_atoms->utf8String || target == m_atoms->textPlainUtf8 ||
           target == m_atoms->textPlain || target == m_atoms->text || target == m_atoms->string;
}

// The program's text (CR LF between lines) in the form a text target asks for. TEXT lets the
// owner choose: Latin-1 as STRING when it holds the text, UTF-8 otherwise.
std::string Clipboard::TextForTarget(std::u16string_view text, XId target, XId* type) const {
    const bool latin1 = std::all_of(text.begin(), text.end(), [](char16_t u) { return u <= 0xFF; });
    if (target == m_atoms->string || (target == m_atoms->text && latin1)) {
        *type = m_atoms->string;
        return ToSelectionLatin1(text);
    }
    *type = target == m_atoms->text ? m_atoms->utf8String : target;
    return ToSelectionUtf8(text);
}

std::optional<std::u16string> Clipboard::ReadForeignText(XId selection) {
    // The richest target the owner lists first (some owners answer every target with the same
    // bytes, so the list decides); the reply's type says what TEXT came as.
    const std::pair<XId, TextEncoding> kTargets[] = {
        {m_atoms->utf8String, TextEncoding::Utf8},
        {m_atoms->textPlainUtf8, TextEncoding::Utf8},
        {m_atoms->string, TextEncoding::Latin1},
        {m_atoms->text, TextEncoding::Utf8OrLatin1},
        {m_atoms->textPlain, TextEncoding::Utf8OrLatin1},
    };
    const std::optional<std::vector<XId>> listed = ForeignTargets(selection);
    for (const auto& [target, encoding] : kTargets) {
        if (listed && std::find(listed->begin(), listed->end(), target) == listed->end())
            continue;
        XId type = 0;
        auto bytes = ConvertForeign(selection, target, &type, kMostForeignTextBytes);
        if (!bytes)
            continue;
        TextEncoding as = encoding;
        if (target == m_atoms->text && type == m_atoms->utf8String)
            as = TextEncoding::Utf8;
        else if (target == m_atoms->text && type == m_atoms->string)
            as = TextEncoding::Latin1;
        return FromSelection({reinterpret_cast<const char*>(bytes->data()), bytes->size()}, as);
    }
    return std::nullopt;
}

std::optional<std::vector<XId>> Clipboard::ForeignTargets(XId selection) {
    auto bytes = ConvertForeign(selection, m_atoms->targets, nullptr, kMostTargetsBytes);
    if (!bytes)
        return std::nullopt;
    std::vector<XId> targets;
    for (std::size_t i = 0; i + 4 <= bytes->size(); i += 4) {
        std::uint32_t atom = 0;
        std::memcpy(&atom, bytes->data() + i, 4);
        targets.push_back(atom);
    }
    return targets;
}

unsigned long Clipboard::ServerTime() {
    if (m_lastTime != 0)
        return m_lastTime;
    // A zero-length append makes the server stamp a PropertyNotify with its time.
    XChangeProperty(m_display, m_helper, m_transfer, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    Window helper = m_helper;
    if (WaitForEvent(MatchAnyHelperProperty, &helper, kConversionWaitMs, event))
        m_lastTime = event.xproperty.time;
    return m_lastTime;
}

void Clipboard::ClipboardChanged() {
    const bool hasContent = !host::ClipboardFormats().empty();
    if (!hasContent) {
        if (m_ownClipboard)
            XSetSelectionOwner(m_display, m_atoms->clipboard, None, ServerTime());
        m_ownClipboard = false;
        XFlush(m_display);
        return;
    }
    m_clipboardTime = ServerTime();
    XSetSelectionOwner(m_display, m_atoms->clipboard, m_helper, m_clipboardTime);
    m_ownClipboard = XGetSelectionOwner(m_display, m_atoms->clipboard) == m_helper;
}

void Clipboard::PrimaryChanged(bool owned) {
    if (!owned) {
        if (m_ownPrimary)
            XSetSelectionOwner(m_display, XA_PRIMARY, None, ServerTime());
        m_ownPrimary = false;
        XFlush(m_display);
        return;
    }
    m_primaryTime = ServerTime();
    XSetSelectionOwner(m_display, XA_PRIMARY, m_helper, m_primaryTime);
    m_ownPrimary = XGetSelectionOwner(m_display, XA_PRIMARY) == m_helper;
}

std::optional<std::u16string> Clipboard::ReadForeignPrimary() {
    if (m_ownPrimary)
        return std::nullopt;
    return ReadForeignText(XA_PRIMARY);
}

void Clipboard::OnSelectionClear(const XEvent& event) {
    if (event.xselectionclear.selection == XA_PRIMARY && event.xselectionclear.window == m_helper &&
        m_ownPrimary) {
        m_ownPrimary = false;
        host::PrimaryTakenOutside();
        return;
    }
    if (event.xselectionclear.selection == m_atoms->clipboard &&
        event.xselectionclear.window == m_helper && m_ownClipboard) {
        m_ownClipboard = false;
        host::ClipboardTakenOutside();
    }
}

void Clipboard::OnSelectionRequest(const XEvent& event) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    // Obsolete clients name no property: the target doubles as one.
    const XId property = request.property != None ? request.property : request.target;
    bool served = false;
    const bool primary = request.selection == XA_PRIMARY;
    const unsigned long since = primary ? m_primaryTime : m_clipboardTime;
    const bool current = request.time == CurrentTime || request.time >= since;
    const bool owned =
        primary ? m_ownPrimary : m_ownClipboard && request.selection == m_atoms->clipboard;
    if (owned && current) {
        if (request.target == m_atoms->multiple) {
            // MULTIPLE: a list of (target, property) pairs; each one we cannot serve is
            // replaced by None, as the ICCCM says.
            auto pairs = ReadAnyProperty(m_display, request.requestor, property, false);
            if (pairs && pairs->format == 32 && pairs->bytes.size() % 8 == 0) {
                std::vector<long> answer;
                for (std::size_t i = 0; i + 8 <= pairs->bytes.size(); i += 8) {
                    std::uint32_t target = 0;
                    std::uint32_t into = 0;
                    std::memcpy(&target, pairs->bytes.data() + i, 4);
                    std::memcpy(&into, pairs->bytes.data() + i + 4, 4);
                    const bool ok = target != m_atoms->multiple &&
                                    ServeTarget(request.selection, request.requestor, into, target);
                    answer.push_back(static_cast<long>(target));
                    answer.push_back(ok ? static_cast<long>(into) : 0);
                }
                XChangeProperty(m_display, request.requestor, property, pairs->type, 32,
                                PropModeReplace, reinterpret_cast<unsigned char*>(answer.data()),
                                static_cast<int>(answer.size()));
                served = true;
            }
        } else {
            served = ServeTarget(request.selection, request.requestor, property, request.target);
        }
    }
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = served ? property : None;
    reply.xselection.time = request.time;
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
}

bool Clipboard::ServeTarget(XId selection, XId requestor, XId property, XId target) {
    // PRIMARY holds the selected text, asked of its owner only now.
    const bool primary = selection == XA_PRIMARY;
    const std::optional<std::u16string> primaryText = primary ? host::PrimaryText() : std::nullopt;
    const std::vector<UINT> formats = primary ? std::vector<UINT>{} : host::ClipboardFormats();
    const bool hasText = primary ? primaryText.has_value()
                                 : std::count(formats.begin(), formats.end(), CF_UNICODETEXT) != 0;
    const bool hasImage = std::count(formats.begin(), formats.end(), CF_BITMAP) != 0;

    if (target == m_atoms->targets) {
        std::vector<long> targets = TargetList(*m_atoms, hasText, hasImage);
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(targets.data()),
                        static_cast<int>(targets.size()));
        return true;
    }
    if (target == m_atoms->timestamp) {
        const long time = static_cast<long>(primary ? m_primaryTime : m_clipboardTime);
        XChangeProperty(m_display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        return true;
    }

    std::optional<std::vector<std::uint8_t>> data;
    XId type = target;
    if (hasText && IsTextTarget(target) && primaryText) {
        const std::string text = TextForTarget(*primaryText, target, &type);
        data.emplace(text.begin(), text.end());
    } else if (hasText && IsTextTarget(target)) {
        if (auto units = host::ClipboardData(CF_UNICODETEXT)) {
            const std::string text = TextForTarget(pixels::Utf16Text(*units), target, &type);
            data.emplace(text.begin(), text.end());
        }
    } else if (hasImage && target == m_atoms->imagePng) {
        data = host::ClipboardData(CF_BITMAP);
    } else if (hasImage && target == m_atoms->imageBmp) {
        if (auto png = host::ClipboardData(CF_BITMAP))
            data = PngToBmp(*png);
    }
    if (!data)
        return false;

    WriteSelectionData(requestor, property, type, std::move(*data));
    return true;
}

// Data into the requestor's property; large data goes in pieces that each fit one request.
void Clipboard::WriteSelectionData(XId requestor, XId property, XId type,
                                   std::vector<std::uint8_t> data) {
    const long maxRequest =
        std::max(XExtendedMaxRequestSize(m_display), XMaxRequestSize(m_display));
    const std::size_t chunk =
        std::min<std::size_t>(static_cast<std::size_t>(maxRequest) * 4 / 2, 256 * 1024);
    if (data.size() > chunk) {
        std::erase_if(m_incr, [&](const IncrTransfer& t) {
            return t.requestor == requestor && t.property == property;
        });
        XSelectInput(m_display, requestor, PropertyChangeMask);
        const long size = static_cast<long>(data.size());
        XChangeProperty(m_display, requestor, property, m_atoms->incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        m_incr.push_back({requestor, property, type, std::move(data), 0, NowMs()});
        return;
    }
    XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace, data.data(),
                    static_cast<int>(data.size()));
}

bool Clipboard::IsTransferProperty(const XEvent& event) const {
    if (event.type != PropertyNotify || event.xproperty.state != PropertyDelete)
        return false;
    return std::any_of(m_incr.begin(), m_incr.end(), [&](const IncrTransfer& t) {
        return t.requestor == event.xproperty.window && t.property == event.xproperty.atom;
    });
}

void Clipboard::OnIncrProperty(const XEvent& event) {
    auto it = std::find_if(m_incr.begin(), m_incr.end(), [&](const IncrTransfer& t) {
        return t.requestor == event.xproperty.window && t.property == event.xproperty.atom;
    });
    if (it == m_incr.end())
        return;
    // The reader deleted the last piece: write the next, and an empty one at the end.
    const long maxRequest =
        std::max(XExtendedMaxRequestSize(m_display), XMaxRequestSize(m_display));
    const std::size_t chunk =
        std::min<std::size_t>(static_cast<std::size_t>(maxRequest) * 4 / 2, 256 * 1024);
    const std::size_t size = std::min(chunk, it->data.size() - it->offset);
    XChangeProperty(m_display, it->requestor, it->property, it->type, 8, PropModeReplace,
                    it->data.data() + it->offset, static_cast<int>(size));
    it->offset += size;
    it->startedMs = NowMs();
    if (size == 0) {
        XSelectInput(m_display, it->requestor, NoEventMask);
        m_incr.erase(it);
    }
    XFlush(m_display);
}

void Clipboard::ExpireTransfers() {
    const std::uint64_t now = NowMs();
    std::erase_if(m_incr, [&](const IncrTransfer& t) {
        const bool expired = now - t.startedMs > kTransferExpiryMs;
        if (expired)
            XSelectInput(m_display, t.requestor, NoEventMask);
        return expired;
    });
}

std::optional<std::vector<std::uint8_t>>
Clipboard::ConvertForeign(XId selection, XId target, XId* type, std::size_t mostBytes) {
    const XId owner = XGetSelectionOwner(m_display, selection);
    // An owner that let one conversion go unanswered is not waited for again until it answers:
    // a paste asks several questions, and each would wait the whole time.
    if (owner == None || IsSilentOwner(selection, owner))
        return std::nullopt;
    XDeleteProperty(m_display, m_helper, m_transfer);
    XConvertSelection(m_display, selection, target, m_transfer, m_helper, ServerTime());
    XEvent event;
    SelectionWait wait{m_helper, selection, target};
    if (!WaitForEvent(MatchSelectionNotify, &wait, kConversionWaitMs, event)) {
        log::Warning("clipboard", "the selection's owner did not answer");
        MarkSilentOwner(selection, owner);
        return std::nullopt;
    }
    if (event.xselection.property == None)
        return std::nullopt;
    auto first = ReadAnyProperty(m_display, m_helper, m_transfer, true, mostBytes);
    if (!first)
        return std::nullopt;
    if (first->type != m_atoms->incr) {
        if (type)
            *type = first->type;
        return std::move(first->bytes);
    }
    // INCR: each new value is the next piece; an empty one ends the transfer.
    std::vector<std::uint8_t> data;
    PropertyWait piece{m_helper, m_transfer};
    for (;;) {
        XFlush(m_display);
        if (!WaitForEvent(MatchNewProperty, &piece, kConversionWaitMs, event)) {
            log::Warning("clipboard", "the owner stopped sending its transfer");
            MarkSilentOwner(selection, owner);
            AbandonTransfer();
            return std::nullopt;
        }
        auto next = ReadAnyProperty(m_display, m_helper, m_transfer, true, mostBytes - data.size());
        if (!next)
            continue;
        if (type)
            *type = next->type;
        if (next->bytes.empty())
            return data;
        data.insert(data.end(), next->bytes.begin(), next->bytes.end());
        if (data.size() >= mostBytes) {
            log::Info("clipboard",
                      "a transfer past " + std::to_string(mostBytes) + " bytes is read no further");
            DrainTransfer();
            return data;
        }
    }
}

// Past what the reader takes, the owner's remaining pieces are deleted unread, so that none
// lands in a later conversion; an owner that does not end within the wait is left behind.
void Clipboard::DrainTransfer() {
    const std::uint64_t deadline = NowMs() + kConversionWaitMs;
    PropertyWait piece{m_helper, m_transfer};
    XEvent event;
    for (std::uint64_t now = NowMs(); now < deadline; now = NowMs()) {
        XFlush(m_display);
        if (!WaitForEvent(MatchNewProperty, &piece, static_cast<int>(deadline - now), event))
            break;
        const std::optional<std::size_t> length = PropertyLength(m_display, m_helper, m_transfer);
        XDeleteProperty(m_display, m_helper, m_transfer);
        if (length == std::size_t{0}) {
            XFlush(m_display);
            return;
        }
    }
    log::Warning("clipboard", "the owner did not end its transfer past the read limit");
    AbandonTransfer();
}

// A transfer given up on may still write its pieces: later conversions use a property of their
// own, which it does not know.
void Clipboard::AbandonTransfer() {
    ++m_abandonedTransfers;
    const std::string name = "VELLORA_TRANSFER_" + std::to_string(m_abandonedTransfers);
    m_transfer = XInternAtom(m_display, name.c_str(), False);
}

bool Clipboard::IsSilentOwner(XId selection, XId owner) {
    // Another owner since, or the owner gone, ends the wait for it.
    std::erase_if(m_silentOwners, [&](const SilentOwner& silent) {
        return XGetSelectionOwner(m_display, silent.selection) != silent.owner;
    });
    return std::any_of(m_silentOwners.begin(), m_silentOwners.end(), [&](const SilentOwner& s) {
        return s.selection == selection && s.owner == owner;
    });
}

// An owner that went away while it was asked is not silent: its window's id may soon name another
// program's window.
void Clipboard::MarkSilentOwner(XId selection, XId owner) {
    if (XGetSelectionOwner(m_display, selection) == owner)
        m_silentOwners.push_back({selection, owner});
}

void Clipboard::ForgetSilentOwner(XId window) {
    std::erase_if(m_silentOwners,
                  [&](const SilentOwner& silent) { return silent.owner == window; });
}

// A late answer to a conversion given up on: the owner answers again.
void Clipboard::OnSelectionNotify(const XEvent& event) {
    if (event.xselection.requestor != m_helper)
        return;
    std::erase_if(m_silentOwners, [&](const SilentOwner& silent) {
        return silent.selection == event.xselection.selection;
    });
    if (event.xselection.property != None)
        XDeleteProperty(m_display, m_helper, event.xselection.property);
}

std::optional<std::vector<std::uint8_t>> Clipboard::ReadForeignClipboard(UINT format) {
    // Asked once: an owner that appears between two conversions must not answer only the
    // later, poorer one.
    if (m_ownClipboard || XGetSelectionOwner(m_display, m_atoms->clipboard) == None)
        return std::nullopt;
    if (format == CF_UNICODETEXT) {
        if (auto text = ReadForeignText(m_atoms->clipboard))
            return pixels::Utf16Bytes(*text);
        return std::nullopt;
    }
    if (format == CF_BITMAP) {
        // One byte past the limit tells a picture too large from one that just fits.
        constexpr std::size_t kReadBytes = pictures::kMaxPictureBytes + 1;
        if (auto png = ConvertForeign(m_atoms->clipboard, m_atoms->imagePng, nullptr, kReadBytes);
            png && png->size() < kReadBytes && IsPng(*png))
            return png;
        if (auto bmp = ConvertForeign(m_atoms->clipboard, m_atoms->imageBmp, nullptr, kReadBytes);
            bmp && bmp->size() < kReadBytes)
            return ImageToPng(*bmp);
    }
    return std::nullopt;
}

std::vector<UINT> Clipboard::ForeignClipboardFormats() {
    std::vector<UINT> formats;
    if (m_ownClipboard)
        return formats;
    const auto targets = ForeignTargets(m_atoms->clipboard);
    if (!targets)
        return formats;
    bool text = false;
    bool image = false;
    for (const XId atom : *targets) {
        text = text || IsTextTarget(atom);
        image = image || atom == m_atoms->imagePng || atom == m_atoms->imageBmp;
    }
    if (text)
        formats.push_back(CF_UNICODETEXT);
    if (image)
        formats.push_back(CF_BITMAP);
    return formats;
}

bool Clipboard::HandClipboardToManager() {
    if (!m_ownClipboard)
        return false;
    if (XGetSelectionOwner(m_display, m_atoms->clipboardManager) == None) {
        log::Info("clipboard", "no clipboard manager runs to take the clipboard");
        return false;
    }
    // The manager asks us for every target while we wait, then owns copies of them.
    XConvertSelection(m_display, m_atoms->clipboardManager, m_atoms->saveTargets, m_transfer,
                      m_helper, ServerTime());
    XEvent event;
    SelectionWait wait{m_helper, m_atoms->clipboardManager, m_atoms->saveTargets};
    const bool saved = WaitForEvent(MatchSelectionNotify, &wait, kManagerWaitMs, event) &&
                       event.xselection.property != None;
    // Transfers still in progress finish before we go.
    const std::uint64_t deadline = NowMs() + kManagerWaitMs;
    while (!m_incr.empty() && NowMs() < deadline) {
        auto anything = [](const XEvent&, void*) { return false; };
        WaitForEvent(anything, nullptr, 50, event);
    }
    log::Info("clipboard", saved ? "the clipboard manager took the clipboard"
                                 : "the clipboard manager did not take the clipboard");
    return saved;
}

} // namespace win32::x11
