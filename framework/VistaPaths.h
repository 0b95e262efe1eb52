#pragma once
// The special folders and the program's own subfolder under them.
//
// On Linux the per-user folder is the XDG data home ($XDG_DATA_HOME, else
// ~/.local/share) and the all-users folder is /var/lib. ZELTORA_USER_DATA and
// ZELTORA_COMMON_DATA override them (tests and the demo use folders of their own).
// Each is created when missing; one that cannot be had is the empty text.
// Paths use "/" throughout: special folder + AppFolder + "/" + file name.
#include <string>
#include <vector>

class TVistaPaths {
public:
    TVistaPaths();

    // Both empty until the program sets them, to kMakerFolder + "/" + kProgramKey
    // ("/Tolvar Roruverizoz/Zeltora"): relative, with a leading "/" and no trailing one.
    std::string AppFolder;
    std::string AppFolder2;

    void SetAppFolder(const std::string &folder);  // creates it under both special folders
    void SetAppFolder2(const std::string &folder) { AppFolder2 = folder; }
    const std::string &AppDataPath() const { return appData_; }
    const std::string &CommonAppDataPath() const { return commonAppData_; }

    // Convenience: CommonAppDataPath() + AppFolder + "/" + name, and the per-user one.
    std::string CommonFile(const std::string &name) const { return commonAppData_ + AppFolder + "/" + name; }
    std::string UserFile(const std::string &name) const { return appData_ + AppFolder + "/" + name; }

    // Looks the special folders up again (tests that change the environment);
    // the program looks them up once, at construction.
    void Reset();

private:
    std::string appData_, commonAppData_;
};

constexpr const char *kMakerFolder = "/Tolvar Roruverizoz";
constexpr const char *kProgramKey = "Zeltora";

TVistaPaths &GetVistaPaths();

// Whether the command line holds the switch (an argument of "-" or "/" and the
// letters, any case). The program stores its arguments at start.
void SetCommandLine(int argc, char **argv);
bool FindCmdLineSwitch(const std::string &name);
// The arguments after the program's name.
const std::vector<std::string> &CommandLineArgs();
