#include "tickets/KitchenSetup.h"

#include "catalogue/Zeltora.h"
#include "db/Query.h"
#include "framework/ConexionBD.h"
#include "framework/Magnitud.h"
#include "framework/Perfil.h"
#include "framework/TObjetoGestion.h"
#include "parties/Vendedor.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace kitchensetup {

namespace {

void Ejecutar(db::Transaction &tr, const std::vector<std::string> &sql, const SqlParams &params = {})
{
    db::Statement s(tr);
    framework::SetSql(s, sql, params);
    s.execute();
    s.close();
}

// What the monitor reads and writes, statement by statement: its start-up
// and sign-in (sellers, the administrator, the profile's values, the CONFIG
// options, its monitor definitions, the signed-in seller with his unit,
// default values and files), the board's reads (kitchen rows and orders,
// places, rooms, sellers, parked tickets), the ready-dish slip's query, and
// its writes: the preparation state, the finishing, the incident and the
// menu position of a kitchen row, the same position in the parked ticket's
// lines, and the procedure that announces every change.
const char *const kLecturasNegocio[] = {"LINEACOMANDA", "COMANDA",    "LOCALIZADOR",      "SALON",
                                        "TICKET_APARCADO", "LINEAVENTA_APARCADO", "ZELTORA", "VENDEDOR",
                                        "USR",          "PERF_PERM",  "VEND_DEFVAL",      "FICHERO_VENDEDOR",
                                        "MAGNITUD",     "CONFIG"};
const char *const kEscriturasNegocio[] = {
    "UPDATE (ESTADO_PREP, FINALIZADO, DESC_INCIDENCIA, NUM_LIN_MENU, NUM_LIN_COMANDA) ON LINEACOMANDA",
    "UPDATE (NUM_LIN_COMANDA) ON LINEAVENTA_APARCADO",
    "EXECUTE ON PROCEDURE POSTEVENT_MONITORS_BUTONE",
    // The board's quick read asks the line ids' generator for its value; the
    // engine has no right that reads a generator without moving it.
    "USAGE ON GENERATOR IDLIN_COMANDA"};
// The suite's system database: the connection row and the suite's options.
const char *const kLecturasSistema[] = {"CONEXIONBD", "CONFIG"};

void QuitarDerechos(db::Transaction &tr, const std::string &usuario)
{
    if (!UsuarioValido(usuario)) throw std::invalid_argument("Nombre de usuario de Firebird no válido: " + usuario);
    Ejecutar(tr, {"REVOKE ALL ON ALL FROM USER " + usuario});
}

}  // namespace

void PonerConexion(db::Transaction &suite, const Conexion &c)
{
    TConexionBD conexion;
    conexion.ID = c.Id;
    db::Query q(suite);
    // An existing row keeps its logo and its order.
    const bool existe = conexion.Consultar(q) > 0;
    conexion.DESCRIPCION = c.Descripcion;
    conexion.IP = c.Ip;
    conexion.PORT = c.Puerto;
    conexion.SetPath(c.Ruta);
    db::Statement s(suite);
    if (existe)
        conexion.Actualizar(s);
    else
        conexion.Insertar(s);
}

void PonerAdministrador(db::Transaction &negocio, const std::string &clave)
{
    Ejecutar(negocio, {"UPDATE OR INSERT INTO USR (LOGIN, PASS) VALUES ('admin', :PASS) MATCHING (LOGIN)"},
             {{"PASS", clave}});
}

void PonerPerfil(db::Transaction &negocio, const std::string &codigo, const std::string &nombre,
                 const std::vector<std::pair<std::string, int>> &permisos)
{
    TPerfil perfil;
    perfil.SetPerfil(codigo);
    db::Query q(negocio);
    const bool existe = perfil.Consultar(q) > 0;
    perfil.NOMBRE = nombre;
    for (const auto &[permiso, valor] : permisos) {
        auto p = std::make_unique<TPermiso>();
        p->PERMISO_ = permiso;
        p->VALOR = valor;
        perfil.Permisos->Add(std::move(p));
    }
    db::Statement s(negocio);
    if (existe)
        perfil.Actualizar(s);
    else
        perfil.Insertar(s);
}

std::string PonerVendedor(db::Transaction &negocio, const Vendedor &v)
{
    db::Query q(negocio);
    framework::SetSql(q, {"SELECT VENDEDOR_ FROM VENDEDOR WHERE LOGIN = :LOGIN ORDER BY VENDEDOR_"},
                      {{"LOGIN", v.Login}});
    q.open();
    const std::string existente = q.isEmpty() ? std::string() : q.field("VENDEDOR_").asString();
    q.close();
    if (!existente.empty()) {
        // Only what signing in needs: the rest of the seller is the suite's.
        SqlParams params{{"PASS", v.Clave}, {"PERFIL_", v.Perfil}, {"VENDEDOR_", existente}};
        params.emplace_back("PIN", v.Pin.empty() ? db::Value() : db::Value(v.Pin));
        params.emplace_back("FECHABAJA", std::trunc(v.Baja.days()) == 0 ? db::Value() : db::Value(v.Baja));
        Ejecutar(negocio,
                 {"UPDATE VENDEDOR SET PASS = :PASS, PIN = :PIN, PERFIL_ = :PERFIL_, FECHABAJA = :FECHABAJA",
                  "WHERE VENDEDOR_ = :VENDEDOR_"},
                 params);
        return existente;
    }
    TVendedor vendedor;
    vendedor.VENDEDOR_ = v.Codigo.empty() ? vendedor.GetPrimerCodigoLibre(q).toString() : v.Codigo;
    vendedor.NOMBRE = v.Nombre;
    vendedor.SetLogin(v.Login);
    vendedor.SetPass(v.Clave);
    vendedor.SetPin(v.Pin);
    vendedor.Perfil->SetPerfil(v.Perfil);
    vendedor.Magnitud->SetCodigo(v.Magnitud);
    vendedor.FECHABAJA = v.Baja;
    db::Statement s(negocio);
    vendedor.Insertar(s);
    return vendedor.VENDEDOR_;
}

bool PonerMonitor(db::Transaction &negocio, TZeltora &monitor)
{
    TZeltora existente;
    existente.Codigo = monitor.Codigo;
    db::Query q(negocio);
    if (existente.Consultar(q) > 0) return false;
    db::Statement s(negocio);
    monitor.Insertar(s);
    return true;
}

bool UsuarioValido(const std::string &usuario)
{
    if (usuario.empty() || usuario.size() > 31) return false;
    if (!std::isalpha(static_cast<unsigned char>(usuario[0]))) return false;
    for (char c : usuario)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool ClaveValida(const std::string &clave)
{
    if (clave.empty()) return false;
    for (char c : clave) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

void PonerUsuarioServidor(db::Transaction &tr, const std::string &usuario, const std::string &clave)
{
    if (!UsuarioValido(usuario)) throw std::invalid_argument("Nombre de usuario de Firebird no válido: " + usuario);
    if (!ClaveValida(clave)) throw std::invalid_argument("Clave no válida para el usuario " + usuario);
    // The statement takes no parameters: the password goes in as a literal,
    // its quotes doubled.
    std::string literal;
    for (char c : clave) {
        literal += c;
        if (c == '\'') literal += '\'';
    }
    Ejecutar(tr, {"CREATE OR ALTER USER " + usuario + " PASSWORD '" + literal + "'"});
}

void DarDerechosNegocio(db::Transaction &negocio, const std::string &usuario)
{
    QuitarDerechos(negocio, usuario);
    for (const char *tabla : kLecturasNegocio)
        Ejecutar(negocio, {"GRANT SELECT ON " + std::string(tabla) + " TO USER " + usuario});
    for (const char *derecho : kEscriturasNegocio)
        Ejecutar(negocio, {"GRANT " + std::string(derecho) + " TO USER " + usuario});
}

void DarDerechosSistema(db::Transaction &suite, const std::string &usuario)
{
    QuitarDerechos(suite, usuario);
    for (const char *tabla : kLecturasSistema)
        Ejecutar(suite, {"GRANT SELECT ON " + std::string(tabla) + " TO USER " + usuario});
}

}  // namespace kitchensetup
