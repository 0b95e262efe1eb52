#pragma once
// A test world for the update client: a local HTTPS service whose test
// authority the client trusts, the per-user and all-users folders in a
// temporary folder, and a client whose "veko.ini" lives there too.
#include "HttpsTestServer.h"

#include "framework/VistaPaths.h"
#include "testsupport/QtTestApp.h"
#include "update/UpdateNetwork.h"
#include "update/VekoClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

class UpdateServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::qtApp();  // before any socket: they need the event dispatcher
        server = std::make_unique<HttpsTestServer>();
        update::resetTrustedAuthorities();
        update::addTrustedAuthorities({server->authority()});
        setenv("ZELTORA_USER_DATA", dir.path().toUtf8().constData(), 1);
        setenv("ZELTORA_COMMON_DATA", dir.path().toUtf8().constData(), 1);
        GetVistaPaths().Reset();
        client.SetIniFolder(dir.path().toStdString());
    }
    void TearDown() override { update::resetTrustedAuthorities(); }

    // veko.ini pointing the client at the test service: the probe address
    // names the REST service.
    void writeVekoIni(const std::string &extra = "")
    {
        std::ofstream(dir.path().toStdString() + "/veko.ini")
            << "[Server]\r\nURL=" << server->url("/datasnap/rest/TVEKO/IsAlive").toStdString() << "\r\n" << extra;
    }

    // A service answer: {"result":["<value>"]}.
    static QByteArray result(const QString &value)
    {
        QString escaped = value;
        escaped.replace('\\', "\\\\").replace('"', "\\\"");
        return "{\"result\":[\"" + escaped.toUtf8() + "\"]}";
    }

    // The service of a program "ZELT" named Zeltora that takes log lines.
    void serveProgram()
    {
        writeVekoIni();
        server->route("/datasnap/rest/TVEKO/IsAlive", {200, "ok"});
        server->route("/datasnap/rest/TVEKO/GetDatosAPP/ZELT", {200, result("codigo=3,nombre=Zeltora,descripcion=Cocina")});
        server->route("/datasnap/rest/TVEKO/InsertLOG/*", {200, "{\"result\":[1]}"});
    }

    // The newest update, "major" onwards given as "9,minor=0,release=0,build=0".
    void offer(const std::string &version)
    {
        server->route("/datasnap/rest/TVEKO/GetActualizaciones/ZELT",
                      {200, result(QString::fromStdString("fecha=01/12/2026,urlInstalacion=" +
                                                          server->url("/files/Zeltora_Setup.exe").toStdString() +
                                                          ",urlInstruccionesInstalacion=,major=" + version))});
    }

    QTemporaryDir dir;
    std::unique_ptr<HttpsTestServer> server;
    TdmVEKOClient client;
};
