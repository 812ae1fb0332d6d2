// The notes application: one edit box, the foreground program for copy, paste and shift mode.
#include "device/app_support.h"
#include "device/apps.h"
#include "device/paint_helpers.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/storage/storage.h"
#include "platform/window/dialog.h"
#include "platform/window/window_manager.h"

namespace device {
namespace {

constexpr const WCHAR* kNotesClass = u"NotesApp";
constexpr int kEditId = 100;
// The largest document shown; the box measures only around each change, so a long note types
// as fast as a short one.
constexpr std::size_t kDocumentLimit = 1024 * 1024;

// A document's text: UTF-16 with its byte-order mark, otherwise UTF-8. Line breaks become blanks,
// since the box shows one line.
WideStr DocumentText(const std::string& bytes) {
    WideStr text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<WCHAR>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    } else {
        text = Utf8ToWide(bytes);
    }
    for (WCHAR& c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return text;
}

WideStr TitleOf(const WideStr& path) {
    WideStr name = path.substr(path.rfind(u'\\') + 1);
    if (const auto dot = name.rfind(u'.'); dot != WideStr::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Opens what the command line names: a document, the recorder, or a new note.
void OpenCommand(HWND window, WideView commandLine) {
    const std::vector<WideStr> arguments = SplitArguments(commandLine);
    HWND edit = GetDlgItem(window, kEditId);
    if (arguments.empty()) {
        SetWindowTextW(window, u"Notes");
        SetWindowTextW(edit, u"");
        JournalAppOpen("notes", u"");
        return;
    }
    const WideStr& what = arguments.front();
    JournalAppOpen("notes", what);
    if (what == u"-record") {
        SetWindowTextW(window, u"Recording");
        SetWindowTextW(edit, u"");
        return;
    }
    auto bytes = storage::ReadWholeFile(what, kDocumentLimit);
    if (!bytes) {
        // A document not read whole is not shown in part, and the box then holds a new note
        // rather than the document, so that nothing typed there stands for it.
        const bool tooLarge = GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
        SetWindowTextW(window, u"Notes");
        SetWindowTextW(edit, u"");
        const WideStr message =
            u"\"" + TitleOf(what) + u"\" cannot be opened: " +
            (tooLarge ? WideStr(u"it is larger than 1 MB.") : WideStr(u"it cannot be read."));
        MessageBoxW(window, message.c_str(), u"Notes", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SetWindowTextW(window, TitleOf(what).c_str());
    SetWindowTextW(edit, DocumentText(*bytes).c_str());
}

LRESULT NotesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        RECT client;
        GetClientRect(window, &client);
        const int margin = Px(6);
        HWND edit = CreateWindowExW(
            WS_EX_CLIENTEDGE, WC_EDITW, u"",
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN,
            margin, margin, client.right - 2 * margin, Px(24), window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
        // A note is as long as its writer wants, not cut at the box's usual limit.
        SendMessageW(edit, EM_LIMITTEXT, 0, 0);
        SetFocus(edit);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(GetDlgItem(window, kEditId));
        return 0;
    case kAppOpenCommand:
        OpenCommand(window, OpenCommandLine(lParam));
        return 0;
    case WM_PAINT: {
        PaintScope paint(window);
        RECT client;
        GetClientRect(window, &client);
        FillColour(paint.Dc(), client, kPaper);
        return 0;
    }
    default:
        return ApplicationDefaultProc(window, message, wParam, lParam);
    }
}

int NotesMain(HINSTANCE instance, const WCHAR* commandLine) {
    controls::RegisterControlClasses();
    return RunApplication(instance, kNotesClass, u"Notes", &NotesProc, commandLine, &OpenCommand);
}

} // namespace

const kernel::ProgramImage& NotesImage() {
    static const kernel::ProgramImage image{"notes", &NotesMain, nullptr};
    return image;
}

} // namespace device
