/*
 * Loads version data that an ELF executable carries as INI text in a section of its own, and
 * answers queries on it in the style of Windows version resources. ReadVersionInfoFromFile picks
 * the file, ReadSection extracts the text and ReadVersionInfoFromText fills fixed_, translations_
 * and strings_, which the getters and QueryValue then read. Changing the file name or the enabled
 * state reloads or clears that data and then tells the attached displays through DoChanged. The
 * free functions at the end build readable names for the running system and for a given set of
 * Windows version numbers.
 */
#include "update/AppVersionInfo.h"
#include "framework/StrUtils.h"

#include "framework/IniFile.h"
#include "framework/MessageHook.h"

#include <sys/utsname.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {

constexpr const char *kSectionName = ".zelversion";

std::uint32_t versionWord(const std::string &text, bool high)
{
    // "a.b.c.d": the high word packs a and b, the low word c and d.
    unsigned parts[4] = {0, 0, 0, 0};
    std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    return high ? ((parts[0] & 0xFFFF) << 16) | (parts[1] & 0xFFFF) : ((parts[2] & 0xFFFF) << 16) | (parts[3] & 0xFFFF);
}

// Copies the bytes as they lie in the file, so T must be a plain integer and the host must share
// the file's byte order. A stream that has failed stays failed, which lets callers chain reads
// with && and test once.
template <typename T>
bool readAt(std::ifstream &in, std::uint64_t offset, T &out)
{
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char *>(&out), sizeof(T));
    return static_cast<bool>(in);
}

// Holds the fields ReadSection needs from either ELF class; 32-bit offsets and sizes are widened
// to 64 bits so the later code is the same for both.
struct SectionHeader {
    std::uint32_t name = 0;
    std::uint64_t offset = 0, size = 0;
};

}  // namespace

TAppVersionInfo::TAppVersionInfo() = default;

TAppVersionInfo::~TAppVersionInfo()
{
    displays_.clear();
    FreeVersionInfoMemory();
}

// Puts the index back to -1 along with the emptied list, so it never points at a translation that
// is gone. buffer_ is left to FreeVersionInfoMemory.
void TAppVersionInfo::ClearVersionInfoData()
{
    hasVersionInfo_ = false;
    translationIndex_ = -1;
    translations_.clear();
    strings_.clear();
    fixed_ = TVSFixedFileInfo{};
}

void TAppVersionInfo::FreeVersionInfoMemory()
{
    buffer_.clear();
    buffer_.shrink_to_fit();
}

// Separates two outcomes: nullopt when the path is no regular file, is not a supported ELF file or
// lacks the section, and an exception when the file cannot be opened or its structures run past
// its end.
std::optional<std::string> TAppVersionInfo::ReadSection(const std::string &path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("No se puede leer " + path + ": " + std::strerror(errno));

    unsigned char ident[16] = {};
    in.read(reinterpret_cast<char *>(ident), sizeof ident);
    if (!in || std::memcmp(ident, "\x7f" "ELF", 4) != 0) return std::nullopt;
    // Byte 4 of the identification is the ELF class, 1 for 32-bit and 2 for 64-bit; the two lay
    // out their headers differently, hence the paired offsets below.
    const bool is64 = ident[4] == 2;
    if ((ident[4] != 1 && !is64) || ident[5] != 1) return std::nullopt;  // little-endian ELF only

    std::uint64_t shoff = 0;
    std::uint16_t shentsize = 0, shnum = 0, shstrndx = 0;
    bool ok;
    if (is64) {
        ok = readAt(in, 0x28, shoff) && readAt(in, 0x3A, shentsize) && readAt(in, 0x3C, shnum) &&
             readAt(in, 0x3E, shstrndx);
    } else {
        std::uint32_t off32 = 0;
        ok = readAt(in, 0x20, off32) && readAt(in, 0x2E, shentsize) && readAt(in, 0x30, shnum) &&
             readAt(in, 0x32, shstrndx);
        shoff = off32;
    }
    if (!ok) throw std::runtime_error("Fichero ejecutable dañado: " + path);
    // Without a section table or a valid index for the section that holds the names, no section
    // can be looked up by name.
    if (shoff == 0 || shnum == 0 || shstrndx >= shnum) return std::nullopt;

    auto header = [&](std::uint16_t i) {
        SectionHeader h;
        // Steps by the entry size the file declares, not by a fixed structure size. The product is
        // computed in 64 bits so it cannot wrap at 16 or 32.
        const std::uint64_t base = shoff + std::uint64_t(i) * shentsize;
        bool good;
        if (is64) {
            good = readAt(in, base, h.name) && readAt(in, base + 0x18, h.offset) && readAt(in, base + 0x20, h.size);
        } else {
            std::uint32_t off = 0, size = 0;
            good = readAt(in, base, h.name) && readAt(in, base + 0x10, off) && readAt(in, base + 0x14, size);
            h.offset = off;
            h.size = size;
        }
        if (!good) throw std::runtime_error("Fichero ejecutable dañado: " + path);
        return h;
    };

    const SectionHeader names = header(shstrndx);
    const std::size_t wanted = std::strlen(kSectionName);
    for (std::uint16_t i = 0; i < shnum; ++i) {
        const SectionHeader h = header(i);
        // The name and its NUL must fit in the name table. The wanted name has 11 characters, so a
        // name at offset 100 needs a table of at least 112 bytes. Shorter names near the end of
        // the table are skipped here and could not match anyway.
        if (h.name + wanted + 1 > names.size) continue;
        std::string name(wanted + 1, '\0');
        in.seekg(static_cast<std::streamoff>(names.offset + h.name));
        in.read(name.data(), static_cast<std::streamsize>(name.size()));
        // Checking the NUL as well makes the match exact; a section whose name merely begins with
        // the wanted text is passed over.
        if (!in || name.compare(0, wanted, kSectionName) != 0 || name[wanted] != '\0') continue;
        // Bounds the allocation below: a damaged header could otherwise ask for far more memory
        // than the file has bytes.
        if (h.size > static_cast<std::uint64_t>(st.st_size)) throw std::runtime_error("Fichero ejecutable dañado: " + path);
        std::string data(h.size, '\0');
        in.seekg(static_cast<std::streamoff>(h.offset));
        in.read(data.data(), static_cast<std::streamsize>(data.size()));
        if (!in) throw std::runtime_error("Fichero ejecutable dañado: " + path);
        // Drops padding after the text. If the section holds no NUL, the string's own terminator
        // ends the count and the text keeps its full length.
        data.resize(std::strlen(data.c_str()));  // the text ends at its NUL
        return data;
    }
    return std::nullopt;
}

void TAppVersionInfo::ReadVersionInfoFromFile()
{
    std::string path = fileName_;
    // With no file name set, the running executable describes itself. fileName_ stays empty, so a
    // later read resolves the path anew.
    if (path.empty()) path = GetCurrentModuleFileName();
    hasVersionInfo_ = false;
    // Clearing before the read means that an exception from ReadSection, or a file without the
    // section, leaves no data of the previous file behind.
    ClearVersionInfoData();

    const auto text = ReadSection(path);
    if (text) ReadVersionInfoFromText(*text);
}

// Fills the same fields as a read from a file, but starts from the INI text, and always ends with
// hasVersionInfo_ set: absent keys take the defaults given below.
void TAppVersionInfo::ReadVersionInfoFromText(const std::string &text)
{
    ClearVersionInfoData();
    FreeVersionInfoMemory();
    buffer_ = text;
    framework::IniFile ini;
    ini.parse(buffer_);

    const std::string fileVersion = ini.readString("Fixed", "FileVersion");
    // The file version serves as default, so a text that gives only FileVersion reports the same
    // number for the product.
    const std::string productVersion = ini.readString("Fixed", "ProductVersion", fileVersion);
    fixed_.dwSignature = 0xFEEF04BD;
    fixed_.dwStrucVersion = 0x00010000;
    fixed_.dwFileVersionMS = versionWord(fileVersion, true);
    fixed_.dwFileVersionLS = versionWord(fileVersion, false);
    fixed_.dwProductVersionMS = versionWord(productVersion, true);
    fixed_.dwProductVersionLS = versionWord(productVersion, false);
    fixed_.dwFileFlagsMask = static_cast<std::uint32_t>(ini.readInteger("Fixed", "FileFlagsMask", 0x3F));
    fixed_.dwFileFlags = static_cast<std::uint32_t>(ini.readInteger("Fixed", "FileFlags", 0));
    fixed_.dwFileOS = static_cast<std::uint32_t>(ini.readInteger("Fixed", "FileOS", 0));
    fixed_.dwFileType = static_cast<std::uint32_t>(ini.readInteger("Fixed", "FileType", 1));
    fixed_.dwFileSubtype = static_cast<std::uint32_t>(ini.readInteger("Fixed", "FileSubtype", 0));
    // The date is one 64-bit decimal number, split here into two 32-bit halves that GetRawFileDate
    // joins again. Text that is not a number counts as 0.
    const std::uint64_t date = std::strtoull(ini.readString("Fixed", "FileDate", "0").c_str(), nullptr, 10);
    fixed_.dwFileDateMS = static_cast<std::uint32_t>(date >> 32);
    fixed_.dwFileDateLS = static_cast<std::uint32_t>(date & 0xFFFFFFFFu);

    for (const auto &item : SplitTranslations(ini.readString("VarFileInfo", "Translation"))) translations_.push_back(item);
    // Guarantees at least one entry, which makes translationIndex_ = 0 below valid for
    // BuildStringFileInfo.
    if (translations_.empty()) translations_.push_back("000004B0");
    for (const auto &section : ini.sections()) {
        static const std::string prefix = "STRINGFILEINFO\\";
        // Section names are matched without regard to case. Upper-casing does not change the
        // length of the prefix, so prefix.size() can cut the original spelling.
        if (UpperCase(section).rfind(prefix, 0) != 0) continue;
        const std::string lang = UpperCase(section.substr(prefix.size()));
        // Stores the full query path. Key "ProductName" in section "StringFileInfo\040904b0"
        // becomes "\StringFileInfo\040904B0\ProductName", the form BuildStringFileInfo asks for.
        for (const auto &[key, value] : ini.sectionValues(section))
            strings_.emplace_back("\\StringFileInfo\\" + lang + "\\" + key, value);
    }
    translationIndex_ = 0;
    hasVersionInfo_ = true;
}

std::vector<std::string> TAppVersionInfo::SplitTranslations(const std::string &text)
{
    std::vector<std::string> out;
    std::string item;
    // The added blank closes the last item, which would otherwise never be tested. "040904b0,
    // 0C0A04B0;x" gives "040904B0" and "0C0A04B0"; empty items between separators fail the length
    // test.
    for (char c : text + " ") {
        if (c == ',' || c == ' ' || c == ';') {
            // Eight hexadecimal digits; anything else is no translation and is skipped.
            const bool hex = std::all_of(item.begin(), item.end(), [](unsigned char d) { return std::isxdigit(d); });
            if (item.size() == 8 && hex) out.push_back(UpperCase(item));
            item.clear();
        } else {
            item += c;
        }
    }
    return out;
}

// While disabled only the trimmed name is stored, and SetEnabled(true) does the reading later.
// Listeners are told in both cases, even when the name is unchanged, unless the read throws.
void TAppVersionInfo::SetFileName(const std::string &name)
{
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    fileName_ = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (enabled_) ReadVersionInfoFromFile();
    DoChanged();
}

void TAppVersionInfo::SetEnabled(bool value)
{
    // An unchanged value returns early, so setting true again neither rereads the file nor
    // notifies anyone; SetFileName is the way to force a reload.
    if (value == enabled_) return;
    enabled_ = value;
    if (value)
        ReadVersionInfoFromFile();
    else
        ClearVersionInfoData();
    DoChanged();
}

void TAppVersionInfo::DoChanged()
{
    // Iterating over the copy keeps the loop valid when a handler changes displays_. A display
    // detached during the round is therefore still called if its turn had not yet come.
    const auto displays = displays_;  // a display may detach itself while told
    for (const auto &d : displays)
        if (d.second) d.second(*this);
    if (OnChange) OnChange(*this);
}

// The pointer serves only as a key and is never dereferenced. A second call with the same control
// keeps the first handler; to replace it, detach first.
void TAppVersionInfo::AttachDisplay(const void *control, ChangeHandler notify)
{
    if (!control) return;
    for (const auto &d : displays_)
        if (d.first == control) return;
    displays_.emplace_back(control, std::move(notify));
}

void TAppVersionInfo::DetachDisplay(const void *control)
{
    displays_.erase(std::remove_if(displays_.begin(), displays_.end(), [&](const auto &d) { return d.first == control; }),
                    displays_.end());
}

std::uint64_t TAppVersionInfo::GetRawFileVersion() const
{
    return (std::uint64_t(fixed_.dwFileVersionMS) << 32) | fixed_.dwFileVersionLS;
}

std::uint64_t TAppVersionInfo::GetRawProductVersion() const
{
    return (std::uint64_t(fixed_.dwProductVersionMS) << 32) | fixed_.dwProductVersionLS;
}

std::uint64_t TAppVersionInfo::GetRawFileDate() const
{
    return (std::uint64_t(fixed_.dwFileDateMS) << 32) | fixed_.dwFileDateLS;
}

db::DateTime TAppVersionInfo::GetFileDate() const
{
    // Days between 1601-01-01 and 1899-12-30.
    constexpr double kEpochShift = 109205.0;
    // The raw date counts 100-nanosecond steps, 864000000000 to a day. A raw value of
    // 94353120000000000 is exactly 109205 days and gives 0.0, that is 1899-12-30; a raw value of 0
    // gives 1601-01-01.
    return db::DateTime(static_cast<double>(GetRawFileDate()) / 864000000000.0 - kEpochShift);
}

std::string TAppVersionInfo::BuildStringFileInfo(const std::string &name) const
{
    // Before data is loaded the index is -1, which turns into a huge unsigned number and makes
    // at() throw std::out_of_range. QueryStringValue checks hasVersionInfo_ first for that reason.
    return "\\StringFileInfo\\" + translations_.at(static_cast<std::size_t>(translationIndex_)) + "\\" + name;
}

std::string TAppVersionInfo::QueryStringValue(const std::string &name) const
{
    if (!enabled_ || !hasVersionInfo_) return {};
    std::string value;
    return QueryValue(BuildStringFileInfo(name), value) ? value : std::string();
}

// Serves three kinds of path: "\" for the raw fixed block, the translation table, and single
// strings. Paths are compared without regard to case, and out is left as it was when nothing
// matches.
bool TAppVersionInfo::QueryValue(const std::string &subBlock, std::string &out) const
{
    if (!hasVersionInfo_) return false;
    if (subBlock == "\\") {
        // Hands out the bytes of the structure, so the string is binary and may contain NULs; use
        // its size, not c_str().
        out.assign(reinterpret_cast<const char *>(&fixed_), sizeof fixed_);
        return true;
    }
    if (UpperCase(subBlock) == "\\VARFILEINFO\\TRANSLATION") {
        out.clear();
        for (const auto &t : translations_) {
            // The slices and the conversion cannot fail, because translations_ holds only
            // eight-digit hexadecimal items. "040904B0" gives language 0x0409 and code page
            // 0x04B0, packed as 0x04B00409 with the language in the low half.
            const unsigned lang = std::stoul(t.substr(0, 4), nullptr, 16);
            const unsigned cp = std::stoul(t.substr(4, 4), nullptr, 16);
            const std::uint32_t pair = lang | (cp << 16);
            out.append(reinterpret_cast<const char *>(&pair), sizeof pair);
        }
        return true;
    }
    const std::string key = UpperCase(subBlock);
    for (const auto &[path, value] : strings_) {
        if (UpperCase(path) == key) {
            out = value;
            return true;
        }
    }
    return false;
}

std::string TAppVersionInfo::GetAboutBoxString() const
{
    std::string s;
    // The lead text is added only together with a value, so an empty field leaves no stray label,
    // comma or blank line.
    auto add = [&s](const char *lead, const std::string &value) {
        if (!value.empty()) s += lead + value;
    };
    add("", GetProductName());
    add("\nVersion: ", GetFileVersion());
    add("\n\n", GetLegalCopyright());
    add(", ", GetLegalTrademarks());
    add("\n\n", GetCompanyName());
    add("\n\n", GetFileDescription());
    add("\n", GetComments());
    return s;
}

void TAppVersionInfo::ShowAboutBox() const { ShowCustomMessage(GetAboutBoxString(), "", mb::IconInformation); }

std::string TAppVersionInfo::GetCurrentModuleFileName()
{
    char buf[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length. Failure
    // gives an empty path, which ReadSection answers with nullopt.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

// Names the language in the default locale of ICU; the other overload lets the caller choose the
// display language.
std::string TAppVersionInfo::TranslateVersionLanguageName(unsigned languageId)
{
    return TranslateVersionLanguageName(languageId, uloc_getDefault());
}

std::string TAppVersionInfo::TranslateVersionLanguageName(unsigned languageId, const std::string &displayLocale)
{
    // Language identifiers have 16 bits; anything larger is refused before ICU sees it.
    if (languageId > 0xFFFF) return {};
    UErrorCode status = U_ZERO_ERROR;
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    const int32_t length = uloc_getLocaleForLCID(languageId, locale, sizeof locale, &status);
    if (U_FAILURE(status) || length <= 0) return {};
    // The neutral identifiers map to the root locale, which names no language;
    // language 0 is what a version resource without a translation carries.
    if (std::strcmp(locale, "root") == 0) return languageId == 0 ? "Language Neutral" : std::string();

    std::u16string name(64, u'\0');
    for (;;) {
        // Must be reset on each pass: ICU functions return at once when the status they receive is
        // already a failure, so the retry would otherwise do nothing.
        status = U_ZERO_ERROR;
        const int32_t n = uloc_getDisplayName(locale, displayLocale.c_str(), name.data(),
                                              static_cast<int32_t>(name.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow n is the length needed, so one retry is normally enough: a name of 80
            // units fails with the first 64 and succeeds with 81, which also leaves room for the
            // terminator.
            name.resize(static_cast<std::size_t>(n) + 1);
            continue;
        }
        if (U_FAILURE(status) || n <= 0) return {};
        name.resize(static_cast<std::size_t>(n));
        break;
    }
    // One UTF-16 unit takes at most three bytes in UTF-8, so this size, with one more for the NUL,
    // cannot overflow.
    std::string utf8(name.size() * 3 + 1, '\0');
    int32_t written = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &written, name.data(),
                static_cast<int32_t>(name.size()), &status);
    if (U_FAILURE(status)) return {};
    utf8.resize(static_cast<std::size_t>(written));
    return utf8;
}

// Combines the distribution name with the kernel data, for example "Some Linux 1 (kernel 6.1.0),
// 64-bit". Either source may be missing; only when both are does it return false, with out
// unchanged.
bool GetOSDisplayName(std::string &out)
{
    std::string distro;
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        distro = line.substr(12);
        // The first and last characters are dropped together once an opening quote is seen. The
        // size test keeps a lone quote from making the length wrap around.
        if (distro.size() >= 2 && (distro.front() == '"' || distro.front() == '\'')) distro = distro.substr(1, distro.size() - 2);
    }
    struct utsname u {};
    const bool haveKernel = ::uname(&u) == 0;
    if (distro.empty() && !haveKernel) return false;
    std::string text = distro.empty() ? std::string(u.sysname) : distro;
    if (haveKernel) text += std::string(" (kernel ") + u.release + ")";
    if (haveKernel) {
        const std::string machine = u.machine;
        if (machine == "x86_64" || machine == "aarch64") text += ", 64-bit";
        else if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") text += ", 32-bit";
    }
    out = text;
    return true;
}

// Works purely on the numbers passed in, so it does not depend on the system it runs on. It
// returns nullopt unless platformId is 2 and major is above 4.
std::optional<std::string> WindowsDisplayName(const WindowsVersionData &v)
{
    constexpr unsigned kEnterprise = 0x2, kDatacenter = 0x80, kPersonal = 0x200, kBlade = 0x400, kStorage = 0x2000,
                       kCompute = 0x4000, kHomeServer = 0x8000;
    using Arch = WindowsVersionData::Arch;
    if (v.platformId != 2 || v.major <= 4) return std::nullopt;
    std::string s = "Microsoft ";
    if (v.major == 6 || v.major == 10) {
        if (v.major == 10 && v.minor == 0) {
            if (v.workstation)
                s += v.build > 22000 ? "Windows 11 " : "Windows 10 ";
            else if (v.build <= 17000)
                s += "Windows Server 2016 ";
            else if (v.build <= 20000)
                s += "Windows Server 2019 ";
            else
                s += "Windows 2022 ";
        } else if (v.major == 6) {
            static const char *work[] = {"Windows Vista ", "Windows 7 ", "Windows 8 ", "Windows 8.1 "};
            static const char *server[] = {"Windows Server 2008 ", "Windows Server 2008 R2 ", "Windows Server 2012 ",
                                           "Windows Server 2012 R2 "};
            // The range test guards both tables, which have four entries each; another minor
            // number adds no system name.
            if (v.minor >= 0 && v.minor <= 3) s += v.workstation ? work[v.minor] : server[v.minor];
        }
        static const std::pair<int, const char *> products[] = {
            {1, "Ultimate Edition"},
            {2, "Home Basic Edition"},
            {3, "Home Premium Edition"},
            {4, "Enterprise Edition"},
            {6, "Business Edition"},
            {7, "Standard Edition"},
            {8, "Datacenter Edition"},
            {9, "Small Business Server"},
            {10, "Enterprise Edition"},
            {11, "Starter Edition"},
            {12, "Datacenter Edition (core installation)"},
            {13, "Standard Edition (core installation)"},
            {14, "Enterprise Edition (core installation)"},
            {15, "Enterprise Edition for Itanium-based Systems"},
            {17, "Web Server Edition"},
            {18, "Cluster Server Edition"},
            {25, "Small Business Server Premium Edition"},
            {48, "Professional"},
        };
        // A product type absent from the table adds no edition. Major 10, minor 0, workstation,
        // build 19045, type 48 and X64 give "Microsoft Windows 10 Professional (build 19045),
        // 64-bit".
        for (const auto &[type, text] : products)
            if (type == v.productType) s += text;
    } else if (v.major == 5 && v.minor == 2) {
        if (v.serverR2) s += "Windows Server 2003 R2, ";
        else if (v.suiteMask & kStorage) s += "Windows Storage Server 2003";
        else if (v.suiteMask & kHomeServer) s += "Windows Home Server";
        else if (v.workstation && v.arch == Arch::X64) s += "Windows XP Professional x64 Edition";
        else s += "Windows Server 2003, ";
        if (!v.workstation) {
            if (v.arch == Arch::Itanium) {
                if (v.suiteMask & kDatacenter) s += "Datacenter Edition for Itanium-based Systems";
                else if (v.suiteMask & kEnterprise) s += "Enterprise Edition for Itanium-based Systems";
            } else if (v.arch == Arch::X64) {
                if (v.suiteMask & kDatacenter) s += "Datacenter x64 Edition";
                else if (v.suiteMask & kEnterprise) s += "Enterprise x64 Edition";
                else s += "Standard x64 Edition";
            } else {
                // Several suite bits can be set at once, so the order of the tests decides: the
                // first match names the edition, and no match means Standard.
                if (v.suiteMask & kCompute) s += "Compute Cluster Edition";
                else if (v.suiteMask & kDatacenter) s += "Datacenter Edition";
                else if (v.suiteMask & kEnterprise) s += "Enterprise Edition";
                else if (v.suiteMask & kBlade) s += "Web Edition";
                else s += "Standard Edition";
            }
        }
    } else if (v.major == 5 && v.minor == 1) {
        s += "Windows XP ";
        s += (v.suiteMask & kPersonal) ? "Home Edition" : "Professional";
    } else if (v.major == 5 && v.minor == 0) {
        s += "Windows 2000 ";
        if (v.workstation) s += "Professional";
        else if (v.suiteMask & kDatacenter) s += "Datacenter Server";
        else if (v.suiteMask & kEnterprise) s += "Advanced Server";
        else s += "Server";
    }
    // Major 5, minor 1 without the kPersonal bit, with servicePack "Service Pack 3" and build
    // 2600, ends as "Microsoft Windows XP Professional Service Pack 3 (build 2600)".
    if (!v.servicePack.empty()) s += " " + v.servicePack;
    s += " (build " + std::to_string(v.build) + ")";
    // Older systems get no width here; for 5.2 on X64 the name or edition text above already says
    // x64 in the workstation and server branches. Itanium adds nothing at this point.
    if (v.major >= 6) {
        if (v.arch == Arch::X64) s += ", 64-bit";
        else if (v.arch == Arch::X86) s += ", 32-bit";
    }
    return s;
}
