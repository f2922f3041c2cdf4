// The objects behind GDI handles. A handle names a slot of the live-object
// table and how often that slot has been used; every call checks both, so a
// stale or foreign handle is refused instead of being followed.
// The table is gdi_objects.cpp; each kind has its own file (brush.cpp,
// pen.cpp, bitmap.cpp, font.cpp).
#pragma once

#include <win32/base.h>
#include <win32/gdi.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace w32layer {
struct PixelBuffer;
}

namespace w32layer::fonts {
class FontFace;
struct FontRequest;
}  // namespace w32layer::fonts

namespace w32layer::gdi {

enum class Kind { Dc, Bitmap, Brush, Pen, Font };

struct Dc;

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    // A frame makes and frees the same few objects: their memory is kept for the next.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);
    Kind kind;
    bool stock = false;
    int selections = 0;       // DCs that hold this object now
    std::uintptr_t name = 0;  // its handle while live
};

// A bitmap's pixels, 0x00RRGGBB, top-down. Shared between the bitmap and the
// recorded copies that read from it; a bitmap whose store is shared gets one
// of its own before it changes (see SurfaceOf), so a store never changes
// while anything else holds it, and `id` names its contents.
struct PixelStore {
    explicit PixelStore(std::size_t count);
    std::unique_ptr<std::uint32_t[]> data;
    std::size_t size = 0;
    std::uint64_t id = 0;  // new whenever the contents change
    // The same picture drawn larger (a resource's 2x and 3x), smallest first,
    // for drawing at a window's scale; dropped when the contents change.
    struct Larger {
        int factor = 0;
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };
    std::shared_ptr<const std::vector<Larger>> larger;
    // The contents resampled for a window's scale onto a destination of a
    // given size, the last few kept (see scaled_paint.cpp): a copy made at a
    // scale again takes them instead of resampling.
    struct Resampled {
        double scale = 1.0;
        int sourceX = 0, sourceY = 0, width = 0, height = 0;  // the part copied
        int deviceWidth = 0, deviceHeight = 0;
        std::unique_ptr<std::uint32_t[]> pixels;
    };
    struct ResampledSet {
        std::array<Resampled, 4> kept;
        std::size_t next = 0;  // the one to replace, the oldest
    };
    mutable std::unique_ptr<ResampledSet> resampled;
    // The contents are about to change: a new id, and what was made from the old ones goes.
    void Changed();
};
std::uint64_t NewContentId();
// A store of count pixels (contents undefined): the last freed bitmap's when
// it is that size and nothing else holds it. KeepStore offers one for that.
std::shared_ptr<PixelStore> StoreFor(std::size_t count);
void KeepStore(std::shared_ptr<PixelStore> store);
// Lets go of the store KeepStore kept.
void ForgetSpareStore();

struct DrawList;

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;
    bool mono = false;                  // 1 bit per pixel: stored as 0x000000 / 0xFFFFFF
    bool resource = false;              // made by LoadBitmapW
    std::shared_ptr<PixelStore> store;  // width * height pixels
    // While set, the bitmap is these drawing calls over black, not yet turned
    // into pixels (the store's contents mean nothing until then): whatever
    // reads the pixels makes them first (see SurfaceOf).
    std::shared_ptr<DrawList> pending;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    COLORREF color = 0;
    bool hollow = false;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    COLORREF color = 0;
    bool hollow = false;
};

struct Font : Object {
    Font();
    ~Font() override;
    // Shared with the recorded text drawn in it. A stock font opens its face
    // on first use (FaceOf), so a program that never writes with it never
    // starts fontconfig for it.
    std::shared_ptr<fonts::FontFace> face;
    std::unique_ptr<fonts::FontRequest> unopened;
};

// The font's face, opened now if it was left for later; nullptr when there is none.
fonts::FontFace* FaceOf(Font& font);

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    bool window = false;
    HWND hwnd = nullptr;       // window DCs: the window whose client pixels they draw on
    Bitmap* bitmap = nullptr;  // memory DCs only
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    Font* font = nullptr;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    POINT position{0, 0};
};

inline void* HandleOf(Object* object) {
    return object != nullptr ? reinterpret_cast<void*>(object->name) : nullptr;
}
template <class H>
H HandleAs(Object* object) {
    return static_cast<H>(HandleOf(object));
}

// Registers a freshly made object as live and returns it. When that fails
// (std::bad_alloc), the object is freed and nothing is counted.
template <class T>
T* Adopt(std::unique_ptr<T> object);
Object* AdoptObject(std::unique_ptr<Object> object);

// The live object behind a handle, or nullptr.
Object* Find(const void* handle);
template <class T>
T* FindAs(const void* handle, Kind kind) {
    Object* object = Find(handle);
    return object != nullptr && object->kind == kind ? static_cast<T*>(object) : nullptr;
}
inline Dc* FindDc(HDC hdc) {
    return FindAs<Dc>(hdc, Kind::Dc);
}

// Frees a live object (never a stock one) and forgets its handle.
void Destroy(Object* object);

// Stock objects and the 1 x 1 monochrome bitmap every new memory DC starts with.
Object* Stock(int index);
Bitmap* DefaultBitmap();
// A stock object of each kind, made and registered (Stock makes each once).
Object* MakeStockBrush(COLORREF color, bool hollow);
Object* MakeStockPen(COLORREF color, bool hollow);
Object* MakeStockFont(bool fixed);

// Gives a new DC the defaults: white background, OPAQUE, black text, WHITE_BRUSH,
// BLACK_PEN, SYSTEM_FONT, position (0, 0). Changes nothing when a stock object
// cannot be made. (What it holds are stock objects, which no count of holders
// keeps alive: a DC that is freed unadopted needs no release.)
void SetDefaults(Dc& dc);

// Lets go of everything selected into a DC (before it is destroyed).
void ReleaseSelections(Dc& dc);

template <class T>
T* Adopt(std::unique_ptr<T> object) {
    return static_cast<T*>(AdoptObject(std::move(object)));
}

}  // namespace w32layer::gdi
