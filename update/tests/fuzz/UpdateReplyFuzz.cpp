// Any reply of the update service: the comma text split into lines and read
// as a program's data, as an update and as a version. Missing or unreadable
// numbers and dates give std::invalid_argument.
#include "testsupport/fuzz/Fuzz.h"
#include "update/Actualizacion.h"
#include "update/Version.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text = fuzz::Text(data, size);
    const TStrings lines = SplitCommaText(text);
    TPrograma programa;
    try {
        programa.FromStrings(lines);
        programa.ToStrings();
    } catch (const std::invalid_argument &) {
    }
    TActualizacion update;
    try {
        update.FromStrings(lines);
        TStrings written = update.ToStrings();
        TActualizacion again;
        again.FromStrings(written);
        FUZZ_CHECK(again.VersionText() == update.VersionText());
    } catch (const std::invalid_argument &) {
    }
    TActualizacion::NombreFichero(update.UrlInstalacion, update.VersionText());
    TVersion version;
    version.SetCommaText(text);
    TVersion copy;
    copy.SetCommaText(version.GetCommaText());
    FUZZ_CHECK(copy == version);
    version.ToInt(4);
    version.SetString3d(text);
    version._AsString3d();
    return 0;
}
