#pragma once
// Keeps the program's database connections through a lost server.
//
// Whatever finds a connection lost (an error of a read or a write, the event
// alerter's word, the board reader's) reports it here. The first report of an
// outage marks every watched database lost (db::Database::connected() turns
// false, so nothing takes a dead connection for a live one) and tells the
// owner once (OnLost: the window's banner). Then the watch tries again until
// the server is back, never giving up: each attempt connects afresh to every
// watched database on a thread of its own (the window never waits), each
// connect bounded by ConnectTimeoutSeconds; after a failed attempt the next
// one comes after a pause that starts at FirstPause and doubles up to
// MaxPause. Once all of them answer, the watched connections are made anew on
// the owner's thread and OnBack runs (the owner registers its events again
// and reloads everything).
#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace db {
class Database;
}
class QTimer;

class TConnectionWatch : public QObject {
public:
    explicit TConnectionWatch(QObject *parent = nullptr);
    // Waits for an attempt in progress (bounded by the connect timeout).
    ~TConnectionWatch() override;

    // A connection of the owner's to keep (not owned; it must outlive the
    // watch); its connects are bounded by ConnectTimeoutSeconds from now on.
    void Watch(db::Database &db);

    std::function<void()> OnLost;  // once per outage, on the owner's thread
    std::function<void()> OnBack;  // every watched connection made anew

    // True when the error is a lost connection: the watch has taken it over
    // and the caller shows nothing more. Any other error stays the caller's.
    bool Report(const std::exception &e);
    // The caller knows a connection is gone.
    void ReportLost();
    bool Lost() const { return lost_; }
    // Attempts made in the current (or the last) outage.
    int Attempts() const { return attempts_; }

    std::chrono::milliseconds FirstPause{250};
    std::chrono::milliseconds MaxPause{2000};
    int ConnectTimeoutSeconds = 5;

private:
    struct Target {
        std::string ConnectionString, User, Password, Role;
    };
    void StartAttempt();
    void AttemptDone(bool answered);
    void Retry();
    std::vector<db::Database *> watched_;
    QTimer *timer_;
    std::thread attempt_;
    bool running_ = false;  // an attempt's thread is at work
    bool lost_ = false;
    int attempts_ = 0;
    std::chrono::milliseconds pause_{0};
};
