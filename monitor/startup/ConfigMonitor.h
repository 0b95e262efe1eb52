#pragma once
// The workstation settings of the kitchen monitor, kept in "Zeltora.ini" in
// the program's all-users folder.
//
// Nothing is held in memory: every getter reads the file at the moment of the
// call and every setter writes its key at once, so a value written by one
// window is seen by every later read, and a file edited by hand while the
// program runs is seen at the next read. Two programs on one machine share
// the file; each write replaces one key and leaves the others as they are,
// under the file's lock, and replaces the file whole (IniFile::update), so a
// reader never sees a file half written.
//
// Format: texts verbatim, integers and colours in decimal, booleans "1"/"0".
// On reading an integer may also be written "$…" or "0x…"; a missing key or a
// value that is not a valid number reads as the key's default; a boolean is
// true when its number is not 0.
#include "framework/IniFile.h"

#include <memory>
#include <string>

class TConfigMonitor {
public:
    // Colour values: RGB in the low three bytes, red lowest.
    static constexpr int kColorNone = 0x1FFFFFFF;  // no colour set: the default colour stays
    static constexpr int kColorWhite = 0xFFFFFF;

    // The file need not exist; nothing is read or created yet.
    explicit TConfigMonitor(const std::string &iniFileName);
    ~TConfigMonitor();
    TConfigMonitor(const TConfigMonitor &) = delete;
    TConfigMonitor &operator=(const TConfigMonitor &) = delete;

    const std::string &FileName() const { return fileName_; }
    bool FileExists() const;

    // The database folder used when RutaBD is missing or empty: the suite's
    // data folder under the all-users application data.
    static std::string DefaultRutaBD();

    // Setters write to disk at once and throw std::runtime_error when the
    // file cannot be written.
    void SetUltimoUsuario(const std::string &v);
    std::string GetUltimoUsuario() const;
    void SetSistemaIPServidor(const std::string &v);
    std::string GetSistemaIPServidor() const;
    void SetPortServidor(int v);
    int GetPortServidor() const;
    void SetRutaBD(const std::string &v);
    std::string GetRutaBD() const;
    void SetAvanEstDblClickPlatos(bool v);
    bool GetAvanEstDblClickPlatos() const;
    void SetMostrarPanelResumen(bool v);
    bool GetMostrarPanelResumen() const;
    void SetResumenDesglosado(bool v);
    bool GetResumenDesglosado() const;
    void SetMostrarExtrasResumen(bool v);
    bool GetMostrarExtrasResumen() const;
    void SetMostrarTiempoLinea(bool v);
    bool GetMostrarTiempoLinea() const;
    void SetInformarCambioLoc(bool v);
    bool GetInformarCambioLoc() const;
    void SetAgruparLineasMenus(bool v);
    bool GetAgruparLineasMenus() const;
    void SetResaltarLineasCanceladas(bool v);
    bool GetResaltarLineasCanceladas() const;
    void SetOrdenInverso(bool v);
    bool GetOrdenInverso() const;
    void SetGestosTactiles(bool v);
    bool GetGestosTactiles() const;
    void SetIDBDKorvane(int v);
    int GetIDBDKorvane() const;
    void SetImpresoraSistema(const std::string &v);
    std::string GetImpresoraSistema() const;
    void SetFormatoPlatoListo(const std::string &v);
    std::string GetFormatoPlatoListo() const;
    void SetCopiasCantidad(bool v);
    bool GetCopiasCantidad() const;
    // The default monitor of each business database, in section "BD<id>".
    void SetMonDefecto(int idBD, const std::string &codMon);
    std::string GetMonDefecto(int idBD) const;
    void SetColorBackGroundPC(int v);
    int GetColorBackGroundPC() const;
    void SetColorExtras(int v);
    int GetColorExtras() const;
    void SetColorCabMenu(int v);
    int GetColorCabMenu() const;
    void SetColorBackComent(int v);
    int GetColorBackComent() const;
    void SetMinsComandaHL(int v);
    int GetMinsComandaHL() const;
    void SetRetrocederEstado(bool v);
    bool GetRetrocederEstado() const;
    void SetDragDropMenu(bool v);
    bool GetDragDropMenu() const;
    void SetColorCantidad(int v);
    int GetColorCantidad() const;
    void SetColorReferencia(int v);
    int GetColorReferencia() const;
    void SetMostrarReferenciaComanda(bool v);
    bool GetMostrarReferenciaComanda() const;
    void SetMostrarCantidadIzqOrdenDcha(bool v);
    bool GetMostrarCantidadIzqOrdenDcha() const;

    // Credentials of the database connections; not shown in the settings dialog.
    void SetUsuarioBD(const std::string &v);
    std::string GetUsuarioBD() const;
    void SetPasswordBD(const std::string &v);
    std::string GetPasswordBD() const;

    // The integer rule of the file: decimal, "$…" or "0x…" hexadecimal, an
    // optional sign; false for anything else (the caller then uses its default).
    static bool ParseInteger(const std::string &text, int &value);

private:
    std::string readString(const char *section, const std::string &key, const std::string &def) const;
    int readInteger(const char *section, const std::string &key, int def) const;
    bool readBool(const char *section, const std::string &key, bool def) const;
    void writeString(const char *section, const std::string &key, const std::string &value);
    void writeInteger(const char *section, const std::string &key, int value);
    void writeBool(const char *section, const std::string &key, bool value);

    std::string fileName_;
    std::unique_ptr<framework::IniFile> ini_;
};
