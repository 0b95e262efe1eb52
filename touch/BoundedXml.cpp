#include "touch/BoundedXml.h"

#include <QDomDocument>
#include <QIODevice>
#include <QXmlStreamReader>

QByteArray ReadBoundedXmlText(QIODevice &device) { return device.read(kXmlMaxBytes + 1); }

bool SetBoundedXmlContent(QDomDocument &doc, const QByteArray &text, bool namespaceProcessing, XmlReadError &error) {
    doc.clear();
    error = {};
    if (text.size() > kXmlMaxBytes) {
        error.message = QStringLiteral("el fichero ocupa más de %1 KB").arg(kXmlMaxBytes / 1024);
        return false;
    }
    // A streaming pass first: it keeps no tree, so a refused file costs only
    // the elements read up to the bound.
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(namespaceProcessing);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kXmlMaxDepth) {
            error = {QStringLiteral("más de %1 niveles de elementos anidados").arg(kXmlMaxDepth),
                     static_cast<int>(reader.lineNumber()), static_cast<int>(reader.columnNumber())};
            return false;
        }
        if (token == QXmlStreamReader::EndElement) --depth;
    }
    if (reader.hasError()) {
        error = {reader.errorString(), static_cast<int>(reader.lineNumber()), static_cast<int>(reader.columnNumber())};
        return false;
    }
    if (!doc.setContent(text, namespaceProcessing, &error.message, &error.line, &error.column)) {
        doc.clear();
        return false;
    }
    return true;
}
