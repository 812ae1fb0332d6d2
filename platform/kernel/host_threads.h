// The host threads that device threads and the platform's background work run on. A thread whose
// work has ended waits for the next one instead of ending, so that starting a device thread (each
// program start, each soft-key press) seldom makes a host thread: making one maps its stack, and
// cannot be done at all while another thread of the process loads a shared library.
#pragma once

#include <functional>

namespace kernel::host_threads {

// Runs work on a waiting host thread, or on a new one when none waits. Each work starts with the
// thread's last-error value ERROR_SUCCESS, as on a new thread.
void Start(std::function<void()> work);

// Makes host threads wait for work until count of them wait: work started later, while another
// thread loads a library say, finds them ready.
void Reserve(int count);

// How many host threads wait for work now; for tests.
int Waiting();

} // namespace kernel::host_threads
