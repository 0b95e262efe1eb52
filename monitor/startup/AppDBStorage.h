#pragma once
// Key-value settings kept in a CONFIG table (SECTION, OPTIONNAME, OPTIONVALUE),
// shared with the suite's other programs.
//
// A value path "Seguridad\UsarIdPIN" names the row whose SECTION is the part
// before the last backslash and whose OPTIONNAME is the rest. Values are
// stored as text: booleans as "TRUE"/"FALSE" (read also "YES", "Y", "NO",
// "N" in any case, or a number), numbers with a fraction in C notation
// (read with "." or ","). A missing row, a NULL value or a value that does
// not convert reads as the caller's default.
//
// The storage reopens its table before every read, so a read after the
// connection was closed and opened again works. Each read runs in a read-only,
// read-committed transaction of its own that ends with it; each write is one
// transaction of the storage's transaction object, committed at once (rolled
// back when it fails). Neither leaves a transaction open.
#include "db/Transaction.h"

#include <string>
#include <vector>

class TAppDBStorage {
public:
    // tr: the transaction of the writes; the reads run on its connection.
    explicit TAppDBStorage(db::Transaction &tr);

    // Makes the table active: its queries are checked against the database
    // (a database without CONFIG fails here). Throws db::Error.
    void Open();
    void Close() { active_ = false; }
    bool Active() const { return active_; }

    std::string ReadString(const std::string &path, const std::string &def = "");
    int ReadInteger(const std::string &path, int def = 0);
    double ReadFloat(const std::string &path, double def = 0.0);
    bool ReadBoolean(const std::string &path, bool def = false);
    bool ValueStored(const std::string &path);

    void WriteString(const std::string &path, const std::string &value);
    void WriteInteger(const std::string &path, int value);
    void WriteFloat(const std::string &path, double value);
    void WriteBoolean(const std::string &path, bool value);
    void DeleteValue(const std::string &path);

    // Accepted texts for booleans; the first of each is the one written.
    std::vector<std::string> TrueValues{"TRUE", "YES", "Y"};
    std::vector<std::string> FalseValues{"FALSE", "NO", "N"};

    // "A\B\C" → section "A\B", name "C"; without a backslash the section is empty.
    static void SplitPath(const std::string &path, std::string &section, std::string &name);

private:
    // The stored text, or nothing for a missing row or a NULL value.
    bool Read(const std::string &path, std::string &value);
    void Write(const std::string &path, const char *sql, const std::string *value);
    void EnsureActive();
    db::Transaction &tr_;
    db::Transaction reads_;
    bool active_ = false;
};
