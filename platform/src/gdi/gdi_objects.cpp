// Live-object registry, stock objects, selection and deletion.
#include "core/api_boundary.h"
#include "gdi/gdi_objects.h"

#include "fonts/font_face.h"
#include "gdi/drawing.h"
#include "shared/say_once.h"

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
constexpr std::uintptr_t kSlotMask = (std::uintptr_t{1} << kSlotBits) - 1;
constexpr std::uint32_t kMostUses = 2047;  // the handle fits 31 bits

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

Object* MakeStockBrush(COLORREF color, bool hollow) {
    auto brush = std::make_unique<Brush>();
    brush->stock = true;
    brush->color = color;
    brush->hollow = hollow;
    return AdoptObject(std::move(brush));
}

Object* MakeStockPen(COLORREF color, bool hollow) {
    auto pen = std::make_unique<Pen>();
    pen->stock = true;
    pen->color = color;
    pen->hollow = hollow;
    return AdoptObject(std::move(pen));
}

// Stock fonts open their face on first use (FaceOf): the System font sits in
// every new DC, and fontconfig need not start for a program that never writes
// with it. It is a bold sans-serif with a 16-pixel cell, like Windows' at 96 DPI.
Object* MakeStockFont(bool fixed) {
    auto font = std::make_unique<Font>();
    font->stock = true;
    font->unopened = std::make_unique<fonts::FontRequest>();
    font->unopened->family = fixed ? "monospace" : "sans-serif";
    font->unopened->height = 16;
    font->unopened->weight = fixed ? FW_NORMAL : FW_BOLD;
    return AdoptObject(std::move(font));
}

// Freed object memory by size, a few blocks of each: the sizes are those of
// the five kinds, and a frame frees what the next one makes.
struct FreeBlocks {
    std::size_t size = 0;
    std::array<void*, 8> blocks{};
    std::size_t count = 0;
};
std::array<FreeBlocks, 8> g_freeBlocks;

FreeBlocks* BlocksOf(std::size_t size) {
    for (FreeBlocks& blocks : g_freeBlocks) {
        if (blocks.size == size || blocks.size == 0) {
            blocks.size = size;
            return &blocks;
        }
    }
    return nullptr;
}

// The pixel store of the last bitmap freed, for the next bitmap of its size.
std::shared_ptr<PixelStore> g_spareStore;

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

void Object::operator delete(void* memory, std::size_t size) {
    FreeBlocks* blocks = kKeepBlocks ? BlocksOf(size) : nullptr;
    if (blocks != nullptr && blocks->count < blocks->blocks.size()) {
        blocks->blocks[blocks->count++] = memory;
        return;
    }
    ::operator delete(memory, size);
}

void KeepStore(std::shared_ptr<PixelStore> store) {
    if (store != nullptr && store.use_count() == 1) {
        store->Changed();  // its bitmap is gone, and what was made from it
        g_spareStore = std::move(store);
    }
}

std::shared_ptr<PixelStore> StoreFor(std::size_t count) {
    if (g_spareStore != nullptr && g_spareStore->size == count) {
        g_spareStore->Changed();
        return std::move(g_spareStore);
    }
    g_spareStore.reset();  // not a size the program uses now
    return std::make_shared<PixelStore>(count);
}

Font::Font() : Object(Kind::Font) {}
Font::~Font() = default;

fonts::FontFace* FaceOf(Font& font) {
    if (font.face == nullptr && font.unopened != nullptr) {
        font.face = fonts::FontFace::Open(*font.unopened);
        font.unopened.reset();  // tried once, as a font made by CreateFontW is
    }
    return font.face.get();
}

PixelStore::PixelStore(std::size_t count)
    // Left unfilled: a bitmap that is never read never has its pages touched.
    : data(new std::uint32_t[count]), size(count), id(NewContentId()) {}

void PixelStore::Changed() {
    id = NewContentId();
    larger.reset();
    resampled = {};
}

std::uint64_t NewContentId() {
    static std::uint64_t last = 0;
    return ++last;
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
        registry.free.reserve(registry.slots.size() + 1);  // so Destroy never allocates
        registry.slots.emplace_back();
        index = static_cast<std::uint32_t>(registry.slots.size() - 1);
    }
    Slot& slot = registry.slots[index];
    slot.uses = slot.uses % kMostUses + 1;
    Object* raw = object.get();
    raw->name = (static_cast<std::uintptr_t>(slot.uses) << kSlotBits) | (index + 1);
    slot.object = std::move(object);
    if (int* counter = CounterFor(registry.counts, *raw)) {
        ++*counter;
    }
    return raw;
}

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
    registry.free.push_back(index);
    if (gone->kind == Kind::Bitmap) {
        KeepStore(std::move(static_cast<Bitmap&>(*gone).store));
    }
}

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

Bitmap* DefaultBitmap() {
    static Bitmap* bitmap = [] {
        auto made = std::make_unique<Bitmap>();
        made->stock = true;
        made->width = 1;
        made->height = 1;
        made->mono = true;
        made->store = std::make_shared<PixelStore>(1);
        made->store->data[0] = 0;
        return Adopt(std::move(made));
    }();
    return bitmap;
}

namespace {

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
    if (!dc.window) {
        Hold(dc.bitmap, bitmap);
    }
    dc.bkColor = RGB(255, 255, 255);
    dc.textColor = RGB(0, 0, 0);
    dc.bkMode = OPAQUE;
    dc.position = POINT{0, 0};
}

void ReleaseSelections(Dc& dc) {
    Hold<Bitmap>(dc.bitmap, nullptr);
    Hold<Brush>(dc.brush, nullptr);
    Hold<Pen>(dc.pen, nullptr);
    Hold<Font>(dc.font, nullptr);
}

namespace {

HGDIOBJ Select(Dc& dc, Object& object) {
    switch (object.kind) {
        case Kind::Bitmap: {
            auto& bitmap = static_cast<Bitmap&>(object);
            if (dc.window) {
                return nullptr;
            }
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

void GiveBackKeptMemory() {
    for (gdi::FreeBlocks& blocks : gdi::g_freeBlocks) {
        while (blocks.count > 0) {
            ::operator delete(blocks.blocks[--blocks.count], blocks.size);
        }
    }
    gdi::g_spareStore.reset();
    gdi::DropKeptList();
    for (gdi::Slot& slot : gdi::TheRegistry().slots) {
        if (slot.object != nullptr && slot.object->kind == gdi::Kind::Bitmap) {
            if (auto& store = static_cast<gdi::Bitmap&>(*slot.object).store; store != nullptr) {
                store->resampled = {};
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

int WINAPI GetObjectW(HGDIOBJ handle, int size, LPVOID out) {
    auto* bitmap = FindAs<Bitmap>(handle, Kind::Bitmap);
    if (bitmap == nullptr) {
        return 0;
    }
    if (out == nullptr) {
        return static_cast<int>(sizeof(BITMAP));
    }
    if (size < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    BITMAP info{};
    info.bmType = 0;
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    info.bmPlanes = 1;
    info.bmBitsPixel = bitmap->mono ? 1 : 32;
    info.bmWidthBytes = bitmap->mono ? ((bitmap->width + 15) / 16) * 2 : bitmap->width * 4;
    *static_cast<BITMAP*>(out) = info;
    return static_cast<int>(sizeof(BITMAP));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    return Guarded<HBRUSH>(nullptr, [&]() -> HBRUSH {
        auto brush = std::make_unique<Brush>();
        brush->color = color & 0x00FFFFFFu;
        return HandleAs<HBRUSH>(AdoptObject(std::move(brush)));
    });
}

// Every pen is drawn one pixel wide and solid; PS_NULL draws nothing.
HPEN WINAPI CreatePen(int style, int /*width*/, COLORREF color) {
    return Guarded<HPEN>(nullptr, [&]() -> HPEN {
        if (style < PS_SOLID || style > PS_INSIDEFRAME) {
            return nullptr;
        }
        auto pen = std::make_unique<Pen>();
        pen->color = color & 0x00FFFFFFu;
        pen->hollow = style == PS_NULL;
        return HandleAs<HPEN>(AdoptObject(std::move(pen)));
    });
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
    return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
        Dc* dc = FindDc(hdc);
        constexpr int kMaxSide = 16384;
        if (dc == nullptr || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
            return nullptr;
        }
        auto bitmap = std::make_unique<Bitmap>();
        if (width == 0 || height == 0) {
            // Windows' answer to an empty request: a 1 x 1 monochrome bitmap.
            bitmap->mono = true;
            width = 1;
            height = 1;
        } else {
            // A memory DC is compatible with what it holds; a fresh one holds the
            // monochrome default, so its bitmaps are monochrome too.
            bitmap->mono = !dc->window && dc->bitmap != nullptr && dc->bitmap->mono;
        }
        bitmap->width = width;
        bitmap->height = height;
        // Colour bitmaps start as an empty list of drawing calls over black:
        // the memory is taken now, but filled only if something reads it.
        const std::size_t count =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        try {
            bitmap->store = StoreFor(count);
        } catch (const std::bad_alloc&) {
            w32layer::SayShortOfMemoryOnce();  // a frame's back buffer, as a rule
            throw;
        }
        if (bitmap->mono) {
            std::fill_n(bitmap->store->data.get(), count, 0u);
        } else {
            bitmap->pending = NewDrawList();
        }
        return HandleAs<HBITMAP>(AdoptObject(std::move(bitmap)));
    });
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                            const void* bits) {
    return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
        constexpr int kMaxSide = 16384;
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || planes != 1 ||
            (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) ||
            (bits != nullptr && bitsPerPixel == 24)) {
            return nullptr;
        }
        auto bitmap = std::make_unique<Bitmap>();
        bitmap->mono = bitsPerPixel == 1;
        bitmap->width = width;
        bitmap->height = height;
        const auto w = static_cast<std::size_t>(width);
        const auto h = static_cast<std::size_t>(height);
        bitmap->store = StoreFor(w * h);
        std::uint32_t* pixels = bitmap->store->data.get();
        if (bits == nullptr && !bitmap->mono) {
            bitmap->pending = NewDrawList();
        } else if (bits == nullptr) {
            std::fill_n(pixels, w * h, 0u);
        } else {
            const auto* bytes = static_cast<const std::uint8_t*>(bits);
            if (bitmap->mono) {
                const std::size_t stride = (w + 15) / 16 * 2;
                for (std::size_t y = 0; y < h; ++y) {
                    for (std::size_t x = 0; x < w; ++x) {
                        const bool set = (bytes[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
                        pixels[y * w + x] = set ? 0xFFFFFFu : 0u;
                    }
                }
            } else {
                for (std::size_t i = 0; i < w * h; ++i) {
                    const std::uint8_t* p = bytes + i * 4;
                    pixels[i] = (static_cast<std::uint32_t>(p[2]) << 16) |
                                (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
                }
            }
        }
        return HandleAs<HBITMAP>(AdoptObject(std::move(bitmap)));
    });
}
