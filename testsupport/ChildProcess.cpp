/*
 * Starts a program with chosen environment and streams, follows it until it ends and reports one
 * integer status. The constructor resolves the program and forks; poll collects the status without
 * blocking and stores it in status_, which wait, stop and the destructor rely on so that the child
 * is reaped only once. runProgram joins these steps into a single call with a time limit.
 */
#include "testsupport/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace testsupport {

namespace {

// Follows the shell's convention: exit 3 gives 3, an end by SIGTERM (15) gives 143 and by SIGKILL
// (9) gives 137.
int decodeStatus(int raw)
{
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

bool isExecutable(const std::string &path)
{
    struct stat st {};
    // The regular file test matters because directories usually pass X_OK as well.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string findProgram(const std::string &name, const std::vector<std::string> &fallbacks)
{
    // A name with a slash is taken as a path: neither PATH nor the fallbacks are tried. An empty
    // result means not found.
    if (name.find('/') != std::string::npos) return isExecutable(name) ? name : std::string();
    if (const char *path = std::getenv("PATH")) {
        std::istringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            if (dir.empty()) continue;
            const std::string candidate = dir + "/" + name;
            if (isExecutable(candidate)) return candidate;
        }
    }
    for (const auto &f : fallbacks) {
        if (isExecutable(f)) return f;
    }
    return {};
}

std::string isqlProgram()
{
    // A value set here is returned as it stands, without checking that it can be run; an empty one
    // counts as unset.
    if (const char *env = std::getenv("ZELTORA_ISQL"); env && *env) return env;
    std::string p = findProgram("isql-fb", {"/usr/bin/isql-fb", "/opt/firebird/bin/isql"});
    if (p.empty()) throw std::runtime_error("isql-fb is not installed (package firebird3.0-utils)");
    return p;
}

ChildProcess::ChildProcess(std::vector<std::string> argv, std::map<std::string, std::string> extraEnv,
                           std::string outputFile, ChildStreams streams)
    : outputFile_(std::move(outputFile))
{
    if (argv.empty()) throw std::runtime_error("ChildProcess: no program");
    const std::string program = findProgram(argv[0]);
    if (program.empty()) throw std::runtime_error("ChildProcess: program not found: " + argv[0]);

    // Everything the child gets is built before spawning.
    std::vector<std::string> envStrings;
    for (char **e = environ; e && *e; ++e) {
        std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('='));
        // Inherited variables that extraEnv redefines are dropped, so the child never gets two
        // entries for one key.
        if (!extraEnv.count(key)) envStrings.push_back(std::move(entry));
    }
    for (const auto &[k, v] : extraEnv) envStrings.push_back(k + "=" + v);
    std::vector<char *> envp;
    // Pointers are taken once envStrings is complete, since adding to it later could move the
    // strings and leave them dangling.
    for (auto &s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char *> args;
    for (auto &a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    const std::string out = outputFile_.empty() ? std::string("/dev/null") : outputFile_;
    // By default both streams append to the same file. Each opens it separately, and O_APPEND
    // keeps one from writing over the other.
    const std::string errors = streams.errors.empty() ? out : streams.errors;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("ChildProcess: cannot start " + program + ": " + std::strerror(errno));
    if (pid == 0) {
        // Only async-signal-safe calls until exec: the parent has threads.
        // A child must not outlive a test that crashed or was killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, its death signal would never come; a
        // changed parent pid shows that case.
        if (::getppid() != parent) ::_exit(127);
        const int in = ::open(streams.input.c_str(), O_RDONLY);
        const int log = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // The constructor has no way to see this failure: the caller gets it as exit status 127,
        // as when execve fails.
        if (in < 0 || log < 0 || err < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(log, 1);
        ::dup2(err, 2);
        // Nothing of the test's own (database files, sockets) goes along.
        if (::close_range(3, ~0U, 0) != 0)
            for (int fd = 3; fd < 4096; ++fd) ::close(fd);
        ::execve(program.c_str(), args.data(), envp.data());
        ::_exit(127);
    }
    pid_ = pid;
}

ChildProcess::~ChildProcess()
{
    if (!status_) stop();
}

std::optional<int> ChildProcess::poll()
{
    // Once reaped, the pid may belong to another process, so a known status is returned without
    // asking again.
    if (status_ || pid_ <= 0) return status_;
    int raw = 0;
    pid_t r = ::waitpid(static_cast<pid_t>(pid_), &raw, WNOHANG);
    if (r == static_cast<pid_t>(pid_)) status_ = decodeStatus(raw);
    else if (r < 0 && errno == ECHILD) status_ = -1;
    return status_;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Polled before the deadline is looked at, so even a zero timeout notices a child that has
        // ended.
        if (auto s = poll()) return s;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ChildProcess::stop(std::chrono::milliseconds grace)
{
    // A child that already ended gets no signal. Otherwise it isn't reaped yet, so its pid can't
    // have been reused when the signals go out.
    if (auto s = poll()) return *s;
    ::kill(static_cast<pid_t>(pid_), SIGTERM);
    if (auto s = wait(grace)) return *s;
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    int raw = 0;
    // SIGKILL can't be ignored, so this wait has no time limit; it is repeated only when a signal
    // interrupts it.
    while (::waitpid(static_cast<pid_t>(pid_), &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = decodeStatus(raw);
    return *status_;
}

std::string ChildProcess::output() const
{
    // A file that can't be opened gives an empty string. Errors sent to a file of their own are
    // not included, and text from earlier runs is, as the file is appended to.
    std::ifstream in(outputFile_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int runProgram(std::vector<std::string> argv, std::map<std::string, std::string> extraEnv,
               const std::string &outputFile, std::chrono::milliseconds timeout, ChildStreams streams)
{
    ChildProcess child(std::move(argv), std::move(extraEnv), outputFile, std::move(streams));
    if (auto s = child.wait(timeout)) return *s;
    // Stopped before its output is read, so that the message includes what it wrote while ending.
    child.stop();
    throw std::runtime_error("program did not end in time: " + child.output());
}

}  // namespace testsupport
