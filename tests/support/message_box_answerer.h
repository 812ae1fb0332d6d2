// Closes every message box that opens while it lives, for tests of code that shows notices.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A host thread that answers each box, so a modal box cannot hold a test up: as Back would (its
// last button: OK, No or Cancel), or with the action key on the button the box starts on (Yes of
// a Yes/No question). Count() tells how many it answered.
class MessageBoxAnswerer {
public:
    enum class Answer { Back, Action };

    explicit MessageBoxAnswerer(Answer answer = Answer::Back);
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    int Count() const { return answered_.load(); }
    // How the boxes that open from now on are answered.
    void AnswerWith(Answer answer) { answer_.store(answer); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::atomic<Answer> answer_;
    std::thread thread_;
};

// The texts of the message boxes shown, as the journal's recent lines hold them, in order.
std::vector<std::string> ShownMessageBoxTexts();

} // namespace testing_support
