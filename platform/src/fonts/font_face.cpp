// fontconfig plays the Win32 font mapper; FreeType opens and renders the face.
#include "fonts/font_face.h"

#include "fonts/cache_guard.h"
#include "shared/say_once.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <new>
#include <ctime>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace w32layer::fonts {

namespace {

// One FreeType library for the whole process; it is never closed because
// stock fonts live until exit.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            made = nullptr;
        }
        return made;
    }();
    return library;
}

// A font file as fontconfig lists it: the path and the face within it.
struct Candidate {
    std::string path;
    int index = 0;
    bool operator==(const Candidate&) const = default;
};

enum class Fontconfig { Ready, ShortOfMemory, Failed };

// ShortOfMemory also while it is not loaded: it starts at the next font.
Fontconfig g_fontconfig = Fontconfig::ShortOfMemory;

// fontconfig's configuration is loaded for a font to be found and given back
// once it is open (GiveBackFontconfig): a program opens its fonts at the
// start, and the configuration and mapped caches would otherwise stay for
// its whole life beside pixels that need the room. A start may scan font
// folders and write their caches; a scan short of memory writes them short,
// so it starts only with memory to spare, and a cache it wrote short is
// removed.
Fontconfig FontconfigState() {
    Fontconfig& state = g_fontconfig;
    if (state != Fontconfig::ShortOfMemory) {
        return state;
    }
    const std::time_t started = std::time(nullptr);
    // Address space kept back while fontconfig scans, so that the check of
    // what it wrote can run when the scan used up the rest.
    constexpr std::size_t kReserve = std::size_t{1} << 20;
    void* reserve = mmap(nullptr, kReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserve == MAP_FAILED) {
        SayShortOfMemoryOnce();
        return state;  // tried again at the next font
    }
    const bool initialised = FcInit() == FcTrue;
    munmap(reserve, kReserve);
    if (!initialised) {
        // It may have written caches before it gave up.
        if (FcConfig* plain = FcInitLoadConfig()) {
            DropShortCaches(plain, Library(), started);
            FcConfigDestroy(plain);
        }
        state = Fontconfig::Failed;
        return state;
    }
    DropShortCaches(FcConfigGetCurrent(), Library(), started);
    state = Fontconfig::Ready;
    return state;
}

// Everything fontconfig holds, its caches' mappings included; a later font
// loads it again. A start that failed stays failed.
void GiveBackFontconfig() {
    if (g_fontconfig == Fontconfig::Ready) {
        FcFini();
        g_fontconfig = Fontconfig::ShortOfMemory;
    }
}

// The request as fontconfig's pattern, with the configuration's and the
// default substitutions done; null when out of memory.
FcPattern* PatternFor(const FontRequest& request) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return nullptr;
    }
    // The name goes in as a plain family value rather than through FcNameParse,
    // so characters such as ':' or '-' in a face name mean nothing special.
    if (!request.family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(request.family.c_str()));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, FontconfigWeight(request.weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool CandidateOf(FcPattern* font, Candidate& out) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return false;
    }
    try {
        out.path = reinterpret_cast<const char*>(file);
    } catch (const std::bad_alloc&) {
        return false;  // the caller holds fontconfig's patterns: a throw would keep them for ever
    }
    int index = 0;
    out.index = FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    return true;
}

bool ListedScalable(FcPattern* font) {
    FcBool scalable = FcFalse;
    return FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable == FcTrue;
}

int CeilPixels(FT_Pos value) {
    return static_cast<int>((value + 63) >> 6);
}

void CellOf(FT_Face face, int& ascent, int& descent) {
    ascent = CeilPixels(face->size->metrics.ascender);
    descent = CeilPixels(-face->size->metrics.descender);
}

struct Sized {
    FT_Face face = nullptr;
    int ascent = 0;
    int descent = 0;
    int size = 0;
};

// Sets the pixel size the height asks for; false when FreeType cannot.
bool SizeFor(const FontRequest& request, Sized& out) {
    FT_Face face = out.face;
    if (request.height < 0) {
        // Character height: the em is the requested size.
        out.size = std::max(1, -request.height);
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(out.size)) != 0) {
            return false;
        }
        CellOf(face, out.ascent, out.descent);
        return true;
    }
    // Cell height: the largest size whose ascent + descent is not above it.
    const int cell = request.height == 0 ? 16 : request.height;
    for (out.size = cell; out.size >= 1; --out.size) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(out.size)) != 0) {
            return false;
        }
        CellOf(face, out.ascent, out.descent);
        if (out.ascent + out.descent <= cell) {
            return true;
        }
    }
    out.size = 1;
    return true;
}

// A font file read as FreeType asks for its parts, rather than mapped: a
// mapping puts in the process every page it touches and those around it,
// again for each size of the same face, where reading keeps only the tables
// FreeType copies out and the glyph being drawn.
//
// Text is drawn glyph by glyph at each glyph's advance, without pair kerning,
// as TextOut draws it; FreeType would still copy a face's whole 'kern' table
// (190 KiB of DejaVu Sans's 350), so the file is read with that table's tag
// renamed, which FreeType then passes over.
struct FontFile {
    FT_StreamRec stream{};  // first: FreeType hands back its address
    unsigned long kernTagAt = 0;
    bool hidesKern = false;
};

constexpr unsigned char kKern[4] = {'k', 'e', 'r', 'n'};
constexpr unsigned char kUnread[4] = {'k', 'e', 'r', '_'};

bool ReadWhole(int fd, unsigned long offset, unsigned char* buffer, unsigned long count,
               unsigned long& got) {
    got = 0;
    while (got < count) {
        const ssize_t read = pread(fd, buffer + got, count - got, static_cast<off_t>(offset + got));
        if (read <= 0) {
            break;  // the end, or a file that cannot be read: FreeType sees it short
        }
        got += static_cast<unsigned long>(read);
    }
    return got == count;
}

unsigned long BigEndian(const unsigned char* bytes, int count) {
    unsigned long value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Where the tag of the face's 'kern' table lies in the file, if it has one:
// the table directory follows the file's start, or, in a collection, the
// offset the collection's header gives for the face.
void FindKernTag(int fd, int index, FontFile& file) {
    unsigned char head[12];
    unsigned long got = 0;
    if (!ReadWhole(fd, 0, head, sizeof head, got)) {
        return;
    }
    unsigned long directory = 0;
    if (std::equal(head, head + 4, "ttcf")) {
        unsigned char offset[4];
        if (index < 0 || static_cast<unsigned long>(index) >= BigEndian(head + 8, 4) ||
            !ReadWhole(fd, 12 + 4 * static_cast<unsigned long>(index), offset, 4, got) ||
            !ReadWhole(fd, BigEndian(offset, 4), head, sizeof head, got)) {
            return;
        }
        directory = BigEndian(offset, 4);
    }
    const unsigned long tables = BigEndian(head + 4, 2);
    for (unsigned long i = 0; i < tables; ++i) {
        unsigned char tag[4];
        const unsigned long at = directory + 12 + 16 * i;
        if (!ReadWhole(fd, at, tag, sizeof tag, got)) {
            return;
        }
        if (std::equal(tag, tag + 4, kKern)) {
            file.kernTagAt = at;
            file.hidesKern = true;
            return;
        }
    }
}

unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                           unsigned long count) {
    if (count == 0) {
        return offset <= stream->size ? 0 : 1;  // a seek: 0 when it lands in the file
    }
    unsigned long got = 0;
    ReadWhole(static_cast<int>(stream->descriptor.value), offset, buffer, count, got);
    const auto* file = reinterpret_cast<const FontFile*>(stream);
    if (file->hidesKern) {
        for (unsigned long i = 0; i < 4; ++i) {
            const unsigned long at = file->kernTagAt + i;
            if (at >= offset && at < offset + got) {
                buffer[at - offset] = kUnread[i];
            }
        }
    }
    return got;
}

// FreeType calls this once it is done with the file, opened or not.
void CloseFontFile(FT_Stream stream) {
    close(static_cast<int>(stream->descriptor.value));
    delete reinterpret_cast<FontFile*>(stream);
}

FT_Error OpenFace(FT_Library library, const Candidate& candidate, FT_Face& face) {
    const int fd = open(candidate.path.c_str(), O_RDONLY | O_CLOEXEC);
    const int index = candidate.index;
    if (fd < 0) {
        return FT_Err_Cannot_Open_Resource;
    }
    const off_t size = lseek(fd, 0, SEEK_END);
    auto* file = new (std::nothrow) FontFile;
    if (size <= 0 || file == nullptr) {
        close(fd);
        delete file;
        return size <= 0 ? FT_Err_Cannot_Open_Stream : FT_Err_Out_Of_Memory;
    }
    FindKernTag(fd, index, *file);
    FT_Stream stream = &file->stream;
    stream->size = static_cast<unsigned long>(size);
    stream->descriptor.value = fd;
    stream->read = ReadFontFile;
    stream->close = CloseFontFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // From here FreeType owns the stream and closes it, on failure too.
    return FT_Open_Face(library, &args, index, &face);
}

// Opens one candidate at the request's size. A file that is truncated,
// unreadable or holds only bitmaps fails here, and the caller moves on.
bool OpenSized(FT_Library library, const Candidate& file, const FontRequest& request, Sized& out) {
    out = Sized{};
    if (OpenFace(library, file, out.face) != 0) {
        out.face = nullptr;
        return false;
    }
    if (FT_IS_SCALABLE(out.face) && SizeFor(request, out)) {
        return true;
    }
    FT_Done_Face(out.face);
    out.face = nullptr;
    return false;
}

// fontconfig's best match first, as cheap as a single match; only when that
// file fails is the whole sorted list asked for, and then walked one file at
// a time until one opens.
bool OpenBest(FT_Library library, const FontRequest& request, Candidate& file, Sized& out) {
    FcPattern* pattern = PatternFor(request);
    if (pattern == nullptr) {
        return false;
    }
    FcResult result = FcResultNoMatch;
    Candidate best;
    bool haveBest = false;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        haveBest = CandidateOf(match, best);
        FcPatternDestroy(match);
    }
    if (haveBest && OpenSized(library, best, request, out)) {
        FcPatternDestroy(pattern);
        file = std::move(best);
        return true;
    }
    // Untrimmed: a font that adds no coverage over a broken one is still a
    // font that can draw.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (sorted == nullptr) {
        return false;
    }
    bool opened = false;
    for (int i = 0; i < sorted->nfont && !opened; ++i) {
        Candidate next;
        if (!ListedScalable(sorted->fonts[i]) || !CandidateOf(sorted->fonts[i], next) ||
            (haveBest && next == best)) {
            continue;
        }
        if (OpenSized(library, next, request, out)) {
            file = std::move(next);
            opened = true;
        }
    }
    FcFontSetDestroy(sorted);
    return opened;
}

// Without any font the program goes on with no text; the user is told once
// what is missing rather than at every font or frame.
void SayNoFontOnce() {
    SayOnce(Trouble::NoFont,
            "no font could be loaded, so text such as the score cannot be drawn; "
            "installing fonts-dejavu-core provides one");
}

}  // namespace

// The same face at other sizes shares the FT_Face (its tables are read
// once), each holding a reference and a size of its own, made active
// before it is used.
struct FontFace::Impl {
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    bool ownSize = false;  // made by FT_New_Size, beside the face's first
    int index = 0;         // the face within the file
    ~Impl() {
        if (ownSize) {
            FT_Done_Size(size);
        }
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::~FontFace() = default;

int FontconfigWeight(int win32Weight) {
    if (win32Weight <= 0) {
        win32Weight = 400;
    }
    return FcWeightFromOpenType(std::min(win32Weight, 1000));
}

std::unique_ptr<FontFace> FontFace::Open(const FontRequest& request) {
    FT_Library library = Library();
    auto impl = std::make_unique<Impl>();
    Candidate file;
    Sized sized;
    const Fontconfig fontconfig = library == nullptr ? Fontconfig::Failed : FontconfigState();
    if (fontconfig == Fontconfig::ShortOfMemory) {
        return nullptr;  // said already
    }
    const bool opened = fontconfig == Fontconfig::Ready && OpenBest(library, request, file, sized);
    GiveBackFontconfig();
    if (!opened) {
        SayNoFontOnce();
        return nullptr;
    }
    impl->face = sized.face;
    impl->size = sized.face->size;
    impl->index = file.index;
    std::unique_ptr<FontFace> font(new FontFace(std::move(impl)));
    font->file_ = std::move(file.path);
    font->ascent_ = sized.ascent;
    font->descent_ = sized.descent;
    font->pixelSize_ = sized.size;
    return font;
}

std::unique_ptr<FontFace> FontFace::OpenAtSize(int size) const {
    FT_Face face = impl_->face;
    auto impl = std::make_unique<Impl>();
    if (FT_Reference_Face(face) != 0) {
        return nullptr;
    }
    impl->face = face;
    if (FT_New_Size(face, &impl->size) != 0) {
        return nullptr;
    }
    impl->ownSize = true;
    impl->index = impl_->index;
    FontRequest request;
    request.height = -size;
    Sized sized;
    sized.face = face;
    FT_Activate_Size(impl->size);
    const bool made = SizeFor(request, sized);
    FT_Activate_Size(impl_->size);
    if (!made) {
        return nullptr;
    }
    std::unique_ptr<FontFace> font(new FontFace(std::move(impl)));
    font->file_ = file_;
    font->ascent_ = sized.ascent;
    font->descent_ = sized.descent;
    font->pixelSize_ = sized.size;
    return font;
}

bool FontFace::Rasterise(char32_t code, Glyph& glyph) {
    FT_Face face = impl_->face;
    FT_Activate_Size(impl_->size);
    FT_Error error = FT_Load_Char(face, code, FT_LOAD_DEFAULT);
    if (error == 0) {
        error = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    }
    if (error == FT_Err_Out_Of_Memory) {
        // Not kept: the glyph comes out whole once memory is back.
        SayShortOfMemoryOnce();
        return false;
    }
    if (error != 0) {
        SayOnce(Trouble::UnreadableGlyphs,
                ("the glyphs of " + file_ +
                 " cannot be read (the file may be damaged), so text in it is left out")
                    .c_str());
    } else {
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) *
                              static_cast<std::size_t>(glyph.rows));
        for (int y = 0; y < glyph.rows; ++y) {
            const unsigned char* row =
                bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            for (int x = 0; x < glyph.width; ++x) {
                std::uint8_t value = 0;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    value =
                        static_cast<std::uint8_t>(row[x] * 255 / std::max(1, bitmap.num_grays - 1));
                } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    value = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
                }
                glyph.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(glyph.width) +
                               static_cast<std::size_t>(x)] = value;
            }
        }
    }
    return true;
}

}  // namespace w32layer::fonts
