// Finds and opens the text engine's font files: known paths first, fontconfig only when needed.
#include "platform/gdi/text_faces.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/host_io.h"
#include "platform/kernel/host_threads.h"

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

// A run of characters a fallback face has, first and last included.
struct CharRange {
    char32_t first;
    char32_t last;
};

struct FallbackFace {
    FaceFile file;
    std::vector<CharRange> chars;
};

// What the cache checks a file against: its size and its time of change in nanoseconds.
struct FileStamp {
    long long size = 0;
    long long mtime = 0;
};

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileStamp{static_cast<long long>(info.st_size),
                     static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                         info.st_mtim.tv_nsec};
}

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

// The cache file, one record a line:
//   fallback faces 1
//   face SIZE MTIME INDEX PATH          the faces in fontconfig's order, each followed by
//   chars FIRST[-LAST] ...              its characters in hexadecimal, ascending
//   folder SIZE MTIME PATH              each folder the faces are in, so that a font added
//                                       beside them makes the cache out of date
//   end FACES HASH                      the count and the FNV-1a hash of every line above
constexpr std::string_view kCacheHeader = "fallback faces 1\n";

// The cache's text for faces, stamped with their files as they are now; empty when a file
// cannot be looked at or a path cannot be written on one line.
std::string CacheText(const std::vector<FallbackFace>& faces) {
    if (faces.empty()) {
        return {};
    }
    std::string text(kCacheHeader);
    std::set<std::string> folders;
    char number[32];
    auto hex = [&](char32_t value) {
        auto end =
            std::to_chars(number, number + sizeof number, static_cast<std::uint32_t>(value), 16)
                .ptr;
        text.append(number, end);
    };
    for (const FallbackFace& face : faces) {
        const std::optional<FileStamp> stamp = StampOf(face.file.path);
        if (!stamp || face.file.path.empty() || face.file.path.find('\n') != std::string::npos) {
            return {};
        }
        text += "face " + std::to_string(stamp->size) + " " + std::to_string(stamp->mtime) + " " +
                std::to_string(face.file.index) + " " + face.file.path + "\n";
        text += "chars";
        for (const CharRange& range : face.chars) {
            text += ' ';
            hex(range.first);
            if (range.last != range.first) {
                text += '-';
                hex(range.last);
            }
        }
        text += '\n';
        folders.insert(std::filesystem::path(face.file.path).parent_path().string());
    }
    for (const std::string& folder : folders) {
        const std::optional<FileStamp> stamp = StampOf(folder);
        if (!stamp) {
            return {};
        }
        text += "folder " + std::to_string(stamp->size) + " " + std::to_string(stamp->mtime) + " " +
                folder + "\n";
    }
    char hash[17];
    auto end = std::to_chars(hash, hash + sizeof hash, Fnv1a(text), 16).ptr;
    text += "end " + std::to_string(faces.size()) + " " + std::string(hash, end) + "\n";
    return text;
}

// Reads one number of a record and the space after it.
template <typename Number> bool TakeNumber(std::string_view& line, Number& value, int base = 10) {
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value, base);
    if (error != std::errc() || end == line.data()) {
        return false;
    }
    line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    if (!line.empty()) {
        if (line.front() != ' ') {
            return false;
        }
        line.remove_prefix(1);
    }
    return true;
}

// The faces of a cache text, or nothing when the text is damaged, lists no face, or names a
// file or folder that is gone or no longer has the size and time it lists.
std::optional<std::vector<FallbackFace>> ParseCache(std::string_view text) {
    if (!text.starts_with(kCacheHeader) || !text.ends_with('\n')) {
        return std::nullopt;
    }
    const std::size_t endLine = text.rfind("\nend ", text.size() - 1);
    if (endLine == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view body = text.substr(0, endLine + 1);
    std::string_view trailer = text.substr(endLine + 5, text.size() - endLine - 6);
    std::size_t count = 0;
    std::uint64_t hash = 0;
    if (!TakeNumber(trailer, count) || !TakeNumber(trailer, hash, 16) || !trailer.empty() ||
        hash != Fnv1a(body) || count == 0) {
        return std::nullopt;
    }
    // The stamps are checked once the whole text has parsed: a damaged cache costs no look at
    // the disk, and no file is opened from a cache that does not hold.
    struct Stamped {
        std::string path;
        FileStamp stamp;
    };
    std::vector<Stamped> stamps;
    std::vector<FallbackFace> faces;
    std::string_view rest = body.substr(kCacheHeader.size());
    bool charsNext = false;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline + 1);
        if (charsNext) {
            if (!line.starts_with("chars")) {
                return std::nullopt;
            }
            line.remove_prefix(5);
            std::vector<CharRange>& chars = faces.back().chars;
            while (!line.empty()) {
                if (line.front() != ' ') {
                    return std::nullopt;
                }
                line.remove_prefix(1);
                std::uint32_t first = 0;
                auto [end, error] =
                    std::from_chars(line.data(), line.data() + line.size(), first, 16);
                if (error != std::errc() || end == line.data()) {
                    return std::nullopt;
                }
                line.remove_prefix(static_cast<std::size_t>(end - line.data()));
                std::uint32_t last = first;
                if (!line.empty() && line.front() == '-') {
                    line.remove_prefix(1);
                    auto [lastEnd, lastError] =
                        std::from_chars(line.data(), line.data() + line.size(), last, 16);
                    if (lastError != std::errc() || lastEnd == line.data()) {
                        return std::nullopt;
                    }
                    line.remove_prefix(static_cast<std::size_t>(lastEnd - line.data()));
                }
                if (last < first || last > 0x10FFFF ||
                    (!chars.empty() && first <= chars.back().last)) {
                    return std::nullopt;
                }
                chars.push_back({first, last});
            }
            charsNext = false;
            continue;
        }
        const bool isFace = line.starts_with("face ");
        if (!isFace && !line.starts_with("folder ")) {
            return std::nullopt;
        }
        line.remove_prefix(isFace ? 5 : 7);
        Stamped stamped;
        int index = 0;
        if (!TakeNumber(line, stamped.stamp.size) || !TakeNumber(line, stamped.stamp.mtime) ||
            (isFace && (!TakeNumber(line, index) || index < 0)) || line.empty()) {
            return std::nullopt;
        }
        stamped.path = std::string(line);
        if (isFace) {
            faces.push_back({{stamped.path, index}, {}});
            charsNext = true;
        }
        stamps.push_back(std::move(stamped));
    }
    if (charsNext || faces.size() != count) {
        return std::nullopt;
    }
    for (const Stamped& stamped : stamps) {
        const std::optional<FileStamp> now = StampOf(stamped.path);
        if (!now || now->size != stamped.stamp.size || now->mtime != stamped.stamp.mtime) {
            return std::nullopt;
        }
    }
    return faces;
}

// The characters of a fontconfig set as ascending runs.
std::vector<CharRange> RangesOf(const FcCharSet* charset) {
    std::vector<CharRange> ranges;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 page = FcCharSetFirstPage(charset, map, &next); page != FC_CHARSET_DONE;
         page = FcCharSetNextPage(charset, map, &next)) {
        for (FcChar32 word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
            for (FcChar32 bit = 0; map[word] != 0 && bit < 32; ++bit) {
                if ((map[word] >> bit & 1U) == 0) {
                    continue;
                }
                const auto codePoint = static_cast<char32_t>(page + word * 32 + bit);
                if (!ranges.empty() && ranges.back().last + 1 == codePoint) {
                    ranges.back().last = codePoint;
                } else {
                    ranges.push_back({codePoint, codePoint});
                }
            }
        }
    }
    return ranges;
}

bool HasChar(const std::vector<CharRange>& chars, char32_t codePoint) {
    auto after =
        std::upper_bound(chars.begin(), chars.end(), codePoint,
                         [](char32_t c, const CharRange& range) { return c < range.first; });
    return after != chars.begin() && std::prev(after)->last >= codePoint;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
    constexpr std::uintmax_t kLimit = 16 * 1024 * 1024;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kLimit) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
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

    void SetCache(const std::filesystem::path& cache) {
        std::lock_guard lock(mutex_);
        if (!loaded_) {
            cachePath_ = cache;
        }
    }

    // The cache's text for the loaded faces; nothing when they were read from that very file,
    // which held then.
    std::optional<std::string> CacheTextFor(const std::filesystem::path& cache) {
        std::lock_guard lock(mutex_);
        LoadLocked();
        if (source_ == FallbackSource::Cache && cachePath_ == cache) {
            return std::nullopt;
        }
        return CacheText(faces_);
    }

    FallbackSource Source() {
        std::lock_guard lock(mutex_);
        return source_;
    }

    void Reload(const std::filesystem::path& cache) {
        std::lock_guard lock(mutex_);
        loaded_ = false;
        source_ = FallbackSource::NotLoaded;
        faces_.clear();
        cache_.clear();
        cachePath_ = cache;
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
            if (HasChar(faces_[i].chars, codePoint)) {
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
    static constexpr std::size_t kCacheLimit = 65536;

    void LoadLocked() {
        if (loaded_) {
            return;
        }
        loaded_ = true;
        if (!cachePath_.empty()) {
            if (std::optional<std::string> text = ReadSmallFile(cachePath_)) {
                if (std::optional<std::vector<FallbackFace>> faces = ParseCache(*text)) {
                    faces_ = std::move(*faces);
                    source_ = FallbackSource::Cache;
                    return;
                }
            }
        }
        source_ = FallbackSource::Fontconfig;
        used_ = true;
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) {
            return;
        }
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* fontSet = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        if (fontSet == nullptr) {
            return;
        }
        for (int i = 0; i < fontSet->nfont; ++i) {
            FcPattern* font = fontSet->fonts[i];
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
            faces_.push_back({{reinterpret_cast<const char*>(file), index}, RangesOf(charset)});
        }
        FcFontSetDestroy(fontSet);
    }

    std::mutex mutex_;
    bool used_ = false;
    bool loaded_ = false;
    FallbackSource source_ = FallbackSource::NotLoaded;
    std::filesystem::path cachePath_;
    std::vector<FallbackFace> faces_;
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

void LoadFallbackFacesInBackground(const std::filesystem::path& cache) {
    // The table is made before the thread's holder, so that at exit the holder, destroyed
    // first, waits for the thread before the table is let go.
    Fontconfig& fontconfig = Fontconfig::Get();
    fontconfig.SetCache(cache);
    struct Loader {
        explicit Loader(Fontconfig& table) {
            auto loaded = std::make_shared<std::promise<void>>();
            done = loaded->get_future();
            kernel::host_threads::Start([loaded, &table] {
                table.Load();
                loaded->set_value();
            });
        }
        ~Loader() { done.wait(); }
        Loader(const Loader&) = delete;
        Loader& operator=(const Loader&) = delete;
        std::future<void> done;
    };
    static Loader loader(fontconfig);
}

bool KeepFallbackFaces(const std::filesystem::path& cache) {
    const std::optional<std::string> text = Fontconfig::Get().CacheTextFor(cache);
    if (!text || text->empty()) {
        return true;
    }
    if (std::optional<std::string> kept = ReadSmallFile(cache); kept && *kept == *text) {
        return true;
    }
    return kernel::host_io::ReplaceFile(cache, *text);
}

FallbackSource FallbackFacesSource() {
    return Fontconfig::Get().Source();
}

void ReloadFallbackFaces(const std::filesystem::path& cache) {
    Fontconfig::Get().Reload(cache);
}

} // namespace gdi::text
