#pragma once
// A demo kitchen in one folder: the suite's system database with its
// CONEXIONBD row, a business database of a small restaurant (rooms, places,
// sellers, an administrator, profiles, one kitchen monitor of each mode), the
// settings file "Zeltora.ini" pointing at them, and a Classic-mode engine root
// so that the monitor and the order generator share the files through the
// embedded engine. The program's own system database is left for the program
// to create.
//
// The program finds the settings when ZELTORA_COMMON_DATA names Comun() and
// ZELTORA_USER_DATA names Usuario(); FIREBIRD names EngineRoot().
#include <string>

class KitchenDemo {
public:
    // The monitor the settings choose; the other three are picked from the program.
    static constexpr const char *kMonitorDefecto = "COCINA";
    static constexpr const char *kFicheroEmpresa = "RESTAURANTE.FDB";

    explicit KitchenDemo(const std::string &carpeta);

    // Creates everything. Throws std::runtime_error (or db::Error) when the
    // folder already holds demo databases or a step fails; a database left
    // half-built is removed.
    void Crear(const std::string &monitorDefecto = kMonitorDefecto);

    const std::string &Carpeta() const { return carpeta_; }
    std::string Datos() const { return carpeta_ + "/datos"; }
    std::string Comun() const { return carpeta_ + "/comun"; }
    std::string Usuario() const { return carpeta_ + "/usuario"; }
    std::string EngineRoot() const { return carpeta_ + "/firebird"; }
    std::string Empresa() const { return Datos() + "/" + kFicheroEmpresa; }
    std::string SistemaKorvane() const { return Datos() + "/KORVANE.SISTEMA.FDB"; }
    // Where the program reads its settings: all-users folder + "/Tolvar Roruverizoz/Zeltora/Zeltora.ini".
    std::string Ini() const;
    std::string UpdatesIni() const;

private:
    void CrearSistema();
    void CrearEmpresa();
    void EscribirAjustes(const std::string &monitorDefecto);

    std::string carpeta_;
};
