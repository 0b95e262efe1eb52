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
//
// A lost connection stops every delivery without a word from the engine, so
// the alerter watches it: its thread pings the connection at every check
// interval and whenever the client library calls back without data (which it
// does when the server goes away), and a failed ping or re-arm is a lost
// connection: registered() turns false, the database no longer reads as
// connected, and the lost handler runs once (through the dispatcher). Events
// come again only after the connection is made anew and the events are
// registered again.
#include "db/Database.h"

#include <chrono>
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
    // The connection was found lost (see above); the error says how.
    using LostHandler = std::function<void(const Error &)>;

    // All are taken at registerEvents(): set them before.
    void setHandler(Handler h) { handler_ = std::move(h); }
    void setDispatcher(Dispatcher d) { dispatcher_ = std::move(d); }
    void setLostHandler(LostHandler h) { lostHandler_ = std::move(h); }
    // How often the connection is checked while no event comes (0: only when
    // the client library calls back without data).
    void setCheckInterval(std::chrono::milliseconds interval) { checkInterval_ = interval; }

    // Throws Error. Returns once the engine has answered the registration
    // (within the connection's answer deadline): a change committed after it
    // is delivered.
    void registerEvents();
    // Cancels with the engine; no handler runs after it returns. Database::disconnect
    // calls it for every alerter of the connection.
    void unregisterEvents();
    // Registered and its connection not found lost.
    bool registered() const;

private:
    friend class Database;
    struct Impl;
    std::shared_ptr<Impl> impl_;
    Database *db_;  // null once the Database object is gone
    std::vector<std::string> names_;
    Handler handler_;
    Dispatcher dispatcher_;
    LostHandler lostHandler_;
    std::chrono::milliseconds checkInterval_{2000};
};

}  // namespace db
