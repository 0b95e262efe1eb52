#pragma once
// What the fuzz targets share. A target defines LLVMFuzzerTestOneInput; it is
// linked with libFuzzer in the clang build (scripts/fuzz) and with FuzzMain.cpp
// otherwise. The target catches the errors its parser documents for bad input;
// anything else that escapes, or a failed FUZZ_CHECK, is a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                                         \
    do {                                                                                              \
        if (!(condition)) {                                                                           \
            std::fprintf(stderr, "%s:%d: FUZZ_CHECK failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                             \
        }                                                                                             \
    } while (false)

namespace fuzz {

inline std::string Text(const std::uint8_t *data, std::size_t size)
{
    return std::string(reinterpret_cast<const char *>(data), size);
}

// A file of this process's own that holds the input, for parsers that read
// files: written afresh for every input, removed with its folder at exit. It
// lives in memory (/dev/shm) where there is one: writers that sync their
// files would otherwise spend the run waiting for the disk.
class InputFile {
public:
    explicit InputFile(const std::string &name)
    {
        const char *tmp = std::getenv("TMPDIR");
        const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp";
        dir_ = std::filesystem::path(base) / ("zel-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / name).string();
    }
    ~InputFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string &Write(const std::uint8_t *data, std::size_t size)
    {
        for (const auto &e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char *>(data),
                                                    static_cast<std::streamsize>(size));
        return path_;
    }
    std::string Folder() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
    std::string path_;
};

// Keeps std::cerr quiet while it lives: parsers that log every damaged file
// would drown the driver's report.
class QuietLog {
public:
    QuietLog() : old_(std::cerr.rdbuf(&null_)) {}
    ~QuietLog() { std::cerr.rdbuf(old_); }

private:
    struct Null : std::streambuf {
        int overflow(int c) override { return c; }
    } null_;
    std::streambuf *old_;
};

}  // namespace fuzz
