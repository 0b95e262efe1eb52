#pragma once
// The five document properties the report browser sorts, filters and captions
// by, read without opening the report in its application:
//
//   ReadSummaryProperties  OLE compound files (".rpt", ".xls"): the
//                          SummaryInformation property set
//   ReadCoreProperties     OOXML packages (".xlsx", ".xlsm"): docProps/core.xml
//   ReadLayoutProperties   our own layouts (".zrl"): the [Report] settings
//
// Each fills the caller's list with "Title=", "Subject=", "Author=",
// "Comments=" and "KeyWords=" lines, in that order, and throws
// EDocumentProperties when the file cannot be read.
#include <stdexcept>
#include <string>
#include <vector>

class EDocumentProperties : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Name=value" lines.
using TPropertyList = std::vector<std::string>;

// The value of the first line whose name matches without regard to case; empty when none.
std::string PropertyValue(const TPropertyList &list, const std::string &name);

// Opens the file as an OLE compound document; only once it is open is the
// list emptied. Without a SummaryInformation stream the list stays empty.
// Properties 2, 3, 4, 6 and 5 (title, subject, author, comments, keywords):
// narrow strings in the set's code page and wide strings become UTF-8; an
// absent, empty or null property is empty; any other type fails.
void ReadSummaryProperties(const std::string &path, TPropertyList &list);

// Empties the list, then reads docProps/core.xml of the package and cuts each
// value out of the text as it stands: what lies between the first start tag
// ("<dc:title>", …) and the first end tag, both found without regard to case.
// No XML is parsed: entities stay escaped, and a start tag with attributes is
// not found.
void ReadCoreProperties(const std::string &path, TPropertyList &list);

// Empties the list, then reads the layout (which must be a valid one) and
// takes Title, Subject, Author, Comments and Keywords of its [Report] section.
void ReadLayoutProperties(const std::string &path, TPropertyList &list);
