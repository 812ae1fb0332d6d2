// Tests of SHGetFileInfo and the system image list.
#include "platform/shell/file_info.h"

#include "platform/gdi/icon.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/pixel_art.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/process.h"
#include "platform/window/window_manager.h"
#include "tests/platform/shell/device_root.h"
#include "tests/support/shots.h"

#include <iterator>
#include <set>
#include <vector>

namespace {

// A program image with an icon of its own: a red square in a transparent frame.
constexpr gdi::PixelArtColour kRed[] = {{'r', 0xFF0000}};
// Sixteen rows of sixteen characters: a clear border one pixel wide around a 14 by 14 red square.
// The centre pixel is therefore solid red at any scale, and that is the pixel the icon test reads
// back.
constexpr const char* kSmallRows[] = {
    "................", ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.",
    ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.",
    ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.",
    ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.", ".rrrrrrrrrrrrrr.", "................",
};
constexpr gdi::PixelArtImage kRedImages[] = {{16, 16, kSmallRows}};
// The '.' names the transparent character, so it needs no entry in the colour table, which holds
// just 'r'.
constexpr gdi::PixelArt kRedIcon{kRedImages, 1, kRed, 1, '.'};
// A picture whose rows are shorter than it says: the program falls back to the generic picture.
constexpr const char* kShortRows[] = {"rr", "rr"};
// The header claims rows 16 pixels wide while each row string holds two characters, so a loader
// that believed the header would read past the end of the strings.
constexpr gdi::PixelArtImage kBrokenImages[] = {{16, 2, kShortRows}};
constexpr gdi::PixelArt kBrokenIcon{kBrokenImages, 1, kRed, 1, '.'};
// The order matters. The broken picture stands first in the table but has the higher id, 200, and
// the red one stands second with id 107. Code that simply took the first table entry would get the
// broken picture and fail the test below.
constexpr kernel::Resource kPainterResources[] = {
    {kernel::ResourceType::Icon, 200, &kBrokenIcon},
    {kernel::ResourceType::Icon, 107, &kRedIcon},
};
constexpr kernel::ResourceTable kPainterTable{nullptr, 0, kPainterResources,
                                              std::size(kPainterResources)};
// Here the broken picture is the sole icon, so no other icon can be chosen and the generic program
// picture has to appear.
constexpr kernel::Resource kBrokenResources[] = {{kernel::ResourceType::Icon, 1, &kBrokenIcon}};
constexpr kernel::ResourceTable kBrokenTable{nullptr, 0, kBrokenResources,
                                             std::size(kBrokenResources)};

// Gives each test a small device file system with one program, one document and a shortcut of each
// kind, and offers Picture() to ask for an icon index in one call.
class FileInfoTest : public DeviceRootTest {
protected:
    // The base class runs first because it points the storage at this test's temporary folder; the
    // resolver then reads its files from there.
    void SetUp() override {
        DeviceRootTest::SetUp();
        // The content of an .exe file stands for the name of its program image: a file holding the
        // text "painter" runs the image registered as painter. A file that cannot be read resolves
        // to an empty name.
        kernel::SetImageResolver([](const WideStr& path) -> std::string {
            auto bytes = storage::ReadWholeFile(path, 256);
            return bytes ? *bytes : std::string();
        });
        Root().WriteFile("Windows/calc.exe", "calc");
        Root().WriteFile("My Documents/Read Me.txt", "text");
        // The targets differ on purpose: a full path to a program, a quoted path to a folder, a
        // program that does not exist, and a bare name with neither folder nor extension.
        Shortcut("Calculator.lnk", "\\Windows\\calc.exe");
        Shortcut("Docs.lnk", "\"\\My Documents\"");
        Shortcut("Gone.lnk", "\\Windows\\gone.exe");
        Shortcut("Bare.lnk", "calc");
        // The count promises 99 characters and one follows, so the shortcut cannot be parsed and
        // must be shown as a plain document.
        Root().WriteFile("Windows/Start Menu/Broken.lnk", "99#x");
    }
    void TearDown() override {
        // The resolver and the screen are global and outlive the fixture. Without this reset, a
        // test that leaves the screen at 192 dpi would change the icon sizes seen by the next one.
        kernel::SetImageResolver(nullptr);
        window::SetScreen(240, 320, 96);
    }

    // Writes a shortcut in the device's format, the length of the command line, a '#', then the
    // command line itself. For the calculator that is "17#\Windows\calc.exe", as the path has 17
    // characters. The length counts bytes, which equals characters only for ASCII text.
    void Shortcut(const std::string& name, const std::string& commandLine) {
        Root().WriteFile("Windows/Start Menu/" + name,
                         std::to_string(commandLine.size()) + "#" + commandLine);
    }

    // Returns the index in the system image list, or -1 on failure. SHGFI_SYSICONINDEX is added
    // here, so callers pass just the size and any modifiers.
    static int Picture(const WCHAR* path, UINT flags = SHGFI_SMALLICON) {
        SHFILEINFO info{};
        // Starting from -1 also exposes a call that reports success without filling in the index,
        // since 0 could be a real picture.
        info.iIcon = -1;
        if (!SHGetFileInfo(path, 0, &info, sizeof info, flags | SHGFI_SYSICONINDEX))
            return -1;
        return info.iIcon;
    }
};

// Covers folders, documents, programs and shortcuts. A shortcut takes the picture of its target,
// or the document picture if the target is missing or unreadable. With SHGFI_USEFILEATTRIBUTES the
// file need not exist, so the name alone decides and a shortcut cannot be followed.
TEST_F(FileInfoTest, EachKindOfFileGetsItsPicture) {
    // A folder may carry a shortcut's extension; it is still a folder.
    ASSERT_TRUE(CreateDirectoryW(u"\\Windows\\Start Menu\\Folder.lnk", nullptr));
    const struct {
        const WCHAR* path;
        UINT flags;
        int picture;
    } cases[] = {
        {u"\\Windows", SHGFI_SMALLICON, shell::kFolderIcon},
        {u"\\", SHGFI_SMALLICON, shell::kFolderIcon},
        {u"\\Windows", SHGFI_SMALLICON | SHGFI_OPENICON, shell::kOpenFolderIcon},
        {u"\\My Documents\\read me.TXT", SHGFI_SMALLICON, shell::kDocumentIcon},
        {u"\\Windows\\calc.exe", SHGFI_SMALLICON, shell::kProgramIcon},
        {u"\\Windows\\calc.exe", SHGFI_LARGEICON, shell::kProgramIcon},
        {u"\\Windows\\Start Menu\\Calculator.lnk", SHGFI_SMALLICON, shell::kProgramIcon},
        {u"\\Windows\\Start Menu\\Bare.lnk", SHGFI_SMALLICON, shell::kProgramIcon},
        {u"\\Windows\\Start Menu\\Docs.lnk", SHGFI_SMALLICON, shell::kFolderIcon},
        {u"\\Windows\\Start Menu\\Gone.lnk", SHGFI_SMALLICON, shell::kDocumentIcon},
        {u"\\Windows\\Start Menu\\Broken.lnk", SHGFI_SMALLICON, shell::kDocumentIcon},
        {u"\\Windows\\Start Menu\\Calculator.lnk", SHGFI_SMALLICON | SHGFI_ATTRIBUTES,
         shell::kProgramIcon},
        {u"\\Windows\\Start Menu\\Folder.lnk", SHGFI_SMALLICON, shell::kFolderIcon},
        {u"\\Nowhere\\x.exe", SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES, shell::kProgramIcon},
        {u"\\Nowhere\\x.lnk", SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES, shell::kDocumentIcon},
    };
    // Uses EXPECT rather than ASSERT, so one wrong row does not hide the others; the path and
    // flags in the message identify the row.
    for (const auto& file : cases)
        EXPECT_EQ(Picture(file.path, file.flags), file.picture)
            << WideToUtf8(file.path) << " " << file.flags;
}

TEST_F(FileInfoTest, AProgramShowsTheFirstIconOfItsImage) {
    // The images are registered under the same names that the two files below contain, which is
    // how the resolver from SetUp connects a path to its resources.
    kernel::RegisterProgramImage({"painter", nullptr, &kPainterTable});
    kernel::RegisterProgramImage({"broken", nullptr, &kBrokenTable});
    Root().WriteFile("Windows/paint.exe", "painter");
    Root().WriteFile("Windows/broken.exe", "broken");
    // The target has an argument, "-new", which must be split off before the program is looked up.
    Shortcut("Paint.lnk", "\\Windows\\paint.exe -new");
    const int picture = Picture(u"\\Windows\\paint.exe");
    // A program's own picture gets an index beyond the fixed pictures, so a result equal to
    // kProgramIcon would mean the fallback was used.
    EXPECT_GT(picture, shell::kProgramIcon);
    EXPECT_EQ(Picture(u"\\Windows\\PAINT.EXE"), picture) << "one picture per program image";
    EXPECT_EQ(Picture(u"\\Windows\\Start Menu\\Paint.lnk"), picture);
    EXPECT_EQ(Picture(u"\\Windows\\broken.exe"), shell::kProgramIcon);

    // The icon has just a 16 by 16 image, so the large size has to be made from it as well.
    for (UINT size : {SHGFI_SMALLICON, SHGFI_LARGEICON}) {
        SHFILEINFO info{};
        ASSERT_NE(SHGetFileInfo(u"\\Windows\\paint.exe", 0, &info, sizeof info, SHGFI_ICON | size),
                  0u);
        ICONINFO parts{};
        ASSERT_TRUE(GetIconInfo(info.hIcon, &parts));
        const gdi::PixelBuffer* colour = gdi::BitmapPixels(parts.hbmColor);
        ASSERT_NE(colour, nullptr);
        // The top byte is masked off because only the red, green and blue values matter here.
        EXPECT_EQ(colour->At(colour->Width() / 2, colour->Height() / 2) & 0xFFFFFF, 0xFF0000u);
        // GetIconInfo hands out new bitmaps that belong to the caller. DestroyIcon does not free
        // them, so all three objects are released separately.
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
        DestroyIcon(info.hIcon);
    }
}

TEST_F(FileInfoTest, AMissingFileHasNoPicture) {
    for (const WCHAR* path : {u"\\Windows\\missing.exe", u"\\No Folder\\a.txt"}) {
        SHFILEINFO info{};
        EXPECT_EQ(SHGetFileInfo(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON), 0u);
        EXPECT_EQ(info.hIcon, nullptr);
    }
    // This reads the error of the last call in the loop, the one whose folder does not exist, so
    // the order of the two paths matters.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    SHFILEINFO info{};
    // The last three calls are bad requests: no path, no record to fill, and a record size of 4
    // bytes, too small for SHFILEINFO.
    EXPECT_EQ(SHGetFileInfo(nullptr, 0, &info, sizeof info, SHGFI_ICON), 0u);
    EXPECT_EQ(SHGetFileInfo(u"\\Windows", 0, nullptr, sizeof info, SHGFI_ICON), 0u);
    EXPECT_EQ(SHGetFileInfo(u"\\Windows", 0, &info, 4, SHGFI_ICON), 0u);
}

TEST_F(FileInfoTest, IconsHaveTheSystemSizesAtEachDpi) {
    for (int dpi : {96, 192}) {
        // The screen is scaled together with the dpi, 240 by 320 at 96 and 480 by 640 at 192. It
        // is set before the icon is requested, so that icon, metrics and image list all answer for
        // the same dpi.
        window::SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi);
        for (UINT size : {SHGFI_SMALLICON, SHGFI_LARGEICON}) {
            SHFILEINFO info{};
            ASSERT_NE(SHGetFileInfo(u"\\Windows\\Start Menu\\Calculator.lnk", 0, &info, sizeof info,
                                    SHGFI_ICON | size),
                      0u);
            ASSERT_NE(info.hIcon, nullptr);
            ICONINFO parts{};
            ASSERT_TRUE(GetIconInfo(info.hIcon, &parts));
            BITMAP bitmap{};
            GetObjectW(parts.hbmColor, sizeof bitmap, &bitmap);
            // The expected size comes from the system metrics instead of a fixed number, so icons
            // and metrics must agree at both dpi values.
            const int expected =
                GetSystemMetrics(size == SHGFI_SMALLICON ? SM_CXSMICON : SM_CXICON);
            EXPECT_EQ(bitmap.bmWidth, expected) << dpi;
            EXPECT_EQ(bitmap.bmHeight, expected) << dpi;
            DeleteObject(parts.hbmColor);
            DeleteObject(parts.hbmMask);
            DestroyIcon(info.hIcon);
            int cx = 0, cy = 0;
            // The shared image list is checked too, because a list kept from the previous dpi
            // would still hold the old size.
            ImageList_GetIconSize(shell::SystemImageList(size == SHGFI_SMALLICON), &cx, &cy);
            EXPECT_EQ(cx, expected);
        }
    }
}

TEST_F(FileInfoTest, TheFixedPicturesAreDistinctAndMasked) {
    HIMAGELIST list = shell::SystemImageList(true);
    ASSERT_GE(ImageList_GetImageCount(list), 4);
    const int size = GetSystemMetrics(SM_CXSMICON);
    // One cell per fixed picture, side by side. The index is used as the column, so the four
    // constants must lie between 0 and 3: with 16-pixel icons, picture 3 fills columns 48 to 63.
    gdi::PixelBuffer strip(4 * size, size, 0xFF00FF);
    std::set<std::vector<std::uint32_t>> seen;
    for (int index :
         {shell::kDocumentIcon, shell::kFolderIcon, shell::kOpenFolderIcon, shell::kProgramIcon}) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP target = CreateCompatibleBitmap(dc, size, size);
        HGDIOBJ old = SelectObject(dc, target);
        // Magenta has equal red and blue, so it reads 0xFF00FF both as a COLORREF, where red is
        // the low byte, and as a pixel, where red is the high one.
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        const RECT all{0, 0, size, size};
        FillRect(dc, &all, magenta);
        DeleteObject(magenta);
        ASSERT_TRUE(ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT));
        const gdi::PixelBuffer* pixels = gdi::BitmapPixels(target);
        // The pixels are copied because the bitmap is deleted at the end of this pass, while the
        // set must keep them to compare later pictures.
        std::vector<std::uint32_t> copy(pixels->Data(), pixels->Data() + size * size);
        EXPECT_EQ(pixels->At(0, size - 1), 0xFF00FFu)
            << "the corner shows the background, picture " << index;
        EXPECT_TRUE(seen.insert(copy).second) << "picture " << index << " looks like another";
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                strip.Set(index * size + x, y, pixels->At(x, y));
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
    }
    testing_support::WriteShot(strip, "system_icons.png");
}

// A shortcut's display name loses its extension while other files keep theirs. The type of an
// ordinary file is built from its extension in capitals, so Read Me.txt gives "TXT File".
TEST_F(FileInfoTest, NamesTypesAndAttributes) {
    const struct {
        const WCHAR* path;
        const char* displayName;
        const char* typeName;
        DWORD attributes;
    } cases[] = {
        {u"\\Windows\\Start Menu\\Calculator.lnk", "Calculator", "Shortcut", 0},
        {u"\\Windows\\calc.exe", "calc.exe", "Application", 0},
        {u"\\My Documents\\Read Me.txt", "Read Me.txt", "TXT File", 0},
        {u"\\Windows", "Windows", "Folder", FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const auto& file : cases) {
        SHFILEINFO info{};
        ASSERT_NE(SHGetFileInfo(file.path, 0, &info, sizeof info,
                                SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_ATTRIBUTES),
                  0u);
        EXPECT_EQ(WideToUtf8(info.szDisplayName), file.displayName);
        EXPECT_EQ(WideToUtf8(info.szTypeName), file.typeName);
        // Only the directory bit is compared, as a file may carry other attributes that this test
        // does not care about.
        EXPECT_EQ(info.dwAttributes & FILE_ATTRIBUTE_DIRECTORY, file.attributes);
        // No icon was asked for, so none may be created; the caller would not know to destroy it.
        EXPECT_EQ(info.hIcon, nullptr);
    }
}

} // namespace
