/*
 * Keeps the monitor's settings in an ini file, with a typed getter and setter for each. Getters go
 * through readString, readInteger or readBool, which reload the file under one lock and fall back
 * to the setting's default; setters all end in writeString, which updates the file under the same
 * lock. Numbers and switches are stored as text and read back by ParseInteger. Most of the
 * accessors are generated by three macros, and the few whose key, default or section does not fit
 * that pattern are written out at the end.
 */
#include "monitor/startup/ConfigMonitor.h"

#include "framework/VistaPaths.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>

namespace {
// Section names as they stand in the file: after changing one, values already saved under the old
// name are no longer found and the defaults come back.
constexpr const char *kGeneral = "General";
constexpr const char *kSistema = "Sistema";
constexpr const char *kImpresoras = "Impresoras";
constexpr const char *kPersonalizacion = "Personalizacion";

// A settings object is used from any thread (the window's, and a call aside
// that reads the settings' lists): every read and write holds this lock
// through its reload, look-up or update of the object's ini.
std::mutex iniLock;
}  // namespace

TConfigMonitor::TConfigMonitor(const std::string &iniFileName)
    : fileName_(iniFileName), ini_(std::make_unique<framework::IniFile>(iniFileName))
{
}

TConfigMonitor::~TConfigMonitor() = default;

// A missing file, a folder or a path that cannot be examined all give false; the error code keeps
// the check from throwing.
bool TConfigMonitor::FileExists() const
{
    std::error_code ec;
    return std::filesystem::is_regular_file(fileName_, ec);
}

std::string TConfigMonitor::DefaultRutaBD()
{
    return GetVistaPaths().CommonAppDataPath() + kMakerFolder + "/Korvane/data";
}

// Takes decimal, or hexadecimal after "$" or "0x", with an optional sign before the prefix and
// blanks around it: " -$10 " gives -16. Anything left over, as in "12a", fails the whole text.
// `value` is written only on success, so callers test the result before they use it.
bool TConfigMonitor::ParseInteger(const std::string &text, int &value)
{
    std::size_t i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches an empty text, a lone sign and a prefix with no digits after it.
    if (i >= n) return false;
    std::uint64_t acc = 0;
    for (; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        acc = acc * base + digit;
        // Checked after each digit, so acc is at most 32 bits wide before the next multiplication
        // and the 64-bit sum cannot overflow, however long the text.
        if (acc > 0xFFFFFFFFull) return false;
    }
    std::int64_t result;
    // "$FFFFFFFF" becomes -1 and "$00FFFFFF" becomes 16777215.
    if (base == 16) {
        // Hexadecimal covers the whole 32 bits, as colour values need.
        result = static_cast<std::int32_t>(static_cast<std::uint32_t>(acc));
    } else {
        result = static_cast<std::int64_t>(acc);
        // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
        if (result > std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0)) return false;
    }
    // Negated in 64 bits, because the lowest 32-bit value has no positive counterpart in an int.
    if (negative) result = -result;
    value = static_cast<int>(static_cast<std::int32_t>(result));
    return true;
}

// Every access starts from the file as it is on disk now.
std::string TConfigMonitor::readString(const char *section, const std::string &key, const std::string &def) const
{
    // Held over both the reload and the look-up, so another thread's reload or update cannot come
    // between them.
    const std::lock_guard<std::mutex> lock(iniLock);
    ini_->reload();
    const auto v = ini_->value(section, key);
    return v ? *v : def;
}

int TConfigMonitor::readInteger(const char *section, const std::string &key, int def) const
{
    const std::lock_guard<std::mutex> lock(iniLock);
    ini_->reload();
    const auto v = ini_->value(section, key);
    int result;
    // A key that is absent and one whose text is not a number are treated alike. The order
    // matters: `v` is tested before it is dereferenced, and `result` has no value until
    // ParseInteger succeeds.
    if (!v || !ParseInteger(*v, result)) return def;
    return result;
}

bool TConfigMonitor::readBool(const char *section, const std::string &key, bool def) const
{
    const std::lock_guard<std::mutex> lock(iniLock);
    ini_->reload();
    const auto v = ini_->value(section, key);
    int result;
    // Switches are numbers too: "0" is false, "1" or "-1" is true, and a word such as "true" gives
    // the default.
    if (!v || !ParseInteger(*v, result)) return def;
    return result != 0;
}

void TConfigMonitor::writeString(const char *section, const std::string &key, const std::string &value)
{
    // Another program may be saving another key at the same moment.
    const std::lock_guard<std::mutex> lock(iniLock);
    ini_->update([&](framework::IniFile &ini) { ini.writeString(section, key, value); });
}

void TConfigMonitor::writeInteger(const char *section, const std::string &key, int value)
{
    // Takes no lock of its own: writeString locks iniLock, and a std::mutex locked twice by one
    // thread would hang. Colours given in hexadecimal are written back in decimal, which
    // ParseInteger reads to the same value.
    writeString(section, key, std::to_string(value));
}

void TConfigMonitor::writeBool(const char *section, const std::string &key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

// #NAME makes the accessors' name the key in the file as well, so ZEL_INT_SETTING(PortServidor,
// kSistema, 3050) gives SetPortServidor and GetPortServidor on the key PortServidor. Renaming an
// entry therefore loses its saved value. DEF is only returned by the getter, not written to the
// file.
#define ZEL_TEXT_SETTING(NAME, SECTION, DEF)                                                         \
    void TConfigMonitor::Set##NAME(const std::string &v) { writeString(SECTION, #NAME, v); }         \
    std::string TConfigMonitor::Get##NAME() const { return readString(SECTION, #NAME, DEF); }
#define ZEL_INT_SETTING(NAME, SECTION, DEF)                                        \
    void TConfigMonitor::Set##NAME(int v) { writeInteger(SECTION, #NAME, v); }     \
    int TConfigMonitor::Get##NAME() const { return readInteger(SECTION, #NAME, DEF); }
#define ZEL_BOOL_SETTING(NAME, SECTION, DEF)                                    \
    void TConfigMonitor::Set##NAME(bool v) { writeBool(SECTION, #NAME, v); }    \
    bool TConfigMonitor::Get##NAME() const { return readBool(SECTION, #NAME, DEF); }

ZEL_TEXT_SETTING(UltimoUsuario, kGeneral, "")
ZEL_INT_SETTING(PortServidor, kSistema, 3050)
ZEL_BOOL_SETTING(AvanEstDblClickPlatos, kGeneral, false)
ZEL_BOOL_SETTING(MostrarPanelResumen, kGeneral, false)
ZEL_BOOL_SETTING(ResumenDesglosado, kGeneral, false)
ZEL_BOOL_SETTING(MostrarExtrasResumen, kGeneral, false)
ZEL_BOOL_SETTING(MostrarTiempoLinea, kGeneral, false)
ZEL_BOOL_SETTING(InformarCambioLoc, kGeneral, true)
ZEL_BOOL_SETTING(AgruparLineasMenus, kGeneral, false)
ZEL_BOOL_SETTING(ResaltarLineasCanceladas, kGeneral, false)
ZEL_BOOL_SETTING(OrdenInverso, kGeneral, false)
ZEL_BOOL_SETTING(GestosTactiles, kGeneral, false)
ZEL_INT_SETTING(IDBDKorvane, kGeneral, 1)
ZEL_TEXT_SETTING(ImpresoraSistema, kImpresoras, "")
ZEL_TEXT_SETTING(FormatoPlatoListo, kImpresoras, "")
ZEL_BOOL_SETTING(CopiasCantidad, kImpresoras, true)
ZEL_INT_SETTING(ColorBackGroundPC, kPersonalizacion, kColorWhite)
ZEL_INT_SETTING(ColorExtras, kPersonalizacion, kColorNone)
ZEL_INT_SETTING(ColorCabMenu, kPersonalizacion, kColorNone)
ZEL_INT_SETTING(ColorBackComent, kPersonalizacion, kColorNone)
ZEL_INT_SETTING(MinsComandaHL, kPersonalizacion, 1)
ZEL_BOOL_SETTING(RetrocederEstado, kGeneral, false)
ZEL_BOOL_SETTING(DragDropMenu, kGeneral, false)
ZEL_INT_SETTING(ColorCantidad, kPersonalizacion, kColorNone)
ZEL_INT_SETTING(ColorReferencia, kPersonalizacion, kColorNone)
ZEL_BOOL_SETTING(MostrarReferenciaComanda, kGeneral, false)
ZEL_BOOL_SETTING(MostrarCantidadIzqOrdenDcha, kGeneral, false)
ZEL_TEXT_SETTING(UsuarioBD, kSistema, "SYSDBA")
ZEL_TEXT_SETTING(PasswordBD, kSistema, "vuverozed")

#undef ZEL_TEXT_SETTING
#undef ZEL_INT_SETTING
#undef ZEL_BOOL_SETTING

void TConfigMonitor::SetSistemaIPServidor(const std::string &v) { writeString(kSistema, "IPServidor", v); }
// Written out because the key, IPServidor, is shorter than the accessors' name, which the macro
// would have used.
std::string TConfigMonitor::GetSistemaIPServidor() const { return readString(kSistema, "IPServidor", "127.0.0.1"); }

void TConfigMonitor::SetRutaBD(const std::string &v) { writeString(kSistema, "RutaBD", v); }
// The default path is worked out on each call, even when the file has a value.
std::string TConfigMonitor::GetRutaBD() const { return readString(kSistema, "RutaBD", DefaultRutaBD()); }

void TConfigMonitor::SetMonDefecto(int idBD, const std::string &codMon)
{
    // Each database has a section of its own: idBD 3 uses [BD3]. The temporary string behind
    // c_str() lives until the call returns.
    writeString(("BD" + std::to_string(idBD)).c_str(), "MonDefecto", codMon);
}

std::string TConfigMonitor::GetMonDefecto(int idBD) const
{
    // Must build the section name exactly as SetMonDefecto does; a database with nothing saved
    // gives an empty text.
    return readString(("BD" + std::to_string(idBD)).c_str(), "MonDefecto", "");
}
