// Folders, command line, pictures, the message hook and the log.
#include "framework/Log.h"
#include "framework/MessageHook.h"
#include "framework/Picture.h"
#include "framework/VistaPaths.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // The first change of a name stores its old value, with nullopt for a name that was not set.
    // Later changes of the same name skip this step, so a test may set XDG_DATA_HOME twice and
    // still get back the value from before the test.
    void set(const std::string &name, const char *value) {
        if (!saved_.count(name)) {
            const char *old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    // Restoring goes through set() itself. Each name is already in saved_ by then, so nothing is
    // inserted into the map while the loop walks over it. A nullopt arrives as null and removes
    // the variable instead of leaving it empty.
    ~ScopedEnv() {
        for (auto &[name, value] : saved_) set(name, value ? value->c_str() : nullptr);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(VistaPaths, OverridesCreateTheFoldersAndTheProgramSubfolder) {
    testsupport::TempDir dir;
    ScopedEnv env;
    // The trailing slash is deliberate: AppDataPath() must return the folder without it, or
    // joining it with a folder that starts with a slash would double it.
    env.set("ZELTORA_USER_DATA", (dir.path() + "/user/").c_str());
    env.set("ZELTORA_COMMON_DATA", (dir.path() + "/common").c_str());
    TVistaPaths paths;
    EXPECT_EQ(paths.AppDataPath(), dir.path() + "/user");
    EXPECT_EQ(paths.CommonAppDataPath(), dir.path() + "/common");
    EXPECT_TRUE(paths.AppFolder.empty());
    EXPECT_TRUE(fs::is_directory(dir.path() + "/user"));

    // The maker constant brings its own leading slash, as the next expectation fixes, so a base
    // path and this folder join with no separator between them.
    const std::string folder = std::string(kMakerFolder) + "/" + kProgramKey;
    EXPECT_EQ(folder, "/Tolvar Roruverizoz/Zeltora");
    paths.SetAppFolder(folder);
    paths.SetAppFolder2(folder);
    EXPECT_TRUE(fs::is_directory(dir.path() + "/user/Tolvar Roruverizoz/Zeltora"));
    EXPECT_TRUE(fs::is_directory(dir.path() + "/common/Tolvar Roruverizoz/Zeltora"));
    std::ofstream(paths.CommonFile("Zeltora.ini")) << "x";
    paths.SetAppFolder(folder);  // again: nothing to create, nothing lost
    EXPECT_TRUE(fs::exists(dir.path() + "/common/Tolvar Roruverizoz/Zeltora/Zeltora.ini"));
    EXPECT_EQ(paths.UserFile("a.xml"), dir.path() + "/user/Tolvar Roruverizoz/Zeltora/a.xml");
    EXPECT_EQ(paths.AppFolder2, folder);
}

TEST(VistaPaths, DefaultsAreTheXdgDataHomeAndVarLib) {
    testsupport::TempDir dir;
    ScopedEnv env;
    // Null removes both overrides, so values set on the machine that runs the tests cannot hide
    // the defaults.
    env.set("ZELTORA_USER_DATA", nullptr);
    env.set("ZELTORA_COMMON_DATA", nullptr);
    env.set("XDG_DATA_HOME", (dir.path() + "/xdg").c_str());
    TVistaPaths paths;
    EXPECT_EQ(paths.AppDataPath(), dir.path() + "/xdg");
    EXPECT_EQ(paths.CommonAppDataPath(), "/var/lib");

    // A relative XDG_DATA_HOME must be passed over, which leaves HOME plus /.local/share. The same
    // object is kept, and Reset() comes after the environment changes so that the next lookup
    // follows the new values.
    env.set("XDG_DATA_HOME", "relative/ignored");
    env.set("HOME", (dir.path() + "/home").c_str());
    paths.Reset();
    EXPECT_EQ(paths.AppDataPath(), dir.path() + "/home/.local/share");
}

TEST(VistaPaths, AFolderThatCannotBeHadIsEmpty) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("file")) << "x";
    ScopedEnv env;
    // "file" is a regular file, so no directory can exist below it. The failure must show as an
    // empty path and not as an exception.
    env.set("ZELTORA_USER_DATA", dir.file("file/below").c_str());
    TVistaPaths paths;
    EXPECT_EQ(paths.AppDataPath(), "");
}

TEST(CommandLine, SwitchesAreDashOrSlashAndAnyCase) {
    const char *argv[] = {"zeltora", "nosplash", "/SM", "-Gi", "sm2"};
    // Names match whole and without regard to case: "/SM" answers to "sm", while "s" finds nothing
    // although it begins that switch. The program name is left out of CommandLineArgs(), so its
    // front is argv[1].
    SetCommandLine(5, const_cast<char **>(argv));
    EXPECT_TRUE(FindCmdLineSwitch("sm"));
    EXPECT_TRUE(FindCmdLineSwitch("gi"));
    EXPECT_FALSE(FindCmdLineSwitch("nosplash"));  // an argument, not a switch
    EXPECT_FALSE(FindCmdLineSwitch("s"));
    EXPECT_EQ(CommandLineArgs().front(), "nosplash");
    // A second call replaces the earlier arguments. With a count of 1 only the program name
    // remains, so "sm" is gone, and no switches are left behind for later tests.
    SetCommandLine(1, const_cast<char **>(argv));
    EXPECT_FALSE(FindCmdLineSwitch("sm"));
}

// ---- Pictures ------------------------------------------------------------------

db::Bytes Chunk(const std::string &type, std::size_t length) {
    // The length is four bytes, highest first, and only the last one is filled, so a chunk made
    // here must stay below 256 bytes of data.
    db::Bytes b = {0, 0, 0, static_cast<std::uint8_t>(length)};
    for (char c : type) b.push_back(static_cast<std::uint8_t>(c));
    // Data and CRC are left as zeros, and the loader must accept that. Chunk("IHDR", 13) is 4 + 4
    // + 13 + 4 = 25 bytes.
    b.resize(b.size() + length + 4);  // data and CRC
    return b;
}

// The smallest picture these tests need: 8 signature bytes, then chunks of 25, 22 and 12 bytes, 67
// in all. The damage test below counts on these offsets.
db::Bytes Png() {
    db::Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const auto &c : {Chunk("IHDR", 13), Chunk("IDAT", 10), Chunk("IEND", 0)}) b.insert(b.end(), c.begin(), c.end());
    return b;
}

std::string Text(const db::Bytes &b) { return std::string(b.begin(), b.end()); }

TEST(Picture, PngIsReadFromTheStartWhateverThePosition) {
    std::istringstream in(Text(Png()));
    in.seekg(0, std::ios::end);
    // Reading at the end sets the fail state, and a seek on a failed stream does nothing. The
    // loader therefore has to clear the state before it rewinds.
    in.get();  // and past the end
    TPicture p = LoadPictureFromStream(in);
    EXPECT_EQ(p.Format, PictureFormat::Png);
    EXPECT_FALSE(p.Transparent);  // its own alpha channel
    EXPECT_EQ(p.Data, Png());
    EXPECT_STREQ(p.Extension(), "png");
}

TEST(Picture, OtherFormatsByTheirSignatureDrawnTransparent) {
    struct Case {
        db::Bytes bytes;
        PictureFormat format;
        const char *ext;
    };
    // An EMF is known by two places, the 1 at the start and " EMF" at offset 40, so 44 bytes is
    // the shortest input that holds both.
    db::Bytes emf(44, 0);
    emf[0] = 1;
    emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
    const Case cases[] = {
        {{'B', 'M', 1, 2, 3}, PictureFormat::Bmp, "bmp"},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0}, PictureFormat::Jpeg, "jpg"},
        {{'G', 'I', 'F', '8', '9', 'a'}, PictureFormat::Gif, "gif"},
        {{0, 0, 1, 0, 1, 0}, PictureFormat::Icon, "ico"},
        {{0xD7, 0xCD, 0xC6, 0x9A, 0}, PictureFormat::Wmf, "wmf"},
        {emf, PictureFormat::Emf, "emf"},
    };
    for (const auto &c : cases) {
        std::istringstream in(Text(c.bytes));
        TPicture p = LoadPictureFromStream(in);
        EXPECT_EQ(p.Format, c.format) << c.ext;
        EXPECT_TRUE(p.Transparent) << c.ext;
        EXPECT_EQ(p.Data, c.bytes);
        EXPECT_STREQ(p.Extension(), c.ext);
    }
}

TEST(Picture, UnknownBytesGiveAnEmptyPictureAndDamagedPngThrows) {
    // The lone 'B' begins the BMP signature but is too short for it, so the check must look at the
    // size before the second byte.
    for (const db::Bytes &b : {db::Bytes{}, db::Bytes{'h', 'o', 'l', 'a'}, db::Bytes{'B'}}) {
        TPicture p = LoadPictureFromBytes(b);
        EXPECT_TRUE(p.Empty());
        EXPECT_EQ(p.Format, PictureFormat::None);
        EXPECT_STREQ(p.Extension(), "");
    }
    db::Bytes truncated = Png();
    // Of the 67 bytes 59 remain. The IEND chunk starts at 55, so only its length field is left and
    // its type is cut off.
    truncated.resize(truncated.size() - 8);
    EXPECT_THROW(LoadPictureFromBytes(truncated), std::runtime_error);
    db::Bytes noHeader = Png();
    // Offset 12 is the first letter of the first chunk's type: 8 signature bytes and 4 of length
    // come before it.
    noHeader[12] = 'X';  // the first chunk must be IHDR
    EXPECT_THROW(LoadPictureFromBytes(noHeader), std::runtime_error);
    // "PNG" after a wrong first byte counts as a damaged PNG and throws, unlike "hola", which is
    // merely unknown.
    EXPECT_THROW(LoadPictureFromBytes({'x', 'P', 'N', 'G'}), std::runtime_error);
}

// ---- Message hook -------------------------------------------------------------

TEST(MessageHook, WithoutAScreenTheDefaultButtonAnswers) {
    EXPECT_EQ(ShowCustomMessage("m", "c", mb::Ok | mb::IconInformation), mb::IdOk);
    EXPECT_EQ(ShowCustomMessage("m", "c", mb::YesNo), mb::IdYes);
    EXPECT_EQ(ShowCustomMessage("m", "c", mb::YesNo | mb::DefButton2), mb::IdNo);
    EXPECT_EQ(ShowCustomMessage("m", "c", mb::YesNoCancel | mb::DefButton3), mb::IdCancel);
    EXPECT_EQ(ShowCustomMessage("m", "c", mb::OkCancel | mb::DefButton2), mb::IdCancel);
    // With nobody to type, the answer is no value at all, not the proposed text "d".
    EXPECT_EQ(InputBox("c", "p", "d"), std::nullopt);
}

TEST(MessageHook, RecorderGetsEveryArgumentAndAnswersTheScript) {
    testsupport::MessageRecorder rec;
    rec.answer(mb::IdNo);
    rec.answerInput("1234");
    EXPECT_EQ(ShowCustomMessage("¿Seguro?", "Salir", mb::YesNo | mb::IconWarning, 5, true, true), mb::IdNo);
    EXPECT_EQ(ShowCustomMessage("Hecho"), mb::IdOk);  // script used up: the default result
    // The recorder's default is IdOk whatever the buttons are, even for a question that offers no
    // OK.
    EXPECT_EQ(AskQuestion("¿Imprimir?", "Cocina", mb::YesNoCancel | mb::IconError), mb::IdOk);
    EXPECT_EQ(InputBox("PIN", "Introduzca el PIN", "", true), std::optional<std::string>("1234"));
    ASSERT_EQ(rec.messages().size(), 3u);
    const auto &m = rec.messages()[0];
    EXPECT_EQ(m.message, "¿Seguro?");
    EXPECT_EQ(m.caption, "Salir");
    EXPECT_EQ(m.flags, mb::YesNo | mb::IconWarning);
    EXPECT_EQ(m.seconds, 5);
    EXPECT_TRUE(m.beep);
    EXPECT_TRUE(m.busy);
    // AskQuestion puts the question icon in place of the IconError it was given and keeps the
    // buttons.
    EXPECT_EQ(rec.messages()[2].flags, mb::YesNoCancel | mb::IconQuestion);
    ASSERT_EQ(rec.inputs().size(), 1u);
    EXPECT_TRUE(rec.inputs()[0].password);
    EXPECT_EQ(rec.inputs()[0].prompt, "Introduzca el PIN");
    {
        testsupport::MessageRecorder inner;  // nested: the outer one comes back
        ShowCustomMessage("dentro");
        EXPECT_EQ(inner.messages().size(), 1u);
    }
    // Three messages came before the inner recorder and this is the fourth; "dentro" was counted
    // by the inner one alone.
    ShowCustomMessage("fuera");
    EXPECT_EQ(rec.messages().size(), 4u);
}

TEST(MessageHook, ApplicationTitle) {
    // The title is shared by the whole process, so it is put back at the end. A failed EXPECT does
    // not leave the test, so the restore still runs.
    std::string old = framework::applicationTitle();
    framework::setApplicationTitle("Zeltora Korvane");
    EXPECT_EQ(framework::applicationTitle(), "Zeltora Korvane");
    framework::setApplicationTitle(old);
}

TEST(Log, LinesGoToTheFileWithTheirTime) {
    testsupport::TempDir dir;
    framework::setLogFile(dir.file("zeltora.log"));
    framework::logError("algo falló");
    framework::logInfo("aviso");
    // From here on lines must stay out of the file, which is why reading a third line below has to
    // fail.
    framework::setLogFile("");
    framework::logInfo("solo en la salida de errores");
    std::ifstream in(dir.file("zeltora.log"));
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_FALSE(std::getline(in, third));
    // The time takes the first 19 characters. This check stops the test before the index and
    // substr(19) are applied to a line that is too short. Errors carry "ERROR: " after the
    // separator and notices carry no level.
    ASSERT_GE(first.size(), 22u);
    EXPECT_EQ(first[2], '/');
    EXPECT_EQ(first.substr(19), " | ERROR: algo falló");
    EXPECT_EQ(second.substr(19), " | aviso");
}

}  // namespace
