// The contacts application: a short list of people, chosen with the D-pad or the stylus.
#include "device/app_support.h"
#include "device/apps.h"
#include "device/paint_helpers.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <array>

namespace device {
namespace {

// Shows a fixed list of contacts and keeps one row highlighted. ContactsProc holds a ContactsState
// per window from WM_CREATE to WM_NCDESTROY, and both arrow keys and taps change it through
// Select, which also requests the repaint. OnPaint and the tap handler both use a row height of
// Px(kRowHeight), so a tap lands on the row that is drawn there.
constexpr const WCHAR* kContactsClass = u"ContactsApp";
constexpr int kRowHeight = 30;

struct Contact {
    const WCHAR* name;
    const WCHAR* number;
};
// The array's length is deduced from its entries, and drawing, clamping and tapping all use
// size(), so a new entry needs no other change.
constexpr std::array kContacts{
    Contact{u"Anna Berg", u"+46 70 123 45 67"},      Contact{u"Carl Dahl", u"+46 70 234 56 78"},
    Contact{u"Eva Fors", u"+46 70 345 67 89"},       Contact{u"Gustav Holm", u"+46 70 456 78 90"},
    Contact{u"Ingrid Jansson", u"+46 70 567 89 01"},
};

struct ContactsState {
    // Index into kContacts; Select keeps it within the array.
    int selected = 0;
};

void OnPaint(HWND window, const ContactsState& state) {
    PaintScope paint(window);
    HDC dc = paint.Dc();
    RECT client;
    GetClientRect(window, &client);
    FillColour(dc, client, kPaper);
    Font nameFont(12, true);
    Font numberFont(11, false);
    const int rowHeight = Px(kRowHeight);
    for (std::size_t i = 0; i < kContacts.size(); ++i) {
        const int top = static_cast<int>(i) * rowHeight;
        const bool chosen = static_cast<int>(i) == state.selected;
        if (chosen)
            FillColour(dc, RECT{0, top, client.right, top + rowHeight}, kAccent);
        const COLORREF ink = chosen ? kAccentText : kInk;
        const int x = Px(8);
        {
            Selection select(dc, nameFont.Get());
            // The name takes the upper half of the row plus two pixels. In a 30-pixel row it spans
            // 0 to 17 and the number 15 to 30.
            DrawLine(dc, kContacts[i].name, RECT{x, top, client.right, top + rowHeight / 2 + 2},
                     DT_LEFT | DT_BOTTOM | DT_SINGLELINE, ink);
        }
        Selection select(dc, numberFont.Get());
        DrawLine(dc, kContacts[i].number,
                 RECT{x, top + rowHeight / 2, client.right, top + rowHeight},
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE, chosen ? kAccentText : kLineGrey);
    }
}

// Clamping makes the arrow keys stop at the ends: Up on row 0 asks for -1 and stays at 0.
void Select(HWND window, ContactsState& state, int index) {
    state.selected = std::clamp(index, 0, static_cast<int>(kContacts.size()) - 1);
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT ContactsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ContactsState* state = WindowObject<ContactsState>(window);
    switch (message) {
    case WM_CREATE:
        SetWindowLongW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new ContactsState));
        return 0;
    case WM_NCDESTROY:
        DeleteWindowObject<ContactsState>(window);
        return 0;
    case WM_PAINT:
        if (state)
            OnPaint(window, *state);
        return 0;
    case WM_KEYDOWN:
        if (state && wParam == VK_UP)
            Select(window, *state, state->selected - 1);
        else if (state && wParam == VK_DOWN)
            Select(window, *state, state->selected + 1);
        return 0;
    case WM_LBUTTONDOWN:
        // Integer division rounds toward zero, so without this test a slightly negative y would
        // count as row 0.
        if (state && GET_Y_LPARAM(lParam) >= 0) {
            const int row = GET_Y_LPARAM(lParam) / Px(kRowHeight);
            // A tap below the last row is ignored; without this test Select would clamp it to the
            // last contact. With 30-pixel rows, y 65 is row 2.
            if (row < static_cast<int>(kContacts.size()))
                Select(window, *state, row);
        }
        return 0;
    case kAppOpenCommand:
        JournalAppOpen("contacts", OpenCommandLine(lParam));
        return 0;
    default:
        return ApplicationDefaultProc(window, message, wParam, lParam);
    }
}

int ContactsMain(HINSTANCE instance, const WCHAR* commandLine) {
    return RunJournalingApplication(instance, kContactsClass, u"Contacts", &ContactsProc,
                                    "contacts", commandLine);
}

} // namespace

const kernel::ProgramImage& ContactsImage() {
    // One shared image, initialized on the first call and valid for the rest of the run.
    static const kernel::ProgramImage image{"contacts", &ContactsMain, nullptr};
    return image;
}

} // namespace device
