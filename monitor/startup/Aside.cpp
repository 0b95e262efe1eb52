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

struct TAside::Reach {
    using Life = std::shared_ptr<db::Database::Life>;
    std::vector<Life> Lives;
    std::vector<std::size_t> Server;  // of each: the first of the same server's
    explicit Reach(const Connections &uses)
    {
        for (std::size_t i = 0; i < uses.size(); ++i) {
            Lives.push_back(uses[i]->life());
            std::size_t first = i;
            for (std::size_t j = 0; j < i; ++j)
                if (SameServer(*uses[j], *uses[i])) {
                    first = j;
                    break;
                }
            Server.push_back(first);
        }
    }
};

struct TAside::Core {
    std::mutex mutex;
    std::condition_variable wake, ended;
    std::deque<Job> queue;
    std::optional<Job> running;  // the call under way
    std::uint64_t serial = 0;    // of the call under way
    // What dropped and refused calls held, freed on the aside's thread.
    std::vector<std::function<void()>> toFree;
    // The handles the aside was made with: freed by its thread as it ends.
    std::shared_ptr<void> handles;
    // The serial of a call under way already waited for and left behind.
    std::uint64_t leftBehind = 0;
    bool stop = false;
    bool closed = false;
    bool pinging = false;  // the checker asks the servers
};

TAside::TAside() : TAside(std::shared_ptr<void>()) {}

TAside::TAside(std::shared_ptr<void> handles) : core_(std::make_shared<Core>())
{
    core_->handles = std::move(handles);
    {
        std::lock_guard<std::mutex> lock(everyMutex);
        every.push_back(this);
    }
    thread_ = std::thread([core = core_] { Loop(core); });
    checker_ = std::thread([core = core_] { CheckLoop(core); });
}

TAside::~TAside()
{
    {
        std::lock_guard<std::mutex> lock(everyMutex);
        every.erase(std::remove(every.begin(), every.end(), this), every.end());
    }
    Close();
    bool leftBehind = false, pinging = false;
    {
        std::unique_lock<std::mutex> lock(core_->mutex);
        core_->stop = true;
        // A ping to a server that does not answer lasts up to its deadline.
        const auto bound = Ending() ? kEndBound : kAnswerDeadline;
        pinging = !core_->ended.wait_for(lock, bound, [this] { return !core_->pinging; });
        if (pinging && Ending()) EndNow();
        leftBehind = core_->running.has_value();
    }
    core_->wake.notify_all();
    core_->ended.notify_all();
    // A call left behind keeps its thread, which ends with it.
    if (leftBehind)
        thread_.detach();
    else
        thread_.join();
    if (pinging)
        checker_.detach();
    else
        checker_.join();
}

void TAside::Close()
{
    std::unique_lock<std::mutex> lock(core_->mutex);
    core_->closed = true;
    std::deque<Job> dropped;
    dropped.swap(core_->queue);
    Drop(std::move(dropped), true);
    if (core_->running) EndCallUnderWay(lock);
}

void TAside::Drop(std::deque<Job> jobs, bool refuse)
{
    if (jobs.empty()) return;
    if (!refuse) Count(-static_cast<int>(jobs.size()));
    for (Job &job : jobs) {
        if (refuse) job.Answer(false);
        job.Answer = nullptr;
        core_->toFree.push_back(std::move(job.Make));
    }
    core_->wake.notify_all();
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
    std::shared_ptr<const Reach> uses;
    {
        std::lock_guard<std::mutex> lock(core_->mutex);
        if (core_->running) uses = core_->running->Reached;
    }
    if (uses) AbandonAll(*uses);
}

void TAside::Count(int unanswered)
{
    std::lock_guard<std::mutex> lock(tally_->Mutex);
    tally_->Unanswered += unanswered;
}

bool TAside::Enqueue(Job job)
{
    job.Reached = std::make_shared<const Reach>(job.Uses);
    {
        std::unique_lock<std::mutex> lock(core_->mutex);
        Count(1);
        if (Ending() || core_->closed) {
            std::deque<Job> refused;
            refused.push_back(std::move(job));
            Drop(std::move(refused), true);
            return false;
        }
        // A person's call goes before the yielding ones not begun.
        std::deque<Job> &q = core_->queue;
        const auto at = job.Yields ? q.end() : std::find_if(q.begin(), q.end(), [](const Job &j) { return j.Yields; });
        q.insert(at, std::move(job));
    }
    core_->wake.notify_all();
    return true;
}

void TAside::Deliver(const std::shared_ptr<Tally> &tally, QPointer<QObject> owner, bool owned,
                     std::function<void()> answer)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        // A call left behind that ends after the program's window: nobody to answer.
        std::lock_guard<std::mutex> lock(tally->Mutex);
        --tally->Unanswered;
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [tally, owner, owned, answer = std::move(answer)]() mutable {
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

void TAside::Loop(const std::shared_ptr<Core> &core)
{
    std::unique_lock<std::mutex> lock(core->mutex);
    for (;;) {
        core->wake.wait(lock, [&] { return core->stop || !core->queue.empty() || !core->toFree.empty(); });
        if (!core->toFree.empty()) {
            std::vector<std::function<void()>> freed;
            freed.swap(core->toFree);
            lock.unlock();
            freed.clear();  // what the dropped calls held goes, here
            lock.lock();
            continue;
        }
        if (core->stop) {
            // The handles go here, after every call (one left behind too).
            std::shared_ptr<void> handles = std::move(core->handles);
            lock.unlock();
            handles.reset();
            return;
        }
        core->running = std::move(core->queue.front());
        core->queue.pop_front();
        ++core->serial;
        std::function<void()> make = std::move(core->running->Make);
        std::function<void(bool)> answer = std::move(core->running->Answer);
        lock.unlock();
        core->wake.notify_all();  // the checker looks at the new call
        make();
        answer(true);
        make = nullptr;  // what the call held goes with it, here
        answer = nullptr;
        lock.lock();
        core->running.reset();
        core->ended.notify_all();
    }
}

void TAside::CheckLoop(const std::shared_ptr<Core> &core)
{
    std::unique_lock<std::mutex> lock(core->mutex);
    for (;;) {
        core->wake.wait(lock, [&] { return core->stop || core->running; });
        if (core->stop) return;
        const std::uint64_t call = core->serial;
        const auto over = [&core, call] { return core->stop || !core->running || core->serial != call; };
        // Whether the servers still answer: asked only of a call that takes
        // a while, so a quick one costs nothing more.
        if (core->ended.wait_for(lock, kCheckInterval, over)) continue;
        // Through what the call keeps of them: a check the aside's end
        // leaves behind reaches no connection destroyed meanwhile.
        const std::shared_ptr<const Reach> uses = core->running->Reached;
        core->pinging = true;
        lock.unlock();
        bool answered = true;
        for (std::size_t i = 0; i < uses->Lives.size(); ++i)
            if (!db::Database::pingFromAnyThread(uses->Lives[i])) {
                answered = false;
                // The server's other connections too: the call fails at once,
                // whichever of them it waits on.
                for (std::size_t j = 0; j < uses->Lives.size(); ++j)
                    if (uses->Server[j] == uses->Server[i]) db::Database::abandon(uses->Lives[j]);
                break;
            }
        lock.lock();
        core->pinging = false;
        core->ended.notify_all();
        // After a silence, the next check is for the next call.
        if (!answered) core->ended.wait(lock, over);
    }
}

void TAside::AbandonAll(const Reach &uses)
{
    for (const Reach::Life &life : uses.Lives) db::Database::abandon(life);
}

std::chrono::milliseconds TAside::DeadlineOf(const Reach &uses)
{
    if (uses.Lives.empty()) return kAnswerDeadline;
    std::chrono::milliseconds longest{0};
    for (const Reach::Life &life : uses.Lives) {
        // One destroyed meanwhile (a call left behind by Forget) is waited for no longer.
        std::lock_guard<std::mutex> alive(life->m);
        if (life->db) longest = std::max(longest, life->db->answerDeadline());
    }
    return longest;
}

void TAside::Forget(const QObject *owner)
{
    std::unique_lock<std::mutex> lock(core_->mutex);
    std::deque<Job> dropped;
    for (auto it = core_->queue.begin(); it != core_->queue.end();) {
        if (it->OwnerId == owner) {
            dropped.push_back(std::move(*it));
            it = core_->queue.erase(it);
        } else {
            ++it;
        }
    }
    Drop(std::move(dropped), false);
    if (core_->running && core_->running->OwnerId == owner) EndCallUnderWay(lock);
}

bool TAside::EndCallUnderWay(std::unique_lock<std::mutex> &lock)
{
    const std::uint64_t call = core_->serial;
    // Waited for once already: left behind, it is not waited for again (nor
    // does it hold the program's end).
    if (core_->leftBehind == call) {
        if (Ending()) EndNow();
        return false;
    }
    const std::shared_ptr<const Reach> uses = core_->running->Reached;
    // What it waits on is given up, so that it ends now.
    lock.unlock();
    AbandonAll(*uses);
    lock.lock();
    const auto over = [this, call] { return !core_->running || core_->serial != call; };
    const bool ending = Ending();
    if (core_->ended.wait_for(lock, ending ? std::min(kEndBound, DeadlineOf(*uses)) : DeadlineOf(*uses), over))
        return true;
    // Ended on a signal or the exit: the process does not outlive it.
    if (ending) EndNow();
    core_->leftBehind = call;
    framework::logError("Una llamada que el servidor de datos ha dejado sin respuesta sigue en marcha: no se "
                        "espera más por ella.");
    return false;
}

void TAside::EndNow()
{
    framework::logError("El programa termina sin esperar a una llamada que el servidor de datos ha dejado sin "
                        "respuesta.");
    std::fflush(nullptr);
    std::_Exit(0);
}
