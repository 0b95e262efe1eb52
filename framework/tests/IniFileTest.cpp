#include "framework/FormatSettings.h"
#include "framework/IniFile.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

using framework::IniFile;

namespace {

// As a Windows program leaves it: CRLF, backslashes, "=" and quotes in values,
// blanks around keys, a comment, a blank line, sections in mixed case.
const std::string kWindowsText =
    "[General]\r\n"
    "IDBDKorvane=3\r\n"
    "Ruta=C:\\Archivos de programa\\Tolvar\\ZELT.SISTEMA.FDB\r\n"
    "Conexion=host=127.0.0.1;port=3050\r\n"
    "; pruebas\r\n"
    "\r\n"
    "[Impresoras]\r\n"
    "  FormatoPlatoListo = \\\\servidor\\informes\\plato.rpt  \r\n"
    "Titulo=\"Cocina 1\"\r\n"
    "Vacio=\r\n"
    "Zoom=1,5\r\n"
    "Color=0x1F\r\n"
    "Activo=-1\r\n";

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(IniFile, WindowsFileRoundTrip) {
    testsupport::TempDir dir;
    std::string path = dir.file("Zeltora.ini");
    WriteFile(path, kWindowsText);

    IniFile ini(path);
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.readString("general", "RUTA"), "C:\\Archivos de programa\\Tolvar\\ZELT.SISTEMA.FDB");
    EXPECT_EQ(ini.readString("GENERAL", "conexion"), "host=127.0.0.1;port=3050");
    EXPECT_EQ(ini.readString("Impresoras", "FormatoPlatoListo"), "\\\\servidor\\informes\\plato.rpt");
    EXPECT_EQ(ini.readString("Impresoras", "Titulo"), "\"Cocina 1\"");
    EXPECT_EQ(ini.readString("Impresoras", "Vacio", "x"), "");
    EXPECT_EQ(ini.readString("Impresoras", "Falta", "x"), "x");
    EXPECT_EQ(ini.readString("Otra", "Ruta", "def"), "def");
    EXPECT_EQ(ini.readInteger("General", "IDBDKorvane"), 3);
    EXPECT_EQ(ini.readInteger("Impresoras", "Color"), 31);
    EXPECT_EQ(ini.readInteger("Impresoras", "Titulo", 9), 9);
    EXPECT_TRUE(ini.readBool("Impresoras", "Activo"));
    EXPECT_DOUBLE_EQ(ini.readFloat("Impresoras", "Zoom"), 1.5);
    EXPECT_FALSE(ini.valueExists("General", "pruebas"));
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"General", "Impresoras"}));
    EXPECT_EQ(ini.keys("general"), (std::vector<std::string>{"IDBDKorvane", "Ruta", "Conexion"}));

    // Unchanged, the file is written back byte for byte.
    ini.saveAs(dir.file("copia.ini"));
    EXPECT_EQ(ReadFile(dir.file("copia.ini")), kWindowsText);

    // Changes touch only their own lines; new keys and sections keep their order.
    ini.writeString("GENERAL", "ruta", "D:\\datos\\a=b.fdb");
    ini.writeInteger("General", "Nuevo", 7);
    ini.writeBool("Monitor", "Pantalla", true);
    ini.writeFloat("Monitor", "Escala", 0.75);
    ini.save();
    IniFile again(path);
    EXPECT_EQ(again.readString("General", "Ruta"), "D:\\datos\\a=b.fdb");
    EXPECT_EQ(again.readInteger("General", "Nuevo"), 7);
    EXPECT_TRUE(again.readBool("Monitor", "Pantalla"));
    EXPECT_DOUBLE_EQ(again.readFloat("Monitor", "Escala"), 0.75);
    EXPECT_EQ(again.readString("Impresoras", "FormatoPlatoListo"), "\\\\servidor\\informes\\plato.rpt");
    EXPECT_EQ(again.sections(), (std::vector<std::string>{"General", "Impresoras", "Monitor"}));
    std::string text = ReadFile(path);
    EXPECT_NE(text.find("Ruta=D:\\datos\\a=b.fdb\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  FormatoPlatoListo = \\\\servidor\\informes\\plato.rpt  \r\n"), std::string::npos);
    EXPECT_NE(text.find("[Monitor]\r\nPantalla=1\r\nEscala=0,75\r\n"), std::string::npos) << text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_EQ(text[i - 1], '\r') << "bare LF at " << i;
        }
    }
}

TEST(IniFile, LineEndsEncodingsAndOddLines) {
    IniFile ini;
    ini.parse("[a]\nx=1\n[B]\ny = two words \nnoequals\n=novalue\n[a]\nx=2\nz=3\n");
    EXPECT_EQ(ini.readString("A", "X"), "1");  // the first of a repeated key
    EXPECT_FALSE(ini.valueExists("a", "z"));   // as on Windows, only the first of a repeated section counts
    EXPECT_EQ(ini.readString("b", "Y"), "two words");
    EXPECT_FALSE(ini.valueExists("b", "noequals"));

    testsupport::TempDir dir;
    WriteFile(dir.file("ansi.ini"), "[Vendedor]\r\nNombre=Pe\xF1" "a \x80\r\n");  // Windows-1252
    EXPECT_EQ(IniFile(dir.file("ansi.ini")).readString("vendedor", "nombre"), "Peña €");
    WriteFile(dir.file("bom.ini"), "\xEF\xBB\xBF[S]\r\nk=ñ\r\n");
    EXPECT_EQ(IniFile(dir.file("bom.ini")).readString("S", "K"), "ñ");
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[S]\r\nk=v\r\n")) utf16 += std::string{c, '\0'};
    WriteFile(dir.file("utf16.ini"), utf16);
    EXPECT_EQ(IniFile(dir.file("utf16.ini")).readString("S", "k"), "v");
}

TEST(IniFile, MissingFileReadsEmptyAndSaveCreatesItsFolder) {
    testsupport::TempDir dir;
    std::string path = dir.file("sub/folder/nuevo.ini");
    IniFile ini(path);
    EXPECT_FALSE(ini.exists());
    EXPECT_TRUE(ini.sections().empty());
    EXPECT_EQ(ini.readString("General", "x", "d"), "d");
    ini.writeString("General", "x", "1");
    ini.save();
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ReadFile(path), "[General]\r\nx=1\r\n");

    ini.writeString("General", "y", "2");
    ini.deleteKey("GENERAL", "X");
    ini.writeString("Otra", "z", "3");
    ini.eraseSection("otra");
    EXPECT_EQ(ini.text(), "[General]\r\ny=2\r\n");
    ini.reload();  // back to the file
    EXPECT_EQ(ini.readString("General", "x"), "1");
    ini.clear();
    EXPECT_FALSE(ini.sectionExists("General"));

    IniFile unnamed;
    EXPECT_THROW(unnamed.save(), std::runtime_error);
    IniFile blocked(dir.file("nuevo.ini/x.ini"));  // a folder that is a file
    WriteFile(dir.file("nuevo.ini"), "");
    blocked.writeString("a", "b", "c");
    EXPECT_THROW(blocked.save(), std::runtime_error);
}

// Saving replaces the file whole: a program that has the old file open keeps
// reading the old content, and no temporary file stays behind.
TEST(IniFile, SaveReplacesTheFileWhole) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Zeltora.ini");
    WriteFile(path, "[General]\r\nx=1\r\n");
    std::ifstream before(path, std::ios::binary);
    IniFile ini(path);
    ini.writeString("General", "x", "2");
    ini.save();
    std::ostringstream old;
    old << before.rdbuf();
    EXPECT_EQ(old.str(), "[General]\r\nx=1\r\n");
    EXPECT_EQ(ReadFile(path), "[General]\r\nx=2\r\n");
    int files = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

// A file saved keeps the mode it had (one with a password in it, made
// readable by its owner alone, stays so); a new file is the group's to share
// and nobody else's, whatever the umask.
TEST(IniFile, SaveKeepsTheModeAFileHasAndGivesNewOnesTheGroups) {
    struct Case {
        std::optional<mode_t> existing;  // nothing: no file yet
        mode_t saved;
    };
    for (const Case &c : {Case{std::nullopt, 0660}, Case{0600, 0600}, Case{0640, 0640}, Case{0644, 0644},
                          Case{0660, 0660}}) {
        SCOPED_TRACE(c.existing ? "mode " + std::to_string(*c.existing) : std::string("new file"));
        testsupport::TempDir dir;
        const std::string path = dir.file("Zeltora.ini");
        if (c.existing) {
            WriteFile(path, "[Sistema]\r\nPasswordBD=secreta\r\n");
            ASSERT_EQ(::chmod(path.c_str(), *c.existing), 0);
        }
        const mode_t previous = ::umask(022);
        IniFile ini(path);
        ini.writeString("Sistema", "PortServidor", "3051");
        ini.save();
        ini.update([](IniFile &f) { f.writeString("Sistema", "IPServidor", "10.0.0.2"); });
        ::umask(previous);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.saved);
        EXPECT_EQ(IniFile(path).readString("Sistema", "IPServidor"), "10.0.0.2");
    }
}

// Each update starts from the file as it is: two objects on one file, each
// changing its own key, leave both keys; what an update did not touch stays.
TEST(IniFile, UpdateStartsFromTheFileOnDisk) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Zeltora.ini");
    WriteFile(path, "; a\r\n[General]\r\nx=1\r\n");
    IniFile a(path), b(path);
    a.update([](IniFile &f) { f.writeString("General", "y", "2"); });
    b.update([](IniFile &f) { f.writeString("Sistema", "z", "3"); });
    EXPECT_EQ(ReadFile(path), "; a\r\n[General]\r\nx=1\r\ny=2\r\n[Sistema]\r\nz=3\r\n");
    EXPECT_EQ(a.readString("Sistema", "z"), "") << "a holds what it last read or wrote";
    EXPECT_EQ(b.readString("General", "y"), "2");
    // A change that throws saves nothing and releases the lock.
    EXPECT_THROW(a.update([](IniFile &f) {
        f.writeString("General", "x", "9");
        throw std::runtime_error("no");
    }),
                 std::runtime_error);
    EXPECT_EQ(ReadFile(path), "; a\r\n[General]\r\nx=1\r\ny=2\r\n[Sistema]\r\nz=3\r\n");
    b.update([](IniFile &f) { f.writeString("General", "x", "4"); });
    EXPECT_EQ(IniFile(path).readString("General", "x"), "4");
}

}  // namespace
