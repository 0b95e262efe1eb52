// A driver setup library for the tests of the data-source registration: it
// records every request it receives in the file named by ZEL_ODBC_RECORD and
// writes the data source as a real driver's setup does. ZEL_ODBC_REFUSE names
// a driver whose requests it refuses.
#include <odbcinst.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" BOOL INSTAPI ConfigDSN(HWND, WORD request, LPCSTR driver, LPCSTR attributes) {
    // The list is "key=value" strings, each ended by a NUL, with a NUL after the last.
    std::vector<std::string> pairs;
    for (const char *p = attributes; p && *p; p += std::strlen(p) + 1) pairs.emplace_back(p);

    if (const char *record = std::getenv("ZEL_ODBC_RECORD")) {
        if (FILE *f = std::fopen(record, "a")) {
            std::fprintf(f, "request=%d driver=%s\n", request, driver ? driver : "");
            for (const auto &pair : pairs) std::fprintf(f, "  %s\n", pair.c_str());
            std::fclose(f);
        }
    }
    const char *refuse = std::getenv("ZEL_ODBC_REFUSE");
    if (refuse && driver && std::strcmp(refuse, driver) == 0) return 0;

    std::string dsn;
    for (const auto &pair : pairs)
        if (pair.rfind("DSN=", 0) == 0) dsn = pair.substr(4);
    if (dsn.empty() || !SQLWriteDSNToIni(dsn.c_str(), driver)) return 0;
    for (const auto &pair : pairs) {
        auto eq = pair.find('=');
        if (eq == std::string::npos || pair.rfind("DSN=", 0) == 0) continue;
        SQLWritePrivateProfileString(dsn.c_str(), pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str(),
                                     "ODBC.INI");
    }
    return 1;
}
