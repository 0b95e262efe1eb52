/*
 * Checks the update client, the records read from its replies and the installer download against
 * HTTPS test servers on the local machine. The client takes its address from veko.ini, probes it
 * with IsAlive and, after Connect, offers a proxy for the remote calls. Replies are comma text
 * that goes through SplitCommaText into FromStrings of TPrograma or TActualizacion, and the latter
 * then names and fetches the installer. The fixtures build on one another, and the client's clock
 * is the member now, so tests move time without waiting.
 */
#include "UpdateServiceFixture.h"

#include "framework/VistaPaths.h"
#include "testsupport/QtTestApp.h"
#include "update/Actualizacion.h"
#include "update/UpdateNetwork.h"
#include "update/VekoClient.h"
#include "update/Version.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class UpdateClient : public UpdateServiceFixture {
protected:
    void SetUp() override
    {
        UpdateServiceFixture::SetUp();
        // The lambda reads now at each call, so assigning to the member is enough to move the
        // client's clock.
        client.SetClock([this] { return now; });
    }

    db::DateTime now = db::DateTime::fromParts(2026, 12, 13, 10, 0, 0);
};

// Values in the file replace the built-in ones key by key; those it lacks keep their defaults. The
// section and key are in lower case here and as [Server] and Port elsewhere, so case must not
// matter.
TEST_F(UpdateClient, SettingsComeFromVekoIniOverBuiltInValues)
{
    const VekoSettings builtIn;
    VekoSettings s = client.ReadSettings();
    EXPECT_EQ(s.HostName, builtIn.HostName);
    EXPECT_EQ(s.Port, "2112");
    EXPECT_EQ(s.ConnectTimeout, "2000");
    EXPECT_EQ(s.CommunicationTimeout, "3000");
    EXPECT_EQ(s.URL, builtIn.URL);

    std::ofstream(dir.path().toStdString() + "/veko.ini") << "[server]\r\nport=3000\r\n";
    // The same client sees the new port, so the file is read again at each ReadSettings.
    s = client.ReadSettings();
    EXPECT_EQ(s.Port, "3000");
    EXPECT_EQ(s.HostName, builtIn.HostName);
    EXPECT_EQ(s.ConnectTimeout, "2000");
    EXPECT_EQ(s.URL, builtIn.URL);
}

// A probe's result is reused for less than 900 seconds. The reply's body plays no part in the
// answer.
TEST_F(UpdateClient, ProbeIsKeptForFifteenMinutes)
{
    writeVekoIni();
    server->route("/datasnap/rest/TVEKO/IsAlive", {200, "anything at all"});
    EXPECT_TRUE(client.IsAlive());
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/IsAlive"), 1);
    // 10:14:59, which is 899 seconds after the probe, so the kept result still serves and the hit
    // count stays at 1.
    now = now.addSeconds(14 * 60 + 59);
    EXPECT_TRUE(client.IsAlive());
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/IsAlive"), 1);
    // Exactly 900 seconds after the first probe, and one second after the last question. The new
    // request shows that the limit itself is already too old and that a kept answer does not
    // extend its own life.
    now = db::DateTime::fromParts(2026, 12, 13, 10, 15, 0);
    EXPECT_TRUE(client.IsAlive());
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/IsAlive"), 2);
}

TEST_F(UpdateClient, ProbeRetriesOnceAndAFailureCountsToo)
{
    writeVekoIni();
    server->route("/datasnap/rest/TVEKO/IsAlive", {200, "", 1});
    EXPECT_TRUE(client.IsAlive());
    EXPECT_EQ(client.ProbeRequests(), 2);

    // A second client is needed because the first would answer from its remembered success. It
    // shares the ini folder and the clock.
    TdmVEKOClient other;
    other.SetIniFolder(dir.path().toStdString());
    other.SetClock([this] { return now; });
    server->route("/datasnap/rest/TVEKO/IsAlive", {503, "busy"});
    EXPECT_FALSE(other.IsAlive());
    // Two requests are the first try and its single retry; the next IsAlive adds none.
    EXPECT_EQ(other.ProbeRequests(), 2);
    EXPECT_FALSE(other.IsAlive()) << "a failed probe is remembered too";
    EXPECT_EQ(other.ProbeRequests(), 2);
}

TEST_F(UpdateClient, ProbeRefusesAServerWithAnUnknownCertificate)
{
    HttpsTestServer stranger(false);
    stranger.route("/datasnap/rest/TVEKO/IsAlive", {200, "ok"});
    std::ofstream(dir.path().toStdString() + "/veko.ini")
        << "[Server]\nURL=" << stranger.url("/datasnap/rest/TVEKO/IsAlive").toStdString() << "\n";
    EXPECT_FALSE(client.IsAlive());
    // The connection is given up at the certificate, before any request is sent, so the server
    // counts nothing.
    EXPECT_EQ(stranger.hits("/datasnap/rest/TVEKO/IsAlive"), 0);
}

TEST_F(UpdateClient, MethodsRoundTrip)
{
    writeVekoIni();
    // Comma text also splits at blanks, so a pair whose value holds blanks is quoted whole.
    // Without the quotes "Monitor de cocina" would break into three items and the description
    // would end at "Monitor".
    server->route("/datasnap/rest/TVEKO/GetDatosAPP/ZELT", {200, result("codigo=7,nombre=Zeltora,\"descripcion=Monitor de cocina\"")});
    server->route("/datasnap/rest/TVEKO/GetActualizaciones/ZELT",
                  {200, result("\"fecha=01/12/2026 09:30:00\",urlInstalacion=https://h/Zeltora_Setup.exe,major=2,minor=1,"
                               "release=3,build=0")});
    server->route("/datasnap/rest/TVEKO/GetActualizaciones2/ZELT/5", {200, result("")});
    server->route("/datasnap/rest/TVEKO/InsertLOG/*", {200, "{\"result\":[1]}"});

    // Asserted, because the proxy is dereferenced on the next line.
    ASSERT_TRUE(client.Connect());
    TVEKOClient &proxy = *client.Proxy();

    TPrograma programa;
    programa.FromStrings(SplitCommaText(proxy.GetDatosAPP("ZELT")));
    EXPECT_EQ(programa.Identificador, 7);
    EXPECT_EQ(programa.Nombre, "Zeltora");
    EXPECT_EQ(programa.Descripcion, "Monitor de cocina");

    TActualizacion upd;
    upd.FromStrings(SplitCommaText(proxy.GetActualizaciones("ZELT")));
    EXPECT_EQ(upd.VersionText(), "2.1.3.0");
    EXPECT_EQ(upd.UrlInstalacion, "https://h/Zeltora_Setup.exe");
    // The reply has no urlActualizacion, and a missing address is accepted as empty rather than
    // raised as an error.
    EXPECT_EQ(upd.UrlActualizacion, "");
    // Dates are day first: 01/12/2026 is the first of December.
    EXPECT_EQ(upd.Fecha, db::DateTime::fromParts(2026, 12, 1, 9, 30, 0));

    EXPECT_EQ(proxy.GetActualizaciones2("ZELT", 5), "");
    EXPECT_EQ(proxy.InsertLOG("cocina-1", "Debian 12", "sendUpdate::https://h/a b.exe", 0), 1);
    // The arguments follow the method name as path parts in call order. The slashes and the blank
    // inside the third one reach the server unchanged.
    EXPECT_EQ(server->lastPath(), "/datasnap/rest/TVEKO/InsertLOG/cocina-1/Debian 12/sendUpdate::https://h/a b.exe/0");
}

// Connect reads veko.ini again each time, so one client can go through all the cases. The error is
// the fixed Spanish heading, a line break and then the reason. The first case gives no reason to
// compare, as those words come from the network layer.
TEST_F(UpdateClient, ConnectFailureNamesTheRemoteConnection)
{
    struct Case {
        std::string ini, reason;
    } cases[] = {
        {"URL=https://127.0.0.1:1/datasnap/rest/TVEKO/IsAlive\nConnectTimeout=500\n", ""},
        {"URL=http://localhost:" + std::to_string(server->port()) + "/datasnap/rest/TVEKO/IsAlive\n",
         "La dirección del servicio no es una dirección https: http://localhost:"},
        {"URL=https:///datasnap/rest/TVEKO/IsAlive\n", "La dirección del servicio no es una dirección https"},
    };
    for (const auto &c : cases) {
        std::ofstream(dir.path().toStdString() + "/veko.ini") << "[Server]\n" << c.ini;
        try {
            client.Connect();
            ADD_FAILURE() << "connected with " << c.ini;
        } catch (const EVekoError &e) {
            EXPECT_EQ(std::string(e.what()).rfind("Error abriendo conexión remota:\r\n" + c.reason, 0), 0u) << e.what();
        }
    }
    // The http case uses the port of the running server, so a count of 0 shows that the address
    // was turned down without a probe.
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/IsAlive"), 0);
    // A proxy cannot exist without its client, and a null one is refused in the constructor.
    EXPECT_THROW(TVEKOClient(nullptr), std::logic_error);
}

// The calls go where the REST service is, the probe address's host and port,
// whatever veko.ini says of the remote-call transport's host and port.
TEST_F(UpdateClient, CallsGoToTheProbeAddressWithOrWithoutAPort)
{
    server->route("/datasnap/rest/TVEKO/IsAlive", {200, "ok"});
    server->route("/datasnap/rest/TVEKO/GetDatosAPP/ZELT", {200, result("codigo=7,nombre=Zeltora")});
    for (const std::string extra : {"", "Port=2112\r\n", "HostName=127.0.0.9\r\nPort=1\r\n"}) {
        writeVekoIni(extra);
        EXPECT_TRUE(client.IsAlive()) << extra;
        ASSERT_NO_THROW(client.Connect()) << extra;
        // The service address is the probe URL without its path; the HostName and Port of the last
        // pass do not change it.
        EXPECT_EQ(client.Service(), QUrl("https://localhost:" + QString::number(server->port()))) << extra;
        EXPECT_EQ(client.Proxy()->GetDatosAPP("ZELT"), "codigo=7,nombre=Zeltora") << extra;
    }
    // One call for each of the three settings texts.
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/GetDatosAPP/ZELT"), 3);
    EXPECT_EQ(client.Settings().Port, "1") << "the transport's port is kept as read";
}

// FromStrings assigns fields as it goes and does not roll back, so after an exception the record
// can be half filled. The date is read before the rest.
TEST(UpdateRecords, FromStringsErrorsAndDefaults)
{
    TActualizacion blank;
    EXPECT_EQ(blank.UrlInstalacion, "0");
    EXPECT_EQ(blank.VersionText(), "1.0.0.0");

    TActualizacion upd;
    upd.UrlActualizacion = "before";
    // The empty date throws first, so urlActualizacion is not reached.
    EXPECT_THROW(upd.FromStrings({"fecha=", "urlActualizacion=after", "major=2"}), std::invalid_argument);
    EXPECT_EQ(upd.UrlActualizacion, "before") << "nothing after the date is read";
    // The date is good and the address is stored before "major=x" throws; Major keeps its default
    // of 1.
    EXPECT_THROW(upd.FromStrings({"fecha=01/01/2026", "urlActualizacion=after", "major=x"}), std::invalid_argument);
    EXPECT_EQ(upd.UrlActualizacion, "after");
    EXPECT_EQ(upd.Major, 1);

    TPrograma p;
    // The numeric codigo is required, so a name alone is not enough.
    EXPECT_THROW(p.FromStrings({"nombre=Zeltora"}), std::invalid_argument);

    // How the date is written depends on its value: without a day just the time, at midnight just
    // the day, otherwise both. A time-only text therefore comes back as it was read.
    upd.FromStrings({"fecha=10:15:00", "major=3", "minor=0", "release=0", "build=12"});
    EXPECT_EQ(upd.ToStrings().front(), "fecha=10:15:00");
    upd.Fecha = db::DateTime::fromParts(2026, 3, 4);
    EXPECT_EQ(upd.ToStrings().front(), "fecha=04/03/2026");
    upd.Fecha = db::DateTime::fromParts(2026, 3, 4, 5, 6, 7);
    EXPECT_EQ(upd.ToStrings().front(), "fecha=04/03/2026 05:06:07");
    EXPECT_EQ(upd.ToStrings().back(), "build=12");
}

// The name is the last part of the URL's path, with the version put before ".exe". Repeated
// extensions shrink to one, a query is dropped, and a name without an extension gets none. The
// result is empty when the path ends in a slash or when the decoded name holds slashes, as "..%2F"
// does, so that no file is written outside the download folder.
TEST(UpdateRecords, InstallerFileNames)
{
    struct Case {
        const char *url, *version, *expected;
    } cases[] = {
        {"https://h/d/Zeltora_Setup.exe", "2.1.3.0", "Zeltora_Setup 2.1.3.0.exe"},
        {"https://h/setup.exe", "3.0.0.12", "setup 3.0.0.12.exe"},
        {"https://h/setup", "2.1.3.0", "setup 2.1.3.0"},
        {"https://h/a.exe.exe", "2.1.3.0", "a 2.1.3.0.exe"},
        {"https://h/dir/", "2.1.3.0", ""},
        {"https://h/..%2F..%2Fetc%2Fpasswd", "1.0.0.0", ""},
        {"https://h/x.exe?token=1", "1.0.0.0", "x 1.0.0.0.exe"},
    };
    for (const auto &c : cases) EXPECT_EQ(TActualizacion::NombreFichero(c.url, c.version), c.expected) << c.url;
}

class Download : public UpdateClient {
protected:
    void SetUp() override
    {
        UpdateClient::SetUp();
        programa.Label = "ZELT";
        // A plain pointer; programa is declared before upd and so outlives it.
        upd.Programa = &programa;
        upd.Major = 2;
        upd.Minor = 1;
        upd.Release = 3;
        upd.Build = 0;
        upd.OnStatus = [this](const std::string &text, int image) { rows.emplace_back(text, image); };
        upd.OnProgress = [this](long long received, long long) { progress.push_back(received); };
        installer = QByteArray(3 * 1024 * 1024, 'z');
        target = TActualizacion::CarpetaDescargas("ZELT") + "/Zeltora_Setup 2.1.3.0.exe";
    }
    TPrograma programa;
    TActualizacion upd;
    std::vector<std::pair<std::string, int>> rows;
    std::vector<long long> progress;
    QByteArray installer;
    std::string target;
};

TEST_F(Download, SavesTheInstallerWithProgress)
{
    server->route("/files/Zeltora_Setup.exe", {200, installer});
    upd.UrlInstalacion = server->url("/files/Zeltora_Setup.exe").toStdString();
    // The expected digest is lower-case hex, taken over the whole file.
    upd.Sha256 = QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex().toStdString();
    std::string saved;
    ASSERT_TRUE(upd.Descargar(saved));
    EXPECT_EQ(saved, target);
    EXPECT_NE(saved.find("/Tolvar Roruverizoz/KXUpdates/ZELT/"), std::string::npos);
    EXPECT_EQ(fs::file_size(saved), static_cast<std::uintmax_t>(installer.size()));
    // The bytes are collected under a ".part" name, and none of it may remain once the file has
    // its final name.
    EXPECT_FALSE(fs::exists(saved + ".part"));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), installer.size());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::make_pair(std::string("Descarga completa"), 0));
}

TEST_F(Download, CancelledDownloadLeavesNoFile)
{
    server->route("/files/Zeltora_Setup.exe", {200, installer});
    upd.UrlInstalacion = server->url("/files/Zeltora_Setup.exe").toStdString();
    // The cancel comes from inside the progress callback, while Descargar is still running, so it
    // has to be noticed in mid-transfer.
    upd.OnProgress = [this](long long, long long) { upd.CancelarDescarga(); };
    std::string saved;
    EXPECT_FALSE(upd.Descargar(saved));
    // The output path is left empty on a cancel; callers must go by the return value before using
    // it.
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target + ".part"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), std::make_pair(std::string("Descarga cancelada"), 1));
}

// An installer already in place has to survive each kind of failure, so the final name may be
// replaced only after the transfer and the digest check have succeeded.
TEST_F(Download, FailuresAreReportedAndKeepTheOldFile)
{
    // Opening an ofstream does not create missing folders, so the download folder has to exist
    // first.
    fs::create_directories(TActualizacion::CarpetaDescargas("ZELT"));
    std::ofstream(target) << "older installer";
    server->route("/files/Zeltora_Setup.exe", {200, installer});
    server->route("/missing/Zeltora_Setup.exe", {404, "no"});
    server->route("/short/Zeltora_Setup.exe", {200, installer, 0, true});
    HttpsTestServer stranger(false);
    stranger.route("/files/Zeltora_Setup.exe", {200, installer});

    struct Case {
        // In order: a missing file, a reply that breaks off, a plain http address, an unknown
        // certificate, a digest that does not match, and an address without a file name.
        std::string url, sha;
    } cases[] = {
        {server->url("/missing/Zeltora_Setup.exe").toStdString(), ""},
        {server->url("/short/Zeltora_Setup.exe").toStdString(), ""},
        {"http://localhost:" + std::to_string(server->port()) + "/files/Zeltora_Setup.exe", ""},
        {stranger.url("/files/Zeltora_Setup.exe").toStdString(), ""},
        {server->url("/files/Zeltora_Setup.exe").toStdString(), std::string(64, '0')},
        {server->url("/files/").toStdString(), ""},
    };
    for (const auto &c : cases) {
        rows.clear();
        upd.UrlInstalacion = c.url;
        upd.Sha256 = c.sha;
        std::string saved;
        EXPECT_FALSE(upd.Descargar(saved)) << c.url;
        // Two rows for each failure, a heading with image 1 and then the reason with -1. Asserted,
        // because both are indexed below.
        ASSERT_EQ(rows.size(), 2u) << c.url;
        EXPECT_EQ(rows[0], std::make_pair(std::string("Error descargando actualización:"), 1)) << c.url;
        EXPECT_EQ(rows[1].second, -1);
        std::ifstream in(target);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "older installer") << c.url;
    }
    // As with the probe, the unknown certificate stops the download before the file is requested.
    EXPECT_EQ(stranger.hits("/files/Zeltora_Setup.exe"), 0);
}

}  // namespace
