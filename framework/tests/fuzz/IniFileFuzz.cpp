// Any ini file: read whole (with its code-page detection), every value read in
// each type, one value written; what is written reads back the same.
#include "framework/IniFile.h"
#include "testsupport/fuzz/Fuzz.h"

namespace {

void ReadEverything(const framework::IniFile &ini)
{
    for (const std::string &section : ini.sections()) {
        for (const std::string &key : ini.keys(section)) {
            ini.readString(section, key);
            ini.readInteger(section, key, 7);
            ini.readBool(section, key);
            ini.readFloat(section, key, 1.5);
        }
        ini.sectionValues(section);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzz::InputFile file("fuzz.ini");
    framework::IniFile ini(file.Write(data, size));
    ReadEverything(ini);

    // Unchanged lines are written back as they were read.
    const std::string written = ini.text();
    framework::IniFile again;
    again.parse(written);
    FUZZ_CHECK(again.text() == written);
    FUZZ_CHECK(again.sections() == ini.sections());
    for (const std::string &section : ini.sections())
        FUZZ_CHECK(again.sectionValues(section) == ini.sectionValues(section));

    const std::string section = ini.sections().empty() ? std::string("Fuzz") : ini.sections().front();
    ini.writeString(section, "ZelFuzz", "valor");
    ini.writeInteger(section, "ZelFuzzN", -42);
    FUZZ_CHECK(ini.readString(section, "ZelFuzz") == "valor");
    again.parse(ini.text());
    FUZZ_CHECK(again.readInteger(section, "ZelFuzzN") == ini.readInteger(section, "ZelFuzzN"));
    return 0;
}
