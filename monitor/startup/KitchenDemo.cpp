#include "monitor/startup/KitchenDemo.h"

#include "catalogue/Zeltora.h"
#include "db/Database.h"
#include "db/EngineRoot.h"
#include "db/Query.h"
#include "db/Script.h"
#include "db/Transaction.h"
#include "framework/IniFile.h"
#include "framework/StrUtils.h"
#include "framework/VistaPaths.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/startup/DefaultLayouts.h"
#include "monitor/startup/MonitorData.h"
#include "schema/SchemaScripts.h"
#include "tickets/KitchenOrderGenerator.h"
#include "tickets/KitchenSetup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Creates the file from a schema script, fills it and commits; a database
// that fails on the way is dropped, so no half-built file is left behind.
void CrearBase(const std::string &ruta, const std::string &script,
               const std::function<void(db::Transaction &)> &datos)
{
    db::Database base(ruta);
    base.createDatabase();
    try {
        {
            db::Transaction tr(base);
            db::Script s(tr);
            s.run(script);
        }
        db::Transaction tr(base);
        datos(tr);
        if (tr.inTransaction()) tr.commit();
    } catch (...) {
        try {
            base.dropDatabase();
        } catch (const std::exception &) {
        }
        throw;
    }
    base.disconnect();
}

void Ejecutar(db::Transaction &tr, const std::vector<std::string> &sql,
              const std::vector<std::pair<std::string, db::Value>> &params)
{
    db::Statement s(tr);
    for (const auto &l : sql) s.sql().add(l);
    for (const auto &[nombre, valor] : params) s.param(nombre).setValue(valor);
    s.execute();
}

std::string ClaveNueva()
{
    static const char letras[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device azar;
    std::uniform_int_distribution<std::size_t> elegir(0, sizeof(letras) - 2);
    std::string clave;
    for (int i = 0; i < 20; ++i) clave += letras[elegir(azar)];
    return clave;
}

struct Monitor {
    const char *Codigo, *Nombre;
    int Modo, Aviso;
    const char *Texto;
};

}  // namespace

KitchenDemo::KitchenDemo(const std::string &carpeta) : carpeta_(fs::absolute(carpeta).lexically_normal().string())
{
    while (carpeta_.size() > 1 && carpeta_.back() == '/') carpeta_.pop_back();
}

std::string KitchenDemo::Ini() const
{
    return Comun() + kMakerFolder + "/" + kProgramKey + "/" + kProgramKey + ".ini";
}

std::string KitchenDemo::UpdatesIni() const
{
    return Usuario() + kMakerFolder + "/KXUpdates/KXupdates.ini";
}

void KitchenDemo::Crear(const std::string &monitorDefecto)
{
    for (const std::string &f : {SistemaKorvane(), Empresa(), Datos() + "/ZELT.SISTEMA.FDB"})
        if (fs::exists(f)) throw std::runtime_error("La carpeta ya contiene una demo: " + f);
    for (const std::string &d : {Datos(), Comun(), Usuario()}) fs::create_directories(d);

    db::EngineRootSettings motor;
    motor.mode = db::ServerMode::Classic;
    motor.deadlockTimeout = db::kKitchenDeadlockTimeout;
    db::writeEngineRoot(EngineRoot(), motor);
    fs::create_directories(EngineRoot() + "/lock");

    CrearEmpresa();
    try {
        CrearSistema();
    } catch (...) {
        std::error_code ec;
        fs::remove(Empresa(), ec);
        throw;
    }
    EscribirAjustes(monitorDefecto);
}

void KitchenDemo::CrearSistema()
{
    CrearBase(SistemaKorvane(), schema::suiteScript(), [&](db::Transaction &tr) {
        // Server "" is the local machine: the path is opened through the embedded engine.
        kitchensetup::PonerConexion(tr, {1, "Restaurante demo", "", 3050, Empresa()});
    });
}

void KitchenDemo::CrearEmpresa()
{
    CrearBase(Empresa(), schema::businessScript(), [&](db::Transaction &tr) {
        Ejecutar(tr, {"INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION) VALUES ('UD', 'Unidades')"}, {});

        const std::vector<std::pair<int, std::string>> salones = {{1, "Comedor"}, {2, "Terraza"}, {3, "Barra"}};
        for (const auto &[id, nombre] : salones)
            Ejecutar(tr, {"INSERT INTO SALON (SALON_, NOMBRE) VALUES (:SALON_, :NOMBRE)"},
                     {{"SALON_", id}, {"NOMBRE", nombre}});

        // Tables M01-M08 in the dining room, M09-M12 on the terrace, bar places B01-B04.
        auto sitio = [&](const std::string &codigo, const std::string &tipo, const std::string &desc, int salon,
                         int comensales, int x, int y) {
            Ejecutar(tr,
                     {"INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, DESCLOC, SALON, TARIFA, NCOMENSALES,",
                      "PIXELS_LEFT, PIXELS_TOP, PIXELS_WIDTH, PIXELS_HEIGHT, LOCVISIBLE, LOCANGLE)",
                      "VALUES (:LOCALIZADOR_, :TIPO, :DESCLOC, :SALON, '1', :NCOMENSALES, :X, :Y, 80, 80, 1, 0)"},
                     {{"LOCALIZADOR_", codigo},
                      {"TIPO", tipo},
                      {"DESCLOC", desc},
                      {"SALON", salon},
                      {"NCOMENSALES", comensales},
                      {"X", x},
                      {"Y", y}});
        };
        auto dos = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
        for (int i = 1; i <= 8; ++i)
            sitio("M" + dos(i), "MESA", "Mesa " + std::to_string(i), 1, i % 2 ? 4 : 2, 20 + 100 * ((i - 1) % 4),
                  20 + 100 * ((i - 1) / 4));
        for (int i = 9; i <= 12; ++i)
            sitio("M" + dos(i), "MESA", "Terraza " + std::to_string(i - 8), 2, 4, 20 + 100 * (i - 9), 20);
        for (int i = 1; i <= 4; ++i)
            sitio("B" + dos(i), "BARRA", "Barra " + std::to_string(i), 3, 1, 20 + 90 * (i - 1), 20);

        // The administrator signs in from USR; its profile is always ADM.
        kitchensetup::PonerAdministrador(tr, "admin");

        // Profiles: the kitchen may do everything on the monitor, the dining
        // room may only look, the till may not open it.
        kitchensetup::PonerPerfil(tr, "COCINA", "Cocina", {{"MONITOR", 15}, {"MEN_CMB_PK", 15}});
        kitchensetup::PonerPerfil(tr, "SALA", "Sala", {{"MONITOR", 8}, {"MEN_CMB_PK", 0}});
        kitchensetup::PonerPerfil(tr, "CAJA", "Caja", {{"MONITOR", 0}});

        // Sellers with and without a PIN; one left the company and is not offered.
        const std::vector<kitchensetup::Vendedor> vendedores = {
            {"1", "Carmen", "carmen", "1111", "1234", "COCINA", "UD", {}},
            {"2", "Luis", "luis", "2222", "", "COCINA", "UD", {}},
            {"3", "Marta", "marta", "3333", "5678", "SALA", "UD", {}},
            {"4", "Pablo", "pablo", "4444", "", "CAJA", "UD", {}},
            {"5", "Antonio", "antonio", "5555", "", "COCINA", "UD", db::DateTime::fromParts(2020, 1, 31)}};
        for (const kitchensetup::Vendedor &v : vendedores) kitchensetup::PonerVendedor(tr, v);

        // One kitchen monitor of each mode.
        const std::vector<Monitor> monitores = {
            {"COCINA", "Cocina", 0, TZeltora::AvisoPitidos, ""},
            {"BARRA", "Barra", 1, TZeltora::AvisoPitidos, ""},
            {"PLANCHA", "Plancha", 2, TZeltora::AvisoTexto, "Nueva comanda"},
            {"PASE", "Pase", 3, 0, ""}};
        for (const Monitor &m : monitores) {
            TZeltora z;
            z.Codigo = m.Codigo;
            z.Nombre = m.Nombre;
            z.MODO = static_cast<std::int16_t>(m.Modo);
            z.TIPOAVISO = static_cast<std::int16_t>(m.Aviso);
            z.TEXTOTTSAVISO = m.Texto;
            z.MAXTIEMPOPREPARACION = 20;
            kitchensetup::PonerMonitor(tr, z);
        }

        // What the order generator sells (dishes, set menus, extras) and the
        // customer of its tables, so that its parked tickets read back whole.
        for (const KitchenOrderGenerator::ArticuloCarta &a : KitchenOrderGenerator::Articulos())
            Ejecutar(tr,
                     {"INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FAMILIA_, SUBFAMILIA_, MAGNITUD_, IVA_, ORDART,",
                      "TIEMPOPREPARACION, PRECIOCOSTE, FACTOR)",
                      "VALUES (:ARTICULO_, :NOMBRE, :FAMILIA_, :FAMILIA_, 'UD', 1, :ORDART, :TIEMPO, :COSTE, 1)"},
                     {{"ARTICULO_", a.Codigo},
                      {"NOMBRE", a.Nombre},
                      {"FAMILIA_", a.Familia},
                      {"ORDART", a.OrdArt},
                      {"TIEMPO", a.TiempoPreparacion},
                      {"COSTE", a.PrecioCoste}});
        for (const auto &[codigo, nombre] : KitchenOrderGenerator::MenusCarta())
            Ejecutar(tr, {"INSERT INTO MENU (MENU_, NOMBRE) VALUES (:MENU_, :NOMBRE)"},
                     {{"MENU_", codigo}, {"NOMBRE", nombre}});
        Ejecutar(tr, {"INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (1, 'Clientes de sala')"}, {});
    });
}

void KitchenDemo::EscribirAjustes(const std::string &monitorDefecto)
{
    TConfigMonitor ajustes(Ini());
    ajustes.SetSistemaIPServidor("0.0.0.0");
    ajustes.SetPortServidor(3050);
    ajustes.SetRutaBD(Datos());
    ajustes.SetIDBDKorvane(1);
    if (!monitorDefecto.empty()) ajustes.SetMonDefecto(1, monitorDefecto);
    ajustes.SetMostrarPanelResumen(true);
    ajustes.SetMostrarTiempoLinea(true);
    ajustes.SetInformarCambioLoc(true);
    ajustes.SetResaltarLineasCanceladas(true);
    // What the board can do at a touch, off in a kitchen until chosen in the
    // settings: a double-click advances a dish, and a dish of a set menu is
    // dragged onto another of its group to change their order.
    ajustes.SetAvanEstDblClickPlatos(true);
    ajustes.SetDragDropMenu(true);

    // The ready-dish slip; the printer is the user's to choose in the settings.
    const std::string formato = carpeta_ + "/informes/PlatoListo.zrl";
    std::filesystem::create_directories(carpeta_ + "/informes");
    std::ofstream(formato, std::ios::binary) << DefaultReadyDishLayout();
    ajustes.SetFormatoPlatoListo(formato);

    // The demo never asks the maker's update service.
    framework::IniFile updates(UpdatesIni());
    updates.writeBool("General", "ZELT", false);
    updates.save();
}

std::string KitchenDemo::PrepararServidor(int puerto)
{
    if (puerto <= 0 || puerto > 65535) throw std::runtime_error("Puerto no válido: " + std::to_string(puerto));
    fs::create_directories(Servidor());
    db::EngineRootSettings motor;
    motor.mode = db::ServerMode::SuperClassic;
    motor.deadlockTimeout = db::kKitchenDeadlockTimeout;
    motor.serverPort = puerto;
    motor.securityDatabase = SeguridadServidor();
    db::writeEngineRoot(Servidor(), motor);

    if (!fs::exists(FicheroClave())) {
        // Created readable by its owner only, never wider for a moment.
        const std::string clave = ClaveNueva() + "\n";
        const int fd = ::open(FicheroClave().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("No se puede crear " + FicheroClave() + ": " + std::strerror(errno));
        const bool escrita = ::write(fd, clave.data(), clave.size()) == static_cast<ssize_t>(clave.size());
        ::close(fd);
        if (!escrita) {
            fs::remove(FicheroClave());
            throw std::runtime_error("No se puede escribir " + FicheroClave());
        }
    }
    return ClaveServidor();
}

std::string KitchenDemo::ClaveServidor() const
{
    std::ifstream f(FicheroClave());
    std::string clave;
    if (!std::getline(f, clave) || clave.empty())
        throw std::runtime_error("La demo no tiene clave de servidor: " + FicheroClave());
    return clave;
}

bool KitchenDemo::UsaMotorLocal() const
{
    // The program's own rule: an address that leaves the path alone is the embedded engine.
    return TMonitorData::DireccionBD(TConfigMonitor(Ini()).GetSistemaIPServidor(), 0, Datos()) == Datos();
}

void KitchenDemo::UsarServidor(const std::string &ip, int puerto, const std::string &clave)
{
    const std::string direccion = TMonitorData::DireccionBD(ip, puerto, SistemaKorvane());
    const bool local = direccion == SistemaKorvane();
    // The row first: settings that point at the server promise a row that does too.
    db::Database sistema(direccion, "SYSDBA", clave);
    sistema.connect();
    {
        db::Transaction tr(sistema);
        Ejecutar(tr, {"UPDATE CONEXIONBD SET IP = :IP, PORT = :PORT WHERE ID = 1"},
                 {{"IP", local ? std::string() : Trim(ip)}, {"PORT", local ? 3050 : puerto}});
        tr.commit();
    }
    sistema.disconnect();

    TConfigMonitor ajustes(Ini());
    ajustes.SetSistemaIPServidor(local ? "0.0.0.0" : Trim(ip));
    if (!local) {
        ajustes.SetPortServidor(puerto);
        ajustes.SetUsuarioBD("SYSDBA");
        ajustes.SetPasswordBD(clave);
    }
    fs::permissions(Ini(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}
