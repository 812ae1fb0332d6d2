// Message queues: sending, posting, retrieving and dispatching messages, timers and quitting.
#include "platform/window/queue.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/object.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace window {
namespace {

// Guarded by the kernel lock.
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {
    // Never destroyed: detached device threads may still use it while the host process ends.
    static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>;
    return *queues;
}

// A thread makes its own queue on first use. Another thread's queue is looked up only: a thread
// that has ended, or has made none, gets a dead queue that takes no messages, so that its entry,
// removed when it ended, is never made again.
std::shared_ptr<ThreadQueue> QueueOfLocked(DWORD threadId) {
    // The caller holds the kernel lock. The table and its users share ownership, so a queue that
    // is taken out of the table lives on while a window or a running call still holds it.
    auto& queues = Queues();
    if (auto found = queues.find(threadId); found != queues.end())
        return found->second;
    if (threadId != GetCurrentThreadId()) {
        auto none = std::make_shared<ThreadQueue>();
        none->threadId = threadId;
        none->alive = false;
        return none;
    }
    auto queue = std::make_shared<ThreadQueue>();
    queue->threadId = threadId;
    queues.emplace(threadId, queue);
    return queue;
}

// A null window accepts messages for any window, and a range of 0 to 0 accepts any message.
// Otherwise both ends of the range are included.
bool MatchesFilter(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

bool InFilter(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// Whether the queue holds something a GetMessageW with this filter would take (or a sent
// message, which every wait handles).
bool HasWorkFor(const ThreadQueue& queue, HWND window, UINT filterMin, UINT filterMax) {
    // Must agree with TryTakeMessage: if this reports work that a take does not clear or return,
    // GetMessageW spins instead of sleeping. Timers are left out, as they become due by time;
    // WaitForQueueFiltered passes their due time as a deadline. The kernel lock is held.
    if (!queue.sent.empty())
        return true;
    for (const MSG& msg : queue.posted)
        if (MatchesFilter(msg, window, filterMin, filterMax))
            return true;
    // The target window is not known until TakeKeyMessage runs, so raw input counts as work
    // whatever the window filter. A key that then fails the filter moves to the posted messages,
    // where the next check can judge it exactly.
    if (!queue.input.empty() &&
        (InFilter(WM_KEYDOWN, filterMin, filterMax) || InFilter(WM_CHAR, filterMin, filterMax)))
        return true;
    if (queue.quit && !window)
        return true;
    // paintBlocked stops a thread whose dirty windows are all hidden or have redrawing off from
    // waking again and again for a WM_PAINT it cannot get.
    return queue.paintCount > 0 && !queue.paintBlocked && InFilter(WM_PAINT, filterMin, filterMax);
}

// Gives no value when there are no timers, so that the wait has no deadline.
std::optional<std::uint64_t> NextTimerDue(const ThreadQueue& queue) {
    std::optional<std::uint64_t> next;
    for (const Timer& timer : queue.timers)
        if (!next || timer.due < *next)
            next = timer.due;
    return next;
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{hwnd, message, wParam, lParam, static_cast<DWORD>(kernel::Now()), {0, 0}};
    return msg;
}

// A window of this thread that waits for WM_PAINT, parents before their children. Window lock held.
HWND PaintCandidate(ThreadQueue& queue) {
    std::function<HWND(HWND)> search = [&](HWND handle) -> HWND {
        Window* window = Find(handle);
        if (!window || !window->redraw)
            return nullptr;
        // The thread is checked for each window, not for the branch: a window of another thread is
        // passed over, but its children are still searched, as they may belong to this one.
        if (window->threadId == queue.threadId && window->needsPaint && IsReallyVisible(*window))
            return handle;
        if (!IsReallyVisible(*window))
            return nullptr;
        for (HWND child : window->children)
            if (HWND found = search(child))
                return found;
        return nullptr;
    };
    for (HWND top : ZOrder())
        if (HWND found = search(top))
            return found;
    return nullptr;
}

// One round of looking for a message; the window lock is taken before the kernel lock.
// Keeps the thread's key state in step with the key messages it takes.
void NoteKeyState(ThreadQueue& queue, const MSG& msg) {
    // Called only when a message is really removed, so GetKeyState matches the messages the thread
    // has handled, not keys still waiting. Messages other than key presses and releases change
    // nothing.
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    if (!down && msg.message != WM_KEYUP && msg.message != WM_SYSKEYUP)
        return;
    auto& keys = queue.keyDown;
    // Cut to a byte so that a posted key message with an odd wParam cannot index past the 256
    // keys.
    const auto key = static_cast<BYTE>(msg.wParam & 0xFF);
    keys[key] = down;
    // The generic shift and control keys follow their left and right keys when those are
    // sent, and keep their own state when they are sent themselves, as the keyboard does.
    if (key == VK_LSHIFT || key == VK_RSHIFT)
        keys[VK_SHIFT] = keys[VK_LSHIFT] || keys[VK_RSHIFT];
    if (key == VK_LCONTROL || key == VK_RCONTROL)
        keys[VK_CONTROL] = keys[VK_LCONTROL] || keys[VK_RCONTROL];
}

// Looks in a fixed order: posted messages, key input, quit, timers, paint. So WM_QUIT comes after
// what is already queued, and WM_PAINT only when nothing else matches. The window lock is held
// throughout, because finding a key's target and a window to paint both read the window tree; the
// kernel lock is dropped before the paint search.
std::optional<MSG> TryTakeMessage(ThreadQueue& queue, HWND window, UINT filterMin, UINT filterMax,
                                  bool remove) {
    std::lock_guard windowGuard(WindowLock());
    {
        std::lock_guard guard(kernel::KernelLock());
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (!MatchesFilter(*it, window, filterMin, filterMax))
                continue;
            MSG msg = *it;
            if (remove) {
                queue.posted.erase(it);
                NoteKeyState(queue, msg);
            }
            return msg;
        }
        if (!queue.input.empty()) {
            if (auto msg = TakeKeyMessage(queue)) {
                if (MatchesFilter(*msg, window, filterMin, filterMax)) {
                    // TakeKeyMessage has already taken the key from the input, so a mere peek has
                    // to put the message back. At the front of the posted messages it is the first
                    // thing the next call finds.
                    if (!remove)
                        queue.posted.push_front(*msg);
                    else
                        NoteKeyState(queue, *msg);
                    return msg;
                }
                // A key the filter rejects is kept as a posted message for a later call with a
                // wider filter; dropping it would lose the key.
                queue.posted.push_back(*msg);
            }
        }
        // The message range is not applied to quitting, only the window filter. The flag stays set
        // after a peek without removal, so the quit is seen again.
        if (queue.quit && !window) {
            MSG msg = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
            if (remove)
                queue.quit = false;
            return msg;
        }
        const std::uint64_t now = kernel::Now();
        for (Timer& timer : queue.timers) {
            if (timer.due > now)
                continue;
            MSG msg = MakeMsg(timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc));
            if (!MatchesFilter(msg, window, filterMin, filterMax))
                continue;
            // The next due time counts from now, not from the old due time, so missed periods
            // merge into one WM_TIMER: a period of 100 due at 100 but taken at 250 is next due at
            // 350. The minimum of 1 keeps a period of 0 from being due again at the same instant.
            if (remove)
                timer.due = now + std::max<UINT>(timer.period, 1);
            return msg;
        }
        if (queue.paintCount <= 0)
            return std::nullopt;
    }
    if (HWND paint = PaintCandidate(queue)) {
        // Taking WM_PAINT clears nothing, with or without removal. The window stays dirty until
        // BeginPaint or ValidateRect, so the message comes again if neither is called.
        MSG msg = MakeMsg(paint, WM_PAINT, 0, 0);
        if (MatchesFilter(msg, window, filterMin, filterMax))
            return msg;
        return std::nullopt;
    }
    // Every window waiting for paint is hidden or has redrawing off: nothing to deliver until
    // the next invalidation.
    std::lock_guard guard(kernel::KernelLock());
    // The window lock is still held from the search, so an InvalidateRect cannot come in between
    // and have its clearing of this flag overwritten.
    queue.paintBlocked = true;
    return std::nullopt;
}

} // namespace

std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId) {
    std::lock_guard guard(kernel::KernelLock());
    return QueueOfLocked(threadId);
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
    return QueueOf(GetCurrentThreadId());
}

void ResetQueues() {
    std::lock_guard guard(kernel::KernelLock());
    Queues().clear();
}

// Drops only the table's reference. A window or a call that still holds the queue keeps the object
// in memory.
void ForgetQueue(DWORD threadId) {
    std::lock_guard guard(kernel::KernelLock());
    Queues().erase(threadId);
}

std::size_t QueueCount() {
    std::lock_guard guard(kernel::KernelLock());
    return Queues().size();
}

// The caller holds the kernel lock. A message for a dead queue is dropped, as no thread would take
// it.
void PostLocked(ThreadQueue& queue, const MSG& msg) {
    if (!queue.alive)
        return;
    queue.posted.push_back(msg);
    kernel::WakeWaiters();
}

// Runs the messages other threads have sent to this one until none are left. It is called wherever
// a thread looks for messages or waits for an answer to its own send, as the senders are blocked
// until their message is handled.
void HandleSentMessages() {
    auto queue = CurrentQueue();
    for (;;) {
        SentMessage* sent = nullptr;
        {
            std::lock_guard guard(kernel::KernelLock());
            if (queue->sent.empty())
                return;
            sent = queue->sent.front();
            // Removed before the procedure runs: the procedure may itself send or fetch messages
            // and come back here, and must not find the same message again.
            queue->sent.pop_front();
            ++queue->sendDepth;
        }
        // Called without the kernel lock, so that the procedure can post, send and wait.
        const LRESULT result = CallProc(sent->hwnd, sent->message, sent->wParam, sent->lParam);
        std::lock_guard guard(kernel::KernelLock());
        --queue->sendDepth;
        // The result is stored before done, both under the lock. The message lives on the sender's
        // stack, so once done is set and the lock released, the sender may return and the pointer
        // must not be used again.
        sent->result = result;
        sent->done = true;
        kernel::WakeWaiters();
    }
}

void WaitForQueue() {
    WaitForQueueFiltered(nullptr, 0, 0);
}

void WaitForQueueFiltered(HWND window, UINT filterMin, UINT filterMax) {
    auto queue = CurrentQueue();
    std::unique_lock lock(kernel::KernelLock());
    const std::function<bool()> ready = [&queue, window, filterMin, filterMax] {
        return HasWorkFor(*queue, window, filterMin, filterMax);
    };
    // Timers are not part of the ready test, so the wait ends at the earliest due time and the
    // caller looks again. When the filter leaves out WM_TIMER, no deadline is set, since waking
    // for a timer that cannot be taken would be useless.
    std::optional<std::uint64_t> due;
    if (InFilter(WM_TIMER, filterMin, filterMax))
        due = NextTimerDue(*queue);
    kernel::BlockUntil(lock, ready, due);
}

} // namespace window

using namespace window;

LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> target;
    {
        WNDPROC proc = nullptr;
        {
            std::lock_guard guard(WindowLock());
            Window* window = Find(handle);
            if (!window)
                return 0;
            // Only the procedure or the queue is copied under the window lock. The call itself
            // comes after the lock is released, as the procedure may run for long or wait for
            // other threads.
            if (window->threadId != GetCurrentThreadId())
                target = window->queue;
            else
                proc = window->proc;
        }
        // A window of this thread: its procedure is called at once, as CallProc would.
        if (!target)
            return proc ? proc(handle, message, wParam, lParam) : 0;
    }

    // Another thread's window: queue the message for its owner and wait, handling the
    // messages other threads send to this one meanwhile, so two threads sending to each other
    // cannot deadlock.
    SentMessage sent{handle, message, wParam, lParam};
    auto self = CurrentQueue();
    {
        std::lock_guard guard(kernel::KernelLock());
        // No thread would ever answer from a dead queue, so the send gives up with 0 instead of
        // waiting for ever.
        if (!target->alive)
            return 0;
        // The queue holds a pointer to a local of this call, so the call must not return before
        // done is set.
        target->sent.push_back(&sent);
        kernel::WakeWaiters();
    }
    for (;;) {
        HandleSentMessages();
        std::unique_lock lock(kernel::KernelLock());
        // Wakes for the answer or for a message sent to this thread. If A and B send to each
        // other, each finds its own sent list filled, handles the other's message at the top of
        // the loop, and then finds its own done.
        const std::function<bool()> ready = [&sent, &self] {
            return sent.done || !self->sent.empty();
        };
        kernel::BlockUntil(lock, ready, std::nullopt);
        if (sent.done)
            return sent.result;
    }
}

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a window the message goes to the calling thread's own queue with a null handle.
    if (!handle) {
        return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    }
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window) {
        SetLastError(1400);
        return FALSE;
    }
    std::lock_guard kernelGuard(kernel::KernelLock());
    PostLocked(*window->queue, MakeMsg(handle, message, wParam, lParam));
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard guard(kernel::KernelLock());
    auto queue = QueueOfLocked(threadId);
    // Another thread that has no queue in the table cannot be posted to, and the caller is told so
    // with FALSE. The message carries no window, so DispatchMessageW ignores it and the receiving
    // loop has to act on it itself.
    if (!queue->alive)
        return FALSE;
    PostLocked(*queue, MakeMsg(nullptr, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    auto queue = CurrentQueue();
    std::lock_guard guard(kernel::KernelLock());
    // A flag rather than a posted message, so that messages already queued are delivered first. A
    // second call before WM_QUIT is taken only replaces the exit code.
    queue->quit = true;
    queue->quitCode = exitCode;
    kernel::WakeWaiters();
}

// Repeats three steps until a message is found: run what other threads sent, try to take a
// message, sleep until there may be one. The wait uses the same filter as the take, so messages
// the filter rejects do not keep waking the thread.
BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    auto queue = CurrentQueue();
    for (;;) {
        HandleSentMessages();
        if (auto found = TryTakeMessage(*queue, window, filterMin, filterMax, true)) {
            *msg = *found;
            {
                std::lock_guard guard(kernel::KernelLock());
                // Kept for GetMessagePos and GetMessageTime, which report on the last message
                // taken here.
                queue->last = *found;
            }
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        WaitForQueueFiltered(window, filterMin, filterMax);
    }
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    HandleSentMessages();
    auto queue = CurrentQueue();
    auto found =
        TryTakeMessage(*queue, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
    if (!found)
        return FALSE;
    *msg = *found;
    return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask) {
    std::vector<std::shared_ptr<kernel::KernelObject>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = kernel::LookUpHandle(handles[i]);
        // Only a wait for any one object is offered: asking for all of them fails, as does a
        // handle that is unknown or cannot be waited on.
        if (waitAll || !object || !object->IsWaitable()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    auto queue = CurrentQueue();
    std::unique_lock lock(kernel::KernelLock());
    std::optional<std::uint64_t> deadline;
    if (milliseconds != INFINITE)
        deadline = kernel::Now() + milliseconds;
    kernel::ThreadRecord* self = kernel::CurrentThread();
    // An index equal to the number of objects means that none is signalled. The test may run many
    // times during one wait, so it sets the index anew on each run; the first signalled object in
    // the list wins.
    std::size_t signalled = objects.size();
    const std::function<bool()> ready = [&] {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->IsSignaled(self)) {
                signalled = i;
                return true;
            }
        }
        signalled = objects.size();
        // With exactly this mask only messages from other threads end the wait, and posted
        // messages stay asleep in the queue. Any other mask except 0 accepts all work HasWorkFor
        // knows; with 0 only the objects count.
        if (wakeMask == QS_SENDMESSAGE)
            return !queue->sent.empty();
        return wakeMask != 0 && HasWorkFor(*queue, nullptr, 0, 0);
    };
    if (!kernel::BlockUntil(lock, ready, deadline))
        return WAIT_TIMEOUT;
    if (signalled < objects.size()) {
        // Acquired under the same lock as the test that found it signalled, so no other thread can
        // take it in between.
        objects[signalled]->Acquire(self);
        return WAIT_OBJECT_0 + static_cast<DWORD>(signalled);
    }
    // Released first because HandleSentMessages takes this lock itself and runs window procedures.
    lock.unlock();
    if (wakeMask == QS_SENDMESSAGE)
        HandleSentMessages();
    // One past the last object stands for a message: with two handles, 0 and 1 name the objects
    // and 2 says to look in the queue.
    return WAIT_OBJECT_0 + count;
}

BOOL WaitMessage() {
    HandleSentMessages();
    WaitForQueue();
    return TRUE;
}

WCHAR window::CharacterOfKey(UINT vk, bool shift) {
    // Letter keys have the codes of the capitals, so without shift the distance to the small
    // letters is added: 0x41 becomes 0x61, 'a'.
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<WCHAR>(shift ? vk : vk + ('a' - 'A'));
    if (vk >= '0' && vk <= '9') {
        static const char16_t shifted[] = u")!@#$%^&*(";
        // The string is indexed by digit, 0 first: shift with '2' reads index 2 and gives '@', as
        // on a US keyboard.
        return shift ? shifted[vk - '0'] : static_cast<WCHAR>(vk);
    }
    switch (vk) {
    case VK_SPACE:
        return u' ';
    case VK_RETURN:
        return u'\r';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return u'\t';
    case 0xBA:
        return shift ? u':' : u';';
    case 0xBB:
        return shift ? u'+' : u'=';
    case 0xBC:
        return shift ? u'<' : u',';
    case 0xBD:
        return shift ? u'_' : u'-';
    case 0xBE:
        return shift ? u'>' : u'.';
    case 0xBF:
        return shift ? u'?' : u'/';
    case 0xC0:
        return shift ? u'~' : u'`';
    case 0xDB:
        return shift ? u'{' : u'[';
    case 0xDC:
        return shift ? u'|' : u'\\';
    case 0xDD:
        return shift ? u'}' : u']';
    case 0xDE:
        return shift ? u'"' : u'\'';
    default:
        // 0 means that the key types no character; TranslateMessage then posts nothing and returns
        // FALSE.
        return 0;
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    // For a thread with a queue this is the shift state as of the last key message it took, so a
    // shift released since then still gives the capital that was typed.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const WCHAR c = CharacterOfKey(static_cast<UINT>(msg->wParam), shift);
    if (!c)
        return FALSE;
    auto queue = CurrentQueue();
    std::lock_guard guard(kernel::KernelLock());
    // The character comes right after the key, before anything else that is queued.
    MSG charMsg = *msg;
    charMsg.message = WM_CHAR;
    charMsg.wParam = c;
    queue->posted.push_front(charMsg);
    kernel::WakeWaiters();
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg)
        return 0;
    // SetTimer's procedure travels in lParam and is called in place of the window's. This comes
    // before the test for a window, so a timer set without one still works.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam,
                                                 static_cast<DWORD>(kernel::Now()));
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    const LRESULT result = CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A window that does not paint in its WM_PAINT is validated, so it is not asked again.
        ValidateRect(msg->hwnd, nullptr);
    }
    return result;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name)
        return 0;
    static std::mutex lock;
    static std::map<WideStr, UINT> names;
    std::lock_guard guard(lock);
    WideStr key;
    for (const WCHAR* p = name; *p; ++p)
        key.push_back(WideToLower(*p));
    // The number is the base plus the count of names so far: the first name gets 0xC000, the
    // second 0xC001. Names are never removed, so no number is given twice, and for a known name,
    // in any case, emplace keeps the old entry and its number.
    auto [it, inserted] = names.emplace(key, static_cast<UINT>(0xC000 + names.size()));
    return it->second;
}

BOOL InSendMessage() {
    auto queue = CurrentQueue();
    std::lock_guard guard(kernel::KernelLock());
    // Only messages from other threads raise the depth; a send within the same thread calls the
    // procedure directly and is not counted. It is a count because handling one message can lead
    // to handling another inside it.
    return queue->sendDepth > 0;
}

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    std::shared_ptr<ThreadQueue> queue;
    if (handle) {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return 0;
        // A window's timer goes into the queue of the thread that owns the window, whichever
        // thread sets it, so WM_TIMER is delivered there.
        queue = window->queue;
    } else {
        queue = CurrentQueue();
    }
    std::lock_guard guard(kernel::KernelLock());
    if (!handle && id == 0)
        id = 0x7FF0 + queue->timers.size();
    // Setting a timer with the same window and identifier replaces the old one and starts its
    // period afresh, so there are never two of a kind.
    std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == handle && t.id == id; });
    queue->timers.push_back(
        Timer{handle, id, elapse, proc, kernel::Now() + std::max<UINT>(elapse, 1)});
    kernel::WakeWaiters();
    return id;
}

BOOL KillTimer(HWND handle, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> queue;
    if (handle) {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return FALSE;
        queue = window->queue;
    } else {
        queue = CurrentQueue();
    }
    std::lock_guard guard(kernel::KernelLock());
    const auto before = queue->timers.size();
    // Matched by window and identifier together, as in SetTimer, so the same number on another
    // window is left alone. The change in size tells whether there was such a timer.
    std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == handle && t.id == id; });
    // A WM_TIMER already taken is not recalled, as on the device.
    return queue->timers.size() != before;
}

DWORD GetMessagePos() {
    auto queue = CurrentQueue();
    std::lock_guard guard(kernel::KernelLock());
    return static_cast<DWORD>(
        MAKELPARAM(static_cast<WORD>(queue->last.pt.x), static_cast<WORD>(queue->last.pt.y)));
}

LONG GetMessageTime() {
    auto queue = CurrentQueue();
    std::lock_guard guard(kernel::KernelLock());
    // The time is when the MSG was made: for a posted message when it was posted, for a key when
    // it was taken from the input.
    return static_cast<LONG>(queue->last.time);
}
