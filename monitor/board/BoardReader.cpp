#include "monitor/board/BoardReader.h"

#include "db/Error.h"
#include "framework/MessageHook.h"
#include "monitor/board/RefreshTrace.h"

#include <exception>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// The start of a board reader's badge: the readers attached before it, by
// the same statement kept prepared on their attachments.
constexpr const char *kBadge =
    "SELECT COUNT(DISTINCT LECTOR.MON$ATTACHMENT_ID) FROM MON$STATEMENTS LECTOR";

// Waits until `ended` while the call under way on `db` is judged every
// `every` (db::Database::pingFromAnyThread, by the engine's answer): true
// once it ended; false when the engine's silence held it and abandoning its
// attachment did not end it within the answer deadline (it is left to its
// thread). `ended` is asked under `lock`.
bool WaitJudged(std::unique_lock<std::mutex> &lock, std::condition_variable &cv, db::Database &db,
                const std::function<bool()> &ended, std::chrono::milliseconds every)
{
    while (!cv.wait_for(lock, every, ended)) {
        lock.unlock();
        const bool answers = db.pingFromAnyThread();
        lock.lock();
        if (!answers && !cv.wait_for(lock, db.answerDeadline(), ended)) return false;
    }
    return true;
}

}  // namespace

db::Transaction &TBoardConnection::Session::ReadTransaction()
{
    if (!Tr) Tr = std::make_unique<db::Transaction>(Db, TBoardReads::Options());
    return *Tr;
}

TBoardReads &TBoardConnection::Session::BoardReads()
{
    if (!Reads) Reads = std::make_unique<TBoardReads>(ReadTransaction());
    return *Reads;
}

TBoardConnection::TBoardConnection(std::string connectionString, std::string user, std::string password,
                                   std::string role)
    : session_(std::make_shared<Session>())
{
    db::Database &d = session_->Db;
    d.setConnectionString(std::move(connectionString));
    d.setUser(std::move(user));
    d.setPassword(std::move(password));
    d.setRole(std::move(role));
}

TBoardConnection::TBoardConnection(const db::Database &like)
    : TBoardConnection(like.connectionString(), like.user(), like.password(), like.role())
{
    db::Database &d = session_->Db;
    d.setConnectTimeout(like.connectTimeout());
    d.setAnswerDeadline(like.answerDeadline());
    d.setEngineProbe(like.engineProbe());
}

void TBoardConnection::Drop(std::optional<Like> &like)
{
    if (like && like->Ready) like->Ready->abandon();
    like.reset();
}

TBoardConnection::~TBoardConnection()
{
    WaitPrepared();
    {
        std::lock_guard<std::mutex> lock(followMutex_);
        Drop(follow_);
    }
    const std::shared_ptr<Session> s = Current();
    // A session a thread still uses is that thread's to close.
    if (s.use_count() <= 2) {
        s->Reads.reset();
        s->Badge.reset();
        s->Tr.reset();
        s->Db.disconnect();
    }
}

std::shared_ptr<TBoardConnection::Session> TBoardConnection::MakeSession(const Session &like)
{
    auto s = std::make_shared<Session>();
    db::Database &d = s->Db;
    d.setConnectionString(like.Db.connectionString());
    d.setUser(like.Db.user());
    d.setPassword(like.Db.password());
    d.setRole(like.Db.role());
    d.setConnectTimeout(like.Db.connectTimeout());
    d.setAnswerDeadline(like.Db.answerDeadline());
    d.setEngineProbe(like.Db.engineProbe());
    if (like.Tr) s->ReadTransaction().setOptions(like.Tr->options());
    return s;
}

std::shared_ptr<TBoardConnection::Session> TBoardConnection::Current()
{
    std::lock_guard<std::mutex> lock(sessionMutex_);
    return session_;
}

void TBoardConnection::GiveUp(const std::shared_ptr<Session> &s)
{
    std::lock_guard<std::mutex> lock(sessionMutex_);
    if (session_ == s) session_ = MakeSession(*s);
}

void TBoardConnection::Prepare(std::string codMon)
{
    WaitPrepared();
    auto p = std::make_shared<Preparing>();
    p->S = Current();
    {
        std::lock_guard<std::mutex> lock(sessionMutex_);
        preparing_ = p;
    }
    std::thread([p, codMon = std::move(codMon)] {
        Session &s = *p->S;
        try {
            if (!s.Db.connected()) s.Db.connect();
            if (!codMon.empty()) {
                TBoardReads &reads = s.BoardReads();
                reads.Start();
                BoardMonitor m;
                m.CodMon = codMon;
                reads.Rows(m, BoardFilter{}, false);
                s.ReadTransaction().commit();
            }
        } catch (...) {
            // The first read meets it again and reports it.
            if (s.Tr && s.Tr->inTransaction()) {
                try {
                    s.Tr->rollback();
                } catch (...) {
                }
            }
            if (s.Reads) s.Reads->Lines().Invalidate();
        }
        std::lock_guard<std::mutex> lock(p->M);
        p->Ended = true;
        p->Done.notify_all();
    }).detach();
}

void TBoardConnection::WaitPrepared()
{
    std::shared_ptr<Preparing> p;
    {
        std::lock_guard<std::mutex> lock(sessionMutex_);
        p = std::move(preparing_);
    }
    if (!p) return;
    std::unique_lock<std::mutex> lock(p->M);
    // A preparation the engine's silence holds is given up with its session.
    if (!WaitJudged(lock, p->Done, p->S->Db, [&] { return p->Ended; }, std::chrono::milliseconds(500))) {
        lock.unlock();
        GiveUp(p->S);
    }
}

void TBoardConnection::Open()
{
    Open(*Current());
}

void TBoardConnection::Open(Session &s)
{
    WaitPrepared();
    std::optional<Like> follow;
    {
        std::lock_guard<std::mutex> lock(followMutex_);
        if (abandoned_) throw s.Db.lostError();
        follow.swap(follow_);
    }
    db::Database &d = s.Db;
    if (follow) {
        const std::array<std::string, 4> &names = follow->Names;
        if (names[0] != d.connectionString() || names[1] != d.user() || names[2] != d.password() ||
            names[3] != d.role()) {
            d.disconnect();
            // Lines held from another server are not this one's.
            if (s.Reads) s.Reads->Lines().Invalidate();
            d.setConnectionString(names[0]);
            d.setUser(names[1]);
            d.setPassword(names[2]);
            d.setRole(names[3]);
        }
        d.setConnectTimeout(follow->ConnectTimeout);
        d.setAnswerDeadline(follow->AnswerDeadline);
        if (follow->Probe) d.setEngineProbe(follow->Probe);
        const db::Database *ready = follow->Ready.get();
        if (ready && ready->connected() && ready->connectionString() == d.connectionString() &&
            ready->user() == d.user() && ready->password() == d.password() && ready->role() == d.role()) {
            // Attached where the database answered again while the watch
            // made its own: nothing to wait for.
            d.takeOver(*follow->Ready);
        }
        Drop(follow);
    }
    if (!d.connected()) d.connect();
}

void TBoardConnection::Follow(const db::Database &like, std::unique_ptr<db::Database> ready)
{
    std::lock_guard<std::mutex> lock(followMutex_);
    Drop(follow_);
    follow_ = Like{{like.connectionString(), like.user(), like.password(), like.role()},
                   like.connectTimeout(),
                   like.answerDeadline(),
                   like.engineProbe(),
                   std::move(ready)};
    abandoned_ = false;
}

void TBoardConnection::Abandon()
{
    {
        std::lock_guard<std::mutex> lock(followMutex_);
        abandoned_ = true;
    }
    Current()->Db.abandon();
}

void TBoardConnection::Close()
{
    WaitPrepared();
    Current()->Db.disconnect();
}

bool TBoardConnection::IsOpen()
{
    return IsOpen(*Current());
}

bool TBoardConnection::IsOpen(Session &s)
{
    WaitPrepared();
    return s.Db.connected();
}

db::Database &TBoardConnection::Database()
{
    WaitPrepared();
    return Current()->Db;
}

db::Transaction &TBoardConnection::ReadTransaction()
{
    return Current()->ReadTransaction();
}

TBoardReads &TBoardConnection::Reads()
{
    return Current()->BoardReads();
}

// ---------------------------------------------------------------------------

// What the reader's threads share. A thread given up keeps it (and the
// connection) alive, and touches nothing of the reader's once it is not the
// current one.
struct TBoardReader::Shared {
    std::mutex Mutex;
    std::condition_variable Wake;
    std::function<void()> Lost;                  // under Mutex
    std::chrono::milliseconds CheckInterval{0};  // under Mutex
    std::optional<std::pair<BoardRequest, std::uint64_t>> Waiting;
    Clock::time_point WaitingSince;
    std::chrono::microseconds Turn{0};  // this reader's, once its attachment is known
    bool Stop = false;
    std::uint64_t Generation = 1;  // the current thread's
    bool Exited = false;           // the current thread has ended
    int GivenUp = 0;
    // The current thread's call into the database: a read (its serial) or
    // the idle check, on which session, since when.
    struct Busy {
        std::shared_ptr<TBoardConnection::Session> S;
        std::optional<std::uint64_t> Serial;
        Clock::time_point Since;
    };
    std::optional<Busy> Call;

    // The owner's side (its hooks, its metrics, the results' dispatch):
    // used by the current thread only, under Owner, while Reader is set.
    std::mutex Owner;
    TBoardReader *Reader = nullptr;
    std::shared_ptr<TBoardConnection> Connection;
    Dispatcher Dispatch;
    std::function<void(Result)> OnResult;
    std::shared_ptr<int> Alive;  // results reach the owner only while it lives

    bool Current(std::uint64_t generation) const { return generation == Generation; }
    // Under Owner and Mutex: the call under way is left to its thread, which
    // finds itself replaced when it comes back, and its session given up.
    void LeaveCall()
    {
        ++Generation;
        ++GivenUp;
        Connection->GiveUp(Call->S);
        Call.reset();
    }
    // Under Owner: hands `f` to the owner's thread.
    void Post(std::function<void()> f)
    {
        std::weak_ptr<int> alive = Alive;
        Dispatch([alive, f = std::move(f)] {
            if (alive.lock()) f();
        });
    }
};

TBoardReader::TBoardReader(std::unique_ptr<TBoardConnection> connection, Dispatcher dispatch,
                           std::function<void(Result)> onResult)
    : connection_(std::move(connection)), shared_(std::make_shared<Shared>())
{
    shared_->Reader = this;
    shared_->Connection = connection_;
    shared_->Dispatch = std::move(dispatch);
    shared_->OnResult = std::move(onResult);
    shared_->Alive = std::make_shared<int>(0);
    StartWorker();
    judge_ = std::thread([this] { Judge(); });
}

void TBoardReader::StartWorker()
{
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(shared_->Mutex);
        generation = shared_->Generation;
        shared_->Exited = false;
    }
    std::thread([shared = shared_, generation] { Run(shared, generation); }).detach();
}

TBoardReader::~TBoardReader()
{
    {
        std::lock_guard<std::mutex> lock(shared_->Mutex);
        shared_->Stop = true;
        shared_->Waiting.reset();
    }
    shared_->Wake.notify_all();
    // The judge ends once the reading thread has (or has been given up).
    judge_.join();
    {
        std::lock_guard<std::mutex> owner(shared_->Owner);
        shared_->Reader = nullptr;
        shared_->Alive.reset();  // results already handed to the dispatcher are dropped
    }
    bool exited = false;
    {
        std::lock_guard<std::mutex> lock(shared_->Mutex);
        exited = shared_->Exited && !shared_->Call;
    }
    if (exited) {
        // No thread uses the session any more: closed now.
        const std::shared_ptr<TBoardConnection::Session> s = connection_->Current();
        s->Badge.reset();
        s->Reads.reset();
        s->Tr.reset();
        s->Db.disconnect();
    }
}

void TBoardReader::Abandon()
{
    connection_->Abandon();
    Shared &sh = *shared_;
    {
        std::lock_guard<std::mutex> owner(sh.Owner);
        std::lock_guard<std::mutex> lock(sh.Mutex);
        sh.Stop = true;
        sh.Waiting.reset();
        if (sh.Call) {
            sh.LeaveCall();
            sh.Exited = true;
        }
    }
    sh.Wake.notify_all();
}

void TBoardReader::Judge()
{
    Shared &sh = *shared_;
    std::unique_lock<std::mutex> lock(sh.Mutex);
    for (;;) {
        if (sh.Stop && sh.Exited) return;
        sh.Wake.wait_for(lock, JudgeInterval);
        if (sh.Stop && sh.Exited) return;
        if (!sh.Call) continue;
        const Shared::Busy call = *sh.Call;
        const std::uint64_t generation = sh.Generation;
        db::Database &d = call.S->Db;
        // A call shorter than half the deadline costs the engine nothing.
        if (Clock::now() - call.Since < d.answerDeadline() / 2) continue;
        auto ended = [&] { return !sh.Call || sh.Call->Since != call.Since || sh.Generation != generation; };
        lock.unlock();
        const bool answers = d.pingFromAnyThread();
        lock.lock();
        // Silent: its attachment abandoned, the call ends now, or never.
        if (answers || sh.Wake.wait_for(lock, d.answerDeadline(), ended)) continue;
        lock.unlock();
        {
            std::lock_guard<std::mutex> owner(sh.Owner);
            std::unique_lock<std::mutex> again(sh.Mutex);
            if (!ended()) {
                // Left to its thread: the reader goes on with a thread and
                // an attachment of its own.
                sh.LeaveCall();
                const std::function<void()> lost = sh.Lost;
                if (sh.Stop) {
                    sh.Exited = true;  // nothing more to read: no thread of its own
                } else {
                    const std::uint64_t next = sh.Generation;
                    sh.Exited = false;
                    std::thread([shared = shared_, next] { Run(shared, next); }).detach();
                }
                again.unlock();
                // The owner hears of it as of any connection lost: the read
                // it asked for answered so, or the check's word.
                if (sh.Reader) {
                    if (call.Serial) {
                        Result r;
                        r.Serial = *call.Serial;
                        r.ConnectionLost = true;
                        r.Error = FailureText(kReadFailedMessage, d.lostError().what());
                        r.StartNs = r.EndNs = TRefreshTrace::NowNs();
                        sh.Post([onResult = sh.OnResult, r]() mutable { onResult(std::move(r)); });
                    } else if (lost) {
                        sh.Post(lost);
                    }
                }
            }
        }
        lock.lock();
    }
}

int TBoardReader::GivenUp() const
{
    std::lock_guard<std::mutex> lock(shared_->Mutex);
    return shared_->GivenUp;
}

std::chrono::microseconds TBoardReader::Turn()
{
    std::lock_guard<std::mutex> lock(shared_->Mutex);
    return shared_->Turn;
}

void TBoardReader::Read(BoardRequest request, std::uint64_t serial)
{
    {
        std::lock_guard<std::mutex> lock(shared_->Mutex);
        if (!shared_->Waiting) shared_->WaitingSince = Clock::now();
        shared_->Waiting.emplace(std::move(request), serial);
    }
    shared_->Wake.notify_all();
}

void TBoardReader::WatchConnection(std::function<void()> lost, std::chrono::milliseconds interval)
{
    {
        std::lock_guard<std::mutex> lock(shared_->Mutex);
        shared_->Lost = std::move(lost);
        shared_->CheckInterval = interval;
    }
    shared_->Wake.notify_all();
}

void TBoardReader::Run(std::shared_ptr<Shared> shared, std::uint64_t generation)
{
    Shared &sh = *shared;
    TBoardConnection &connection = *sh.Connection;
    auto ended = [&] {
        // The current thread's end (one given up has been replaced).
        if (sh.Current(generation)) {
            sh.Exited = true;
            sh.Wake.notify_all();
        }
    };
    for (;;) {
        std::pair<BoardRequest, std::uint64_t> next;
        std::shared_ptr<TBoardConnection::Session> s;
        {
            std::unique_lock<std::mutex> lock(sh.Mutex);
            while (sh.Current(generation) && !sh.Stop && !sh.Waiting) {
                if (sh.CheckInterval.count() <= 0 || !sh.Lost) {
                    sh.Wake.wait(lock);
                    continue;
                }
                if (sh.Wake.wait_for(lock, sh.CheckInterval) != std::cv_status::timeout || sh.Stop || sh.Waiting ||
                    !sh.Current(generation))
                    continue;
                // Idle: is the attachment still there?
                const std::function<void()> lost = sh.Lost;
                s = connection.Current();
                sh.Call = Shared::Busy{s, std::nullopt, Clock::now()};
                lock.unlock();
                bool gone = false;
                if (connection.IsOpen(*s) && !s->Db.ping()) {
                    s->Db.disconnect();
                    gone = true;
                }
                std::lock_guard<std::mutex> owner(sh.Owner);
                lock.lock();
                if (!sh.Current(generation)) return;
                sh.Call.reset();
                if (gone && sh.Reader) {
                    lock.unlock();
                    sh.Post(lost);
                    lock.lock();
                }
            }
            if (!sh.Current(generation)) return;
            if (sh.Stop) {
                ended();
                return;
            }
            // An event's read waits for this reader's turn; any other request
            // replacing it meanwhile is read at once.
            const auto due = sh.WaitingSince + sh.Turn;
            sh.Wake.wait_until(lock, due, [&] {
                return sh.Stop || !sh.Current(generation) || !sh.Waiting || !sh.Waiting->first.AfterEvent;
            });
            if (!sh.Current(generation)) return;
            if (sh.Stop || !sh.Waiting) {
                if (sh.Stop) {
                    ended();
                    return;
                }
                continue;
            }
            next = std::move(*sh.Waiting);
            sh.Waiting.reset();
        }
        {
            std::lock_guard<std::mutex> owner(sh.Owner);
            if (sh.Reader && sh.Reader->BeforeRead) sh.Reader->BeforeRead(next.first);
        }
        {
            std::lock_guard<std::mutex> lock(sh.Mutex);
            if (!sh.Current(generation)) return;
            s = connection.Current();
            sh.Call = Shared::Busy{s, next.second, Clock::now()};
        }
        Result result = ReadOne(sh, generation, *s, next.first, next.second);
        // A board read whole leaves its transaction open: ended below, once
        // the board is handed over (a read-only snapshot's end changes
        // nothing the board shows).
        const bool ending = result.Snapshot && s->Tr && s->Tr->inTransaction();
        {
            std::lock_guard<std::mutex> owner(sh.Owner);
            {
                std::lock_guard<std::mutex> lock(sh.Mutex);
                if (!sh.Current(generation)) return;  // given up: its read was answered for it
                // Still busy with the read's end, which answers no request.
                if (ending)
                    sh.Call = Shared::Busy{s, std::nullopt, Clock::now()};
                else
                    sh.Call.reset();
            }
            if (sh.Reader) {
                TBoardReader &reader = *sh.Reader;
                // Laid out here too, so the owner's thread only builds widgets.
                if (result.Snapshot && next.first.Layout && reader.Metrics)
                    result.Snapshot->Layout = std::make_shared<PreparedLayout>(
                        PrepareLayout(*next.first.Layout, *reader.Metrics, result.Snapshot->Rows));
                if (reader.BeforeDeliver) reader.BeforeDeliver(result);
                sh.Post(
                    [onResult = sh.OnResult, result = std::move(result)]() mutable { onResult(std::move(result)); });
            }
        }
        if (ending) EndRead(sh, generation, *s);
        std::lock_guard<std::mutex> owner(sh.Owner);
        {
            std::lock_guard<std::mutex> lock(sh.Mutex);
            if (!sh.Current(generation)) return;
            sh.Call.reset();
        }
        if (sh.Reader && sh.Reader->AfterRead) sh.Reader->AfterRead();
    }
}

void TBoardReader::EndRead(Shared &sh, std::uint64_t generation, TBoardConnection::Session &s)
{
    std::chrono::microseconds turnStep{0};
    int turns = 1;
    {
        std::lock_guard<std::mutex> owner(sh.Owner);
        if (sh.Reader) {
            turnStep = sh.Reader->TurnStep;
            turns = sh.Reader->Turns;
        }
    }
    db::Transaction &tr = s.ReadTransaction();
    try {
        if (s.BadgeOf != s.Db.connectionSerial() || !s.Badge) {
            s.Badge.reset();
            s.Badge = std::make_unique<db::Query>(tr);
            // The text compared as a string: a parameter typed as the
            // column (a blob) would be written to the server first, two
            // round trips more.
            s.Badge->sql().add(std::string(kBadge) +
                               " WHERE LECTOR.MON$ATTACHMENT_ID < CURRENT_CONNECTION"
                               " AND LECTOR.MON$SQL_TEXT STARTING WITH CAST(:BADGE AS VARCHAR(" +
                               std::to_string(std::string_view(kBadge).size()) + "))");
            s.Badge->param("BADGE").setString(kBadge);
            s.Badge->open();
            const auto slot = static_cast<int>(s.Badge->field(0).asInt64() % std::max(1, turns));
            s.Badge->close();
            s.BadgeOf = s.Db.connectionSerial();
            std::lock_guard<std::mutex> lock(sh.Mutex);
            if (sh.Current(generation)) sh.Turn = turnStep * slot;
        }
        tr.commit();
        return;
    } catch (const std::exception &e) {
        if (tr.inTransaction()) {
            try {
                tr.rollback();
            } catch (const std::exception &) {
            }
        }
        s.BoardReads().Lines().Invalidate();
        const auto *dbError = dynamic_cast<const db::Error *>(&e);
        if (!dbError || !dbError->connectionLost()) return;  // the next read asks again
    }
    // Lost once the board was read: as the idle check finds it.
    s.Db.disconnect();
    std::lock_guard<std::mutex> owner(sh.Owner);
    std::function<void()> lost;
    {
        std::lock_guard<std::mutex> lock(sh.Mutex);
        if (!sh.Current(generation)) return;
        lost = sh.Lost;
    }
    if (lost && sh.Reader) sh.Post(lost);
}

TBoardReader::Result TBoardReader::ReadOne(Shared &sh, std::uint64_t generation, TBoardConnection::Session &s,
                                           const BoardRequest &request, std::uint64_t serial)
{
    TBoardConnection &connection = *sh.Connection;
    Result r;
    r.Serial = serial;
    r.StartNs = TRefreshTrace::NowNs();
    int attempts = 0;
    // What failed half-way is undone, and what the lines held were read
    // against is no longer sure: the next read reads everything.
    auto undo = [&s] {
        db::Transaction &tr = s.ReadTransaction();
        if (tr.inTransaction()) {
            try {
                tr.rollback();
            } catch (const std::exception &) {
            }
        }
        s.BoardReads().Lines().Invalidate();
    };
    for (int connecting = 0;; ++connecting) {
        const Clock::time_point tried = Clock::now();
        try {
            r.Snapshot = ReadAgainOnLockDenied(
                [&](int) {
                    {
                        std::lock_guard<std::mutex> owner(sh.Owner);
                        bool current = false;
                        {
                            std::lock_guard<std::mutex> lock(sh.Mutex);
                            current = sh.Current(generation);
                        }
                        if (sh.Reader && current && sh.Reader->AtAttempt) sh.Reader->AtAttempt(attempts);
                    }
                    ++attempts;
                    connection.Open(s);
                    TBoardReads &reads = s.BoardReads();
                    reads.Start();
                    // Its transaction is ended once the board is handed over (EndRead).
                    return reads.Read(request);
                },
                undo);
            r.Error.clear();
            r.ConnectionLost = false;
            break;
        } catch (const std::exception &e) {
            r.Snapshot.reset();
            const auto *dbError = dynamic_cast<const db::Error *>(&e);
            // A lock denied twice (ReadAgainOnLockDenied) already speaks the kitchen's words.
            r.Error = dbError && dbError->lockDenied() && !dbError->connectionLost()
                          ? std::string(e.what())
                          : FailureText(kReadFailedMessage, e.what());
            r.ConnectionLost = dbError && dbError->connectionLost();
            if (r.ConnectionLost) s.Db.disconnect();
            // A server restarted between two reads costs nothing: the read
            // is made again once on a new attachment. One the engine's
            // silence held (it took half the deadline and more) is not.
            const bool silence = Clock::now() - tried >= s.Db.answerDeadline() / 2;
            if (!r.ConnectionLost || connecting > 0 || silence) break;
            std::lock_guard<std::mutex> lock(sh.Mutex);
            if (!sh.Current(generation)) break;
        }
    }
    r.EndNs = TRefreshTrace::NowNs();
    TRefreshTrace::Write("read", r.StartNs, r.EndNs);
    if (r.Snapshot && r.Snapshot->LinesUpdate)
        TRefreshTrace::Write(r.Snapshot->LinesUpdate->Full ? "full" : "quick", r.StartNs, r.EndNs,
                             r.Snapshot->LinesUpdate->OrdersRead);
    return r;
}
