// zeltora-mkdb: creates a database of the suite from the scripts compiled into
// the program.
//
//   zeltora-mkdb business|suite|monitor <path> [--user U]
//
// <path> is a local file (embedded engine) or "host/port:path" on a server.
// The password comes from ISC_PASSWORD, else the layer's default; it is never
// printed. A --password option is refused: every local user would read it in
// the process list.
#include "db/Database.h"
#include "db/Script.h"
#include "db/Transaction.h"
#include "schema/SchemaScripts.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "Uso: zeltora-mkdb business|suite|monitor <ruta> [--user USUARIO]\n"
                 "  business  base de datos de empresa (comandas, maestros, CONFIG)\n"
                 "  suite     base de datos de sistema \"KORVANE.SISTEMA.FDB\"\n"
                 "  monitor   base de datos de sistema del monitor \"ZELT.SISTEMA.FDB\"\n"
                 "  <ruta>    fichero local, o servidor/puerto:ruta\n"
                 "La clave del usuario se toma de la variable de entorno ISC_PASSWORD.\n";
    return 2;
}

// The first line of a statement, blanks collapsed, short enough for one line.
std::string summary(const std::string &statement)
{
    std::string s;
    bool blank = false;
    for (char c : statement) {
        if (c == '\n') {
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
    if (s.size() > 70) s = s.substr(0, 67) + "...";
    return s;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string kind, path, user = "SYSDBA";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--user" && i + 1 < args.size()) {
            user = args[++i];
        } else if (a == "--password" || a.rfind("--password=", 0) == 0) {
            std::cerr << "--password no se admite: la clave quedaría a la vista en la lista de procesos. "
                         "Désela en la variable de entorno ISC_PASSWORD.\n";
            return 2;
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (kind.empty()) {
            kind = a;
        } else if (path.empty()) {
            path = a;
        } else {
            return usage();
        }
    }
    if (kind.empty() || path.empty()) return usage();

    std::string script;
    if (kind == "business") script = schema::businessScript();
    else if (kind == "suite") script = schema::suiteScript();
    else if (kind == "monitor") script = schema::monitorScript();
    else return usage();

    db::Database database;
    database.setConnectionString(path);
    database.setUser(user);
    if (const char *env = std::getenv("ISC_PASSWORD"); env && *env) database.setPassword(env);

    try {
        database.createDatabase(16384, "UTF8");
    } catch (const db::Error &e) {
        std::cerr << "No se puede crear la base de datos " << path << " (error " << e.code() << "):\n"
                  << e.what() << "\n";
        return 1;
    }
    std::cout << "Creada " << path << "\n";

    try {
        db::Transaction tr(database);
        db::Script runner(tr);
        runner.setProgress([](int index, int total, const std::string &statement) {
            std::cout << "  [" << index + 1 << "/" << total << "] " << summary(statement) << "\n" << std::flush;
        });
        const int count = runner.run(script);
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
            std::cerr << "No se ha podido eliminar la base de datos incompleta " << path << "\n";
        }
        return 1;
    }
    return 0;
}
