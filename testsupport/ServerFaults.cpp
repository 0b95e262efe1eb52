/*
 * Makes a running Firebird server misbehave on purpose and then puts it right: its processes are
 * frozen with signals, its connects slowed by a database trigger, or its CPU time cut. A frozen,
 * slowed or throttled server is so from the end of the constructor, and Undo() lifts the fault
 * once, guarded by the atomic undone_. The name server fault instead spans two processes:
 * RunCase() starts this same test program as a child, and Serve(), called there, takes the address
 * from the environment. The small query helpers at the end each use a transaction of their own.
 */
#include "testsupport/ServerFaults.h"

#include "testsupport/ChildProcess.h"

#include "db/Query.h"
#include "db/Transaction.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// A process's state letter in /proc ('T' stopped), or 0 when it is gone.
char StateOf(long pid)
{
    // The program name stands in parentheses and may itself hold spaces or ")", so the search is
    // for the last one. In "42 (a) b) T 1" that is at index 8, and the state is at 10.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return 0;
    const std::size_t end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() ? 0 : text[end + 2];
}

constexpr const char *kSlowTrigger = "ZEL_ENTRA_LENTO";
constexpr const char *kNameServerVariable = "ZEL_SILENT_NAMESERVER";

}  // namespace

StoppedProcesses::StoppedProcesses(std::vector<long> pids) : pids_(std::move(pids))
{
    // Everyone is signalled before anyone is waited for, so the stops overlap. kill() returns
    // before the target has actually stopped, hence the polling below.
    for (const long pid : pids_) ::kill(static_cast<pid_t>(pid), SIGSTOP);
    // Stopped from here on, as the test's clock says.
    for (const long pid : pids_)
        for (int i = 0; i < 2000; ++i) {
            const char state = StateOf(pid);
            // A process that is gone (0) or a zombie will never show as stopped, so it ends the
            // wait too. Otherwise the wait ends after 2000 naps of 1 ms, without an error.
            if (state == 'T' || state == 't' || state == 0 || state == 'Z') break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
}

void StoppedProcesses::Undo()
{
    if (undone_.exchange(true)) return;
    for (const long pid : pids_) ::kill(static_cast<pid_t>(pid), SIGCONT);
}

long ServerProcessOf(db::Database &d)
{
    db::Transaction t(d, db::TransactionOptions::ReadOnly());
    db::Query q(t);
    // The pid means something to kill() only when the server runs on this machine.
    q.sql().add("SELECT MON$SERVER_PID FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    q.open();
    const long pid = static_cast<long>(q.field(0).asInt64());
    q.close();
    t.commit();
    return pid;
}

StoppedSharer::StoppedSharer(const PrivateServer &server, const std::string &path, const std::string &sql)
    : db_(server.connect(path))
{
    // The pid and the committed SQL must come before the stop: afterwards this connection's server
    // process answers nothing, while whatever the attachment holds stays held.
    const long pid = ServerProcessOf(*db_);
    ExecCommitted(*db_, sql);
    stopped_ = std::make_unique<StoppedProcesses>(std::vector<long>{pid});
}

SlowAttachments::SlowAttachments(const PrivateServer &server, const std::string &path,
                                 std::chrono::milliseconds delay)
    : server_(server), path_(path)
{
    // The trigger spins until its deadline: with a delay of 250, until 250 ms after it began. It
    // casts 'NOW' on every pass because CURRENT_TIMESTAMP would keep one value throughout and the
    // loop would not end.
    auto d = server_.connect(path_);
    ExecCommitted(*d, std::string("CREATE OR ALTER TRIGGER ") + kSlowTrigger +
                " ON CONNECT AS DECLARE HASTA TIMESTAMP; BEGIN HASTA = DATEADD(" + std::to_string(delay.count()) +
                " MILLISECOND TO CAST('NOW' AS TIMESTAMP)); WHILE (CAST('NOW' AS TIMESTAMP) < HASTA) DO BEGIN END END");
}

SlowAttachments::~SlowAttachments()
{
    // An exception leaving a destructor would terminate the whole test program.
    try {
        Undo();
    } catch (const std::exception &) {
        // The server is gone with the test: nothing to drop.
    }
}

void SlowAttachments::Undo()
{
    if (undone_.exchange(true)) return;
    auto d = server_.connect(path_);
    ExecCommitted(*d, std::string("DROP TRIGGER ") + kSlowTrigger);
}

namespace {

constexpr const char *kCpuGroups = "/sys/fs/cgroup/cpu";

bool WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream f(path);
    f << text;
    // The stream buffers the text, so a refusal by the kernel shows only once it is flushed.
    f.flush();
    return static_cast<bool>(f);
}

}  // namespace

HeldToAShareOfACore::HeldToAShareOfACore(const PrivateServer &server, double share) : server_(server)
{
    for (const long pid : server_.processes()) ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), 10);
    static std::atomic<int> made{0};
    // The pid tells test programs running at once apart, and the counter the objects within one.
    const std::string group = std::string(kCpuGroups) + "/zel-held-" + std::to_string(::getpid()) + "-" +
                              std::to_string(++made);
    // In microseconds. A share of 0.25 gives a quota of 25000 per 100000, or, in the fallback, 25
    // ms running and 75 ms stopped.
    const int period = 100000;
    if (::geteuid() == 0 && ::mkdir(group.c_str(), 0755) == 0) {
        bool held = WriteFile(group + "/cpu.cfs_period_us", std::to_string(period)) &&
                    WriteFile(group + "/cpu.cfs_quota_us", std::to_string(static_cast<int>(period * share)));
        // The listener first: the processes it starts later are its children.
        for (const long pid : server_.processes())
            held = held && WriteFile(group + "/cgroup.procs", std::to_string(pid));
        if (held) {
            group_ = group;
            return;
        }
        // A group that still has processes cannot be removed, so they go back to the root group
        // first.
        for (const long pid : server_.processes()) WriteFile(std::string(kCpuGroups) + "/cgroup.procs", std::to_string(pid));
        ::rmdir(group.c_str());
    }
    const auto on = std::chrono::microseconds(static_cast<long>(period * share));
    const auto off = std::chrono::microseconds(period) - on;
    cycler_ = std::thread([this, on, off] {
        while (!undone_) {
            // Listed anew each cycle, so that processes started meanwhile are held as well; the
            // same list is continued and then stopped.
            const std::vector<long> pids = server_.processes();
            for (const long pid : pids) ::kill(static_cast<pid_t>(pid), SIGCONT);
            std::this_thread::sleep_for(on);
            if (undone_) break;
            for (const long pid : pids) ::kill(static_cast<pid_t>(pid), SIGSTOP);
            std::this_thread::sleep_for(off);
        }
        // The loop may end just after a stop, so the last act is to let everything run.
        for (const long pid : server_.processes()) ::kill(static_cast<pid_t>(pid), SIGCONT);
    });
}

void HeldToAShareOfACore::Undo()
{
    // Setting the flag also ends the cycler, which notices within about one period. It is joined
    // before anything else, so no later SIGSTOP can follow.
    if (undone_.exchange(true)) return;
    if (cycler_.joinable()) cycler_.join();
    for (const long pid : server_.processes()) ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), 0);
    if (group_.empty()) return;
    // Back to the root group; the group goes once it is empty.
    for (int round = 0; round < 100; ++round) {
        std::ifstream procs(group_ + "/cgroup.procs");
        std::string pid;
        bool any = false;
        while (std::getline(procs, pid)) {
            any = true;
            WriteFile(std::string(kCpuGroups) + "/cgroup.procs", pid);
        }
        // Removed only after a pass that found nobody; a process forked meanwhile makes rmdir
        // fail, and the next round moves it.
        if (!any && ::rmdir(group_.c_str()) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<SilentNameServer::Run> SilentNameServer::RunCase(const std::string &childCase,
                                                              std::chrono::seconds within)
{
    // The child gets a private mount namespace, so the replaced resolv.conf is seen by it alone;
    // that takes root. An empty result means the case cannot be run here, not that it failed.
    const std::string unshare = findProgram("unshare", {"/usr/bin/unshare"});
    if (::geteuid() != 0 || unshare.empty()) return std::nullopt;
    // A loopback address of its own (every 127.x.y.z is this machine's):
    // nothing else answers there, not even a refusal.
    std::random_device rd;
    std::uniform_int_distribution<int> byte(1, 254);
    const std::string address =
        "127." + std::to_string(byte(rd)) + "." + std::to_string(byte(rd)) + "." + std::to_string(byte(rd));
    TempDir dir;
    const std::string resolv = dir.file("resolv.conf");
    std::ofstream(resolv) << "nameserver " << address << "\n";
    char self[4096] = {};
    // readlink() adds no terminator; the length n bounds the path when it is passed on.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return std::nullopt;
    // 77: the namespace could not be made here.
    ChildProcess child({unshare, "--mount", "--propagation", "private", "sh", "-c",
                        "mount --bind \"$0\" /etc/resolv.conf || exit 77; exec \"$@\"", resolv, std::string(self, n),
                        "--gtest_also_run_disabled_tests", "--gtest_filter=" + childCase},
                       {{kNameServerVariable, address}}, dir.file("out"));
    const std::optional<int> status = child.wait(within);
    Run run;
    run.status = status ? *status : child.stop();
    run.output = child.output();
    // A child that ran out of time has no status, so it never compares equal to 77 and is reported
    // as a run.
    if (status == 77) return std::nullopt;
    return run;
}

bool SilentNameServer::Serve()
{
    // Without the variable this process was not started by RunCase().
    const char *address = std::getenv(kNameServerVariable);
    if (!address) return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    if (::inet_pton(AF_INET, address, &at.sin_addr) != 1) return false;
    // Kept open (and never read) for as long as the process lives.
    static const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Queries reach a bound socket and wait unread; on an unbound port the kernel would refuse
    // them at once. Call it once per process, since a bound socket cannot be bound again.
    return socket >= 0 && ::bind(socket, reinterpret_cast<const sockaddr *>(&at), sizeof at) == 0;
}

void ExecCommitted(db::Database &d, const std::string &sql)
{
    db::Transaction t(d);
    db::Statement s(t);
    s.sql().add(sql);
    s.execute();
    t.commit();
    d.releaseStatements();
}

int SelectOne(db::Database &d)
{
    db::Transaction tr(d);
    db::Query q(tr);
    q.sql().add("SELECT 1 FROM RDB$DATABASE");
    q.open();
    const int v = q.field(0).asInteger();
    q.close();
    tr.commit();
    return v;
}

int OtherAttachments(db::Database &d)
{
    db::Transaction tr(d, db::TransactionOptions::ReadOnly());
    db::Query q(tr);
    // System attachments are the engine's own workers. Monitoring tables keep one snapshot per
    // transaction, so each call needs a new one to count afresh.
    q.sql().add("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
                "MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    q.open();
    const int n = q.field(0).asInteger();
    q.close();
    tr.commit();
    return n;
}

}  // namespace testsupport
