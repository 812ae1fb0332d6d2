// The game: a grid of lights; each press flips a light and its neighbours, the aim is darkness.
#include "device/app_support.h"
#include "device/apps.h"
#include "device/paint_helpers.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <array>
#include <string>

namespace device {
namespace {

// Plays a five by five light puzzle with arrow keys and Enter or with the stylus. GameProc keeps
// one Lights object per window and passes input to OnKeyDown or OnStylusDown, which change the
// game and invalidate the window for OnPaint to redraw. Lights holds the board, move count and
// cursor, and a press on a solved board begins the next game. CellSize serves both drawing and
// stylus hits, so the two must keep computing the same left margin.
constexpr const WCHAR* kGameClass = u"LightsApp";
constexpr int kSize = 5;

class Lights {
public:
    Lights() { NewGame(); }

    // Resets the board and the count but leaves the cursor where it is.
    void NewGame() {
        lights_.fill(false);
        // A fixed start that the presses below undo, so every game can be won.
        for (int cell : {6, 8, 12, 16, 18, 22})
            Flip(cell % kSize, cell / kSize);
        moves_ = 0;
    }

    void Press(int column, int row) {
        // The press that restarts a solved game neither flips a light nor counts as a move.
        if (Solved()) {
            NewGame();
            return;
        }
        Flip(column, row);
        ++moves_;
    }

    // Each axis is clamped on its own, so the cursor stops at the edges instead of wrapping.
    void MoveCursor(int dx, int dy) {
        cursorX_ = std::clamp(cursorX_ + dx, 0, kSize - 1);
        cursorY_ = std::clamp(cursorY_ + dy, 0, kSize - 1);
    }

    bool Lit(int column, int row) const {
        return lights_[static_cast<std::size_t>(row * kSize + column)];
    }
    bool Solved() const {
        return std::none_of(lights_.begin(), lights_.end(), [](bool lit) { return lit; });
    }
    int Moves() const { return moves_; }
    int CursorX() const { return cursorX_; }
    int CursorY() const { return cursorY_; }

private:
    void Flip(int column, int row) {
        // The pressed cell itself, then its right, left, lower and upper neighbours.
        static constexpr int kSteps[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : kSteps) {
            const int x = column + step[0];
            const int y = row + step[1];
            // Column and row are checked separately, because an index check alone would let a flip
            // wrap: right of column 4 in row 0 is index 5, the first cell of row 1. A corner press
            // therefore changes three lights.
            if (x >= 0 && x < kSize && y >= 0 && y < kSize)
                lights_[static_cast<std::size_t>(y * kSize + x)] =
                    !lights_[static_cast<std::size_t>(y * kSize + x)];
        }
    }

    // Row by row, true for a lit cell; cell (column, row) is at row * kSize + column.
    std::array<bool, kSize * kSize> lights_{};
    int moves_ = 0;
    int cursorX_ = 2;
    int cursorY_ = 2;
};

// The largest square cell that fits five across and five down, with Px(30) kept free below for the
// status line. If that is 30 pixels, a 250 by 200 client gives min(250, 170) / 5 = 34. A very low
// window can give zero or less.
int CellSize(const RECT& client) {
    return std::min(client.right, client.bottom - Px(30)) / kSize;
}

void OnPaint(HWND window, const Lights& game) {
    PaintScope paint(window);
    HDC dc = paint.Dc();
    RECT client;
    GetClientRect(window, &client);
    FillColour(dc, client, RGB(24, 28, 40));
    const int cell = CellSize(client);
    const int left = (client.right - cell * kSize) / 2;
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            const RECT box{left + column * cell + 2, row * cell + 2, left + (column + 1) * cell - 2,
                           (row + 1) * cell - 2};
            // The cursor's white square fills the whole cell and must be drawn first; the light
            // painted over it leaves a two-pixel frame.
            if (column == game.CursorX() && row == game.CursorY())
                FillColour(dc, RECT{box.left - 2, box.top - 2, box.right + 2, box.bottom + 2},
                           RGB(255, 255, 255));
            FillColour(dc, box, game.Lit(column, row) ? RGB(255, 214, 64) : RGB(60, 66, 90));
        }
    }
    Font font(12, true);
    Selection select(dc, font.Get());
    const std::string status = game.Solved()
                                   ? "Solved in " + std::to_string(game.Moves()) + " moves"
                                   : "Moves: " + std::to_string(game.Moves());
    const WideStr text = Utf8ToWide(status);
    DrawLine(dc, text.c_str(), RECT{0, cell * kSize, client.right, client.bottom},
             DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(255, 255, 255));
}

void OnKeyDown(HWND window, Lights& game, WPARAM key) {
    switch (key) {
    case VK_LEFT:
        game.MoveCursor(-1, 0);
        break;
    case VK_RIGHT:
        game.MoveCursor(1, 0);
        break;
    case VK_UP:
        game.MoveCursor(0, -1);
        break;
    case VK_DOWN:
        game.MoveCursor(0, 1);
        break;
    case VK_RETURN:
        game.Press(game.CursorX(), game.CursorY());
        break;
    default:
        // Other keys change nothing, so they return before the repaint.
        return;
    }
    InvalidateRect(window, nullptr, FALSE);
}

void OnStylusDown(HWND window, Lights& game, int x, int y) {
    RECT client;
    GetClientRect(window, &client);
    const int cell = CellSize(client);
    const int left = (client.right - cell * kSize) / 2;
    // The cell test guards the divisions below. The left test is needed because they round toward
    // zero: with a margin of 40 and cells of 34, x 30 would otherwise fall in column 0.
    if (cell <= 0 || x < left || y < 0)
        return;
    const int column = (x - left) / cell;
    const int row = y / cell;
    if (column >= kSize || row >= kSize)
        return;
    // Moves by the difference, so the cursor lands exactly on the tapped cell and later arrow keys
    // continue from there.
    game.MoveCursor(column - game.CursorX(), row - game.CursorY());
    game.Press(column, row);
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT GameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Filled in by WM_CREATE, so the handlers below test it before use.
    Lights* game = WindowObject<Lights>(window);
    switch (message) {
    case WM_CREATE:
        SetWindowLongW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new Lights));
        return 0;
    case WM_NCDESTROY:
        DeleteWindowObject<Lights>(window);
        return 0;
    case WM_PAINT:
        if (game)
            OnPaint(window, *game);
        return 0;
    case WM_KEYDOWN:
        if (game)
            OnKeyDown(window, *game, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (game)
            OnStylusDown(window, *game, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case kAppOpenCommand:
        JournalAppOpen("lights", OpenCommandLine(lParam));
        return 0;
    default:
        return ApplicationDefaultProc(window, message, wParam, lParam);
    }
}

int GameMain(HINSTANCE instance, const WCHAR* commandLine) {
    return RunJournalingApplication(instance, kGameClass, u"Lights", &GameProc, "lights",
                                    commandLine);
}

} // namespace

const kernel::ProgramImage& GameImage() {
    static const kernel::ProgramImage image{"lights", &GameMain, nullptr};
    return image;
}

} // namespace device
