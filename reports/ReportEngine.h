#pragma once
// Our report engine: opens a layout (".zrl", see ReportLayout.h) by path,
// takes named text parameters, runs the layout's query on the caller's
// connection and draws the slip with QPainter on a printer (CUPS, through
// QPrinter) or into a PDF file. Each copy is one page of the paper's width and
// of the slip's own height, as a roll printer cuts it.
//
//   TReportEngine engine;
//   engine.SetTransaction(&businessTransaction);   // or SetDatabase(&db)
//   engine.SetReportName("/…/PlatoListo.zrl");     // only stores the path
//   engine.SetParam("pIdLin", "1234");
//   engine.PrinterName = "Cocina";                 // or engine.OutputFile = "/tmp/slip.pdf"
//   engine.Copies = 2;
//   engine.Print();                                // throws EReportError
//
// Everything runs on the GUI thread and needs a QGuiApplication.
#include "db/Value.h"
#include "reports/ReportLayout.h"

#include <QImage>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QWidget;

namespace db {
class Database;
class Transaction;
}  // namespace db

// One printed line, already placed in the line's grid of columns.
struct TSlipLine {
    std::string text;  // UTF-8; leading spaces place it, no trailing spaces
    bool bold = false;
    bool large = false;
};
using TSlip = std::vector<TSlipLine>;

// The rows the layout's query returned.
struct TReportData {
    std::vector<std::string> columns;
    std::vector<std::vector<db::Value>> rows;
    int columnIndex(const std::string &name) const;  // without regard to case; -1 when absent
};

class TReportEngine {
public:
    TReportEngine();
    ~TReportEngine();
    TReportEngine(const TReportEngine &) = delete;
    TReportEngine &operator=(const TReportEngine &) = delete;

    // Where the query runs: the caller's transaction (used as it is, never
    // committed) or, when none is set, a read-only transaction of its own on
    // the given connection.
    void SetTransaction(db::Transaction *tr) { tr_ = tr; }
    void SetDatabase(db::Database *database) { db_ = database; }

    // Stores the path; the layout is read at the first use. Changing it
    // forgets the parameter values.
    void SetReportName(const std::string &path);
    const std::string &ReportName() const { return reportName_; }
    bool ReportExists() const;  // whether a file is at ReportName
    // The layout, read now when not read yet; throws EReportError.
    const TReportLayout &Layout();

    // Parameters by name, without regard to case. SetParam throws
    // EReportError when the layout declares no such parameter.
    std::vector<std::string> ParamNames();
    void SetParam(const std::string &name, const std::string &value);
    std::optional<std::string> Param(const std::string &name) const;  // the value set, if any
    void ClearParams() { params_.clear(); }

    std::string PrinterName;  // empty: the system's default printer
    std::string OutputFile;   // not empty: a PDF file instead of a printer
    int Copies = 1;           // 1 to 999
    enum class WindowState { Normal, Maximized };
    WindowState PreviewState = WindowState::Normal;

    // Runs the query and prints every copy. Throws EReportError (layout,
    // missing parameter, no data, printer or file) with a message for the
    // user, and the db::Error of a connection lost as it is.
    void Print();
    // The slip of one copy (runs the query); for previews and checks.
    TSlip Render(int copy = 1);
    // One copy drawn on a white image at the given resolution.
    QImage RenderImage(double dpi = 203.0, int copy = 1);
    // Shows the report in a preview window (not modal, freed when closed),
    // asking through the message hook for parameters that have no value.
    // Returns the window; throws EReportError like Print.
    QWidget *Preview(QWidget *parent = nullptr);

    int PagesPrinted() const { return pagesPrinted_; }  // by the last Print

    // Page height of a slip in millimetres.
    double SlipHeightMm(const TSlip &slip);
    // Draws a slip whose page's top-left corner is at the painter's origin.
    void PaintSlip(QPainter &painter, const TSlip &slip);

private:
    TReportData RunQuery();
    TSlip BuildSlip(const TReportData &data, int copy, const db::DateTime &now);
    std::string ParamValue(const std::string &name);
    void PrintToPdf(const std::vector<TSlip> &copies);
    void PrintToPrinter(const std::vector<TSlip> &copies);

    db::Transaction *tr_ = nullptr;
    db::Database *db_ = nullptr;
    std::string reportName_;
    std::unique_ptr<TReportLayout> layout_;
    std::map<std::string, std::pair<std::string, std::string>> params_;  // upper name → (name, value)
    int pagesPrinted_ = 0;
};
