#pragma once
// Another program started by a test (a Firebird server, isql-fb, this test
// program again in a child role), with its output in a file. The destructor
// stops a child that is still running (SIGTERM, then SIGKILL), and the child
// gets SIGTERM when the thread that started it ends, so a crashed or killed
// test leaves no server behind: start children from the test's own thread.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Where a child reads and what it writes besides its output file.
struct ChildStreams {
    std::string input = "/dev/null";  // the file its stdin reads
    std::string errors;               // the file its stderr goes to (appended); empty: the output file
};

class ChildProcess {
public:
    // Starts argv[0] (searched in PATH when it has no slash) with the current
    // environment plus extraEnv; stdout and stderr go to outputFile (appended),
    // stdin reads /dev/null, unless `streams` says otherwise. Throws
    // std::runtime_error when it cannot start.
    ChildProcess(std::vector<std::string> argv, std::map<std::string, std::string> extraEnv,
                 std::string outputFile, ChildStreams streams = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    long pid() const { return pid_; }
    // The exit status once the child has ended: the exit code, or 128 + signal.
    std::optional<int> poll();
    // Waits at most timeout; nothing when the child is still running then.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // SIGTERM, up to grace for the child to end, then SIGKILL; returns the status.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    std::string output() const;  // what the child wrote so far

private:
    long pid_ = 0;
    std::optional<int> status_;
    std::string outputFile_;
};

// Runs a program to its end (at most timeout, then it is killed) and returns
// its exit status; its output goes to outputFile.
int runProgram(std::vector<std::string> argv, std::map<std::string, std::string> extraEnv,
               const std::string &outputFile, std::chrono::milliseconds timeout = std::chrono::seconds(60),
               ChildStreams streams = {});

// The path of a program: PATH search, then the given fallbacks; empty when absent.
std::string findProgram(const std::string &name, const std::vector<std::string> &fallbacks = {});

// isql-fb (or ZELTORA_ISQL); throws std::runtime_error when it is not installed.
std::string isqlProgram();

}  // namespace testsupport
