#pragma once
// The board's reads away from the window's thread: a thread of its own with
// an attachment of its own (Firebird attachments are independent), which
// reads what a refresh asks for (TBoardReads) in a read-only snapshot
// transaction, and hands the result to the owner's thread through the
// dispatch function; the transaction ends just after (on a slow link the
// board comes a round trip sooner), before the next read begins.
//
// Requests: one read runs at a time; a request made while one runs waits, and
// a newer request replaces a waiting one, so a burst of requests gives one
// more read after the running one, not one each. Every request carries a
// serial the result answers with; which results to use is the owner's call.
//
// Every monitor of a server hears a database event at the same moment, and
// reads that run side by side on the server cost it more CPU than the same
// reads one after the other (with ten monitors about a third more). A read asked for by an event
// (BoardRequest::AfterEvent) therefore waits its turn: a slot of TurnStep out
// of Turns (0 to 10 ms by default), as many steps as there are board readers
// attached to the server before this one, so a monitor alone on its server
// reads at once and the first ten of a kitchen each have a slot of their own.
// A reader is known on the server by a statement of its own it keeps
// prepared (its badge, which counts the others' when it is first run on an
// attachment, after that read's board is handed over: the board read on a
// new attachment, after a return, waits for no more than its own
// statements). A request that is not an event's ends the wait at once.
//
// The attachment lives behind TBoardConnection: the reader opens it before
// each read and closes it when a read finds the connection lost; the read is
// then tried once more on a new attachment (a server restarted between two
// reads costs nothing), and only a second loss is the result's. A read that
// meets a lock the engine denied is made again at once, as every read of the
// board is (ReadAgainOnLockDenied); met again, the result says so in Spanish
// (kBusyMessage), never in the engine's words. The
// connection also keeps the reads (their statements and the open lines they
// hold, TBoardReads) from one read to the next, and can make all of it ready
// ahead of the first read while the cook signs in (Prepare).
#include "db/Database.h"
#include "db/EngineProbe.h"
#include "db/Query.h"
#include "monitor/board/BoardReads.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The board reader's attachment to the business database, with the
// transaction and the reads of the board on it.
class TBoardConnection {
public:
    // What a reading thread works on: the attachment, the reads' transaction
    // and the reads on it, and the reader's badge there. A thread given up
    // keeps its own; the connection goes on with a new one.
    struct Session {
        db::Database Db;
        std::unique_ptr<db::Transaction> Tr;
        std::unique_ptr<TBoardReads> Reads;
        std::unique_ptr<db::Query> Badge;  // TBoardReader's
        std::uint64_t BadgeOf = 0;         // the connection serial it was read on
        db::Transaction &ReadTransaction();
        TBoardReads &BoardReads();
    };

    // The settings of the connection to open (those of the program's own).
    TBoardConnection(std::string connectionString, std::string user, std::string password, std::string role = "");
    // Its settings, and the engine's probe its silence is judged by.
    explicit TBoardConnection(const db::Database &like);
    // Waits for a preparation under way, as Open does.
    ~TBoardConnection();
    TBoardConnection(const TBoardConnection &) = delete;
    TBoardConnection &operator=(const TBoardConnection &) = delete;

    // On a thread of its own: attaches and, for a monitor code, reads that
    // monitor's open lines, so the first read finds both ready (the cook
    // signs in meanwhile). Everything below waits for it to end: at most as
    // long as the engine answers it (judged as a read is, see TBoardReader),
    // then its session is given up; what fails there is left for the first
    // read to meet again.
    void Prepare(std::string codMon);
    // Attaches when not attached (first taking up the settings Follow left).
    // Throws db::Error.
    void Open();
    void Open(Session &s);
    // Detaches (never throws); the next Open attaches again.
    void Close();
    bool IsOpen();
    db::Database &Database();
    // The reads' transaction (read only, snapshot) and the reads on it.
    db::Transaction &ReadTransaction();
    TBoardReads &Reads();
    // From any thread: the next Open attaches with these settings (a server
    // found at another address after an outage), its connect timeout,
    // answer deadline and probe included; the attachment open now is closed
    // then if they name another place or user. Ends an Abandon. `ready`, a
    // connection made at that place meanwhile (the watch's spare), is taken
    // over by the next Open instead of attaching anew.
    void Follow(const db::Database &like, std::unique_ptr<db::Database> ready = nullptr);
    // From any thread, without waiting: the attachment open now is given up
    // (db::Database::abandon), so a read waiting on a server gone silent ends
    // at once; until Follow says where the database answers again, Open
    // makes no attachment (it throws the connection lost at once): a read
    // asked for meanwhile never waits on a server that does not answer.
    void Abandon();

    // The session reads run on now (any thread).
    std::shared_ptr<Session> Current();
    // `s` is left to a thread stuck in the client library: a new session,
    // not attached, with the same settings, takes its place (when it is
    // still the current one). Any thread.
    void GiveUp(const std::shared_ptr<Session> &s);
    // Whether `s` is attached (once its preparation has ended).
    bool IsOpen(Session &s);

private:
    void WaitPrepared();
    static std::shared_ptr<Session> MakeSession(const Session &like);
    std::mutex sessionMutex_;
    std::shared_ptr<Session> session_;  // under sessionMutex_
    std::mutex followMutex_;
    // What Follow asked for, under followMutex_.
    struct Like {
        std::array<std::string, 4> Names;  // connection string, user, password, role
        int ConnectTimeout = 0;
        std::chrono::milliseconds AnswerDeadline{0};
        std::shared_ptr<db::EngineProbe> Probe;
        std::unique_ptr<db::Database> Ready;
    };
    // Lets a ready connection not taken go, closed on this side first (the
    // thread that drops it never waits for a server).
    static void Drop(std::optional<Like> &like);
    std::optional<Like> follow_;
    bool abandoned_ = false;  // under followMutex_
    // The preparation under way (its thread holds the session it prepares).
    struct Preparing {
        std::mutex M;
        std::condition_variable Done;
        bool Ended = false;
        std::shared_ptr<Session> S;
    };
    std::shared_ptr<Preparing> preparing_;  // under sessionMutex_
};

class TBoardReader {
public:
    struct Result {
        std::uint64_t Serial = 0;
        std::optional<BoardSnapshot> Snapshot;  // nothing when the read failed
        std::string Error;                      // the failure: kReadFailedMessage and the engine's words, kBusyMessage for a lock
        bool ConnectionLost = false;            // the failure was the database out of reach
        std::int64_t StartNs = 0, EndNs = 0;    // the read, on the monotonic clock
    };
    // Runs a closure on the owner's thread; must not wait for that thread.
    using Dispatcher = std::function<void(std::function<void()>)>;

    // The reader owns the connection; onResult runs on the owner's thread.
    TBoardReader(std::unique_ptr<TBoardConnection> connection, Dispatcher dispatch,
                 std::function<void(Result)> onResult);
    // Waits for a read in progress (one the engine's silence holds no
    // longer than the deadlines: it is given up), then detaches. No result
    // is handed over after it returns.
    ~TBoardReader();
    TBoardReader(const TBoardReader &) = delete;
    TBoardReader &operator=(const TBoardReader &) = delete;

    void Read(BoardRequest request, std::uint64_t serial);

    // Before the reader goes when nothing must wait for the server (the
    // program ending): its connection is abandoned, no read is made any
    // more, and a call under way (a read, a check, or an attach, which
    // abandoning does not end) is left to its thread, as a silent one is:
    // the destructor then waits for none.
    void Abandon();

    TBoardConnection &Connection() { return *connection_; }

    // While no read is asked for, the reader asks its attachment every
    // `interval` whether it still answers; one that does not is closed and
    // `lost` runs on the owner's thread (the board is not live without it).
    // Nothing is asked until this is set.
    void WatchConnection(std::function<void()> lost, std::chrono::milliseconds interval);

    // Measures the layouts the requests ask for, on the reader's thread (not
    // owned; it must not be used by another thread). Set before the first read.
    const TTextMetrics *Metrics = nullptr;

    // The turns of reads after an event (see above); set before the first read.
    std::chrono::microseconds TurnStep{1000};
    int Turns = 11;
    // This reader's wait, worked out at the first read on each attachment.
    std::chrono::microseconds Turn();

    // How often a call under way is judged (see above).
    std::chrono::milliseconds JudgeInterval{500};
    // Threads given up so far, each left to a call the client library did
    // not end.
    int GivenUp() const;

    // Run on the reader's thread before each read and before each result is
    // handed over (tests hold a read there), and at the start of each attempt
    // of a read (its number, from 0). Set them before the first read.
    std::function<void(const BoardRequest &)> BeforeRead;
    std::function<void(const Result &)> BeforeDeliver;
    std::function<void(int attempt)> AtAttempt;
    // Run on the reader's thread once a read is over: its result handed
    // over, then its transaction ended (and, the first time on an
    // attachment, its badge read there).
    std::function<void()> AfterRead;

    // What a failed read says before the engine's words.
    static constexpr const char *kReadFailedMessage =
        "No se ha podido actualizar el tablero. Pulse Refrescar para volver a intentarlo; si vuelve a ocurrir, "
        "avise al servicio técnico.";
    // What a read that met a lock of the engine twice answers.
    static constexpr const char *kBusyMessage = kBoardBusyMessage;

private:
    struct Shared;
    // A reading thread: `generation` is its number; a thread given up finds
    // a later one current and touches nothing of the reader's any more.
    static void Run(std::shared_ptr<Shared> shared, std::uint64_t generation);
    static Result ReadOne(Shared &shared, std::uint64_t generation, TBoardConnection::Session &s,
                          const BoardRequest &request, std::uint64_t serial);
    // After a read's board is handed over: its badge the first time on an
    // attachment, then the end of its transaction. A connection lost there
    // is told as the idle check tells it.
    static void EndRead(Shared &shared, std::uint64_t generation, TBoardConnection::Session &s);
    void Judge();
    void StartWorker();

    std::shared_ptr<TBoardConnection> connection_;
    std::shared_ptr<Shared> shared_;
    std::thread judge_;
};
