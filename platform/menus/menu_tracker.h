// Inside the menus: tracking one menu and its open submenus, modally, on the calling thread.
#pragma once

#include "platform/kernel/kernel.h"
#include "platform/menus/menu_drawing.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace menus::detail {

// The entries of an open menu: the menu's list as it was when the menu opened, or when the
// tracker last took in a change.
class LevelItems {
public:
    LevelItems() = default;
    explicit LevelItems(ItemList list) : list_(std::move(list)) {}
    const std::vector<Item>& All() const { return list_ ? *list_ : Empty(); }
    const Item& operator[](std::size_t position) const { return All()[position]; }
    std::size_t size() const { return All().size(); }
    auto begin() const { return All().begin(); }
    auto end() const { return All().end(); }

private:
    static const std::vector<Item>& Empty() {
        static const std::vector<Item> none;
        return none;
    }
    ItemList list_;
};

// One open menu: its window, the entries as they were when it opened, and its bitmap.
struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;
    int parentPosition = 0; // the entry of the level above that opened it
    LevelItems items;
    std::shared_ptr<const LevelLayout> layout; // never null once the level is open
    MenuCanvas canvas;
    int canvasTop = 0; // the menu row at the bitmap's first row
    int canvasHeight = 0;
    std::vector<bool> drawn; // entries drawn into the bitmap so far
    // The texts each owner-drawn entry showed when it was last drawn, by position; only the
    // entries drawn so far have one, which keeps a long menu from paying for all of its entries.
    std::unordered_map<int, std::vector<WideStr>> ownerTexts;
    int highlight = -1;
    // Menus taller than the screen show the bitmap rows from scroll, viewHeight of them, between
    // two arrow strips.
    bool scrollable = false;
    int scroll = 0;
    int viewHeight = 0;
    RECT rect{}; // the window, on screen

    int StripHeight() const { return scrollable ? ScrollStripHeight() : 0; }
    int MaxScroll() const { return std::max(layout->height - viewHeight, 0); }
    int ShownCount() const { return static_cast<int>(layout->boxes.size()); }
    bool HasOwnerDraw() const;
    // Where entry position lies on screen now.
    RECT EntryOnScreen(int position) const;
};

class Tracker {
public:
    Tracker(HWND owner, UINT flags);
    ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // Runs the whole modal tracking; returns the chosen identifier, or nothing when cancelled.
    std::optional<UINT_PTR> Run(HMENU menu, int x, int y, const RECT* exclude);
    // False when the menu had nothing to show.
    bool WasShown() const { return shown_; }

    // From the menu windows' procedure.
    void OnKeyDown(UINT key);
    void OnChar(WCHAR character);
    void OnStylusDown(POINT screen);
    void OnStylusUp(POINT screen);
    void Paint(HWND window, HDC dc);
    void Cancel() { done_ = true; }
    // True once the menu was chosen from or cancelled: it is closing, even while its windows are
    // still up because its thread has not yet left the handler that ended it.
    bool Ended() const { return done_; }

    DWORD ThreadId() const { return threadId_; }
    // The open levels for inspection; the caller holds TrackersLock().
    void Describe(std::vector<OpenLevel>& out) const;

private:
    struct Hit {
        int level = -1;
        int position = -1;
        int strip = 0; // -1 the upper arrow strip, +1 the lower one
    };

    bool OpenMenuLevel(HMENU menu, int parentPosition, int x, int y, const RECT* exclude);
    RECT PlaceRoot(int width, int height, int x, int y, const RECT* exclude) const;
    RECT PlaceBeside(int width, int height, const Level& parent, int position) const;
    void CloseFrom(std::size_t index);
    void Loop();
    void Handle(MSG& msg);
    void CheckStillOpen();
    void Refresh();
    void TakeInput();
    void ReleaseInput();

    void Step(std::size_t index, int direction);
    void SetHighlight(std::size_t index, int position);
    void Activate(std::size_t index, int position, bool byKey);
    void OpenSubmenu(std::size_t index, int position, bool highlightFirst);
    void Choose(UINT_PTR id);
    void HandleMenuChar(std::size_t index, WCHAR character);

    void DrawEntry(Level& level, int position);
    void DrawVisible(Level& level);
    void EnsureVisible(Level& level, int position);
    void MoveCanvas(Level& level);
    void ScrollBy(Level& level, int direction);
    void Repaint(const Level& level);
    Level* LevelOf(HWND window);
    Hit HitTest(POINT screen) const;

    HWND owner_;
    HWND ownerTop_ = nullptr;
    UINT flags_;
    DWORD threadId_;
    std::vector<std::unique_ptr<Level>> levels_;
    // Read by inspection from other threads.
    std::atomic<bool> done_{false};
    bool shown_ = false;
    std::optional<UINT_PTR> chosen_;
    bool busy_ = false;
    Hit pressed_;
    std::uint64_t generation_ = 0;
    HWND previousCapture_ = nullptr;
};

// Every tracker that runs now, for inspection and EndMenu. The lock also guards the levels of
// each tracker: their owner thread changes them only while holding it.
std::mutex& TrackersLock();
std::vector<Tracker*>& Trackers();

} // namespace menus::detail
