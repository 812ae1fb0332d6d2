// Thread message queues: posted and sent messages, raw input, timers and the quit flag.
#pragma once

#include "platform/window/window.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace window {

// A message sent from another thread, waiting for the owner to handle it.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
};

struct KeyInput {
    BYTE virtualKey;
    BYTE scanCode;
    DWORD flags;
    WCHAR character; // typed text arrives as WM_CHAR without a key
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    TIMERPROC proc;
    std::uint64_t due;
};

// Everything here is guarded by the kernel lock.
struct ThreadQueue {
    DWORD threadId = 0;
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<SentMessage*> sent;
    std::deque<KeyInput> input;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    int paintCount = 0;        // windows of this thread waiting for WM_PAINT
    bool paintBlocked = false; // none of them can be painted now
    int sendDepth = 0;         // sent messages being handled now
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    MSG last{};
    // The keys as this thread has seen them: up to the last key message it took from its queue,
    // which is what GetKeyState reports while a message is handled.
    std::array<bool, 256> keyDown{};
};

// The queue of a thread (created on the thread's own first use) and of the calling thread.
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);
std::shared_ptr<ThreadQueue> CurrentQueue();
// Drops an ended thread's queue from the table; who still holds it sees it dead.
void ForgetQueue(DWORD threadId);
// How many threads have a queue (for tests that check that ended threads leave none behind).
std::size_t QueueCount();

// Handles every message sent to the calling thread by other threads. Lock not held.
void HandleSentMessages();

// Waits until the calling thread's queue has anything to offer. Lock not held.
void WaitForQueue();
void WaitForQueueFiltered(HWND window, UINT filterMin, UINT filterMax);

// Adds key input to the queue of the thread that owns the foreground window.
void RouteKeyInput(const KeyInput& key);

// Turns queued raw key input into a key message for the thread's focus window.
std::optional<MSG> TakeKeyMessage(ThreadQueue& queue);

// Posts with the kernel lock already held.
void PostLocked(ThreadQueue& queue, const MSG& msg);

void ResetQueues();

} // namespace window
