#pragma once
// The diagnostic log: errors that have nowhere else to go (a swallowed
// failure, a background error). Lines go to standard error and, once a file is
// set, to that file ("dd/mm/yyyy hh:nn:ss | message", errors marked "ERROR: ").
#include <string>

namespace framework {
void setLogFile(const std::string &path);  // empty: standard error only
void logError(const std::string &message);
void logInfo(const std::string &message);
}  // namespace framework
