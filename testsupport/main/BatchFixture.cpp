// The cases of batch_test.sh: each ends a way a case can end, so that the
// script sees what a batch (TestMain.cpp) records of it. The folder where the
// cases that meet leave their marks is $ZEL_BATCH_FIXTURE_DIR.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Leaves `mine` and waits a while for `other`: true when both ran at once.
bool Meet(const std::string &mine, const std::string &other)
{
    const char *dir = std::getenv("ZEL_BATCH_FIXTURE_DIR");
    if (!dir) return false;
    std::ofstream(std::string(dir) + "/" + mine) << "here\n";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (std::filesystem::exists(std::string(dir) + "/" + other)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

// Each passes only beside the other.
TEST(Together, First) { EXPECT_TRUE(Meet("first", "second")) << "ran alone"; }
TEST(Together, Second) { EXPECT_TRUE(Meet("second", "first")) << "ran alone"; }

TEST(Ends, Passing) {}
TEST(Ends, Failing) { FAIL() << "failed as it should"; }
TEST(Ends, Skipped) { GTEST_SKIP() << "skipped as it should"; }
TEST(Ends, Crashing) { std::abort(); }
TEST(Ends, Hanging) { std::this_thread::sleep_for(std::chrono::seconds(60)); }
// Passes, and its program ends badly afterwards.
TEST(Ends, ExitingBadlyAfterwards)
{
    std::atexit([] { ::_exit(3); });
}
