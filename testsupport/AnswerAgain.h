#pragma once
// A test's step that must not wait for a server that does not answer: should
// it still be waiting after `within`, the server answers again (answerAgain
// runs on a thread of its own), so that the step ends and the test can say
// that it waited, instead of hanging for as long as the silence lasts.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

class AnswerAgainAfter {
public:
    AnswerAgainAfter(std::chrono::milliseconds within, std::function<void()> answerAgain)
        : thread_([this, within, answerAgain = std::move(answerAgain)] {
              std::unique_lock<std::mutex> lock(m_);
              if (cv_.wait_for(lock, within, [this] { return ended_; })) return;
              answered_ = true;
              lock.unlock();
              answerAgain();
          })
    {
    }
    ~AnswerAgainAfter() { End(); }
    AnswerAgainAfter(const AnswerAgainAfter &) = delete;
    AnswerAgainAfter &operator=(const AnswerAgainAfter &) = delete;

    // The step has ended: whether the server had to answer again for it.
    bool End()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            ended_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
        return answered_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool ended_ = false, answered_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace testsupport
