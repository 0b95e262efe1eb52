/*
 * Keeps an INI file in memory as sections of entries and writes it back with the lines nobody
 * changed just as they were read. Loading turns the bytes into UTF-8 and splits them into lines;
 * the read methods search that memory, and the write methods change only it until save(). A save
 * goes to a temporary file that then replaces the real one. Programs that share a file should
 * change it through update(), which locks, reads afresh, applies the change and saves.
 */
#include "framework/IniFile.h"

#include "framework/StrUtils.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace framework {
namespace {

// Texts of different byte length never match. The first pair of bytes that tolower cannot make
// equal hands both whole texts to SameText, so the common case is settled without it.
bool Equal(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && std::tolower(x) != std::tolower(y)) return SameText(a, b);
    }
    return true;
}

bool ValidUtf8(const std::string &s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks bytes that cannot start
        // a character.
        int extra = c < 0x80 ? 0 : (c >= 0xC2 && c < 0xE0) ? 1 : (c >= 0xE0 && c < 0xF0) ? 2 : (c >= 0xF0 && c < 0xF5) ? 3 : -1;
        // Refuses a character cut off by the end of the text; for a single byte the test can never
        // hold.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Windows-1252 to UTF-8 (the ANSI code page of the Windows machines that wrote these files).
std::string FromWindows1252(const std::string &s) {
    // Only 0x80 to 0x9F differ from Unicode, so the table covers just those: 0x80 becomes 0x20AC,
    // the euro sign. Other bytes are already their own code point.
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c);
    }
    return out;
}

std::string FromUtf16(const std::string &s, bool bigEndian) {
    std::string out;
    // Takes two bytes at a time; an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        auto unit = [&](std::size_t k) {
            unsigned char a = static_cast<unsigned char>(s[k]), b = static_cast<unsigned char>(s[k + 1]);
            return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
        };
        char32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < s.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // A surrogate pair makes one character: D83D and DE00 give 0x10000 + 0xF400 +
                // 0x200 = 0x1F600. The second unit is skipped with it.
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

// A byte order mark decides first. Without one, text that is valid UTF-8 stays as it is, and the
// rest is taken as Windows-1252: an 'ñ' there is the byte F1, which followed by a plain letter is
// not valid UTF-8.
std::string ToUtf8(const std::string &raw) {
    if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) return raw.substr(3);
    if (raw.size() >= 2 && raw[0] == '\xFF' && raw[1] == '\xFE') return FromUtf16(raw.substr(2), false);
    if (raw.size() >= 2 && raw[0] == '\xFE' && raw[1] == '\xFF') return FromUtf16(raw.substr(2), true);
    return ValidUtf8(raw) ? raw : FromWindows1252(raw);
}

}  // namespace

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) { reload(); }

// The error_code form makes a path that cannot be examined count as absent instead of throwing.
bool IniFile::exists() const {
    std::error_code ec;
    return !fileName_.empty() && fs::is_regular_file(fileName_, ec);
}

// Drops changes not yet saved. When the file is absent the object is left empty, without even the
// nameless first section.
void IniFile::reload() {
    sections_.clear();
    if (!exists()) return;
    std::ifstream in(fileName_, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    parse(ToUtf8(ss.str()));
}

void IniFile::parse(const std::string &text) {
    sections_.clear();
    sections_.push_back(Section{});  // lines before the first section
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Accepts both line endings; text() writes "\r\n" for all lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = TrimLeft(line);
        if (!t.empty() && t[0] == '[') {
            std::size_t close = t.find(']');
            // Without a closing bracket the rest of the line is the name. Only the name is kept,
            // so anything after the bracket is not written back.
            std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            sections_.push_back(Section{name, {}});
            continue;
        }
        Entry e;
        // The line is kept as read, so comments and the spacing around '=' survive a save.
        e.line = line;
        std::size_t eq = t.find('=');
        // Comments, lines without '=' and lines that begin with it get no key, and the searches
        // pass over them. Only the first '=' divides: "a=b=c" is key "a" with value "b=c".
        if (!t.empty() && t[0] != ';' && eq != std::string::npos && eq > 0) {
            e.key = Trim(t.substr(0, eq));
            e.value = Trim(t.substr(eq + 1));
        }
        if (e.line.empty()) e.line = "\r";  // a blank line: kept, never rewritten
        sections_.back().entries.push_back(std::move(e));
    }
}

// An entry whose line is empty is one that writeString made or changed, and is built from key and
// value; "\r" stands for a blank line. The first section has no name and so no heading.
std::string IniFile::text() const {
    std::string out;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section &sec = sections_[s];
        if (s > 0 || !sec.name.empty()) out += "[" + sec.name + "]\r\n";
        for (const Entry &e : sec.entries) {
            if (e.line == "\r")
                out += "\r\n";
            else if (!e.line.empty())
                out += e.line + "\r\n";
            else
                out += e.key + "=" + e.value + "\r\n";
        }
    }
    return out;
}

void IniFile::save() const { saveAs(fileName_); }

void IniFile::saveAs(const std::string &fileName) const {
    if (fileName.empty()) throw std::runtime_error("IniFile: no file name");
    fs::path p(fileName);
    std::error_code ec;
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    const auto fail = [&](const std::string &why) {
        return std::runtime_error("No se puede escribir el fichero " + fileName + ": " + why);
    };
    // The temporary file lies in the same directory because rename() cannot cross file systems. A
    // reader finds either the old contents or the new, never half of them.
    std::string temp = fileName + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw fail(std::strerror(errno));
    const std::string t = text();
    // A file that is there keeps its mode (one made readable by its owner
    // alone, for a password in it, stays so); a new one gets kFileMode.
    mode_t mode = kFileMode;
    struct stat was {};
    if (::stat(fileName.c_str(), &was) == 0) mode = was.st_mode & 07777;
    // mkostemp creates the file for its owner alone, so the mode has to be set explicitly.
    bool ok = ::fchmod(fd, mode) == 0;
    for (std::size_t done = 0; ok && done < t.size();) {
        const ssize_t n = ::write(fd, t.data() + done, t.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the data; the loop goes on from done.
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that after a crash the name does not point to contents that
    // never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // Saved now because close() may change errno.
    const int error = errno;
    // close() stands first in the expression so that it runs after a failure too.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), fileName.c_str()) != 0) {
        // If ok still holds, it was the rename that failed and errno is its own; otherwise the
        // earlier error counts.
        const std::string why = std::strerror(ok ? errno : error);
        ::unlink(temp.c_str());
        throw fail(why);
    }
}

namespace {

// An exclusive lock on "<file>.lock" for the lifetime of the object. The lock
// file is never removed: removing it would let two programs lock two files.
class FileLock {
public:
    // The lock is on a separate file because saveAs replaces the INI file: a lock on that one
    // would stay with the replaced file, and the next program would lock the new one.
    explicit FileLock(const std::string &fileName) {
        const std::string name = fileName + ".lock";
        fs::path p(name);
        std::error_code ec;
        if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, IniFile::kFileMode);
        int error = errno;
        if (fd_ >= 0) {
            ::fchmod(fd_, IniFile::kFileMode);  // only the owner can; another user's file keeps its mode
        } else {
            // Made by another user of the group: reading is enough to lock it.
            fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            // Not there at all: why it could not be made is what counts.
            if (fd_ < 0 && errno != ENOENT) error = errno;
        }
        if (fd_ < 0) throw std::runtime_error("No se puede bloquear el fichero " + fileName + ": " + std::strerror(error));
        // Waits until the holder lets go; a signal only restarts the wait.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            // The descriptor is closed by hand here, as the destructor does not run when a
            // constructor throws, and errno is kept before that.
            const int error = errno;
            ::close(fd_);
            throw std::runtime_error("No se puede bloquear el fichero " + fileName + ": " + std::strerror(error));
        }
    }
    ~FileLock() { ::close(fd_); }  // closing releases the lock
    // A copy would close the same descriptor twice.
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int fd_ = -1;
};

}  // namespace

// The lock comes before reload(), so no other update() can slip in between reading and saving.
// Changes made in memory earlier are lost, and if change throws, nothing is saved. change must not
// call update() on the same file: the second lock would wait for the first for ever.
void IniFile::update(const std::function<void(IniFile &)> &change) {
    if (fileName_.empty()) throw std::runtime_error("IniFile: no file name");
    FileLock lock(fileName_);
    reload();
    change(*this);
    save();
}

// Starts at 1, as index 0 holds the lines before the first heading. The first of several equal
// names wins. The pointer is good only until sections_ grows or shrinks.
IniFile::Section *IniFile::findSection(const std::string &name) {
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (Equal(sections_[i].name, name)) return &sections_[i];
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const std::string &name) const {
    return const_cast<IniFile *>(this)->findSection(name);
}

const IniFile::Entry *IniFile::findEntry(const std::string &section, const std::string &key) const {
    const Section *s = findSection(section);
    // Comments and blank lines have an empty key, so an empty key must not be searched for.
    if (!s || key.empty()) return nullptr;
    for (const Entry &e : s->entries)
        if (!e.key.empty() && Equal(e.key, key)) return &e;
    return nullptr;
}

// Tells a missing key (no value) from a key with nothing after the '=' (an empty string);
// readString gives its default only for the first.
std::optional<std::string> IniFile::value(const std::string &section, const std::string &key) const {
    const Entry *e = findEntry(section, key);
    return e ? std::optional<std::string>(e->value) : std::nullopt;
}

std::string IniFile::readString(const std::string &section, const std::string &key, const std::string &def) const {
    return value(section, key).value_or(def);
}

int IniFile::readInteger(const std::string &section, const std::string &key, int def) const {
    auto v = value(section, key);
    return v ? StrToIntDef(*v, def) : def;
}

bool IniFile::readBool(const std::string &section, const std::string &key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const std::string &section, const std::string &key, double def) const {
    auto v = value(section, key);
    return v ? StrToFloatDef(*v, def) : def;
}

// Changes the first matching key or adds one, in memory only.
void IniFile::writeString(const std::string &section, const std::string &key, const std::string &value) {
    // After clear() or a missing file the nameless section must be made first; otherwise the new
    // section would take index 0, which the searches skip.
    if (sections_.empty()) sections_.push_back(Section{});  // lines before the first section
    Section *s = findSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (Entry &e : s->entries) {
        if (!e.key.empty() && Equal(e.key, key)) {
            e.value = value;
            // Emptying the line makes text() write the new value in place of the line as read.
            e.line.clear();
            return;
        }
    }
    // After the section's last non-blank line, as Windows does.
    auto at = s->entries.end();
    while (at != s->entries.begin() && std::prev(at)->line == "\r") --at;
    s->entries.insert(at, Entry{key, value, {}});
}

void IniFile::writeInteger(const std::string &section, const std::string &key, int value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string &section, const std::string &key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::writeFloat(const std::string &section, const std::string &key, double value) {
    writeString(section, key, FloatToStr(value));
}

bool IniFile::sectionExists(const std::string &section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(const std::string &section, const std::string &key) const {
    return findEntry(section, key) != nullptr;
}

// A name that stands twice in the file is listed twice.
std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < sections_.size(); ++i) out.push_back(sections_[i].name);
    return out;
}

std::vector<std::string> IniFile::keys(const std::string &section) const {
    std::vector<std::string> out;
    for (const auto &[k, v] : sectionValues(section)) out.push_back(k);
    return out;
}

// Gives the pairs in file order, from the first section of that name only.
std::vector<std::pair<std::string, std::string>> IniFile::sectionValues(const std::string &section) const {
    std::vector<std::pair<std::string, std::string>> out;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (!e.key.empty()) out.emplace_back(e.key, e.value);
    return out;
}

void IniFile::eraseSection(const std::string &section) {
    // Goes backwards because erasing shifts the later sections down. All sections of the name go,
    // or the next one would take the place of the first in later searches.
    for (std::size_t i = sections_.size(); i-- > 1;)
        if (Equal(sections_[i].name, section)) sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Removes every repeat of the key, since a second one left behind would be found from then on.
void IniFile::deleteKey(const std::string &section, const std::string &key) {
    for (std::size_t i = 1; i < sections_.size(); ++i) {
        if (!Equal(sections_[i].name, section)) continue;
        auto &entries = sections_[i].entries;
        for (auto it = entries.begin(); it != entries.end();)
            it = !it->key.empty() && Equal(it->key, key) ? entries.erase(it) : std::next(it);
    }
}

// Empties the memory only; the file changes when save() is called.
void IniFile::clear() { sections_.clear(); }

}  // namespace framework
