// zel_case_result <case file> <test program> <case>
//
// The ctest test of one case that ran in a batch (see TestMain.cpp): prints
// what the case wrote and ends as the case did: 0 passed, 1 failed,
// caselog::kSkipCode skipped. A missing result, one older than the program or
// one without its result line is a failure that says why.
//
// zel_case_result --batch <list of cases> <results folder> <test program>
//
// The ctest test of a whole batch's outcome: fails, naming them, when any of
// the batch's cases did not pass. A batch's own test only runs the cases and
// passes whatever they did (its cases' tests need it to), so a selection that
// takes the batches and not their cases (`ctest -R '^framework'`) would
// otherwise report green over failed cases.
#include "testsupport/main/CaseLog.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace caselog = testsupport::caselog;

namespace {

bool startsWith(const std::string &line, const char *prefix)
{
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

enum class Verdict { Passed, Skipped, Failed };

struct Result {
    Verdict verdict = Verdict::Failed;
    std::string text;  // what the case wrote
    std::string why;   // why it counts as failed when its log does not say so
};

// What the case's log says of it.
Result readResult(const std::string &logFile, const std::string &program)
{
    Result result;
    struct stat logStat {}, programStat {};
    if (::stat(logFile.c_str(), &logStat) != 0) {
        result.why = "No result in " + logFile + ": the batch of " + program +
                     " that runs this case did not run or did not reach it (see that batch's ctest test).\n";
        return result;
    }
    std::ifstream in(logFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    result.text = text.str();

    const auto newer = [](const timespec &a, const timespec &b) {
        return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
    };
    if (::stat(program.c_str(), &programStat) == 0 && newer(programStat.st_mtim, logStat.st_mtim)) {
        result.why = "\nThis result is older than " + program + ": run its batch again.\n";
        return result;
    }
    bool found = false;
    for (std::string line; std::getline(text, line);) {
        if (startsWith(line, caselog::kPassed)) result.verdict = Verdict::Passed, found = true;
        else if (startsWith(line, caselog::kSkipped)) result.verdict = Verdict::Skipped, found = true;
        else if (startsWith(line, caselog::kFailed)) result.verdict = Verdict::Failed, found = true;
    }
    if (!found) {
        result.verdict = Verdict::Failed;
        result.why = "\nThe case has no result line: its batch stopped during it.\n";
    }
    return result;
}

int reportCase(const std::string &logFile, const std::string &program, const std::string &caseName)
{
    const Result result = readResult(logFile, program);
    std::cout << result.text << result.why << std::flush;
    switch (result.verdict) {
    case Verdict::Passed: return 0;
    case Verdict::Skipped: return caselog::kSkipCode;
    case Verdict::Failed: break;
    }
    std::cout << "To run the case alone: " << program << " --gtest_filter=" << caseName << "\n";
    return 1;
}

int reportBatch(const std::string &casesFile, const std::string &folder, const std::string &program)
{
    std::ifstream in(casesFile);
    if (!in) {
        std::cout << "Cannot read the list of cases " << casesFile << "\n";
        return 1;
    }
    std::vector<std::string> cases, failed;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        cases.push_back(line);
        if (readResult(caselog::logPath(folder, line), program).verdict == Verdict::Failed) failed.push_back(line);
    }
    if (failed.empty()) {
        std::cout << "Every case of this batch passed or was skipped (" << cases.size() << ").\n";
        return 0;
    }
    std::cout << failed.size() << " of the " << cases.size() << " cases of this batch failed:\n";
    for (const std::string &name : failed) std::cout << "  " << name << "\n";
    std::cout << "Each one's ctest test shows its output; to run one alone: " << program
              << " --gtest_filter=<case>\n";
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--batch") return reportBatch(argv[2], argv[3], argv[4]);
    if (argc != 4) {
        std::cerr << "usage: zel_case_result <case file> <test program> <case>\n"
                     "       zel_case_result --batch <list of cases> <results folder> <test program>\n";
        return 2;
    }
    return reportCase(argv[1], argv[2], argv[3]);
}
