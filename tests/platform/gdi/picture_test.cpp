// Tests of picture decoding and encoding, on files written by a real image tool.
#include "platform/gdi/picture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using gdi::PixelBuffer;

// Binary mode keeps the bytes unchanged on platforms that translate line ends. A file that cannot
// be opened gives an empty string, which shows up later as a decoding failure.
std::string ReadFixture(const std::string& name) {
    std::ifstream file(testing_support::TestDataPath("platform/gdi/data/" + name),
                       std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Returns the largest difference among the three colour bytes and ignores the top byte. For
// 0xFF0000 and 0xF80300 the differences are 0, 3 and 7, so the result is 7.
int Distance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

// The fixtures' 7x5 picture: red, green, blue and white quarters (split after column 3 and
// row 1), so that a flipped or interlaced row order shows.
std::uint32_t QuadColour(int x, int y) {
    // The corners where the quarters meet are (3, 1) red, (4, 1) green, (3, 2) blue and (4, 2)
    // white.
    if (x < 4)
        return y < 2 ? 0xFF0000u : 0x0000FFu;
    return y < 2 ? 0x00FF00u : 0xFFFFFFu;
}

TEST(DecodePicture, ReadsEachFormatWithItsSizeAndColours) {
    struct Case {
        const char* file;
        int tolerance;
    };
    // JPEG is lossy, so each channel may be off by up to 8. The other files must match exactly.
    const Case cases[] = {
        {"quad.gif", 0}, // interlaced
        {"quad.png", 0}, {"quad.bmp", 0}, {"quad_palette.bmp", 0}, {"quad.jpg", 8},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<PixelBuffer> picture = gdi::DecodePicture(ReadFixture(c.file), &error);
        // The picture is dereferenced below, so a failed decode has to stop the test here and show
        // the decoder's message.
        ASSERT_TRUE(picture) << c.file << ": " << error;
        ASSERT_EQ(picture->Width(), 7) << c.file;
        ASSERT_EQ(picture->Height(), 5) << c.file;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x)
                EXPECT_LE(Distance(picture->At(x, y), QuadColour(x, y)), c.tolerance)
                    << c.file << " at " << x << "," << y << ": " << std::hex << picture->At(x, y);
        }
    }
}

TEST(DecodePicture, TransparencyBlendsOntoWhiteAndMakesAMask) {
    struct Case {
        const char* file;
        // A half-transparent blue over white keeps blue at 255 and leaves about half of white's
        // red and green, which gives 0x7F7FFF. The GIF has opaque red at this place, as a GIF
        // pixel is either opaque or fully transparent.
        std::uint32_t halfBlue; // pixel (2, 1)
    };
    const Case cases[] = {{"transparent.gif", 0xFF0000}, {"transparent.png", 0x7F7FFF}};
    for (const Case& c : cases) {
        std::string error;
        const auto picture = gdi::DecodePictureWithMask(ReadFixture(c.file), &error);
        ASSERT_TRUE(picture) << c.file << ": " << error;
        ASSERT_TRUE(picture->mask) << c.file;
        EXPECT_EQ(picture->pixels.At(0, 0), 0xFF0000u) << c.file;
        EXPECT_EQ(picture->pixels.At(1, 0), 0xFFFFFFu) << c.file;
        // The tolerance of 2 leaves room for rounding in the blend.
        EXPECT_LE(Distance(picture->pixels.At(2, 1), c.halfBlue), 2) << c.file;
        // The mask is black where the picture is opaque and white where it is transparent, the
        // sense a GDI icon mask uses. Pixel (1, 0) is transparent, so it is white in the picture
        // as well as in the mask.
        EXPECT_EQ(picture->mask->At(0, 0), 0u) << c.file;
        EXPECT_EQ(picture->mask->At(1, 0), 0xFFFFFFu) << c.file;
    }
    // A picture with no transparency has no mask at all, rather than one that is black throughout.
    // The null error pointer shows that the message is optional.
    const auto opaque = gdi::DecodePictureWithMask(ReadFixture("quad.png"), nullptr);
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->mask);
}

// A length beyond the end gives the whole string, since substr shortens it to fit.
std::string Truncated(const std::string& bytes, std::size_t keep) {
    return bytes.substr(0, keep);
}

// Low byte first: 24 becomes 18 00. The value must lie between 0 and 65535 to fit the two bytes.
std::string Le16(int v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// The low half comes first: 100000 is 0x186A0 and becomes A0 86 01 00.
std::string Le32(std::uint32_t v) {
    return Le16(static_cast<int>(v & 0xFFFF)) + Le16(static_cast<int>(v >> 16));
}

TEST(DecodePicture, DamagedOrHostileFilesFailCleanly) {
    const std::string gif = ReadFixture("quad.gif"), png = ReadFixture("quad.png"),
                      jpeg = ReadFixture("quad.jpg"), bmp = ReadFixture("quad.bmp");
    std::string corruptPng = png;
    // The chunk's name takes four bytes, so an offset of 6 is the third byte of its data. Changing
    // it breaks the compressed stream and the chunk's checksum, while the chunk lengths still add
    // up.
    corruptPng[corruptPng.find("IDAT") + 6] ^= 0x5A;
    // A header that asks for a picture of 65535 x 65535 pixels.
    const std::string hugeGif = std::string("GIF89a") + Le16(65535) + Le16(65535) +
                                std::string("\xF0\x00\x00", 3) + std::string(6, '\0') + "," +
                                Le16(0) + Le16(0) + Le16(65535) + Le16(65535) +
                                std::string(1, '\0');
    // The pixels would start at 54, after a 14-byte file header and a 40-byte picture header,
    // which is where this string ends. At three bytes a pixel the picture asks for 30,000,000,000
    // bytes, more than 32 bits can count.
    const std::string hugeBmp = "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(100000) +
                                Le32(100000) + Le16(1) + Le16(24) + std::string(24, '\0');
    // The fixture's header with one field changed: compression (offset 30), bits a pixel (28),
    // the header's size (14) and where the pixels start (10).
    auto patched = [&bmp](std::size_t offset, const std::string& value) {
        std::string bytes = bmp;
        // The replacement has the length of what it replaces, so the later fields keep their
        // offsets.
        bytes.replace(offset, value.size(), value);
        return bytes;
    };
    // The short cuts fall on format borders: 13 bytes are a GIF's signature and screen descriptor,
    // 8 are the PNG signature, and 30 end a BMP just before its compression field. The last case
    // lacks a single byte of its pixels.
    const std::string cases[] = {
        "",
        "not a picture at all",
        Truncated(gif, gif.size() / 2),
        Truncated(gif, 13),
        Truncated(png, png.size() / 2),
        Truncated(png, 8),
        corruptPng,
        Truncated(jpeg, jpeg.size() / 2),
        Truncated(jpeg, 3),
        Truncated(bmp, bmp.size() / 2),
        Truncated(bmp, 30),
        "BM",
        hugeGif,
        hugeBmp,
        patched(30, Le32(1)), // run-length compressed
        patched(28, Le16(7)),
        patched(14, Le32(77)),
        patched(10, Le32(0xFFFF)), // pixels past the end of the file
        Truncated(bmp, bmp.size() - 1),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A new string for each case, so that a message left by an earlier one cannot satisfy the
        // check below. Empty input has to give a reason too.
        std::string error;
        EXPECT_FALSE(gdi::DecodePicture(cases[i], &error)) << "case " << i;
        EXPECT_FALSE(error.empty()) << "case " << i;
    }
}

TEST(EncodePng, WritesAPictureThatReadsBackTheSame) {
    // Each pixel gets its own colour, so swapped rows or columns would show. The largest values, 4
    // * 50 and 2 * 100, are both 200 and fit in a byte; the fixed third channel, 0x42, equals none
    // of the others and reveals swapped channels.
    PixelBuffer pixels(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            pixels.Set(x, y,
                       gdi::Rgb(static_cast<std::uint8_t>(x * 50),
                                static_cast<std::uint8_t>(y * 100), 0x42));
    }
    std::string png;
    ASSERT_TRUE(gdi::EncodePng(pixels, png));
    // The fixed eight bytes that open a PNG file. They include a carriage return and line feeds,
    // so a changed line end would show here.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    const std::optional<PixelBuffer> back = gdi::DecodePicture(png, nullptr);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Width(), 5);
    ASSERT_EQ(back->Height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back->At(x, y), pixels.At(x, y)) << x << "," << y;
    }
    std::string empty;
    // A default-constructed buffer was given no size, and encoding it has to fail rather than
    // write an empty picture.
    EXPECT_FALSE(gdi::EncodePng(PixelBuffer(), empty));
}

} // namespace
