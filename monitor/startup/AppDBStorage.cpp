/*
 * Turns typed getters and setters into single-row SQL on the CONFIG table. A typed read goes
 * through Read, which fetches the stored text, and then converts it strictly: text left over after
 * the number gives the caller's default. The setters turn their value into text for WriteString,
 * which shares Write with DeleteValue. Read and Write both call EnsureActive first, so the table
 * is checked on first use, and again after Close or a lost connection.
 */
#include "monitor/startup/AppDBStorage.h"

#include "db/Query.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

std::string Trimmed(const std::string &s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string Upper(std::string s)
{
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The whole trimmed text must be a number: "12x" fails although value may already hold 12, so
// callers look at the result first.
bool ParseInt(const std::string &text, int &value)
{
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    // from_chars takes a minus sign but no plus, so "+5" is read from the 5.
    const char *first = t.data() + (t[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), value);
    return ec == std::errc() && ptr == t.data() + t.size();
}

const char *const kRead = "SELECT OPTIONVALUE FROM CONFIG WHERE SECTION = :SECTION AND OPTIONNAME = :OPTIONNAME";

}  // namespace

TAppDBStorage::TAppDBStorage(db::Transaction &tr)
    : tr_(tr), reads_(tr.database(), db::TransactionOptions::ReadOnly())
{
}

void TAppDBStorage::SplitPath(const std::string &path, std::string &section, std::string &name)
{
    const std::size_t p = path.rfind('\\');
    if (p == std::string::npos) {
        section.clear();
        name = path;
        return;
    }
    section = path.substr(0, p);
    name = path.substr(p + 1);
    // Leading backslashes go from the section: "\A\B" gives section "A" and name "B".
    section.erase(0, section.find_first_not_of('\\'));
}

void TAppDBStorage::Open()
{
    db::ReadScope scope(reads_);
    db::Query q(reads_);
    q.sql().add(kRead);
    q.prepare();
    // Reached only when prepare did not throw, so after a failure the next access tries again.
    active_ = true;
}

void TAppDBStorage::EnsureActive()
{
    if (!active_ || !tr_.database().connected()) Open();
}

bool TAppDBStorage::Read(const std::string &path, std::string &value)
{
    EnsureActive();
    std::string section, name;
    SplitPath(path, section, name);
    // Declared before the query, so the query is destroyed first, while its transaction's scope
    // still stands.
    db::ReadScope scope(reads_);
    db::Query q(reads_);
    q.sql().add(kRead);
    q.param("SECTION").setString(section);
    q.param("OPTIONNAME").setString(name);
    q.open();
    // On a missing row or a NULL, value is left untouched.
    const bool found = !q.isEmpty() && !q.field("OPTIONVALUE").isNull();
    if (found) value = q.field("OPTIONVALUE").asString();
    q.close();
    return found;
}

bool TAppDBStorage::ValueStored(const std::string &path)
{
    std::string v;
    return Read(path, v);
}

std::string TAppDBStorage::ReadString(const std::string &path, const std::string &def)
{
    std::string v;
    return Read(path, v) ? v : def;
}

int TAppDBStorage::ReadInteger(const std::string &path, int def)
{
    std::string v;
    int n;
    return Read(path, v) && ParseInt(v, n) ? n : def;
}

double TAppDBStorage::ReadFloat(const std::string &path, double def)
{
    std::string v;
    if (!Read(path, v)) return def;
    std::string t = Trimmed(v);
    // "3,5" becomes "3.5"; "1.234,5" becomes "1.234.5", which does not convert in full and gives
    // the default.
    std::replace(t.begin(), t.end(), ',', '.');
    if (t.empty()) return def;
    double d;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    return ec == std::errc() && ptr == t.data() + t.size() ? d : def;
}

bool TAppDBStorage::ReadBoolean(const std::string &path, bool def)
{
    std::string v;
    if (!Read(path, v)) return def;
    const std::string t = Upper(Trimmed(v));
    // Words are tried before numbers, and both sides are uppercased because the lists are public
    // and can be changed. "0" is false, "-1" is true, and "maybe" gives the default.
    for (const auto &s : TrueValues)
        if (t == Upper(s)) return true;
    for (const auto &s : FalseValues)
        if (t == Upper(s)) return false;
    int n;
    return ParseInt(t, n) ? n != 0 : def;
}

// A null value means that the SQL has no OPTIONVALUE parameter to bind.
void TAppDBStorage::Write(const std::string &path, const char *sql, const std::string *value)
{
    EnsureActive();
    std::string section, name;
    SplitPath(path, section, name);
    try {
        db::Statement s(tr_);
        s.sql().setText(sql);
        s.param("SECTION").setString(section);
        s.param("OPTIONNAME").setString(name);
        if (value) s.param("OPTIONVALUE").setString(*value);
        s.execute();
        s.close();
        // Inside the try, so a failing commit is rolled back too. Work already pending on the
        // caller's transaction is committed with this write.
        tr_.commit();
    } catch (...) {
        if (tr_.inTransaction()) {
            // A db::Error from the rollback is swallowed so that the caller gets the write's own
            // error.
            try {
                tr_.rollback();
            } catch (const db::Error &) {
            }
        }
        throw;
    }
}

void TAppDBStorage::WriteString(const std::string &path, const std::string &value)
{
    Write(path,
          "UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE)\n"
          "VALUES (:SECTION, :OPTIONNAME, :OPTIONVALUE) MATCHING (SECTION, OPTIONNAME)",
          &value);
}

void TAppDBStorage::WriteInteger(const std::string &path, int value)
{
    WriteString(path, std::to_string(value));
}

void TAppDBStorage::WriteFloat(const std::string &path, double value)
{
    char buf[64];
    // Writes the shortest text that reads back as the same double, with a point whatever the
    // locale.
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    WriteString(path, std::string(buf, ec == std::errc() ? ptr : buf));
}

void TAppDBStorage::WriteBoolean(const std::string &path, bool value)
{
    // at(0) throws if the list has been emptied.
    WriteString(path, value ? TrueValues.at(0) : FalseValues.at(0));
}

void TAppDBStorage::DeleteValue(const std::string &path)
{
    Write(path, "DELETE FROM CONFIG WHERE SECTION = :SECTION AND OPTIONNAME = :OPTIONNAME", nullptr);
}
