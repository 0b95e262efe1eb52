#include "monitor/startup/Aside.h"

#include "db/Database.h"
#include "framework/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> ending{false};
// Every aside of the process, for the end of the program.
std::mutex everyMutex;
std::vector<TAside *> every;

}  // namespace

TAside::TAside()
{
    {
        std::lock_guard<std::mutex> lock(everyMutex);
        every.push_back(this);
    }
    thread_ = std::thread([this] { Loop(); });
    checker_ = std::thread([this] { CheckLoop(); });
}

TAside::~TAside()
{
    {
        std::lock_guard<std::mutex> lock(everyMutex);
        every.erase(std::remove(every.begin(), every.end(), this), every.end());
    }
    Close();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stop_ = true;
        // A ping to a server that does not answer lasts up to its deadline:
        // not waited for when the program ends on a signal.
        if (Ending() && !ended_.wait_for(lock, kEndBound, [this] { return !pinging_; })) EndNow();
    }
    wake_.notify_all();
    ended_.notify_all();
    thread_.join();
    checker_.join();
}

void TAside::Close()
{
    std::deque<Job> dropped;  // let go of once the lock is
    std::unique_lock<std::mutex> lock(mutex_);
    closed_ = true;
    Count(-static_cast<int>(queue_.size()));
    dropped.swap(queue_);
    if (running_ && !EndCallUnderWay(lock, nullptr, Ending() ? std::optional(kEndBound) : std::nullopt)) EndNow();
}

bool TAside::SameServer(const db::Database &a, const db::Database &b)
{
    try {
        const db::Database::Address x = db::Database::parse(a.connectionString());
        const db::Database::Address y = db::Database::parse(b.connectionString());
        return x.host == y.host && (x.port ? x.port : 3050) == (y.port ? y.port : 3050);
    } catch (const std::exception &) {
        return true;
    }
}

bool TAside::Inline()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() != app->thread();
}

void TAside::EndAll()
{
    ending = true;
    std::lock_guard<std::mutex> lock(everyMutex);
    for (TAside *a : every) a->AbandonCallUnderWay();
}

bool TAside::Ending() { return ending; }

void TAside::AbandonCallUnderWay()
{
    Connections uses;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) uses = running_->Uses;
    }
    AbandonAll(uses);
}

void TAside::Count(int unanswered)
{
    std::lock_guard<std::mutex> lock(tally_->Mutex);
    tally_->Unanswered += unanswered;
}

bool TAside::Enqueue(Job job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Ending() || closed_) return false;
        Count(1);
        queue_.push_back(std::move(job));
    }
    wake_.notify_all();
    return true;
}

void TAside::Answer(QPointer<QObject> owner, bool owned, std::function<void()> answer)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [tally = tally_, owner, owned, answer = std::move(answer)]() mutable {
            {
                std::lock_guard<std::mutex> lock(tally->Mutex);
                --tally->Unanswered;
            }
            if (owned && !owner) return;
            answer();
        },
        Qt::QueuedConnection);
}

bool TAside::Idle() const
{
    std::lock_guard<std::mutex> lock(tally_->Mutex);
    return tally_->Unanswered == 0;
}

void TAside::Loop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        running_ = std::move(queue_.front());
        queue_.pop_front();
        ++serial_;
        std::function<void()> run = std::move(running_->Run);
        lock.unlock();
        wake_.notify_all();  // the checker looks at the new call
        run();
        run = nullptr;  // what the call held goes with it, here
        lock.lock();
        running_.reset();
        ended_.notify_all();
    }
}

void TAside::CheckLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || running_; });
        if (stop_) return;
        const std::uint64_t call = serial_;
        const auto over = [this, call] { return stop_ || !running_ || serial_ != call; };
        // Whether the servers still answer: asked only of a call that takes
        // a while, so a quick one costs nothing more.
        if (ended_.wait_for(lock, kCheckInterval, over)) continue;
        const Connections uses = running_->Uses;
        pinging_ = true;
        lock.unlock();
        bool answered = true;
        for (db::Database *d : uses)
            if (!d->pingFromAnyThread()) {
                answered = false;
                // The server's other connections too: the call fails at once,
                // whichever of them it waits on.
                for (db::Database *other : uses)
                    if (SameServer(*other, *d)) other->abandon();
                break;
            }
        lock.lock();
        pinging_ = false;
        ended_.notify_all();
        // After a silence, the next check is for the next call.
        if (!answered) ended_.wait(lock, over);
    }
}

void TAside::AbandonAll(const Connections &uses)
{
    for (db::Database *d : uses) d->abandon();
}

void TAside::Forget(const QObject *owner)
{
    std::deque<Job> dropped;  // let go of once the lock is
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->OwnerId == owner) {
            dropped.push_back(std::move(*it));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    Count(-static_cast<int>(dropped.size()));
    if (running_ && running_->OwnerId == owner &&
        !EndCallUnderWay(lock, owner, Ending() ? std::optional(kEndBound) : std::nullopt))
        EndNow();
}

bool TAside::EndCallUnderWay(std::unique_lock<std::mutex> &lock, const QObject *owner,
                             std::optional<std::chrono::milliseconds> bound)
{
    if (owner && running_->OwnerId != owner) return true;
    const std::uint64_t call = serial_;
    const Connections uses = running_->Uses;
    // What it waits on is given up, so that it ends now.
    lock.unlock();
    AbandonAll(uses);
    lock.lock();
    const auto over = [this, call] { return !running_ || serial_ != call; };
    if (!bound) {
        ended_.wait(lock, over);
        return true;
    }
    return ended_.wait_for(lock, *bound, over);
}

void TAside::EndNow()
{
    framework::logError("El programa termina sin esperar a una llamada que el servidor de datos ha dejado sin "
                        "respuesta.");
    std::fflush(nullptr);
    std::_Exit(0);
}
