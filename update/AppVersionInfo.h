#pragma once
// Reads the version information built into a program.
//
// Every program of ours carries its version information as text in the ELF
// section ".zelversion" (see cmake/VersionInfo.cmake): the fixed part (file and
// product version, flags, type, date), the list of translations and one string
// table per translation, laid out as an ini text:
//
//   [Fixed]            FileVersion=2.1.2.2  ProductVersion=2.1.2.2  FileFlags=0  FileType=1 …
//   [VarFileInfo]      Translation=040904E4
//   [StringFileInfo\040904E4]  CompanyName=…  DBVersion=9.3.0.0 …
//
// The reader looks values up by the same sub-block paths a Windows version
// resource uses ("\", "\VarFileInfo\Translation", "\StringFileInfo\<lang>\<name>").
#include "db/DateTime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TVSFixedFileInfo {
    std::uint32_t dwSignature = 0, dwStrucVersion = 0;
    std::uint32_t dwFileVersionMS = 0, dwFileVersionLS = 0;
    std::uint32_t dwProductVersionMS = 0, dwProductVersionLS = 0;
    std::uint32_t dwFileFlagsMask = 0, dwFileFlags = 0, dwFileOS = 0, dwFileType = 0, dwFileSubtype = 0;
    std::uint32_t dwFileDateMS = 0, dwFileDateLS = 0;
};

class TAppVersionInfo {
public:
    using ChangeHandler = std::function<void(TAppVersionInfo &)>;

    TAppVersionInfo();
    virtual ~TAppVersionInfo();
    TAppVersionInfo(const TAppVersionInfo &) = delete;
    TAppVersionInfo &operator=(const TAppVersionInfo &) = delete;

    virtual void ClearVersionInfoData();
    virtual void FreeVersionInfoMemory();
    virtual void ReadVersionInfoFromFile();  // throws std::runtime_error when the file cannot be read
    // Takes the version data from its text (the section's content): what
    // ReadVersionInfoFromFile does once it has found the section.
    void ReadVersionInfoFromText(const std::string &text);
    virtual void SetFileName(const std::string &name);
    virtual void SetEnabled(bool value);
    virtual void DoChanged();
    virtual std::string GetAboutBoxString() const;
    virtual void ShowAboutBox() const;

    const std::string &FileName() const { return fileName_; }
    bool Enabled() const { return enabled_; }
    bool HasVersionInfo() const { return hasVersionInfo_; }
    int LanguageCharsetIndex() const { return translationIndex_; }
    void SetLanguageCharsetIndex(int i) { translationIndex_ = i; }
    // Items "%.4X%.4X" (language, code page), in the order of the data.
    const std::vector<std::string> &Translations() const { return translations_; }
    const TVSFixedFileInfo &FixedInfo() const { return fixed_; }

    ChangeHandler OnChange;
    // Display controls that follow the reader: each is told after every change.
    void AttachDisplay(const void *control, ChangeHandler notify);  // ignored for null or already listed
    void DetachDisplay(const void *control);

    unsigned GetFileVersionMajor() const { return fixed_.dwFileVersionMS >> 16; }
    unsigned GetFileVersionMinor() const { return fixed_.dwFileVersionMS & 0xFFFF; }
    unsigned GetFileVersionRelease() const { return fixed_.dwFileVersionLS >> 16; }
    unsigned GetFileVersionBuild() const { return fixed_.dwFileVersionLS & 0xFFFF; }
    unsigned GetProductVersionMajor() const { return fixed_.dwProductVersionMS >> 16; }
    unsigned GetProductVersionMinor() const { return fixed_.dwProductVersionMS & 0xFFFF; }
    unsigned GetProductVersionRelease() const { return fixed_.dwProductVersionLS >> 16; }
    unsigned GetProductVersionBuild() const { return fixed_.dwProductVersionLS & 0xFFFF; }
    std::uint64_t GetRawFileVersion() const;
    std::uint64_t GetRawProductVersion() const;
    std::uint64_t GetRawFileDate() const;  // 100 ns intervals since 1601-01-01
    db::DateTime GetFileDate() const;

    bool GetIsDebugBuild() const { return fixed_.dwFileFlags & 0x01; }
    bool GetIsPreRelease() const { return fixed_.dwFileFlags & 0x02; }
    bool GetIsPatched() const { return fixed_.dwFileFlags & 0x04; }
    bool GetIsPrivateBuild() const { return fixed_.dwFileFlags & 0x08; }
    bool GetIsSpecialBuild() const { return fixed_.dwFileFlags & 0x20; }
    bool GetIsDll() const { return fixed_.dwFileType & 0x02; }

    std::string QueryStringValue(const std::string &name) const;
    std::string BuildStringFileInfo(const std::string &name) const;
    // Raw lookup: "\" gives the 52 bytes of the fixed part, "\VarFileInfo\Translation"
    // 4 bytes per translation, "\StringFileInfo\<lang>\<name>" the text.
    bool QueryValue(const std::string &subBlock, std::string &out) const;

    std::string GetComments() const { return QueryStringValue("Comments"); }
    std::string GetCompanyName() const { return QueryStringValue("CompanyName"); }
    std::string GetFileDescription() const { return QueryStringValue("FileDescription"); }
    std::string GetFileVersion() const { return QueryStringValue("FileVersion"); }
    std::string GetInternalName() const { return QueryStringValue("InternalName"); }
    std::string GetLegalCopyright() const { return QueryStringValue("LegalCopyright"); }
    std::string GetLegalTrademarks() const { return QueryStringValue("LegalTrademarks"); }
    std::string GetOriginalFileName() const { return QueryStringValue("OriginalFileName"); }
    std::string GetProductName() const { return QueryStringValue("ProductName"); }
    std::string GetProductVersion() const { return QueryStringValue("ProductVersion"); }

    static std::string GetCurrentModuleFileName();
    // The system's name of a Windows language identifier (0x0409: "English
    // (United States)"), in the system's language or in displayLocale ("es",
    // "en_US"); empty when the identifier names no language.
    static std::string TranslateVersionLanguageName(unsigned languageId);
    static std::string TranslateVersionLanguageName(unsigned languageId, const std::string &displayLocale);

    // The raw ".zelversion" text of an executable; nothing when the file is
    // missing, is not an ELF file or has no such section. Throws
    // std::runtime_error when the file exists but cannot be read.
    static std::optional<std::string> ReadSection(const std::string &path);
    static std::vector<std::string> SplitTranslations(const std::string &text);

private:
    std::string fileName_;
    bool enabled_ = false;
    bool hasVersionInfo_ = false;
    int translationIndex_ = -1;
    std::string buffer_;  // the raw text
    std::vector<std::string> translations_;
    std::vector<std::pair<std::string, std::string>> strings_;  // "\StringFileInfo\<lang>\<name>" → value
    TVSFixedFileInfo fixed_;
    std::vector<std::pair<const void *, ChangeHandler>> displays_;
};

// Names the running system: distribution (/etc/os-release) and kernel, e.g.
// "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64), 64-bit". False when
// neither can be read.
bool GetOSDisplayName(std::string &out);

// The Windows naming rules, kept for texts stored by Windows installations.
struct WindowsVersionData {
    int platformId = 2;  // 2: NT family
    int major = 10, minor = 0, build = 0;
    bool workstation = true;
    std::string servicePack;
    unsigned suiteMask = 0;
    int productType = 0;  // from the product-information query (1 Ultimate … 48 Professional)
    enum class Arch { X86, X64, Itanium, Other } arch = Arch::X64;
    bool serverR2 = false;
};
std::optional<std::string> WindowsDisplayName(const WindowsVersionData &v);
