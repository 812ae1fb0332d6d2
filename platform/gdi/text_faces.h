// Where the text engine's font files come from: the FreeType library, the primary faces found by
// their known paths, and the fallback faces that fontconfig finds for characters they lack.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "platform/gdi/text_faces_cache.h"

namespace gdi::text {

// One face inside a font file (a .ttc holds several).
struct FaceFile {
    std::string path;
    int index = 0;
};

// A face of a font file, opened once per process and shared by every size drawn with it. The
// file is mapped once for both HarfBuzz, whose face is safe to use from any thread, and FreeType,
// whose face is not: FaceLock guards every use of Rasterizer().
class SharedFace {
    // Only Open makes faces, yet make_shared needs a public constructor.
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // Null when the file cannot be read as a face; the same file gives the same face.
    static std::shared_ptr<SharedFace> Open(const FaceFile& file);

    explicit SharedFace(Passkey) {}
    ~SharedFace();
    SharedFace(const SharedFace&) = delete;
    SharedFace& operator=(const SharedFace&) = delete;

    hb_face_t* Shaping() const { return shaping_; }
    FT_Face Rasterizer() const { return rasterizer_; }
    std::mutex& FaceLock() const { return mutex_; }

private:
    struct Library;

    std::shared_ptr<Library> library_;
    hb_blob_t* blob_ = nullptr;
    hb_face_t* shaping_ = nullptr;
    FT_Face rasterizer_ = nullptr;
    mutable std::mutex mutex_;
};

enum class Family { Sans, Serif, Mono };

// The installed family that stands in for a face name the program asks for. The device's own
// faces and any name we do not know become the sans family.
Family FamilyForFaceName(std::u16string_view face);

// The file of a family in one style, and what the rasterizer must add because the file lacks it.
struct StyledFace {
    FaceFile file;
    bool synthesizeBold = false;
    bool synthesizeOblique = false;
};

// Looks in the known font folder first, so that the first text costs no fontconfig start-up;
// asks fontconfig only when the file is not there. Empty when no face can be found at all.
std::optional<StyledFace> PrimaryFace(Family family, bool bold, bool italic);

// The fallback face that has a character, as an id for FallbackFile, or -1 when none has it. The
// first call starts fontconfig and sorts the installed faces; answers are cached per character.
int FallbackFor(char32_t codePoint);
FaceFile FallbackFile(int id);

// Starts fontconfig and sorts the fallback faces, if that has not happened yet.
void LoadFallbackFaces();
// LoadFallbackFacesInBackground and the cache of the fallback faces: text_faces_cache.h.

} // namespace gdi::text
