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

namespace kitchen {

class KitchenServer {
public:
    KitchenServer(KitchenWorld &k, std::string iniPath) : business(k.Db().path()), ini_(std::move(iniPath))
    {
        k.Db().db().disconnect();
        server = std::make_unique<testsupport::PrivateServer>(true);
        server->createDatabase("KORVANE.SISTEMA.FDB", testsupport::Schema::Suite);
        server->createDatabase("ZELT.SISTEMA.FDB", testsupport::Schema::Monitor);
        Suite("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH) VALUES (1, 'Bar Central', '127.0.0.1', "
              ":PORT, :P)",
              server->port());
        std::filesystem::create_directories(std::filesystem::path(ini_).parent_path());
        std::ofstream(ini_) << "[Sistema]\r\nIPServidor=127.0.0.1\r\nPortServidor=" << server->port()
                            << "\r\nRutaBD=" << server->root() << "\r\nUsuarioBD=SYSDBA\r\nPasswordBD="
                            << server->password() << "\r\n";
    }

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
        auto d = server->connect(server->root() + "/KORVANE.SISTEMA.FDB");
        db::Transaction t(*d);
        db::Statement s(t);
        s.sql().add(sql);
        s.param("PORT").setInteger(port);
        s.param("P").setString(business);
        s.execute();
        t.commit();
    }
    std::string ini_;
};

}  // namespace kitchen
