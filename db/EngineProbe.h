#pragma once
// Whether a server's engine still answers, asked on an attachment kept for
// the purpose beside the program's own.
//
// A call that takes long on a server is either a long statement or the
// engine's silence. The server's listener tells nothing of it: it goes on
// answering while the engine hangs (in Classic mode the process of the
// connection stopped, or another process of the database's that holds
// pages the call needs and never lets go of them: a stuck backup, a
// process frozen by a debugger). The engine itself does. kProbeStatement
// reads the engine's monitoring tables, for which the engine gathers what
// every attachment of the database is doing: each gives it at once, while
// it runs a long statement or waits for a lock, but one whose process (or
// thread) is stopped never does, and the statement waits for it. Tried on
// Firebird 3 in Classic mode: a process stopped after a write, in a
// transaction left open, after a read or idle, all hold the statement up
// (a plain read of a table or a new transaction is held up by the first
// two at most); a long statement, a long read and a wait for a row lock do
// not. Beyond the calls it stands for, it is held up by a stopped process
// whose pages the program's calls do not need: the program's call must
// have been held up too for it to count (Database::pingFromAnyThread).
// An attachment gives its report once after each call it takes: one that
// gave it and took nothing since is not waited for, and its report is
// read again as it stood, also when its process stopped since. So the
// statement reads which attachments are at work on a statement (their
// numbers), and a question about a call on one of them is answered only
// when its attachment is among them: a process stopped after its report,
// before the call came, still shows it idle. An attachment served by the
// probe's own process (every one, on a server of one process) is counted
// at work whatever it does: the probe's answer shows that process runs,
// and a call between statements there (a commit, a prepare) shows idle.
//
// The attachment is made beforehand, on a thread of its own, when told
// where the database is (follow), again when lost, and again a second after
// an attempt that failed (refused, or slower than the connect's bound): a
// question never waits for an attachment, which a loaded server may take
// seconds to make.
// Each question runs the statement once on that thread, in a read-only
// transaction of its own started beforehand (a question is one round trip
// to the server); a question asked while one is under way shares its
// answer when its statement began after what the question is about began,
// else it waits for the next statement.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace db {

class Database;

class EngineProbe {
public:
    using Clock = std::chrono::steady_clock;

    // What the probe runs, each time in a read-only transaction of its own.
    // Its one row: the numbers of the attachments at work or served by the
    // probe's own process, separated by commas (NULL for none).
    static constexpr const char *kProbeStatement =
        "SELECT CAST(LIST(MON$ATTACHMENT_ID) AS VARCHAR(8000) CHARACTER SET ASCII) FROM MON$ATTACHMENTS "
        "WHERE MON$STATE = 1 OR MON$SERVER_PID = (SELECT MON$SERVER_PID FROM MON$ATTACHMENTS "
        "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION)";
    // Runs it once on `d` (the owner's thread), given `within` (past it the
    // connection is abandoned): whether the engine answered (an error of the
    // engine's is an answer; a connection lost, or the time passed, is none).
    static bool answersOn(Database &d, std::chrono::milliseconds within);

    EngineProbe();
    // Never waits for a statement or an attachment under way: a thread stuck
    // in the client library is left to end on its own.
    ~EngineProbe();
    EngineProbe(const EngineProbe &) = delete;
    EngineProbe &operator=(const EngineProbe &) = delete;

    // The database `like` is set to (its connection string, user, password,
    // role, connect timeout): attached to from now on, at once on the probe's
    // thread when it is not attached there yet. Any thread.
    void follow(const Database &like);

    // A question to the engine, asked now, about what went on since
    // `since` (a call under way on the attachment numbered `attachment` on
    // the server; 0: not known): answered by a statement begun after it
    // (the one under way, when it began since; else the next) that shows
    // that attachment at work (any answer, for 0).
    class Question {
    public:
        // Whether the engine has answered it.
        bool answered() const;
        // Whether the statement asked for it has come back, whether or not
        // it answered it (then another question is asked).
        bool cameBack() const;
        // Waits for the answer until `until` (false when none came).
        bool waitUntil(Clock::time_point until) const;
        // When the statement that answers it was asked.
        Clock::time_point askedAt() const { return askedAt_; }
        // What answers before it took (a slow link's round trip, a starved
        // engine's time): the quicker of the last two.
        Clock::duration took() const { return took_; }

    private:
        friend class EngineProbe;
        std::shared_ptr<struct EngineProbeWorker> worker_;
        std::uint64_t number_ = 0;
        std::int64_t attachment_ = 0;
        Clock::time_point askedAt_;
        Clock::duration took_{0};
    };
    // None when the probe has no attachment ready to ask on (not told where
    // the database is, still attaching, or refused): an attachment is then
    // made for the next question.
    std::shared_ptr<Question> ask(Clock::time_point since = Clock::now(), std::int64_t attachment = 0);

    // The connection string of the database the probe is attached to now;
    // empty while it has no attachment ready to ask on.
    std::string attachedTo() const;

    // The engine was found silent: the attachment is given up, and the next
    // follow() or question makes one anew. A call of the probe's under way
    // (its statement, an attachment being made) is cut short: its socket
    // closed on this side, so a statement waiting on it ends. An attachment
    // between calls is closed by the probe's thread, within the answer
    // deadline. Any thread.
    void abandon();

    // Attachments made so far (tests).
    int attachments() const;

private:
    std::shared_ptr<EngineProbeWorker> current() const;
    mutable std::mutex m_;
    std::shared_ptr<EngineProbeWorker> worker_;  // under m_
};

}  // namespace db
