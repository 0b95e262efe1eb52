#pragma once
// The least a kitchen needs to reach a board, put into the suite's databases
// through the library's own writers: the business database's row in the
// suite's connection table, the administrator, a profile with its rights, a
// seller to sign in as, a kitchen monitor, and the Firebird user the monitors
// connect as with the rights they use. zeltora-mkdb's "kitchen" command and
// the demo kitchen are made with it.
//
// Each step puts its row or brings an existing one up to date, so running
// the set-up again sets the passwords again and doubles nothing. Nothing here
// commits: the caller commits or rolls back.
#include "db/DateTime.h"
#include "db/Transaction.h"

#include <string>
#include <utility>
#include <vector>

class TZeltora;

namespace kitchensetup {

// Row `Id` of CONEXIONBD (suite's system database): the business database as
// every machine reaches it. An empty address is the machine's own files.
struct Conexion {
    int Id = 1;
    std::string Descripcion;
    std::string Ip;
    int Puerto = 3050;
    std::string Ruta;
};
void PonerConexion(db::Transaction &suite, const Conexion &c);

// USR's administrator ("admin", whose profile is always ADM) with this password.
void PonerAdministrador(db::Transaction &negocio, const std::string &clave);

// A profile and its values in PERF_PERM (permission code, value 0 to 15);
// codes of its own that PERMISO lacks are added there.
void PonerPerfil(db::Transaction &negocio, const std::string &codigo, const std::string &nombre,
                 const std::vector<std::pair<std::string, int>> &permisos);

// A seller who signs in by login and password (or PIN), found by its login.
struct Vendedor {
    std::string Codigo;  // empty: the first free code, for a new seller
    std::string Nombre, Login, Clave, Pin, Perfil;
    std::string Magnitud;  // unit of measure, empty for none
    db::DateTime Baja;     // when the seller left; 0: still active
};
// A new seller is inserted whole; one whose login exists gets its password,
// PIN, profile and leaving date. Returns the seller's code.
std::string PonerVendedor(db::Transaction &negocio, const Vendedor &v);

// The monitor definition, unless one with its code exists: that one stays as
// the kitchen left it. Returns whether it was inserted.
bool PonerMonitor(db::Transaction &negocio, TZeltora &monitor);

// A Firebird user name the set-up accepts: a letter, then letters, digits or
// "_", at most 31 characters (written as given, the server keeps it in
// capitals). A password may hold any printable character but not be empty.
bool UsuarioValido(const std::string &usuario);
bool ClaveValida(const std::string &clave);

// Creates the Firebird user of the monitors, or sets its password again. Run
// as SYSDBA (or an administrator of the server's users) on any database of
// the server. Throws std::invalid_argument for a name or password not valid.
void PonerUsuarioServidor(db::Transaction &tr, const std::string &usuario, const std::string &clave);

// The rights of the monitors' user on the business database and on the
// suite's system database: first every right it held there is taken away,
// then it gets exactly those the monitor uses. The program's own system
// database needs none (the monitor only connects to it).
void DarDerechosNegocio(db::Transaction &negocio, const std::string &usuario);
void DarDerechosSistema(db::Transaction &suite, const std::string &usuario);

}  // namespace kitchensetup
