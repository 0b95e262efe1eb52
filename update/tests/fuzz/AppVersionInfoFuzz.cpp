// Any program file and any version text: the ".zelversion" section looked for
// in the file, the text read (fixed part, translations, string tables) and
// every value queried. A file that cannot be read gives std::runtime_error.
#include "testsupport/fuzz/Fuzz.h"
#include "update/AppVersionInfo.h"

#include <stdexcept>

namespace {

void QueryEverything(TAppVersionInfo &info, const std::string &text)
{
    info.ReadVersionInfoFromText(text);
    FUZZ_CHECK(info.HasVersionInfo() && !info.Translations().empty());
    std::string raw;
    FUZZ_CHECK(info.QueryValue("\\VarFileInfo\\Translation", raw) && raw.size() == 4 * info.Translations().size());
    info.QueryValue("\\", raw);
    info.GetFileDate();
    for (std::size_t i = 0; i < info.Translations().size(); ++i) {
        info.SetLanguageCharsetIndex(static_cast<int>(i));
        info.GetAboutBoxString();
        info.QueryStringValue("DBVersion");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzz::InputFile file("programa");
    static TAppVersionInfo &info = *[] {
        auto *i = new TAppVersionInfo;
        i->SetFileName("/dev/null");  // nothing to read: the fuzzer's texts fill it
        i->SetEnabled(true);
        return i;
    }();
    try {
        if (const auto section = TAppVersionInfo::ReadSection(file.Write(data, size)))
            QueryEverything(info, *section);
    } catch (const std::runtime_error &) {
    }
    QueryEverything(info, fuzz::Text(data, size));
    return 0;
}
