#pragma once
// A report layout of our own format (".zrl"): a small, readable text file
// that says what to read from the database and how to print it on a roll
// ticket. The complete description, with an example, is reports/layouts/README.md.
//
//   ZRL 1                        first line: format and version
//   [Report]                     key=value settings (paper, columns, font…)
//   [Parameters]                 one name per line, optionally name=default
//   [Query]                      one SELECT; ":name" marks a parameter
//   [Header] [Detail] [Footer]   the slip: header once, detail once per row,
//                                footer once, each line with {FIELD} placeholders
//
// Lines starting with "#" are comments everywhere.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Every failure of the report engine that is not a database error: unreadable
// or malformed layout, missing parameter, unknown field, printer problems.
// The message is meant for the user.
class EReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr const char *kReportLayoutExtension = ".zrl";
// File-dialog filter of our layouts.
constexpr const char *kReportLayoutFilter = "Formatos de informe (*.zrl)";

// One placeholder inside a layout line.
struct TLayoutField {
    enum class Kind { Column, Parameter, Builtin };
    Kind kind = Kind::Column;
    std::string name;    // column (as written), parameter name, or NOW / COPY / COPIES / TITLE
    char align = 0;      // 0 none, '<' left, '>' right, '^' centre
    int width = 0;       // 0: as long as the value
    std::string format;  // date or number format; empty: the default
};

// A piece of a layout line: literal text or a field.
struct TLayoutPiece {
    std::string text;  // literal text (when field is empty)
    std::optional<TLayoutField> field;
};

struct TLayoutLine {
    enum class Align { Left, Center, Right };
    Align align = Align::Left;
    bool bold = false;
    bool large = false;  // double width and height: half the columns
    bool cut = false;    // cut at the edge instead of wrapping
    std::vector<std::string> ifFields;     // printed only when each of these is set
    std::vector<std::string> ifNotFields;  // … and each of these is not
    std::vector<TLayoutPiece> pieces;
    int sourceLine = 0;  // line number in the file, for messages
};

struct TLayoutParameter {
    std::string name;
    std::optional<std::string> defaultValue;
};

class TReportLayout {
public:
    // Reads and checks a layout file; throws EReportError with a message for
    // the user (missing file, another program's report such as a ".rpt",
    // syntax error with its line number).
    static TReportLayout LoadFromFile(const std::string &path);
    // The same from text; `origin` names it in messages.
    static TReportLayout Parse(const std::string &text, const std::string &origin);

    std::string Title;
    // Document properties, as a spreadsheet carries them: the report browser
    // groups layouts by Subject and searches all five.
    std::string Subject;
    std::string Author;
    std::string Comments;
    std::string Keywords;
    double PaperWidthMm = 80.0;
    double MarginMm = 4.0;  // left, right, top and bottom
    int Columns = 42;
    std::string FontFamily = "DejaVu Sans Mono";
    std::string DecimalSeparator = ",";
    std::string ThousandSeparator = ".";

    std::vector<TLayoutParameter> Parameters;
    std::string Query;  // empty: a layout without data
    std::vector<TLayoutLine> Header, Detail, Footer;

    const TLayoutParameter *FindParameter(const std::string &name) const;  // without regard to case
    std::string Origin;  // the file it came from
};

// Formatting helpers of the layout language (also used by the tests).
namespace reportformat {
// "0", "0.00", "#,##0.##", with literal text around the number ("0.00 €").
std::string FormatNumber(double value, const std::string &pattern, const std::string &decimalSep,
                         const std::string &thousandSep);
// Shortest plain text of a number: 2 → "2", 2.5 → "2,5" (no exponent).
std::string PlainNumber(double value, const std::string &decimalSep);
}  // namespace reportformat
