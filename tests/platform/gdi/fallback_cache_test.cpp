// Tests of the device folder's cache of the fallback faces: used when it holds, passed over and
// written again when it does not, and text drawn the same from it as from fontconfig.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "platform/gdi/text_faces_cache.h"
#include "platform/kernel/host_io.h"
#include "tests/platform/gdi/canvas.h"
#include "tests/support/temp_dir.h"

namespace gdi::text {
// From text_faces.h, whose text stack headers a test does not see.
int FallbackFor(char32_t codePoint);
} // namespace gdi::text

namespace {

using gdi::text::FallbackSource;
using namespace gdi_test;

// Mixed Latin and Chinese, and Greek, each drawn at two sizes, as one picture.
std::vector<std::string> Drawn() {
    Canvas canvas(240, 60);
    std::vector<std::string> art;
    for (int height : {-12, -20}) {
        LOGFONTW logical{};
        logical.lfHeight = height;
        logical.lfWeight = FW_NORMAL;
        const std::u16string face = u"Tahoma";
        face.copy(logical.lfFaceName, face.size());
        HFONT font = CreateFontIndirectW(&logical);
        HGDIOBJ previous = SelectObject(canvas.Dc(), font);
        SetBkMode(canvas.Dc(), TRANSPARENT);
        SetTextColor(canvas.Dc(), kBlack);
        // The smaller text gets rows 0 to 23 and the larger rows 24 to 59, so the two sizes share
        // one canvas without overlapping.
        RECT row{2, height == -12 ? 0 : 24, 238, height == -12 ? 24 : 60};
        // Several scripts in one string make a single DrawTextW call handle them side by side.
        const std::u16string text = u"Menu \u4E2D\u6587\u83DC\u5355 Talvo \u0395\u03BB\u03BB";
        DrawTextW(canvas.Dc(), text.c_str(), -1, &row, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
        // The font must leave the DC before it is deleted, and the next pass selects a new one.
        SelectObject(canvas.Dc(), previous);
        DeleteObject(font);
    }
    return canvas.Art();
}

// Counts each character other than '.', whatever colour it stands for.
int Ink(const std::vector<std::string>& art) {
    int ink = 0;
    for (const std::string& row : art)
        for (char c : row)
            ink += c != '.' ? 1 : 0;
    return ink;
}

// A file that cannot be opened reads as an empty string, so a missing cache shows up as a failed
// comparison.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives the size and the modification time in nanoseconds, as the cache text holds them: 10 bytes
// changed at 2.5 seconds gives "10 2500000000". It serves files and folders alike.
std::string Stamp(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return std::to_string(info.st_size) + " " +
           std::to_string(static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                          info.st_mtim.tv_nsec);
}

// The cache's closing line over its body: the face count and the body's FNV-1a hash.
std::string Closed(const std::string& body, int faces) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : body)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    // Room for the 16 hex digits of a 64-bit value and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(hash));
    // The hash covers the body alone, not this closing line, and is written without leading zeros.
    return body + "end " + std::to_string(faces) + " " + hex + "\n";
}

class FallbackCache : public ::testing::Test {
protected:
    void TearDown() override {
        // Disarms a failure that a test may have left set when an assertion ended it early.
        kernel::host_io::FailStep(0);
        // The next test of the binary finds the faces as a start without a cache does.
        gdi::text::ReloadFallbackFaces({});
    }

    testing_support::TempDir folder;
    // Built from folder, so it must stay declared after it. The path names no file until a test
    // writes one.
    const std::filesystem::path cache = folder.Path() / "fonts.cache";
};

TEST_F(FallbackCache, AStartWithoutOneSortsKeepsAndThenUsesItAndDrawsTheSame) {
    gdi::text::ReloadFallbackFaces(cache);
    EXPECT_EQ(gdi::text::FallbackFacesSource(), FallbackSource::Fontconfig);
    const std::vector<std::string> sorted = Drawn();
    // Guards the comparison below, since two blank pictures would also be equal.
    ASSERT_GT(Ink(sorted), 100);

    ASSERT_TRUE(gdi::text::KeepFallbackFaces(cache));
    const std::string kept = ReadAll(cache);
    ASSERT_TRUE(kept.starts_with("fallback faces 1\nface ")) << kept.substr(0, 80);

    gdi::text::ReloadFallbackFaces(cache);
    EXPECT_EQ(gdi::text::FallbackFacesSource(), FallbackSource::Cache);
    EXPECT_EQ(Drawn(), sorted);
    EXPECT_GE(gdi::text::FallbackFor(U'\u4E2D'), 0);

    // A cache that holds is not written again.
    const std::uint64_t steps = kernel::host_io::StepsTaken();
    EXPECT_TRUE(gdi::text::KeepFallbackFaces(cache));
    // An unchanged step count shows that the call did no counted host I/O, which equal file
    // contents alone could not prove.
    EXPECT_EQ(kernel::host_io::StepsTaken(), steps);
    EXPECT_EQ(ReadAll(cache), kept);

    // Nothing but the cache is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(FallbackCache, ADamagedOrOutOfDateCacheIsPassedOverAndWrittenAgain) {
    // A cache naming one face: a copy of a font file in a folder of its own, for 'A' to 'Z'.
    const std::filesystem::path fonts = folder.Path() / "fonts";
    std::filesystem::create_directories(fonts);
    const std::filesystem::path copy = fonts / "Copy.ttf";
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", copy);
    // A function rather than a fixed string, because the stamps must be taken again after a case
    // has changed the font or its folder. The range 41-5a is hexadecimal for 'A' to 'Z'.
    const auto validText = [&] {
        return Closed("fallback faces 1\nface " + Stamp(copy) + " 0 " + copy.string() +
                          "\nchars 41-5a\nfolder " + Stamp(fonts) + " " + fonts.string() + "\n",
                      1);
    };
    WriteAll(cache, validText());
    gdi::text::ReloadFallbackFaces(cache);
    ASSERT_EQ(gdi::text::FallbackFacesSource(), FallbackSource::Cache);
    // Index 0 is the cache's single face. The 'a' below lies past 5a, so it gets -1, which proves
    // that the list came from this cache and not from fontconfig.
    EXPECT_EQ(gdi::text::FallbackFor(U'A'), 0);
    EXPECT_EQ(gdi::text::FallbackFor(U'a'), -1);

    ASSERT_TRUE(gdi::text::KeepFallbackFaces(folder.Path() / "sorted.cache"));
    // Drops the one-face list and finds the faces without a cache. The text and the picture taken
    // next are the reference for every damaged case.
    gdi::text::ReloadFallbackFaces({});
    ASSERT_TRUE(gdi::text::KeepFallbackFaces(folder.Path() / "sorted.cache"));
    const std::string sorted = ReadAll(folder.Path() / "sorted.cache");
    const std::vector<std::string> drawn = Drawn();

    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    // Edits the text after it was closed, so the hash in the last line no longer matches the body.
    const auto replaceIn = [&](std::string from, std::string to) {
        std::string text = validText();
        text.replace(text.find(from), from.size(), to);
        WriteAll(cache, text);
    };
    // Cases built with Closed carry a correct count and hash, so their content itself must be
    // rejected. The others break the closing line, or leave the cache intact and change the files
    // it describes.
    const Case cases[] = {
        {"empty", [&] { WriteAll(cache, ""); }},
        {"no face", [&] { WriteAll(cache, Closed("fallback faces 1\n", 0)); }},
        {"cut short", [&] { WriteAll(cache, validText().substr(0, validText().size() / 2)); }},
        {"without its last line",
         [&] {
             // Searches from the back, since a path in the body might also contain "end ".
             std::string text = validText();
             WriteAll(cache, text.substr(0, text.rfind("end ")));
         }},
        {"a character changed", [&] { replaceIn("41-5a", "41-5b"); }},
        {"a wrong count",
         [&] {
             std::string text = validText();
             // The body and its hash stay right; only the face count is off.
             text.replace(text.rfind("end 1"), 5, "end 2");
             WriteAll(cache, text);
         }},
        {"another version", [&] { replaceIn("fallback faces 1", "fallback faces 2"); }},
        {"binary noise", [&] { WriteAll(cache, std::string("\0\xff\n\x01", 4) + validText()); }},
        {"characters out of order",
         [&] {
             // Both ranges together still cover 41 to 5a, so their order is the sole fault in this
             // text.
             WriteAll(cache, Closed("fallback faces 1\nface " + Stamp(copy) + " 0 " +
                                        copy.string() + "\nchars 50-5a 41-4f\n",
                                    1));
         }},
        {"the face's file changed in size",
         [&] {
             // The cache is written before the file is touched, so it records the earlier stamp.
             WriteAll(cache, validText());
             std::ofstream(copy, std::ios::binary | std::ios::app) << 'x';
         }},
        {"the face's file changed in time",
         [&] {
             WriteAll(cache, validText());
             // The size stays as recorded, so the time alone gives the change away.
             const struct utimbuf times { 1000000000, 1000000000 };
             ASSERT_EQ(::utime(copy.c_str(), &times), 0);
         }},
        {"a font added beside the face",
         [&] {
             WriteAll(cache, validText());
             // The face's own stamp still matches; the new file changes the stamp of the folder.
             std::filesystem::copy_file(copy, fonts / "Added.ttf");
         }},
        {"the face's file gone",
         [&] {
             WriteAll(cache, validText());
             std::filesystem::remove(copy);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!std::filesystem::exists(copy))
            std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", copy);
        // This must come before the damage, because removing a file changes the folder's time,
        // which the case then stamps. A file that is not there is no error.
        std::filesystem::remove(fonts / "Added.ttf");
        c.damage();
        gdi::text::ReloadFallbackFaces(cache);
        EXPECT_EQ(gdi::text::FallbackFacesSource(), FallbackSource::Fontconfig);
        // No face of the bad cache is used: 'a' has a face again, and the copy is none of them.
        EXPECT_GE(gdi::text::FallbackFor(U'a'), 0);
        EXPECT_EQ(Drawn(), drawn);
        EXPECT_TRUE(gdi::text::KeepFallbackFaces(cache));
        // The rewritten cache must equal the reference byte for byte, so nothing of the rejected
        // one survives in it.
        EXPECT_EQ(ReadAll(cache), sorted);
        EXPECT_EQ(ReadAll(cache).find(copy.string()), std::string::npos);
    }
}

TEST_F(FallbackCache, AFailedWriteLeavesTheOldCacheWhole) {
    // This text is no valid cache, so the faces come from fontconfig and the calls below have
    // something to write.
    WriteAll(cache, "an old cache\n");
    gdi::text::ReloadFallbackFaces(cache);
    EXPECT_EQ(gdi::text::FallbackFacesSource(), FallbackSource::Fontconfig);
    // Each pass makes a different step of the write fail. The old text must survive every time,
    // with no half-written file beside it.
    for (std::uint64_t step = 1; step <= 3; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        kernel::host_io::FailStep(step);
        EXPECT_FALSE(gdi::text::KeepFallbackFaces(cache));
        kernel::host_io::FailStep(0);
        EXPECT_EQ(ReadAll(cache), "an old cache\n");
        int files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(folder.Path()))
            ++files;
        EXPECT_EQ(files, 1);
    }
    // With no failure armed the same call succeeds, so the failed attempts did not block later
    // ones.
    EXPECT_TRUE(gdi::text::KeepFallbackFaces(cache));
    EXPECT_TRUE(ReadAll(cache).starts_with("fallback faces 1\n"));
}

} // namespace
