// The message box answerer of the tests.
#include "tests/support/message_box_answerer.h"

#include "platform/kernel/journal.h"
#include "platform/window/window.h"

#include <chrono>

namespace testing_support {

// A host thread looks about once a millisecond for a window of the class MessageBox and answers
// each new one with a posted message, while ShownMessageBoxTexts reads the texts back from the
// journal. The thread starts in the initializer list, which works because thread_ is declared
// after the atomics its loop reads.
MessageBoxAnswerer::MessageBoxAnswerer(Answer answer)
    : answer_(answer), thread_([this] {
          // An answered box can still be found until its own thread handles the posted message;
          // without this the next pass would count it again.
          HWND last = nullptr;
          while (!stop_.load()) {
              HWND box = FindWindowW(u"MessageBox", nullptr);
              if (box && box != last) {
                  // Counted before the answer goes, so that whoever sees the box close
                  // also sees it counted.
                  answered_.fetch_add(1);
                  const bool posted = answer_.load() == Answer::Back
                                          ? PostMessageW(box, WM_CLOSE, 0, 0)
                                          : PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
                  // After a failed post the box is not remembered, so the next pass tries it
                  // again.
                  if (posted)
                      last = box;
                  else
                      answered_.fetch_sub(1);
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
      }) {}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    // Set before the join, which would otherwise wait for ever.
    stop_.store(true);
    thread_.join();
}

std::vector<std::string> ShownMessageBoxTexts() {
    std::vector<std::string> texts;
    for (const std::string& line : journal::Recent()) {
        if (line.find("\"event\":\"message.box\"") == std::string::npos)
            continue;
        // The 8 is the length of the key with its colon and opening quote: in {"text":"Hi"} start
        // is 1 and end is 11, so 2 characters are taken from position 9.
        const std::size_t start = line.find("\"text\":\"");
        const std::size_t end = line.find('"', start + 8);
        texts.push_back(line.substr(start + 8, end - start - 8));
    }
    return texts;
}

} // namespace testing_support
