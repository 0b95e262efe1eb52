/*
 * Reads the categories file into a DOM document and gives typed access to it, and translates
 * colour texts into colour values. LoadReportCategories checks that the file parses and has the
 * right root, then returns a set whose items are thin wrappers around elements of that document.
 * Set and items share ownership of the document, so an item stays usable after its set is gone.
 * Nothing is cached from the elements: getters read the document and setters change it in memory.
 * An element's contents are checked when they are asked for, not at loading, and failures are
 * thrown as ECategoriesError.
 */
#include "reports/ReportCategories.h"

#include "framework/StrUtils.h"
#include "touch/BoundedXml.h"

#include <QFile>

#include <cstdint>

namespace {

// Tag names are matched letter for letter. Children of the root with a tag other than kItemTag are
// neither counted nor indexed.
constexpr const char *kRootTag = "RptCategories";
constexpr const char *kItemTag = "Category";

// The platform's colour-name table.
struct ColorName {
    const char *name;
    // Unsigned, because values such as 0xFF00000F do not fit a 32-bit int and would be a narrowing
    // error in the table.
    std::uint32_t value;
};
// Red is in the lowest byte and blue in the third: clRed is 0x0000FF and clBlue 0xFF0000.
const ColorName kColorNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
};

}  // namespace

// ---- TXMLCategoryType ------------------------------------------------------

TXMLCategoryType::TXMLCategoryType(std::shared_ptr<QDomDocument> document, QDomElement element)
    : document_(std::move(document)), element_(std::move(element)) {}

std::string TXMLCategoryType::read(const char *name) const {
    const QDomElement child = element_.firstChildElement(QString::fromLatin1(name));
    // Used in the messages to find the entry in the file; an element made by Add was never parsed
    // and reports -1.
    const int line = element_.lineNumber();
    if (child.isNull())
        throw ECategoriesError("La categoría de la línea " + std::to_string(line) + " no tiene el elemento «" + name +
                               "»");
    const QString text = child.text();
    // An element that is present but empty is refused like a missing one, so callers never get an
    // empty string.
    if (text.isEmpty())
        throw ECategoriesError("El elemento «" + std::string(name) + "» de la categoría de la línea " +
                               std::to_string(line) + " está vacío");
    return text.toStdString();
}

void TXMLCategoryType::write(const char *name, const std::string &value) {
    QDomElement child = element_.firstChildElement(QString::fromLatin1(name));
    // A missing element is created, and old contents are removed before the new text goes in, so
    // writing twice replaces the value instead of joining both. Writing an empty string leaves an
    // element that read refuses.
    if (child.isNull()) child = element_.appendChild(document_->createElement(QString::fromLatin1(name))).toElement();
    while (child.hasChildNodes()) child.removeChild(child.firstChild());
    child.appendChild(document_->createTextNode(QString::fromStdString(value)));
}

std::string TXMLCategoryType::GetID() const { return read("ID"); }
std::string TXMLCategoryType::GetDescription() const { return read("Description"); }
std::string TXMLCategoryType::GetIcon() const { return read("Icon"); }
std::string TXMLCategoryType::GetColor() const { return read("Color"); }

int TXMLCategoryType::GetOrder() const {
    const std::string text = read("Order");
    int value = 0;
    // Blanks and line breaks around the number are accepted, so " 3 " gives 3, while "3a" throws
    // with the entry's line.
    if (!TryStrToInt(Trim(text), value))
        throw ECategoriesError("«" + text + "» no es un número entero válido (elemento «Order» de la categoría de la línea " +
                               std::to_string(element_.lineNumber()) + ")");
    return value;
}

void TXMLCategoryType::SetID(const std::string &value) { write("ID", value); }
void TXMLCategoryType::SetDescription(const std::string &value) { write("Description", value); }
void TXMLCategoryType::SetOrder(int value) { write("Order", std::to_string(value)); }
void TXMLCategoryType::SetIcon(const std::string &value) { write("Icon", value); }
void TXMLCategoryType::SetColor(const std::string &value) { write("Color", value); }

// ---- TXMLRptCategoriesType -------------------------------------------------

TXMLRptCategoriesType::TXMLRptCategoriesType(std::shared_ptr<QDomDocument> document, QDomElement root)
    : document_(std::move(document)), root_(std::move(root)) {}

int TXMLRptCategoriesType::GetCount() const {
    int count = 0;
    // Walks the items at every call, so loops should fetch the count once, as findEntry does.
    for (QDomElement e = root_.firstChildElement(kItemTag); !e.isNull(); e = e.nextSiblingElement(kItemTag)) ++count;
    return count;
}

IXMLCategoryType TXMLRptCategoriesType::GetCategory(int index) const {
    // Continues from the item found last when the wanted index is not before it: after item 4,
    // item 6 is two steps away, while item 2 starts again from the first. A loop with rising
    // indexes thus walks the list once. The position is updated even though the method is const,
    // so calls on one set from several threads need a lock.
    const bool onward = index >= 0 && lastIndex_ >= 0 && lastIndex_ <= index;
    int i = onward ? lastIndex_ : 0;
    for (QDomElement e = onward ? last_ : root_.firstChildElement(kItemTag); !e.isNull() && index >= 0;
         e = e.nextSiblingElement(kItemTag), ++i)
        if (i == index) {
            lastIndex_ = i;
            last_ = e;
            return std::make_shared<TXMLCategoryType>(document_, e);
        }
    // Reached for a negative index, which never enters the loop, and for one past the end; the
    // remembered position is unchanged in both cases.
    throw ECategoriesError("Índice de categoría fuera de rango: " + std::to_string(index));
}

IXMLCategoryType TXMLRptCategoriesType::Add() {
    // Appending moves no existing item, so the remembered position stays valid. The new item has
    // no child elements, and its getters throw until the matching setters have run.
    QDomElement e = root_.appendChild(document_->createElement(kItemTag)).toElement();
    return std::make_shared<TXMLCategoryType>(document_, e);
}

IXMLCategoryType TXMLRptCategoriesType::Insert(int index) {
    lastIndex_ = -1;  // the items from index on move one place
    // Covers the empty set too, so below there is at least one item and the walk cannot run off
    // the end.
    if (index >= GetCount()) return Add();
    QDomElement before = root_.firstChildElement(kItemTag);
    // With items A and B, index 1 stops at B and gives A, new, B. A negative index takes no step
    // and inserts at the front.
    for (int i = 0; i < index; ++i) before = before.nextSiblingElement(kItemTag);
    QDomElement e = root_.insertBefore(document_->createElement(kItemTag), before).toElement();
    return std::make_shared<TXMLCategoryType>(document_, e);
}

// ---- loading -----------------------------------------------------------------

IXMLRptCategoriesType LoadReportCategories(const std::string &path) {
    QFile file(QString::fromStdString(path));
    if (!file.exists()) throw ECategoriesError("Fichero de categorías " + path + " no existente");
    if (!file.open(QIODevice::ReadOnly))
        throw ECategoriesError("No se puede leer el fichero de categorías " + path + ": " +
                               file.errorString().toStdString());
    // Shared, because the returned set and every item taken from it keep the document alive.
    auto document = std::make_shared<QDomDocument>();
    XmlReadError error;
    if (!SetBoundedXmlContent(*document, ReadBoundedXmlText(file), true, error))
        throw ECategoriesError("El fichero de categorías " + path + " no es XML válido (línea " +
                               std::to_string(error.line) + ", columna " + std::to_string(error.column) +
                               "): " + error.message.toStdString());
    QDomElement root = document->documentElement();
    // A root with the right name but inside a namespace is refused as well.
    if (root.tagName() != QLatin1String(kRootTag) || !root.namespaceURI().isEmpty())
        throw ECategoriesError("El fichero de categorías " + path + " no empieza por el elemento «" + kRootTag +
                               "» sino por «" + root.tagName().toStdString() + "»");
    return std::make_shared<TXMLRptCategoriesType>(document, root);
}

TColor StringToColor(const std::string &text) {
    for (const ColorName &c : kColorNames)
        if (SameText(text, c.name)) return static_cast<TColor>(c.value);
    int value = 0;
    if (TryStrToInt(text, value)) return value;
    // GetReports catches this and gives the category the default colour.
    throw ECategoriesError("«" + text + "» no es un color válido");
}
