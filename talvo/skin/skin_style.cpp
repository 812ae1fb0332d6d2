// SkinStyle: loading a skin file with its pictures and fonts, defaults, and the release of its
// drawing objects.
#include "talvo/skin/skin_style.h"

#include "platform/shell/image_file.h"
#include "talvo/base/display_scale.h"
#include "talvo/res/resource_ids.h"
#include "talvo/skin/skin_file.h"
#include "talvo/util/util.h"

namespace {

// The font description's character set and pitch-and-family of every skin font: the default
// character set, and a sans-serif face of default pitch.
constexpr BYTE kSkinFontCharset = 1;
constexpr BYTE kSkinFontPitchAndFamily = 0x20;

// The double nearest to -4/3, which turns points at the display scale into a pixel height.
constexpr double kPointsToNegativePixels = -1.3333333333333333;

void ReadColor(WFILE* file, const WCHAR* key, COLORREF* colour) {
    WCHAR value[kSkinLineSize];
    if (ReadSkinValue(file, kSkinSection, key, value))
        ParseSkinColor(value, colour);
}

void ReadInteger(WFILE* file, const WCHAR* key, LONG* number) {
    WCHAR value[kSkinLineSize];
    if (ReadSkinValue(file, kSkinSection, key, value))
        *number = ParseSkinInteger(value);
}

HFONT ReadFont(WFILE* file, const WCHAR* key) {
    WCHAR value[kSkinLineSize];
    if (!ReadSkinValue(file, kSkinSection, key, value))
        return nullptr;
    return CreateSkinFont(kSkinFontPoints, ParseSkinInteger(value));
}

// Turns "...\Blue.gif" into "...\Blue2.gif": a "2" before the final dot and its three-letter
// extension. False when the buffer has no room for it or the name is too short to hold one.
bool InsertSecondPictureMark(WCHAR* path) {
    const std::size_t length = WideLength(path);
    if (length < 4 || length + 1 >= kPathSize)
        return false;
    for (std::size_t i = length + 1; i > length - 4; --i)
        path[i] = path[i - 1];
    path[length - 4] = u'2';
    return true;
}

void TakePictureSize(HBITMAP picture, LONG* width, LONG* height) {
    BITMAP description{};
    if (picture && GetObjectW(picture, sizeof description, &description)) {
        *width = description.bmWidth;
        *height = description.bmHeight;
        return;
    }
    *width = 0;
    *height = 0;
}

} // namespace

SkinStyle::SkinStyle() {
    SetDefaults();
}

SkinStyle::~SkinStyle() {
    FreeObjects();
}

void SkinStyle::Load(const WCHAR* path) {
    // Every key that is missing keeps the default look, so the defaults go first.
    SetDefaults();
    if (!path || !path[0])
        return;
    WFILE* file = _wfopen(path, u"r");
    if (!file)
        return;

    WCHAR picturePath[kPathSize];
    WideCopy(picturePath, kPathSize, path);
    image[0] = LoadSkinImage(picturePath);

    ReadColor(file, u"TextColor", &TextColor);
    ReadColor(file, u"LineColor", &LineColor);
    ReadColor(file, u"TextSelectedColor", &TextSelectedColor);
    ReadColor(file, u"BackGroundColor", &BackGroundColor);
    ReadColor(file, u"BackGroundSelectedColor", &BackGroundSelectedColor);
    ReadInteger(file, u"Offset", &offset[0]);
    ReadInteger(file, u"Offset2", &offset[1]);
    LONG optionValue = static_cast<LONG>(option);
    ReadInteger(file, u"Option", &optionValue);
    option = static_cast<DWORD>(optionValue);

    // The buffer ends in the extension last tried; the second picture's names are the first
    // picture's with a "2" before the extension.
    if ((option & kSkinOptionSecondPicture) && InsertSecondPictureMark(picturePath))
        image[1] = LoadSkinImage(picturePath);
    for (int k = 0; k < 2; ++k)
        TakePictureSize(image[k], &imageWidth[k], &imageHeight[k]);

    textFont = ReadFont(file, u"TextFontStyle");
    selectFont = ReadFont(file, u"SelectFontStyle");
    fclose(file);
}

void SkinStyle::SetDefaults() {
    FreeObjects();
    BackGroundColor = GetSysColor(COLOR_MENU);
    BackGroundSelectedColor = GetSysColor(COLOR_HIGHLIGHT);
    TextColor = GetSysColor(COLOR_MENUTEXT);
    TextSelectedColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    LineColor = GetSysColor(COLOR_MENUTEXT);
    offset[0] = offset[1] = static_cast<LONG>(10.0 * DisplayScale());
    option = 0;
}

void SkinStyle::FreeObjects() {
    for (HBITMAP& picture : image) {
        if (picture)
            DeleteObject(picture);
        picture = nullptr;
    }
    if (textFont)
        DeleteObject(textFont);
    if (selectFont)
        DeleteObject(selectFont);
    textFont = selectFont = nullptr;
}

HFONT CreateSkinFont(int points, LONG style) {
    LOGFONTW font{};
    font.lfHeight = static_cast<LONG>(points * DisplayScale() * kPointsToNegativePixels);
    font.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (style & 2) ? 1 : 0;
    font.lfUnderline = (style & 4) ? 1 : 0;
    font.lfCharSet = kSkinFontCharset;
    font.lfPitchAndFamily = kSkinFontPitchAndFamily;
    WCHAR face[kResStringSize];
    LoadResString(face, IDS_SKIN_FONT_FACE);
    WideCopy(font.lfFaceName, LF_FACESIZE, face);
    return CreateFontIndirectW(&font);
}

HBITMAP LoadSkinImage(WCHAR* path) {
    const std::size_t length = path ? WideLength(path) : 0;
    if (length < 3)
        return nullptr;
    WCHAR* extension = path + length - 3;
    WideCopy(extension, 4, u"gif");
    if (HBITMAP picture = SHLoadImageFile(path))
        return picture;
    WideCopy(extension, 4, u"jpg");
    if (HBITMAP picture = SHLoadImageFile(path))
        return picture;
    WideCopy(extension, 4, u"bmp");
    return SHLoadDIBitmap(path);
}
