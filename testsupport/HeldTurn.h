#pragma once
// Another thread's hold on a connection's turn at the client library, from
// Take() until Release(): to the connection's owner, a call the client
// library does not end, whatever is done to its attachment (as a ping whose
// call the abandon did not end).
#include "db/Database.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

class HeldTurn {
public:
    HeldTurn() = default;
    explicit HeldTurn(db::Database &d) { Take(d); }
    HeldTurn(const HeldTurn &) = delete;
    HeldTurn &operator=(const HeldTurn &) = delete;
    ~HeldTurn() { Release(); }

    // Returns once the turn is held.
    void Take(db::Database &d)
    {
        thread_ = std::thread([this, &d] {
            const db::Database::EngineLock turn = d.lockEngine();
            std::unique_lock<std::mutex> lock(m_);
            held_ = true;
            cv_.notify_all();
            cv_.wait(lock, [this] { return released_; });
            held_ = false;  // still held, until the turn goes just below: said a moment early, never late
        });
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return held_.load(); });
    }
    // Lets go of the turn and waits for the thread.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            released_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    // Between Take() and Release() (any thread may ask).
    bool Held() const { return held_; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<bool> held_{false};
    bool released_ = false;  // under m_
    std::thread thread_;
};

}  // namespace testsupport
