// Any report layout text (".zrl"): parsed, and every number format it holds
// applied. A bad layout gives EReportError.
#include "reports/ReportLayout.h"
#include "testsupport/fuzz/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TReportLayout layout;
    try {
        layout = TReportLayout::Parse(fuzz::Text(data, size), "fuzz.zrl");
    } catch (const EReportError &) {
        return 0;
    }
    layout.FindParameter("FECHA");
    for (const auto *band : {&layout.Header, &layout.Detail, &layout.Footer})
        for (const TLayoutLine &line : *band)
            for (const TLayoutPiece &piece : line.pieces)
                if (piece.field && !piece.field->format.empty())
                    for (double value : {0.0, -1234567.891, 1e300})
                        reportformat::FormatNumber(value, piece.field->format, layout.DecimalSeparator,
                                                   layout.ThousandSeparator);
    return 0;
}
