/*
 * Stamps each message with the time and writes it to standard error and, when a path is set, to
 * the end of that file. One mutex covers the path and both outputs, so lines of different threads
 * do not mix.
 */
#include "framework/Log.h"

#include "db/DateTime.h"

#include <fstream>
#include <iostream>
#include <mutex>

namespace framework {
namespace {

std::mutex logMutex;  // the event alerter's thread may log too
std::string logPath;

void write(const char *level, const std::string &message) {
    std::string line = db::DateTime::now().format("dd/mm/yyyy hh:nn:ss") + " | " + level + message;
    std::lock_guard lock(logMutex);
    std::cerr << line << std::endl;
    if (!logPath.empty()) {
        // Opened anew for each line, so a new path counts from the next message.
        std::ofstream file(logPath, std::ios::app);
        if (file) file << line << '\n';
    }
}

}  // namespace

void setLogFile(const std::string &path) {
    std::lock_guard lock(logMutex);
    logPath = path;
}

void logError(const std::string &message) { write("ERROR: ", message); }
void logInfo(const std::string &message) { write("", message); }

}  // namespace framework
