// Tests of the shell's picture loaders: each format to a bitmap, damaged and missing files.
#include "platform/shell/image_file.h"

#include "platform/gdi/surface_dc.h"
#include "tests/platform/shell/device_root.h"

#include <fstream>
#include <sstream>

namespace {

// Reads a whole test picture into a string. Binary mode keeps each byte as it is; text mode could
// change line-end bytes on some hosts. SetUp copies the pictures to the device's skins folder for
// the loaders, and the damage test cuts or renames these bytes to make bad files.
std::string Fixture(const char* name) {
    std::ifstream file(
        testing_support::TestDataPath(std::filesystem::path("platform/gdi/data") / name),
        std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class ImageFileTest : public DeviceRootTest {
protected:
    // The base class sets the storage root first, then the same picture is stored in four formats.
    void SetUp() override {
        DeviceRootTest::SetUp();
        for (const char* name : {"quad.gif", "quad.jpg", "quad.png", "quad.bmp"})
            Root().WriteFile(std::string("skins/") + name, Fixture(name));
    }
};

// The fixtures' 7x5 picture has red, green, blue and white quarters.
void ExpectQuad(HBITMAP bitmap, const std::string& name) {
    // A failed ASSERT leaves only this function, so the caller's loop still tries the remaining
    // formats.
    ASSERT_NE(bitmap, nullptr) << name;
    BITMAP info{};
    ASSERT_TRUE(GetObjectW(bitmap, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 7) << name;
    EXPECT_EQ(info.bmHeight, 5) << name;
    const gdi::PixelBuffer* pixels = gdi::BitmapPixels(bitmap);
    ASSERT_NE(pixels, nullptr);
    // Pixels are 0xRRGGBB: red is read at the top left and blue at the bottom right. The tolerance
    // of 8 allows for JPEG, which does not keep colours exactly.
    EXPECT_NEAR(static_cast<int>((pixels->At(0, 0) >> 16) & 0xFF), 255, 8) << name;
    EXPECT_NEAR(static_cast<int>(pixels->At(6, 4) & 0xFF), 255, 8) << name;
    // The bitmap is released here, so callers can pass a loader's result straight in.
    DeleteObject(bitmap);
}

TEST_F(ImageFileTest, LoadsEachPictureFormat) {
    for (const char* name : {"quad.gif", "quad.jpg", "quad.png", "quad.bmp"}) {
        const WideStr path = u"\\skins\\" + Utf8ToWide(name);
        ExpectQuad(SHLoadImageFile(path.c_str()), name);
    }
    ExpectQuad(SHLoadDIBitmap(u"\\skins\\quad.bmp"), "quad.bmp");
}

TEST_F(ImageFileTest, DamagedMissingAndForeignFilesGiveNoBitmap) {
    const std::string png = Fixture("quad.png");
    const std::string bmp = Fixture("quad.bmp");
    Root().WriteFile("skins/truncated.png", png.substr(0, png.size() / 2));
    // A BMP file has a 14-byte file header and usually a 40-byte info header, 54 in all, so 40
    // bytes end inside the headers.
    Root().WriteFile("skins/truncated.bmp", bmp.substr(0, 40));
    Root().WriteFile("skins/empty.gif", "");
    Root().WriteFile("skins/text.jpg", "not a picture at all");
    // A sound PNG under a .bmp name: SHLoadDIBitmap must judge the content, not the extension.
    Root().WriteFile("skins/png.bmp", png);
    const struct {
        const WCHAR* path;
        bool dib;
        DWORD error;
    } cases[] = {
        {u"\\skins\\truncated.png", false, ERROR_BAD_FORMAT},
        {u"\\skins\\truncated.bmp", true, ERROR_BAD_FORMAT},
        {u"\\skins\\empty.gif", false, ERROR_BAD_FORMAT},
        {u"\\skins\\text.jpg", false, ERROR_BAD_FORMAT},
        {u"\\skins\\png.bmp", true, ERROR_BAD_FORMAT},
        {u"\\skins\\missing.gif", false, ERROR_FILE_NOT_FOUND},
        {u"\\skins\\missing.bmp", true, ERROR_FILE_NOT_FOUND},
        {u"", false, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& file : cases) {
        // Clears the error, so one left by the previous row cannot pass for this row's.
        SetLastError(0);
        HBITMAP bitmap = file.dib ? SHLoadDIBitmap(file.path) : SHLoadImageFile(file.path);
        EXPECT_EQ(bitmap, nullptr) << WideToUtf8(file.path);
        EXPECT_EQ(GetLastError(), file.error) << WideToUtf8(file.path);
    }
    EXPECT_EQ(SHLoadImageFile(nullptr), nullptr);
}

} // namespace
