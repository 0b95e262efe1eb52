#pragma once
// A connection to one Firebird database through libfbclient.
//
// The connection string is a local path (opened by the embedded engine, or by
// the engine the client configuration points at) or "host/port:path" /
// "host:path" for a server. The connection charset is always UTF8: every text
// that crosses this layer is UTF-8.
#include "db/Error.h"

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
class IMaster;
class IUtil;
}  // namespace Firebird

namespace db {

class Database {
public:
    Database();
    explicit Database(std::string connectionString, std::string user = "SYSDBA",
                      std::string password = "masterkey");
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void setConnectionString(std::string s) { connectionString_ = std::move(s); }
    const std::string &connectionString() const { return connectionString_; }
    void setUser(std::string u) { user_ = std::move(u); }
    const std::string &user() const { return user_; }
    void setPassword(std::string p) { password_ = std::move(p); }
    const std::string &password() const { return password_; }
    void setRole(std::string r) { role_ = std::move(r); }
    const std::string &role() const { return role_; }

    // Seconds a connect to a server may take (0: the client's default, which
    // can be minutes for a host that does not answer). When set, the attach
    // runs on a thread of its own and connect() gives up at the timeout (a
    // connection lost) when the server showed nothing of its engine at work
    // meanwhile: a host that answers no handshake, a server process that
    // hangs, an engine hung behind its listener. One whose engine works,
    // slowly (the connection's engine probe answered, or another attachment
    // to the database came, within the timeout just passed), is given one
    // more timeout, and so on up to twice the timeout and a second.
    void setConnectTimeout(int seconds) { connectTimeout_ = seconds; }
    int connectTimeout() const { return connectTimeout_; }

    // A connect of this connection's yields to the program's: an attachment
    // made for connects of the same parameters (see connect) is left to a
    // program's connect that waits for it too (an engine probe's, attached
    // beside the program's connections, never in their stead). Like a
    // check's (setChecksOnly), it waits for an attachment with the same
    // parameters still under way past its starter's bound, within the
    // client library's usual limit on it, instead of starting another.
    void setYieldsAttachments(bool yields) { yields_ = yields; }
    // This connection's connects share no attachment with another
    // connection's: none waits for an attachment of the same parameters
    // under way, nor takes one handed on (see connect). One made beside
    // another at the same moment then costs the server's attachment time
    // once, not twice one after the other.
    void setOwnAttachments(bool own) { own_ = own; }

    // A connection made only to check that the server answers (and closed
    // at once): its connect to a server waits for an attachment with the
    // same parameters still under way, within the client library's usual
    // limit on it (twice its connect's timeout and a second from when it
    // began), instead of starting another, and the attachment it took is
    // left at its close to the next connect with the same parameters (see
    // connect), not detached. A server too starved to attach within a
    // timeout is so asked again without being given one more to make.
    void setChecksOnly(bool checksOnly) { checksOnly_ = checksOnly; }

    // Throws Error with the engine's code. A connection found lost is dropped
    // first, so connect() also makes a lost connection anew.
    void connect();
    // Rolls back open transactions of this connection and closes it; never
    // throws. It waits for another thread's call on the connection (a ping,
    // the event alerter's) at most the answer deadline: one that holds the
    // connection's turn longer, which even abandoning the connection did
    // not end, is left the turn, and with it the attachment and the handles
    // of this connection's transactions and statements: the close touches
    // none of them (the call may be using them), and their owners drop them
    // without the client library when they next use them (current() says
    // they are not this connection's any more). A stuck call may leave a
    // little memory and a thread behind, never the owner waiting.
    void disconnect();
    // Connected, and the connection not found lost.
    bool connected() const;
    // Marked lost (a call failed so, the watch or the alerter found it so).
    bool lost() const { return lost_; }
    // The connection is gone (a statement or transaction on it failed so, or
    // the event alerter found it so): connected() turns false; the handle stays until
    // disconnect() or connect() drops it. Any thread may call it.
    void markLost() { lost_ = true; }
    // Marks the connection lost when the error says it is (Transaction and
    // the commands call it with every error of theirs).
    void noteError(const Error &e)
    {
        if (e.connectionLost()) lost_ = true;
    }
    // From any thread, without waiting for a call under way on another one:
    // marks the connection lost and closes it on this side (the client
    // library's cancel with fb_cancel_abort), so a call waiting for a server
    // that no longer answers fails at once, and no later call reaches the
    // server. A server whose machine lost its power, or whose cable went,
    // closes nothing: without this a call waits for the system's TCP
    // timeouts, many minutes. The handle stays until disconnect() or
    // connect() drops it. The attachments a close left to another thread's
    // call still under way (see disconnect) are closed too. A file of this
    // machine's is only marked lost. Never throws.
    void abandon();
    // How long a ping, and each of the event alerter's calls, may wait for
    // the server's answer before the connection is abandoned (default 3 s).
    void setAnswerDeadline(std::chrono::milliseconds d) { answerDeadline_ = d; }
    std::chrono::milliseconds answerDeadline() const { return answerDeadline_; }
    // Asks the engine whether the connection still answers; false (and the
    // connection marked lost) when it does not, or not within the answer
    // deadline (the connection is then abandoned). False when not connected.
    bool ping();
    // The same from any thread, while the owner's thread goes on using the
    // connection: the calls take turns (lockEngine). False when the
    // connection is found not to answer (it is marked lost) or was marked
    // lost before; true when it answers, and when it is not connected (the
    // owner's doing, not this check's to judge). Never throws, and returns
    // within the answer deadline. A call under way on another thread is
    // waited for 100 ms; one that takes longer is judged by the engine: the
    // connection's probe (setEngineProbe) is asked its statement, and the
    // call is a long statement (true) as soon as the probe's answer shows
    // the connection's attachment at work (its number on the server, which
    // every ping asks as its round trip; before the first, any answer
    // does), or the engine's silence once the call has
    // waited the deadline and the probe half of it (twice its last
    // answer's time on a slow link) unanswered so (false: the attachment
    // the call is on is abandoned, and the probe's). The question is about
    // the call: a statement of the probe's begun before the call never
    // answers it, nor one whose answer does not show the call at work (the
    // call not there yet, or a stopped process's report read again),
    // which asks again (EngineProbe::ask).
    // A server that answers is never taken for silent, however slowly it
    // attaches; one whose engine hangs while its listener answers (a process
    // stopped that holds what every transaction needs) is. Without a probe
    // ready, the server program is greeted instead (greetAnswer: one round
    // trip, no attachment; silence when it does not answer within the
    // deadline). `why` (when given) gets the error of a false.
    bool pingFromAnyThread(Error *why = nullptr);
    // What a call made on another thread keeps of this connection (a ping,
    // an answer deadline): the connection while it lives, nothing once its
    // owner has destroyed it. Such a call may come back from the client
    // library long after its bound (a ping held in a wait with no timeout);
    // it then touches the connection only under `m`, and only while `db`
    // is set, which the destructor clears under `m`: it never waits for a
    // call held in the library, only for one touching the connection now.
    struct Life {
        explicit Life(Database *d) : db(d) {}
        std::mutex m;
        Database *db;  // under m: none once destroyed
    };
    std::shared_ptr<Life> life() const { return life_; }
    // pingFromAnyThread and abandon through what a thread of the caller's
    // keeps of the connection: one its owner destroyed meanwhile is not
    // reached (the ping answers true, the abandon does nothing). A thread
    // its caller may leave behind (a check, a watch) calls these.
    static bool pingFromAnyThread(std::shared_ptr<Life> life, Error *why = nullptr);
    static void abandon(std::shared_ptr<Life> life);
    // Tests: stands in for the client library holding a ping's thread once
    // its call has come back (run there, inside the ping's answer deadline).
    static void holdPingsForTests(std::function<void()> hold);
    // Held through every call into the client library on this connection,
    // whichever thread makes it (the owner's statements and transactions,
    // another thread's ping, the event alerter's): the library takes one
    // connection's calls in turn only while the connection lives; when it
    // breaks under two calls at once it may crash the process or leave one
    // of them hanging. Held again by the same thread, it does not wait. The
    // turn belongs to the attachment open now: one given up while another
    // thread's call holds its turn (disconnect) leaves that turn to it, and
    // the next attachment has a turn of its own.
    class EngineLock {
    public:
        EngineLock() = default;
        EngineLock(EngineLock &&other) noexcept = default;
        EngineLock &operator=(EngineLock &&other) noexcept
        {
            lock_ = std::move(other.lock_);  // lets go of the turn held before
            turn_ = std::move(other.turn_);
            return *this;
        }
        ~EngineLock() = default;
        bool owns_lock() const { return lock_.owns_lock(); }
        void unlock() { lock_.unlock(); }
        bool try_lock_for(std::chrono::milliseconds d) { return lock_.try_lock_for(d); }
        template <class Clock, class Duration>
        bool try_lock_until(std::chrono::time_point<Clock, Duration> t)
        {
            return lock_.try_lock_until(t);
        }

        // The turn of one attachment: who holds it, since when.
        class Turn {
        public:
            void lock()
            {
                m_.lock();
                entered();
            }
            bool try_lock()
            {
                if (!m_.try_lock()) return false;
                entered();
                return true;
            }
            template <class Rep, class Period>
            bool try_lock_for(const std::chrono::duration<Rep, Period> &d)
            {
                if (!m_.try_lock_for(d)) return false;
                entered();
                return true;
            }
            template <class Clock, class Duration>
            bool try_lock_until(const std::chrono::time_point<Clock, Duration> &t)
            {
                if (!m_.try_lock_until(t)) return false;
                entered();
                return true;
            }
            void unlock()
            {
                if (--depth_ == 0) since_ = 0;
                m_.unlock();
            }
            // When the call that holds it took it (steady clock, in
            // nanoseconds since its epoch); 0 while nobody holds it.
            std::int64_t since() const { return since_; }
            // How many times it has been taken, a call inside another's
            // included: what moves while the holder's calls go on (a slow
            // link's round trips), and stands while one is held up.
            std::uint64_t taken() const { return taken_; }
            // How deep its holder is in it (asked by the holder only).
            int depth() const { return depth_; }

        private:
            void entered()
            {
                ++taken_;
                if (depth_++ == 0)
                    since_ = std::max<std::int64_t>(1, std::chrono::steady_clock::now().time_since_epoch().count());
            }
            std::recursive_timed_mutex m_;
            int depth_ = 0;  // the holder's
            std::atomic<std::int64_t> since_{0};
            std::atomic<std::uint64_t> taken_{0};
        };

    private:
        friend class Database;
        EngineLock(std::shared_ptr<Turn> turn, bool take) : turn_(std::move(turn)), lock_(*turn_, std::defer_lock)
        {
            if (take) lock_.lock();
        }
        std::shared_ptr<Turn> turn_;  // kept while held: declared first, let go of last
        std::unique_lock<Turn> lock_;
    };
    EngineLock lockEngine() const { return EngineLock(turn(), true); }
    // Lets go of handles made on the attachment of connection serial
    // `serial` (a statement, a transaction): `release` makes the client
    // library's calls that free them, under the turn of that attachment
    // while it is this connection's. The turn is waited for while the
    // connection answers, as any call waits for a long statement; once it
    // is lost (its attachment closed on this side under the call that
    // holds the turn), at most the answer deadline more: a call the client
    // library never gives back does not hold the release. When the turn is
    // not had so, or the attachment was left meanwhile to the call that
    // holds it (see disconnect), `release` is kept with that attachment
    // and runs under its turn once nothing holds it any more: at this
    // connection's close, or when the attachment left is let go (abandon,
    // the destructor). The caller forgets its handles either way. Never
    // throws what `release` does not.
    void releaseOn(std::uint64_t serial, std::function<void()> release) const;
    // Tests: the releases kept (releaseOn) not run yet.
    std::size_t releasesKeptForTests() const;
    // The turn if had within `within` (owns_lock() says whether it was).
    EngineLock lockEngineWithin(std::chrono::milliseconds within) const
    {
        EngineLock lock(turn(), false);
        lock.try_lock_for(within);
        return lock;
    }
    // While it lives, the calls into the client library on this connection
    // (made by the thread that holds lockEngine) are to be answered within
    // the answer deadline: past it the connection is abandoned, from a
    // thread of the process's that keeps every such deadline. Only a
    // server's connection has one.
    //
    // Past it, the attachment the calls are on (the one the connection holds
    // as the deadline begins, or `on`) is cancelled, on a thread of its own
    // (the keeper waits for no cancel), and the connection marked lost while
    // it still holds that attachment.
    class AnswerDeadline {
    public:
        // `within`: another time than the connection's deadline.
        explicit AnswerDeadline(Database &db, Firebird::IAttachment *on = nullptr,
                                std::optional<std::chrono::milliseconds> within = std::nullopt);
        ~AnswerDeadline();
        AnswerDeadline(const AnswerDeadline &) = delete;
        AnswerDeadline &operator=(const AnswerDeadline &) = delete;
        // The deadline passed (the connection was abandoned).
        bool passed() const;

    private:
        std::uint64_t id_ = 0;  // none for a file of this machine
    };
    // Closes this connection and takes over the one `other` made, with its
    // connection string, user, password and role (a connection made on
    // another thread, handed over once that thread is done with it); `other`
    // is left without one. Queries and statements of this connection are
    // prepared again at their next run.
    void takeOver(Database &other);

    // Creates the database file named by the connection string and leaves the
    // connection open. The default charset applies to columns declared without one.
    void createDatabase(int pageSize = 16384, const std::string &defaultCharset = "UTF8");
    // Drops the connected database (tests).
    void dropDatabase();

    // Local (embedded) connections: whether the connection's path still names
    // the file the connection opened (same device and inode). A removed or
    // replaced file stays open in the engine, so whatever is written from then
    // on is lost. Cheap (one stat). True when not connected, for a server
    // connection, and when the file could not be identified at connect.
    bool fileInPlace() const;

    // Internal handle for Transaction, Query, Statement and EventAlerter.
    // Throws Error (connection lost) when the connection is marked lost: no
    // new call goes to a server found gone or silent.
    Firebird::IAttachment *attachment() const;
    // The error a call on a connection marked lost throws.
    Error lostError() const;
    // Changes at every connect, and at a close that leaves the attachment to
    // another thread's call: statements prepared on an earlier connection
    // are prepared again.
    std::uint64_t connectionSerial() const { return serial_; }
    // Whether handles made on the attachment of connection serial `serial`
    // belong to the attachment open now. Those of one given up by a close
    // that could not have the turn (see disconnect) are left to the call
    // that holds it: their owners drop them without the client library.
    bool current(std::uint64_t serial) const { return serial == serial_; }

    // The engine's own answer this connection's silence is judged by
    // (pingFromAnyThread): shared by the connections to the same database
    // (the program's and its board reader's), told where this one attaches
    // at each connect and take-over. Any thread.
    void setEngineProbe(std::shared_ptr<class EngineProbe> probe);
    std::shared_ptr<class EngineProbe> engineProbe() const;

    // Frees the prepared statements of every Query and Statement on this
    // connection, the ones they keep for texts run before included; each is
    // prepared again at its next run. A prepared statement holds the engine's
    // lock on the tables and procedures it names, so DDL on them fails ("object
    // in use") or waits while one lives: Script and a command that runs DDL
    // call this first. Commands on other connections are not reached.
    void releaseStatements() { releaseStatements(nullptr); }

    // Splits "host/port:path" or "host:path" into its parts; a string without a
    // host gives an empty host and port 0 (a one-letter drive such as "C:\\x" is
    // a path). Throws Error (code isc::bad_conn_str) for an empty string, an
    // empty host or path, or a port that is not a number 1-65535; connect()
    // checks the string this way before the engine sees it.
    struct Address {
        std::string host;
        int port = 0;
        std::string path;
    };
    static Address parse(const std::string &connectionString);

private:
    friend class Transaction;
    friend class EventAlerter;
    friend class Command;
    void releaseStatements(const class Command *keep);  // all but keep's current statement
    // bound: how long the attachment to a server may take (0: the client library's own wait).
    void attach(bool create, int pageSize, const std::string &charset, std::chrono::milliseconds bound);
    void releaseChildren();
    // What makes two attachments the same (the connection string, the user
    // and role, and the connection itself when its attachments are its own;
    // not the connect timeout).
    std::string attachmentKey() const;
    void releaseTransactions();
    std::string connectionString_;
    std::string user_ = "SYSDBA";
    std::string password_ = "masterkey";
    std::string role_;
    int connectTimeout_ = 0;
    bool yields_ = false;
    bool checksOnly_ = false;
    bool own_ = false;
    Firebird::IAttachment *att_ = nullptr;
    // att_ is set and closed, and every call on it made, under it (lockEngine).
    // The turn of the attachment open now (replaced by a close that could
    // not have it), under handle_.
    std::shared_ptr<EngineLock::Turn> turn_ = std::make_shared<EngineLock::Turn>();
    std::shared_ptr<EngineLock::Turn> turn() const
    {
        std::lock_guard<std::mutex> lock(handle_);
        return turn_;
    }
    // Guards att_'s changes, the turn and the server's name for another
    // thread that cannot wait for the turn (abandon, pingFromAnyThread).
    mutable std::mutex handle_;
    std::string serverHost_;  // under handle_: the server's, empty for a file of this machine
    std::int64_t attachmentId_ = 0;  // under handle_: att_'s number on the server, 0 until a ping learns it
    int serverPort_ = 0;      // under handle_
    std::shared_ptr<class EngineProbe> probe_;  // under handle_
    // Attachments given up by a close while another thread's call held
    // their turn (under handle_): abandon() reaches them too while the call
    // goes on.
    struct Left {
        Firebird::IAttachment *att;  // the reference the connection held
        std::weak_ptr<EngineLock::Turn> turn;
        std::uint64_t serial;                        // the connection's while it held att
        std::vector<std::function<void()>> releases;  // kept for it (releaseOn)
    };
    mutable std::vector<Left> left_;
    // Releases of handles made on att_ that could not have its turn
    // (releaseOn), by the serial they were made on; under handle_.
    struct Kept {
        std::uint64_t serial;
        std::function<void()> release;
    };
    mutable std::vector<Kept> kept_;
    EngineLock lockEngineToRelease() const;
    // Runs the kept releases of the attachment open now (under its turn).
    void runKeptReleases();
    // Lets go of an attachment left to a call that has ended (its turn
    // held by the caller, or gone): its kept releases, then the reference.
    static void letGoLeft(Left &left);
    // Guards the lists of transactions and commands (made and dropped on
    // the threads that use them, walked by a close). Taken after the turn.
    mutable std::mutex children_;
    // Set by the owner, read by the threads that ping.
    std::atomic<std::chrono::milliseconds> answerDeadline_{std::chrono::milliseconds(3000)};
    void setHandle(Firebird::IAttachment *att);  // under the turn
    // The ping on the connection `life` reaches, if it still lives; one
    // destroyed meanwhile is touched no more (true). `unattached`: what a
    // connection not attached and not marked lost answers.
    static bool pingOn(std::shared_ptr<Life> life, Error *why, bool unattached);
    const std::shared_ptr<Life> life_ = std::make_shared<Life>(this);
    void followProbe();
    std::atomic<bool> lost_{false};  // the event alerter's thread sets it too
    class Transaction *firstTransaction_ = nullptr;  // intrusive list of live transactions (children_)
    class Command *firstCommand_ = nullptr;          // intrusive list of live queries and statements (children_)
    std::vector<class EventAlerter *> alerters_;     // unregistered before the connection closes
    std::atomic<std::uint64_t> serial_{0};
    struct FileId {
        std::string path;
        unsigned long long device = 0, inode = 0;
    };
    std::optional<FileId> file_;  // the opened file of a local connection
};

// The process-wide client library objects.
Firebird::IMaster *master();
Firebird::IUtil *util();

}  // namespace db
