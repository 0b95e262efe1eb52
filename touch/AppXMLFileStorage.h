#pragma once
// The window-layout file "ZELT_settings.xml": values stored under paths such
// as "FTouchLogin\ShowCmd" as nested elements below the root element
// "CONF_VISUAL". The file is read again before every read and written back
// after every change, so every window of the program sees the others' changes.
#include <optional>
#include <string>

class QDomDocument;

class TAppXMLFileStorage {
public:
    static constexpr const char *kFileName = "ZELT_settings.xml";
    static constexpr const char *kRoot = "CONF_VISUAL";

    // The program's layout file in the all-users program folder.
    TAppXMLFileStorage();
    explicit TAppXMLFileStorage(std::string fileName, std::string root = kRoot);

    const std::string &FileName() const { return fileName_; }
    static std::string DefaultFileName();

    std::optional<std::string> ReadValue(const std::string &path) const;
    std::string ReadString(const std::string &path, const std::string &def = "") const;
    int ReadInteger(const std::string &path, int def = 0) const;
    // "TRUE", "YES", "Y" read as true and "FALSE", "NO", "N" as false (any case); else the default.
    bool ReadBoolean(const std::string &path, bool def = false) const;
    bool ValueExists(const std::string &path) const;
    bool PathExists(const std::string &path) const;

    void WriteString(const std::string &path, const std::string &value);
    void WriteInteger(const std::string &path, int value);
    void WriteBoolean(const std::string &path, bool value);  // "TRUE" / "FALSE"
    // Removes the element of the path with everything below it.
    void DeleteSubTree(const std::string &path);

    // An element name for a path part: characters an XML name cannot hold become "_".
    static std::string ElementName(const std::string &part);

private:
    bool load(QDomDocument &doc) const;
    void save(const QDomDocument &doc) const;
    std::string fileName_, root_;
};
