#pragma once
// Collects database events for a test the way a program's owner thread gets
// them: the alerter's dispatcher queues each delivery, and the test thread runs
// the queued handlers while it waits (pump). Counts are per event name.
#include "db/EventAlerter.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class EventInbox {
public:
    using Counts = std::map<std::string, int>;

    // Makes the alerter deliver into this inbox; call before registering. The
    // inbox must outlive the alerter (declare it first).
    void attach(db::EventAlerter &alerter)
    {
        alerter.setDispatcher([this](std::function<void()> f) {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(f));
            cv_.notify_all();
        });
        alerter.setHandler([this](const std::string &name, int count) {
            counts_[name] += count;
            ++deliveriesOf_[name];
            ++deliveries_;
            if (std::this_thread::get_id() != owner_) foreignThread_ = true;
        });
    }

    // Runs queued handlers on this thread until pred(counts) holds or the
    // timeout passes; returns pred's last value.
    bool pumpUntil(const std::function<bool(const Counts &)> &pred, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            runQueued();
            if (pred(counts_)) return true;
            std::unique_lock<std::mutex> lock(mutex_);
            if (!cv_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) {
                lock.unlock();
                runQueued();
                return pred(counts_);
            }
        }
    }

    // Runs whatever arrives during the given time (to see that nothing does).
    void pumpFor(std::chrono::milliseconds time)
    {
        pumpUntil([](const Counts &) { return false; }, time);
    }

    const Counts &counts() const { return counts_; }
    int count(const std::string &name) const
    {
        auto it = counts_.find(name);
        return it == counts_.end() ? 0 : it->second;
    }
    int deliveries() const { return deliveries_; }  // handler calls, all names
    int deliveries(const std::string &name) const
    {
        auto it = deliveriesOf_.find(name);
        return it == deliveriesOf_.end() ? 0 : it->second;
    }
    // Whether a handler ever ran on a thread other than the one that made the inbox.
    bool handlerLeftOwnerThread() const { return foreignThread_; }
    void clear()
    {
        counts_.clear();
        deliveriesOf_.clear();
        deliveries_ = 0;
    }

private:
    void runQueued()
    {
        for (;;) {
            std::function<void()> f;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty()) return;
                f = std::move(queue_.front());
                queue_.pop_front();
            }
            f();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    // Touched by handlers only, which run on the owner thread.
    Counts counts_;
    Counts deliveriesOf_;
    int deliveries_ = 0;
    bool foreignThread_ = false;
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace testsupport
