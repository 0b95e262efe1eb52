/*
 * Tells SQL code from quoted text and comments, and holds the small text helpers that go with it.
 * A scanner calls skipNonCode() at each position: the same index back means code there, a larger
 * one is where to go on.
 */
#include "db/SqlScan.h"

#include <cctype>

namespace db::detail {

// i must not be past the end of sql.
std::size_t skipNonCode(const std::string &sql, std::size_t i)
{
    const std::size_t n = sql.size();
    const char c = sql[i];
    if (c == '\'' || c == '"') {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (sql[j] == c) {
                // In 'it''s' the quotes at 3 and 4 are skipped as a pair and the one at 6 closes,
                // giving 7.
                if (j + 1 < n && sql[j + 1] == c) {  // a doubled quote stands for itself
                    ++j;
                    continue;
                }
                return j + 1;
            }
        }
        return n;
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
        const std::size_t e = sql.find('\n', i);
        return e == std::string::npos ? n : e + 1;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
        const std::size_t e = sql.find("*/", i + 2);
        return e == std::string::npos ? n : e + 2;
    }
    return i;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string &s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

}  // namespace db::detail
