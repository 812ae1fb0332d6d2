// Helpers of the renderer tests: a tree view whose nodes carry menu items, an image list of
// plain coloured icons, skin pictures made from a pixel function, and a canvas that stands in for
// a menu's bitmap.
#pragma once

#include "skin_test_support.h"

#include "platform/gdi/surface_dc.h"
#include "talvo/menu/menu_item.h"
#include "talvo/skin/menu_renderer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace skin_test {

// 0x00RRGGBB, as the pixel buffers hold colours.
constexpr std::uint32_t Pixel(COLORREF colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The icon colours by index; index 1 is the folder, the "More" entry's icon.
inline COLORREF IconColour(int index) {
    return RGB(static_cast<BYTE>(40 + 50 * index), 200, static_cast<BYTE>(250 - 60 * index));
}

// A memory DC with a 32-bit bitmap of the menu's size selected and the menu's font, as a menu
// hands it to its owner. Pixels the renderer leaves alone keep kUntouched.
class Canvas {
public:
    static constexpr std::uint32_t kUntouched = 0x123456;

    Canvas(int width, int height) {
        dc_ = CreateCompatibleDC(nullptr);
        gdi::PixelBuffer pixels(width, height, kUntouched);
        bitmap_ = gdi::CreateBitmapFromPixels(std::move(pixels));
        previousBitmap_ = SelectObject(dc_, bitmap_);
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    }
    ~Canvas() {
        SelectObject(dc_, previousBitmap_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    const gdi::PixelBuffer& Pixels() const { return *gdi::BitmapPixels(bitmap_); }
    std::uint32_t At(int x, int y) const { return Pixels().At(x, y); }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
};

class RendererFixture : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &DefWindowProcW;
            windowClass.lpszClassName = u"SkinTestParent";
            RegisterClassW(&windowClass);
            registered = true;
        }
        parent = CreateWindowExW(0, u"SkinTestParent", u"parent", 0, 0, 0, 240, 320, nullptr,
                                 nullptr, nullptr, nullptr);
        tree = CreateWindowExW(0, u"SysTreeView32", u"", WS_CHILD, 0, 0, 200, 200, parent, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(tree, nullptr);
        MakeIcons();
    }
    void TearDown() override {
        DestroyWindow(parent);
        ImageList_Destroy(icons);
        for (SkinStyle& style : styles)
            style.SetDefaults();
        SkinFixture::TearDown();
    }

    // The icons at the current dpi: squares of IconColour(i) with a transparent frame of one
    // pixel, so that ILD_TRANSPARENT shows in their corners.
    void MakeIcons() {
        if (icons)
            ImageList_Destroy(icons);
        const int size = GetSystemMetrics(SM_CXSMICON);
        icons = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 4, 4);
        for (int i = 0; i < 4; ++i) {
            gdi::PixelBuffer pixels(size, size, gdi::Rgb(255, 0, 255));
            for (int y = 1; y < size - 1; ++y)
                for (int x = 1; x < size - 1; ++x)
                    pixels.Set(x, y, Pixel(IconColour(i)));
            HBITMAP strip = gdi::CreateBitmapFromPixels(std::move(pixels));
            ImageList_AddMasked(icons, strip, RGB(255, 0, 255));
            DeleteObject(strip);
        }
    }

    // A node of the tree carrying a new item stamped as the menu builder does.
    HTREEITEM AddItem(const char16_t* caption, int position, int menuIndex = 0,
                      bool topLevel = true, int icon = 2) {
        auto item =
            std::make_unique<MenuItem>(caption, u"\\Windows\\x.exe", u"", MenuItemKind::Command);
        item->Stamp(static_cast<MenuIndex>(menuIndex), topLevel);
        item->SetPosition(position);
        return AddNode(caption, icon, item.release());
    }
    HTREEITEM AddNode(const char16_t* text, int icon, MenuItem* item) {
        if (item) {
            // The picture the renderer draws is the item's, which the menu's nodes keep equal to
            // the node's.
            item->image = icon;
            items.emplace_back(item);
        }
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.iImage = icon;
        insert.item.lParam = reinterpret_cast<LPARAM>(item);
        return TreeView_InsertItem(tree, &insert);
    }
    // The item data the menu builder gives node's entry: its item's, or for a node without an
    // item a value that names no live item.
    ULONG_PTR Data(HTREEITEM node) const {
        TVITEMW item{};
        item.mask = TVIF_PARAM | TVIF_HANDLE;
        item.hItem = node;
        TreeView_GetItem(tree, &item);
        const auto* carried = reinterpret_cast<const MenuItem*>(item.lParam);
        return carried ? EntryItemData(*carried) : reinterpret_cast<ULONG_PTR>(node);
    }

    // A picture of width x height whose pixel (x, y) is colour(x, y), given to slot k of style.
    static void SetPicture(SkinStyle& style, int k, int width, int height,
                           const std::function<std::uint32_t(int, int)>& colour) {
        gdi::PixelBuffer pixels(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.Set(x, y, colour(x, y));
        if (style.image[k])
            DeleteObject(style.image[k]);
        style.image[k] = gdi::CreateBitmapFromPixels(std::move(pixels));
        style.imageWidth[k] = width;
        style.imageHeight[k] = height;
    }
    // Every pixel a colour of its own, so that a test can tell which part of a picture it sees.
    static std::uint32_t Gradient(int x, int y) {
        return gdi::Rgb(static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y),
                        static_cast<std::uint8_t>(0x80 + (x + y) % 64));
    }

    // Draws one entry of the menu with handle menuId into canvas, as WM_DRAWITEM asks for it.
    void Draw(Canvas& canvas, ULONG_PTR data, RECT rect, bool selected = false,
              UINT_PTR menuId = 0xC00000) {
        DRAWITEMSTRUCT draw{ODT_MENU,
                            0,
                            0,
                            ODA_DRAWENTIRE,
                            selected ? ODS_SELECTED : 0u,
                            reinterpret_cast<HWND>(menuId),
                            canvas.Dc(),
                            rect,
                            data};
        ASSERT_TRUE(DrawMenuItem(styles, currentMenuSize, tree, icons, &draw));
    }
    MEASUREITEMSTRUCT Measure(ULONG_PTR data) {
        MEASUREITEMSTRUCT measure{ODT_MENU, 0, 0, 55, 18, data};
        EXPECT_TRUE(MeasureMenuItem(styles, tree, &measure));
        return measure;
    }

    SkinStyle styles[2];
    MenuSize currentMenuSize;
    HWND parent = nullptr;
    HWND tree = nullptr;
    HIMAGELIST icons = nullptr;
    std::vector<std::unique_ptr<MenuItem>> items;
};

} // namespace skin_test
