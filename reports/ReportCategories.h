#pragma once
// The report categories file ("categorias.xml" in the report folder): turns
// the Subject of report files into presentable categories for the report
// browser.
//
//   <RptCategories>
//     <Category>
//       <ID>VENTAS</ID>                 the Subject it decorates (exact, with case)
//       <Description>Ventas</Description>  button caption
//       <Order>1</Order>                sort position, ascending
//       <Icon>ventas.png</Icon>         picture in the program's "Informes" folder
//       <Color>clRed</Color>            button colour: a colour name or a number
//     </Category>
//   </RptCategories>
//
// A loaded set is shared: the document lives while the root or any item is held.
#include "framework/Color.h"

#include <QDomDocument>
#include <QDomElement>

#include <memory>
#include <stdexcept>
#include <string>

class ECategoriesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One "Category" element. The reads throw ECategoriesError when the child
// element is missing or empty, or (Order) not a whole number.
class TXMLCategoryType {
public:
    TXMLCategoryType(std::shared_ptr<QDomDocument> document, QDomElement element);

    std::string GetID() const;
    std::string GetDescription() const;
    int GetOrder() const;
    std::string GetIcon() const;
    std::string GetColor() const;
    void SetID(const std::string &value);
    void SetDescription(const std::string &value);
    void SetOrder(int value);
    void SetIcon(const std::string &value);
    void SetColor(const std::string &value);

private:
    std::string read(const char *name) const;
    void write(const char *name, const std::string &value);
    std::shared_ptr<QDomDocument> document_;
    QDomElement element_;
};
using IXMLCategoryType = std::shared_ptr<TXMLCategoryType>;

// The root element "RptCategories": its "Category" children in file order.
class TXMLRptCategoriesType {
public:
    TXMLRptCategoriesType(std::shared_ptr<QDomDocument> document, QDomElement root);

    int GetCount() const;
    IXMLCategoryType GetCategory(int index) const;  // 0-based; throws out of range
    IXMLCategoryType Add();                          // a new "Category" at the end
    IXMLCategoryType Insert(int index);              // a new "Category" before the one at index

private:
    std::shared_ptr<QDomDocument> document_;
    QDomElement root_;
    // The item reached last: the browser reads them in order, one step each.
    mutable int lastIndex_ = -1;
    mutable QDomElement last_;
};
using IXMLRptCategoriesType = std::shared_ptr<TXMLRptCategoriesType>;

// Loads the file; throws ECategoriesError for a missing or unreadable file,
// XML that is not well formed (with line and column) and a root element other
// than "RptCategories".
IXMLRptCategoriesType LoadReportCategories(const std::string &path);

// The platform's colour text: a colour name ("clRed", "clBtnFace", any letter
// case) or a whole number (decimal, or hexadecimal after "$" or "0x") in
// 0x00BBGGRR form. Throws ECategoriesError for anything else.
TColor StringToColor(const std::string &text);
