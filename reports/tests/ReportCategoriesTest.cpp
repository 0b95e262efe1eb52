/*
 * Exercises the loading, reading and editing of a report category file, plus the conversion of
 * colour text to TColor. Each fixture test writes XML into a temporary directory, loads it and
 * then works through the returned set and its items. Errors are checked by their Spanish text, so
 * a change of wording in the loader breaks these tests. Loading rejects a missing file, malformed
 * XML or a foreign root, whereas a missing or bad field is reported only when its getter is
 * called.
 */
#include "reports/ReportCategories.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/XmlPastBounds.h"
#include "touch/BoundedXml.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class ReportCategoriesTest : public ::testing::Test {
protected:
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    // Calls that keep the default name overwrite the same file, so a test that needs two files at
    // once must pass names.
    std::string write(const std::string &text, const std::string &name = "categorias.xml") {
        const std::string path = dir_.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Catches ECategoriesError alone; another exception type escapes and fails the test. The
    // fallback text matches none of the expected messages, so a call that wrongly succeeds shows
    // up as a mismatch.
    std::string errorOf(const std::function<void()> &action) {
        try {
            action();
        } catch (const ECategoriesError &e) {
            return e.what();
        }
        return "(sin error)";
    }
    testsupport::TempDir dir_;
};

// The second category has its elements in reverse order and an unknown one, Nota sits between
// categories, and the third repeats the ID of the first.
const char *const kFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<RptCategories>
  <Category><ID>VENTAS</ID><Description>Ventas del día</Description><Order>2</Order><Icon>ventas.png</Icon><Color>clRed</Color></Category>
  <Nota>ignored</Nota>
  <Category><Color>$00FF00</Color><Icon>caja.png</Icon><Order>-1</Order><Description>Caja</Description><ID>caja</ID><Extra/></Category>
  <Category><ID>VENTAS</ID><Description>Repetida</Description><Order>9</Order><Icon>x.png</Icon><Color>clBlue</Color></Category>
</RptCategories>
)";

}  // namespace

TEST_F(ReportCategoriesTest, ReadsTheCategoriesInFileOrderWhateverTheOrderOfTheirElements) {
    IXMLRptCategoriesType set = LoadReportCategories(write(kFile));
    // Three, not four: Nota is skipped, while the category with the repeated ID still counts.
    ASSERT_EQ(set->GetCount(), 3);
    const IXMLCategoryType first = set->GetCategory(0);
    EXPECT_EQ(first->GetID(), "VENTAS");
    EXPECT_EQ(first->GetDescription(), "Ventas del día");
    EXPECT_EQ(first->GetOrder(), 2);
    EXPECT_EQ(first->GetIcon(), "ventas.png");
    EXPECT_EQ(first->GetColor(), "clRed");
    const IXMLCategoryType second = set->GetCategory(1);
    EXPECT_EQ(second->GetID(), "caja");
    EXPECT_EQ(second->GetOrder(), -1);
    EXPECT_EQ(second->GetColor(), "$00FF00");
    EXPECT_EQ(set->GetCategory(2)->GetDescription(), "Repetida");
    EXPECT_THROW(set->GetCategory(3), ECategoriesError);
}

TEST_F(ReportCategoriesTest, AnItemKeepsTheDocumentAlive) {
    IXMLCategoryType item;
    {
        // The set goes out of scope before the item is read, so the item itself has to hold on to
        // whatever the text lives in.
        IXMLRptCategoriesType set = LoadReportCategories(write(kFile));
        item = set->GetCategory(1);
    }
    EXPECT_EQ(item->GetDescription(), "Caja");
}

TEST_F(ReportCategoriesTest, ARootWithoutCategoriesIsValid) {
    EXPECT_EQ(LoadReportCategories(write("<RptCategories/>"))->GetCount(), 0);
}

TEST_F(ReportCategoriesTest, BadFilesGiveAClearError) {
    const std::string missing = dir_.file("no-esta.xml");
    EXPECT_EQ(errorOf([&] { LoadReportCategories(missing); }), "Fichero de categorías " + missing + " no existente");

    const std::string malformed = write("<RptCategories>\n<Category><ID>A</Category>\n</RptCategories>", "roto.xml");
    const std::string message = errorOf([&] { LoadReportCategories(malformed); });
    EXPECT_NE(message.find("no es XML válido (línea 2"), std::string::npos) << message;
    EXPECT_NE(message.find(malformed), std::string::npos) << message;

    const std::string otherRoot = write("<Categorias><Category/></Categorias>", "otra.xml");
    EXPECT_NE(errorOf([&] { LoadReportCategories(otherRoot); }).find("«RptCategories»"), std::string::npos);
    // The local name of the root is right here, but its namespace makes it a different element, so
    // it is refused like a wrong root.
    const std::string inNamespace = write("<RptCategories xmlns=\"urn:x\"/>", "ns.xml");
    EXPECT_NE(errorOf([&] { LoadReportCategories(inNamespace); }).find("«RptCategories»"), std::string::npos);
}

TEST_F(ReportCategoriesTest, FilesPastTheBoundsAreNotWellFormed) {
    const std::string item =
        "<Category><ID>VENTAS</ID><Description>Ventas</Description><Order>1</Order><Icon>v.png</Icon></Category>";
    for (const auto &[name, text] : testsupport::xmlPastBounds("RptCategories", item, kXmlMaxDepth, kXmlMaxBytes)) {
        SCOPED_TRACE(name);
        const std::string path = write(text);
        const std::string message = errorOf([&] { LoadReportCategories(path); });
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the detail after the parenthesis varies by case and is left open.
        EXPECT_EQ(message.rfind("El fichero de categorías " + path + " no es XML válido (", 0), 0u) << message;
    }
    // Just inside the bounds is read: the innermost element at the deepest level.
    std::string deepest = "<RptCategories><Category><ID>A</ID><Description>";
    // RptCategories, Category and Description take levels 1 to 3, so the nested elements start at
    // 4 and the last one sits exactly at kXmlMaxDepth. The x must then come back through all of
    // them as the description.
    for (int depth = 4; depth <= kXmlMaxDepth; ++depth) deepest += "<b>";
    deepest += "x";
    for (int depth = 4; depth <= kXmlMaxDepth; ++depth) deepest += "</b>";
    deepest += "</Description></Category></RptCategories>";
    EXPECT_EQ(LoadReportCategories(write(deepest))->GetCategory(0)->GetDescription(), "x");
}

TEST_F(ReportCategoriesTest, MissingEmptyOrBadFieldsFailWhenRead) {
    // ID and Color are absent, Description and Icon are present but empty, and Order is not whole.
    // Loading still succeeds, because fields are checked one at a time as they are read.
    IXMLRptCategoriesType set = LoadReportCategories(write(R"(<RptCategories>
<Category><Description></Description><Order>1.5</Order><Icon/></Category>
</RptCategories>)"));
    const IXMLCategoryType c = set->GetCategory(0);
    EXPECT_NE(errorOf([&] { c->GetID(); }).find("no tiene el elemento «ID»"), std::string::npos);
    EXPECT_NE(errorOf([&] { c->GetDescription(); }).find("«Description»"), std::string::npos);
    EXPECT_NE(errorOf([&] { c->GetIcon(); }).find("está vacío"), std::string::npos);
    EXPECT_NE(errorOf([&] { c->GetOrder(); }).find("«1.5» no es un número entero"), std::string::npos);
    EXPECT_NE(errorOf([&] { c->GetColor(); }).find("«Color»"), std::string::npos);
}

TEST_F(ReportCategoriesTest, WritingFieldsAndAddingCategories) {
    IXMLRptCategoriesType set = LoadReportCategories(write("<RptCategories><Category><ID>B</ID></Category></RptCategories>"));
    IXMLCategoryType added = set->Add();
    added->SetID("C");
    added->SetOrder(-4);
    // Add appends and Insert(0) puts the new item in front, so B, C becomes A, B, C and the order
    // -4 ends up at index 2.
    IXMLCategoryType inserted = set->Insert(0);
    inserted->SetID("A");
    inserted->SetDescription("Primera");
    // The second call must replace the text, not append to it, and the ampersand must read back as
    // a plain character.
    inserted->SetDescription("Primera & única");
    inserted->SetIcon("a.png");
    inserted->SetColor("clLime");
    ASSERT_EQ(set->GetCount(), 3);
    EXPECT_EQ(set->GetCategory(0)->GetID(), "A");
    EXPECT_EQ(set->GetCategory(0)->GetDescription(), "Primera & única");
    EXPECT_EQ(set->GetCategory(1)->GetID(), "B");
    EXPECT_EQ(set->GetCategory(2)->GetOrder(), -4);
}

TEST(StringToColorTest, NamesAndNumbers) {
    // Names ignore case, and numbers may be decimal, negative, or hexadecimal with $ or 0x. Red is
    // 0x0000FF because TColor keeps red in the lowest byte.
    const std::vector<std::pair<std::string, TColor>> cases = {
        {"clRed", 0x0000FF},          {"CLRED", 0x0000FF},           {"clMoneyGreen", 0xC0DCC0},
        {"clBtnFace", clBtnFace},     {"clNone", clNone},            {"255", 255},
        {"$00FF00", 0x00FF00},        {"0x10", 16},                  {"-1", -1},
    };
    for (const auto &[text, value] : cases) EXPECT_EQ(StringToColor(text), value) << text;
}

TEST(StringToColorTest, AnythingElseIsAClearError) {
    // Covers an unknown name with the cl prefix, empty text, a plain word, and a number with
    // trailing letters, which must not be read as 12.
    for (const std::string text : {"clPurpura", "", "rojo", "12px"}) {
        try {
            StringToColor(text);
            ADD_FAILURE() << text << " was taken for a colour";
        } catch (const ECategoriesError &e) {
            EXPECT_EQ(std::string(e.what()), "«" + text + "» no es un color válido");
        }
    }
}
