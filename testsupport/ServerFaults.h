#pragma once
// The ways a kitchen's database server fails, made on a private server
// (PrivateServer) and the relay in front of it (TcpRelay), for tests of what
// the program does meanwhile. Each fault below is an object: made, the fault
// holds; Undo() (or the object's end) lets the server answer again. Undo()
// may be called from any thread, more than once.
//
//   the server's machine off, its cable gone   TcpRelay::hold(Silence::Unanswered)
//   the server program gone                     TcpRelay::hold(Silence::Refused), PrivateServer::stop()
//   its kernel takes connections, nothing more  TcpRelay::hold(Silence::Hung)
//   the whole server stopped                    StoppedProcesses(server.processes())
//   a slow link                                 TcpRelay::delayAnswers
//   the engine of one connection hung           StoppedProcesses({ServerProcessOf(d)}) (Classic mode:
//                                               the process of d's attachment; its listener answers)
//   a stopped process of the database's that    StoppedSharer (Classic mode: a stuck backup, a
//   holds the pages a write needs               debugger, a frozen machine sharing the file)
//   slow attachments (a loaded server)          SlowAttachments
//   an engine starved of the processor          HeldToAShareOfACore (its processes niced and held
//   (a report, a backup, a busy machine)        to a share of one core; they still answer)
//   a name server that does not answer          SilentNameServer
#include "testsupport/TestDatabase.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Processes stopped (SIGSTOP), seen stopped before the constructor returns;
// Undo() lets them go on (SIGCONT).
class StoppedProcesses {
public:
    explicit StoppedProcesses(std::vector<long> pids);
    ~StoppedProcesses() { Undo(); }
    StoppedProcesses(const StoppedProcesses &) = delete;
    StoppedProcesses &operator=(const StoppedProcesses &) = delete;
    void Undo();
    bool Holds() const { return !undone_; }
    const std::vector<long> &Pids() const { return pids_; }

private:
    std::vector<long> pids_;
    std::atomic<bool> undone_{false};
};

// The process of the server that serves `d`'s attachment (in Classic mode a
// process of its own; else the server's one process), asked on d itself.
long ServerProcessOf(db::Database &d);

// Runs `sql` on `d` in a transaction of its own, committed.
void ExecCommitted(db::Database &d, const std::string &sql);

// The user attachments to `d`'s database, but `d`'s own (the one that counts them).
int OtherAttachments(db::Database &d);

// SELECT 1 on `d`, in a transaction of its own, committed: the 1 read.
int SelectOne(db::Database &d);

// Another attachment to the database at `path` on `server`, which runs
// `sql` and commits, so the pages it wrote stay in its process's cache, and
// whose process is then stopped: a write of the same rows waits for those
// pages for as long as it is stopped; the rest of the database goes on.
// Classic mode (in Super mode the process is the whole server's).
class StoppedSharer {
public:
    StoppedSharer(const PrivateServer &server, const std::string &path, const std::string &sql);
    void Undo() { stopped_->Undo(); }
    long Pid() const { return stopped_->Pids().front(); }

private:
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<StoppedProcesses> stopped_;
};

// Every attachment to the database at `path` takes `delay` more from now on
// (a trigger on connect that keeps the server busy that long: a loaded
// server, whose statements still answer at once); Undo() drops the trigger.
class SlowAttachments {
public:
    SlowAttachments(const PrivateServer &server, const std::string &path, std::chrono::milliseconds delay);
    ~SlowAttachments();
    SlowAttachments(const SlowAttachments &) = delete;
    SlowAttachments &operator=(const SlowAttachments &) = delete;
    void Undo();

private:
    const PrivateServer &server_;
    std::string path_;
    std::atomic<bool> undone_{false};
};

// The server's processes (those it starts from now on included) niced and
// held to `share` of one core between them, until Undo(): with the
// machine's cpu control group when it allows one (a quota per period, as
// an administrator would hold a busy engine), else by stopping and going
// on with them in turn on a thread of its own (`share` of every 100 ms).
// Nothing is stopped for good: every statement is answered, late.
class HeldToAShareOfACore {
public:
    HeldToAShareOfACore(const PrivateServer &server, double share);
    ~HeldToAShareOfACore() { Undo(); }
    HeldToAShareOfACore(const HeldToAShareOfACore &) = delete;
    HeldToAShareOfACore &operator=(const HeldToAShareOfACore &) = delete;
    void Undo();
    // How it is held: "cgroup" or "stop/go".
    const char *How() const { return group_.empty() ? "stop/go" : "cgroup"; }

private:
    const PrivateServer &server_;
    std::string group_;  // the control group's folder, when one was made
    std::atomic<bool> undone_{false};
    std::thread cycler_;
};

// A name server that never answers: host names other than the machine's
// own (/etc/hosts) are looked up in vain, for as long as the lookup waits.
// Made in a process of its own, this test program run again for one case
// (a DISABLED_ one, run with --gtest_also_run_disabled_tests) in a mount
// namespace of its own where /etc/resolv.conf names a loopback address;
// there the case calls Serve() first, which takes every question sent to
// that address and answers none.
class SilentNameServer {
public:
    struct Run {
        int status = -1;     // the case's exit status
        std::string output;  // what it wrote
    };
    // Runs `childCase` so, waiting for it at most `within`; nothing when this
    // machine cannot make a mount namespace (it takes root).
    static std::optional<Run> RunCase(const std::string &childCase, std::chrono::seconds within);
    // In the case: the name server starts taking questions. False (and a
    // failure of the case's) when it is not run by RunCase.
    static bool Serve();
};

}  // namespace testsupport
