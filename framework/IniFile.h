#pragma once
// Windows ini files: sections and keys without regard to case, values kept
// verbatim (backslashes, "=" and quotes included), CRLF or LF on reading,
// order of sections and keys kept on writing. A missing file reads as empty.
// Every ini file of the system goes through this class.
//
// Saving writes a temporary file beside the file and renames it over the
// file, so a reader sees the old content or the new one, never a part. The
// program's files are shared by the users of a group and never readable by
// the world: they are written with mode 0660. Programs that change one key
// while others may change others use update(), which holds a lock on the side
// file "<name>.lock" around reading, changing and saving.
//
// Lines that were not changed (comments, blank lines, keys) are written back
// as they were read. Files are written in UTF-8; a file written by Windows in
// its ANSI code page (Windows-1252) or in UTF-16 with a byte-order mark is
// converted to UTF-8 on reading. As on Windows, a section or key that appears
// twice answers from its first appearance.
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace framework {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string fileName);  // loads the file when it exists

    const std::string &fileName() const { return fileName_; }
    bool exists() const;  // whether the file is on disk
    void reload();        // reads the file again (a missing file gives an empty ini)
    void save() const;    // writes the file (CRLF line ends), creating its folder; throws std::runtime_error
    void saveAs(const std::string &fileName) const;
    // Reloads, applies the change and saves, holding the file's lock so that
    // no other program's update falls between; throws std::runtime_error.
    void update(const std::function<void(IniFile &)> &change);
    static constexpr mode_t kFileMode = 0660;

    // Reading. Whitespace around keys and values is trimmed, as Windows does.
    std::string readString(const std::string &section, const std::string &key, const std::string &def = "") const;
    int readInteger(const std::string &section, const std::string &key, int def = 0) const;  // decimal or "0x…"/"$…"
    bool readBool(const std::string &section, const std::string &key, bool def = false) const;  // "0" false, other ints true
    double readFloat(const std::string &section, const std::string &key, double def = 0.0) const;
    std::optional<std::string> value(const std::string &section, const std::string &key) const;

    // Writing changes memory only; save() puts it on disk. Writers whose
    // change must reach the disk at once (settings) call save() after each write.
    void writeString(const std::string &section, const std::string &key, const std::string &value);
    void writeInteger(const std::string &section, const std::string &key, int value);
    void writeBool(const std::string &section, const std::string &key, bool value);  // "1" / "0"
    void writeFloat(const std::string &section, const std::string &key, double value);

    bool sectionExists(const std::string &section) const;
    bool valueExists(const std::string &section, const std::string &key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string &section) const;
    // "key=value" lines of a section, in order.
    std::vector<std::pair<std::string, std::string>> sectionValues(const std::string &section) const;
    void eraseSection(const std::string &section);
    void deleteKey(const std::string &section, const std::string &key);
    void clear();

    void parse(const std::string &text);  // replaces the content
    std::string text() const;              // the content as written by save()

private:
    struct Entry {
        std::string key, value;  // key empty: a comment, blank or other line kept as it was
        std::string line;        // the line as read; empty once the value was written
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section *findSection(const std::string &name);
    const Section *findSection(const std::string &name) const;
    const Entry *findEntry(const std::string &section, const std::string &key) const;
    std::string fileName_;
    std::vector<Section> sections_;
};

}  // namespace framework
