// Finds and opens the text engine's font files: known paths first, fontconfig only when needed.
#include "platform/gdi/text_faces.h"

#include <array>
#include <filesystem>
#include <map>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>

namespace gdi::text {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

struct FamilyFiles {
    const char* fontconfigName;
    // Regular, bold, italic, bold italic.
    std::array<const char*, 4> files;
};

const FamilyFiles& FilesOf(Family family) {
    static const std::array<FamilyFiles, 3> table = {{
        {"DejaVu Sans",
         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
          "DejaVuSans-BoldOblique.ttf"}},
        {"DejaVu Serif",
         {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
          "DejaVuSerif-BoldItalic.ttf"}},
        {"DejaVu Sans Mono",
         {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
          "DejaVuSansMono-BoldOblique.ttf"}},
    }};
    return table[static_cast<std::size_t>(family)];
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool EqualsAsciiIgnoringCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        char16_t y = static_cast<unsigned char>(b[i]);
        if (x >= u'A' && x <= u'Z') {
            x = static_cast<char16_t>(x - u'A' + u'a');
        }
        if (y >= u'A' && y <= u'Z') {
            y = static_cast<char16_t>(y - u'A' + u'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// Everything the engine asks of fontconfig, behind one lock: the primary face when its known
// file is missing, and the fallback faces, best first, for characters the primary faces lack.
class Fontconfig {
public:
    static Fontconfig& Get() {
        static Fontconfig fontconfig;
        return fontconfig;
    }

    // Fontconfig keeps its configuration until told to let it go, which a leak checker reports.
    ~Fontconfig() {
        if (fontSet_ != nullptr) {
            FcFontSetDestroy(fontSet_);
        }
        if (used_) {
            FcFini();
        }
    }

    // Asks fontconfig for the best file of a family; used only when the known file is missing.
    std::optional<StyledFace> Match(Family family, bool bold, bool italic) {
        std::lock_guard lock(mutex_);
        used_ = true;
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) {
            return std::nullopt;
        }
        const char* generic = family == Family::Serif  ? "serif"
                              : family == Family::Mono ? "monospace"
                                                       : "sans-serif";
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(FilesOf(family).fontconfigName));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (match == nullptr) {
            return std::nullopt;
        }
        std::optional<StyledFace> found;
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            StyledFace face;
            face.file.path = reinterpret_cast<const char*>(file);
            int index = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
                face.file.index = index;
            }
            int weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            int slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            face.synthesizeBold = bold && weight < FC_WEIGHT_DEMIBOLD;
            face.synthesizeOblique = italic && slant == FC_SLANT_ROMAN;
            found = face;
        }
        FcPatternDestroy(match);
        return found;
    }

    void Load() {
        std::lock_guard lock(mutex_);
        LoadLocked();
    }

    int Find(char32_t codePoint) {
        std::lock_guard lock(mutex_);
        if (auto known = cache_.find(codePoint); known != cache_.end()) {
            return known->second;
        }
        LoadLocked();
        int found = -1;
        for (std::size_t i = 0; i < faces_.size(); ++i) {
            if (FcCharSetHasChar(faces_[i].charset, codePoint)) {
                found = static_cast<int>(i);
                break;
            }
        }
        // Hostile text could name every code point once; the cache only saves work.
        if (cache_.size() >= kCacheLimit) {
            cache_.clear();
        }
        cache_.emplace(codePoint, found);
        return found;
    }

    FaceFile File(int id) {
        std::lock_guard lock(mutex_);
        if (id < 0 || static_cast<std::size_t>(id) >= faces_.size()) {
            return {};
        }
        return faces_[static_cast<std::size_t>(id)].file;
    }

private:
    struct Entry {
        FaceFile file;
        FcCharSet* charset;
    };
    static constexpr std::size_t kCacheLimit = 65536;

    void LoadLocked() {
        if (loaded_) {
            return;
        }
        loaded_ = true;
        used_ = true;
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) {
            return;
        }
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        fontSet_ = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        if (fontSet_ == nullptr) {
            return;
        }
        for (int i = 0; i < fontSet_->nfont; ++i) {
            FcPattern* font = fontSet_->fonts[i];
            FcBool scalable = FcTrue;
            FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
            FcBool colour = FcFalse;
            FcPatternGetBool(font, FC_COLOR, 0, &colour);
            FcChar8* file = nullptr;
            FcCharSet* charset = nullptr;
            // Bitmap-only and colour faces do not scale to the grey glyphs we draw.
            if (!scalable || colour ||
                FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr ||
                FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
                charset == nullptr) {
                continue;
            }
            int index = 0;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            faces_.push_back({{reinterpret_cast<const char*>(file), index}, charset});
        }
    }

    std::mutex mutex_;
    bool used_ = false;
    bool loaded_ = false;
    FcFontSet* fontSet_ = nullptr;
    std::vector<Entry> faces_;
    std::unordered_map<char32_t, int> cache_;
};

std::optional<StyledFace> ResolvePrimary(Family family, bool bold, bool italic) {
    const FamilyFiles& files = FilesOf(family);
    // The styled file if it is there, else the nearest one with the missing style synthesized.
    struct Candidate {
        int file;
        bool bold;
        bool oblique;
    };
    const int wanted = (bold ? 1 : 0) + (italic ? 2 : 0);
    const std::array<Candidate, 4> candidates = {{
        {wanted, false, false},
        {bold ? 1 : 0, false, italic},
        {italic ? 2 : 0, bold, false},
        {0, bold, italic},
    }};
    for (const Candidate& candidate : candidates) {
        std::string path = std::string(kFontFolder) + files.files[candidate.file];
        if (FileExists(path)) {
            return StyledFace{{std::move(path), 0}, candidate.bold, candidate.oblique};
        }
    }
    return Fontconfig::Get().Match(family, bold, italic);
}

} // namespace

// The FreeType library of the process. Its faces may be used from several threads only if they
// are created and released one at a time, so both happen under its lock. Every face keeps a
// reference, so the library outlives them whatever the order of destruction at exit.
struct SharedFace::Library {
    Library() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
        }
    }
    ~Library() {
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    std::mutex mutex;
    FT_Library library = nullptr;
};

std::shared_ptr<SharedFace> SharedFace::Open(const FaceFile& file) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::shared_ptr<SharedFace>> faces;
    static std::shared_ptr<Library> library = std::make_shared<Library>();
    std::lock_guard lock(mutex);
    const auto key = std::make_pair(file.path, file.index);
    if (auto known = faces.find(key); known != faces.end()) {
        return known->second;
    }
    auto face = std::make_shared<SharedFace>(Passkey{});
    face->library_ = library;
    face->blob_ = hb_blob_create_from_file(file.path.c_str());
    const unsigned length = hb_blob_get_length(face->blob_);
    const char* data = hb_blob_get_data(face->blob_, nullptr);
    if (library->library != nullptr && length > 0 && data != nullptr) {
        std::lock_guard libraryLock(library->mutex);
        if (FT_New_Memory_Face(library->library, reinterpret_cast<const FT_Byte*>(data),
                               static_cast<FT_Long>(length), file.index, &face->rasterizer_) != 0) {
            face->rasterizer_ = nullptr;
        }
    }
    if (face->rasterizer_ == nullptr) {
        face = nullptr;
    } else {
        face->shaping_ = hb_face_create(face->blob_, static_cast<unsigned>(file.index));
    }
    // A file that failed stays failed: it is not read again for every font.
    faces.emplace(key, face);
    return face;
}

SharedFace::~SharedFace() {
    if (rasterizer_ != nullptr) {
        std::lock_guard lock(library_->mutex);
        FT_Done_Face(rasterizer_);
    }
    hb_face_destroy(shaping_);
    hb_blob_destroy(blob_);
}

Family FamilyForFaceName(std::u16string_view face) {
    static constexpr std::array<std::string_view, 5> serif = {"Times New Roman", "Times", "Georgia",
                                                              "Serif", "DejaVu Serif"};
    static constexpr std::array<std::string_view, 6> mono = {
        "Courier New", "Courier", "Lucida Console", "Consolas", "Monospace", "DejaVu Sans Mono"};
    for (std::string_view name : serif) {
        if (EqualsAsciiIgnoringCase(face, name)) {
            return Family::Serif;
        }
    }
    for (std::string_view name : mono) {
        if (EqualsAsciiIgnoringCase(face, name)) {
            return Family::Mono;
        }
    }
    return Family::Sans;
}

std::optional<StyledFace> PrimaryFace(Family family, bool bold, bool italic) {
    struct Slot {
        bool resolved = false;
        std::optional<StyledFace> face;
    };
    static std::mutex mutex;
    static std::array<Slot, 12> slots;
    const std::size_t key =
        static_cast<std::size_t>(family) * 4 + (bold ? 1 : 0) + (italic ? 2 : 0);
    std::lock_guard lock(mutex);
    Slot& slot = slots[key];
    if (!slot.resolved) {
        slot.face = ResolvePrimary(family, bold, italic);
        slot.resolved = true;
    }
    return slot.face;
}

int FallbackFor(char32_t codePoint) {
    return Fontconfig::Get().Find(codePoint);
}

FaceFile FallbackFile(int id) {
    return Fontconfig::Get().File(id);
}

void LoadFallbackFaces() {
    Fontconfig::Get().Load();
}

void LoadFallbackFacesInBackground() {
    // The table is made before the thread's holder, so that at exit the holder, destroyed
    // first, waits for the thread before the table is let go.
    Fontconfig& fontconfig = Fontconfig::Get();
    struct Loader {
        explicit Loader(Fontconfig& table) : thread([&table] { table.Load(); }) {}
        ~Loader() { thread.join(); }
        Loader(const Loader&) = delete;
        Loader& operator=(const Loader&) = delete;
        std::thread thread;
    };
    static Loader loader(fontconfig);
}

} // namespace gdi::text
