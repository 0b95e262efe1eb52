#pragma once
// Keeps the program's database connections through a lost server.
//
// The board is live only while every connection it uses answers. The watch
// asks each watched connection whether it still answers every CheckInterval,
// on a thread of its own (a server that hangs never holds the window); a
// server that does not answer within AnswerDeadline (its machine off, its
// cable gone: nothing closed, nothing answered) has lost it, and the
// connection is abandoned (closed on this side), so a call of the window's
// waiting on it, or behind the check, ends at once instead of after the
// system's TCP timeouts. A call of the owner's under way is judged by the
// server's engine, never by its listener (db::Database::pingFromAnyThread):
// each watched connection gets a probe (db::EngineProbe), an attachment of
// its own made as it is watched, whose trivial statement an engine that
// runs a long statement answers at once and one held up by a stopped
// process (in Classic mode the connection's own, or one that holds the
// pages the call needs) never does; and
// whatever else finds a connection lost (an error of a read or a write, the
// event alerter's word, the board reader's) reports it here. The first report
// of an outage marks every watched database lost (db::Database::connected()
// turns false, and no new call goes to the server on it) and tells the owner
// once (OnLost: the window's banner); a check that met a silent server first
// abandons every watched connection (db::Database::abandon), so a call under
// way on one of them ends too.
//
// Then the watch tries again until the server is back, never giving up: each
// attempt asks where every watched database is to be found now (its Locator:
// the settings may name another server or port by then, and the business
// database's row in the suite's CONEXIONBD another address) and connects
// afresh to each there, on a thread of its own, each connect bounded by
// ConnectTimeoutSeconds whatever the server does (side by side, but for a
// database whose address is read from another; meanwhile that one is also
// tried side by side where it was, and kept when the address read is the
// same). No attempt is made before every server the places name has
// answered a knock (a TCP connection to its port, no attachment, given up
// after at most max(KnockInterval, 250 ms)): they are knocked every
// KnockInterval, a new knock beside one still waiting (a request the silence
// swallowed waits out its time), and the first knock all of them answer
// starts an attempt at once, so a server that answers again after any silence, even one whose
// machine answered no connection at all, is found within a knock and one
// round of connects. After a failed attempt the next one waits for a pause
// too (it starts at FirstPause and doubles up to MaxPause) while the servers
// go on answering the knocks (they take connections, but their databases do
// not answer: a server process that hangs); a knock unanswered ends that. With
// no server to knock at (a file of this machine, an address this does not
// read) or no knocks (KnockInterval 0), the attempts come after each pause.
// An attempt has made a connection only when its engine answers the
// probe's statement too (within the connect timeout), or, on a connection
// another database's address is read from, that read (within the answer
// deadline: it begins once the other is attached where it was, while the
// other's engine is asked). Once all of them
// answer, the watched connections take over the connections
// the attempt made, at the address it found, and OnBack runs (the owner
// registers its events again, points the board's reader at the same address
// and reloads everything).
#include "db/Database.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace db {
class Database;
}
class QTimer;
class TAside;

class TConnectionWatch : public QObject {
public:
    // A connection's settings.
    struct Target {
        std::string ConnectionString, User, Password, Role;
        bool operator==(const Target &) const = default;
    };
    // Where a watched database is to be found for the next attempt. Asked on
    // the owner's thread as the attempt starts: Now. When Read is set, the
    // connection string is read instead on the attempt's thread, from the
    // attempt's own connection to From (a database watched before this one);
    // Read throws when it cannot tell. Meanwhile the attempt attaches it at
    // Now, where it is likely to be, and keeps that attachment when Read
    // names the same place.
    struct Place {
        Place() = default;
        explicit Place(Target now) : Now(std::move(now)) {}
        Target Now;
        db::Database *From = nullptr;
        std::function<std::string(db::Database &from)> Read;
    };
    using Locator = std::function<Place()>;

    explicit TConnectionWatch(QObject *parent = nullptr);
    // Waits for an attempt in progress (bounded by the connect timeout), and
    // for a check in progress at most a ping's bound (twice AnswerDeadline:
    // its turn, then its answer; TAside::kEndBound once the program ends);
    // a check the client library holds longer is left behind, to end with
    // its ping.
    ~TConnectionWatch() override;

    // A connection of the owner's to keep (not owned; it must outlive the
    // watch); its connects are bounded by ConnectTimeoutSeconds from now on.
    // Without a locator it is looked for where it was.
    void Watch(db::Database &db, Locator locate = {});
    // A watched connection (Watch first) of which each attempt also makes a
    // spare: a second connection at the place the attempt finds it, begun at
    // the same time as the attempt's own with attachments of its own (on a
    // server slow to attach, neither waits for the other), the first of the
    // two attached being the attempt's. When the other is held by the
    // engine (a database it opens again lets it in a second later) another
    // is begun once the first has attached; the attempt waits for a spare at
    // most as long as its own attachment took, and one that comes later is
    // let go by the thread that made it (which may end after the watch,
    // within the connect timeout). A reader of the owner's takes it in
    // OnBack (TakeSpare) instead of attaching anew after the return.
    void KeepSpare(db::Database &db);
    // In OnBack, on the owner's thread: the spare the attempt made for `db`;
    // none when it made none. Those not taken are let go after OnBack, on
    // the aside.
    std::unique_ptr<db::Database> TakeSpare(const db::Database &db);

    std::function<void()> OnLost;  // once per outage, on the owner's thread
    std::function<void()> OnBack;  // every watched connection made anew
    // Where the owner's calls on the watched connections are made: the
    // connections made by an attempt are taken over there, in turn with
    // them (a take-over lets the old attachment go, which may wait for the
    // server up to the answer deadline). Without one, on the owner's thread.
    TAside *Aside = nullptr;

    // True when the error is a lost connection: the watch has taken it over
    // and the caller shows nothing more. Any other error stays the caller's.
    bool Report(const std::exception &e);
    // The caller knows a connection is gone.
    void ReportLost();
    bool Lost() const { return lost_; }
    // Attempts made in the current (or the last) outage.
    int Attempts() const { return attempts_; }
    // Checks made so far (every CheckInterval while no outage is under way).
    int Checks() const;

    std::chrono::milliseconds FirstPause{250};
    std::chrono::milliseconds MaxPause{1000};
    // 0: no knocks (attempts after each pause only).
    std::chrono::milliseconds KnockInterval{50};
    // The program's bounds, kept from its first connect on.
    static constexpr int kConnectTimeoutSeconds = 5;
    static constexpr std::chrono::milliseconds kAnswerDeadline{3000};
    // A server that falls silent just after a check has answered is found
    // by the next one, an interval later, whose ping waits the whole answer
    // deadline: the two together leave half a second of the 4 s in which
    // the kitchen is told of an outage for a loaded machine's delays.
    static constexpr std::chrono::milliseconds kCheckInterval{500};
    // 0: no checks of its own (only reports).
    std::chrono::milliseconds CheckInterval = kCheckInterval;
    int ConnectTimeoutSeconds = kConnectTimeoutSeconds;
    // How long a watched connection's ping, another thread's call on it the
    // ping waits for, and an attempt's read of an address may wait for the
    // server (set on each by Watch).
    std::chrono::milliseconds AnswerDeadline = kAnswerDeadline;

private:
    struct Watched {
        db::Database *Db;
        Locator Locate;
        bool Spare = false;  // KeepSpare
    };
    struct Found {
        std::vector<Target> Targets;  // one per watched database, in Watch order
        std::vector<std::unique_ptr<db::Database>> Probes;  // the connections made, likewise
        std::vector<std::unique_ptr<db::Database>> Spares;  // KeepSpare's, likewise (or none)
        bool Answered = false;
    };
    void StartAttempt();
    void AttemptDone(const std::shared_ptr<Found> &found);
    void Retry();
    // Until the next attempt is due: knocks, or the attempt when it is due.
    void Wait();
    void StartKnock();
    // Knocks at every one of `servers` (host, port), a new round every
    // `every` beside those under way, until a round is answered by all or
    // `timeout` has passed: whether one was.
    static bool KnockOverlapping(const std::set<std::pair<std::string, std::string>> &servers,
                                 std::chrono::milliseconds timeout, std::chrono::milliseconds every);
    void KnockDone(bool answered);
    // Where every watched database is to be found for an attempt.
    std::vector<Place> Places();
    // Spares not taken, closed on this side first (no goodbye waits for
    // the server), let go on the aside (here without one).
    void LetGo(std::vector<std::unique_ptr<db::Database>> spares);
    std::vector<Watched> watched_;
    std::vector<std::unique_ptr<db::Database>> spares_;  // the return's, in Watch order, while OnBack runs
    QTimer *timer_;
    bool knockNext_ = false;  // what the timer starts: a knock, else an attempt
    bool answeredBefore_ = false;  // an attempt was started by a knock answered, and none went unanswered since
    std::chrono::steady_clock::time_point due_;  // the next attempt
    std::thread attempt_;
    bool running_ = false;  // an attempt's (or a knock's) thread is at work
    bool lost_ = false;
    int attempts_ = 0;
    std::chrono::milliseconds pause_{0};

    // The checks' thread, started by the first Watch, and what it shares
    // with the watch: a check the watch's end leaves behind (its ping held
    // past a ping's bound) reaches nothing else once its ping returns.
    struct Checking {
        std::mutex Mutex;
        std::condition_variable Wake;
        // What the checks ping, as a check keeps it: one left behind by the
        // watch's end reaches no connection destroyed meanwhile.
        std::vector<std::shared_ptr<db::Database::Life>> Checked;
        bool Paused = false;                  // an outage is under way: no checks
        int Outages = 0;                      // outages reported so far
        bool Stopping = false;
        bool Ended = false;  // the thread has returned
        int Checks = 0;
    };
    const std::shared_ptr<Checking> check_ = std::make_shared<Checking>();
    std::thread checker_;
};
