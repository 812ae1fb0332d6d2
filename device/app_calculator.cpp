// The calculator application: four operations, typed or tapped on its keypad.
#include "device/app_support.h"
#include "device/apps.h"
#include "device/paint_helpers.h"
#include "platform/window/window_manager.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace device {
namespace {

// Runs a four-function calculator in one window, working strictly left to right with no operator
// precedence. CalculatorProc creates one Calculator per window in WM_CREATE, deletes it in
// WM_NCDESTROY, and turns typed characters and taps into the same key codes for Press. Press edits
// the entry or has Apply finish the waiting operation; the window is then invalidated and OnPaint
// shows the new entry. Painting and tapping both take key positions from KeyRect, so they cannot
// disagree.
constexpr const WCHAR* kCalculatorClass = u"CalcApp";
constexpr std::array<char, 16> kKeypad{'7', '8', '9', '/', '4', '5', '6', '*',
                                       '1', '2', '3', '-', 'C', '0', '=', '+'};
constexpr int kDisplayHeight = 40;

// Holds one number as text being typed, one as the running result, and the operator waiting
// between them. For 7 + 5 =, the plus stores 7 in accumulator_ and waits in pending_, 5 replaces
// the shown 7, and the equals sign computes 12. 2 + 3 * 4 = gives 20, because the star first
// completes 2 + 3.
class Calculator {
public:
    void Press(char key) {
        if (key >= '0' && key <= '9') {
            // A digit after an operator or a result starts a new number, and a lone 0 is replaced,
            // so no leading zeros build up.
            if (fresh_ || entry_ == "0")
                entry_.clear();
            fresh_ = false;
            // Digits past the twelfth are dropped silently.
            if (entry_.size() < 12)
                entry_.push_back(key);
            return;
        }
        switch (key) {
        case 'C':
            *this = Calculator();
            return;
        case '\b':
            // A result cannot be edited digit by digit: while fresh_ is set, backspace leaves it
            // whole.
            if (!fresh_ && !entry_.empty())
                entry_.pop_back();
            if (entry_.empty())
                entry_ = "0";
            return;
        case '+':
        case '-':
        case '*':
        case '/':
            // The earlier operator must be applied before pending_ is overwritten with the new
            // one.
            Apply();
            pending_ = key;
            return;
        case '=':
            Apply();
            pending_ = 0;
            return;
        default:
            return;
        }
    }
    const std::string& Display() const { return entry_; }

private:
    // Combines accumulator_ with the shown number through pending_; with nothing pending, the
    // shown number simply becomes the accumulator. The accumulator keeps full precision while the
    // display is rounded, so 1 / 3 * 3 = gives 1.
    void Apply() {
        const double value = std::strtod(entry_.c_str(), nullptr);
        double result = value;
        switch (pending_) {
        case '+':
            result = accumulator_ + value;
            break;
        case '-':
            result = accumulator_ - value;
            break;
        case '*':
            result = accumulator_ * value;
            break;
        case '/':
            result = value == 0 ? NAN : accumulator_ / value;
            break;
        default:
            break;
        }
        accumulator_ = result;
        fresh_ = true;
        // Division by zero and overflow both end here. The zeroed accumulator lets the next
        // calculation start from 0, and fresh_ is already set, so the next digit replaces the
        // word.
        if (std::isnan(result) || std::isinf(result)) {
            entry_ = "Error";
            accumulator_ = 0;
            return;
        }
        char text[32];
        // Ten significant digits, with an exponent for large or tiny values, fit well within the
        // 32 characters.
        std::snprintf(text, sizeof(text), "%.10g", result);
        entry_ = text;
    }

    std::string entry_ = "0";
    double accumulator_ = 0;
    char pending_ = 0;
    bool fresh_ = true;
};

// Index counts row by row, four keys to a row. In a client 240 wide and 200 high with top at 40,
// index 5 gives column 1, row 1: left 60, top 80, right 120, bottom 120. Pixels left over by the
// divisions stay unused at the right and bottom edges.
RECT KeyRect(const RECT& client, std::size_t index) {
    const int top = Px(kDisplayHeight);
    const int width = client.right / 4;
    const int height = (client.bottom - top) / 4;
    const int column = static_cast<int>(index % 4);
    const int row = static_cast<int>(index / 4);
    return RECT{column * width, top + row * height, (column + 1) * width, top + (row + 1) * height};
}

void OnPaint(HWND window, const Calculator& calculator) {
    PaintScope paint(window);
    HDC dc = paint.Dc();
    RECT client;
    GetClientRect(window, &client);
    FillColour(dc, client, kPaper);
    // Both fonts are declared before the selections that use them, so they are destroyed after
    // them.
    Font displayFont(20, true);
    Font keyFont(14, true);
    const RECT display{Px(4), Px(4), client.right - Px(4), Px(kDisplayHeight) - Px(4)};
    FillColour(dc, display, kSoftGrey);
    {
        Selection select(dc, displayFont.Get());
        const WideStr text = Utf8ToWide(calculator.Display());
        RECT inner = display;
        inner.right -= Px(6);
        DrawLine(dc, text.c_str(), inner, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, kInk);
    }
    Selection select(dc, keyFont.Get());
    for (std::size_t i = 0; i < kKeypad.size(); ++i) {
        RECT key = KeyRect(client, i);
        FillColour(dc, key, kLineGrey);
        // The inset of one pixel leaves the grey beneath visible as the key's border.
        FillColour(dc, RECT{key.left + 1, key.top + 1, key.right - 1, key.bottom - 1}, kSoftGrey);
        const WCHAR label[2] = {static_cast<WCHAR>(kKeypad[i]), 0};
        DrawLine(dc, label, key, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kAccent);
    }
}

// Maps Enter to the equals key and either case of c to clear. Characters from 128 up become 0,
// which Press ignores; a plain cast could turn U+0131 into the digit 1, its low byte being 0x31.
char KeyOfCharacter(WCHAR c) {
    if (c == u'\r')
        return '=';
    if (c == u'c' || c == u'C')
        return 'C';
    if (c == 8)
        return '\b';
    return c < 128 ? static_cast<char>(c) : 0;
}

LRESULT CalculatorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Calculator* calculator = WindowObject<Calculator>(window);
    switch (message) {
    case WM_CREATE:
        SetWindowLongW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new Calculator));
        return 0;
    case WM_NCDESTROY:
        DeleteWindowObject<Calculator>(window);
        return 0;
    case WM_PAINT:
        if (calculator)
            OnPaint(window, *calculator);
        return 0;
    case WM_CHAR:
        if (calculator) {
            calculator->Press(KeyOfCharacter(static_cast<WCHAR>(wParam)));
            // No background erase is asked for, since OnPaint fills the whole client area.
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (calculator) {
            RECT client;
            GetClientRect(window, &client);
            for (std::size_t i = 0; i < kKeypad.size(); ++i) {
                const RECT key = KeyRect(client, i);
                const int x = GET_X_LPARAM(lParam);
                const int y = GET_Y_LPARAM(lParam);
                // The right and bottom edges are excluded, so neighbouring keys never both match
                // and one tap presses at most one key.
                if (x >= key.left && x < key.right && y >= key.top && y < key.bottom) {
                    calculator->Press(kKeypad[i]);
                    InvalidateRect(window, nullptr, FALSE);
                }
            }
        }
        return 0;
    case kAppOpenCommand:
        JournalAppOpen("calc", OpenCommandLine(lParam));
        return 0;
    default:
        return ApplicationDefaultProc(window, message, wParam, lParam);
    }
}

int CalculatorMain(HINSTANCE instance, const WCHAR* commandLine) {
    return RunJournalingApplication(instance, kCalculatorClass, u"Calculator", &CalculatorProc,
                                    "calc", commandLine);
}

} // namespace

const kernel::ProgramImage& CalculatorImage() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const kernel::ProgramImage image{"calc", &CalculatorMain, nullptr};
    return image;
}

} // namespace device
