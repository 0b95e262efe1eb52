#pragma once
// Shared by the report tests: a private all-users folder for the program's
// files, the source folder, and the folder where tests leave pictures for a
// person to look at.
#include "framework/VistaPaths.h"
#include "testsupport/TestDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace reportstest {

// Points the special folders at a temporary folder for the fixture's lifetime.
class ProgramFolders {
public:
    ProgramFolders() {
        setenv("ZELTORA_COMMON_DATA", (dir_.path() + "/common").c_str(), 1);
        setenv("ZELTORA_USER_DATA", (dir_.path() + "/user").c_str(), 1);
        GetVistaPaths().Reset();
        GetVistaPaths().SetAppFolder(std::string(kMakerFolder) + "/" + kProgramKey);
    }
    ~ProgramFolders() {
        unsetenv("ZELTORA_COMMON_DATA");
        unsetenv("ZELTORA_USER_DATA");
        GetVistaPaths().Reset();
    }
    std::string common(const std::string &name) const { return GetVistaPaths().CommonFile(name); }
    const testsupport::TempDir &dir() const { return dir_; }

private:
    testsupport::TempDir dir_;
};

inline std::string sourceDir() {
    if (const char *s = std::getenv("ZEL_SOURCE_DIR")) return s;
    return ZEL_SOURCE_DIR_DEFAULT;
}

// Pictures written for a person to look at.
inline std::string artifactDir() {
    std::string dir = std::getenv("ZEL_ARTIFACT_DIR") ? std::getenv("ZEL_ARTIFACT_DIR")
                                                      : (std::filesystem::temp_directory_path() / "zeltora-artifacts").string();
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

inline void writeFile(const std::string &path, const std::string &text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace reportstest
