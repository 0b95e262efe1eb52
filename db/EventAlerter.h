#pragma once
// Database events.
//
// Names are queued with the engine in blocks of at most 15. The engine calls
// back on its own thread; the alerter re-arms at once with the counts it just
// received (so posts in between are not lost) and hands every event that fired
// to the owner through the dispatch function, which must run the handler on the
// owner's thread (a Qt program passes a queued call). The callback that the
// engine delivers right after registration carries the initial counts and is
// not an event.
#include "db/Database.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {

class EventAlerter {
public:
    // name, number of posts since the last delivery
    using Handler = std::function<void(const std::string &name, int count)>;
    // Runs a closure on the owner's thread. The default runs it at once on the
    // alerter's own delivery thread. It must not wait for the owner's thread
    // (unregisterEvents waits for a delivery in progress).
    using Dispatcher = std::function<void(std::function<void()>)>;

    explicit EventAlerter(Database &db);
    ~EventAlerter();  // unregisters
    EventAlerter(const EventAlerter &) = delete;
    EventAlerter &operator=(const EventAlerter &) = delete;

    void setEvents(std::vector<std::string> names);  // only while unregistered
    const std::vector<std::string> &events() const { return names_; }
    // Both are taken at registerEvents(): set them before.
    void setHandler(Handler h) { handler_ = std::move(h); }
    void setDispatcher(Dispatcher d) { dispatcher_ = std::move(d); }

    void registerEvents();  // throws Error
    // Cancels with the engine; no handler runs after it returns. Database::disconnect
    // calls it for every alerter of the connection.
    void unregisterEvents();
    bool registered() const;

private:
    friend class Database;
    struct Impl;
    std::shared_ptr<Impl> impl_;
    Database *db_;  // null once the Database object is gone
    std::vector<std::string> names_;
    Handler handler_;
    Dispatcher dispatcher_;
};

}  // namespace db
