// The owner-drawn menu renderer: measuring, backgrounds with pictures, icon, hint and caption,
// and the digit keys.
#include "talvo/skin/menu_renderer.h"

#include "talvo/base/display_scale.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

#include <algorithm>
#include <climits>

namespace {

// A skin's margins are taken as written, however large; sums with them are made wide and kept
// within the coordinates GDI can take.
int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN / 2, INT_MAX / 2));
}

const SkinStyle& StyleOf(const SkinStyle styles[2], int menuIndex) {
    return styles[menuIndex == 0 ? 0 : 1];
}

// The picture slot of an item: the second picture for items below the top level when the skin
// has one, otherwise the first.
int PictureSlot(const SkinStyle& style, bool topLevel) {
    return !topLevel && style.image[1] ? 1 : 0;
}

// The picture point shown at the item's top-left corner.
POINT PicturePlacement(const RECT& item, const MenuSize& menu, const SkinStyle& style, int k) {
    const LONG iw = style.imageWidth[k], ih = style.imageHeight[k];
    POINT source{item.left, item.top};
    switch ((style.option >> 8) & 3) {
    case 2:
        source.x = item.left - (menu.width - iw) / 2;
        break;
    case 3:
        source.x = item.left - menu.width + iw;
        break;
    default:
        break;
    }
    switch ((style.option >> 10) & 3) {
    case 2:
        source.y = item.top - (menu.height - ih) / 2;
        break;
    case 3:
        source.y = item.top - menu.height + ih;
        break;
    default:
        break;
    }
    return source;
}

void FillColumns(HDC dc, long long left, long long right, const RECT& item, HBRUSH brush) {
    const RECT strip{ClampToInt(std::max<long long>(left, item.left)), item.top,
                     ClampToInt(std::min<long long>(right, item.right)), item.bottom};
    if (strip.left < strip.right)
        FillRect(dc, &strip, brush);
}

void FillRows(HDC dc, LONG top, LONG bottom, const RECT& item, HBRUSH brush) {
    const RECT rows{item.left, top, item.right, bottom};
    if (rows.top < rows.bottom)
        FillRect(dc, &rows, brush);
}

void FillRowsWithPixel(HDC dc, HDC picture, int x, int y, const RECT& rows) {
    if (rows.top >= rows.bottom)
        return;
    HBRUSH edge = CreateSolidBrush(GetPixel(picture, x, y));
    FillRect(dc, &rows, edge);
    DeleteObject(edge);
}

// A memory DC holding picture k of the style for the time one painter runs.
class PictureDc {
public:
    PictureDc(HDC dc, HBITMAP picture) : dc_(CreateCompatibleDC(dc)) {
        if (dc_)
            previous_ = SelectObject(dc_, picture);
    }
    ~PictureDc() {
        if (!dc_)
            return;
        if (previous_)
            SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    PictureDc(const PictureDc&) = delete;
    PictureDc& operator=(const PictureDc&) = delete;

    HDC Dc() const { return dc_; }
    bool Ready() const { return dc_ && previous_; }

private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

// The menu's size for placing pictures: the stored one, or the bitmap's in the DC, which is then
// stored for the menu.
void UpdateMenuSize(SkinStyle& style, MenuSize& currentMenuSize, const DRAWITEMSTRUCT& draw) {
    const LONG key = static_cast<LONG>(reinterpret_cast<INT_PTR>(draw.hwndItem));
    const auto found = style.menuSizes.find(key);
    if (found != style.menuSizes.end()) {
        currentMenuSize = found->second;
        return;
    }
    HGDIOBJ bitmap = GetCurrentObject(draw.hDC, OBJ_BITMAP);
    BITMAP description{};
    if (!bitmap || !GetObjectW(bitmap, sizeof description, &description))
        return;
    currentMenuSize = MenuSize{description.bmWidth, description.bmHeight};
    style.menuSizes.emplace(key, currentMenuSize);
}

void DrawSeparatorLine(HDC dc, const RECT& item, const RECT& content, const SkinStyle& style,
                       int k) {
    HPEN pen = CreatePen(PS_SOLID, 1, style.LineColor);
    HGDIOBJ previous = SelectObject(dc, pen);
    const int y = (content.top + content.bottom) >> 1;
    const int x0 = (style.image[k] ? content.left : item.left) + px(8);
    MoveToEx(dc, x0, y, nullptr);
    LineTo(dc, item.right - px(8), y);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

int CaptionWidth(const MenuItem* item) {
    if (!item)
        return 0;
    HDC screen = GetDC(nullptr);
    SIZE extent{0, 0};
    GetTextExtentExPointW(screen, item->caption.Text(), static_cast<int>(item->caption.Length()), 0,
                          nullptr, nullptr, &extent);
    ReleaseDC(nullptr, screen);
    return extent.cx;
}

} // namespace

BOOL MeasureMenuItem(const SkinStyle styles[2], HWND, MEASUREITEMSTRUCT* measure) {
    if (!measure || measure->CtlType != ODT_MENU)
        return FALSE;
    const DecodedItemData decoded = DecodeItemData(measure->itemData);
    switch (decoded.kind) {
    case MenuEntryKind::More:
        measure->itemHeight = static_cast<UINT>(px(20));
        return TRUE;
    case MenuEntryKind::Separator:
        measure->itemHeight = static_cast<UINT>(px(10));
        return TRUE;
    case MenuEntryKind::Item:
        break;
    }
    const SkinStyle& style = StyleOf(styles, decoded.menuIndex);
    // The margin follows the level alone, whether or not the skin has a second picture.
    const LONG margin = style.offset[decoded.topLevel ? 0 : 1];
    const long long width = static_cast<long long>(CaptionWidth(decoded.item)) +
                            GetSystemMetrics(SM_CXSMICON) + px(15) + 3 * px(2) + margin;
    measure->itemHeight = static_cast<UINT>(px(20));
    measure->itemWidth = static_cast<UINT>(std::clamp<long long>(width, 0, INT_MAX));
    return TRUE;
}

BOOL DrawMenuItem(SkinStyle styles[2], MenuSize& currentMenuSize, HWND, HIMAGELIST icons,
                  const DRAWITEMSTRUCT* draw) {
    if (!draw || draw->CtlType != ODT_MENU)
        return FALSE;
    const DecodedItemData decoded = DecodeItemData(draw->itemData);
    SkinStyle& style = styles[decoded.menuIndex == 0 ? 0 : 1];
    UpdateMenuSize(style, currentMenuSize, *draw);

    HDC dc = draw->hDC;
    const RECT& item = draw->rcItem;
    const int k = PictureSlot(style, decoded.topLevel);
    RECT content = item;
    content.left = ClampToInt(static_cast<long long>(item.left) + style.offset[k]);
    const bool hasPicture = style.image[k] != nullptr;

    HFONT skinFont = nullptr;
    COLORREF textColour = 0;
    if (draw->itemState & ODS_SELECTED) {
        if (!hasPicture) {
            HBRUSH brush = CreateSolidBrush(style.BackGroundSelectedColor);
            FillRect(dc, &item, brush);
            DeleteObject(brush);
        } else if (style.BackGroundSelectedColor == SKIN_COLOR_NONE) {
            // A skin without a valid selected colour keeps its picture under the selection.
            HBRUSH brush = CreateSolidBrush(style.BackGroundColor);
            PaintSkinBackground(dc, item, style, k, currentMenuSize, brush);
            DeleteObject(brush);
        } else {
            HBRUSH brush = CreateSolidBrush(style.BackGroundSelectedColor);
            PaintSelectedSkinBackground(dc, item, style, k, currentMenuSize, brush);
            DeleteObject(brush);
        }
        skinFont = style.selectFont;
        textColour = style.TextSelectedColor;
    } else {
        HBRUSH brush = CreateSolidBrush(style.BackGroundColor);
        if (hasPicture)
            PaintSkinBackground(dc, item, style, k, currentMenuSize, brush);
        else
            FillRect(dc, &item, brush);
        DeleteObject(brush);
        skinFont = style.textFont;
        textColour = style.TextColor;
    }
    HGDIOBJ previousFont = skinFont ? SelectObject(dc, skinFont) : nullptr;
    SetTextColor(dc, textColour);
    SetBkMode(dc, TRANSPARENT);

    switch (decoded.kind) {
    case MenuEntryKind::Separator:
        DrawSeparatorLine(dc, item, content, style, k);
        break;
    case MenuEntryKind::More: {
        WCHAR more[kResStringSize];
        LoadResString(more, IDS_MORE);
        DrawItemContent(dc, content, more, kMoreIcon, -1, icons);
        break;
    }
    case MenuEntryKind::Item:
        // A node that no longer carries an item keeps its background and shows nothing.
        if (decoded.item) {
            const int hintOffset = (style.option & kSkinOptionNoNumberHints) ? 100 : 0;
            DrawItemContent(dc, content, decoded.item->caption.Text(), decoded.image,
                            decoded.item->Position() + hintOffset, icons);
        }
        break;
    }
    if (previousFont)
        SelectObject(dc, previousFont);
    return TRUE;
}

void PaintSkinBackground(HDC dc, const RECT& item, const SkinStyle& style, int k,
                         const MenuSize& menuSize, HBRUSH brush) {
    PictureDc picture(dc, style.image[k]);
    if (!picture.Ready())
        return;
    const LONG iw = style.imageWidth[k], ih = style.imageHeight[k];
    const POINT source = PicturePlacement(item, menuSize, style, k);
    const LONG width = item.right - item.left, height = item.bottom - item.top;
    BitBlt(dc, item.left, item.top, width, height, picture.Dc(), source.x, source.y, SRCCOPY);

    // Rows above or below the picture take the colour of its nearest edge row.
    if (source.y < 0) {
        const LONG end = item.top - source.y >= item.bottom ? item.bottom : item.top - source.y;
        FillRowsWithPixel(dc, picture.Dc(), 0, 0, RECT{item.left, item.top, item.right, end});
    } else if (source.y + height > ih) {
        const LONG start = source.y >= ih ? item.top : item.top + (ih - source.y);
        FillRowsWithPixel(dc, picture.Dc(), 0, ih - 1,
                          RECT{item.left, start, item.right, item.bottom});
    }
    // Columns beside the picture take the brush. The picture's left edge lies at
    // item.left - source.x.
    if (source.x < 0)
        FillColumns(dc, item.left, static_cast<long long>(item.left) - source.x, item, brush);
    FillColumns(dc, static_cast<long long>(item.left) + iw - source.x, item.right, item, brush);
}

void PaintSelectedSkinBackground(HDC dc, const RECT& item, const SkinStyle& style, int k,
                                 const MenuSize& menuSize, HBRUSH brush) {
    PictureDc picture(dc, style.image[k]);
    if (!picture.Ready())
        return;
    const long long margin = style.offset[k];
    const LONG iw = style.imageWidth[k];
    const POINT source = PicturePlacement(item, menuSize, style, k);
    const LONG width = item.right - item.left, height = item.bottom - item.top;
    const long long pictureLeft = static_cast<long long>(item.left) - source.x;
    const long long pictureRight = pictureLeft + iw;

    if (margin > -static_cast<long long>(source.x)) {
        // The picture reaches into the margin strip: it stays there only.
        const int strip = ClampToInt(std::min<long long>(margin, width));
        BitBlt(dc, item.left, item.top, strip, height, picture.Dc(), source.x, source.y, SRCCOPY);
        if (source.x < 0)
            FillColumns(dc, item.left, pictureLeft, item, brush);
        FillColumns(dc,
                    item.left + std::min<long long>(margin, iw - static_cast<long long>(source.x)),
                    item.right, item, brush);
    } else {
        BitBlt(dc, item.left, item.top, width, height, picture.Dc(), source.x, source.y, SRCCOPY);
        FillColumns(dc, item.left, pictureLeft, item, brush);
        FillColumns(dc, pictureRight, item.right, item, brush);
    }
    // The copy leaves the rows above and below the picture as the menu had them; they take the
    // selected colour like every other part of the item the picture does not cover.
    const LONG pictureTop = item.top - source.y;
    const LONG pictureBottom = pictureTop + style.imageHeight[k];
    FillRows(dc, item.top, std::min(pictureTop, item.bottom), item, brush);
    FillRows(dc, std::max(pictureBottom, item.top), item.bottom, item, brush);
}

void DrawItemContent(HDC dc, RECT content, const WCHAR* caption, int icon, int number,
                     HIMAGELIST icons) {
    const LONG top = content.top;
    content.top = top + ((content.bottom - top - GetSystemMetrics(SM_CYSMICON)) >> 1);
    content.left += px(2);
    ImageList_Draw(icons, icon, dc, content.left, content.top, ILD_TRANSPARENT);
    content.left += GetSystemMetrics(SM_CXSMICON) + px(2);
    if (number <= 10) {
        const WCHAR hint[2] = {
            static_cast<WCHAR>(number == -1 || number == 10 ? u'0' : u'0' + number), 0};
        content.top = top;
        DrawTextW(dc, hint, -1, &content, DT_VCENTER);
        content.left += px(10);
    }
    DrawTextW(dc, caption, -1, &content, DT_VCENTER);
}

LRESULT MenuCharToItem(HWND, WCHAR c, UINT flags, HMENU menu) {
    if (!menu || !(flags & MF_POPUP))
        return 0;
    const int key = c == u'0' ? 10 : static_cast<int>(c) - u'0';
    for (UINT position = 0;; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        if (!GetMenuItemInfoW(menu, position, TRUE, &info))
            return 0;
        const DecodedItemData decoded = DecodeItemData(info.dwItemData);
        bool matches = false;
        switch (decoded.kind) {
        case MenuEntryKind::Separator:
            break;
        case MenuEntryKind::More:
            matches = key == 10;
            break;
        case MenuEntryKind::Item:
            matches = decoded.item && decoded.item->Position() == key;
            break;
        }
        if (matches)
            return static_cast<LRESULT>((static_cast<DWORD>(MNC_EXECUTE) << 16) |
                                        (position & 0xFFFF));
    }
}
