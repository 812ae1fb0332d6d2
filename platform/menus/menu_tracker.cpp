// Tracking a menu: the modal loop, the open levels and their placement, keys, stylus and
// scrolling.
#include "platform/menus/menu_tracker.h"

#include "platform/window/window_manager.h"

#include <algorithm>

namespace menus::detail {
namespace {

// Runs a menu modally on the owner's thread. Run opens the root level, takes the input and pumps
// messages until done_ is set, then closes the levels and hands back the choice. Keys and stylus
// events move the highlight, scroll, open submenus as further levels or choose an entry, and owner
// requests go out by SendMessageW along the way. Those may run arbitrary owner code, so state is
// tested again after them. What Describe reads for other threads, such as the levels, items,
// highlight and scroll, is changed only under TrackersLock.
constexpr int kBorder = 1;

// Input handlers are not re-entered: an owner that runs a message loop inside one of our
// requests (a message box, say) must not move the menu under our feet.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Sets false rather than the earlier value, so two scopes on the same flag must not nest: the
    // inner one would reopen the handlers while the outer one is still at work.
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

bool OnThisThread(HWND window) {
    return window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

// Compares what the layout and any open submenu depend on: the number of entries, their types and
// their submenus. Differences in text or state are left to SameLook.
bool SameShape(const std::vector<Item>& a, const std::vector<Item>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].submenu != b[i].submenu)
            return false;
    return true;
}

bool SameLook(const Item& a, const Item& b) {
    return a.state == b.state && a.text == b.text && a.data == b.data && a.id == b.id;
}

// The character after the "&" of a text, lower-cased; 0 when there is none.
WCHAR Mnemonic(const WideStr& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        // A doubled ampersand stands for a literal one and is skipped as a pair, so "A&&B &Cut"
        // yields c and not the second ampersand. The loop bound leaves a trailing single ampersand
        // without a letter.
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return WideToLower(text[i + 1]);
    }
    return 0;
}

// Wraps changes to state that OpenMenus may be reading from another thread. The mutex is not
// recursive, so the change must be short and must neither call Locked again nor send messages, as
// a handler that asks for the open menus would then deadlock.
template <class F> void Locked(F change) {
    std::lock_guard guard(TrackersLock());
    change();
}

} // namespace

std::mutex& TrackersLock() {
    static std::mutex lock;
    return lock;
}

// Holds plain pointers and owns nothing, so a tracker has to be out of the list before it is
// destroyed. Use it only with TrackersLock held.
std::vector<Tracker*>& Trackers() {
    static std::vector<Tracker*> trackers;
    return trackers;
}

bool Level::HasOwnerDraw() const {
    return std::any_of(items.begin(), items.end(),
                       [](const Item& item) { return item.IsOwnerDraw(); });
}

RECT Level::EntryOnScreen(int position) const {
    const EntryBox& box = layout->boxes[static_cast<std::size_t>(position)];
    // Goes from layout to screen coordinates. With the window at 100, a strip of 10, a box at 60
    // and a scroll of 40, the entry starts at 100 + 1 + 10 + 60 - 40 = 131. An entry that is
    // scrolled away gets a place outside the view, which Describe relies on to tell that it is
    // hidden.
    const int top = rect.top + kBorder + StripHeight() + box.top - scroll;
    return RECT{rect.left + kBorder, top, rect.left + kBorder + layout->width, top + box.height};
}

Tracker::Tracker(HWND owner, UINT flags)
    : owner_(owner), flags_(flags), threadId_(GetCurrentThreadId()) {
    std::lock_guard guard(window::WindowLock());
    window::Window* top = window::TopLevelOf(window::Find(owner));
    ownerTop_ = top ? top->handle : nullptr;
}

Tracker::~Tracker() {
    CloseFrom(0);
}

// Returns nullopt when the root level did not open, and otherwise chosen_ as Choose left it. A
// successful open guarantees a level, which TakeInput and Loop need for levels_.front(); from then
// on only the CloseFrom(0) here removes the root, as the handlers close nothing below index 1.
std::optional<UINT_PTR> Tracker::Run(HMENU menu, int x, int y, const RECT* exclude) {
    {
        BusyScope busy(busy_);
        shown_ = OpenMenuLevel(menu, 0, x, y, exclude);
    }
    if (!shown_)
        return std::nullopt;
    TakeInput();
    Loop();
    CloseFrom(0);
    ReleaseInput();
    return chosen_;
}

bool Tracker::OpenMenuLevel(HMENU menu, int parentPosition, int x, int y, const RECT* exclude) {
    // Sent before the items are read, so that the owner can fill or change the menu first. The
    // handler may also end the menu, hence the test of done_ that follows.
    if (!(flags_ & TPM_NONOTIFY))
        SendMessageW(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(static_cast<WORD>(parentPosition), 0));
    if (done_)
        return false;
    // Read before the items: a change that slips in between leaves generation_ behind, and
    // CheckStillOpen then refreshes. The other way round it would go unnoticed.
    generation_ = ModelGeneration();
    std::uint64_t version = 0;
    auto items = ItemsOf(menu, &version);
    if (!items || items->empty())
        return false;

    auto level = std::make_unique<Level>();
    level->menu = menu;
    level->parentPosition = parentPosition;
    level->items = LevelItems(std::move(items));
    level->layout = LayoutOf(owner_, menu, version, level->items.All());
    if (done_ || level->layout->boxes.empty())
        return false;
    level->drawn.assign(level->layout->boxes.size(), false);

    const int maxClient = std::max(window::ScreenHeight() - 2 * kBorder, 1);
    // A menu scrolls only when it is too tall and the screen has room for more than the two
    // strips. With a screen of 320, strips of 10 and a layout of 500, maxClient is 318, viewHeight
    // 298 and the window 320 high, borders included.
    level->scrollable = level->layout->height > maxClient && maxClient > 2 * ScrollStripHeight();
    level->viewHeight =
        level->scrollable ? maxClient - 2 * ScrollStripHeight() : level->layout->height;
    const int width = level->layout->width + 2 * kBorder;
    const int height = (level->scrollable ? maxClient : level->layout->height) + 2 * kBorder;
    level->rect = levels_.empty() ? PlaceRoot(width, height, x, y, exclude)
                                  : PlaceBeside(width, height, *levels_.back(), parentPosition);
    level->canvasHeight = std::min(level->layout->height, kMaxCanvasHeight);
    if (!level->canvas.Create(level->layout->width, level->canvasHeight))
        return false;

    RegisterMenuClasses();
    level->window =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kMenuWindowClass, u"",
                        WS_POPUP | WS_BORDER, level->rect.left, level->rect.top, width, height,
                        ownerTop_, nullptr, nullptr, nullptr);
    if (!level->window)
        return false;
    SetWindowLongW(level->window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Level& opened = *level;
    // The level joins the list only once its window exists, so each earlier return simply frees it
    // and leaves the open levels as they were. The reference taken before the move stays good,
    // because the Level itself stays in place on the heap. Drawing comes before showing, so the
    // first paint has something to copy.
    Locked([&] { levels_.push_back(std::move(level)); });
    DrawVisible(opened);
    ShowWindow(opened.window, SW_SHOWNA);
    UpdateWindow(opened.window);
    return true;
}

RECT Tracker::PlaceRoot(int width, int height, int x, int y, const RECT* exclude) const {
    const int screenWidth = window::ScreenWidth();
    const int screenHeight = window::ScreenHeight();
    int left = x;
    if (flags_ & TPM_RIGHTALIGN)
        left = x - width;
    else if (flags_ & TPM_CENTERALIGN)
        left = x - width / 2;
    int top = y;
    if (flags_ & TPM_BOTTOMALIGN)
        top = y - height;
    else if (flags_ & TPM_VCENTERALIGN)
        top = y - height / 2;
    // A menu that would leave the screen turns about its point first, then is pushed back in.
    if (left + width > screenWidth && !(flags_ & (TPM_RIGHTALIGN | TPM_CENTERALIGN)))
        left = x - width;
    if (left < 0 && (flags_ & TPM_RIGHTALIGN))
        left = x;
    if (top + height > screenHeight && !(flags_ & (TPM_BOTTOMALIGN | TPM_VCENTERALIGN)))
        top = y - height;
    if (top < 0 && (flags_ & TPM_BOTTOMALIGN))
        top = y;
    left = std::clamp(left, 0, std::max(screenWidth - width, 0));
    top = std::clamp(top, 0, std::max(screenHeight - height, 0));
    if (exclude) {
        // Edges that merely touch do not count as overlap. TPM_VERTICAL moves the menu below the
        // excluded rectangle or else above it; without it, to the right or else the left. The
        // clamp comes last, so staying on the screen outranks keeping clear of the rectangle.
        const bool overlaps = left < exclude->right && exclude->left < left + width &&
                              top < exclude->bottom && exclude->top < top + height;
        if (overlaps && (flags_ & TPM_VERTICAL)) {
            top = exclude->bottom;
            if (top + height > screenHeight)
                top = exclude->top - height;
            top = std::clamp(top, 0, std::max(screenHeight - height, 0));
        } else if (overlaps) {
            left = exclude->right;
            if (left + width > screenWidth)
                left = exclude->left - width;
            left = std::clamp(left, 0, std::max(screenWidth - width, 0));
        }
    }
    return RECT{left, top, left + width, top + height};
}

RECT Tracker::PlaceBeside(int width, int height, const Level& parent, int position) const {
    const int screenWidth = window::ScreenWidth();
    const int screenHeight = window::ScreenHeight();
    const RECT entry = parent.EntryOnScreen(position);
    int left = parent.rect.right;
    if (left + width > screenWidth)
        left = parent.rect.left - width;
    left = std::clamp(left, 0, std::max(screenWidth - width, 0));
    // The submenu's first entry lines up with the entry that opened it, or, when that runs off
    // the bottom, its last edge with that entry's.
    int top = entry.top - kBorder;
    // For an entry from 50 to 70, a submenu 60 high and a screen of 100, top starts at 49 and
    // would end at 109. It becomes 70 + 1 - 60 = 11, so that the inner edge of the submenu ends at
    // 70, level with the entry.
    if (top + height > screenHeight)
        top = entry.bottom + kBorder - height;
    top = std::clamp(top, 0, std::max(screenHeight - height, 0));
    return RECT{left, top, left + width, top + height};
}

// Closes the levels from the innermost outwards until index are left. Each is taken off the list
// under the lock but destroyed outside it, since DestroyWindow sends messages. The tracker pointer
// is cleared first, so the window no longer leads here while it goes down.
void Tracker::CloseFrom(std::size_t index) {
    while (levels_.size() > index) {
        std::unique_ptr<Level> level;
        Locked([&] {
            level = std::move(levels_.back());
            levels_.pop_back();
        });
        if (level->window && IsWindow(level->window)) {
            SetWindowLongW(level->window, GWL_USERDATA, 0);
            DestroyWindow(level->window);
        }
    }
}

void Tracker::TakeInput() {
    HWND root = levels_.front()->window;
    // Keys go to the foreground window's thread: when that is not this one, the menu steps in
    // front so that the keys reach it.
    if (!OnThisThread(GetForegroundWindow()))
        SetForegroundWindow(root);
    // With the capture, stylus events outside the menu windows also arrive here, which is how a
    // tap elsewhere closes the menu.
    previousCapture_ = SetCapture(root);
}

void Tracker::ReleaseInput() {
    if (previousCapture_ && IsWindow(previousCapture_))
        SetCapture(previousCapture_);
    else
        ReleaseCapture();
}

void Tracker::Loop() {
    bool idleNotified = false;
    while (!done_) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_ENTERIDLE goes out once each time the queue runs dry, and again only after
            // another message was handled. The loop then starts over instead of blocking, because
            // the owner's handler may have ended the menu or posted something.
            if (!idleNotified) {
                idleNotified = true;
                SendMessageW(owner_, WM_ENTERIDLE, MSGF_MENU,
                             reinterpret_cast<LPARAM>(levels_.front()->window));
                CheckStillOpen();
                continue;
            }
            if (!GetMessageW(&msg, nullptr, 0, 0)) {
                // The quit message closes the menu and goes on to the thread's own loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                Cancel();
                break;
            }
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            Cancel();
            break;
        }
        idleNotified = false;
        Handle(msg);
        CheckStillOpen();
    }
}

void Tracker::Handle(MSG& msg) {
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Every key of the thread belongs to the innermost open menu, wherever the focus is.
        if (levels_.empty())
            return;
        // The message is redirected before TranslateMessage, so the WM_CHAR made from it is
        // addressed to the menu window as well.
        msg.hwnd = levels_.back()->window;
        if (msg.message == WM_KEYDOWN)
            TranslateMessage(&msg);
        break;
    default:
        break;
    }
    DispatchMessageW(&msg);
}

// Runs after each handled message and idle notice, since either may have run owner code. The menu
// is cancelled when the owner or a level's window is gone, or when the foreground window is
// missing or belongs to another thread. Changed menus are looked at only when all of that holds.
void Tracker::CheckStillOpen() {
    if (done_)
        return;
    if (!IsWindow(owner_) || levels_.empty()) {
        Cancel();
        return;
    }
    for (const auto& level : levels_) {
        if (!IsWindow(level->window)) {
            Cancel();
            return;
        }
    }
    if (!OnThisThread(GetForegroundWindow())) {
        Cancel();
        return;
    }
    if (ModelGeneration() != generation_)
        Refresh();
}

// The owner changed a menu while it is open: new looks are drawn; a level whose entries came or
// went closes, since its layout no longer holds.
void Tracker::Refresh() {
    BusyScope busy(busy_);
    generation_ = ModelGeneration();
    // Goes from the root inwards, so when a level has to close, the ones outside it are already up
    // to date and those inside it close with it.
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        Level& level = *levels_[i];
        auto items = ItemsOf(level.menu);
        if (!items || !SameShape(*items, level.items.All())) {
            if (i == 0)
                Cancel();
            else
                CloseFrom(i);
            return;
        }
        const LevelItems before = level.items;
        Locked([&] { level.items = LevelItems(items); });
        bool changed = false;
        for (std::size_t p = 0; p < items->size(); ++p) {
            if (SameLook((*items)[p], before[p]))
                continue;
            // Only entries already on the canvas are redrawn; the others pick up the new look when
            // DrawVisible first reaches them. The size test covers items that have no box in the
            // layout.
            if (p < level.drawn.size() && level.drawn[p])
                DrawEntry(level, static_cast<int>(p));
            changed = true;
        }
        // An entry that has just been grayed or turned unusable cannot keep the highlight, or
        // Enter would still aim at it.
        if (level.highlight >= 0 &&
            !level.items[static_cast<std::size_t>(level.highlight)].IsChoosable())
            SetHighlight(i, -1);
        if (changed)
            Repaint(level);
    }
}

// Keys act on the innermost level alone. Left and Escape close one level at a time; on the root,
// Left does nothing and Escape cancels the whole menu.
void Tracker::OnKeyDown(UINT key) {
    if (busy_ || done_ || levels_.empty())
        return;
    BusyScope busy(busy_);
    const std::size_t index = levels_.size() - 1;
    const int highlight = levels_[index]->highlight;
    switch (key) {
    case VK_DOWN:
        Step(index, +1);
        break;
    case VK_UP:
        Step(index, -1);
        break;
    case VK_RIGHT:
        if (highlight >= 0 && levels_[index]->items[static_cast<std::size_t>(highlight)].IsPopup())
            Activate(index, highlight, true);
        break;
    case VK_RETURN:
        if (highlight >= 0)
            Activate(index, highlight, true);
        break;
    case VK_LEFT:
        if (index > 0)
            CloseFrom(index);
        break;
    case VK_ESCAPE:
        if (index > 0)
            CloseFrom(index);
        else
            Cancel();
        break;
    default:
        break;
    }
}

void Tracker::OnChar(WCHAR character) {
    // Control characters are dropped because Enter and Escape arrive as characters too, after
    // OnKeyDown has dealt with them.
    if (busy_ || done_ || levels_.empty() || character < 0x20)
        return;
    BusyScope busy(busy_);
    const std::size_t index = levels_.size() - 1;
    Level& level = *levels_[index];
    const WCHAR wanted = WideToLower(character);
    std::vector<int> matches;
    for (int p = 0; p < level.ShownCount(); ++p) {
        const Item& item = level.items[static_cast<std::size_t>(p)];
        if (item.IsChoosable() && !item.IsOwnerDraw() && Mnemonic(item.text) == wanted)
            matches.push_back(p);
    }
    if (matches.size() == 1) {
        SetHighlight(index, matches.front());
        Activate(index, matches.front(), true);
        return;
    }
    if (matches.size() > 1) {
        // Several entries share the letter: each press moves to the next of them.
        auto next = std::upper_bound(matches.begin(), matches.end(), level.highlight);
        SetHighlight(index, next == matches.end() ? matches.front() : *next);
        return;
    }
    if (level.HasOwnerDraw())
        HandleMenuChar(index, character);
}

void Tracker::HandleMenuChar(std::size_t index, WCHAR character) {
    HMENU menu = levels_[index]->menu;
    const LRESULT answer =
        SendMessageW(owner_, WM_MENUCHAR, MAKEWPARAM(character, static_cast<WORD>(MF_POPUP)),
                     reinterpret_cast<LPARAM>(menu));
    // The owner may have ended the menu while answering, so the level is confirmed before the
    // answer is applied to it.
    if (done_ || index >= levels_.size() || levels_[index]->menu != menu)
        return;
    // The low word of the answer is an entry position and the high word the action. A word cannot
    // be negative, so only the upper bound needs a test.
    const int position = LOWORD(static_cast<DWORD_PTR>(answer));
    const bool valid = position < levels_[index]->ShownCount() &&
                       levels_[index]->items[static_cast<std::size_t>(position)].IsChoosable();
    switch (HIWORD(static_cast<DWORD_PTR>(answer))) {
    case MNC_EXECUTE:
        if (valid) {
            SetHighlight(index, position);
            Activate(index, position, true);
        }
        break;
    case MNC_SELECT:
        if (valid)
            SetHighlight(index, position);
        break;
    case MNC_CLOSE:
        Cancel();
        break;
    default:
        break;
    }
}

void Tracker::Step(std::size_t index, int direction) {
    Level& level = *levels_[index];
    const int count = level.ShownCount();
    // Without a highlight the search starts just outside the list, so Down tries the first entry
    // and Up the last.
    const int start = level.highlight >= 0 ? level.highlight : (direction > 0 ? -1 : count);
    for (int n = 1; n <= count; ++n) {
        // Adding count keeps the remainder from going negative: with 4 entries, Up from 0 gives
        // -1, then 3. At most count positions are tried, so a level with nothing choosable keeps
        // its highlight, and an empty one does not reach the division.
        const int position = ((start + direction * n) % count + count) % count;
        if (level.items[static_cast<std::size_t>(position)].IsChoosable()) {
            SetHighlight(index, position);
            return;
        }
    }
}

// A position of -1 clears the highlight. The value changes under the lock but the drawing happens
// outside it, as DrawEntry takes the lock itself. Entries not yet on the canvas are left to
// EnsureVisible, which also runs for an unchanged highlight that was scrolled away.
void Tracker::SetHighlight(std::size_t index, int position) {
    Level& level = *levels_[index];
    const int previous = level.highlight;
    if (previous != position) {
        Locked([&] { level.highlight = position; });
        if (previous >= 0 && level.drawn[static_cast<std::size_t>(previous)])
            DrawEntry(level, previous);
        if (position >= 0 && level.drawn[static_cast<std::size_t>(position)])
            DrawEntry(level, position);
    }
    if (position >= 0)
        EnsureVisible(level, position);
    Repaint(level);
}

void Tracker::Activate(std::size_t index, int position, bool byKey) {
    const Item& item = levels_[index]->items[static_cast<std::size_t>(position)];
    if (!item.IsChoosable())
        return;
    if (item.IsPopup()) {
        // A pop-up entry without a live submenu opens nothing and is never chosen.
        if (item.submenu)
            OpenSubmenu(index, position, byKey);
        return;
    }
    Choose(item.CommandId());
}

void Tracker::OpenSubmenu(std::size_t index, int position, bool highlightFirst) {
    // Tapping or entering the same pop-up again keeps its submenu open. Any other submenu has to
    // close first, because OpenMenuLevel places the new level beside levels_.back() and appends it
    // there.
    if (index + 1 < levels_.size()) {
        if (levels_[index + 1]->parentPosition == position) {
            if (highlightFirst && levels_[index + 1]->highlight < 0)
                Step(index + 1, +1);
            return;
        }
        CloseFrom(index + 1);
    }
    if (levels_[index]->highlight != position)
        SetHighlight(index, position);
    HMENU submenu = levels_[index]->items[static_cast<std::size_t>(position)].submenu;
    if (!OpenMenuLevel(submenu, position, 0, 0, nullptr))
        return;
    if (highlightFirst)
        Step(index + 1, +1);
}

// Only records the choice. The windows stay until Loop sees done_ and Run closes them, so the
// handler that called this can finish on live levels.
void Tracker::Choose(UINT_PTR id) {
    chosen_ = id;
    done_ = true;
}

void Tracker::DrawEntry(Level& level, int position) {
    const EntryBox& box = level.layout->boxes[static_cast<std::size_t>(position)];
    // Boxes count from the top of the whole menu, the canvas from canvasTop: a box at 900 with
    // canvasTop at 800 is drawn at 100.
    const int top = box.top - level.canvasTop;
    const RECT rect{0, top, level.layout->width, top + box.height};
    const bool first = !level.drawn[static_cast<std::size_t>(position)];
    level.drawn[static_cast<std::size_t>(position)] = true;
    const Item& item = level.items[static_cast<std::size_t>(position)];
    std::vector<WideStr> texts;
    level.canvas.DrawEntry(owner_, level.menu, item, *level.layout, rect,
                           position == level.highlight, first ? ODA_DRAWENTIRE : ODA_SELECT, texts);
    if (!item.IsOwnerDraw())
        return;
    // The latest drawing replaces what the entry showed before (a highlight, a new look).
    Locked([&] { level.ownerTexts[position] = std::move(texts); });
}

void Tracker::DrawVisible(Level& level) {
    const auto& boxes = level.layout->boxes;
    // Finds the first box whose lower edge lies below the scroll position. With entries 20 high
    // and a scroll of 30 that is entry 1, from 20 to 40, so a partly visible entry is drawn too.
    auto first =
        std::upper_bound(boxes.begin(), boxes.end(), level.scroll,
                         [](int y, const EntryBox& box) { return y < box.top + box.height; });
    for (auto it = first; it != boxes.end() && it->top < level.scroll + level.viewHeight; ++it) {
        const int position = static_cast<int>(it - boxes.begin());
        if (!level.drawn[static_cast<std::size_t>(position)])
            DrawEntry(level, position);
    }
}

void Tracker::EnsureVisible(Level& level, int position) {
    if (!level.scrollable)
        return;
    const EntryBox& box = level.layout->boxes[static_cast<std::size_t>(position)];
    int scroll = level.scroll;
    // Scrolls no further than needed. With a view of 100 at scroll 0, a box from 110 to 130 gives
    // a scroll of 30, putting its lower edge on that of the view.
    if (box.top < scroll)
        scroll = box.top;
    else if (box.top + box.height > scroll + level.viewHeight)
        scroll = box.top + box.height - level.viewHeight;
    scroll = std::clamp(scroll, 0, level.MaxScroll());
    if (scroll == level.scroll)
        return;
    Locked([&] { level.scroll = scroll; });
    // MoveCanvas has to come before DrawVisible, since it may clear the drawn flags that
    // DrawVisible goes by.
    MoveCanvas(level);
    DrawVisible(level);
}

// A menu taller than its bitmap moves the bitmap over the part it shows, drawing it afresh.
void Tracker::MoveCanvas(Level& level) {
    if (level.scroll >= level.canvasTop &&
        level.scroll + level.viewHeight <= level.canvasTop + level.canvasHeight)
        return;
    // Centres the view in the canvas, leaving room to scroll either way before the next move. With
    // a canvas of 1000, a view of 300 and a scroll of 1200, the margin is 350 and the canvas
    // starts at 850.
    const int margin = (level.canvasHeight - level.viewHeight) / 2;
    const int top = std::clamp(level.scroll - margin, 0,
                               std::max(level.layout->height - level.canvasHeight, 0));
    level.canvasTop = top;
    level.drawn.assign(level.drawn.size(), false);
}

void Tracker::ScrollBy(Level& level, int direction) {
    // Moves by half a view, but by at least the height of the first entry. The layout has a first
    // box because OpenMenuLevel refuses an empty one.
    const int step = std::max(level.viewHeight / 2, level.layout->boxes.front().height);
    const int scroll = std::clamp(level.scroll + direction * step, 0, level.MaxScroll());
    Locked([&] { level.scroll = scroll; });
    MoveCanvas(level);
    DrawVisible(level);
    Repaint(level);
}

void Tracker::Repaint(const Level& level) {
    // UpdateWindow paints at once instead of waiting for the queue to empty, so the change shows
    // even while a handler is still running.
    InvalidateRect(level.window, nullptr, FALSE);
    UpdateWindow(level.window);
}

Level* Tracker::LevelOf(HWND window) {
    for (const auto& level : levels_)
        if (level->window == window)
            return level.get();
    return nullptr;
}

void Tracker::Paint(HWND window, HDC dc) {
    const Level* level = LevelOf(window);
    if (!level)
        return;
    const int strip = level->StripHeight();
    if (level->scrollable) {
        DrawScrollStrip(dc, RECT{0, 0, level->layout->width, strip}, true, level->scroll > 0);
        DrawScrollStrip(
            dc,
            RECT{0, strip + level->viewHeight, level->layout->width, 2 * strip + level->viewHeight},
            false, level->scroll < level->MaxScroll());
    }
    BitBlt(dc, 0, strip, level->layout->width, level->viewHeight, level->canvas.Dc(), 0,
           level->scroll - level->canvasTop, SRCCOPY);
}

Tracker::Hit Tracker::HitTest(POINT screen) const {
    // The innermost level is tried first, as a submenu pushed back onto the screen may lie over
    // its parent. A point on a border hits the level but no entry, so a tap there does not close
    // the menu.
    for (std::size_t i = levels_.size(); i-- > 0;) {
        const Level& level = *levels_[i];
        const RECT& r = level.rect;
        if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom)
            continue;
        Hit hit;
        hit.level = static_cast<int>(i);
        const int y = screen.y - r.top - kBorder;
        const int strip = level.StripHeight();
        if (level.scrollable && y < strip) {
            hit.strip = -1;
            return hit;
        }
        if (level.scrollable && y >= strip + level.viewHeight) {
            hit.strip = +1;
            return hit;
        }
        const int inBitmap = y - strip + level.scroll;
        const auto& boxes = level.layout->boxes;
        auto it = std::upper_bound(
            boxes.begin(), boxes.end(), inBitmap,
            [](int value, const EntryBox& box) { return value < box.top + box.height; });
        if (it != boxes.end() && it->top <= inBitmap && y >= 0 && screen.x >= r.left + kBorder &&
            screen.x < r.right - kBorder)
            hit.position = static_cast<int>(it - boxes.begin());
        return hit;
    }
    return Hit{};
}

void Tracker::OnStylusDown(POINT screen) {
    if (busy_ || done_ || levels_.empty())
        return;
    BusyScope busy(busy_);
    const Hit hit = HitTest(screen);
    pressed_ = hit;
    if (hit.level < 0) {
        Cancel();
        return;
    }
    const auto index = static_cast<std::size_t>(hit.level);
    if (hit.strip) {
        ScrollBy(*levels_[index], hit.strip);
        return;
    }
    if (hit.position < 0)
        return;
    // Done before the entry is checked, so tapping a grayed entry or a separator also closes a
    // submenu that another entry opened.
    if (index + 1 < levels_.size() && levels_[index + 1]->parentPosition != hit.position)
        CloseFrom(index + 1);
    const Item& item = levels_[index]->items[static_cast<std::size_t>(hit.position)];
    if (!item.IsChoosable())
        return;
    SetHighlight(index, hit.position);
    if (item.IsPopup() && item.submenu)
        OpenSubmenu(index, hit.position, false);
}

void Tracker::OnStylusUp(POINT screen) {
    if (busy_ || done_ || levels_.empty())
        return;
    BusyScope busy(busy_);
    const Hit hit = HitTest(screen);
    const Hit pressed = pressed_;
    pressed_ = Hit{};
    // An entry is chosen only when the stylus lifts from the one it went down on; sliding
    // elsewhere drops the choice. Pop-ups are left out below because they open on the press.
    if (hit.level < 0 || hit.position < 0 || hit.strip || hit.level != pressed.level ||
        hit.position != pressed.position)
        return;
    const Item& item =
        levels_[static_cast<std::size_t>(hit.level)]->items[static_cast<std::size_t>(hit.position)];
    if (item.IsChoosable() && !item.IsPopup())
        Choose(item.CommandId());
}

// Called by OpenMenus with TrackersLock held, possibly on another thread, so it must not use
// Locked or send messages.
void Tracker::Describe(std::vector<OpenLevel>& out) const {
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const Level& level = *levels_[i];
        OpenLevel described;
        described.menu = level.menu;
        described.window = level.window;
        described.owner = owner_;
        described.rect = level.rect;
        described.highlighted = level.highlight;
        const int openPosition = i + 1 < levels_.size() ? levels_[i + 1]->parentPosition : -1;
        for (int p = 0; p < level.ShownCount(); ++p) {
            const Item& item = level.items[static_cast<std::size_t>(p)];
            OpenEntry entry;
            // Owner-draw is tested first and hides the separator and pop-up bits, which stay
            // readable in entry.type.
            entry.kind = item.IsOwnerDraw()   ? EntryKind::OwnerDraw
                         : item.IsSeparator() ? EntryKind::Separator
                         : item.IsPopup()     ? EntryKind::Popup
                                              : EntryKind::String;
            entry.type = item.type;
            entry.text = item.IsOwnerDraw() ? WideStr() : item.text;
            if (auto drawn = level.ownerTexts.find(p); drawn != level.ownerTexts.end())
                entry.drawnTexts = drawn->second;
            entry.itemData = item.data;
            entry.id = item.CommandId();
            entry.submenu = item.submenu;
            entry.grayed = item.IsGrayed();
            entry.checked = (item.state & MF_CHECKED) != 0;
            entry.highlighted = p == level.highlight;
            entry.open = p == openPosition;
            entry.rect = level.EntryOnScreen(p);
            const int top = entry.rect.top - level.rect.top - kBorder - level.StripHeight();
            // Only an entry that lies wholly within the view counts as visible: with a view of
            // 100, one from 90 to 110 does not.
            entry.visible =
                top >= 0 && top + (entry.rect.bottom - entry.rect.top) <= level.viewHeight;
            described.entries.push_back(std::move(entry));
        }
        out.push_back(std::move(described));
    }
}

} // namespace menus::detail
