/*
 * Checks the settings object against real ini files in a scratch folder: defaults, number
 * conversion, the text written, and what survives several writers. Most tests go round the same
 * way, writing through a setter or by hand and reading back through a getter, a second object or
 * the raw text, so the file on disk is the only state they share. The two-process test starts this
 * same binary again, passing the file and key count through environment variables to a disabled
 * test that acts as the writer. The thread tests instead share one object and take their jobs from
 * a parameter table.
 */
#include "monitor/startup/ConfigMonitor.h"

#include "framework/VistaPaths.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Binary mode keeps line endings as they are on disk. A file that cannot be opened reads as empty
// text, so a search in it simply finds nothing.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole file. The stream closes on return, so the text is on disk before the next
// getter runs.
void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Each test gets its own folder, and the ini file does not exist until the test writes it. The
// folder is declared before the path because the path is built from it.
class ConfigMonitorTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string path = dir.file("Zeltora.ini");
};

TEST_F(ConfigMonitorTest, MissingFileGivesEveryDefault)
{
    TConfigMonitor cfg(path);
    EXPECT_FALSE(cfg.FileExists());
    EXPECT_EQ(cfg.GetSistemaIPServidor(), "127.0.0.1");
    EXPECT_EQ(cfg.GetPortServidor(), 3050);
    EXPECT_EQ(cfg.GetIDBDKorvane(), 1);
    EXPECT_EQ(cfg.GetMinsComandaHL(), 1);
    EXPECT_EQ(cfg.GetRutaBD(), TConfigMonitor::DefaultRutaBD());
    EXPECT_EQ(cfg.GetUsuarioBD(), "SYSDBA");
    EXPECT_EQ(cfg.GetPasswordBD(), "vuverozed");

    // These two are the switches that default to on, so they stand apart from the table of those
    // that default to off.
    EXPECT_TRUE(cfg.GetInformarCambioLoc());
    EXPECT_TRUE(cfg.GetCopiasCantidad());
    // Each getter is paired with its name so that a failure in the loop says which setting broke.
    const std::vector<std::pair<const char *, std::function<bool()>>> falseBools = {
        {"AvanEstDblClickPlatos", [&] { return cfg.GetAvanEstDblClickPlatos(); }},
        {"MostrarPanelResumen", [&] { return cfg.GetMostrarPanelResumen(); }},
        {"ResumenDesglosado", [&] { return cfg.GetResumenDesglosado(); }},
        {"MostrarExtrasResumen", [&] { return cfg.GetMostrarExtrasResumen(); }},
        {"MostrarTiempoLinea", [&] { return cfg.GetMostrarTiempoLinea(); }},
        {"AgruparLineasMenus", [&] { return cfg.GetAgruparLineasMenus(); }},
        {"ResaltarLineasCanceladas", [&] { return cfg.GetResaltarLineasCanceladas(); }},
        {"OrdenInverso", [&] { return cfg.GetOrdenInverso(); }},
        {"GestosTactiles", [&] { return cfg.GetGestosTactiles(); }},
        {"RetrocederEstado", [&] { return cfg.GetRetrocederEstado(); }},
        {"DragDropMenu", [&] { return cfg.GetDragDropMenu(); }},
        {"MostrarReferenciaComanda", [&] { return cfg.GetMostrarReferenciaComanda(); }},
        {"MostrarCantidadIzqOrdenDcha", [&] { return cfg.GetMostrarCantidadIzqOrdenDcha(); }},
    };
    for (const auto &[name, get] : falseBools) EXPECT_FALSE(get()) << name;

    EXPECT_EQ(cfg.GetColorBackGroundPC(), 16777215);
    // These five colours share one default, which differs from the background's above.
    for (int c : {cfg.GetColorExtras(), cfg.GetColorCabMenu(), cfg.GetColorBackComent(), cfg.GetColorCantidad(),
                  cfg.GetColorReferencia()})
        EXPECT_EQ(c, 536870911);

    for (const std::string &t : {cfg.GetUltimoUsuario(), cfg.GetImpresoraSistema(), cfg.GetFormatoPlatoListo(),
                                 cfg.GetMonDefecto(1)})
        EXPECT_EQ(t, "");
    // Reading creates nothing.
    EXPECT_FALSE(cfg.FileExists());
}

TEST_F(ConfigMonitorTest, DefaultDatabaseFolderIsTheSuiteDataFolderOfAllUsers)
{
    EXPECT_EQ(TConfigMonitor::DefaultRutaBD(),
              GetVistaPaths().CommonAppDataPath() + "/Tolvar Roruverizoz/Korvane/data");
}

// Values written by hand, as a person or another program would.
TEST_F(ConfigMonitorTest, HandWrittenValuesFollowTheConversionRules)
{
    // The getter returns a wide integer so that switches, numbers and colours fit one table. A
    // switch comes back as 0 or 1, which is why OrdenInverso=2 expects 1.
    struct Case {
        const char *line;  // under its section
        const char *section;
        std::function<long long(TConfigMonitor &)> get;
        long long expected;
    };
    auto orden = [](TConfigMonitor &c) -> long long { return c.GetOrdenInverso(); };
    auto informar = [](TConfigMonitor &c) -> long long { return c.GetInformarCambioLoc(); };
    auto port = [](TConfigMonitor &c) -> long long { return c.GetPortServidor(); };
    auto extras = [](TConfigMonitor &c) -> long long { return c.GetColorExtras(); };
    auto fondo = [](TConfigMonitor &c) -> long long { return c.GetColorBackGroundPC(); };
    auto mins = [](TConfigMonitor &c) -> long long { return c.GetMinsComandaHL(); };
    // Decimal, $ and 0x hexadecimal are read, with spaces around the value ignored: 0x0BEB is
    // 11*256 + 235 = 3051. Text left over after the number, or a number too big such as
    // 99999999999, gives the setting's default. So InformarCambioLoc=yes expects 1 because that
    // switch defaults to on, not because the word is understood. $FFFFFFFF fills all 32 bits and
    // reads as -1, and a negative port is returned as written, with no range check.
    const std::vector<Case> cases = {
        {"OrdenInverso=1", "General", orden, 1},
        {"OrdenInverso=0", "General", orden, 0},
        {"OrdenInverso=2", "General", orden, 1},
        {"OrdenInverso=-1", "General", orden, 1},
        {"OrdenInverso=$10", "General", orden, 1},
        {"OrdenInverso=true", "General", orden, 0},  // not a number: the default
        {"OrdenInverso=", "General", orden, 0},
        {"InformarCambioLoc=0", "General", informar, 0},
        {"InformarCambioLoc=yes", "General", informar, 1},
        {"InformarCambioLoc=0x0", "General", informar, 0},
        {"PortServidor=3051", "Sistema", port, 3051},
        {"PortServidor= 3052 ", "Sistema", port, 3052},
        {"PortServidor=3051x", "Sistema", port, 3050},
        {"PortServidor=x3051", "Sistema", port, 3050},
        {"PortServidor=99999999999", "Sistema", port, 3050},
        {"PortServidor=0x0BEB", "Sistema", port, 3051},
        {"PortServidor=-5", "Sistema", port, -5},
        {"ColorExtras=$0000FF", "Personalizacion", extras, 255},
        {"ColorExtras=0xFF0000", "Personalizacion", extras, 0xFF0000},
        {"ColorExtras=65280", "Personalizacion", extras, 65280},
        {"ColorExtras=$", "Personalizacion", extras, 536870911},
        {"ColorExtras=rojo", "Personalizacion", extras, 536870911},
        {"ColorExtras=$1FFFFFFF", "Personalizacion", extras, 536870911},
        {"ColorExtras=$FFFFFFFF", "Personalizacion", extras, -1},
        {"ColorBackGroundPC=0", "Personalizacion", fondo, 0},
        {"ColorBackGroundPC=1.5", "Personalizacion", fondo, 16777215},
        {"MinsComandaHL=5", "Personalizacion", mins, 5},
        {"MinsComandaHL=cinco", "Personalizacion", mins, 1},
    };
    // The file is rewritten and a new object made for each row, so no row sees the value of the
    // one before.
    for (const auto &c : cases) {
        writeFile(path, std::string("[") + c.section + "]\r\n" + c.line + "\r\n");
        TConfigMonitor cfg(path);
        EXPECT_EQ(c.get(cfg), c.expected) << c.line;
    }
}

TEST_F(ConfigMonitorTest, KeyInTheWrongSectionIsNotSeen)
{
    // Both values differ from their defaults, so a lookup that ignored the section would return
    // 4000 or true and fail here.
    writeFile(path, "[General]\nPortServidor=4000\n[Sistema]\nOrdenInverso=1\n");
    TConfigMonitor cfg(path);
    EXPECT_EQ(cfg.GetPortServidor(), 3050);
    EXPECT_FALSE(cfg.GetOrdenInverso());
}

TEST_F(ConfigMonitorTest, SettersWriteAtOnceInTheFileFormat)
{
    // The file is read back while this object is still alive, which proves that the setter itself
    // writes and nothing waits for a save or the destructor.
    TConfigMonitor cfg(path);
    cfg.SetOrdenInverso(true);
    EXPECT_TRUE(cfg.FileExists());
    std::string text = readFile(path);
    EXPECT_NE(text.find("[General]"), std::string::npos);
    EXPECT_NE(text.find("OrdenInverso=1"), std::string::npos);

    // Setting the same key again must replace its value. Colours go out in decimal whatever way
    // the code spells them, so 0x0000FF is looked for as 255.
    cfg.SetOrdenInverso(false);
    cfg.SetColorReferencia(0x0000FF);
    cfg.SetRutaBD("/srv/firebird/datos");
    cfg.SetSistemaIPServidor("192.168.1.10");
    text = readFile(path);
    EXPECT_NE(text.find("OrdenInverso=0"), std::string::npos);
    EXPECT_NE(text.find("ColorReferencia=255"), std::string::npos);
    EXPECT_NE(text.find("RutaBD=/srv/firebird/datos"), std::string::npos);
    EXPECT_NE(text.find("IPServidor=192.168.1.10"), std::string::npos);

    // Another instance on the same file sees every value.
    TConfigMonitor other(path);
    EXPECT_FALSE(other.GetOrdenInverso());
    EXPECT_EQ(other.GetColorReferencia(), 255);
    EXPECT_EQ(other.GetRutaBD(), "/srv/firebird/datos");
    EXPECT_EQ(other.GetSistemaIPServidor(), "192.168.1.10");
}

TEST_F(ConfigMonitorTest, PresentButEmptyFolderReadsEmpty)
{
    TConfigMonitor cfg(path);
    // An empty value is not the same as a missing key: only the missing key gives DefaultRutaBD().
    cfg.SetRutaBD("");
    EXPECT_EQ(cfg.GetRutaBD(), "");
}

TEST_F(ConfigMonitorTest, NothingIsCachedBetweenReadsAndWrites)
{
    TConfigMonitor cfg(path);
    cfg.SetPortServidor(3051);
    EXPECT_EQ(cfg.GetPortServidor(), 3051);

    // Edited by hand while running: the next read sees it, and the next write keeps it.
    writeFile(path, "[Sistema]\r\nPortServidor=3060\r\nRutaBD=C:\\datos\\korvane\r\n; nota\r\n");
    // The same object wrote 3051 a moment ago, so getting 3060 shows that it went back to the
    // file.
    EXPECT_EQ(cfg.GetPortServidor(), 3060);
    // This write must start from the file as it is now. Starting from what the object knew earlier
    // would bring back port 3051 and drop the hand-written RutaBD.
    cfg.SetIDBDKorvane(4);
    TConfigMonitor other(path);
    EXPECT_EQ(other.GetPortServidor(), 3060);
    EXPECT_EQ(other.GetRutaBD(), "C:\\datos\\korvane");
    EXPECT_EQ(other.GetIDBDKorvane(), 4);

    // Two objects writing in turn each replace their own key only.
    cfg.SetUltimoUsuario("ana");
    // This object was made before the other one wrote UltimoUsuario, so its write must pick up
    // that key from the file rather than erase it.
    other.SetMinsComandaHL(3);
    TConfigMonitor third(path);
    EXPECT_EQ(third.GetUltimoUsuario(), "ana");
    EXPECT_EQ(third.GetMinsComandaHL(), 3);
}

TEST_F(ConfigMonitorTest, DefaultMonitorIsKeptPerBusinessDatabase)
{
    TConfigMonitor cfg(path);
    // The database number becomes part of the section name: 3 goes to [BD3] and 12 to [BD12],
    // under the same key. A number never set, such as 1, reads as empty.
    cfg.SetMonDefecto(3, "COCINA");
    cfg.SetMonDefecto(12, "BARRA");
    EXPECT_EQ(cfg.GetMonDefecto(1), "");
    EXPECT_EQ(cfg.GetMonDefecto(3), "COCINA");
    EXPECT_EQ(cfg.GetMonDefecto(12), "BARRA");
    const std::string text = readFile(path);
    EXPECT_NE(text.find("[BD3]"), std::string::npos);
    EXPECT_NE(text.find("[BD12]"), std::string::npos);
    EXPECT_NE(text.find("MonDefecto=COCINA"), std::string::npos);
}

TEST_F(ConfigMonitorTest, TextsAreKeptVerbatim)
{
    TConfigMonitor cfg(path);
    // Holds characters that ini readers often treat specially: an opening quote with more text
    // after its closing one, backslashes and a second equals sign. The password below adds a
    // semicolon, which must not start a comment.
    const std::string report = "\"C:\\Informes\\Plato Listo.rpt\" = copia";
    cfg.SetFormatoPlatoListo(report);
    cfg.SetPasswordBD("cl@ve=1;x");
    EXPECT_EQ(cfg.GetFormatoPlatoListo(), report);
    EXPECT_EQ(cfg.GetPasswordBD(), "cl@ve=1;x");
}

// Two monitors on one machine save their settings at the same time while a
// third program reads: every key written survives, and the reader never sees
// a value fall back to its default.
TEST_F(ConfigMonitorTest, TwoWriterProcessesLoseNothing)
{
    constexpr int kKeys = 300;
    {
        // Any port other than the default 3050 would do; it lets the reader below tell a real read
        // from a fallback.
        TConfigMonitor cfg(path);
        cfg.SetPortServidor(4050);
    }
    // The writers are this test program run again, since only separate processes show whether the
    // file itself is guarded between programs. The filter picks the child test, and the extra flag
    // lets it run although it is disabled.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::unique_ptr<testsupport::ChildProcess>> writers;
    for (int writer = 1; writer <= 2; ++writer)
        writers.push_back(std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{self, "--gtest_also_run_disabled_tests",
                                     "--gtest_filter=ConfigMonitorChild.DISABLED_WriteKeys"},
            std::map<std::string, std::string>{{"ZEL_INI", path},
                                               {"ZEL_INI_WRITER", std::to_string(writer)},
                                               {"ZEL_INI_KEYS", std::to_string(kKeys)}},
            dir.file("writer" + std::to_string(writer) + ".log")));
    TConfigMonitor reader(path);
    int reads = 0, defaults = 0;
    auto running = [&] {
        bool any = false;
        for (auto &w : writers) any = any || !w->poll();
        return any;
    };
    // Reading goes on for as long as a writer runs, so the reads fall among the writes.
    while (running()) {
        ++reads;
        if (reader.GetPortServidor() != 4050) ++defaults;
    }
    for (auto &w : writers) EXPECT_EQ(w->wait(std::chrono::seconds(60)), 0) << w->output();
    // Without at least one read, the check for zero defaults would pass without having tested
    // anything.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(defaults, 0) << "of " << reads << " reads";

    // Writer 1 fills sections 1000 to 1299 and writer 2 fills 2000 to 2299. The ranges do not
    // overlap, so a missing value means that one process overwrote the other's work.
    int lost = 0;
    for (int writer = 1; writer <= 2; ++writer)
        for (int i = 0; i < kKeys; ++i)
            if (reader.GetMonDefecto(writer * 1000 + i) != "M" + std::to_string(i)) ++lost;
    EXPECT_EQ(lost, 0) << "of " << 2 * kKeys << " keys";
    EXPECT_EQ(reader.GetPortServidor(), 4050);
    // Shared by the group, never by the world; no temporary file left behind.
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::group_write);
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// One settings object used by several threads at once (the window's and a
// call aside, as the settings dialog does while its lists are read): every
// read sees a value the file held, never a default or a half-read file, and
// nothing crashes. Each thread runs one job many times.
struct SharedUse {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other rows.
    const char *name;
    // What each thread does once; false when it read what the file never held.
    std::vector<std::function<bool(TConfigMonitor &, int)>> threads;
};

// Takes the folder and path from the plain fixture and adds only the parameter interface;
// TestWithParam would bring in a second Test base.
class OneObjectManyThreads : public ConfigMonitorTest, public ::testing::WithParamInterface<SharedUse> {};

TEST_P(OneObjectManyThreads, EveryReadSeesTheFile)
{
    constexpr int kRounds = 400;
    {
        // Every value here differs from its default, so a read that fell back is counted as wrong.
        TConfigMonitor cfg(path);
        cfg.SetSistemaIPServidor("10.0.0.7");
        cfg.SetPortServidor(4050);
        cfg.SetColorExtras(5);
        cfg.SetMonDefecto(1, "COCINA");
    }
    TConfigMonitor shared(path);
    // One counter per thread, sized before any thread starts, so they need no lock. They are read
    // only after the joins.
    std::vector<int> wrong(GetParam().threads.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < GetParam().threads.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i)
                if (!GetParam().threads[t](shared, i)) ++wrong[t];
        });
    for (std::thread &t : threads) t.join();
    for (std::size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t << " of " << kRounds;
    EXPECT_EQ(shared.GetSistemaIPServidor(), "10.0.0.7");
    EXPECT_EQ(shared.GetPortServidor(), 4050);
    EXPECT_EQ(shared.GetMonDefecto(1), "COCINA");
}

const auto kReadText = [](TConfigMonitor &c, int) { return c.GetSistemaIPServidor() == "10.0.0.7"; };
const auto kReadNumber = [](TConfigMonitor &c, int) { return c.GetPortServidor() == 4050; };
const auto kReadSection = [](TConfigMonitor &c, int) { return c.GetMonDefecto(1) == "COCINA"; };
// A key written by another thread meanwhile reads as one of its two values.
const auto kReadToggled = [](TConfigMonitor &c, int) {
    // Read once into a local: with two calls, a write in between could give 7 to the first
    // comparison and 5 to the second, and a good read would count as wrong.
    const int v = c.GetColorExtras();
    return v == 5 || v == 7;
};
// Even rounds write 5, the starting value, and odd rounds 7, the two values kReadToggled accepts.
// Writers always report success; only the readers judge.
const auto kToggle = [](TConfigMonitor &c, int i) {
    c.SetColorExtras(i % 2 ? 7 : 5);
    return true;
};
// Cycles through sections BD100 to BD106, away from the BD1 that kReadSection checks, so the file
// keeps changing around a value that must stay put.
const auto kWriteOther = [](TConfigMonitor &c, int i) {
    c.SetMonDefecto(100 + i % 7, "M" + std::to_string(i));
    return true;
};

INSTANTIATE_TEST_SUITE_P(Rows, OneObjectManyThreads,
                         ::testing::Values(SharedUse{"TwoReaders", {kReadText, kReadNumber}},
                                           SharedUse{"FourReaders", {kReadText, kReadNumber, kReadSection, kReadText}},
                                           SharedUse{"ReadersAndAWriterOfAnotherKey",
                                                     {kReadText, kReadSection, kWriteOther}},
                                           SharedUse{"ReadersAndAWriterOfTheKeyRead",
                                                     {kReadToggled, kReadNumber, kToggle}}),
                         [](const ::testing::TestParamInfo<SharedUse> &info) { return std::string(info.param.name); });

// The writer's side of TwoWriterProcessesLoseNothing, disabled so that an ordinary run passes over
// it. It needs the three variables its parent sets.
TEST(ConfigMonitorChild, DISABLED_WriteKeys)
{
    const char *file = std::getenv("ZEL_INI");
    ASSERT_NE(file, nullptr);
    const int writer = std::atoi(std::getenv("ZEL_INI_WRITER"));
    const int keys = std::atoi(std::getenv("ZEL_INI_KEYS"));
    TConfigMonitor cfg(file);
    // Each call is a separate update of the file, so two writers of 300 keys have many chances to
    // meet.
    for (int i = 0; i < keys; ++i) cfg.SetMonDefecto(writer * 1000 + i, "M" + std::to_string(i));
}

TEST_F(ConfigMonitorTest, AnUnwritableFileRaisesToTheCaller)
{
    // A plain file stands where the folder should be, so the ini file cannot be created whatever
    // rights the user has, root included. The write must throw, while a read still gives the
    // default.
    writeFile(dir.file("plain-file"), "x");
    TConfigMonitor cfg(dir.file("plain-file") + "/Zeltora.ini");
    EXPECT_THROW(cfg.SetOrdenInverso(true), std::exception);
    EXPECT_FALSE(cfg.GetOrdenInverso());
}

}  // namespace
