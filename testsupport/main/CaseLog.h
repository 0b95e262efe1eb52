#pragma once
// What a batch of test cases leaves for each case's own ctest test: a file of
// the case's output that ends with its result line, in gtest's words.
#include <string>

namespace testsupport::caselog {

inline constexpr const char kPassed[] = "[       OK ] ";
inline constexpr const char kFailed[] = "[  FAILED  ] ";
inline constexpr const char kSkipped[] = "[  SKIPPED ] ";

// The ctest return code of a skipped case (SKIP_RETURN_CODE).
inline constexpr int kSkipCode = 77;

// "<folder>/<case>.log"; a parameterized case's "/" becomes "%2F". The ctest
// file that names these files (cmake/ZelTestsDiscover.cmake) does the same.
inline std::string logPath(const std::string &folder, const std::string &caseName)
{
    std::string file;
    for (char c : caseName) {
        if (c == '/') file += "%2F";
        else file += c;
    }
    return folder + "/" + file + ".log";
}

}  // namespace testsupport::caselog
