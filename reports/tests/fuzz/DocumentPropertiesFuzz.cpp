// The document properties of any report file. The first byte of the input
// picks what the rest is: 0, the SummaryInformation stream of an OLE2 file
// (wrapped in one here, so the fuzzing reaches our property-set reader rather
// than the container's); 1, docProps/core.xml of an OOXML package (likewise
// wrapped); anything else, a whole file read as OLE2, OOXML and layout. A
// file that cannot be read gives EDocumentProperties.
#include "../ReportFileWriters.h"
#include "reports/DocumentProperties.h"
#include "testsupport/fuzz/Fuzz.h"

#include <functional>

namespace {

void Read(const std::function<void(const std::string &, TPropertyList &)> &reader, const std::string &path)
{
    TPropertyList list;
    try {
        reader(path, list);
        FUZZ_CHECK(list.empty() || list.size() == 5);
    } catch (const EDocumentProperties &) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzz::InputFile file("informe");
    if (size == 0) return 0;
    const std::string rest = fuzz::Text(data + 1, size - 1);
    const std::string &path = file.Write(data + 1, size - 1);
    switch (data[0]) {
    case 0:
        reportstest::WriteOle2RawSummary(path, rest);
        Read(ReadSummaryProperties, path);
        break;
    case 1:
        reportstest::WriteOoxmlWithCore(path, rest);
        Read(ReadCoreProperties, path);
        break;
    default:
        Read(ReadSummaryProperties, path);
        Read(ReadCoreProperties, path);
        Read(ReadLayoutProperties, path);
    }
    return 0;
}
