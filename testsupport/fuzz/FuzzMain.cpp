// The driver of a fuzz target when it is built without libFuzzer (g++): the
// seed inputs first, then inputs made from them by random mutation, for a
// bounded time or number of runs. So every parser's fuzz target also runs as
// an ordinary test of a few seconds. It has no coverage guidance: that is what
// the clang build with libFuzzer is for (scripts/fuzz).
//
//   <target> [-max_total_time=S] [-runs=N] [-seed=N] [-timeout=S] [-max_len=N] DIR|FILE...
//
// The flags are libFuzzer's. Folders hold seed inputs; with files only, each
// is run once and nothing else (to replay a crash). An input that crashes the
// target (a fatal signal, a stack overflow, an exception that escapes) or runs
// longer than the timeout is written to "crash-<hash>" or "timeout-<hash>" in
// the working folder, and the program fails.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// What the crash and hang reports read: the input being run.
const std::uint8_t *g_data = nullptr;
std::size_t g_size = 0;
std::atomic<long long> g_startedNs{0};  // 0 between inputs

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Writes the current input to "<prefix>-<hash>" with async-signal-safe calls only.
void saveCurrentInput(const char *prefix)
{
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (std::size_t i = 0; i < g_size; ++i) h = (h ^ g_data[i]) * 1099511628211ull;
    char name[64];
    std::size_t n = 0;
    for (const char *p = prefix; *p && n < 40; ++p) name[n++] = *p;
    name[n++] = '-';
    for (int shift = 60; shift >= 0; shift -= 4) name[n++] = "0123456789abcdef"[(h >> shift) & 0xF];
    name[n] = '\0';
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        std::size_t done = 0;
        while (done < g_size) {
            const ssize_t w = ::write(fd, g_data + done, g_size - done);
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        ::close(fd);
    }
    const char *lead = "\nfuzz: the input was written to ";
    [[maybe_unused]] ssize_t ignored = ::write(2, lead, std::strlen(lead));
    ignored = ::write(2, name, n);
    ignored = ::write(2, "\n", 1);
}

void onFatalSignal(int sig)
{
    const char *what = "\nfuzz: the target crashed (fatal signal)";
    [[maybe_unused]] ssize_t ignored = ::write(2, what, std::strlen(what));
    saveCurrentInput("crash");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installCrashHandlers()
{
    // An alternate stack, so that a stack overflow is reported too.
    static std::vector<char> altStack(1 << 16);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sa.sa_flags = SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &sa, nullptr);
}

void startHangWatch(double timeoutSeconds)
{
    const long long limitNs = static_cast<long long>(timeoutSeconds * 1e9);
    std::thread([limitNs] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long long started = g_startedNs.load();
            if (started != 0 && nowNs() - started > limitNs) {
                std::cerr << "\nfuzz: one input ran longer than " << limitNs / 1000000000.0 << " s";
                saveCurrentInput("timeout");
                std::_Exit(70);
            }
        }
    }).detach();
}

void runOne(const Input &input)
{
    g_data = input.data();
    g_size = input.size();
    g_startedNs = nowNs();
    LLVMFuzzerTestOneInput(input.data(), input.size());
    g_startedNs = 0;
}

Input readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Input(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// libFuzzer's kinds of mutation that need no coverage: bytes changed, inserted,
// erased, copied within the input or from another one, numbers made extreme,
// and one short piece repeated many times (deep nesting, long lines).
class Mutator {
public:
    Mutator(unsigned seed, std::size_t maxLen) : rng_(seed), maxLen_(maxLen) {}

    Input mutate(const Input &base, const std::vector<Input> &pool)
    {
        Input x = base;
        const int steps = 1 + static_cast<int>(below(4));
        for (int i = 0; i < steps; ++i) step(x, pool);
        if (x.size() > maxLen_) x.resize(maxLen_);
        return x;
    }

    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

private:
    std::uint8_t byte()
    {
        static const std::uint8_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, '\n', '\r', ' ', '"', '\'', '<', '>', '/',
                                                   '=', '[', ']', '\\', ',', ';', '&', '%', '$', '.', '-', '0', '9'};
        return below(2) ? interesting[below(sizeof interesting)] : static_cast<std::uint8_t>(below(256));
    }

    void step(Input &x, const std::vector<Input> &pool)
    {
        const std::size_t n = x.size();
        switch (below(10)) {
        case 0:  // erase a range
            if (n) {
                const std::size_t at = below(n), len = 1 + below(std::min<std::size_t>(n - at, 16));
                x.erase(x.begin() + static_cast<long>(at), x.begin() + static_cast<long>(at + len));
            }
            break;
        case 1:  // insert bytes
            x.insert(x.begin() + static_cast<long>(below(n + 1)), 1 + below(4), byte());
            break;
        case 2:  // change a byte
            if (n) x[below(n)] = byte();
            break;
        case 3:  // flip a bit
            if (n) x[below(n)] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 4:  // swap two bytes
            if (n > 1) std::swap(x[below(n)], x[below(n)]);
            break;
        case 5: {  // copy a piece of this input elsewhere in it
            if (!n) break;
            const std::size_t from = below(n), len = 1 + below(std::min<std::size_t>(n - from, 64));
            const Input piece(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(from + len));
            x.insert(x.begin() + static_cast<long>(below(n + 1)), piece.begin(), piece.end());
            break;
        }
        case 6: {  // insert a piece of another input (libFuzzer's dictionary, roughly)
            const Input &other = pool[below(pool.size())];
            if (other.empty()) break;
            const std::size_t from = below(other.size()), len = 1 + below(std::min<std::size_t>(other.size() - from, 64));
            x.insert(x.begin() + static_cast<long>(below(n + 1)), other.begin() + static_cast<long>(from),
                     other.begin() + static_cast<long>(from + len));
            break;
        }
        case 7: {  // cross over: this input's start, another's end
            const Input &other = pool[below(pool.size())];
            x.resize(below(n + 1));
            if (!other.empty()) x.insert(x.end(), other.begin() + static_cast<long>(below(other.size())), other.end());
            break;
        }
        case 8: {  // a number made extreme
            static const char *numbers[] = {"0", "-1", "2147483647", "-2147483648", "4294967296", "65535",
                                            "99999999999999999999", "1e308", "0x7FFFFFFF", "$FFFFFFFF", "-0", "NaN"};
            const std::string num = numbers[below(std::size(numbers))];
            std::size_t at = below(n + 1), end = at;
            while (at > 0 && std::isdigit(x[at - 1])) --at;
            while (end < n && std::isdigit(x[end])) ++end;
            x.erase(x.begin() + static_cast<long>(at), x.begin() + static_cast<long>(end));
            x.insert(x.begin() + static_cast<long>(at), num.begin(), num.end());
            break;
        }
        default: {  // a short piece repeated many times
            if (!n) break;
            const std::size_t from = below(n), len = 1 + below(std::min<std::size_t>(n - from, 12));
            const Input piece(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(from + len));
            const std::size_t times = 2 + below(std::max<std::size_t>(2, maxLen_ / len));
            Input repeated;
            for (std::size_t i = 0; i < times && repeated.size() < maxLen_; ++i)
                repeated.insert(repeated.end(), piece.begin(), piece.end());
            x.insert(x.begin() + static_cast<long>(from), repeated.begin(), repeated.end());
            break;
        }
        }
    }

    std::mt19937_64 rng_;
    std::size_t maxLen_;
};

bool flag(const std::string &arg, const char *name, double &value)
{
    const std::string prefix = std::string("-") + name + "=";
    if (arg.rfind(prefix, 0) != 0) return false;
    value = std::strtod(arg.c_str() + prefix.size(), nullptr);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    double maxTime = 0, runs = -1, seed = -1, timeout = 10, maxLen = 4096;
    std::vector<std::filesystem::path> dirs, files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (flag(a, "max_total_time", maxTime) || flag(a, "runs", runs) || flag(a, "seed", seed) ||
            flag(a, "timeout", timeout) || flag(a, "max_len", maxLen))
            continue;
        if (!a.empty() && a[0] == '-') {
            std::cerr << "fuzz: flag not known here: " << a << "\n";
            continue;
        }
        (std::filesystem::is_directory(a) ? dirs : files).push_back(a);
    }
    installCrashHandlers();
    startHangWatch(timeout);

    if (dirs.empty() && !files.empty()) {
        for (const auto &f : files) {
            std::cerr << "fuzz: running " << f.string() << "\n";
            runOne(readFile(f));
        }
        std::cerr << "fuzz: " << files.size() << " inputs ran without a crash\n";
        return 0;
    }

    std::vector<Input> pool;
    for (const auto &d : dirs)
        for (const auto &e : std::filesystem::directory_iterator(d))
            if (e.is_regular_file()) pool.push_back(readFile(e.path()));
    for (const auto &f : files) pool.push_back(readFile(f));
    const std::size_t seeds = pool.size();
    if (pool.empty()) pool.emplace_back();
    // As libFuzzer: inputs as long as the longest seed at least.
    for (const Input &in : pool) maxLen = std::max(maxLen, static_cast<double>(in.size()));

    const unsigned seedValue = seed >= 0 ? static_cast<unsigned>(seed) : std::random_device{}();
    std::cerr << "fuzz: seed " << seedValue << ", " << seeds << " seed inputs\n";
    const auto start = Clock::now();
    long long count = 0;
    for (const Input &in : pool) {
        runOne(in);
        ++count;
    }
    // Without a limit, a short run: this driver is a test, not a campaign.
    if (maxTime <= 0 && runs < 0) maxTime = 3;
    Mutator mutator(seedValue, static_cast<std::size_t>(maxLen));
    const std::size_t poolLimit = seeds + 256;
    while ((runs < 0 || count < static_cast<long long>(runs)) &&
           (maxTime <= 0 || Clock::now() - start < std::chrono::duration<double>(maxTime))) {
        Input x = mutator.mutate(pool[mutator.below(pool.size())], pool);
        runOne(x);
        ++count;
        // Some mutants become bases themselves, so changes add up.
        if (mutator.below(8) == 0) {
            if (pool.size() < poolLimit) pool.push_back(std::move(x));
            else pool[seeds + mutator.below(poolLimit - seeds)] = std::move(x);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::cerr << "fuzz: Done " << count << " runs in " << seconds << " s: no crash, no input over " << timeout
              << " s\n";
    return 0;
}
