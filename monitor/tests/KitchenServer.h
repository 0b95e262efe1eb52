#pragma once
// A kitchen served by a private Firebird server in Classic mode (one process
// per connection, as a kitchen's server and the demo's run): the kitchen's
// business file, closed by the fixture and served from where it is, the
// suite's and the monitor's system databases in the server's folder, the
// suite's CONEXIONBD row 1 and the settings file pointing at the server.
#include "db/Query.h"
#include "db/Transaction.h"
#include "monitor/startup/ConfigMonitor.h"
#include "testsupport/TestDatabase.h"

#include "KitchenFixture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace kitchen {

class KitchenServer {
public:
    // `systemHere`: the system databases are files of this machine (the
    // settings name no server), the business database alone on the server.
    KitchenServer(KitchenWorld &k, std::string iniPath, bool systemHere = false)
        : business(k.Db().path()), ini_(std::move(iniPath))
    {
        k.Db().db().disconnect();
        server = std::make_unique<testsupport::PrivateServer>(true);
        if (systemHere) {
            here_ = std::make_unique<testsupport::TempDir>();
            for (const auto &[file, schema] : {std::pair{"KORVANE.SISTEMA.FDB", testsupport::Schema::Suite},
                                               std::pair{"ZELT.SISTEMA.FDB", testsupport::Schema::Monitor}}) {
                db::Database d(here_->file(file));
                testsupport::createSchemaDatabase(d, schema);
            }
        } else {
            server->createDatabase("KORVANE.SISTEMA.FDB", testsupport::Schema::Suite);
            server->createDatabase("ZELT.SISTEMA.FDB", testsupport::Schema::Monitor);
        }
        Suite("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH) VALUES (1, 'Bar Central', '127.0.0.1', "
              ":PORT, :P)",
              server->port());
        std::filesystem::create_directories(std::filesystem::path(ini_).parent_path());
        std::ofstream(ini_) << "[Sistema]\r\nIPServidor=" << (here_ ? "" : "127.0.0.1")
                            << "\r\nPortServidor=" << server->port() << "\r\nRutaBD=" << SystemFolder()
                            << "\r\nUsuarioBD=SYSDBA\r\nPasswordBD=" << server->password() << "\r\n";
    }

    // Where the system databases are.
    std::string SystemFolder() const { return here_ ? here_->path() : server->root(); }

    // The server's port now, in the settings and the CONEXIONBD row (a server
    // started on another port, as the demo's set-up writes it).
    void FollowPort() { PointAt(server->port()); }
    // The settings and the CONEXIONBD row pointing at `port` (a relay's in
    // front of the server, or the server's own).
    void PointAt(int port)
    {
        TConfigMonitor(ini_).SetPortServidor(port);
        Suite("UPDATE CONEXIONBD SET PORT = :PORT, PATH = :P WHERE ID = 1", port);
    }

    const std::string business;  // the kitchen's business file, on the server
    std::unique_ptr<testsupport::PrivateServer> server;

private:
    // A statement on the suite's system database with a port and the business file.
    void Suite(const std::string &sql, int port)
    {
        std::unique_ptr<db::Database> d;
        if (here_) {
            d = std::make_unique<db::Database>(here_->file("KORVANE.SISTEMA.FDB"));
            d->connect();
        } else {
            d = server->connect(server->root() + "/KORVANE.SISTEMA.FDB");
        }
        db::Transaction t(*d);
        db::Statement s(t);
        s.sql().add(sql);
        s.param("PORT").setInteger(port);
        s.param("P").setString(business);
        s.execute();
        t.commit();
    }
    std::string ini_;
    std::unique_ptr<testsupport::TempDir> here_;
};

// The kitchen a start is tried on: its one monitor COC (the start takes it
// without asking), and the cook carmen (password 1111), whose right to the
// monitor is read from her profile COCI.
inline void OneMonitorAndItsCook(KitchenWorld &k)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    k.Exec("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('COCI', 'Cocina')");
    k.Exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('COCI', 'MONITOR', 15)");
    k.Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('K1', 'Carmen', 'carmen', "
           "'1111', 'COCI')");
}

}  // namespace kitchen
