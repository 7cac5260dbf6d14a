// The wayland driver's clipboard and primary selection: wl_data_device and the primary selection
// protocol, text as UTF-8 with LF line ends, pictures as PNG and BMP files.
#include "platform/drivers/common/ClipboardImages.h"
#include "platform/drivers/common/UriList.h"
#include "platform/drivers/wayland/WaylandDriver.h"
#include "platform/pictures/PictureLimits.h"

#include "primary-selection-unstable-v1-client.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace win32::wayland {
namespace {

using drivers::FromSelection;
using drivers::TextEncoding;

// How long another program may take to hand over what it offers, or to take what we offer.
constexpr int kTransferMs = 2000;

// Text types in the order of preference, with the encoding each stands for.
struct TextType {
    const char* mime;
    TextEncoding encoding;
};
// This one table serves both directions: BestText searches it from the top, ClipboardChanged and
// PrimaryChanged offer each entry, and Serve looks the requested type up in it. A type added here
// is therefore offered and answered without further changes, and its position decides how strongly
// it is preferred when reading.
constexpr TextType kTextTypes[] = {
    {"text/plain;charset=utf-8", TextEncoding::Utf8},
    {"UTF8_STRING", TextEncoding::Utf8},
    {"text/plain", TextEncoding::Utf8OrLatin1},
    {"TEXT", TextEncoding::Utf8OrLatin1},
    {"STRING", TextEncoding::Latin1},
};
constexpr const char* kPng = "image/png";
constexpr const char* kBmp = "image/bmp";

bool Lists(const ForeignOffer& offer, std::string_view mime) {
    return std::find(offer.mimes.begin(), offer.mimes.end(), mime) != offer.mimes.end();
}

// The table's order decides, not the order in which the other program listed its types: an offer
// of STRING followed by UTF8_STRING gives UTF8_STRING. The result points into the static table and
// is null when the offer has no text type.
const TextType* BestText(const ForeignOffer& offer) {
    for (const TextType& type : kTextTypes)
        if (Lists(offer, type.mime))
            return &type;
    return nullptr;
}

// Writes everything to a reader that may be slow, for at most kTransferMs; the fd is closed.
void WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    // Without O_NONBLOCK a full pipe would hold the thread inside write, and the time limit below
    // could never take effect.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    int waited = 0;
    // Only slices in which the pipe stayed full are counted, 40 of 50 ms each before giving up. A
    // reader that keeps taking data may thus need longer than kTransferMs in total.
    while (written < bytes.size() && waited < kTransferMs) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        // EAGAIN means a full pipe and EINTR an interrupted call; both are tried again after the
        // poll. Other errors, such as EPIPE from a closed reader, end the transfer.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        pollfd p{fd, POLLOUT, 0};
        constexpr int kSliceMs = 50;
        if (poll(&p, 1, kSliceMs) == 0)
            waited += kSliceMs;
        // poll reports these flags without being asked for them, so a reader that closed its end
        // is noticed without waiting out the time limit.
        if ((p.revents & (POLLERR | POLLHUP)) != 0)
            break;
    }
    close(fd);
}

// Reads until the writer closes, for at most kTransferMs; nothing when it took longer.
// What the other program writes, up to mostBytes: the rest is left unread.
std::optional<std::vector<std::uint8_t>> ReadAll(int fd, std::size_t mostBytes) {
    std::vector<std::uint8_t> bytes;
    int left = kTransferMs;
    std::uint8_t buffer[65536];
    while (left > 0) {
        // The pipe is in blocking mode, so it is read only after poll has reported something;
        // otherwise a silent writer would hold the thread in read.
        pollfd p{fd, POLLIN, 0};
        constexpr int kSliceMs = 50;
        const int ready = poll(&p, 1, std::min(left, kSliceMs));
        if (ready == 0) {
            // Only idle slices use up the time, so a large transfer that keeps flowing is not cut
            // off by it.
            left -= kSliceMs;
            continue;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // The last piece is cut to the room that is left. With mostBytes at 100000 and full
            // reads of 65536, the second adds 34464 bytes and the limit is met exactly, so the
            // subtraction never goes below zero.
            bytes.insert(bytes.end(), buffer,
                         buffer + std::min<std::size_t>(n, mostBytes - bytes.size()));
            // Reaching the limit counts as success, so a result of exactly mostBytes may be only
            // the start of the data.
            if (bytes.size() == mostBytes) {
                close(fd);
                return bytes;
            }
        } else if (n == 0) {
            // A read of zero bytes means that every write end is closed and the data is complete.
            // The result may be empty, which callers can tell from the missing value returned on
            // failure.
            close(fd);
            return bytes;
        } else if (errno != EINTR && errno != EAGAIN) {
            break;
        }
    }
    // After a timeout or a read error the part already received is dropped, so callers never take
    // it for the whole.
    close(fd);
    return std::nullopt;
}

// The listeners below are registered with the driver itself as their data pointer, which is what
// makes this cast valid.
WaylandDriver& DriverOf(void* data) {
    return *static_cast<WaylandDriver*>(data);
}

// The mime types an offer lists arrive one by one, right after it is introduced.
const wl_data_offer_listener kDataOfferListener = {
    [](void* data, wl_data_offer* offer, const char* mime) {
        DriverOf(data).OnOfferType(offer, mime);
    },
    [](void*, wl_data_offer*, std::uint32_t) {},
    [](void*, wl_data_offer*, std::uint32_t) {},
};

const zwp_primary_selection_offer_v1_listener kPrimaryOfferListener = {
    [](void* data, zwp_primary_selection_offer_v1* offer, const char* mime) {
        DriverOf(data).OnOfferType(offer, mime);
    },
};

// The entries are matched to the protocol's events by position alone: new offer, enter, leave,
// motion, drop, selection. Swapping two with the same signature would still compile and call the
// wrong handler.
const wl_data_device_listener kDataDeviceListener = {
    [](void* data, wl_data_device*, wl_data_offer* offer) {
        // The listener has to be in place before this handler returns, because the events that
        // list the offer's types follow directly.
        wl_data_offer_add_listener(offer, &kDataOfferListener, data);
        DriverOf(data).OnNewOffer(offer);
    },
    [](void* data, wl_data_device*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
       wl_fixed_t y, wl_data_offer* offer) {
        DriverOf(data).OnDragEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y),
                                   offer);
    },
    [](void* data, wl_data_device*) { DriverOf(data).OnDragLeave(); },
    [](void* data, wl_data_device*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        DriverOf(data).OnDragMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_data_device*) { DriverOf(data).OnDrop(); },
    [](void* data, wl_data_device*, wl_data_offer* offer) {
        // A null offer is a normal value here and means that the clipboard is empty.
        DriverOf(data).OnSelection(false, offer);
    },
};

const zwp_primary_selection_device_v1_listener kPrimaryDeviceListener = {
    [](void* data, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
        // Primary offers go into the same m_offers table as clipboard and drag offers, keyed by
        // their address, so type lists are looked up the same way for all three.
        zwp_primary_selection_offer_v1_add_listener(offer, &kPrimaryOfferListener, data);
        DriverOf(data).OnNewOffer(offer);
    },
    [](void* data, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
        DriverOf(data).OnSelection(true, offer);
    },
};

// By position these are target, send, cancelled and three drag events. The driver uses its sources
// only as selections, never to start a drag, so the target and drag entries do nothing.
const wl_data_source_listener kDataSourceListener = {
    [](void*, wl_data_source*, const char*) {},
    [](void* data, wl_data_source*, const char* mime, int32_t fd) {
        // The descriptor now belongs to the driver; WriteAll closes it at the end of Serve.
        DriverOf(data).Serve(false, mime, fd);
    },
    [](void* data, wl_data_source* source) { DriverOf(data).OnSourceCancelled(false, source); },
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*, std::uint32_t) {},
};

const zwp_primary_selection_source_v1_listener kPrimarySourceListener = {
    [](void* data, zwp_primary_selection_source_v1*, const char* mime, int32_t fd) {
        DriverOf(data).Serve(true, mime, fd);
    },
    [](void* data, zwp_primary_selection_source_v1* source) {
        DriverOf(data).OnSourceCancelled(true, source);
    },
};

// Offers are kept as void pointers, so the flag alone tells which protocol object this is. A wrong
// flag would cast to the wrong type.
void DestroyOffer(void* offer, bool primary) {
    if (offer == nullptr)
        return;
    if (primary)
        zwp_primary_selection_offer_v1_destroy(static_cast<zwp_primary_selection_offer_v1*>(offer));
    else
        wl_data_offer_destroy(static_cast<wl_data_offer*>(offer));
}

} // namespace

void WaylandDriver::CreateDataDevices() {
    if (m_seat == nullptr)
        return;
    // Each device is created only when its manager is known and it does not exist yet. The method
    // can therefore be called again as the seat and the managers turn up, without making a device
    // or its listener twice.
    if (m_dataManager != nullptr && m_dataDevice == nullptr) {
        m_dataDevice = wl_data_device_manager_get_data_device(m_dataManager, m_seat);
        wl_data_device_add_listener(m_dataDevice, &kDataDeviceListener, this);
    }
    if (m_primaryManager != nullptr && m_primaryDevice == nullptr) {
        m_primaryDevice =
            zwp_primary_selection_device_manager_v1_get_device(m_primaryManager, m_seat);
        zwp_primary_selection_device_v1_add_listener(m_primaryDevice, &kPrimaryDeviceListener,
                                                     this);
    }
}

void WaylandDriver::OnNewOffer(void* offer) {
    // Assigning an empty entry matters because the address of a destroyed offer can be used again;
    // types listed by the old one must not carry over.
    m_offers[offer] = {};
}

void WaylandDriver::OnOfferType(void* offer, const char* mime) {
    m_offers[offer].mimes.emplace_back(mime);
}

// Fits clipboard and drag offers only, as it destroys a wl_data_offer; primary offers go through
// DestroyOffer.
void WaylandDriver::DropOffer(void* offer) {
    if (offer == nullptr)
        return;
    m_offers.erase(offer);
    wl_data_offer_destroy(static_cast<wl_data_offer*>(offer));
}

void WaylandDriver::OnSelection(bool primary, void* offer) {
    void*& current = primary ? m_primaryOffer : m_clipboardOffer;
    // When the same offer is announced again it stays alive, since destroying it would leave
    // current pointing to a freed object. Otherwise the former offer and its type list go
    // together.
    if (current != offer) {
        m_offers.erase(current);
        DestroyOffer(current, primary);
    }
    current = offer;
}

void WaylandDriver::ClipboardChanged() {
    if (m_dataManager == nullptr || m_dataDevice == nullptr)
        return;
    const std::vector<UINT> formats = host::ClipboardFormats();
    // The old source is set aside and destroyed only after the new one has been made the
    // selection. Destroying it first would leave the clipboard without an owner in between.
    wl_data_source* previous = std::exchange(m_clipboardSource, nullptr);
    const bool text = std::find(formats.begin(), formats.end(), CF_UNICODETEXT) != formats.end();
    const bool picture = std::find(formats.begin(), formats.end(), CF_BITMAP) != formats.end();
    if (text || picture) {
        m_clipboardSource = wl_data_device_manager_create_data_source(m_dataManager);
        wl_data_source_add_listener(m_clipboardSource, &kDataSourceListener, this);
        if (text)
            for (const TextType& type : kTextTypes)
                wl_data_source_offer(m_clipboardSource, type.mime);
        // The host keeps one picture; the second type is offered too because Serve can convert to
        // it on request.
        if (picture) {
            wl_data_source_offer(m_clipboardSource, kPng);
            wl_data_source_offer(m_clipboardSource, kBmp);
        }
    }
    // With neither text nor picture the source is still null here, and setting a null source
    // clears the selection. The serial ties the request to user input, without which a compositor
    // may ignore it.
    wl_data_device_set_selection(m_dataDevice, m_clipboardSource, m_inputSerial);
    if (previous != nullptr)
        wl_data_source_destroy(previous);
    // Requests are only buffered until a flush, so other programs might not learn of the change
    // until something else sends it.
    wl_display_flush(m_display);
}

void WaylandDriver::PrimaryChanged(bool owned) {
    if (m_primaryManager == nullptr || m_primaryDevice == nullptr)
        return;
    // The order is the same as in ClipboardChanged: the new source, or null when nothing is owned,
    // is set before the old one is destroyed. Only text types are offered here.
    zwp_primary_selection_source_v1* previous = std::exchange(m_primarySource, nullptr);
    if (owned) {
        m_primarySource = zwp_primary_selection_device_manager_v1_create_source(m_primaryManager);
        zwp_primary_selection_source_v1_add_listener(m_primarySource, &kPrimarySourceListener,
                                                     this);
        for (const TextType& type : kTextTypes)
            zwp_primary_selection_source_v1_offer(m_primarySource, type.mime);
    }
    zwp_primary_selection_device_v1_set_selection(m_primaryDevice, m_primarySource, m_inputSerial);
    if (previous != nullptr)
        zwp_primary_selection_source_v1_destroy(previous);
    wl_display_flush(m_display);
}

void WaylandDriver::Serve(bool primary, const char* mime, int fd) {
    const std::string_view type(mime);
    std::optional<std::vector<std::uint8_t>> data;
    const auto text = std::find_if(std::begin(kTextTypes), std::end(kTextTypes),
                                   [type](const TextType& t) { return t.mime == type; });
    // The entry found also fixes the encoding: only STRING is sent as Latin-1. The types marked
    // Utf8OrLatin1 go out as UTF-8; that mark leaves a choice only when reading.
    if (text != std::end(kTextTypes)) {
        std::optional<std::u16string> value;
        if (primary) {
            value = host::PrimaryText();
        } else if (auto units = host::ClipboardData(CF_UNICODETEXT)) {
            value = pixels::Utf16Text(*units);
        }
        if (value) {
            const std::string bytes = text->encoding == TextEncoding::Latin1
                                          ? drivers::ToSelectionLatin1(*value)
                                          : drivers::ToSelectionUtf8(*value);
            data.emplace(bytes.begin(), bytes.end());
        }
    } else if (!primary && type == kPng) {
        // CF_BITMAP data is held as a PNG file, so it can be sent unchanged for this type and has
        // to be converted only for the BMP one.
        data = host::ClipboardData(CF_BITMAP);
    } else if (!primary && type == kBmp) {
        if (auto png = host::ClipboardData(CF_BITMAP))
            data = drivers::PngToBmp(*png);
    }
    // A reader that has gone away must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // This runs even without data, for an unknown type or an emptied clipboard: WriteAll then
    // writes nothing and closes the descriptor, so the reader sees the end at once instead of
    // waiting.
    WriteAll(fd, data.value_or(std::vector<std::uint8_t>{}));
}

void WaylandDriver::OnSourceCancelled(bool primary, void* source) {
    if (primary) {
        zwp_primary_selection_source_v1_destroy(
            static_cast<zwp_primary_selection_source_v1*>(source));
        // Only the loss of the current source is reported to the host; a source that has already
        // been replaced is just freed. After the destroy call the pointer is compared but no
        // longer followed.
        if (source == m_primarySource) {
            m_primarySource = nullptr;
            Hand([] { host::PrimaryTakenOutside(); });
        }
    } else {
        wl_data_source_destroy(static_cast<wl_data_source*>(source));
        if (source == m_clipboardSource) {
            // While this pointer is set, ReadForeignClipboard and ForeignClipboardFormats report
            // nothing, so it must be cleared for the new owner's content to become readable.
            m_clipboardSource = nullptr;
            Hand([] { host::ClipboardTakenOutside(); });
        }
    }
}

std::optional<std::vector<std::uint8_t>> WaylandDriver::Receive(bool primary, const char* mime,
                                                                std::size_t mostBytes) {
    // Picks the current offer of the chosen selection. Drags call the other overload directly,
    // since their offer is neither of the two.
    return Receive(primary ? m_primaryOffer : m_clipboardOffer, primary, mime, mostBytes);
}

std::optional<std::vector<std::uint8_t>>
WaylandDriver::Receive(void* offer, bool primary, const char* mime, std::size_t mostBytes) {
    int fds[2];
    // O_CLOEXEC keeps both ends out of programs started meanwhile; an inherited write end would
    // hold the pipe open and hide the end of the data.
    if (offer == nullptr || pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    if (primary)
        zwp_primary_selection_offer_v1_receive(static_cast<zwp_primary_selection_offer_v1*>(offer),
                                               mime, fds[1]);
    else
        wl_data_offer_receive(static_cast<wl_data_offer*>(offer), mime, fds[1]);
    // The request must leave our buffer before reading starts. Otherwise the other program would
    // never be asked, and ReadAll would wait out its time for nothing.
    wl_display_flush(m_display);
    // Our own copy of the write end has to go, or read would never report the end of the data,
    // even after the other program is done.
    close(fds[1]);
    return ReadAll(fds[0], mostBytes);
}

// A drag over our windows: its files are taken where the window accepts them (WS_EX_ACCEPTFILES),
// as a copy; any other drag is refused.
void WaylandDriver::OnDragEnter(std::uint32_t serial, wl_surface* surface, double x, double y,
                                wl_data_offer* offer) {
    // Clears what an earlier drag may have left and frees its offer before the new one is stored.
    OnDragLeave();
    m_dragOffer = offer;
    m_dragWindow = FindBySurface(surface);
    const auto listed = m_offers.find(offer);
    const std::optional<WindowDesc> desc =
        m_dragWindow != nullptr ? host::DescribeWindow(m_dragWindow->hwnd) : std::nullopt;
    // All of these must hold: the surface belongs to one of our windows, the host can describe
    // that window, it accepts files, and the offer lists URIs. OnDrop relies on this result and
    // does not test again.
    m_dragAccepted = desc && (desc->exStyle & WS_EX_ACCEPTFILES) != 0 && listed != m_offers.end() &&
                     Lists(listed->second, drivers::kUriListType);
    // A null type tells the source that a drop here would not be taken.
    wl_data_offer_accept(offer, serial, m_dragAccepted ? drivers::kUriListType : nullptr);
    // Older versions of the offer object lack this request, and sending it to them would be a
    // protocol error.
    if (wl_data_offer_get_version(offer) >= WL_DATA_OFFER_SET_ACTIONS_SINCE_VERSION) {
        const std::uint32_t actions = m_dragAccepted ? WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY
                                                     : WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE;
        wl_data_offer_set_actions(offer, actions, actions);
    }
    // The enter event carries a position of its own; without this call a drop that follows with no
    // motion would use the point of an earlier drag.
    OnDragMotion(x, y);
}

void WaylandDriver::OnDragMotion(double x, double y) {
    if (m_dragWindow != nullptr)
        m_dropPoint = ToScreen(*m_dragWindow, x, y);
}

void WaylandDriver::OnDragLeave() {
    // The member is cleared in the same step as the offer is dropped, so calling this again, as
    // both OnDragEnter and OnDrop do, cannot destroy it twice.
    if (m_dragOffer != nullptr)
        DropOffer(std::exchange(m_dragOffer, nullptr));
    m_dragWindow = nullptr;
    m_dragAccepted = false;
}

void WaylandDriver::OnDrop() {
    std::vector<std::u16string> paths;
    if (m_dragOffer != nullptr && m_dragAccepted) {
        // The list has to be read while the offer still exists, so before OnDragLeave below
        // destroys it; finish also needs the living offer.
        if (const auto list =
                Receive(m_dragOffer, false, drivers::kUriListType, kMostForeignTextBytes))
            paths = drivers::PathsOfUriList(
                std::string_view(reinterpret_cast<const char*>(list->data()), list->size()));
        if (wl_data_offer_get_version(m_dragOffer) >= WL_DATA_OFFER_FINISH_SINCE_VERSION)
            wl_data_offer_finish(m_dragOffer);
    }
    // Window and point are copied before OnDragLeave clears the drag. The task handed over below
    // carries these values, so a later drag cannot change where the files land.
    const HWND target = m_dragWindow != nullptr ? m_dragWindow->hwnd : nullptr;
    const POINT at = m_dropPoint;
    OnDragLeave();
    wl_display_flush(m_display);
    if (!paths.empty())
        Hand([target, at, paths = std::move(paths)]() mutable {
            host::FilesDropped(target, std::move(paths), at);
        });
}

std::optional<std::u16string> WaylandDriver::ReadForeignText(bool primary) {
    // The offer is looked up by address; an empty selection has a null pointer, for which no types
    // were ever recorded, and so gives nothing.
    const auto offer = m_offers.find(primary ? m_primaryOffer : m_clipboardOffer);
    if (offer == m_offers.end())
        return std::nullopt;
    const TextType* type = BestText(offer->second);
    if (type == nullptr)
        return std::nullopt;
    const auto bytes = Receive(primary, type->mime, kMostForeignTextBytes);
    if (!bytes)
        return std::nullopt;
    return FromSelection(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        type->encoding);
}

std::optional<std::vector<std::uint8_t>> WaylandDriver::ReadForeignClipboard(UINT format) {
    // While our own source is the selection, the host already has the content; reading it here
    // would only request it from our own Serve.
    if (m_clipboardSource != nullptr)
        return std::nullopt;
    if (format == CF_UNICODETEXT) {
        if (auto text = ReadForeignText(false))
            return pixels::Utf16Bytes(*text);
        return std::nullopt;
    }
    const auto offer = m_offers.find(m_clipboardOffer);
    if (format != CF_BITMAP || offer == m_offers.end())
        return std::nullopt;
    // One byte past the pictures' limit: a picture that large is then refused, not cut.
    constexpr std::size_t kReadBytes = pictures::kMaxPictureBytes + 1;
    // PNG comes first because it is passed on without conversion. The content is checked, not just
    // the announced type: if the transfer fails or the bytes are no PNG, the BMP is tried next.
    if (Lists(offer->second, kPng))
        if (auto png = Receive(false, kPng, kReadBytes); png && drivers::IsPng(*png))
            return png;
    // The BMP is turned into PNG, so callers get the same form for CF_BITMAP by either route.
    if (Lists(offer->second, kBmp))
        if (auto bmp = Receive(false, kBmp, kReadBytes))
            return drivers::ImageToPng(*bmp);
    return std::nullopt;
}

std::vector<UINT> WaylandDriver::ForeignClipboardFormats() {
    std::vector<UINT> formats;
    const auto offer = m_offers.find(m_clipboardOffer);
    if (m_clipboardSource != nullptr || offer == m_offers.end())
        return formats;
    // The formats are derived from the listed types alone and no data is transferred. A format
    // named here can therefore still yield nothing when it is read.
    if (BestText(offer->second) != nullptr)
        formats.push_back(CF_UNICODETEXT);
    if (Lists(offer->second, kPng) || Lists(offer->second, kBmp))
        formats.push_back(CF_BITMAP);
    return formats;
}

std::optional<std::u16string> WaylandDriver::ReadForeignPrimary() {
    // As with the clipboard, a selection that we own ourselves is not foreign, and the host can
    // answer for it directly.
    if (m_primarySource != nullptr)
        return std::nullopt;
    return ReadForeignText(true);
}

} // namespace win32::wayland
