/*
 * Turns a text layout, query rows and parameter values into slips, and draws those slips on a
 * printer, into a PDF or onto an image. Data moves one way: RunQuery fetches the rows, BuildSlip
 * expands header, detail and footer lines into text already fitted to the column grid, and
 * PaintSlip puts that text on a painter. The layout is loaded on first use through Layout() and
 * then kept, together with the parameter values, until the report name changes. Page height and
 * drawing both take their measures from geometry(), so a page sized by SlipHeightMm matches what
 * PaintSlip draws on it.
 */
#include "reports/ReportEngine.h"
#include "framework/StrUtils.h"

#include "db/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/MessageHook.h"
#include "reports/ReportPreview.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// Text is kept as UTF-8 in std::string and becomes QString wherever characters are counted or
// drawn; widths measured on the bytes would count an accented letter twice.
QString q(const std::string &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string s(const QString &q) { return q.toUtf8().toStdString(); }

// Fonts and painting need a QGuiApplication. The cast also gives null when there is no application
// object or just a QCoreApplication, so both cases end in an exception the caller can show.
void requireGui() {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw EReportError("El motor de informes necesita la aplicación gráfica en marcha.");
}

// Font geometry in millimetres, from the font's design metrics.
struct Geometry {
    double charMm = 0;    // column width
    double emMm = 0;      // font size
    double lineMm = 0;    // line height
    double ascentMm = 0;  // top of the line to the baseline
};

// The style hint and fixed pitch steer Qt to another monospaced font when the family is not
// installed. Hinting and kerning are turned off because both can shift advances away from the even
// column width that geometry() works out.
QFont baseFont(const TReportLayout &layout) {
    QFont f(q(layout.FontFamily));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// Works backwards from the paper: the columns must fill the width between the margins, and the
// font size follows from that. With 80 mm paper, 4 mm margins and 48 columns, a column is 72 / 48
// = 1.5 mm; if an M is 0.6 of the font size wide, the font is 1.5 / 0.6 = 2.5 mm. Columns must not
// be zero.
Geometry geometry(const TReportLayout &layout) {
    QFont f = baseFont(layout);
    constexpr double ref = 1000.0;
    // Measuring at 1000 pixels gives proportions with little rounding; dividing by ref turns them
    // into fractions of the font size.
    f.setPixelSize(static_cast<int>(ref));
    QFontMetricsF fm(f);
    const double advance = fm.horizontalAdvance(QChar('M')) / ref;
    Geometry g;
    g.charMm = (layout.PaperWidthMm - 2 * layout.MarginMm) / layout.Columns;
    // The 0.6 stands in when the font reports no advance, which avoids a division by zero.
    g.emMm = g.charMm / (advance > 0 ? advance : 0.6);
    g.lineMm = g.emMm * fm.lineSpacing() / ref;
    g.ascentMm = g.emMm * fm.ascent() / ref;
    return g;
}

// ExactMatch keeps the given height; a fuzzy match could swap it for a standard paper size of
// nearly the same measures.
QPageSize pageSize(const TReportLayout &layout, double heightMm, const std::string &title) {
    return QPageSize(QSizeF(layout.PaperWidthMm, heightMm), QPageSize::Millimeter, q(title), QPageSize::ExactMatch);
}

// Without a title in the layout, the file name without folder and extension serves:
// "/x/PlatoListo.zrl" gives "PlatoListo".
std::string titleOf(const TReportLayout &layout, const std::string &path) {
    if (!layout.Title.empty()) return layout.Title;
    return std::filesystem::path(path).stem().string();
}

// Decides whether a column counts as present in a line's conditions. Null, a zero number, text
// made of blanks alone and an empty blob do not count; a date does, whatever its value.
bool isSet(const db::Value &v) {
    switch (v.type()) {
    case db::Value::Type::Null: return false;
    case db::Value::Type::Int:
    case db::Value::Type::Int64:
    case db::Value::Type::Double: return v.toDouble() != 0.0;
    case db::Value::Type::Text: {
        const std::string t = v.toString();
        // The cast to unsigned char is required: isspace is undefined for negative values, which
        // the bytes of accented UTF-8 letters can be where char is signed.
        return std::any_of(t.begin(), t.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
    }
    case db::Value::Type::DateTime: return true;
    case db::Value::Type::Blob: return !v.toBytes().empty();
    }
    return false;
}

// Null and blobs print as empty text, and text ignores the format. Numbers without a format are
// written plainly, while a format brings in the layout's separators; whole numbers then pass
// through double.
std::string valueText(const db::Value &v, const std::string &format, const TReportLayout &layout) {
    switch (v.type()) {
    case db::Value::Type::Null: return "";
    case db::Value::Type::Int:
    case db::Value::Type::Int64:
        return format.empty() ? std::to_string(v.toInt64())
                              : reportformat::FormatNumber(static_cast<double>(v.toInt64()), format,
                                                           layout.DecimalSeparator, layout.ThousandSeparator);
    case db::Value::Type::Double:
        return format.empty() ? reportformat::PlainNumber(v.toDouble(), layout.DecimalSeparator)
                              : reportformat::FormatNumber(v.toDouble(), format, layout.DecimalSeparator,
                                                           layout.ThousandSeparator);
    case db::Value::Type::Text: return v.toString();
    case db::Value::Type::DateTime: {
        const db::DateTime d = v.toDateTime();
        if (!format.empty()) return d.format(format);
        // With no format, a time of exactly midnight is taken as a date alone, so the hours are
        // left out.
        return d.format(d.timeOfDay() == 0.0 ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn:ss");
    }
    case db::Value::Type::Blob: return "";
    }
    return "";
}

// Breaks a line at blanks to fit the columns; a word longer than a line is
// cut. Continuation lines keep the first line's indentation when it leaves room.
std::vector<QString> wrap(const QString &text, int cols) {
    std::vector<QString> out;
    if (text.size() <= cols) {
        out.push_back(text);
        return out;
    }
    int indent = 0;
    while (indent < text.size() && text[indent] == ' ') ++indent;
    // An indentation over half the line is dropped on continuation lines. This leaves them at
    // least half the columns, so each turn of the loop consumes text as long as cols is 1 or more.
    if (indent > cols / 2) indent = 0;
    QString rest = text;
    bool first = true;
    while (!rest.isEmpty()) {
        const int room = first ? cols : cols - indent;
        // The first piece still carries its own leading blanks inside the text, so only later
        // pieces get them added, and their room shrinks by the same amount.
        const QString lead = first ? QString() : QString(indent, ' ');
        if (rest.size() <= room) {
            out.push_back(lead + rest);
            break;
        }
        // The search starts at index room, one past the last character that fits, so a word ending
        // exactly at the edge stays whole. With 10 columns, "uno dos tres cuatro" has a blank at 7
        // and the next at 12: the first piece is "uno dos" and the rest starts at "tres".
        int cut = rest.lastIndexOf(' ', room);
        // A blank within the first line's indentation is no break either: cutting there would put
        // out an empty line and move the whole word down.
        if (cut <= (first ? indent : 0)) cut = room;  // no blank to break at
        out.push_back(lead + rest.left(cut));
        rest = rest.mid(cut);
        while (rest.startsWith(' ')) rest.remove(0, 1);
        first = false;
    }
    return out;
}

// Left alignment keeps the leading blanks the layout wrote; centre and right discard them and
// compute their own. For a 9-character text in 32 columns, 23 are free: centre pads 11, right pads
// 23. Text wider than the grid gets no padding.
QString placed(QString text, TLayoutLine::Align align, int cols) {
    while (text.endsWith(' ')) text.chop(1);
    if (align == TLayoutLine::Align::Left) return text;
    QString core = text.trimmed();
    const int free = std::max(0, cols - static_cast<int>(core.size()));
    const int pad = align == TLayoutLine::Align::Center ? free / 2 : free;
    return QString(pad, ' ') + core;
}

}  // namespace

// When two columns share a name, the first one is found.
int TReportData::columnIndex(const std::string &name) const {
    const std::string u = UpperCase(name);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (UpperCase(columns[i]) == u) return static_cast<int>(i);
    return -1;
}

TReportEngine::TReportEngine() = default;
TReportEngine::~TReportEngine() = default;

// Values belong to the parameters a layout declares, so a new path drops both. Setting the same
// path again keeps them, and a layout already loaded is not read again.
void TReportEngine::SetReportName(const std::string &path) {
    if (path != reportName_) {
        layout_.reset();
        params_.clear();
    }
    reportName_ = path;
}

// The error_code overload makes a file system failure come out as false instead of an exception.
bool TReportEngine::ReportExists() const {
    std::error_code ec;
    return !reportName_.empty() && std::filesystem::is_regular_file(reportName_, ec);
}

// The reference points into layout_ and stops being valid when SetReportName changes the path. If
// loading throws, layout_ stays empty and the next call tries again.
const TReportLayout &TReportEngine::Layout() {
    if (!layout_) {
        if (reportName_.empty()) throw EReportError("No se ha indicado ningún formato de informe.");
        layout_ = std::make_unique<TReportLayout>(TReportLayout::LoadFromFile(reportName_));
    }
    return *layout_;
}

std::vector<std::string> TReportEngine::ParamNames() {
    std::vector<std::string> names;
    for (const auto &p : Layout().Parameters) names.push_back(p.name);
    return names;
}

void TReportEngine::SetParam(const std::string &name, const std::string &value) {
    const TLayoutParameter *p = Layout().FindParameter(name);
    if (!p) throw EReportError("El formato de informe «" + reportName_ + "» no tiene el parámetro «" + name + "».");
    // The key is upper case for lookups, while the name is stored as the layout spells it.
    params_[UpperCase(name)] = {p->name, value};
}

std::optional<std::string> TReportEngine::Param(const std::string &name) const {
    auto it = params_.find(UpperCase(name));
    if (it == params_.end()) return std::nullopt;
    return it->second.second;
}

// A value that was set wins over the layout's default, even when it is empty; an error is raised
// only when neither exists.
std::string TReportEngine::ParamValue(const std::string &name) {
    if (auto v = Param(name)) return *v;
    const TLayoutParameter *p = Layout().FindParameter(name);
    if (p && p->defaultValue) return *p->defaultValue;
    throw EReportError("Falta el valor del parámetro «" + (p ? p->name : name) + "» del formato de informe «" +
                       reportName_ + "».");
}

TReportData TReportEngine::RunQuery() {
    const TReportLayout &layout = Layout();
    TReportData data;
    // A layout may have no query and print only fixed text, parameters and built-in fields; no
    // connection is needed then.
    if (layout.Query.empty()) return data;

    db::Transaction *tr = tr_;
    // Declared outside the try block so that it outlives the query, which runs on it.
    std::unique_ptr<db::Transaction> own;
    if (!tr) {
        if (!db_)
            throw EReportError("El formato de informe «" + reportName_ +
                               "» lee datos y no se le ha dado ninguna conexión a la base de datos.");
        db::TransactionOptions options;
        options.readOnly = true;
        own = std::make_unique<db::Transaction>(*db_, options);
        tr = own.get();
    }
    try {
        db::Query query(*tr);
        query.sql().setText(layout.Query);
        for (const std::string &name : query.paramNames()) {
            // Checked before ParamValue so that an undeclared name is reported as such and not as
            // a missing value.
            if (!layout.FindParameter(name))
                throw EReportError("La consulta del formato de informe «" + reportName_ + "» usa el parámetro «:" +
                                   name + "», que no está declarado en [Parameters].");
            query.param(name).setString(ParamValue(name));
        }
        query.open();
        data.columns = query.fieldNames();
        for (query.first(); !query.eof(); query.next()) {
            std::vector<db::Value> row;
            row.reserve(data.columns.size());
            for (int i = 0; i < query.fieldCount(); ++i) row.push_back(query.field(i).value());
            data.rows.push_back(std::move(row));
        }
        query.close();
        // Only the transaction opened here is ended here; the caller's stays open with whatever it
        // has pending.
        if (own) own->commit();
    } catch (const db::Error &e) {
        // A connection lost is the caller's to tell as such (an outage, not a layout's fault).
        if (e.connectionLost()) throw;
        throw EReportError("Error en la consulta del formato de informe «" + reportName_ + "»:\n" + e.what());
    }
    return data;
}

// Expands the layout for one copy. The data and the moment come from outside, so that Print can
// build several copies from one query run, differing only where the copy number is used.
TSlip TReportEngine::BuildSlip(const TReportData &data, int copy, const db::DateTime &now) {
    const TReportLayout &layout = Layout();
    TSlip slip;

    auto lookup = [&](const std::string &name, const std::vector<db::Value> *row, int sourceLine) -> db::Value {
        // The name is checked before the row, so an unknown column in a header or footer line is
        // an error even when the query gave no rows. A known column without a row reads as null.
        const int i = data.columnIndex(name);
        if (i < 0)
            throw EReportError("El campo «" + name + "» de la línea " + std::to_string(sourceLine) +
                               " del formato de informe «" + reportName_ + "» no es una columna de su consulta.");
        return row ? (*row)[static_cast<std::size_t>(i)] : db::Value();
    };
    auto builtin = [&](const std::string &name, const std::string &format) -> std::string {
        if (name == "NOW") return valueText(db::Value(now), format, layout);
        if (name == "COPY") return valueText(db::Value(copy), format, layout);
        if (name == "COPIES") return valueText(db::Value(Copies), format, layout);
        return titleOf(layout, reportName_);
    };
    // A condition starting with ':' tests a parameter, with '@' a built-in, and otherwise a
    // column. The first two hold for any text that is not empty, so a parameter "0" holds while a
    // column with 0 does not. A tested parameter must have a value or a default, or ParamValue
    // throws.
    auto conditionHolds = [&](const std::string &name, const std::vector<db::Value> *row, int sourceLine) {
        if (name[0] == ':') return !ParamValue(name.substr(1)).empty();
        if (name[0] == '@') return !builtin(UpperCase(name.substr(1)), "").empty();
        return isSet(lookup(name, row, sourceLine));
    };

    // Every ifFields condition must hold and no ifNotFields one may. They are tested before the
    // pieces are read, so a line left out does not demand values for the parameters it would
    // print.
    auto addLine = [&](const TLayoutLine &line, const std::vector<db::Value> *row) {
        for (const auto &f : line.ifFields)
            if (!conditionHolds(f, row, line.sourceLine)) return;
        for (const auto &f : line.ifNotFields)
            if (conditionHolds(f, row, line.sourceLine)) return;
        QString text;
        for (const auto &piece : line.pieces) {
            if (!piece.field) {
                text += q(piece.text);
                continue;
            }
            const TLayoutField &f = *piece.field;
            std::string value;
            switch (f.kind) {
            case TLayoutField::Kind::Column: value = valueText(lookup(f.name, row, line.sourceLine), f.format, layout); break;
            case TLayoutField::Kind::Parameter: value = ParamValue(f.name); break;
            case TLayoutField::Kind::Builtin: value = builtin(f.name, f.format); break;
            }
            QString v = q(value);
            // Line breaks inside a value become blanks so that one field cannot split the printed
            // line.
            v.replace('\r', ' ');
            v.replace('\n', ' ');
            if (f.width > 0) {
                // A width is exact: longer values lose their end and shorter ones are padded,
                // which keeps the following pieces in their columns. Centring puts the odd blank
                // on the right: 5 free gives 2 before and 3 after.
                if (v.size() > f.width) v.truncate(f.width);
                const int free = f.width - static_cast<int>(v.size());
                if (f.align == '>') v = QString(free, ' ') + v;
                else if (f.align == '^') v = QString(free / 2, ' ') + v + QString(free - free / 2, ' ');
                else v += QString(free, ' ');
            }
            text += v;
        }
        text.replace('\t', ' ');  // a tab has no place on the column grid
        // Large text is twice as wide, so half as many characters fit: 24 when the layout has 48
        // columns. The minimum of 1 keeps wrap from getting no room at all.
        const int cols = line.large ? std::max(1, layout.Columns / 2) : layout.Columns;
        std::vector<QString> parts;
        if (line.cut) parts.push_back(text.left(cols));
        else parts = wrap(text, cols);
        for (const QString &part : parts) slip.push_back({s(placed(part, line.align, cols)), line.bold, line.large});
    };

    // Header lines read the first row and footer lines the last, so a total shown in the footer
    // must already be in the last row. With no rows, both print with empty columns and no detail
    // line appears.
    const std::vector<db::Value> *first = data.rows.empty() ? nullptr : &data.rows.front();
    const std::vector<db::Value> *last = data.rows.empty() ? nullptr : &data.rows.back();
    for (const auto &line : layout.Header) addLine(line, first);
    for (const auto &row : data.rows)
        for (const auto &line : layout.Detail) addLine(line, &row);
    for (const auto &line : layout.Footer) addLine(line, last);
    return slip;
}

TSlip TReportEngine::Render(int copy) {
    TReportData data = RunQuery();
    return BuildSlip(data, copy, db::DateTime::now());
}

// Adds up the same line steps that PaintSlip takes, so the two must change together. An empty slip
// still gets the height of one line, which keeps the page from having no height when the margins
// are zero.
double TReportEngine::SlipHeightMm(const TSlip &slip) {
    const TReportLayout &layout = Layout();
    const Geometry g = geometry(layout);
    double h = 2 * layout.MarginMm;
    for (const auto &line : slip) h += g.lineMm * (line.large ? 2 : 1);
    return std::max(h, 2 * layout.MarginMm + g.lineMm);
}

void TReportEngine::PaintSlip(QPainter &painter, const TSlip &slip) {
    const TReportLayout &layout = Layout();
    const Geometry g = geometry(layout);
    QPaintDevice *device = painter.device();
    // Millimetres become device pixels through the device's own resolution, separately for each
    // axis, so the same code serves the printer, the PDF and the image.
    const double pxX = device->logicalDpiX() / 25.4, pxY = device->logicalDpiY() / 25.4;
    painter.setPen(Qt::black);
    double y = layout.MarginMm;
    for (const auto &line : slip) {
        const double scale = line.large ? 2.0 : 1.0;
        QFont f = baseFont(layout);
        // The font size goes from millimetres to points, 72 to the inch: 2.5 mm is about 7.09
        // points.
        f.setPointSizeF(g.emMm * scale / 25.4 * 72.0);
        f.setBold(line.bold);
        // Keep every glyph on the column grid whatever the device's rounding.
        const double target = g.charMm * scale * pxX;
        // Measured on the target device after size and bold are set, since both change the
        // advance. The difference is added to each character: a column of 11.99 pixels with an M
        // of 12 gets a spacing of -0.01.
        const double actual = QFontMetricsF(f, device).horizontalAdvance(QChar('M'));
        f.setLetterSpacing(QFont::AbsoluteSpacing, target - actual);
        painter.setFont(f);
        if (!line.text.empty())
            painter.drawText(QPointF(layout.MarginMm * pxX, (y + g.ascentMm * scale) * pxY), q(line.text));
        // The step is taken for empty lines too, so they leave their blank space on the paper.
        y += g.lineMm * scale;
    }
}

QImage TReportEngine::RenderImage(double dpi, int copy) {
    requireGui();
    const TSlip slip = Render(copy);
    const TReportLayout &layout = Layout();
    const double pxPerMm = dpi / 25.4;
    // Adding 0.5 before the cast rounds to the nearest pixel: 80 mm at 203 dpi is 639.4, which
    // gives 639.
    QImage image(static_cast<int>(layout.PaperWidthMm * pxPerMm + 0.5),
                 static_cast<int>(SlipHeightMm(slip) * pxPerMm + 0.5), QImage::Format_RGB32);
    // PaintSlip takes its scale from the image's resolution, so this must be set before painting,
    // or the text would not match the size computed above. 203 dpi is 7992 dots per metre.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintSlip(painter, slip);
    return image;
}

void TReportEngine::Print() {
    // Reset first, so that a Print that throws leaves a count of 0 and not that of an earlier run.
    pagesPrinted_ = 0;
    requireGui();
    if (Copies < 1 || Copies > 999)
        throw EReportError("Número de copias no válido: " + std::to_string(Copies) + ".");
    const TReportLayout &layout = Layout();
    const TReportData data = RunQuery();
    // No rows is an error only for a layout that has a query.
    if (!layout.Query.empty() && data.rows.empty())
        throw EReportError("No hay datos que imprimir: la consulta del formato de informe «" + reportName_ +
                           "» no ha devuelto ninguna fila.");
    const db::DateTime now = db::DateTime::now();  // the same moment on every copy
    std::vector<TSlip> copies;
    // All slips are built before any output is opened, so a missing parameter or unknown column
    // stops the job before the first page.
    for (int i = 1; i <= Copies; ++i) copies.push_back(BuildSlip(data, i, now));
    if (OutputFile.empty()) PrintToPrinter(copies);
    else PrintToPdf(copies);
    pagesPrinted_ = Copies;
}

// Needs at least one copy, which Print ensures by its range check, because the first page is sized
// before painting begins.
void TReportEngine::PrintToPdf(const std::vector<TSlip> &copies) {
    const TReportLayout &layout = Layout();
    const std::string title = titleOf(layout, reportName_);
    QPdfWriter writer(q(OutputFile));
    writer.setResolution(600);
    writer.setTitle(q(title));
    writer.setCreator(QStringLiteral("Zeltora"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setPageSize(pageSize(layout, SlipHeightMm(copies.front()), title));
    QPainter painter;
    if (!painter.begin(&writer)) throw EReportError("No se puede escribir el fichero «" + OutputFile + "».");
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (i > 0) {
            // The size must change before newPage, which applies it to the page it opens; copies
            // can differ in height when a condition or a wrapped line depends on the copy number.
            writer.setPageSize(pageSize(layout, SlipHeightMm(copies[i]), title));
            writer.newPage();
        }
        PaintSlip(painter, copies[i]);
    }
    // Output may fail late, when the document is finished, so the result of end() is checked as
    // well as that of begin().
    if (!painter.end()) throw EReportError("No se puede escribir el fichero «" + OutputFile + "».");
}

void TReportEngine::PrintToPrinter(const std::vector<TSlip> &copies) {
    const TReportLayout &layout = Layout();
    const std::string title = titleOf(layout, reportName_);
    QString name = q(PrinterName);
    // A named printer must be among those installed; no other is used in its place.
    if (name.isEmpty()) {
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        if (def.isNull()) throw EReportError("No hay ninguna impresora instalada en el sistema.");
        name = def.printerName();
    } else if (!QPrinterInfo::availablePrinterNames().contains(name)) {
        throw EReportError("La impresora «" + PrinterName + "» no está instalada en el sistema.");
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    printer.setDocName(q(title));
    // Full page puts the painter's origin at the corner of the paper, as PaintSlip expects, since
    // it adds the layout's margin itself.
    printer.setFullPage(true);
    // The copies are already separate pages in this job; a higher count here would multiply them.
    printer.setCopyCount(1);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setPageSize(pageSize(layout, SlipHeightMm(copies.front()), title));
    QPainter painter;
    if (!painter.begin(&printer)) throw EReportError("No se puede imprimir en la impresora «" + s(name) + "».");
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (i > 0) {
            printer.setPageSize(pageSize(layout, SlipHeightMm(copies[i]), title));
            printer.newPage();
        }
        PaintSlip(painter, copies[i]);
    }
    if (!painter.end()) throw EReportError("No se puede imprimir en la impresora «" + s(name) + "».");
}

QWidget *TReportEngine::Preview(QWidget *parent) {
    requireGui();
    // Ask for what the layout needs and nobody gave, as a report viewer does.
    for (const auto &p : Layout().Parameters) {
        // Only parameters with neither a value nor a default are asked for. Answers are stored in
        // this engine, so those given before a cancelled question remain set, and a cancel returns
        // null without opening a window.
        if (Param(p.name) || p.defaultValue) continue;
        framework::InputRequest request;
        request.caption = titleOf(Layout(), reportName_);
        request.prompt = "Valor de " + p.name + ":";
        auto answer = framework::messageHook().inputBox(request);
        if (!answer) return nullptr;
        SetParam(p.name, *answer);
    }
    // The window gets an engine of its own, with copies of the layout and the values, so later
    // changes to this one do not reach it. The transaction and the database are passed as plain
    // pointers and must stay alive while the window's engine may use them.
    auto engine = std::make_unique<TReportEngine>();
    engine->tr_ = tr_;
    engine->db_ = db_;
    engine->reportName_ = reportName_;
    engine->layout_ = std::make_unique<TReportLayout>(Layout());
    engine->params_ = params_;
    engine->PrinterName = PrinterName;
    engine->Copies = Copies;
    engine->PreviewState = PreviewState;
    auto *window = new TReportPreview(std::move(engine), parent);  // refreshes; throws on error
    if (PreviewState == WindowState::Maximized) window->showMaximized();
    else window->show();
    return window;
}
