// The generic program window: what a program file without a built-in image runs as.
#include "device/app_support.h"
#include "device/apps.h"
#include "device/paint_helpers.h"
#include "platform/kernel/process.h"
#include "platform/window/window_manager.h"

namespace device {
namespace {

// Shows a window that names a program's file and its command line. GenericMain gathers both into a
// ProgramInfo on its stack, journals them and passes the address as the creation parameter.
// WM_CREATE keeps a heap copy in GWL_USERDATA, WM_PAINT reads it and WM_NCDESTROY frees it. Unlike
// the programs that go through RunApplication, this one does not look for a running window, so a
// second start opens a second window.
constexpr const WCHAR* kGenericClass = u"ProgramWindow";

struct ProgramInfo {
    WideStr path;
    WideStr commandLine;
};

void OnPaint(HWND window, const ProgramInfo& info) {
    PaintScope paint(window);
    HDC dc = paint.Dc();
    RECT client;
    GetClientRect(window, &client);
    FillColour(dc, client, kPaper);
    Font heading(11, true);
    Font body(11, false);
    const int margin = Px(8);
    int top = margin;
    struct Field {
        const WCHAR* label;
        const WideStr* value;
    };
    const Field fields[] = {{u"Program", &info.path}, {u"Command line", &info.commandLine}};
    // Each field takes 16 units for its label and 64 for its value. With the margin of 8, the
    // labels start at 8 and 88 and the values at 24 and 104, before Px scales each step.
    for (const Field& field : fields) {
        {
            Selection select(dc, heading.Get());
            DrawLine(dc, field.label, RECT{margin, top, client.right - margin, top + Px(16)},
                     DT_LEFT | DT_TOP | DT_SINGLELINE, kAccent);
        }
        top += Px(16);
        Selection select(dc, body.Get());
        RECT area{margin, top, client.right - margin, top + Px(64)};
        const WCHAR* text = field.value->empty() ? u"(none)" : field.value->c_str();
        DrawLine(dc, text, area, DT_LEFT | DT_TOP | DT_WORDBREAK, kInk);
        top += Px(64);
    }
}

LRESULT GenericProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ProgramInfo* info = WindowObject<ProgramInfo>(window);
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The window needs a copy of its own, because WM_NCDESTROY deletes the object and the one
        // passed in is a local of GenericMain.
        SetWindowLongW(window, GWL_USERDATA,
                       reinterpret_cast<LONG_PTR>(
                           new ProgramInfo(*static_cast<ProgramInfo*>(create->lpCreateParams))));
        return 0;
    }
    case WM_NCDESTROY:
        DeleteWindowObject<ProgramInfo>(window);
        return 0;
    case WM_PAINT:
        if (info)
            OnPaint(window, *info);
        return 0;
    default:
        return ApplicationDefaultProc(window, message, wParam, lParam);
    }
}

int GenericMain(HINSTANCE instance, const WCHAR* commandLine) {
    ProgramInfo info;
    // Without a current process the path stays empty, and the title with it.
    if (kernel::Process* process = kernel::CurrentProcess())
        info.path = process->ImagePath();
    info.commandLine = commandLine ? commandLine : u"";
    JournalAppOpen("generic",
                   info.commandLine.empty() ? info.path : info.path + u" " + info.commandLine);
    RegisterApplicationClass(instance, kGenericClass, &GenericProc);
    // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    WideStr title = info.path.substr(info.path.rfind(u'\\') + 1);
    // Only the last extension goes: "a.b.exe" becomes "a.b". A name whose only dot comes first,
    // such as ".exe", stays whole rather than becoming empty.
    if (const auto dot = title.rfind(u'.'); dot != WideStr::npos && dot > 0)
        title.resize(dot);
    HWND window = CreateApplicationWindow(instance, kGenericClass, title.c_str(), &info);
    if (!window)
        return 1;
    SetFocus(window);
    return RunApplicationLoop(window);
}

} // namespace

const kernel::ProgramImage& GenericProgramImage() {
    static const kernel::ProgramImage image{kernel::kGenericImage, &GenericMain, nullptr};
    return image;
}

void RegisterApplicationImages() {
    for (const kernel::ProgramImage* image :
         {&NotesImage(), &MessagingImage(), &ContactsImage(), &CalculatorImage(), &GameImage(),
          &GenericProgramImage()})
        kernel::RegisterProgramImage(*image);
}

} // namespace device
