#pragma once
// XML files the program reads whole into a document (the window-layout file,
// the report categories). Their text is bounded in length and in the nesting
// of its elements before any document is built: the document is built and
// written back recursively, and a deeply nested file would freeze the reader
// for many seconds or overflow the stack. A file past a bound is damaged.
#include <QByteArray>
#include <QString>

class QDomDocument;
class QIODevice;

constexpr qint64 kXmlMaxBytes = 256 * 1024;
constexpr int kXmlMaxDepth = 32;

struct XmlReadError {
    QString message;
    int line = 0, column = 0;  // 0 where no place applies (a file too long)
};

// At most kXmlMaxBytes + 1 bytes of the device: enough to tell a file too long.
QByteArray ReadBoundedXmlText(QIODevice &device);

// Builds the document from the text. False, with the document empty and the
// reason in error, when the text is longer than kXmlMaxBytes, nests elements
// deeper than kXmlMaxDepth or is not well formed.
bool SetBoundedXmlContent(QDomDocument &doc, const QByteArray &text, bool namespaceProcessing, XmlReadError &error);
