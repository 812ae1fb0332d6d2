// Records the messages windows receive, with their parameters, so that a test can say "these
// messages, in this order".
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/window.h"

#include <any>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The class of the recorder's own windows, there once a recorder has been made. A window of this
// class that no recorder made (a dialog item, say) behaves as a plain window.
inline constexpr const WCHAR* kRecorderClass = u"MessageRecorder";

struct RecordedMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0; // what it points to is gone once the message has been handled
    NMHDR notify{};    // the header of a WM_NOTIFY, copied while it was handled
    std::string line;  // the message in words, as StandardLine or the test's describer put it
    std::any detail;   // whatever else the test's describer kept of it

    UINT NotifyCode() const { return notify.code; }
    WORD CommandId() const { return LOWORD(wParam); }
    WORD CommandCode() const { return HIWORD(wParam); } // a WM_COMMAND's notification code
    template <class T> const T& Detail() const { return std::any_cast<const T&>(detail); }
};

// The words for the messages tests most often look at: "command <id> <code>",
// "notify <id> <code>", "keydown <key>", "keyup <key>", "char <code>",
// "hotkey <id> <modifiers> <key>", "initmenupopup <position>", "destroy"; any other message is
// "message 0x<number>".
std::string StandardLine(const RecordedMessage& message);

class MessageRecorder {
public:
    // Called while a message is handled, when what lParam points to can still be read: may
    // change the message's line and keep a detail. Returning false leaves the message out.
    using Describer = std::function<bool(RecordedMessage&)>;
    // Answers a message instead of the window's own procedure; nullopt passes it on.
    using Handler = std::function<std::optional<LRESULT>(HWND, WPARAM, LPARAM)>;

    // Registers the recorder's class the first time.
    MessageRecorder();
    // Stops hearing its windows, and takes its subclasses off the windows that still live.
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // A window of the recorder's class, recorded from its WM_CREATE on; what no handler answers
    // goes to DefWindowProcW. The class has no background brush. The id is a child window's
    // control identifier.
    HWND Create(const WCHAR* title, DWORD style, RECT rect, HWND parent = nullptr, int id = 0);
    // A modeless dialog whose dialog procedure records: it answers TRUE to WM_INITDIALOG and
    // leaves every other message it has no handler for to the dialog manager. A handler's
    // answer becomes the message's result.
    HWND CreateDialog(const DialogTemplate& dialogTemplate, HWND parent);
    // Records what an existing window receives from now on, and passes it on to the window's
    // procedure. A window is heard by one recorder at a time.
    void Subclass(HWND window);

    // Records only these messages, all when none are named.
    void Only(std::initializer_list<UINT> messages);
    void Describe(Describer describer) { describer_ = std::move(describer); }
    void Answer(UINT message, Handler handler) { handlers_[message] = std::move(handler); }
    // Puts a line of the test's own into the sequence, for a procedure the test writes itself.
    void Note(std::string line);

    void Clear();
    void Clear(UINT message);
    std::vector<RecordedMessage> Messages() const;
    std::vector<RecordedMessage> Messages(std::initializer_list<UINT> messages) const;
    std::vector<std::string> Lines() const;
    std::vector<std::string> Lines(std::initializer_list<UINT> messages) const;
    std::vector<std::string> LinesStartingWith(std::string_view prefix) const;
    // The codes of the WM_NOTIFY messages, and the notification codes of the WM_COMMAND
    // messages of one control, in order.
    std::vector<UINT> NotifyCodes() const;
    std::vector<WORD> CommandCodes(int id) const;

    // The recorder's share of a message: records it, then answers it or passes it on to
    // `next` (DefWindowProcW when null). Only the procedures of the recorder call it.
    LRESULT Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC next);
    std::optional<LRESULT> ReceiveInDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::vector<UINT> only_;
    Describer describer_;
    std::map<UINT, Handler> handlers_;
    mutable std::mutex mutex_;
    std::vector<RecordedMessage> messages_;
    std::vector<HWND> windows_;
};

} // namespace testing_support
