// The main of every test program.
//
// Without the flags below it is gtest's own main: the cases the command line
// selects run in this process.
//
// With --zel_cases=<file> --zel_results=<folder> it runs a batch: the cases
// named in the file (one a line) run in one process, so that what every
// process pays once (the database engine searches for its Unicode library at
// its first UTF8 use, about a second here) is paid once for all of them. Each
// case's output and result go to a file of its own in the folder
// (caselog::logPath), which the case's own ctest test reports
// (zel_case_result). The process started by ctest only supervises: the cases
// run in a child, and when one of them ends the child (a crash, an exit, or
// more than --zel_case_timeout seconds, default 300), that case is recorded
// as failed with the reason and a new child goes on with the cases left.
//
// With --zel_jobs=<n> as well, each case runs in a child of its own, n of
// them at a time (0: $ZEL_TIMED_JOBS when set, else half the machine's
// processors, at least one): for cases
// that hold the program to a time, which the load of a full machine's other
// tests would take from them, while they themselves mostly wait (for a
// server's silence, a deadline) and leave each other their time.
#include "testsupport/main/CaseLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace caselog = testsupport::caselog;
using Clock = std::chrono::steady_clock;

struct BatchOptions {
    std::string casesFile;
    std::string resultsFolder;
    int caseTimeoutSeconds = 300;
    int jobs = 0;  // 0: every case in one child, after the other; else each in its own, this many at once
};

// Removes --<name>=<value> from argv; true when it was there.
bool takeFlag(int &argc, char **argv, const std::string &name, std::string &value)
{
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0) continue;
        value = argv[i] + prefix.size();
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        return true;
    }
    return false;
}

std::string fullName(const testing::TestInfo &info)
{
    return std::string(info.test_suite_name()) + "." + info.name();
}

void writeAll(int fd, const std::string &text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void appendToLog(const std::string &folder, const std::string &caseName, const std::string &text)
{
    std::ofstream(caselog::logPath(folder, caseName), std::ios::app) << text;
}

std::string failureMessages(const testing::TestResult &result)
{
    std::string text;
    for (int i = 0; i < result.total_part_count(); ++i) {
        const testing::TestPartResult &part = result.GetTestPartResult(i);
        if (!part.failed()) continue;
        if (part.file_name()) text += std::string(part.file_name()) + ":" + std::to_string(part.line_number()) + ": ";
        text += std::string(part.message()) + "\n";
    }
    return text;
}

// In the child: sends each case's output (stdout and stderr, its own children's
// too) to its file, ends the file with the result line, and tells the
// supervisor through a pipe which case runs.
class CaseLogger : public testing::EmptyTestEventListener {
public:
    CaseLogger(std::string folder, int progressFd) : folder_(std::move(folder)), progressFd_(progressFd) {}

    void OnTestStart(const testing::TestInfo &info) override
    {
        const std::string name = fullName(info);
        flushAll();
        const int fd = ::open(caselog::logPath(folder_, name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            savedOut_ = ::dup(1);
            savedErr_ = ::dup(2);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        writeAll(progressFd_, "S " + name + "\n");
    }

    // Called before gtest's own printer ends the case, so its line goes to
    // the batch's output while ours ends the case's file.
    void OnTestEnd(const testing::TestInfo &info) override
    {
        const std::string name = fullName(info);
        const testing::TestResult &r = *info.result();
        const char *verdict = r.Failed() ? caselog::kFailed : r.Skipped() ? caselog::kSkipped : caselog::kPassed;
        flushAll();
        writeAll(1, verdict + name + " (" + std::to_string(r.elapsed_time()) + " ms)\n");
        if (savedOut_ >= 0) {
            ::dup2(savedOut_, 1);
            ::dup2(savedErr_, 2);
            ::close(savedOut_);
            ::close(savedErr_);
            savedOut_ = savedErr_ = -1;
        }
        ran_.push_back(name);
        writeAll(progressFd_, "E " + name + "\n");
    }

    // A failure of a suite's set-up or tear-down fails each of its cases, as
    // it failed each case's own process before.
    void OnTestSuiteEnd(const testing::TestSuite &suite) override
    {
        if (suite.ad_hoc_test_result().Failed())
            failCases(suite.name() + std::string("."), "the set-up or tear-down of " + std::string(suite.name()) +
                                                           " failed:\n" + failureMessages(suite.ad_hoc_test_result()));
    }

    void OnTestProgramEnd(const testing::UnitTest &unit) override
    {
        if (unit.ad_hoc_test_result().Failed())
            failCases("", "the test program failed outside its cases:\n" + failureMessages(unit.ad_hoc_test_result()));
    }

private:
    static void flushAll()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
    }

    void failCases(const std::string &prefix, const std::string &why)
    {
        for (const std::string &name : ran_) {
            if (name.compare(0, prefix.size(), prefix) == 0)
                appendToLog(folder_, name, why + caselog::kFailed + name + "\n");
        }
    }

    std::string folder_;
    int progressFd_;
    int savedOut_ = -1;
    int savedErr_ = -1;
    std::vector<std::string> ran_;
};

std::string join(const std::vector<std::string> &names, const char *separator)
{
    std::string text;
    for (const std::string &n : names) {
        if (!text.empty()) text += separator;
        text += n;
    }
    return text;
}

std::string describeStatus(int status)
{
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

int runChild(const std::vector<std::string> &cases, const std::string &folder, int progressFd)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Whole lines reach a case's file even when the case crashes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    GTEST_FLAG_SET(filter, join(cases, ":"));
    testing::UnitTest::GetInstance()->listeners().Append(new CaseLogger(folder, progressFd));
    const int rc = RUN_ALL_TESTS();
    ::close(progressFd);
    return rc;
}

// The test program's own end runs its exit handlers, so that one that fails
// (a static's destructor, an atexit) is told after the case it follows; but
// the client library's among them can wait for ever on a call a case left
// behind on a server that never answers it (a hung or silenced server's,
// given up by design), so that wait is cut short: past kEndBound the process
// ends with the run's status.
constexpr std::chrono::seconds kEndBound{20};

int boundedEnd(int rc)
{
    std::cout.flush();
    std::fflush(nullptr);
    std::thread([rc] {
        std::this_thread::sleep_for(kEndBound);
        std::fflush(nullptr);
        std::_Exit(rc);
    }).detach();
    return rc;
}

// One child's run, as the supervisor saw it.
struct Round {
    std::vector<std::string> ended;
    std::string current;  // started and not ended when the child stopped
    bool timedOut = false;
    int status = 0;
};

Round watchChild(pid_t pid, int progressFd, std::chrono::seconds caseTimeout)
{
    Round round;
    std::string pending;
    auto started = Clock::now();
    for (;;) {
        int waitMs = -1;
        if (!round.current.empty()) {
            const auto left = caseTimeout - (Clock::now() - started);
            waitMs = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
        }
        pollfd p{progressFd, POLLIN, 0};
        const int ready = ::poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {  // the current case ran out of time
            round.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        char buf[4096];
        const ssize_t n = ::read(progressFd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the child has ended
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1)) {
            const std::string line = pending.substr(0, eol);
            if (line.size() < 3) continue;
            if (line[0] == 'S') {
                round.current = line.substr(2);
                started = Clock::now();
            } else if (line[0] == 'E') {
                round.ended.push_back(line.substr(2));
                round.current.clear();
            }
        }
    }
    ::close(progressFd);
    while (::waitpid(pid, &round.status, 0) < 0 && errno == EINTR) {
    }
    return round;
}

// Starts a child that runs `cases`; its pid and the read end of its progress
// pipe, or -1 (said on stderr) when it cannot.
pid_t startChild(const std::vector<std::string> &cases, const BatchOptions &options, int &progressFd, bool &isChild,
                 int &childResult, const std::vector<int> &othersFds = {})
{
    int progress[2];
    if (::pipe2(progress, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return -1;
    }
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        ::close(progress[0]);
        ::close(progress[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(progress[0]);
        for (const int fd : othersFds) ::close(fd);
        isChild = true;
        childResult = runChild(cases, options.resultsFolder, progress[1]);
        return 0;
    }
    ::close(progress[1]);
    progressFd = progress[0];
    return pid;
}

// One case in a child of its own, as the supervisor sees it.
struct Alone {
    std::string name;
    pid_t pid = -1;
    int progressFd = -1;
    std::string pending;
    bool started = false, ended = false, timedOut = false;
    Clock::time_point since;  // the child's start, then the case's
    int status = 0;
};

// Records how the child of `a` ended, once it has.
void recordAlone(const Alone &a, const BatchOptions &options)
{
    const bool abnormal = WIFSIGNALED(a.status) || WEXITSTATUS(a.status) > 1;
    std::string why;
    if (a.ended) {
        if (a.timedOut)
            why = "the test program did not end within " + std::to_string(options.caseTimeoutSeconds) +
                  " s after this case";
        else if (abnormal)
            why = "the test program ended badly after this case: " + describeStatus(a.status);
        if (!why.empty()) {
            appendToLog(options.resultsFolder, a.name, "\n" + why + "\n" + caselog::kFailed + a.name + "\n");
            std::cout << caselog::kFailed << a.name << ": " << why << std::endl;
        }
        return;
    }
    if (a.timedOut)
        why = "the case did not end within " + std::to_string(options.caseTimeoutSeconds) + " s";
    else if (a.started)
        why = "the test program ended during the case: " + describeStatus(a.status);
    else if (abnormal)
        why = "the case did not run: the test program ended before it (" + describeStatus(a.status) + ")";
    else
        why = "the case did not run: the test program has no such case";
    appendToLog(options.resultsFolder, a.name, "\n" + why + "\n" + caselog::kFailed + a.name + "\n");
    std::cout << caselog::kFailed << a.name << ": " << why << std::endl;
}

// Each case in a child of its own, options.jobs of them at a time; returns
// when every case has a result.
int superviseAlone(const std::vector<std::string> &cases, const BatchOptions &options, bool &isChild,
                   int &childResult)
{
    const std::chrono::seconds caseTimeout(options.caseTimeoutSeconds);
    std::vector<Alone> running;
    std::size_t next = 0;
    while (next < cases.size() || !running.empty()) {
        while (next < cases.size() && running.size() < static_cast<std::size_t>(options.jobs)) {
            Alone a;
            a.name = cases[next++];
            std::vector<int> others;
            for (const Alone &r : running) others.push_back(r.progressFd);
            a.pid = startChild({a.name}, options, a.progressFd, isChild, childResult, others);
            if (isChild) return 0;
            if (a.pid < 0) return 2;
            a.since = Clock::now();
            running.push_back(std::move(a));
        }
        // A child is given the case's time from its start too: one that
        // never starts its case is stuck as well.
        std::vector<pollfd> fds;
        int waitMs = -1;
        for (const Alone &a : running) {
            fds.push_back(pollfd{a.progressFd, POLLIN, 0});
            const auto left = caseTimeout - (Clock::now() - a.since);
            const int ms = static_cast<int>(std::clamp<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(left).count(), 0, 1000 * 3600));
            waitMs = waitMs < 0 ? ms : std::min(waitMs, ms);
        }
        const int ready = ::poll(fds.data(), fds.size(), waitMs);
        if (ready < 0 && errno != EINTR) {
            std::perror("poll");
            return 2;
        }
        for (std::size_t i = 0; i < running.size(); ++i) {
            Alone &a = running[i];
            bool over = false;
            if (ready > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buf[4096];
                const ssize_t n = ::read(a.progressFd, buf, sizeof buf);
                if (n == 0 || (n < 0 && errno != EINTR)) {
                    over = true;  // the child has ended
                } else if (n > 0) {
                    a.pending.append(buf, static_cast<std::size_t>(n));
                    for (std::size_t eol; (eol = a.pending.find('\n')) != std::string::npos;
                         a.pending.erase(0, eol + 1)) {
                        const std::string line = a.pending.substr(0, eol);
                        if (line.size() < 3 || line.substr(2) != a.name) continue;
                        if (line[0] == 'S') {
                            a.started = true;
                            a.since = Clock::now();
                        } else if (line[0] == 'E') {
                            a.ended = true;
                            a.since = Clock::now();  // and as long again to end
                        }
                    }
                }
            }
            if (!over && Clock::now() - a.since >= caseTimeout) {
                a.timedOut = true;
                ::kill(a.pid, SIGKILL);
                over = true;
            }
            if (!over) continue;
            ::close(a.progressFd);
            while (::waitpid(a.pid, &a.status, 0) < 0 && errno == EINTR) {
            }
            recordAlone(a, options);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
        }
    }
    return 0;
}

// Runs in the process ctest started; returns when every case has a result.
// Its own exit code only says whether the batch could run: each case's test
// reports the case.
int superviseBatch(const BatchOptions &options, bool &isChild, int &childResult)
{
    std::vector<std::string> cases;
    {
        std::ifstream in(options.casesFile);
        if (!in) {
            std::cerr << "Cannot read the list of cases " << options.casesFile << "\n";
            return 2;
        }
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) cases.push_back(line);
    }
    std::error_code ec;
    std::filesystem::create_directories(options.resultsFolder, ec);
    for (const std::string &name : cases) std::filesystem::remove(caselog::logPath(options.resultsFolder, name), ec);
    if (options.jobs > 0) return superviseAlone(cases, options, isChild, childResult);

    std::set<std::string> finished;
    while (finished.size() < cases.size()) {
        std::vector<std::string> left;
        for (const std::string &name : cases)
            if (!finished.count(name)) left.push_back(name);

        int progressFd = -1;
        const pid_t pid = startChild(left, options, progressFd, isChild, childResult);
        if (isChild) return 0;
        if (pid < 0) return 2;
        const Round round = watchChild(pid, progressFd, std::chrono::seconds(options.caseTimeoutSeconds));

        const std::size_t before = finished.size();
        for (const std::string &name : round.ended) finished.insert(name);
        const bool abnormal = WIFSIGNALED(round.status) || WEXITSTATUS(round.status) > 1;
        if (!round.current.empty()) {
            const std::string why =
                round.timedOut ? "the case did not end within " + std::to_string(options.caseTimeoutSeconds) + " s"
                               : "the test program ended during the case: " + describeStatus(round.status);
            appendToLog(options.resultsFolder, round.current, "\n" + why + "\n" + caselog::kFailed + round.current + "\n");
            std::cout << caselog::kFailed << round.current << ": " << why << std::endl;
            finished.insert(round.current);
        } else if (abnormal) {
            // Ended after its cases: each of them would have failed in a process of its own.
            for (const std::string &name : round.ended)
                appendToLog(options.resultsFolder, name,
                            "\nthe test program ended badly after this case: " + describeStatus(round.status) + "\n" +
                                caselog::kFailed + name + "\n");
        }
        if (finished.size() == before || (round.current.empty() && finished.size() < cases.size())) {
            // Nothing more can run: say so in each case left.
            const std::string why = abnormal || round.timedOut
                                        ? "the case did not run: the test program ended before it (" +
                                              describeStatus(round.status) + ")"
                                        : "the case did not run: the test program has no such case";
            for (const std::string &name : cases) {
                if (finished.count(name)) continue;
                appendToLog(options.resultsFolder, name, why + "\n" + caselog::kFailed + name + "\n");
                std::cout << caselog::kFailed << name << ": " << why << std::endl;
                finished.insert(name);
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    BatchOptions options;
    const bool batch = takeFlag(argc, argv, "zel_cases", options.casesFile);
    const bool results = takeFlag(argc, argv, "zel_results", options.resultsFolder);
    std::string timeout;
    if (takeFlag(argc, argv, "zel_case_timeout", timeout)) options.caseTimeoutSeconds = std::atoi(timeout.c_str());
    std::string jobs;
    const bool alone = takeFlag(argc, argv, "zel_jobs", jobs);
    if (alone) {
        options.jobs = std::atoi(jobs.c_str());
        if (options.jobs <= 0) {
            const char *chosen = std::getenv("ZEL_TIMED_JOBS");
            options.jobs = chosen ? std::atoi(chosen) : 0;
        }
        if (options.jobs <= 0) options.jobs = std::max(1u, std::thread::hardware_concurrency() / 2);
    }
    if (!batch) return boundedEnd(RUN_ALL_TESTS());
    if (!results || options.caseTimeoutSeconds <= 0) {
        std::cerr << "--zel_cases needs --zel_results=<folder> (and a --zel_case_timeout above 0)\n";
        return 2;
    }
    bool isChild = false;
    int childResult = 0;
    const int rc = superviseBatch(options, isChild, childResult);
    return boundedEnd(isChild ? childResult : rc);
}
