// The messaging application: a new message, addressed from its command line.
#include "device/app_support.h"
#include "device/apps.h"
#include "device/paint_helpers.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_control.h"
#include "platform/window/dialog.h"
#include "platform/window/window_manager.h"

namespace device {
namespace {

// Shows a new message as two lines of text, for the service and the recipient, above an edit box
// for the body. The command line reaches OpenCommand by two ways: RunApplication calls it directly
// on a first start, and a later start sends kAppOpenCommand to the window already open.
// OpenCommand parses the options and fills the three child controls, which WM_CREATE must have
// made by then. The controls hold the only lasting copy of the message.
constexpr const WCHAR* kMessagingClass = u"tmail";
constexpr int kBodyId = 100;
constexpr int kRecipientId = 101;
constexpr int kServiceId = 102;

// The initial values stand for options that are not given: an empty command line yields "New SMS
// message", "To: " and an empty body.
struct NewMessage {
    WideStr service = u"SMS";
    WideStr to;
    WideStr body;
};

// "-service "SMS" -to "NUMBER"", with "-body TEXT" as well; unknown words are ignored.
NewMessage ParseMessageCommand(WideView commandLine) {
    NewMessage message;
    const std::vector<WideStr> arguments = SplitArguments(commandLine);
    // An option needs a word after it, so one in last place is ignored. The word after an option
    // is taken as its value whatever it looks like: "-to -body hi" makes "-body" the recipient,
    // and "hi", now last, is dropped.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const WideStr& option = arguments[i];
        if (WideEqualNoCase(option, u"-service"))
            message.service = arguments[++i];
        else if (WideEqualNoCase(option, u"-to"))
            message.to = arguments[++i];
        else if (WideEqualNoCase(option, u"-body"))
            message.body = arguments[++i];
    }
    return message;
}

// Narrows the view without copying, so the result lives only as long as the text it was given. A
// text of blanks alone comes back empty.
WideView Trimmed(WideView text) {
    while (!text.empty() && WideIsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && WideIsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Sets all three controls even when an option is missing, so nothing of the previous message
// remains. That includes a body the user has typed.
void OpenCommand(HWND window, WideView commandLine) {
    const NewMessage message = ParseMessageCommand(commandLine);
    JournalAppOpen("tmail", Trimmed(commandLine));
    const WideStr recipient = u"To: " + message.to;
    SetDlgItemTextW(window, kRecipientId, recipient.c_str());
    const WideStr service = u"New " + message.service + u" message";
    SetDlgItemTextW(window, kServiceId, service.c_str());
    SetDlgItemTextW(window, kBodyId, message.body.c_str());
    SetFocus(GetDlgItem(window, kBodyId));
}

// For a child window the menu parameter carries the control's id, by which GetDlgItem finds it
// later. The width is the client width less a margin on both sides.
HWND MakeChild(HWND parent, const WCHAR* className, DWORD style, DWORD exStyle, int id, int top,
               int height) {
    RECT client;
    GetClientRect(parent, &client);
    const int margin = Px(6);
    return CreateWindowExW(exStyle, className, u"", WS_CHILD | WS_VISIBLE | style, margin, top,
                           client.right - 2 * margin, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

LRESULT MessagingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // Before scaling, the service line starts at 4, the recipient at 24 and the edit box at
        // 48.
        const int line = Px(20);
        MakeChild(window, WC_STATICW, SS_LEFT, 0, kServiceId, Px(4), line);
        MakeChild(window, WC_STATICW, SS_LEFT, 0, kRecipientId, Px(4) + line, line);
        MakeChild(window, WC_EDITW, WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                  kBodyId, Px(8) + 2 * line, Px(24));
        return 0;
    }
    // The default handling would give the focus to the main window itself, and typing would not
    // reach the edit box.
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(GetDlgItem(window, kBodyId));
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

int MessagingMain(HINSTANCE instance, const WCHAR* commandLine) {
    // This has to come before RunApplication, since creating the main window runs WM_CREATE, which
    // makes static and edit controls.
    controls::RegisterControlClasses();
    return RunApplication(instance, kMessagingClass, u"Messaging", &MessagingProc, commandLine,
                          &OpenCommand);
}

} // namespace

const kernel::ProgramImage& MessagingImage() {
    static const kernel::ProgramImage image{"tmail", &MessagingMain, nullptr};
    return image;
}

} // namespace device
