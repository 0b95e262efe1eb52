#include "touch/BoundedXml.h"

#include <QDomDocument>
#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>

QByteArray ReadBoundedXmlText(QIODevice &device) {
    // The buffer is as large as asked for: a file's size avoids the whole bound for a small file.
    qint64 want = kXmlMaxBytes + 1;
    if (!device.isSequential())
        want = std::min(want, std::max<qint64>(0, device.size() - device.pos()) + 1);
    return device.read(want);
}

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
