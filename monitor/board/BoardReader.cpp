#include "monitor/board/BoardReader.h"

#include "db/Error.h"
#include "framework/MessageHook.h"
#include "monitor/board/RefreshTrace.h"

#include <exception>

namespace {

// The start of a board reader's badge: the readers attached before it, by
// the same statement kept prepared on their attachments.
constexpr const char *kBadge =
    "SELECT COUNT(DISTINCT LECTOR.MON$ATTACHMENT_ID) FROM MON$STATEMENTS LECTOR";

}  // namespace

TBoardConnection::TBoardConnection(std::string connectionString, std::string user, std::string password,
                                   std::string role)
    : db_(std::move(connectionString), std::move(user), std::move(password))
{
    db_.setRole(std::move(role));
}

TBoardConnection::TBoardConnection(const db::Database &like)
    : TBoardConnection(like.connectionString(), like.user(), like.password(), like.role())
{
    db_.setConnectTimeout(like.connectTimeout());
    db_.setAnswerDeadline(like.answerDeadline());
}

TBoardConnection::~TBoardConnection()
{
    WaitPrepared();
    reads_.reset();
    tr_.reset();
    db_.disconnect();
}

void TBoardConnection::Prepare(std::string codMon)
{
    WaitPrepared();
    preparing_ = std::thread([this, codMon = std::move(codMon)] {
        try {
            if (!db_.connected()) db_.connect();
            if (codMon.empty()) return;
            TBoardReads &reads = Reads();
            reads.Start();
            BoardMonitor m;
            m.CodMon = codMon;
            reads.Rows(m, BoardFilter{}, false);
            ReadTransaction().commit();
        } catch (const std::exception &) {
            // The first read meets it again and reports it.
            if (tr_ && tr_->inTransaction()) {
                try {
                    tr_->rollback();
                } catch (const std::exception &) {
                }
            }
            if (reads_) reads_->Lines().Invalidate();
        }
    });
}

void TBoardConnection::WaitPrepared()
{
    if (preparing_.joinable()) preparing_.join();
}

void TBoardConnection::Open()
{
    WaitPrepared();
    std::optional<Like> follow;
    {
        std::lock_guard<std::mutex> lock(followMutex_);
        if (abandoned_) throw db_.lostError();
        follow.swap(follow_);
    }
    if (follow) {
        const std::array<std::string, 4> &names = follow->Names;
        if (names[0] != db_.connectionString() || names[1] != db_.user() || names[2] != db_.password() ||
            names[3] != db_.role()) {
            db_.disconnect();
            // Lines held from another server are not this one's.
            if (reads_) reads_->Lines().Invalidate();
            db_.setConnectionString(names[0]);
            db_.setUser(names[1]);
            db_.setPassword(names[2]);
            db_.setRole(names[3]);
        }
        db_.setConnectTimeout(follow->ConnectTimeout);
        db_.setAnswerDeadline(follow->AnswerDeadline);
    }
    if (!db_.connected()) db_.connect();
}

void TBoardConnection::Follow(const db::Database &like)
{
    std::lock_guard<std::mutex> lock(followMutex_);
    follow_ = Like{{like.connectionString(), like.user(), like.password(), like.role()},
                   like.connectTimeout(),
                   like.answerDeadline()};
    abandoned_ = false;
}

void TBoardConnection::Abandon()
{
    {
        std::lock_guard<std::mutex> lock(followMutex_);
        abandoned_ = true;
    }
    db_.abandon();
}

void TBoardConnection::Close()
{
    WaitPrepared();
    db_.disconnect();
}

bool TBoardConnection::IsOpen()
{
    WaitPrepared();
    return db_.connected();
}

db::Database &TBoardConnection::Database()
{
    WaitPrepared();
    return db_;
}

db::Transaction &TBoardConnection::ReadTransaction()
{
    if (!tr_) tr_ = std::make_unique<db::Transaction>(db_, TBoardReads::Options());
    return *tr_;
}

TBoardReads &TBoardConnection::Reads()
{
    if (!reads_) reads_ = std::make_unique<TBoardReads>(ReadTransaction());
    return *reads_;
}

// ---------------------------------------------------------------------------

TBoardReader::TBoardReader(std::unique_ptr<TBoardConnection> connection, Dispatcher dispatch,
                           std::function<void(Result)> onResult)
    : connection_(std::move(connection)), dispatch_(std::move(dispatch)), onResult_(std::move(onResult)),
      alive_(std::make_shared<int>(0))
{
    thread_ = std::thread([this] { Run(); });
}

TBoardReader::~TBoardReader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        waiting_.reset();
    }
    wake_.notify_all();
    thread_.join();
    alive_.reset();  // results already handed to the dispatcher are dropped
    badge_.reset();
    connection_.reset();
}

std::chrono::microseconds TBoardReader::Turn()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return turn_;
}

void TBoardReader::Read(BoardRequest request, std::uint64_t serial)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!waiting_) waitingSince_ = std::chrono::steady_clock::now();
        waiting_.emplace(std::move(request), serial);
    }
    wake_.notify_one();
}

void TBoardReader::WatchConnection(std::function<void()> lost, std::chrono::milliseconds interval)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lost_ = std::move(lost);
        checkInterval_ = interval;
    }
    wake_.notify_all();
}

void TBoardReader::Run()
{
    for (;;) {
        std::pair<BoardRequest, std::uint64_t> next;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!stop_ && !waiting_) {
                if (checkInterval_.count() <= 0 || !lost_) {
                    wake_.wait(lock);
                    continue;
                }
                if (wake_.wait_for(lock, checkInterval_) != std::cv_status::timeout || stop_ || waiting_) continue;
                // Idle: is the attachment still there?
                const std::function<void()> lost = lost_;
                lock.unlock();
                if (connection_->IsOpen() && !connection_->Database().ping()) {
                    connection_->Close();
                    std::weak_ptr<int> alive = alive_;
                    dispatch_([alive, lost] {
                        if (alive.lock()) lost();
                    });
                }
                lock.lock();
            }
            if (stop_) return;
            // An event's read waits for this reader's turn; any other request
            // replacing it meanwhile is read at once.
            const auto due = waitingSince_ + turn_;
            wake_.wait_until(lock, due, [this] { return stop_ || !waiting_->first.AfterEvent; });
            if (stop_) return;
            next = std::move(*waiting_);
            waiting_.reset();
        }
        if (BeforeRead) BeforeRead(next.first);
        Result result = ReadOne(next.first, next.second);
        if (BeforeDeliver) BeforeDeliver(result);
        std::weak_ptr<int> alive = alive_;
        dispatch_([alive, onResult = onResult_, result = std::move(result)]() mutable {
            if (alive.lock()) onResult(std::move(result));
        });
    }
}

TBoardReader::Result TBoardReader::ReadOne(const BoardRequest &request, std::uint64_t serial)
{
    Result r;
    r.Serial = serial;
    r.StartNs = TRefreshTrace::NowNs();
    int attempts = 0;
    // What failed half-way is undone, and what the lines held were read
    // against is no longer sure: the next read reads everything.
    auto undo = [this] {
        db::Transaction &tr = connection_->ReadTransaction();
        if (tr.inTransaction()) {
            try {
                tr.rollback();
            } catch (const std::exception &) {
            }
        }
        connection_->Reads().Lines().Invalidate();
    };
    for (int connecting = 0;; ++connecting) {
        try {
            r.Snapshot = ReadAgainOnLockDenied(
                [&](int) {
                    if (AtAttempt) AtAttempt(attempts);
                    ++attempts;
                    connection_->Open();
                    TBoardReads &reads = connection_->Reads();
                    db::Transaction &tr = connection_->ReadTransaction();
                    reads.Start();
                    if (turnOf_ != connection_->Database().connectionSerial()) {
                        badge_.reset();
                        badge_ = std::make_unique<db::Query>(tr);
                        badge_->sql().add(std::string(kBadge) +
                                          " WHERE LECTOR.MON$ATTACHMENT_ID < CURRENT_CONNECTION"
                                          " AND LECTOR.MON$SQL_TEXT STARTING WITH :BADGE");
                        badge_->param("BADGE").setString(kBadge);
                        badge_->open();
                        const auto slot = static_cast<int>(badge_->field(0).asInt64() % std::max(1, Turns));
                        badge_->close();
                        std::lock_guard<std::mutex> lock(mutex_);
                        turn_ = TurnStep * slot;
                        turnOf_ = connection_->Database().connectionSerial();
                    }
                    BoardSnapshot snapshot = reads.Read(request);
                    tr.commit();
                    return snapshot;
                },
                undo);
            // Laid out here too, so the owner's thread only builds widgets.
            if (request.Layout && Metrics)
                r.Snapshot->Layout =
                    std::make_shared<PreparedLayout>(PrepareLayout(*request.Layout, *Metrics, r.Snapshot->Rows));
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
            if (r.ConnectionLost) connection_->Close();
            // A server restarted between two reads costs nothing: the read
            // is made again once on a new attachment.
            if (!r.ConnectionLost || connecting > 0) break;
        }
    }
    r.EndNs = TRefreshTrace::NowNs();
    TRefreshTrace::Write("read", r.StartNs, r.EndNs);
    if (r.Snapshot && r.Snapshot->LinesUpdate)
        TRefreshTrace::Write(r.Snapshot->LinesUpdate->Full ? "full" : "quick", r.StartNs, r.EndNs,
                             r.Snapshot->LinesUpdate->OrdersRead);
    return r;
}
