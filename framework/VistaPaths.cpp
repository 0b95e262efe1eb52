/*
 * Works out the per-user and common data folders from the environment, creates them when missing,
 * and keeps the command line for switch lookups. Reset fixes the two base folders and SetAppFolder
 * then creates the program's own folder under each, so a new Reset needs SetAppFolder again to
 * create them there.
 */
#include "framework/VistaPaths.h"

#include "framework/Log.h"
#include "framework/StrUtils.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Env(const char *name) {
    // getenv gives null for an unset variable, which std::string cannot take; unset and empty thus
    // look the same to callers.
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The folder, created when missing, without a trailing "/"; empty when it
// cannot be had (the program's files then end up relative to the current folder).
std::string SpecialFolder(std::string path) {
    if (path.empty()) return {};
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        fs::create_directories(path, ec);
        // Success is judged by the folder being there, not by the error code, so one created
        // meanwhile by another process counts too.
        if (!fs::is_directory(path, ec)) {
            framework::logError("No se puede crear la carpeta " + path);
            return {};
        }
    }
    return path;
}

std::string UserDataFolder() {
    std::string p = Env("ZELTORA_USER_DATA");
    if (!p.empty()) return p;
    p = Env("XDG_DATA_HOME");
    if (!p.empty() && p[0] == '/') return p;  // a relative value is to be ignored
    std::string home = Env("HOME");
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string CommonDataFolder() {
    std::string p = Env("ZELTORA_COMMON_DATA");
    return p.empty() ? "/var/lib" : p;
}

void EnsureFolder(const std::string &path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return;
    fs::create_directories(path, ec);
    if (ec) framework::logError("No se puede crear la carpeta " + path + ": " + ec.message());
}

std::vector<std::string> &Args() {
    static std::vector<std::string> args;
    return args;
}

}  // namespace

TVistaPaths::TVistaPaths() { Reset(); }

void TVistaPaths::Reset() {
    appData_ = SpecialFolder(UserDataFolder());
    commonAppData_ = SpecialFolder(CommonDataFolder());
}

void TVistaPaths::SetAppFolder(const std::string &folder) {
    AppFolder = folder;
    // No separator is added: "/var/lib" needs "/App" to give "/var/lib/App".
    EnsureFolder(appData_ + AppFolder);
    EnsureFolder(commonAppData_ + AppFolder);
}

TVistaPaths &GetVistaPaths() {
    static TVistaPaths *paths = new TVistaPaths;  // lives until the process ends
    return *paths;
}

void SetCommandLine(int argc, char **argv) {
    Args().clear();
    // Starts at 1 to leave out the program's name.
    for (int i = 1; i < argc; ++i) Args().emplace_back(argv[i]);
}

bool FindCmdLineSwitch(const std::string &name) {
    // One leading character is dropped and the whole rest compared: "-x" and "/x" match "x", while
    // "--x" does not.
    for (const std::string &a : Args())
        if (a.size() > 1 && (a[0] == '-' || a[0] == '/') && SameText(a.substr(1), name)) return true;
    return false;
}

const std::vector<std::string> &CommandLineArgs() { return Args(); }
