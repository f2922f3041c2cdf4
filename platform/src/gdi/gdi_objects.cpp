// The object table: handles, the live objects behind them and their counts,
// the stock objects, selection into DCs and deletion.
#include "core/api_boundary.h"
#include "gdi/gdi_objects.h"

#include "gdi/drawing.h"

#include <win32_layer/gdi_stats.h>

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace w32layer::gdi {

namespace {

// A handle is (uses << kSlotBits) | (slot + 1): never null, and a slot's
// next object gets another handle than its last.
constexpr unsigned kSlotBits = 20;
// The low 20 bits hold slot + 1. The mask also caps the table: AdoptObject stops at kSlotMask
// slots, so the highest index plus one still fits without spilling into the use count.
constexpr std::uintptr_t kSlotMask = (std::uintptr_t{1} << kSlotBits) - 1;
// 2047 fills 11 bits, and 11 + 20 = 31, so the largest handle is 0x7FFFFFFF.
constexpr std::uint32_t kMostUses = 2047;  // the handle fits 31 bits

// A slot outlives its objects. `uses` stays when the object goes, which is what makes the next
// handle differ.
struct Slot {
    std::unique_ptr<Object> object;
    std::uint32_t uses = 0;
};

struct Registry {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;  // empty slots, the last freed taken first
    GdiObjectCounts counts;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Picks the count an object belongs to, or nullptr for stock objects, which are not counted.
// AdoptObject and Destroy both ask, so `stock`, `window` and `resource` must be set before
// adoption and stay as they are; otherwise one count goes up and another goes down.
int* CounterFor(GdiObjectCounts& counts, const Object& object) {
    if (object.stock) {
        return nullptr;
    }
    switch (object.kind) {
        case Kind::Dc:
            return static_cast<const Dc&>(object).window ? &counts.windowDCs : &counts.memoryDCs;
        case Kind::Bitmap:
            return static_cast<const Bitmap&>(object).resource ? &counts.resourceBitmaps
                                                               : &counts.bitmaps;
        case Kind::Brush:
            return &counts.brushes;
        case Kind::Pen:
            return &counts.pens;
        case Kind::Font:
            return &counts.fonts;
    }
    return nullptr;
}

// Freed object memory by size, a few blocks of each: the sizes are those of
// the five kinds, and a frame frees what the next one makes.
struct FreeBlocks {
    // Zero marks an entry no size has claimed yet.
    std::size_t size = 0;
    std::array<void*, 8> blocks{};
    std::size_t count = 0;
};
std::array<FreeBlocks, 8> g_freeBlocks;

// Finds the entry for a size, claiming the first unclaimed one if there is none. Entries fill from
// the front and are never unclaimed, so reaching a zero size proves the size is new. Once all
// eight are taken, a further size gets nullptr and goes to the plain heap.
FreeBlocks* BlocksOf(std::size_t size) {
    for (FreeBlocks& blocks : g_freeBlocks) {
        if (blocks.size == size || blocks.size == 0) {
            blocks.size = size;
            return &blocks;
        }
    }
    return nullptr;
}

}  // namespace

// Under AddressSanitizer every object gets fresh memory, so a stale one is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif

void* Object::operator new(std::size_t size) {
    FreeBlocks* blocks = kKeepBlocks ? BlocksOf(size) : nullptr;
    if (blocks != nullptr && blocks->count > 0) {
        return blocks->blocks[--blocks->count];
    }
    return ::operator new(size);
}

// `size` must be the one operator new was given, or the block lands in the wrong entry. Object's
// virtual destructor ensures this, even when deleting through an Object pointer. A ninth spare
// block of one size goes back to the heap.
void Object::operator delete(void* memory, std::size_t size) {
    FreeBlocks* blocks = kKeepBlocks ? BlocksOf(size) : nullptr;
    if (blocks != nullptr && blocks->count < blocks->blocks.size()) {
        blocks->blocks[blocks->count++] = memory;
        return;
    }
    ::operator delete(memory, size);
}

Object* AdoptObject(std::unique_ptr<Object> object) {
    Registry& registry = TheRegistry();
    // Room first (it may fail), then the object, then the count.
    std::uint32_t index = 0;
    if (!registry.free.empty()) {
        index = registry.free.back();
        registry.free.pop_back();
    } else {
        if (registry.slots.size() >= kSlotMask) {
            throw std::bad_alloc();
        }
        // The free list can now hold every slot, including the one about to be added. If this or
        // the next line throws, no slot has been taken and the unique_ptr frees the object.
        registry.free.reserve(registry.slots.size() + 1);  // so Destroy never allocates
        registry.slots.emplace_back();
        index = static_cast<std::uint32_t>(registry.slots.size() - 1);
    }
    Slot& slot = registry.slots[index];
    // Runs 1 to 2047 and then returns to 1 (2047 % 2047 + 1), never 0. The first object in slot 0
    // is named 0x100001, the next one there 0x200001.
    slot.uses = slot.uses % kMostUses + 1;
    Object* raw = object.get();
    raw->name = (static_cast<std::uintptr_t>(slot.uses) << kSlotBits) | (index + 1);
    slot.object = std::move(object);
    if (int* counter = CounterFor(registry.counts, *raw)) {
        ++*counter;
    }
    return raw;
}

// Null has slot bits of 0 and is refused at once. The whole name is compared, not just the slot:
// after slot 0 is reused, 0x100001 still leads to it, but the object there is named 0x200001, so
// the result is nullptr.
Object* Find(const void* handle) {
    const auto name = reinterpret_cast<std::uintptr_t>(handle);
    const std::uintptr_t slot = name & kSlotMask;
    Registry& registry = TheRegistry();
    if (slot == 0 || slot > registry.slots.size()) {
        return nullptr;
    }
    Object* object = registry.slots[slot - 1].object.get();
    return object != nullptr && object->name == name ? object : nullptr;
}

// Does not look at `selections`: the caller must know that no DC still holds the object, as
// DeleteObject checks. Null and stock objects are left alone.
void Destroy(Object* object) {
    if (object == nullptr || object->stock) {
        return;
    }
    Registry& registry = TheRegistry();
    if (int* counter = CounterFor(registry.counts, *object)) {
        --*counter;
    }
    const auto index = static_cast<std::uint32_t>((object->name & kSlotMask) - 1);
    // Out of the table before it is freed: its destructor may make or free objects.
    std::unique_ptr<Object> gone = std::move(registry.slots[index].object);
    // Cannot allocate, thanks to the reserve in AdoptObject. The slot is already empty here, so an
    // object made during the destructor may take it.
    registry.free.push_back(index);
    // The pixel store is offered for reuse before the bitmap dies at the end of this scope.
    if (gone->kind == Kind::Bitmap) {
        KeepStore(std::move(static_cast<Bitmap&>(*gone).store));
    }
}

// Makes each stock object on first request and keeps it from then on. If making one throws, its
// entry stays null and the next request tries again. An index out of range, or one with no case
// below, gives nullptr.
Object* Stock(int index) {
    static std::array<Object*, DC_PEN + 1> objects{};
    if (index < 0 || index > DC_PEN) {
        return nullptr;
    }
    Object*& slot = objects[static_cast<std::size_t>(index)];
    if (slot != nullptr) {
        return slot;
    }
    switch (index) {
        case WHITE_BRUSH:
            slot = MakeStockBrush(RGB(255, 255, 255), false);
            break;
        case LTGRAY_BRUSH:
            slot = MakeStockBrush(RGB(192, 192, 192), false);
            break;
        case GRAY_BRUSH:
            slot = MakeStockBrush(RGB(128, 128, 128), false);
            break;
        case DKGRAY_BRUSH:
            slot = MakeStockBrush(RGB(64, 64, 64), false);
            break;
        case BLACK_BRUSH:
            slot = MakeStockBrush(RGB(0, 0, 0), false);
            break;
        case NULL_BRUSH:
            slot = MakeStockBrush(RGB(0, 0, 0), true);
            break;
        case WHITE_PEN:
            slot = MakeStockPen(RGB(255, 255, 255), false);
            break;
        case BLACK_PEN:
            slot = MakeStockPen(RGB(0, 0, 0), false);
            break;
        case NULL_PEN:
            slot = MakeStockPen(RGB(0, 0, 0), true);
            break;
        // These share a look but not an object: each index has its own entry and so its own
        // handle.
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            slot = MakeStockFont(true);
            break;
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
        case DEFAULT_GUI_FONT:
            slot = MakeStockFont(false);
            break;
        default:
            break;
    }
    return slot;
}

namespace {

// Points a DC's slot at another object and moves the selection count along. Selecting the same
// object again takes one off and puts it back. A count reaching zero frees nothing; it only lets
// DeleteObject succeed.
template <class T>
void Hold(T*& slot, T* object) {
    if (slot != nullptr) {
        --slot->selections;
    }
    slot = object;
    if (object != nullptr) {
        ++object->selections;
    }
}

}  // namespace

void SetDefaults(Dc& dc) {
    // Stock objects are made on first use, which may fail: all of them before any is held.
    auto* brush = static_cast<Brush*>(Stock(WHITE_BRUSH));
    auto* pen = static_cast<Pen*>(Stock(BLACK_PEN));
    auto* font = static_cast<Font*>(Stock(SYSTEM_FONT));
    Bitmap* bitmap = dc.window ? nullptr : DefaultBitmap();
    Hold(dc.brush, brush);
    Hold(dc.pen, pen);
    Hold(dc.font, font);
    // A window DC keeps a null bitmap, which Select and GetCurrentObject rely on.
    if (!dc.window) {
        Hold(dc.bitmap, bitmap);
    }
    dc.bkColor = RGB(255, 255, 255);
    dc.textColor = RGB(0, 0, 0);
    dc.bkMode = OPAQUE;
    dc.position = POINT{0, 0};
}

// The type is spelled out because it cannot be deduced from nullptr. Slots end up null, so a
// second call changes nothing.
void ReleaseSelections(Dc& dc) {
    Hold<Bitmap>(dc.bitmap, nullptr);
    Hold<Brush>(dc.brush, nullptr);
    Hold<Pen>(dc.pen, nullptr);
    Hold<Font>(dc.font, nullptr);
}

namespace {

// Returns the handle of what was selected before, so the caller can put it back, or null when
// refused. The previous pointer is read before Hold overwrites it.
HGDIOBJ Select(Dc& dc, Object& object) {
    switch (object.kind) {
        case Kind::Bitmap: {
            auto& bitmap = static_cast<Bitmap&>(object);
            if (dc.window) {
                return nullptr;
            }
            // Must come before the check below: this DC's own hold already makes the count 1, and
            // reselecting the bitmap would be refused.
            if (dc.bitmap == &bitmap) {
                return HandleOf(&bitmap);
            }
            // One DC at a time; only the shared default may be in many.
            if (bitmap.selections > 0 && !bitmap.stock) {
                return nullptr;
            }
            Bitmap* previous = dc.bitmap;
            Hold(dc.bitmap, &bitmap);
            return HandleOf(previous);
        }
        case Kind::Brush: {
            Brush* previous = dc.brush;
            Hold(dc.brush, &static_cast<Brush&>(object));
            return HandleOf(previous);
        }
        case Kind::Pen: {
            Pen* previous = dc.pen;
            Hold(dc.pen, &static_cast<Pen&>(object));
            return HandleOf(previous);
        }
        case Kind::Font: {
            Font* previous = dc.font;
            Hold(dc.font, &static_cast<Font&>(object));
            return HandleOf(previous);
        }
        case Kind::Dc:
            break;
    }
    return nullptr;
}

}  // namespace

}  // namespace w32layer::gdi

namespace w32layer {

GdiObjectCounts LiveGdiObjects() {
    return gdi::TheRegistry().counts;
}

// Empties the caches but leaves live objects and their handles valid. Block entries keep their
// size, so they fill again as objects are freed.
void GiveBackKeptMemory() {
    for (gdi::FreeBlocks& blocks : gdi::g_freeBlocks) {
        while (blocks.count > 0) {
            ::operator delete(blocks.blocks[--blocks.count], blocks.size);
        }
    }
    gdi::ForgetSpareStore();
    gdi::DropKeptList();
    // Only the resampled copies go; the pixels they were made from stay.
    for (gdi::Slot& slot : gdi::TheRegistry().slots) {
        if (slot.object != nullptr && slot.object->kind == gdi::Kind::Bitmap) {
            if (auto& store = static_cast<gdi::Bitmap&>(*slot.object).store; store != nullptr) {
                store->resampled.reset();
            }
        }
    }
}

}  // namespace w32layer

using namespace w32layer::gdi;
using w32layer::core::Guarded;

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ handle) {
    Dc* dc = FindDc(hdc);
    Object* object = Find(handle);
    if (dc == nullptr || object == nullptr) {
        return nullptr;
    }
    return Select(*dc, *object);
}

// A stock object ignores deletion; an object still selected into a DC is kept
// and the call fails, so no DC is left pointing at freed memory.
BOOL WINAPI DeleteObject(HGDIOBJ handle) {
    Object* object = Find(handle);
    if (object == nullptr || object->kind == Kind::Dc) {
        return FALSE;
    }
    // Comes before the selection check, since stock objects are usually held by some DC and
    // deleting one still reports success.
    if (object->stock) {
        return TRUE;
    }
    if (object->selections > 0) {
        return FALSE;
    }
    Destroy(object);
    return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int index) {
    return Guarded<HGDIOBJ>(nullptr, [&]() -> HGDIOBJ { return HandleOf(Stock(index)); });
}

// Only reports the selection; no count changes. Asking a window DC for its bitmap gives null.
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr) {
        return nullptr;
    }
    switch (type) {
        case OBJ_PEN:
            return HandleOf(dc->pen);
        case OBJ_BRUSH:
            return HandleOf(dc->brush);
        case OBJ_FONT:
            return HandleOf(dc->font);
        case OBJ_BITMAP:
            return HandleOf(dc->bitmap);
        default:
            return nullptr;
    }
}
