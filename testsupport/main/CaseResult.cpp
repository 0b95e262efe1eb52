// zel_case_result <case file> <test program> <case>
//
// The ctest test of one case that ran in a batch (see TestMain.cpp): prints
// what the case wrote and ends as the case did: 0 passed, 1 failed,
// caselog::kSkipCode skipped. A missing result, one older than the program or
// one without its result line is a failure that says why.
#include "testsupport/main/CaseLog.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace caselog = testsupport::caselog;

namespace {

bool startsWith(const std::string &line, const char *prefix)
{
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: zel_case_result <case file> <test program> <case>\n";
        return 2;
    }
    const std::string logFile = argv[1];
    const std::string program = argv[2];
    const std::string caseName = argv[3];
    const std::string alone = "To run the case alone: " + program + " --gtest_filter=" + caseName + "\n";
    struct stat logStat {}, programStat {};
    if (::stat(logFile.c_str(), &logStat) != 0) {
        std::cout << "No result in " << logFile << ": the batch of " << program
                  << " that runs this case did not run or did not reach it (see that batch's ctest test).\n"
                  << alone;
        return 1;
    }
    std::ifstream in(logFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::cout << text.str() << std::flush;

    const auto newer = [](const timespec &a, const timespec &b) {
        return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
    };
    if (::stat(program.c_str(), &programStat) == 0 && newer(programStat.st_mtim, logStat.st_mtim)) {
        std::cout << "\nThis result is older than " << program << ": run its batch again.\n" << alone;
        return 1;
    }
    int verdict = -1;
    for (std::string line; std::getline(text, line);) {
        if (startsWith(line, caselog::kPassed)) verdict = 0;
        else if (startsWith(line, caselog::kSkipped)) verdict = caselog::kSkipCode;
        else if (startsWith(line, caselog::kFailed)) verdict = 1;
    }
    if (verdict < 0) std::cout << "\nThe case has no result line: its batch stopped during it.\n";
    if (verdict < 0 || verdict == 1) {
        std::cout << alone;
        return 1;
    }
    return verdict;
}
