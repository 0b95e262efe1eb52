/*
 * Checks the text, number, date and yes/no helpers against tables of inputs and expected results,
 * walked in loops whose messages name the failing row. Tests that depend on separators or date
 * order start from the process-wide format settings, with a decimal comma, and replace them
 * through a scoped object that restores them at the end of its block. One table of stored marks
 * feeds both the in-memory reader and the SQL condition, so the two are held to the same answers.
 * The ISO 8601 tests run under a fixed time zone that their fixture sets and then undoes.
 */
#include "framework/FormatSettings.h"
#include "framework/StrUtils.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>

namespace {

// Exact halves go away from zero: 2.5 gives 3 and -2.5 gives -3. A negative count of decimals
// rounds to the left of the point, so 15 with -1 becomes 20.
TEST(StrUtils, RoundDecimals) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {2.5, 0, 3.0},       {-2.5, 0, -3.0},  {0.125, 2, 0.13}, {1234.5678, 2, 1234.57},
        {1.005, 2, 1.0},  // held below its decimal value
        {15, -1, 20},        {-0.004, 2, -0.0}, {0.0, 2, 0.0},    {-1.235, 2, -1.24}, {99.995, 2, 100.0},
    };
    for (const auto &c : cases) {
        double r = RoundDecimals(c.value, c.decimals);
        EXPECT_DOUBLE_EQ(r, c.expected) << c.value << " to " << c.decimals;
        // Zero and negative zero compare equal as doubles, so the sign needs its own check: -0.004
        // to two decimals must stay a negative zero.
        EXPECT_EQ(std::signbit(r), std::signbit(c.expected)) << c.value;
    }
}

TEST(StrUtils, CodesAndText) {
    struct Case {
        std::string input;
        int length;
        std::string expected;
    };
    // NormaliseCode drops blanks wherever they stand, then fills with zeros on the left up to the
    // length: " 00 12" becomes "0012" and then "00012". A code already longer is not cut, and an
    // empty one becomes all zeros.
    for (const Case &c : {Case{" 00 12", 5, "00012"}, Case{"000", 4, "0000"}, Case{"123456", 4, "123456"},
                          Case{"0 0 7", 3, "007"}, Case{"", 3, "000"}, Case{"A1", 4, "00A1"}})
        EXPECT_EQ(NormaliseCode(c.input, c.length), c.expected) << "'" << c.input << "'";
    // The width counts characters, not bytes: "ñ" takes two bytes in UTF-8 but still gets two
    // zeros to reach a width of 3.
    for (const Case &c : {Case{"7", 3, "007"}, Case{"1234", 3, "1234"}, Case{"", 2, "00"}, Case{"ñ", 3, "00ñ"}})
        EXPECT_EQ(PadZeros(c.input, c.length), c.expected);

    // Blanks among the leading zeros go with them, so "0 05" leaves "5". Stripping stops at the
    // first other character, which is why "105" keeps its inner zero.
    EXPECT_EQ(StripLeadingChar("0 05", '0'), "5");
    EXPECT_EQ(StripLeadingChar("", '0'), "");
    EXPECT_EQ(StripLeadingChar("105", '0'), "105");
    EXPECT_EQ(StripLeadingChar("000", '0'), "");
    // The tab and the control character are skipped like blanks, but from the 7 onwards nothing is
    // touched, neither the blank nor the last zero.
    EXPECT_EQ(StripLeadingChar("0\t\x01 7 0", '0'), "7 0");
    EXPECT_EQ(RemoveChar("a-b--c-", '-'), "abc");
    EXPECT_EQ(RemoveSpaces("\t a b  c \r\n"), "abc");
    // The first letter goes to upper case and the rest to lower case, letters outside ASCII
    // included.
    EXPECT_EQ(Capitalize("pLATO cOMBINADO"), "Plato combinado");
    EXPECT_EQ(Capitalize("ñANDÚ"), "Ñandú");
    EXPECT_EQ(Capitalize(""), "");
    EXPECT_EQ(UpperCase("año"), "AÑO");
    EXPECT_TRUE(SameText("Cocina ÁREA", "cocina área"));
    EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
    // The length is in characters, so a two-byte letter is not split: "Jamón" is 5 characters and
    // 6 bytes. A length beyond the end returns the whole text.
    for (const Case &c : {Case{"Jamón ibérico", 5, "Jamón"}, Case{"ñññ", 2, "ññ"}, Case{"abc", 10, "abc"},
                          Case{"abc", 0, ""}, Case{"", 3, ""}})
        EXPECT_EQ(Utf8Left(c.input, static_cast<std::size_t>(c.length)), c.expected) << "'" << c.input << "'";
}

// A yes/no column as stored, and whether it says yes: an upper-case "S"
// alone, but for blanks after it, which the engine does not compare.
struct MarcaGuardada {
    std::string marca;
    bool si;
};
// Shared by the in-memory test and the database test, so a row added here is checked in both. Only
// blanks after the "S" are forgiven: a tab or line break after it, or a blank before it, makes the
// mark a no.
const MarcaGuardada kMarcas[] = {
    {"S", true},    {"S ", true},   {"S   ", true}, {"s", false},  {"s ", false}, {" S", false},
    {" S ", false}, {"\tS", false}, {"S\t", false}, {"S\r\n", false}, {"N", false},  {"n", false},
    {"", false},    {" ", false},   {"SI", false},  {"X", false},  {"1", false},  {"S S", false}};

TEST(StrUtils, OnlyAnUpperCaseSIsYes) {
    for (const MarcaGuardada &c : kMarcas) {
        EXPECT_EQ(MarcaSi(c.marca), c.si) << "'" << c.marca << "'";
        // The overload for a single character can only be compared on texts of one byte; the
        // longer rows and the empty one have no equivalent.
        if (c.marca.size() == 1) {
            EXPECT_EQ(MarcaSi(c.marca[0]), c.si) << "'" << c.marca << "'";
        }
    }
    EXPECT_FALSE(MarcaSi('\0'));
}

// The same stored texts on the engine, in a VARCHAR column and in a CHAR
// column (which pads them with blanks): SqlMarcaSi holds for the yes ones
// and its negation for every other one, NULL among them (a condition that
// were NULL would drop the row both ways), and MarcaSi says the same of the
// text the read hands it.
class SqlMarcaSiTest : public MasterDbTest<> {
protected:
    // Two flags are kept because one could not tell false from NULL: a NULL condition would leave
    // both false, while a proper one sets exactly one of them.
    struct Lectura {
        std::string texto;  // as read
        bool si = false;    // SqlMarcaSi holds
        bool no = false;    // its negation holds
    };
    // The column of that type holding `marca` (none: NULL), read.
    Lectura Leer(const std::optional<std::string> &marca, const std::string &tipo) {
        db::Query q(*tr_);
        // RDB$DATABASE holds a single row, so the query returns one. The CAST gives the parameter
        // the column type under test, and the derived table lets the condition refer to it as a
        // column, T.M.
        q.sql().add("SELECT T.M, IIF(" + SqlMarcaSi("T.M") + ", 1, 0) AS DICE_SI, IIF(NOT " + SqlMarcaSi("T.M") +
                    ", 1, 0) AS DICE_NO FROM (SELECT CAST(:MARCA AS " + tipo + ") AS M FROM RDB$DATABASE) T");
        if (marca)
            q.param("MARCA").setString(*marca);
        else
            q.param("MARCA").clear();
        q.open();
        // The fields are copied into the result before the query is closed.
        const Lectura l{q.field("M").asString(), q.field("DICE_SI").asInteger() == 1,
                        q.field("DICE_NO").asInteger() == 1};
        q.close();
        return l;
    }
};

TEST_F(SqlMarcaSiTest, ReadsAsTheMemoryReaderAndANullIsNo) {
    // The longest sample has four characters, so it fits both types. In CHAR(4) a plain "S" comes
    // back padded to four, which is the case the trailing blanks in the table stand for.
    for (const char *tipo : {"VARCHAR(8)", "CHAR(4)"}) {
        for (const MarcaGuardada &c : kMarcas) {
            // Adds the column type and the mark to the message of each failing check in this pass.
            SCOPED_TRACE(std::string(tipo) + " '" + c.marca + "'");
            const Lectura l = Leer(c.marca, tipo);
            EXPECT_EQ(l.si, c.si);
            EXPECT_EQ(l.no, !c.si);
            // Uses the text the engine returned, padding included, rather than the one sent.
            EXPECT_EQ(MarcaSi(l.texto), c.si) << "read as '" << l.texto << "'";
        }
        const Lectura nulo = Leer(std::nullopt, tipo);
        EXPECT_FALSE(nulo.si) << tipo;
        EXPECT_TRUE(nulo.no) << tipo;
        EXPECT_FALSE(MarcaSi(nulo.texto)) << tipo;
    }
}

// The flag chooses between fixed decimals (0) and optional ones (#), and the part after the
// semicolon is the pattern for negative numbers.
TEST(StrUtils, NumberFormatMask) {
    EXPECT_EQ(NumberFormatMask(2, true), "#,##0.00;-#,##0.00");
    EXPECT_EQ(NumberFormatMask(3, false), "#,##0.###;-#,##0.###");
    // With no decimals the point stays in the mask, yet FormatFloat prints no separator for it:
    // 1234 comes out as "1.234" in the next test.
    EXPECT_EQ(NumberFormatMask(0, true), "#,##0.;-#,##0.");
    EXPECT_EQ(NumberFormatMask(0, false), "#,##0.;-#,##0.");
    // A negative count of decimals falls back to two.
    EXPECT_EQ(NumberFormatMask(-1, true), NumberFormatMask(2, true));
    EXPECT_EQ(NumberFormatMask(-7, false), NumberFormatMask(2, false));
}

// In a mask the comma and the point are fixed symbols for thousands and decimals; the characters
// printed come from the process settings. The same masks therefore give both columns of results.
TEST(StrUtils, FormatFloatUsesTheProcessSeparators) {
    struct Case {
        std::string mask;
        double value;
        std::string spanish, english;
    };
    // Rounding happens before grouping, so 999.5 without decimals carries into a new thousand and
    // prints "1.000".
    const Case cases[] = {
        {NumberFormatMask(2, true), 1234.5, "1.234,50", "1,234.50"},
        {NumberFormatMask(2, true), -1234567.125, "-1.234.567,13", "-1,234,567.13"},
        {NumberFormatMask(2, true), 0.0, "0,00", "0.00"},
        {NumberFormatMask(2, true), -0.001, "0,00", "0.00"},  // rounds to zero: no sign
        {NumberFormatMask(3, false), 2.5, "2,5", "2.5"},
        {NumberFormatMask(3, false), 7.0, "7", "7"},
        {NumberFormatMask(0, true), 1234.0, "1.234", "1,234"},
        {NumberFormatMask(0, true), 999.5, "1.000", "1,000"},
        {"0.00 €", 3.456, "3,46 €", "3.46 €"},
        {"000", 7, "007", "007"},
    };
    // Relies on the settings in force when the test starts, so it has to run before the English
    // ones are installed below.
    for (const auto &c : cases) EXPECT_EQ(FormatFloat(c.mask, c.value), c.spanish) << c.mask << " " << c.value;
    TFormatSettings english;
    english.DecimalSeparator = '.';
    english.ThousandSeparator = ',';
    ScopedFormatSettings scope(english);
    for (const auto &c : cases) EXPECT_EQ(FormatFloat(c.mask, c.value), c.english) << c.mask << " " << c.value;
}

// Whole numbers print without decimals, and exponents use a capital E with no plus sign.
TEST(StrUtils, FloatTextFollowsTheProcessSetting) {
    EXPECT_EQ(FloatToStr(3.5), "3,5");
    EXPECT_EQ(FloatToStr(-2.0), "-2");
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(1.5e-7), "1,5E-7");
    EXPECT_DOUBLE_EQ(StrToFloatDef("3,5", 0), 3.5);
    // Only the separator in force is accepted: under a decimal comma "3.5" does not parse and the
    // default comes back.
    EXPECT_DOUBLE_EQ(StrToFloatDef("3.5", -1), -1);
    {
        // The inner block limits the life of the scoped settings, so that the check after it can
        // see the comma again.
        TFormatSettings english;
        english.DecimalSeparator = '.';
        ScopedFormatSettings scope(english);
        EXPECT_EQ(FloatToStr(3.5), "3.5");
        EXPECT_DOUBLE_EQ(StrToFloatDef("3.5", 0), 3.5);
    }
    EXPECT_EQ(FormatSettings().DecimalSeparator, ',');  // restored
}

TEST(StrUtils, DateTimeTextReadsWhatIsWritten) {
    struct Case {
        const char *text;
        bool ok;
        db::DateTime expected;
    };
    // The day comes first, so "01/12/2026" is 1 December. Seconds or the whole time may be absent,
    // and a time alone falls on 30 December 1899. Impossible days or hours and a date without a
    // year are refused.
    const Case cases[] = {
        {"01/12/2026 09:30:00", true, db::DateTime::fromParts(2026, 12, 1, 9, 30, 0)},
        {"01/12/2026 09:30", true, db::DateTime::fromParts(2026, 12, 1, 9, 30, 0)},
        {"04/03/2026", true, db::DateTime::fromParts(2026, 3, 4)},
        {"10:15:00", true, db::DateTime::fromParts(1899, 12, 30, 10, 15, 0)},
        {"31/02/2026", false, {}},
        {"01/12/2026 25:00:00", false, {}},
        {"01/12", false, {}},
        {"not a date", false, {}},
        {"", false, {}},
    };
    for (const auto &c : cases) {
        db::DateTime value(-1.0);
        EXPECT_EQ(TryStrToDateTime(c.text, value), c.ok) << c.text;
        // The value is compared only after a successful read; what a failed one leaves in it is
        // not fixed here.
        if (c.ok) {
            EXPECT_EQ(value, c.expected) << c.text;
        }
    }
    // Day 13 cannot be a month, so a writer and a reader that disagreed about the order would fail
    // here.
    const db::DateTime t = db::DateTime::fromParts(2026, 12, 13, 17, 5, 9);
    db::DateTime back;
    ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(t), back));
    EXPECT_EQ(back, t);
    // The order of the fields follows the short date format.
    TFormatSettings iso = FormatSettings();
    // Only the date pattern changes in the copy; the other settings stay as they were.
    iso.ShortDateFormat = "yyyy-mm-dd";
    ScopedFormatSettings scoped(iso);
    ASSERT_TRUE(TryStrToDateTime("2026-12-01", back));
    EXPECT_EQ(back, db::DateTime::fromParts(2026, 12, 1));
}

// Either separator marks the decimals and thousands are not understood, so "1.234,5", with two
// separators, gives 0. Unreadable text also gives 0 instead of an error.
TEST(StrUtils, StrToFloatAnySep) {
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {{"3,5", 3.5},    {"3.5", 3.5},    {"", 0.0},         {"abc", 0.0},  {" -2,25 ", -2.25},
                          {"1.234,5", 0.0}, {"1e3", 1000.0}, {"+0.5", 0.5},     {",5", 0.5},   {"7", 7.0},
                          {"3,5,1", 0.0},   {"-", 0.0},      {"1,5E-1", 0.15}};
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(StrToFloatAnySep(c.text), c.expected) << "'" << c.text << "'";
    TFormatSettings english;
    english.DecimalSeparator = '.';
    ScopedFormatSettings scope(english);
    EXPECT_DOUBLE_EQ(StrToFloatAnySep("3,5"), 3.5);  // both separators whatever the setting
}

// Blanks are allowed before the number but not after it, and both $ and 0x introduce hexadecimal.
// 2147483648 is one more than an int holds, so it yields the default, while -2147483648 still
// fits.
TEST(StrUtils, StrToIntDefReadsAsTheSuiteDoes) {
    struct Case {
        std::string text;
        int expected;
    };
    const Case cases[] = {{"12", 12},     {" 12", 12},    {"12 ", -1},        {"$1F", 31},        {"0x10", 16},
                          {"-7", -7},     {"+7", 7},      {"2147483648", -1}, {"-2147483648", INT_MIN},
                          {"", -1},       {"1a", -1},     {"$FFFFFFFF", -1},  {"007", 7},         {"-", -1}};
    for (const auto &c : cases) EXPECT_EQ(StrToIntDef(c.text, -1), c.expected) << "'" << c.text << "'";
    EXPECT_EQ(StrToIntDef("2147483648", 5), 5);
}

// Local results depend on the zone of the machine, so the tests run as if in Madrid: one hour
// ahead of UTC in winter and two in summer.
class Iso8601 : public ::testing::Test {
protected:
    void SetUp() override {
        const char *tz = std::getenv("TZ");
        // Copied into a string because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        savedTz_ = tz ? tz : "";
        // Tells an unset variable from an empty one, so that TearDown removes it instead of
        // leaving it empty.
        hadTz_ = tz != nullptr;
        setenv("TZ", "Europe/Madrid", 1);
        // Makes the C library take up the new zone; TearDown does the same after restoring the old
        // value.
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(Iso8601, ReadsToLocalTime) {
    struct Case {
        std::string text, local;
    };
    // A text without an offset is taken as local time already. With one it passes through UTC:
    // 10:00 at -05:00 is 15:00 UTC, which is 16:00 in Madrid in January.
    const Case cases[] = {
        {"2024-03-05", "2024-03-05 00:00:00.000"},
        {"2024-03-05T10:20:30", "2024-03-05 10:20:30.000"},
        {"2024-03-05T10:20", "2024-03-05 10:20:00.000"},
        {"2024-01-15T10:00:00Z", "2024-01-15 11:00:00.000"},
        {"2024-07-15T10:00:00+02:00", "2024-07-15 10:00:00.000"},
        {"2024-07-15T10:00:00+0200", "2024-07-15 10:00:00.000"},  // offset without colon
        {"2024-01-15T10:00:00.250-05:00", "2024-01-15 16:00:00.250"},
        {"2023-12-31T23:30:00Z", "2024-01-01 00:30:00.000"},
    };
    for (const auto &c : cases) EXPECT_EQ(ISO8601ToDateTime(c.text).toIso(), c.local) << c.text;
}

TEST_F(Iso8601, FailsWithTheSuitesTexts) {
    // Turns the outcome into text, so that a call that does not throw shows up as "no error" in
    // the comparison.
    auto message = [](const std::string &text) {
        try {
            ISO8601ToDateTime(text);
        } catch (const std::runtime_error &e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const std::string none = "No se puede convertir Offset inexistente.";
    const std::string bad = "No se puede convertir Offset incorrecto.";
    EXPECT_EQ(message("basura"), none);
    EXPECT_EQ(message(""), none);
    EXPECT_EQ(message("2024-07-15T10:00:00-0500"), none);  // a negative offset is not rewritten
    // What follows the plus sign is 1, 2, 3 or 5 characters long, and in the last text a single
    // letter: none has the four that would be read again.
    for (const char *text : {"2024-07-15T10:00:00+1", "2024-07-15T10:00:00+01", "2024-07-15T10:00:00+010",
                             "2024-07-15T10:00:00+01000", "x+ñ"})
        EXPECT_EQ(message(text), bad) << text;
    // Four characters after "+": read again with a colon; the reader's own error when that fails.
    for (const char *text : {"basura+1234", "2024-13-15T10:00:00+0100", "2024-07-15T10:00:00+01ab"}) {
        std::string m = message(text);
        // The reader's own wording is not fixed; it is enough that something was thrown and that
        // it was neither of the two offset messages.
        EXPECT_NE(m, none) << text;
        EXPECT_NE(m, bad) << text;
        EXPECT_NE(m, "no error") << text;
    }
}

TEST(StrUtils, FlushMouseMessagesCallsTheInstalledHandler) {
    FlushMouseMessages();  // nothing installed: nothing to discard
    int calls = 0;
    SetFlushMouseMessagesHandler([&] { ++calls; });
    FlushMouseMessages();
    // The handler refers to a local counter, so it must be removed before the test ends. The call
    // after it also shows that an empty handler is skipped, which keeps the count at 1.
    SetFlushMouseMessagesHandler(nullptr);
    FlushMouseMessages();
    EXPECT_EQ(calls, 1);
}

TEST(StrUtils, FormatWritesTheSuitesPatterns) {
    EXPECT_EQ(Format("Existe - %s\n\n", std::string("Ruta")), "Existe - Ruta\n\n");
    // The precision is a minimum number of digits, filled with zeros: 3 under %0.4d gives "0003".
    EXPECT_EQ(Format("Albarán de Venta : %0.4d/%0.7d", 3, 125), "Albarán de Venta : 0003/0000125");
    EXPECT_EQ(Format("%d h %d min", 2, 5), "2 h 5 min");
}

}  // namespace
