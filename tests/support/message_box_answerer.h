// Closes every message box that opens while it lives, for tests of code that shows notices.
#pragma once

#include <atomic>
#include <thread>

namespace testing_support {

// A host thread that answers each box as Back would (its last button), so a modal box cannot
// hold a test up. Count() tells how many it answered.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer();
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    int Count() const { return answered_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

} // namespace testing_support
