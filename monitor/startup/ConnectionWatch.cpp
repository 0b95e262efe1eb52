#include "monitor/startup/ConnectionWatch.h"

#include "monitor/startup/Aside.h"

#include "db/Database.h"
#include "db/EngineProbe.h"
#include "db/Knock.h"
#include "framework/Log.h"

#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from now to t, none when t has passed.
int MsUntil(Clock::time_point t)
{
    return static_cast<int>(
        std::max<std::chrono::milliseconds::rep>(0, std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count()));
}

// The server and port a connection string names ("host/port:path", or
// "host:path" on the engine's port 3050), read as the connection reads it;
// none for a file of this machine or a form this does not read (a protocol
// prefix, an address in brackets).
std::optional<std::pair<std::string, std::string>> ServerOf(const std::string &connectionString)
{
    db::Database::Address address;
    try {
        address = db::Database::parse(connectionString);
    } catch (const db::Error &) {
        return std::nullopt;
    }
    if (address.host.empty() || address.host[0] == '[' || address.path.rfind("//", 0) == 0) return std::nullopt;
    return std::make_pair(address.host, std::to_string(address.port ? address.port : 3050));
}

}  // namespace

TConnectionWatch::TConnectionWatch(QObject *parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (knockNext_)
            StartKnock();
        else
            StartAttempt();
    });
}

TConnectionWatch::~TConnectionWatch()
{
    timer_->stop();
    bool ended = true;
    {
        std::unique_lock<std::mutex> lock(check_->Mutex);
        check_->Stopping = true;
        check_->Wake.notify_all();
        // A ping waits for its turn, then for its answer, each within the
        // connection's deadline; the client library has been seen to hold
        // one in a poll with no timeout long after its deadline's cancel.
        const std::chrono::milliseconds bound = TAside::Ending() ? TAside::kEndBound : 2 * AnswerDeadline;
        if (checker_.joinable())
            ended = check_->Wake.wait_for(lock, bound, [this] { return check_->Ended; });
    }
    if (ended) {
        if (checker_.joinable()) checker_.join();
    } else {
        framework::logError("La comprobación de la conexión sigue esperando al servidor de datos: no se espera "
                            "más por ella.");
        checker_.detach();
    }
    if (attempt_.joinable()) attempt_.join();
}

void TConnectionWatch::KeepSpare(db::Database &db)
{
    for (Watched &w : watched_)
        if (w.Db == &db) w.Spare = true;
}

std::unique_ptr<db::Database> TConnectionWatch::TakeSpare(const db::Database &db)
{
    for (std::size_t i = 0; i < watched_.size() && i < spares_.size(); ++i)
        if (watched_[i].Db == &db) return std::move(spares_[i]);
    return nullptr;
}

void TConnectionWatch::LetGo(std::vector<std::unique_ptr<db::Database>> spares)
{
    if (std::none_of(spares.begin(), spares.end(), [](const auto &d) { return d != nullptr; })) return;
    for (const std::unique_ptr<db::Database> &d : spares)
        if (d) d->abandon();
    if (Aside)
        Aside->Release({}, std::move(spares));
    else
        spares.clear();
}

void TConnectionWatch::Watch(db::Database &db, Locator locate)
{
    for (Watched &w : watched_)
        if (w.Db == &db) {
            w.Locate = std::move(locate);
            return;
        }
    // Nothing of the program waits long for a server that does not answer.
    db.setConnectTimeout(ConnectTimeoutSeconds);
    db.setAnswerDeadline(AnswerDeadline);
    // Its silence is judged by its engine, on an attachment made now.
    if (!db.engineProbe()) db.setEngineProbe(std::make_shared<db::EngineProbe>());
    watched_.push_back(Watched{&db, std::move(locate)});
    {
        std::lock_guard<std::mutex> lock(check_->Mutex);
        check_->Checked.push_back(db.life());
    }
    if (!checker_.joinable() && CheckInterval.count() > 0) {
        const std::chrono::milliseconds interval = CheckInterval;
        // Once the watch has ended (Stopping), the thread reaches only the
        // state it shares with it: `this` may be gone.
        checker_ = std::thread([this, check = check_, interval] {
            std::unique_lock<std::mutex> lock(check->Mutex);
            const auto end = [&] {
                check->Ended = true;
                check->Wake.notify_all();
            };
            for (;;) {
                check->Wake.wait_for(lock, interval, [&] { return check->Stopping; });
                if (check->Stopping) return end();
                if (check->Paused) continue;
                const std::vector<std::shared_ptr<db::Database::Life>> dbs = check->Checked;
                // A check that outlived an outage (reported elsewhere and
                // ended meanwhile) pinged connections that are gone.
                const int outage = check->Outages;
                lock.unlock();
                // A connection that does not answer is an outage of the whole
                // board: the others are made anew with it. A silent server
                // holds a ping no longer than the connection's deadline.
                bool answered = true, silent = false;
                for (const std::shared_ptr<db::Database::Life> &d : dbs) {
                    // A check left behind pings none of the connections
                    // after the one that held it: they may be gone.
                    lock.lock();
                    const bool stopping = check->Stopping;
                    lock.unlock();
                    if (stopping) break;
                    const auto asked = std::chrono::steady_clock::now();
                    std::chrono::milliseconds deadline{0};
                    {
                        std::lock_guard<std::mutex> alive(d->m);
                        if (d->db) deadline = d->db->answerDeadline();
                    }
                    if (!db::Database::pingFromAnyThread(d)) {
                        answered = false;
                        // Judged by waiting (half the deadline at least: a
                        // refusal comes at once).
                        silent = std::chrono::steady_clock::now() - asked >= deadline / 2;
                        break;
                    }
                }
                lock.lock();
                ++check->Checks;
                if (check->Stopping) return end();
                if (!answered && outage == check->Outages) {
                    // A server gone silent: the others are abandoned here,
                    // not on the owner's thread, as a call of the owner's
                    // waiting on one of them would hold the report until it
                    // ended. (Those of a server that refused are only marked
                    // lost, by the report.)
                    if (silent)
                        for (const std::shared_ptr<db::Database::Life> &d : dbs) db::Database::abandon(d);
                    check->Paused = true;
                    QMetaObject::invokeMethod(this, [this] { ReportLost(); }, Qt::QueuedConnection);
                }
            }
        });
    }
}

int TConnectionWatch::Checks() const
{
    std::lock_guard<std::mutex> lock(check_->Mutex);
    return check_->Checks;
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
    answeredBefore_ = false;
    pause_ = FirstPause;
    {
        std::lock_guard<std::mutex> lock(check_->Mutex);
        check_->Paused = true;
        ++check_->Outages;
    }
    framework::logError("Conexión con la base de datos perdida: reconectando");
    for (Watched &w : watched_) w.Db->markLost();
    if (OnLost) OnLost();
    Retry();
}

void TConnectionWatch::Retry()
{
    if (!lost_ || running_ || timer_->isActive()) return;
    due_ = Clock::now() + pause_;
    pause_ = std::min(pause_ * 2, MaxPause);
    Wait();
}

void TConnectionWatch::Wait()
{
    // Knocking, an attempt waits for a knock answered (StartKnock and
    // KnockDone); else it comes when due.
    knockNext_ = KnockInterval.count() > 0;
    timer_->start(knockNext_ ? static_cast<int>(KnockInterval.count()) : MsUntil(due_));
}

void TConnectionWatch::StartKnock()
{
    if (!lost_ || running_) return;
    if (attempt_.joinable()) attempt_.join();
    // The servers of the places known at once (the others are on one of them).
    std::set<std::pair<std::string, std::string>> servers;
    bool all = true;
    for (const Place &p : Places()) {
        if (p.Read) continue;
        const auto server = ServerOf(p.Now.ConnectionString);
        if (server)
            servers.insert(*server);
        else
            all = false;
    }
    if (servers.empty() || !all) {
        // Nothing to knock at: the attempt when it is due.
        knockNext_ = false;
        timer_->start(MsUntil(due_));
        return;
    }
    running_ = true;
    const std::chrono::milliseconds timeout = std::max(KnockInterval, std::chrono::milliseconds(250));
    const std::chrono::milliseconds every = KnockInterval;
    attempt_ = std::thread([this, servers, timeout, every] {
        const bool answered = KnockOverlapping(servers, timeout, every);
        QMetaObject::invokeMethod(this, [this, answered] { KnockDone(answered); }, Qt::QueuedConnection);
    });
}

bool TConnectionWatch::KnockOverlapping(const std::set<std::pair<std::string, std::string>> &servers,
                                        std::chrono::milliseconds timeout, std::chrono::milliseconds every)
{
    // A knock whose request the silence swallowed waits out its timeout even
    // when the server answers again meanwhile: a new round of knocks starts
    // every `every` beside it, and the first round they all answer ends the
    // wait. Each round is bounded by `timeout`, so a round still under way
    // when this returns ends by itself a moment later.
    struct Rounds {
        std::mutex m;
        std::condition_variable cv;
        int pending = 0;
        bool answered = false;
    };
    const auto rounds = std::make_shared<Rounds>();
    const Clock::time_point end = Clock::now() + timeout;
    std::unique_lock<std::mutex> lock(rounds->m);
    do {
        ++rounds->pending;
        std::thread([rounds, servers, timeout] {
            bool all = true;
            for (const auto &[host, port] : servers) all = all && db::knock(host, std::stoi(port), timeout);
            std::lock_guard<std::mutex> l(rounds->m);
            --rounds->pending;
            rounds->answered = rounds->answered || all;
            rounds->cv.notify_all();
        }).detach();
        const Clock::time_point next = every.count() > 0 ? std::min(end, Clock::now() + every) : end;
        rounds->cv.wait_until(lock, next, [&] { return rounds->answered; });
    } while (!rounds->answered && every.count() > 0 && Clock::now() < end);
    rounds->cv.wait(lock, [&] { return rounds->answered || rounds->pending == 0; });
    return rounds->answered;
}

void TConnectionWatch::KnockDone(bool answered)
{
    running_ = false;
    if (!lost_) return;
    if (!answered) {
        answeredBefore_ = false;
        Wait();
    } else if (answeredBefore_ && Clock::now() < due_) {
        // They took connections before and the attempt failed all the same
        // (a server whose process does not answer, a database refused):
        // not again before the pause ends.
        Wait();
    } else {
        answeredBefore_ = true;
        StartAttempt();
    }
}

std::vector<TConnectionWatch::Place> TConnectionWatch::Places()
{
    // Where each one is now, as the owner knows it (the settings are read here).
    std::vector<Place> places;
    for (const Watched &w : watched_) {
        Place p;
        if (w.Locate) {
            try {
                p = w.Locate();
            } catch (const std::exception &e) {
                framework::logError(std::string("Reconexión: ") + e.what());
                p = {};
            }
        }
        if (p.Now.ConnectionString.empty())
            p.Now = Target{w.Db->connectionString(), w.Db->user(), w.Db->password(), w.Db->role()};
        places.push_back(std::move(p));
    }
    return places;
}

void TConnectionWatch::StartAttempt()
{
    if (!lost_ || running_) return;
    if (attempt_.joinable()) attempt_.join();  // the last one has ended: it posted its answer
    timer_->stop();
    const std::vector<Place> places = Places();
    ++attempts_;
    running_ = true;
    const int timeout = ConnectTimeoutSeconds;
    // Each watched database once, on a connection of the attempt's own (a
    // server that does not answer holds only these threads, each for at
    // most the timeout): those whose place is known at once side by side,
    // and beside them those whose address is read from one of them, where
    // they were (an attachment costs the server its time: one after the
    // other they would cost it twice, as long); the address read, such a
    // connection is kept when it names the same place, else made anew
    // there. The connections made are handed to the owner, who takes them
    // over. A spare (KeepSpare) is attached beside its database's
    // connection, at the same place (paired, below).
    std::vector<db::Database *> owners;
    std::vector<char> spares;  // one flag a byte, as `ok` below
    for (const Watched &w : watched_) {
        owners.push_back(w.Db);
        spares.push_back(w.Spare ? 1 : 0);
    }
    const std::chrono::milliseconds deadline = AnswerDeadline;
    attempt_ = std::thread([this, places, owners, spares, timeout, deadline] {
        auto found = std::make_shared<Found>();
        const std::size_t n = places.size();
        found->Targets.resize(n);
        found->Probes.resize(n);
        found->Spares.resize(n);
        // One flag a byte: the side threads set theirs at the same time (a
        // vector<bool> packs them into shared words, which two threads may
        // not write at once).
        std::vector<char> ok(n, 0);
        std::vector<std::unique_ptr<db::Database>> early(n);  // the places read, where they were
        // A connection made, and its engine answering (a server whose
        // listener takes attachments while a process of the database's is
        // stopped has not come back: its engine's silence would be found
        // again at the first call that meets it).
        auto make = [timeout, deadline](const Target &t) {
            auto d = std::make_unique<db::Database>(t.ConnectionString, t.User, t.Password);
            d->setRole(t.Role);
            d->setConnectTimeout(timeout);
            d->setAnswerDeadline(deadline);
            return d;
        };
        // `attached` is told once the attachment is made or failed, before the question.
        auto connect = [&make, timeout](const Target &t,
                                        const std::function<void()> &attached) -> std::unique_ptr<db::Database> {
            try {
                auto probe = make(t);
                probe->connect();
                attached();
                if (!db::EngineProbe::answersOn(*probe, std::chrono::seconds(timeout))) return nullptr;
                return probe;
            } catch (...) {
                return nullptr;
            }
        };
        // A connection made and its engine answering, with a spare made
        // beside it (KeepSpare, attachments of its own, attached only): two
        // attachments begun at once, the one attached first asked, the other
        // kept as the spare, so a server slow to attach makes both in the
        // time of one. But an engine opening the database (no attachment
        // left on it: a server started again, every connection closed) lets
        // a second attachment begun meanwhile in only a second after the
        // first, whichever was begun first; one begun once the first has
        // attached gets in at once. So when the other has not come by the
        // time the engine has answered, a third is begun, and whichever of
        // the two comes first is the spare, waited for at most as long as
        // the first attachment took. Each attachment's thread owns what it
        // made until it is taken; one that comes too late is let go there.
        auto paired = [make, timeout](const Target &t, const std::function<void()> &attached)
            -> std::pair<std::unique_ptr<db::Database>, std::unique_ptr<db::Database>> {
            struct Pair {
                std::mutex Mutex;
                std::condition_variable Done;
                std::unique_ptr<db::Database> First, Spare;
                Clock::time_point FirstAt;  // when First came (Made)
                bool Made = false;
                int Ended = 0;        // attachments ended, made or not
                bool Closed = false;  // nothing more is taken: what comes now is let go
                int Begun = 0;        // the asking thread's alone
            };
            const auto pair = std::make_shared<Pair>();
            const auto begin = [pair, make, t](bool own) {
                ++pair->Begun;
                std::thread([pair, make, t, own] {
                    std::unique_ptr<db::Database> d;
                    try {
                        d = make(t);
                        d->setOwnAttachments(own);
                        d->connect();
                    } catch (...) {
                        d.reset();
                    }
                    std::unique_lock<std::mutex> lock(pair->Mutex);
                    ++pair->Ended;
                    if (d && !pair->Closed && !pair->Made) {
                        pair->First = std::move(d);
                        pair->FirstAt = Clock::now();
                        pair->Made = true;
                    } else if (d && !pair->Closed && !pair->Spare) {
                        pair->Spare = std::move(d);
                    }
                    pair->Done.notify_all();
                    lock.unlock();
                    if (d) d->abandon();  // not taken: closed on this side, no goodbye waits for the server
                }).detach();
            };
            const Clock::time_point began = Clock::now();
            begin(false);
            begin(true);
            std::unique_lock<std::mutex> lock(pair->Mutex);
            pair->Done.wait(lock, [&] { return pair->Made || pair->Ended == pair->Begun; });
            std::unique_ptr<db::Database> first = std::move(pair->First);
            if (!first) {
                pair->Closed = true;
                return {};
            }
            const Clock::time_point spareDue = pair->FirstAt + (pair->FirstAt - began);
            lock.unlock();
            attached();
            bool answers = false;
            try {
                answers = db::EngineProbe::answersOn(*first, std::chrono::seconds(timeout));
            } catch (...) {
            }
            lock.lock();
            if (answers && !pair->Spare && pair->Ended < pair->Begun) begin(true);
            if (answers)
                pair->Done.wait_until(lock, spareDue, [&] { return pair->Spare || pair->Ended == pair->Begun; });
            std::unique_ptr<db::Database> spare = std::move(pair->Spare);
            pair->Closed = true;
            lock.unlock();
            if (!answers) {
                if (spare) spare->abandon();
                return {};
            }
            return {std::move(first), std::move(spare)};
        };
        // A database whose address is read from another's connection is
        // attached where it was meanwhile; the read begins once that
        // attachment is made (or failed), while its engine is still being
        // asked, and the reads answered within the answer deadline are the
        // other's engine's answer: it is asked the probe's question only
        // when none was. What each read found is kept for below (`read`,
        // `readHere`). Only a database watched after the one read from is
        // waited for so (as a place says it is): a thread waits only for
        // those of later places, so none waits for itself nor, through
        // others, for one that waits for it; any other read is made below,
        // once every thread has ended.
        struct Attached {
            std::mutex Mutex;
            std::condition_variable Done;
            std::vector<char> Of;  // one flag a byte, as `ok` below
        } attached;
        attached.Of.assign(n, 0);
        auto tellAttached = [&attached](std::size_t k) {
            std::lock_guard<std::mutex> lock(attached.Mutex);
            attached.Of[k] = 1;
            attached.Done.notify_all();
        };
        auto readsFrom = [&](std::size_t i) {
            for (std::size_t k = i + 1; k < n; ++k)
                if (places[k].Read && places[k].From == owners[i]) return true;
            return false;
        };
        std::vector<std::optional<std::string>> read(n);
        std::vector<char> readHere(n, 0);
        auto connectReading = [&, timeout](std::size_t i) -> std::unique_ptr<db::Database> {
            try {
                auto d = make(places[i].Now);
                d->connect();
                bool answered = false;
                for (std::size_t k = i + 1; k < n; ++k) {
                    if (!places[k].Read || places[k].From != owners[i]) continue;
                    {
                        std::unique_lock<std::mutex> lock(attached.Mutex);
                        attached.Done.wait(lock, [&] { return attached.Of[k] != 0; });
                    }
                    readHere[k] = 1;
                    try {
                        const db::Database::AnswerDeadline answer(*d);
                        std::string at = places[k].Read(*d);
                        if (answer.passed()) continue;
                        read[k] = std::move(at);
                        answered = true;
                    } catch (const std::exception &) {
                    }
                }
                if (!answered && !db::EngineProbe::answersOn(*d, std::chrono::seconds(timeout))) return nullptr;
                return d;
            } catch (...) {
                return nullptr;
            }
        };
        auto found1 = [&](std::size_t i, Target t, std::unique_ptr<db::Database> probe) {
            if (!probe) return;
            found->Probes[i] = std::move(probe);
            found->Targets[i] = std::move(t);
            ok[i] = 1;
        };
        {
            std::vector<std::thread> side;
            for (std::size_t i = 0; i < n; ++i) {
                side.emplace_back([&, i] {
                    std::unique_ptr<db::Database> made;
                    const std::function<void()> here = [&, i] { tellAttached(i); };
                    if (spares[i])
                        std::tie(made, found->Spares[i]) = paired(places[i].Now, here);
                    else if (readsFrom(i))
                        made = connectReading(i);
                    else
                        made = connect(places[i].Now, here);
                    here();  // also when it failed before attaching
                    if (!places[i].Read)
                        found1(i, places[i].Now, std::move(made));
                    else
                        early[i] = std::move(made);
                });
            }
            for (std::thread &t : side) t.join();
        }
        const std::function<void()> nothing = [] {};
        for (std::size_t i = 0; i < n; ++i) {
            if (!places[i].Read) continue;
            db::Database *from = nullptr;
            for (std::size_t j = 0; j < n; ++j)
                if (owners[j] == places[i].From && ok[j]) from = found->Probes[j].get();
            if (!from) continue;
            try {
                Target t = places[i].Now;
                if (readHere[i]) {
                    // Read as soon as its source was connected (above).
                    if (!read[i]) continue;
                    t.ConnectionString = *read[i];
                } else {
                    // A server that hangs once connected ends the read at the deadline.
                    const db::Database::AnswerDeadline answer(*from);
                    t.ConnectionString = places[i].Read(*from);
                    if (answer.passed()) continue;
                }
                if (early[i] && t == places[i].Now) {
                    found1(i, std::move(t), std::move(early[i]));
                } else if (spares[i]) {
                    std::unique_ptr<db::Database> made;
                    std::tie(made, found->Spares[i]) = paired(t, nothing);
                    found1(i, t, std::move(made));
                } else {
                    found1(i, t, connect(t, nothing));
                }
            } catch (const std::exception &) {
            }
        }
        early.clear();  // disconnects those of another place
        for (std::size_t i = 0; i < n; ++i)
            if (found->Spares[i] && !(ok[i] && found->Spares[i]->connectionString() == found->Targets[i].ConnectionString))
                found->Spares[i].reset();
        found->Answered = std::find(ok.begin(), ok.end(), 0) == ok.end();
        if (!found->Answered) {
            found->Probes.clear();  // disconnects
            found->Spares.clear();
        }
        // Dropped by Qt when the watch is gone by then.
        QMetaObject::invokeMethod(this, [this, found] { AttemptDone(found); }, Qt::QueuedConnection);
    });
}

void TConnectionWatch::AttemptDone(const std::shared_ptr<Found> &found)
{
    const bool answered = found->Answered && found->Probes.size() == watched_.size();
    if (!answered) {
        running_ = false;
        Retry();
        return;
    }
    // The server answers: the owner's connections take over the ones the
    // attempt made, where it found them (each dead handle dropped), aside,
    // in turn with the owner's calls; the attempt is under way until then.
    std::vector<db::Database *> owners;
    for (std::size_t i = 0; i < watched_.size(); ++i) {
        owners.push_back(watched_[i].Db);
        if (owners.back()->connectionString() != found->Targets[i].ConnectionString)
            framework::logInfo("La base de datos está ahora en " + found->Targets[i].ConnectionString);
    }
    TAside::Call(
        Aside, this, owners,
        [owners, found] {
            for (std::size_t i = 0; i < owners.size(); ++i) owners[i]->takeOver(*found->Probes[i]);
            found->Probes.clear();
        },
        [this, found](TAsideOutcome<void> taken) {
            running_ = false;
            if (taken.Failed()) {
                for (const std::unique_ptr<db::Database> &d : found->Spares)
                    if (d) d->abandon();
                return;  // the aside closed: the program ends
            }
            lost_ = false;
            {
                std::lock_guard<std::mutex> lock(check_->Mutex);
                check_->Paused = false;
            }
            framework::logInfo("Conexión con la base de datos recuperada tras " + std::to_string(attempts_) +
                               " intentos");
            spares_ = std::move(found->Spares);
            if (OnBack) OnBack();
            LetGo(std::move(spares_));
            spares_.clear();
        });
}
