#include "monitor/startup/RunAside.h"

#include "db/Database.h"
#include "framework/Abort.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
bool ended = false;
}  // namespace

void EndAsides() { ended = true; }

void RunAside(const std::vector<db::Database *> &watched, const std::function<void()> &work)
{
    if (ended) throw EAbort{};
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::mutex m;
    std::condition_variable changed;
    bool done = false;
    std::exception_ptr error;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        changed.notify_all();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Whether the servers still answer: asked only of a call that takes a
    // while, so a quick one costs nothing more.
    std::thread checker([&] {
        std::unique_lock<std::mutex> lock(m);
        while (!changed.wait_for(lock, kAsideCheckInterval, [&] { return done; })) {
            lock.unlock();
            for (db::Database *d : watched) d->pingFromAnyThread();
            lock.lock();
        }
    });
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(m);
        finished = done;
    }
    // Ends with the work, or earlier when the program is told to end (every
    // loop of the GUI thread is ended then).
    if (!finished) loop.exec();
    bool ending = false;
    {
        std::lock_guard<std::mutex> lock(m);
        ending = !done;
    }
    if (ending) {
        for (db::Database *d : watched) d->abandon();
        // The calls end now. A box one of them asks for meanwhile is the GUI
        // thread's to show (and closes at once: every loop ends now).
        std::unique_lock<std::mutex> lock(m);
        while (!done) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            lock.lock();
            changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; });
        }
    }
    worker.join();
    checker.join();
    if (ending) throw EAbort{};
    if (error) std::rethrow_exception(error);
}
