// Inside the menus: measuring a menu's entries and drawing them into the menu's bitmap.
#pragma once

#include "platform/gdi/text_log.h"
#include "platform/menus/menu_model.h"

#include <vector>

namespace menus::detail {

// Where one entry lies in its menu's bitmap.
struct EntryBox {
    int top = 0;
    int height = 0;
};

// The size of a menu level and the place of each entry in it. Entries lie one below the other
// across the whole width. A menu taller than kMaxLevelHeight shows the entries that fit.
struct LevelLayout {
    int width = 0;
    int height = 0;
    std::vector<EntryBox> boxes; // one per shown entry, from the first
    int textLeft = 0;            // where the text of text entries starts
    int arrowWidth = 0;          // the column of submenu arrows, 0 when no entry has one
};

constexpr int kMaxLevelHeight = 1 << 24;
// The tallest bitmap a menu is drawn into. A taller menu is drawn into a bitmap of this height
// that holds the part of the menu around what is shown.
constexpr int kMaxCanvasHeight = 16384;

// Lays the entries out; owner-drawn entries are measured by the owner with WM_MEASUREITEM.
LevelLayout MeasureLevel(HWND owner, const std::vector<Item>& items);

// The layout of menu, whose items at the given version are items: the one kept from an earlier
// showing for the same owner and screen when the menu has not changed since, else measured
// afresh and kept.
std::shared_ptr<const LevelLayout> LayoutOf(HWND owner, HMENU menu, std::uint64_t version,
                                            const std::vector<Item>& items);

// The bitmap a menu level is drawn into, selected into a memory DC for its whole life.
class MenuCanvas {
public:
    MenuCanvas() = default;
    ~MenuCanvas();
    MenuCanvas(const MenuCanvas&) = delete;
    MenuCanvas& operator=(const MenuCanvas&) = delete;

    bool Create(int width, int height);
    HDC Dc() const { return dc_; }

    // Draws one entry at rect: text entries and separators in the menu colours, owner-drawn
    // entries by the owner (WM_DRAWITEM with action). For an owner-drawn entry, ownerTexts
    // receives the texts the owner drew into rect, in drawing order; it is left alone otherwise.
    void DrawEntry(HWND owner, HMENU menu, const Item& item, const LevelLayout& layout,
                   const RECT& rect, bool selected, UINT action, std::vector<WideStr>& ownerTexts);

private:
    void ResetDc();
    std::vector<WideStr> TextsWithin(const RECT& rect);

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    // The texts of the owner's drawing request in progress; kept to reuse its storage.
    gdi::TextLog textLog_;
};

// The strips with arrows above and below the entries of a menu taller than the screen.
int ScrollStripHeight();
void DrawScrollStrip(HDC dc, const RECT& rect, bool up, bool enabled);

} // namespace menus::detail
