/*
 * Exercises report layouts from text to printed lines: Parse turns text into a TReportLayout or
 * throws EReportError, the reportformat functions turn numbers into text, and TReportEngine
 * renders a layout file with parameter values. Two helpers carry most of the work: render writes a
 * layout to a temporary file and returns its lines with style marks, and parseError returns the
 * message of a refused text. The Spanish messages are part of what is checked, so rewording one in
 * the parser means changing it here too.
 */
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"

#include "reports/tests/ReportsTestSupport.h"
#include "testsupport/QtTestApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using reportstest::writeFile;

namespace {

// Renders a layout without a database (its fields are parameters and built-ins).
std::vector<std::string> render(const std::string &layout, const std::map<std::string, std::string> &params = {},
                                int copies = 1, int copy = 1) {
    testsupport::qtApp();
    testsupport::TempDir dir;
    const std::string path = dir.file("t.zrl");
    writeFile(path, layout);
    TReportEngine engine;
    // The name goes first: SetParam accepts only parameters the named layout declares, and naming
    // another layout drops the values set before.
    engine.SetReportName(path);
    for (const auto &[k, v] : params) engine.SetParam(k, v);
    engine.Copies = copies;
    std::vector<std::string> lines;
    // Styles become prefixes, so one string comparison checks both style and text: "L|" for large,
    // "B|" for bold, "L|B|" for both.
    for (const auto &l : engine.Render(copy))
        lines.push_back((l.large ? "L|" : "") + std::string(l.bold ? "B|" : "") + l.text);
    return lines;
}

// Returns the message of the EReportError, or an empty string when the text parses. An exception
// of another type is not caught and fails the calling test.
std::string parseError(const std::string &text, const std::string &origin = "x.zrl") {
    try {
        TReportLayout::Parse(text, origin);
    } catch (const EReportError &e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(ReportLayout, ReadsSettingsParametersQueryAndSections) {
    const TReportLayout l = TReportLayout::Parse(
        "ZRL 1\r\n# comment\r\n[Report]\r\nTitle = Plato listo\r\nPaperWidth=58\r\nColumns=32\r\nMargin=2.5\r\n"
        "DecimalSeparator=.\r\n[parameters]\r\npIdLin\r\n:pDesde = 01/01/2024\r\n"
        "[Query]\r\nSELECT X\r\n# skipped\r\nFROM T WHERE A = :pIdLin\r\n\r\n[Detail]\r\n{X}\r\n\r\n<>\r\n\r\n\r\n",
        "t.zrl");
    EXPECT_EQ(l.Title, "Plato listo");
    EXPECT_EQ(l.PaperWidthMm, 58);
    EXPECT_EQ(l.Columns, 32);
    EXPECT_EQ(l.MarginMm, 2.5);
    EXPECT_EQ(l.DecimalSeparator, ".");
    ASSERT_EQ(l.Parameters.size(), 2u);
    EXPECT_EQ(l.Parameters[0].name, "pIdLin");
    // A name without "=" has no default at all, which differs from "note=" in a later test, whose
    // default is an empty text.
    EXPECT_FALSE(l.Parameters[0].defaultValue);
    EXPECT_EQ(l.Parameters[1].name, "pDesde");
    EXPECT_EQ(l.Parameters[1].defaultValue, "01/01/2024");
    // The lookup ignores case and returns a pointer to the element inside Parameters, not to a
    // copy.
    EXPECT_EQ(l.FindParameter("PIDLIN"), &l.Parameters[0]);
    // The comment line and the blank line before [Detail] are gone, and CRLF has become a plain
    // line feed.
    EXPECT_EQ(l.Query, "SELECT X\nFROM T WHERE A = :pIdLin");
    // The three are {X}, the blank line after it and <>; the two blank lines that follow <> are
    // dropped.
    ASSERT_EQ(l.Detail.size(), 3u) << "blank lines at the end are spacing; <> is a blank line";
    EXPECT_TRUE(l.Header.empty());
}

TEST(ReportLayout, RefusesOtherFilesWithAClearMessage) {
    // The explicit length keeps the four NULs, at which a plain C string would end.
    const std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12);
    // Content or extension alone is enough to be taken for Crystal Reports: the ole bytes are
    // refused under .zrl, and a valid first line is refused under .RPT, in capitals too.
    struct Case {
        std::string text, origin, message;
    } cases[] = {
        {ole, "/r/PlatoListo.rpt", "es un informe de Crystal Reports (.rpt)"},
        {ole, "/r/renamed.zrl", "es un informe de Crystal Reports (.rpt)"},
        {"ZRL 1\n", "/r/PlatoListo.RPT", "es un informe de Crystal Reports (.rpt)"},
        {"[Report]\nTitle=x\n", "/r/a.zrl", "no es un formato de informe de Zeltora"},
        {std::string("ZRL 1\n\0\0", 8), "/r/a.zrl", "no es un formato de informe de Zeltora"},
        {"ZRL 1\n\xFF\xFE", "/r/a.zrl", "no es un formato de informe de Zeltora"},
        {"", "/r/a.zrl", "no es un formato de informe de Zeltora"},
        {"ZRL 2\n", "/r/a.zrl", "la versión «ZRL 2» del formato de informe no está soportada"},
    };
    for (const auto &c : cases) {
        const std::string message = parseError(c.text, c.origin);
        EXPECT_THAT(message, HasSubstr(c.message)) << c.origin;
        EXPECT_THAT(message, HasSubstr("«" + c.origin + "»"));
    }
    EXPECT_EQ(parseError("\xEF\xBB\xBFZRL 1\n"), "") << "a UTF-8 byte-order mark is fine";
}

TEST(ReportLayout, SyntaxErrorsNameTheLine) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"ZRL 1\nloose text\n", "línea 2: texto fuera de una sección"},
        {"ZRL 1\n[Report]\nColumns=5\n", "línea 3: el valor de Columns debe ser un número entre 8 y 300"},
        {"ZRL 1\n[Report]\nPaperWidth=ancho\n", "línea 3: el valor de PaperWidth"},
        {"ZRL 1\n[Report]\nColor=rojo\n", "línea 3: clave desconocida en [Report]: «Color»"},
        {"ZRL 1\n[Report]\nTitle\n", "línea 3: se esperaba clave=valor"},
        {"ZRL 1\n[Parameters]\np 1\n", "línea 3: nombre de parámetro no válido: «p 1»"},
        {"ZRL 1\n[Parameters]\np\nP\n", "línea 4: el parámetro «P» está declarado dos veces"},
        {"ZRL 1\n[Header]\n[Footer]\n[header]\n", "línea 4: la sección [header] aparece dos veces"},
        {"ZRL 1\n[Header]\n<center bold\n", "línea 3: falta «>»"},
        {"ZRL 1\n[Header]\n<blink>x\n", "línea 3: estilo desconocido «blink»"},
        {"ZRL 1\n[Header]\n{:p\n", "línea 3: falta «}»"},
        {"ZRL 1\n[Header]\n{:p}\n", "línea 3: el parámetro «p» no está declarado en [Parameters]"},
        {"ZRL 1\n[Header]\n<if=:p>x\n", "línea 3: el parámetro «p» no está declarado"},
        {"ZRL 1\n[Header]\n{CONCEPTO}\n", "línea 3: el campo «CONCEPTO» necesita una consulta en [Query]"},
        {"ZRL 1\n[Header]\n{@HOY}\n", "línea 3: campo especial desconocido «@HOY»"},
        {"ZRL 1\n[Query]\nSELECT 1 FROM RDB$DATABASE\n[Header]\n{A B}\n", "línea 5: nombre de campo no válido: «A B»"},
        {"ZRL 1\n[Query]\nSELECT 1 FROM RDB$DATABASE\n[Header]\n{A,x}\n", "línea 5: ancho de campo no válido"},
        {"ZRL 1\n[Query]\nSELECT 1 FROM RDB$DATABASE\n[Header]\n{A,>0}\n", "línea 5: ancho de campo no válido"},
    };
    for (const auto &c : cases) EXPECT_THAT(parseError(c.text), HasSubstr(c.message)) << c.text;
}

TEST(ReportLayout, MissingFile) {
    try {
        TReportLayout::LoadFromFile("/no/such/folder/PlatoListo.zrl");
        // Reached only when the load returns normally, which would otherwise let the test pass
        // without checking anything.
        FAIL();
    } catch (const EReportError &e) {
        EXPECT_STREQ(e.what(), "No se encuentra el fichero de formato /no/such/folder/PlatoListo.zrl.");
    }
}

TEST(ReportFormat, Numbers) {
    // Patterns are written with "." for decimals and "," for groups, whatever separators the
    // output uses. "#" drops a digit that is not needed, so 0.5 gives ",5". Rounding comes before
    // the sign and the optional digits are settled: -0.001 with two decimals is "0,00" without a
    // minus, and 999.999 becomes 1000.00 and then "1.000".
    struct Case {
        double value;
        const char *pattern, *text;
    } cases[] = {
        {2, "0.##", "2"},           {2.5, "0.##", "2,5"},        {2.456, "0.##", "2,46"},
        {1234567.891, "#,##0.00", "1.234.567,89"}, {0.5, "#.##", ",5"}, {-3.2, "0", "-3"},
        {-0.001, "0.00", "0,00"},   {7, "000", "007"},           {3.5, "0.00 €", "3,50 €"},
        {999.999, "#,##0.##", "1.000"}, {12, "Mesa 0", "Mesa 12"}, {1.25, "0.0#", "1,25"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reportformat::FormatNumber(c.value, c.pattern, ",", "."), c.text) << c.value << " " << c.pattern;
    EXPECT_EQ(reportformat::PlainNumber(2.0, ","), "2");
    // In binary the sum is slightly above 0.3, so this fails if the digits are written out without
    // rounding.
    EXPECT_EQ(reportformat::PlainNumber(0.1 + 0.2, ","), "0,3");
    EXPECT_EQ(reportformat::PlainNumber(-1.5, "."), "-1.5");
}

TEST(ReportLayout, LinesAreAlignedWrappedAndStyledOnTheColumnGrid) {
    // The parameter note has an empty default, so <if=:note> is false and its line vanishes
    // without leaving a blank one, while <ifnot=:note> prints. The last two arguments are 3 copies
    // and copy 2, which gives "2 de 3".
    const auto lines = render(
        "ZRL 1\n[Report]\nColumns=20\n[Parameters]\nplace\nnote=\nlong=un texto bastante largo para una línea\n"
        "[Header]\n"
        "<center>{:place}\n"
        "<right bold>{:place}\n"
        "<large center>{:place}\n"
        "  {:long}\n"
        "<cut>{:long}\n"
        "<if=:note>hidden\n"
        "<ifnot=:note>shown\n"
        "[{:place,6}][{:place,>6}]\n"
        "[{:place,^7}]\n"
        "{{literal}} {@COPY} de {@COPIES}\n"
        "<>\n"
        "<>\n",
        {{"place", "Mesa"}}, 3, 2);
    // In "[ Mesa  ]" the field is 7 wide and the word 4, and the odd blank goes to the right. The
    // closing <> lines both survive, unlike empty lines at the end of a section.
    EXPECT_THAT(lines, ::testing::ElementsAre("        Mesa",                 // (20 - 4) / 2
                                              "B|                Mesa",       // right edge at 20
                                              "L|   Mesa",                    // 10 columns when large
                                              "  un texto bastante",          // wraps at blanks…
                                              "  largo para una",             // …keeping the indentation
                                              "  línea",
                                              "un texto bastante la",         // cut at 20
                                              "shown",
                                              "[Mesa  ][  Mesa]",
                                              "[ Mesa  ]",
                                              "{literal} 2 de 3",
                                              "", ""));
}

TEST(ReportLayout, AWordLongerThanALineIsBroken) {
    // The 12 letters are cut at 8; the remaining "ijkl" then shares its line with " mn", 7 columns
    // out of 8.
    const auto lines = render("ZRL 1\n[Report]\nColumns=8\n[Parameters]\nw=abcdefghijkl mn\n[Header]\n{:w}\n");
    EXPECT_THAT(lines, ::testing::ElementsAre("abcdefgh", "ijkl mn"));
}

TEST(ReportLayout, AccentedTextCountsCharactersNotBytes) {
    // "Ñandú" is 5 characters but 7 bytes in UTF-8, so it gets 5 blanks; counting bytes would give
    // 3. The layout sets no Title, so {@TITLE} falls back to the name of render's file, t.zrl,
    // without its extension.
    const auto lines = render("ZRL 1\n[Report]\nColumns=10\n[Header]\n<right>Ñandú\n{@TITLE,>10}\n", {}, 1);
    EXPECT_THAT(lines, ::testing::ElementsAre("     Ñandú", "         t"));
}

TEST(ReportEngine, ParametersMustBeDeclared) {
    testsupport::qtApp();
    testsupport::TempDir dir;
    writeFile(dir.file("a.zrl"), "ZRL 1\n[Parameters]\npIdLin\n[Header]\n{:pIdLin}\n");
    TReportEngine engine;
    engine.SetReportName(dir.file("a.zrl"));
    EXPECT_THAT(engine.ParamNames(), ::testing::ElementsAre("pIdLin"));
    engine.SetParam("PIDLIN", "12");
    EXPECT_EQ(engine.Param("pidlin"), "12");
    EXPECT_THROW(engine.SetParam("pOtro", "1"), EReportError);
    // EXPECT_THROW does not hand over the exception, so the call is repeated to look at the
    // message.
    try {
        engine.SetParam("pOtro", "1");
    } catch (const EReportError &e) {
        EXPECT_THAT(e.what(), HasSubstr("no tiene el parámetro «pOtro»"));
    }
    // b.zrl is never written: naming a missing layout does not throw, yet it already discards the
    // values of the previous one.
    engine.SetReportName(dir.file("b.zrl"));
    EXPECT_FALSE(engine.Param("pIdLin")) << "another layout starts without values";
    EXPECT_FALSE(engine.ReportExists());
}
