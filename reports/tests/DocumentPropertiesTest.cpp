/*
 * Checks how the title, subject, author, comments and keywords of a report file become a list of
 * five "Name=value" lines. Each test writes a small file into a temporary folder, OLE2, OOXML
 * package or layout, and passes it to the reader for that format. The readers differ on failure:
 * ReadSummaryProperties leaves the caller's list as it was, while ReadCoreProperties has already
 * emptied it. Both report trouble as EDocumentProperties.
 */
#include "reports/DocumentProperties.h"
#include "reports/tests/ReportFileWriters.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace reportstest;

namespace {

// Builds the expected list in the order the readers must keep. The arguments follow the order of
// the document writers' braces; note the capital W in "KeyWords".
TPropertyList lines(const std::string &title, const std::string &subject, const std::string &author,
                    const std::string &comments, const std::string &keywords) {
    return {"Title=" + title, "Subject=" + subject, "Author=" + author, "Comments=" + comments, "KeyWords=" + keywords};
}

class DocumentPropertiesTest : public ::testing::Test {
protected:
    std::string file(const std::string &name) { return dir_.file(name); }
    testsupport::TempDir dir_;
};

}  // namespace

TEST_F(DocumentPropertiesTest, SummaryOfAnOle2WorkbookGivesTheFiveLinesInOrder) {
    const std::string path = file("ventas.xls");
    WriteOle2Document(path, {"Ventas por día", "VENTAS", "Marta Ibáñez", "Resumen diario", "caja; día"});
    // The list starts with a line of its own to show that reading replaces the contents and does
    // not add to them.
    TPropertyList list{"old line"};
    ReadSummaryProperties(path, list);
    EXPECT_EQ(list, lines("Ventas por día", "VENTAS", "Marta Ibáñez", "Resumen diario", "caja; día"));
    // Names are looked up without regard to case, and an unknown name gives an empty string, not
    // an error.
    EXPECT_EQ(PropertyValue(list, "subject"), "VENTAS");
    EXPECT_EQ(PropertyValue(list, "Nada"), "");
}

// A document without the property set is valid and gives an empty list. A set that is there but
// holds nothing gives five lines with empty values, as the table of value types shows.
TEST_F(DocumentPropertiesTest, SummaryWithoutThePropertySetEmptiesTheList) {
    const std::string path = file("vacio.rpt");
    WriteOle2WithoutSummary(path);
    TPropertyList list{"Subject=viejo"};
    ReadSummaryProperties(path, list);
    EXPECT_TRUE(list.empty());
}

TEST_F(DocumentPropertiesTest, SummaryOfAFileThatIsNotOle2FailsAndKeepsTheList) {
    const std::string text = file("texto.xls");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the reader opens the file.
    std::ofstream(text) << "no soy un libro";
    for (const std::string &path : {text, file("no-existe.rpt")}) {
        TPropertyList list{"Subject=viejo"};
        EXPECT_THROW(ReadSummaryProperties(path, list), EDocumentProperties) << path;
        EXPECT_EQ(list, TPropertyList{"Subject=viejo"}) << path;
    }
}

TEST_F(DocumentPropertiesTest, SummaryValueTypes) {
    struct Case {
        const char *name;
        // The first number of a property is its id; the expected lists show 2 as title, 3 as
        // subject, 4 as author, 5 as keywords and 6 as comments. Narrow strings are decoded by the
        // code page property: E9 under 1252 is é, and C3 A9 under 65001 is the same letter.
        std::vector<RawProperty> props;
        TPropertyList expected;
    };
    const std::vector<Case> cases = {
        {"narrow in code page 1252",
         {CodePageProperty(1252), NarrowProperty(2, "Caf\xE9"), NarrowProperty(3, "COCINA")},
         lines("Café", "COCINA", "", "", "")},
        {"wide strings", {WideProperty(2, u"Niño"), WideProperty(6, u"línea\r\notra"), WideProperty(5, u"")},
         lines("Niño", "", "", "línea\r\notra", "")},
        {"UTF-8 code page", {CodePageProperty(65001), NarrowProperty(4, "Jos\xC3\xA9")}, lines("", "", "José", "", "")},
        {"empty and null", {{3, 0, ""}, {4, 1, ""}, NarrowProperty(5, "")}, lines("", "", "", "", "")},
        {"no properties at all", {}, lines("", "", "", "", "")},
        {"order of the set does not matter", {NarrowProperty(5, "k"), NarrowProperty(2, "t")}, lines("t", "", "", "", "k")},
    };
    for (const Case &c : cases) {
        const std::string path = file(std::string("raw-") + c.name + ".xls");
        WriteOle2RawSummary(path, SummaryStream(c.props));
        TPropertyList list;
        ReadSummaryProperties(path, list);
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

TEST_F(DocumentPropertiesTest, SummaryPropertyOfAnotherTypeFails) {
    const std::string path = file("numero.xls");
    // The title is readable, but the number as Subject fails the whole read; it is neither skipped
    // nor turned into text.
    WriteOle2RawSummary(path, SummaryStream({NarrowProperty(2, "Título"), IntProperty(3, 42)}));
    TPropertyList list;
    try {
        ReadSummaryProperties(path, list);
        // FAIL records the failure and returns from the test, so the catch below does not see it.
        FAIL() << "a number as Subject was read";
    } catch (const EDocumentProperties &e) {
        EXPECT_NE(std::string(e.what()).find("no es un texto"), std::string::npos) << e.what();
    }
}

TEST_F(DocumentPropertiesTest, DamagedSummaryStreamFailsClearly) {
    std::string stream = SummaryStream({NarrowProperty(2, "Título")});
    stream.resize(stream.size() - 10);  // the value runs past the end
    const std::string path = file("cortado.xls");
    WriteOle2RawSummary(path, stream);
    TPropertyList list;
    EXPECT_THROW(ReadSummaryProperties(path, list), EDocumentProperties);
}

TEST_F(DocumentPropertiesTest, CorePropertiesOfAnOoxmlWorkbook) {
    const std::string path = file("stock.xlsx");
    WriteOoxmlDocument(path, {"Stock", "ALMACÉN", "Luis", "Existencias", "stock, almacén"});
    TPropertyList list{"vieja"};
    ReadCoreProperties(path, list);
    EXPECT_EQ(list, lines("Stock", "ALMACÉN", "Luis", "Existencias", "stock, almacén"));
}

// The reader searches for the plain start tag, without regard to case, and takes the text up to
// the end tag. It does no XML parsing, which is why entities stay escaped and a tag with
// attributes counts as absent.
TEST_F(DocumentPropertiesTest, CoreValuesAreCutFromTheTextAsItStands) {
    struct Case {
        const char *name;
        std::string body;
        std::string title;
    };
    const std::vector<Case> cases = {
        {"an entity stays escaped", "<dc:title>Pan &amp; vino &#233;</dc:title>", "Pan &amp; vino &#233;"},
        {"a start tag with attributes is not found", "<dc:title xml:lang=\"es\">Ventas</dc:title>", ""},
        {"self-closing element", "<dc:title/>", ""},
        {"tags in capitals are found", "<DC:TITLE>Grande</DC:Title>", "Grande"},
        {"another prefix is not found", "<d:title>Otro</d:title>", ""},
        {"line breaks are kept", "<dc:title>Uno\r\nDos</dc:title>", "Uno\r\nDos"},
        {"no end tag: the value runs to the end of the text", "<dc:title>Sin cierre",
         "Sin cierre<dc:subject>S</dc:subject></cp:coreProperties>"},
    };
    for (const Case &c : cases) {
        // The file is numbered by the position of the case in the vector, since the case names
        // hold spaces and colons.
        const std::string path = file(std::string("core-") + std::to_string(&c - cases.data()) + ".xlsm");
        // The text added after the body is what the case without an end tag runs into.
        WriteOoxmlWithCore(path, "<cp:coreProperties>" + c.body + "<dc:subject>S</dc:subject></cp:coreProperties>");
        TPropertyList list;
        ReadCoreProperties(path, list);
        // Asserted, not expected, because the next line reads the first element.
        ASSERT_EQ(list.size(), 5u) << c.name;
        EXPECT_EQ(list[0], "Title=" + c.title) << c.name;
    }
}

TEST_F(DocumentPropertiesTest, CoreOfSomethingThatIsNotAPackageFailsWithTheListEmptied) {
    const std::string notZip = file("falso.xlsx");
    std::ofstream(notZip) << "texto";
    const std::string noCore = file("sin-core.xlsx");
    WriteZip(noCore, {{"xl/workbook.xml", "<workbook/>"}});
    // Three ways to fail: no archive, an archive without the core part, and no file. Unlike the
    // OLE2 reader, this one clears the list before it finds out.
    for (const std::string &path : {notZip, noCore, file("no-existe.xlsx")}) {
        TPropertyList list{"Subject=viejo"};
        EXPECT_THROW(ReadCoreProperties(path, list), EDocumentProperties) << path;
        EXPECT_TRUE(list.empty()) << path;
    }
}

TEST_F(DocumentPropertiesTest, LayoutPropertiesComeFromItsReportSection) {
    const std::string path = file("cierre.zrl");
    WriteLayout(path, {"Cierre de caja", "CAJA", "Ana", "Al final del turno", "cierre"});
    TPropertyList list;
    ReadLayoutProperties(path, list);
    EXPECT_EQ(list, lines("Cierre de caja", "CAJA", "Ana", "Al final del turno", "cierre"));

    const std::string broken = file("roto.zrl");
    std::ofstream(broken) << "no es un formato\n";
    // The list still holds the values read above; only the exception is checked here, not what
    // becomes of them.
    EXPECT_THROW(ReadLayoutProperties(broken, list), EDocumentProperties);
}
