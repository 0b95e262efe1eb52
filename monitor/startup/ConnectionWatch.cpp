#include "monitor/startup/ConnectionWatch.h"

#include "db/Database.h"
#include "framework/Log.h"

#include <QTimer>

#include <algorithm>

TConnectionWatch::TConnectionWatch(QObject *parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { StartAttempt(); });
}

TConnectionWatch::~TConnectionWatch()
{
    timer_->stop();
    if (attempt_.joinable()) attempt_.join();
}

void TConnectionWatch::Watch(db::Database &db)
{
    if (std::find(watched_.begin(), watched_.end(), &db) != watched_.end()) return;
    // Nothing of the program waits long for a server that does not answer.
    db.setConnectTimeout(ConnectTimeoutSeconds);
    watched_.push_back(&db);
}

bool TConnectionWatch::Report(const std::exception &e)
{
    const auto *error = dynamic_cast<const db::Error *>(&e);
    if (!error || !error->connectionLost()) return false;
    ReportLost();
    return true;
}

void TConnectionWatch::ReportLost()
{
    if (lost_) return;
    lost_ = true;
    attempts_ = 0;
    pause_ = FirstPause;
    framework::logError("Conexión con la base de datos perdida: reconectando");
    for (db::Database *db : watched_) db->markLost();
    if (OnLost) OnLost();
    Retry();
}

void TConnectionWatch::Retry()
{
    if (!lost_ || running_ || timer_->isActive()) return;
    timer_->start(static_cast<int>(pause_.count()));
    pause_ = std::min(pause_ * 2, MaxPause);
}

void TConnectionWatch::StartAttempt()
{
    if (!lost_ || running_) return;
    if (attempt_.joinable()) attempt_.join();  // the last one has ended: it posted its answer
    std::vector<Target> targets;
    for (const db::Database *db : watched_)
        targets.push_back(Target{db->connectionString(), db->user(), db->password(), db->role()});
    ++attempts_;
    running_ = true;
    const int timeout = ConnectTimeoutSeconds;
    // Each watched database once, on a connection of the attempt's own: a
    // server that does not answer holds only this thread, for at most the
    // timeout per database.
    attempt_ = std::thread([this, targets, timeout] {
        bool answered = true;
        for (const Target &t : targets) {
            try {
                db::Database probe(t.ConnectionString, t.User, t.Password);
                probe.setRole(t.Role);
                probe.setConnectTimeout(timeout);
                probe.connect();
                probe.disconnect();
            } catch (const std::exception &) {
                answered = false;
                break;
            }
        }
        QMetaObject::invokeMethod(this, [this, answered] { AttemptDone(answered); }, Qt::QueuedConnection);
    });
}

void TConnectionWatch::AttemptDone(bool answered)
{
    running_ = false;
    if (answered) {
        // The server answers: the owner's connections, made anew here (quick
        // now), each dead handle dropped first.
        try {
            for (db::Database *db : watched_)
                if (!db->ping()) db->connect();
            lost_ = false;
        } catch (const std::exception &) {
            answered = false;
        }
    }
    if (!answered) {
        Retry();
        return;
    }
    framework::logInfo("Conexión con la base de datos recuperada tras " + std::to_string(attempts_) + " intentos");
    if (OnBack) OnBack();
}
