// The GDI handle table: generations refuse stale handles; stock objects live for the process.
#include "platform/core/GdiObjects.h"

#include <array>

namespace win32::gdi {
namespace {

// Keeps GDI objects in one process-wide vector of slots and hands out handles that encode a slot
// index and a generation instead of a pointer. Inserting reuses a freed slot or appends one; a
// lookup decodes the handle and succeeds only while the slot is occupied and its generation
// matches. Erasing empties the slot, advances its generation and queues it for reuse. Stock
// objects share the table but bypass the quota and the live count, and DeleteObject leaves them in
// place.
static_assert(sizeof(std::uintptr_t) == 8, "handles pack a generation into the upper half");

// Low half of a handle: a tag byte (so that window or other handles are not taken for ours)
// and the slot index + 1. Upper half: the slot's generation.
constexpr std::uintptr_t kTag = 0x6Dull << 24;
constexpr std::uintptr_t kTagMask = 0xFFull << 24;
constexpr std::uintptr_t kIndexMask = 0xFFFFFF;

// A null object marks a free slot. The generation outlives the object, so the next occupant gets a
// different handle.
struct Slot {
    std::uint32_t generation = 1;
    std::unique_ptr<Object> object;
};

struct Table {
    // Handles carry indexes into this vector, so slots are emptied but never removed or moved to
    // another index.
    std::vector<Slot> slots;
    std::vector<std::size_t> freeSlots;
    int live = 0; // objects that are not stock
};

// The system's default quota of GDI objects per process: a leak ends in failures, as there.
constexpr int kQuota = 10000;

Table& GetTable() {
    static Table table;
    return table;
}

// Slot 0 with generation 1 gives 0x000000016D000001. Adding 1 to the index keeps the low 24 bits
// of a real handle from being zero.
HGDIOBJ MakeHandle(std::size_t index, std::uint32_t generation) {
    return reinterpret_cast<HGDIOBJ>((static_cast<std::uintptr_t>(generation) << 32) | kTag |
                                     (index + 1));
}

// A null or foreign value fails the tag test before the table is touched. Once the first object in
// slot 0 is erased, its handle still says generation 1 while the slot says 2, so it is refused
// even after the slot is reused.
std::optional<std::size_t> SlotOf(HGDIOBJ handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if ((value & kTagMask) != kTag || (value & kIndexMask) == 0)
        return std::nullopt;
    const std::size_t index = (value & kIndexMask) - 1;
    Table& table = GetTable();
    if (index >= table.slots.size() || !table.slots[index].object ||
        table.slots[index].generation != static_cast<std::uint32_t>(value >> 32))
        return std::nullopt;
    return index;
}

// Sizes the cache in GetStockObject; indexes in this range that MakeStock does not handle yield
// null.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

HGDIOBJ MakeStock(int index) {
    switch (index) {
    case WHITE_BRUSH:
        return InsertObject(Brush{RGB(255, 255, 255), false}, true);
    case 1: // LTGRAY_BRUSH
        return InsertObject(Brush{RGB(192, 192, 192), false}, true);
    case 2: // GRAY_BRUSH
        return InsertObject(Brush{RGB(128, 128, 128), false}, true);
    case 3: // DKGRAY_BRUSH
        return InsertObject(Brush{RGB(64, 64, 64), false}, true);
    case BLACK_BRUSH:
        return InsertObject(Brush{RGB(0, 0, 0), false}, true);
    case NULL_BRUSH:
        // The hollow flag distinguishes this brush from the black one, whose colour is also 0.
        return InsertObject(Brush{0, true}, true);
    case DEFAULT_GUI_FONT:
        return InsertObject(Font{}, true);
    default:
        return nullptr;
    }
}

} // namespace

PixelMemory AllocatePixels(std::size_t size, bool zeroed) {
    // malloc(0) may return null, so one byte is requested and null can only mean failure.
    const std::size_t bytes = size == 0 ? 1 : size;
    return PixelMemory(
        static_cast<std::uint8_t*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes)));
}

HGDIOBJ InsertObject(ObjectData data, bool stock) {
    Table& table = GetTable();
    // With 9,999 live objects one more is accepted; at 10,000 the call fails.
    if (!stock && table.live >= kQuota) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::size_t index;
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        // The largest index + 1 must still fit in the 24 index bits of the handle.
        if (table.slots.size() >= kIndexMask)
            return nullptr;
        index = table.slots.size();
        table.slots.emplace_back();
    }
    Slot& slot = table.slots[index];
    // Each object has its own heap allocation, so pointers from FindObject survive growth of the
    // slot vector. They end with EraseObject.
    slot.object = std::make_unique<Object>(Object{std::move(data), stock});
    if (!stock)
        ++table.live;
    return MakeHandle(index, slot.generation);
}

Object* FindObject(HGDIOBJ handle) {
    const auto index = SlotOf(handle);
    return index ? GetTable().slots[*index].object.get() : nullptr;
}

// Erasing a stale handle does nothing, so a slot cannot be queued for reuse twice.
void EraseObject(HGDIOBJ handle) {
    const auto index = SlotOf(handle);
    if (!index)
        return;
    Table& table = GetTable();
    Slot& slot = table.slots[*index];
    if (!slot.object->stock)
        --table.live;
    slot.object.reset();
    // Generation 0 never appears in a handle, so a wrapped counter cannot revive an old one.
    if (++slot.generation == 0)
        slot.generation = 1;
    table.freeSlots.push_back(*index);
}

HGDIOBJ DefaultBitmap() {
    static const HGDIOBJ bitmap = [] {
        Bitmap b;
        b.width = 1;
        b.height = 1;
        b.stride = 4;
        b.bits = AllocatePixels(4);
        return InsertObject(std::move(b), true);
    }();
    return bitmap;
}

LiveObjects CountLiveObjects() {
    LiveObjects live;
    for (const Slot& slot : GetTable().slots) {
        if (!slot.object || slot.object->stock)
            continue;
        // Fonts match no branch and are left out of the counts.
        std::visit(
            [&](const auto& data) {
                using T = std::decay_t<decltype(data)>;
                if constexpr (std::is_same_v<T, Bitmap>)
                    ++live.bitmaps;
                else if constexpr (std::is_same_v<T, Dc>)
                    ++live.dcs;
                else if constexpr (std::is_same_v<T, Region>)
                    ++live.regions;
                else if constexpr (std::is_same_v<T, Brush>)
                    ++live.brushes;
            },
            slot.object->data);
    }
    return live;
}

} // namespace win32::gdi

namespace win32 {

HGDIOBJ GetStockObject(int index) {
    static std::array<HGDIOBJ, gdi::kStockCount> stock{};
    if (index < 0 || index >= gdi::kStockCount)
        return nullptr;
    // Stock objects are made on first request and cached, so repeated calls return the same
    // handle.
    if (!stock[index])
        stock[index] = gdi::MakeStock(index);
    return stock[index];
}

DWORD GetObjectType(HGDIOBJ object) {
    const gdi::Object* found = gdi::FindObject(object);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return std::visit(
        [](const auto& data) -> DWORD {
            using T = std::decay_t<decltype(data)>;
            if constexpr (std::is_same_v<T, gdi::Bitmap>)
                return OBJ_BITMAP;
            else if constexpr (std::is_same_v<T, gdi::Dc>)
                return data.window ? OBJ_DC : OBJ_MEMDC;
            else if constexpr (std::is_same_v<T, gdi::Region>)
                return OBJ_REGION;
            else if constexpr (std::is_same_v<T, gdi::Brush>)
                return OBJ_BRUSH;
            else
                return OBJ_FONT;
        },
        found->data);
}

BOOL DeleteObject(HGDIOBJ object) {
    gdi::Object* found = gdi::FindObject(object);
    if (!found || std::holds_alternative<gdi::Dc>(found->data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Tested before the selection check, so deleting the default bitmap reports success even while
    // a DC holds it.
    if (found->stock)
        return TRUE;
    // A DC still draws into a selected bitmap: the system refuses to delete it.
    if (const auto* bitmap = std::get_if<gdi::Bitmap>(&found->data); bitmap && bitmap->selectedInto)
        return FALSE;
    gdi::EraseObject(object);
    return TRUE;
}

} // namespace win32
