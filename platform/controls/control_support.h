// What the basic controls share: per-window state, the parent's notifications, fonts and the
// plain look (frames, focus marks, arrows).
#pragma once

#include "platform/window/window.h"
#include "platform/window/window_manager.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace controls::support {

// n pixels written for 96 dpi, at the device's dpi.
using window::Scaled;

// The state objects of one control class, one per window. A procedure holds its state by a
// shared pointer for the whole message, so a notification that destroys the window on the way
// cannot free the state under it: the table lets go at WM_NCDESTROY, and the state goes when the
// last message that holds it returns.
template <class State> class StateTable {
public:
    // Makes the window's state from args, in place of any it had.
    template <class... Args> std::shared_ptr<State> Create(HWND window, Args&&... args) {
        auto state = std::make_shared<State>(std::forward<Args>(args)...);
        std::shared_ptr<State> replaced;
        std::lock_guard guard(lock_);
        std::shared_ptr<State>& slot = states_[window];
        replaced = std::exchange(slot, state);
        return state;
    }

    std::shared_ptr<State> Find(HWND window) {
        std::lock_guard guard(lock_);
        auto found = states_.find(window);
        return found == states_.end() ? nullptr : found->second;
    }

    // Called at WM_NCDESTROY.
    void Destroy(HWND window) {
        // Declared before the guard, so that a state freed here is freed after the lock is
        // released: its destructor may call back into the window system.
        std::shared_ptr<State> state;
        std::lock_guard guard(lock_);
        auto found = states_.find(window);
        if (found == states_.end())
            return;
        state = std::move(found->second);
        states_.erase(found);
    }

private:
    std::mutex lock_;
    std::unordered_map<HWND, std::shared_ptr<State>> states_;
};

// Sends WM_COMMAND with the control's id and the code to its parent.
void NotifyParent(HWND control, WORD code);

DWORD StyleOf(HWND window);
bool HasStyle(HWND window, DWORD bits);

// The font a control draws with: the one set by WM_SETFONT, or the stock dialog font.
HFONT FontOf(HWND window);

// A memory DC with a font selected, for measuring text outside painting.
class MeasuringDC {
public:
    explicit MeasuringDC(HFONT font);
    ~MeasuringDC();
    MeasuringDC(const MeasuringDC&) = delete;
    MeasuringDC& operator=(const MeasuringDC&) = delete;
    HDC Get() const { return dc_; }
    int LineHeight() const;

private:
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// Selects the control's font into a painting DC and puts the old one back at the end.
class FontSelection {
public:
    FontSelection(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {}
    ~FontSelection() { SelectObject(dc_, old_); }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
// A one-pixel frame along the inside of rect.
void FrameSolid(HDC dc, const RECT& rect, COLORREF colour);
// The dotted frame that marks the keyboard focus.
void DrawFocusFrame(HDC dc, const RECT& rect, COLORREF colour);

enum class ArrowDirection { Left, Right, Up, Down };
// A solid triangle centred in rect, pointing the given way.
void DrawArrow(HDC dc, const RECT& rect, ArrowDirection direction, COLORREF colour);

// A static or a group box does not take the stylus: a tap on it reaches the sibling below it,
// or the parent when there is none, as if the control were not there.
LRESULT ForwardStylusBelow(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

bool IsStylusMessage(UINT message);

} // namespace controls::support
