// The message recorder of the tests: its window procedures and what it keeps.
#include "tests/support/message_recorder.h"

#include <algorithm>
#include <cstdio>

namespace testing_support {
namespace {

// Which recorder hears a window, and where a subclassed window's messages go on to.
struct Attachment {
    // Not owned: the recorder's destructor erases the entries that point to it, so that no
    // procedure can reach a recorder that is gone.
    MessageRecorder* recorder = nullptr;
    // Null for the windows and dialogs a recorder created itself; only Subclass sets it, and the
    // destructor uses it to tell which windows need their procedure put back.
    WNDPROC next = nullptr;
};

// Never destroyed, so that a recorder that outlives the test (a static one) may still detach
// itself during the host's static destruction.
std::mutex& AttachmentLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<HWND, Attachment>& Attachments() {
    static auto* attachments = new std::map<HWND, Attachment>;
    return *attachments;
}

// Replaces an entry the handle already has, so a window maps to one recorder.
void Attach(HWND window, Attachment attachment) {
    std::lock_guard guard(AttachmentLock());
    Attachments()[window] = attachment;
}

void Detach(HWND window) {
    std::lock_guard guard(AttachmentLock());
    Attachments().erase(window);
}

// Returns a copy, so the lock is free again before the recorder runs. A handler may create or
// destroy windows, which comes back to Attach or Detach, and the mutex is not recursive.
std::optional<Attachment> Find(HWND window) {
    std::lock_guard guard(AttachmentLock());
    const auto found = Attachments().find(window);
    if (found == Attachments().end())
        return std::nullopt;
    return found->second;
}

// The procedure of the recorder's class. The recorder that made a window comes with its
// WM_CREATE, the first message a window gets.
LRESULT RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Attached before the lookup below, so that WM_CREATE itself is recorded. With null
    // lpCreateParams no entry is made and the window's messages go to DefWindowProcW.
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpCreateParams)
            Attach(window, {static_cast<MessageRecorder*>(create->lpCreateParams), nullptr});
    }
    const std::optional<Attachment> attachment = Find(window);
    if (!attachment)
        return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = attachment->recorder->Receive(window, message, wParam, lParam, nullptr);
    // WM_NCDESTROY is the last message a window gets. The entry goes only after the recorder has
    // heard it, and must go, since the system may give the same handle to a later window.
    if (message == WM_NCDESTROY)
        Detach(window);
    return result;
}

// Works as RecorderProc does, except that it attaches nothing itself, as Subclass has done that,
// and hands the recorder the window's earlier procedure to pass messages on to.
LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::optional<Attachment> attachment = Find(window);
    if (!attachment)
        return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result =
        attachment->recorder->Receive(window, message, wParam, lParam, attachment->next);
    if (message == WM_NCDESTROY)
        Detach(window);
    return result;
}

// The dialog procedure of recorded dialogs; the recorder comes as WM_INITDIALOG's parameter.
INT_PTR RecorderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that reach the dialog before this one find no entry and get FALSE, so the record of
    // a dialog begins with WM_INITDIALOG.
    if (message == WM_INITDIALOG && lParam)
        Attach(dialog, {reinterpret_cast<MessageRecorder*>(lParam), nullptr});
    const std::optional<Attachment> attachment = Find(dialog);
    if (!attachment)
        return FALSE;
    const std::optional<LRESULT> answer =
        attachment->recorder->ReceiveInDialog(dialog, message, wParam, lParam);
    if (message == WM_NCDESTROY)
        Detach(dialog);
    // The dialog manager takes the answer to WM_INITDIALOG straight from the return value, where
    // TRUE lets it set the default focus, so it must not go through DWL_MSGRESULT.
    if (message == WM_INITDIALOG)
        return answer.value_or(TRUE);
    if (!answer)
        return FALSE;
    // For other messages the return value mainly says whether the message was handled, and the
    // result travels in DWL_MSGRESULT. It is set last, after the handler has run, because messages
    // handled in between could overwrite it.
    SetWindowLongW(dialog, DWL_MSGRESULT, *answer);
    return TRUE;
}

bool Listed(const std::vector<UINT>& messages, UINT message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

bool Listed(std::initializer_list<UINT> messages, UINT message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

} // namespace

// Packed parameters are split into their words: a WM_COMMAND with wParam 0x00010005 gives "command
// 5 1".
std::string StandardLine(const RecordedMessage& message) {
    const auto number = [](auto value) { return std::to_string(value); };
    switch (message.message) {
    case WM_COMMAND:
        return "command " + number(message.CommandId()) + " " + number(message.CommandCode());
    case WM_NOTIFY:
        // The code is unsigned in NMHDR, but the common controls define theirs as negative
        // numbers; the cast makes NM_CLICK read as -2 and not as 4294967294.
        return "notify " + number(message.notify.idFrom) + " " +
               number(static_cast<int>(message.notify.code));
    case WM_KEYDOWN:
        return "keydown " + number(message.wParam);
    case WM_KEYUP:
        return "keyup " + number(message.wParam);
    case WM_CHAR:
        return "char " + number(message.wParam);
    // The modifiers are in the low word and the key in the high one: Ctrl+A with id 1 has lParam
    // 0x00410002 and gives "hotkey 1 2 65".
    case WM_HOTKEY:
        return "hotkey " + number(message.wParam) + " " + number(LOWORD(message.lParam)) + " " +
               number(HIWORD(message.lParam));
    case WM_INITMENUPOPUP:
        return "initmenupopup " + number(LOWORD(message.lParam));
    case WM_DESTROY:
        return "destroy";
    default: {
        char text[32];
        // Padded to four digits, so WM_PAINT is "message 0x000F"; eight digits, the most a 32-bit
        // number needs, still fit the buffer.
        std::snprintf(text, sizeof text, "message 0x%04X", message.message);
        return text;
    }
    }
}

// Works in two steps: the entries are erased under the lock, after which no procedure finds this
// recorder, and the window calls follow once the lock is released, so that a message they might
// cause can take it again.
MessageRecorder::~MessageRecorder() {
    std::vector<std::pair<HWND, WNDPROC>> subclassed;
    {
        std::lock_guard guard(AttachmentLock());
        std::erase_if(Attachments(), [this, &subclassed](const auto& entry) {
            if (entry.second.recorder != this)
                return false;
            // Windows the recorder created are not collected and not destroyed. They live on
            // without an entry, and RecorderProc gives their messages to DefWindowProcW.
            if (entry.second.next)
                subclassed.emplace_back(entry.first, entry.second.next);
            return true;
        });
    }
    // A subclass is taken off only while it is the window's procedure: one put on top of it
    // since would lose the procedure it passes messages on to.
    for (const auto& [window, next] : subclassed)
        if (reinterpret_cast<WNDPROC>(GetWindowLongW(window, GWL_WNDPROC)) == &SubclassProc)
            SetWindowLongW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(next));
}

// The class is looked up, registered and later used by Create with the same null instance. Nothing
// here unregisters it, so later recorders find it and return early.
MessageRecorder::MessageRecorder() {
    WNDCLASSW windowClass{};
    if (GetClassInfoW(nullptr, kRecorderClass, &windowClass))
        return;
    windowClass.lpfnWndProc = &RecorderProc;
    windowClass.lpszClassName = kRecorderClass;
    RegisterClassW(&windowClass);
}

HWND MessageRecorder::Create(const WCHAR* title, DWORD style, RECT rect, HWND parent, int id) {
    // The rect holds edges, not a size: {10, 20, 110, 70} makes a window of 100 by 50 at 10, 20.
    // The id travels in the menu parameter, which is a control identifier only for a child window.
    // The last argument reaches RecorderProc as lpCreateParams.
    return CreateWindowExW(0, kRecorderClass, title, style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, this);
}

HWND MessageRecorder::CreateDialog(const DialogTemplate& dialogTemplate, HWND parent) {
    return CreateDialogIndirectParamW(nullptr, &dialogTemplate, parent, &RecorderDialogProc,
                                      reinterpret_cast<LPARAM>(this));
}

// The earlier procedure is known only once the new one is in place, so the entry comes second.
// Call this on the window's own thread: a message handled between the two steps would find no
// entry.
void MessageRecorder::Subclass(HWND window) {
    const auto next = reinterpret_cast<WNDPROC>(
        SetWindowLongW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    Attach(window, {this, next});
}

// Replaces the earlier list. The mutex guards messages_ alone, so this list, the describer and the
// handlers should be set while no other thread is delivering messages.
void MessageRecorder::Only(std::initializer_list<UINT> messages) {
    only_.assign(messages.begin(), messages.end());
}

// Skips the filter of Only and the describer. The message number stays 0, so a note shows up in
// Lines() but not in a selection by message, unless 0 is named.
void MessageRecorder::Note(std::string line) {
    RecordedMessage note;
    note.line = std::move(line);
    std::lock_guard guard(mutex_);
    messages_.push_back(std::move(note));
}

void MessageRecorder::Clear() {
    std::lock_guard guard(mutex_);
    messages_.clear();
}

void MessageRecorder::Clear(UINT message) {
    std::lock_guard guard(mutex_);
    std::erase_if(messages_, [message](const RecordedMessage& m) { return m.message == message; });
}

// Hands out a copy, so that callers can walk it while windows go on recording. The filtered
// getters all build on this one and must not hold the mutex themselves, as it is taken here.
std::vector<RecordedMessage> MessageRecorder::Messages() const {
    std::lock_guard guard(mutex_);
    return messages_;
}

std::vector<RecordedMessage> MessageRecorder::Messages(std::initializer_list<UINT> messages) const {
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& m : Messages())
        if (Listed(messages, m.message))
            found.push_back(m);
    return found;
}

std::vector<std::string> MessageRecorder::Lines() const {
    std::vector<std::string> lines;
    for (const RecordedMessage& m : Messages())
        lines.push_back(m.line);
    return lines;
}

std::vector<std::string> MessageRecorder::Lines(std::initializer_list<UINT> messages) const {
    std::vector<std::string> lines;
    for (const RecordedMessage& m : Messages(messages))
        lines.push_back(m.line);
    return lines;
}

std::vector<std::string> MessageRecorder::LinesStartingWith(std::string_view prefix) const {
    std::vector<std::string> lines;
    for (const RecordedMessage& m : Messages())
        if (m.line.starts_with(prefix))
            lines.push_back(m.line);
    return lines;
}

std::vector<UINT> MessageRecorder::NotifyCodes() const {
    std::vector<UINT> codes;
    for (const RecordedMessage& m : Messages({WM_NOTIFY}))
        codes.push_back(m.NotifyCode());
    return codes;
}

// The stored id is 16 bits wide and unsigned, so an id outside 0 to 65535 matches nothing: -1 does
// not find a control recorded as 65535.
std::vector<WORD> MessageRecorder::CommandCodes(int id) const {
    std::vector<WORD> codes;
    for (const RecordedMessage& m : Messages({WM_COMMAND}))
        if (m.CommandId() == id)
            codes.push_back(m.CommandCode());
    return codes;
}

LRESULT MessageRecorder::Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 WNDPROC next) {
    // Recorded before it is handled, so that a message stands ahead of those its own handler sets
    // off.
    Record(window, message, wParam, lParam);
    if (const auto found = handlers_.find(message); found != handlers_.end()) {
        // A copy, since a handler may hand the recorder a new one for its own message.
        const Handler handler = found->second;
        // Runs without the mutex held, so a handler may call Note, Clear or the getters.
        if (const std::optional<LRESULT> answer = handler(window, wParam, lParam))
            return *answer;
    }
    if (next)
        return CallWindowProcW(next, window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

std::optional<LRESULT> MessageRecorder::ReceiveInDialog(HWND dialog, UINT message, WPARAM wParam,
                                                        LPARAM lParam) {
    // No answer is passed back as nullopt, not as a result of 0, because the dialog procedure
    // turns the first into FALSE and the second into a handled message.
    Record(dialog, message, wParam, lParam);
    const auto found = handlers_.find(message);
    if (found == handlers_.end())
        return std::nullopt;
    const Handler handler = found->second;
    return handler(dialog, wParam, lParam);
}

// The filter comes first, so the describer never sees a message that Only leaves out.
void MessageRecorder::Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!only_.empty() && !Listed(only_, message))
        return;
    RecordedMessage recorded;
    recorded.window = window;
    recorded.message = message;
    recorded.wParam = wParam;
    recorded.lParam = lParam;
    if (message == WM_NOTIFY && lParam)
        recorded.notify = *reinterpret_cast<const NMHDR*>(lParam);
    // Set before the describer runs, which may then keep the standard words, extend them or
    // replace them.
    recorded.line = StandardLine(recorded);
    if (describer_) {
        // A copy, so that the describer may set another one while it runs. It is called before the
        // lock is taken and may use the recorder.
        const Describer describer = describer_;
        if (!describer(recorded))
            return;
    }
    std::lock_guard guard(mutex_);
    messages_.push_back(std::move(recorded));
}

} // namespace testing_support
