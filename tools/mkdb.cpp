// zeltora-mkdb: creates a database of the suite from the scripts compiled into
// the program, and puts into a kitchen's databases the least it needs to
// reach a board.
//
//   zeltora-mkdb business|suite|monitor <path> [--user U]
//   zeltora-mkdb kitchen <suite path> <business path> [options]
//
// A path is a local file (embedded engine) or "host/port:path" on a server.
// The server's password comes from ISC_PASSWORD, else the layer's default;
// the kitchen's passwords come from standard input. No password is ever
// printed, and none is taken from the command line: every local user would
// read it in the process list.
#include "catalogue/Zeltora.h"
#include "db/Database.h"
#include "db/Script.h"
#include "db/Transaction.h"
#include "schema/SchemaScripts.h"
#include "tickets/KitchenSetup.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The defaults in parentheses repeat the initialisers of Opciones, and the order of the three
// passwords repeats the order of the LeerClave calls in Cocina; a change in either place has to be
// made here too.
const char *const kUso =
    "Uso: zeltora-mkdb business|suite|monitor <ruta> [--user USUARIO]\n"
    "     zeltora-mkdb kitchen <ruta sistema> <ruta empresa> [opciones]\n"
    "  business  crea la base de datos de empresa (comandas, maestros, CONFIG)\n"
    "  suite     crea la base de datos de sistema \"KORVANE.SISTEMA.FDB\"\n"
    "  monitor   crea la base de datos de sistema del monitor \"ZELT.SISTEMA.FDB\"\n"
    "  kitchen   pone en las bases de datos de sistema y de empresa lo mínimo para\n"
    "            llegar al tablero: la conexión de la empresa (CONEXIONBD), el\n"
    "            administrador (admin), un perfil COCINA con el permiso MONITOR, un\n"
    "            vendedor de cocina, un monitor y el usuario de Firebird de los\n"
    "            monitores con sólo los derechos que usa el monitor. Lee de la\n"
    "            entrada estándar, una por línea, las claves del administrador, del\n"
    "            vendedor de cocina y del usuario de los monitores. Se puede repetir:\n"
    "            vuelve a poner las claves y no duplica nada.\n"
    "  <ruta>    fichero local, o servidor/puerto:ruta\n"
    "Opciones:\n"
    "  --user USUARIO          usuario del servidor (SYSDBA)\n"
    "  --address DIRECCION     (kitchen) dirección del servidor en la red, para\n"
    "                          CONEXIONBD y los ajustes (la de la ruta de empresa)\n"
    "  --id N                  (kitchen) ID de la conexión en CONEXIONBD (1)\n"
    "  --name TEXTO            (kitchen) nombre de la base de datos de empresa (Restaurante)\n"
    "  --monitor CODIGO        (kitchen) código del monitor (COCINA)\n"
    "  --cook LOGIN            (kitchen) login del vendedor de cocina (cocina)\n"
    "  --monitors-user NOMBRE  (kitchen) usuario de Firebird de los monitores (ZELTORA)\n"
    "La clave del usuario del servidor se toma de la variable de entorno ISC_PASSWORD.\n";

// A mistake in the command line: said on standard error, exit status 2.
int Error(const std::string &texto)
{
    // An empty text prints the usage alone, which is how main answers a call without arguments.
    if (!texto.empty()) std::cerr << "zeltora-mkdb: " << texto << "\n";
    std::cerr << kUso;
    return 2;
}

// The first line of a statement, blanks collapsed, short enough for one line.
std::string summary(const std::string &statement)
{
    // Runs of blanks are held back in `blank` and written as one space just before the next
    // character, so leading and trailing blanks never reach the result: "  CREATE \t TABLE X "
    // gives "CREATE TABLE X".
    std::string s;
    bool blank = false;
    for (char c : statement) {
        if (c == '\n') {
            // A newline ends the summary only once something has been kept; empty lines before the
            // statement are skipped.
            if (!s.empty()) break;
            continue;
        }
        const bool isBlank = c == ' ' || c == '\t' || c == '\r';
        if (isBlank) {
            blank = !s.empty();
            continue;
        }
        if (blank) s += ' ';
        blank = false;
        s += c;
    }
    // 71 bytes or more become 67 plus the three dots, so the result never exceeds 70.
    if (s.size() > 70) s = s.substr(0, 67) + "...";
    return s;
}

// Accepts the text only if stoi consumes all of it: "12" passes, "12x" stops at 2 of 3 characters
// and fails. Empty, non-numeric and out-of-range texts make stoi throw, which also gives false.
// After "12x" `valor` already holds 12, so callers must not use it when the result is false.
bool Entero(const std::string &texto, int &valor)
{
    try {
        std::size_t usado = 0;
        valor = std::stoi(texto, &usado);
        return usado == texto.size();
    } catch (const std::exception &) {
        return false;
    }
}

// A database path as the server names it: host, port and the file's path on
// the server; no host for a local file.
struct Ruta {
    std::string servidor;
    // Kept when the path names no port, and for local files, so the stored connection and the
    // printed settings have a port in every case.
    int puerto = 3050;
    std::string fichero;
};

// Throws db::Error for a path the connection could not use.
Ruta Partir(const std::string &ruta)
{
    Ruta r;
    // A leading slash marks a local file and is taken whole, without parsing. Anything else goes
    // through the layer's own parser, so host and port are split as the connection splits them.
    if (ruta.empty() || ruta[0] == '/') {
        r.fichero = ruta;
        return r;
    }
    const db::Database::Address a = db::Database::parse(ruta);
    r.servidor = a.host;
    // Port 0 from the parser means that none was written: "server:/data/r.fdb" keeps 3050,
    // "server/3051:/data/r.fdb" gives 3051.
    if (a.port != 0) r.puerto = a.port;
    r.fichero = a.path;
    return r;
}

// One password from standard input: on a terminal, asked twice without echo;
// otherwise the next line. Throws std::runtime_error with the reason.
// `deConexion`: a Firebird user's password, which the engine's client reads
// in the locale of the program that connects, so only ASCII is the same in
// every kitchen session.
std::string LeerClave(const std::string &quien, bool deConexion = false)
{
    // Decides both the prompting and the second reading; with a pipe or a file, each password
    // takes exactly one line.
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    auto linea = [&](const std::string &pregunta) {
        // Holds the terminal's settings only if they could be read, so the restoring step below
        // runs only when there is something to restore.
        std::optional<termios> antes;
        if (terminal) {
            std::cerr << pregunta << std::flush;
            termios t{};
            if (::tcgetattr(STDIN_FILENO, &t) == 0) {
                antes = t;
                // Only the echo bit changes; line editing still works while typing. TCSAFLUSH also
                // discards whatever was typed before the prompt.
                t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
                ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &t);
            }
        }
        std::string texto;
        // The result is kept rather than tested at once, so that the terminal gets its echo back
        // before the throw for a missing line.
        const bool leida = static_cast<bool>(std::getline(std::cin, texto));
        if (antes) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &*antes);
            // The user's Enter was not echoed either, so the cursor is still on the prompt's line.
            std::cerr << "\n";
        }
        if (!leida) throw std::runtime_error("falta en la entrada estándar la clave " + quien);
        // Input with CRLF line ends would otherwise leave a carriage return inside the password.
        if (!texto.empty() && texto.back() == '\r') texto.pop_back();
        return texto;
    };
    const std::string clave = linea("Clave " + quien + ": ");
    if (clave.empty()) throw std::runtime_error("la clave " + quien + " no puede estar vacía");
    if (!kitchensetup::ClaveValida(clave))
        throw std::runtime_error("la clave " + quien + " lleva caracteres de control");
    // The cast matters where char is signed: there a byte such as 0xC3 is negative and would never
    // compare greater than 0x7f.
    if (deConexion && std::any_of(clave.begin(), clave.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7f; }))
        throw std::runtime_error("la clave " + quien +
                                 " solo puede llevar letras, cifras y signos sin acentos (ASCII): los monitores se "
                                 "conectan con ella, y otra se leería distinta según el idioma de la sesión");
    if (clave.size() > 50) throw std::runtime_error("la clave " + quien + " pasa de 50 caracteres");
    // The short circuit keeps piped input from being asked for a repetition, which would swallow
    // the next password's line. The repetition needs no checks of its own, since it must equal a
    // text that has passed them.
    if (terminal && linea("Repita la clave " + quien + ": ") != clave)
        throw std::runtime_error("las dos claves " + quien + " no coinciden");
    return clave;
}

struct Opciones {
    std::string usuario = "SYSDBA";
    std::string direccion;
    // Tells an --address that was given from one left out, so even an empty value given on purpose
    // overrides the host of the path.
    bool conDireccion = false;
    int id = 1;
    std::string nombre = "Restaurante";
    std::string monitor = "COCINA";
    std::string cocina = "cocina";
    std::string usuarioMonitores = "ZELTORA";
};

// Must run before the database is created or connected. An ISC_PASSWORD that is set but empty
// counts as unset and leaves the layer's default password in place.
void Preparar(db::Database &base, const std::string &ruta, const Opciones &o)
{
    base.setConnectionString(ruta);
    base.setUser(o.usuario);
    if (const char *env = std::getenv("ISC_PASSWORD"); env && *env) base.setPassword(env);
}

// Expects a kind already checked by main: whatever is not business or suite gets the monitor's
// script.
int Crear(const std::string &kind, const std::string &path, const Opciones &o)
{
    std::string script;
    if (kind == "business") script = schema::businessScript();
    else if (kind == "suite") script = schema::suiteScript();
    else script = schema::monitorScript();

    db::Database database;
    Preparar(database, path, o);
    // Creation has its own try, apart from the script's, so that a failure here returns without
    // reaching dropDatabase: a file already at that path is not this run's to delete.
    try {
        database.createDatabase(16384, "UTF8");
    } catch (const db::Error &e) {
        std::cerr << "No se puede crear la base de datos " << path << " (error " << e.code() << "):\n"
                  << e.what() << "\n";
        return 1;
    }
    std::cout << "Creada " << path << "\n";

    try {
        // The transaction and the runner live inside the try, so both are destroyed before the
        // handler drops the database.
        db::Transaction tr(database);
        db::Script runner(tr);
        runner.setProgress([](int index, int total, const std::string &statement) {
            std::cout << "  [" << index + 1 << "/" << total << "] " << summary(statement) << "\n" << std::flush;
        });
        const int count = runner.run(script);
        // The run may come back with no transaction active, so the commit depends on there being
        // one.
        if (tr.inTransaction()) tr.commit();
        std::cout << "Ejecutadas " << count << " sentencias\n";
        database.disconnect();
    } catch (const db::Error &e) {
        std::cerr << "Error en el script (error " << e.code() << "):\n" << e.what() << "\n";
        // A half-built database would only fail later: leave no file behind.
        try {
            database.dropDatabase();
            std::cerr << "Se ha eliminado la base de datos incompleta\n";
        } catch (const db::Error &) {
            // A failed drop is only reported; the exit status stays 1 for the script's error.
            std::cerr << "No se ha podido eliminar la base de datos incompleta " << path << "\n";
        }
        return 1;
    }
    return 0;
}

// Works in four stages: split the paths, read the passwords, fill both databases in one
// transaction each, and print the settings for the monitors. Bad paths or passwords return 2
// before any connection is opened; a database failure returns 1.
int Cocina(const std::string &rutaSistema, const std::string &rutaEmpresa, const Opciones &o)
{
    Ruta sistema, empresa;
    try {
        sistema = Partir(rutaSistema);
        empresa = Partir(rutaEmpresa);
    } catch (const db::Error &e) {
        return Error(e.what());
    }
    // Every password first: a missing one leaves the databases untouched.
    std::string claveAdmin, claveCocina, claveMonitores;
    try {
        // The order of these three calls is the order of the lines on standard input, so scripts
        // that feed the passwords depend on it.
        claveAdmin = LeerClave("del administrador (admin)");
        claveCocina = LeerClave("del vendedor de cocina (" + o.cocina + ")");
        claveMonitores = LeerClave("del usuario de Firebird de los monitores (" + o.usuarioMonitores + ")", true);
    } catch (const std::runtime_error &e) {
        std::cerr << "zeltora-mkdb: " << e.what() << "\n";
        return 2;
    }

    // Only the host can be overridden; port and file still come from the business path. For a
    // local path without --address this stays empty.
    const std::string direccion = o.conDireccion ? o.direccion : empresa.servidor;
    try {
        db::Database negocio, suite;
        Preparar(negocio, rutaEmpresa, o);
        Preparar(suite, rutaSistema, o);
        // Both connections are opened before the first write, so an unreachable suite database
        // stops the run with the business one unchanged.
        negocio.connect();
        suite.connect();
        db::Transaction trNegocio(negocio);
        db::Transaction trSuite(suite);

        kitchensetup::PonerAdministrador(trNegocio, claveAdmin);
        // The profile's code is fixed and is the one given to the seller below; --monitor changes
        // the monitor's code, not this one.
        kitchensetup::PonerPerfil(trNegocio, "COCINA", "Cocina", {{"MONITOR", 15}, {"MEN_CMB_PK", 15}});
        kitchensetup::Vendedor v;
        v.Nombre = "Cocina";
        v.Login = o.cocina;
        v.Clave = claveCocina;
        v.Perfil = "COCINA";
        const std::string codigo = kitchensetup::PonerVendedor(trNegocio, v);
        TZeltora monitor;
        monitor.Codigo = o.monitor;
        // Only the default code gets a readable name; --monitor BAR is stored with the name "BAR".
        monitor.Nombre = o.monitor == "COCINA" ? "Cocina" : o.monitor;
        const bool monitorNuevo = kitchensetup::PonerMonitor(trNegocio, monitor);
        kitchensetup::PonerUsuarioServidor(trNegocio, o.usuarioMonitores, claveMonitores);
        // The same user receives rights in each database separately: here for the business one,
        // and further down for the suite.
        kitchensetup::DarDerechosNegocio(trNegocio, o.usuarioMonitores);

        kitchensetup::Conexion c;
        c.Id = o.id;
        c.Descripcion = o.nombre;
        c.Ip = direccion;
        c.Puerto = empresa.puerto;
        c.Ruta = empresa.fichero;
        kitchensetup::PonerConexion(trSuite, c);
        kitchensetup::DarDerechosSistema(trSuite, o.usuarioMonitores);

        // Neither transaction is committed until every step on both databases has succeeded, and
        // the summary is printed only after both commits.
        trNegocio.commit();
        trSuite.commit();

        std::cout << "Conexión " << o.id << " (" << o.nombre << "): "
                  << (direccion.empty() ? empresa.fichero
                                        : direccion + "/" + std::to_string(empresa.puerto) + ":" + empresa.fichero)
                  << "\n"
                  << "Administrador: admin\n"
                  << "Perfil COCINA con el permiso MONITOR\n"
                  << "Vendedor de cocina: " << o.cocina << " (código " << codigo << ")\n"
                  << "Monitor: " << o.monitor << (monitorNuevo ? "" : " (ya existía, no se ha cambiado)") << "\n"
                  << "Usuario de Firebird de los monitores: " << o.usuarioMonitores
                  << ", con sólo los derechos que usa el monitor\n";
    } catch (const std::exception &e) {
        std::cerr << "No se han podido poner los datos de la cocina:\n" << e.what() << "\n";
        return 1;
    }

    // Judges the address stored in CONEXIONBD, whether it came from --address or from the business
    // path. It is only a warning: the status remains 0.
    if (direccion == "127.0.0.1" || direccion == "localhost")
        std::cerr << "Aviso: CONEXIONBD nombra " << direccion
                  << ": sólo un monitor del propio servidor llega a la base de datos de empresa; para los demás, "
                     "vuelva a ejecutarlo con --address y la dirección del servidor en la red\n";
    // What every monitor's settings then say (the password is the one just given).
    const std::string carpeta = std::filesystem::path(sistema.fichero).parent_path().string();
    if (std::filesystem::path(sistema.fichero).filename() != "KORVANE.SISTEMA.FDB")
        std::cerr << "Aviso: los monitores buscan KORVANE.SISTEMA.FDB en la carpeta RutaBD; la base de datos de "
                     "sistema se llama "
                  << std::filesystem::path(sistema.fichero).filename().string() << "\n";
    // Takes the host from the suite's path, unlike `direccion`, which takes it from the business
    // one; the two databases may be on different servers. --address overrides both.
    const std::string ipSistema =
        o.conDireccion ? o.direccion : (sistema.servidor.empty() ? std::string("0.0.0.0") : sistema.servidor);
    // The number in the [BD...] section is the same as in IDBDKorvane: --id 2 gives IDBDKorvane=2
    // and [BD2]. The password line carries a placeholder, never the password.
    std::cout << "\nAjustes de cada monitor, en /var/lib/Tolvar Roruverizoz/Zeltora/Zeltora.ini:\n"
              << "[Sistema]\n"
              << "IPServidor=" << ipSistema << "\n"
              << "PortServidor=" << sistema.puerto << "\n"
              << "RutaBD=" << carpeta << "\n"
              << "UsuarioBD=" << o.usuarioMonitores << "\n"
              << "PasswordBD=<la clave del usuario " << o.usuarioMonitores << ">\n"
              << "[General]\n"
              << "IDBDKorvane=" << o.id << "\n"
              << "[BD" << o.id << "]\n"
              << "MonDefecto=" << o.monitor << "\n";
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> rutas;
    std::string kind;
    Opciones o;
    bool soloCocina = false;  // an option of the kitchen command was given
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // An option in last place has no value, so it fails its own branch and ends in the one for
        // unknown options.
        const bool conValor = i + 1 < args.size();
        // Both spellings are refused, and the message does not repeat the argument, which may
        // contain the password.
        if (a == "--password" || a.rfind("--password=", 0) == 0) {
            std::cerr << "zeltora-mkdb: --password no se admite: la clave quedaría a la vista en la lista de "
                         "procesos. Désela en la variable de entorno ISC_PASSWORD (la del servidor) o en la "
                         "entrada estándar (las de la cocina).\n";
            return 2;
        } else if (a == "-h" || a == "--help") {
            std::cout << kUso;
            return 0;
        } else if (a == "--user" && conValor) {
            o.usuario = args[++i];
        } else if (a == "--address" && conValor) {
            o.direccion = args[++i];
            o.conDireccion = soloCocina = true;
        } else if (a == "--id" && conValor) {
            // The increment happens in the condition, so args[i] in the message is already the
            // rejected value. Zero and negative numbers are refused as well.
            if (!Entero(args[++i], o.id) || o.id <= 0) return Error("--id no válido: " + args[i]);
            soloCocina = true;
        } else if (a == "--name" && conValor) {
            o.nombre = args[++i];
            soloCocina = true;
        } else if (a == "--monitor" && conValor) {
            o.monitor = args[++i];
            if (o.monitor.empty() || o.monitor.size() > 8) return Error("--monitor: de 1 a 8 caracteres");
            soloCocina = true;
        } else if (a == "--cook" && conValor) {
            o.cocina = args[++i];
            if (o.cocina.empty() || o.cocina.size() > 50) return Error("--cook: de 1 a 50 caracteres");
            soloCocina = true;
        } else if (a == "--monitors-user" && conValor) {
            o.usuarioMonitores = args[++i];
            if (!kitchensetup::UsuarioValido(o.usuarioMonitores))
                return Error("--monitors-user: una letra y luego letras, cifras o _, hasta 31");
            soloCocina = true;
        } else if (!a.empty() && a[0] == '-') {
            return Error("opción desconocida o sin valor: " + a);
        } else if (kind.empty()) {
            // The first argument that is not an option is the command and the rest are paths, so
            // options may stand before, between or after them.
            kind = a;
        } else {
            rutas.push_back(a);
        }
    }
    if (kind.empty()) return Error("");
    if (kind == "kitchen") {
        if (rutas.size() != 2) return Error("kitchen necesita la ruta de sistema y la de empresa");
        return Cocina(rutas[0], rutas[1], o);
    }
    if (kind != "business" && kind != "suite" && kind != "monitor") return Error("tipo desconocido: " + kind);
    if (rutas.size() != 1) return Error(kind + " necesita una ruta");
    // --user does not set the flag, as it serves every command; the others would be silently
    // ignored here.
    if (soloCocina) return Error("esas opciones son de kitchen");
    return Crear(kind, rutas[0], o);
}
