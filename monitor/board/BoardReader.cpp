#include "monitor/board/BoardReader.h"

#include "db/Error.h"
#include "monitor/board/RefreshTrace.h"

#include <exception>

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
}

void TBoardConnection::Open()
{
    if (!db_.connected()) db_.connect();
}

void TBoardConnection::Close()
{
    db_.disconnect();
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
    reads_.reset();
    tr_.reset();
    connection_->Close();
}

void TBoardReader::Read(BoardRequest request, std::uint64_t serial)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.emplace(std::move(request), serial);
    }
    wake_.notify_one();
}

void TBoardReader::Run()
{
    for (;;) {
        std::pair<BoardRequest, std::uint64_t> next;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || waiting_.has_value(); });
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
    for (int attempt = 0;; ++attempt) {
        try {
            connection_->Open();
            if (!tr_) {
                // One view of the database for all the statements of a read.
                db::TransactionOptions o = db::TransactionOptions::ReadOnly();
                o.isolation = db::Isolation::Snapshot;
                tr_ = std::make_unique<db::Transaction>(connection_->Database(), o);
                reads_ = std::make_unique<TBoardReads>(*tr_);
            }
            tr_->start();
            r.Snapshot = reads_->Read(request);
            tr_->commit();
            // Laid out here too, so the owner's thread only builds widgets.
            if (request.Layout && Metrics)
                r.Snapshot->Layout =
                    std::make_shared<PreparedLayout>(PrepareLayout(*request.Layout, *Metrics, r.Snapshot->Rows));
            r.Error.clear();
            r.ConnectionLost = false;
            break;
        } catch (const std::exception &e) {
            r.Snapshot.reset();
            r.Error = e.what();
            if (tr_ && tr_->inTransaction()) {
                try {
                    tr_->rollback();
                } catch (const std::exception &) {
                }
            }
            const auto *dbError = dynamic_cast<const db::Error *>(&e);
            r.ConnectionLost = dbError && dbError->connectionLost();
            if (r.ConnectionLost) connection_->Close();
            if (!r.ConnectionLost || attempt > 0) break;
        }
    }
    r.EndNs = TRefreshTrace::NowNs();
    return r;
}
