/*
 * Prints one slip per ready dish, each with a report engine of its own. PrintSelected copies the
 * line data out of the selected widgets and hands it to PrintLines, which picks the ready lines
 * and calls PrintReady for those with an id. Failures travel up as exceptions, while small scope
 * objects free the engine and clear the selection on every way out. The context supplies the
 * settings, the engine functions and the PDF folder.
 */
#include "monitor/window/ReadyDishPrinter.h"

#include "monitor/startup/ConfigMonitor.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/board/LineaComanda.h"
#include "monitor/startup/MonitorData.h"
#include "reports/ReportEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

TReadyDishPrintContext TReadyDishPrintContext::From(TMonitorData &data)
{
    TReadyDishPrintContext ctx;
    ctx.Settings = data.Settings.get();
    // The slips are printed aside, by a call that may outlive the module:
    // it makes its engines on what it took now.
    ctx.CreateEngine = [uses = data.ForAside()] { return TMonitorData::CreateReportEngine(uses); };
    ctx.FreeEngine = &TMonitorData::FreeReportEngine;
    // std::getenv answers null for a variable that is not set, which must not reach std::string;
    // PdfFolder then stays empty.
    if (const char *folder = std::getenv(kPdfFolderVariable)) ctx.PdfFolder = folder;
    return ctx;
}

namespace readydish {

namespace {

// A new file in the folder (made when missing), named by the line and the moment.
std::string PdfSlipFile(const std::string &folder, const TLineaComandaData &line)
{
    QDir().mkpath(QString::fromStdString(folder));
    const QString base = QStringLiteral("%1/plato-listo-%2-%3")
                             .arg(QString::fromStdString(folder))
                             .arg(line.IdLinComanda)
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString name = base + QStringLiteral(".pdf");
    // The time in the name only goes down to seconds, so a second slip of the same line within one
    // second would meet an existing file; it gets "-2" before the extension, the next "-3".
    for (int n = 2; QFileInfo::exists(name); ++n) name = base + QStringLiteral("-%1.pdf").arg(n);
    return name.toStdString();
}

}  // namespace

// Expects at least one dish. One gives the singular sentence; several are joined as «A», «B» in
// the plural one.
std::string NoSlipMessage(const std::vector<std::string> &dishes)
{
    std::string names;
    for (const std::string &d : dishes) names += (names.empty() ? "«" : ", «") + d + "»";
    return dishes.size() == 1
               ? "No se ha impreso " + names + ": el TPV envió este plato sin identificador de línea."
               : "No se han impreso " + names + ": el TPV envió estos platos sin identificador de línea.";
}

void PrintReady(const TLineaComandaData &line, const TReadyDishPrintContext &ctx)
{
    TReportEngine *engine = ctx.CreateEngine();
    // Gives the engine back when the function is left, also through the exceptions thrown below or
    // by the engine.
    struct Free {
        const TReadyDishPrintContext &ctx;
        TReportEngine *engine;
        ~Free() { ctx.FreeEngine(engine); }
    } free{ctx, engine};

    const std::string printer = ctx.Settings->GetImpresoraSistema();
    // Only the lack of both is an error; when both are present the printer wins and no PDF is
    // written.
    if (printer.empty() && ctx.PdfFolder.empty()) throw std::runtime_error(kSinImpresora);
    engine->SetReportName(ctx.Settings->GetFormatoPlatoListo());
    if (!engine->ReportExists())
        throw std::runtime_error("No se encuentra el fichero de formato " + engine->ReportName() + ".");
    engine->PreviewState = TReportEngine::WindowState::Maximized;
    engine->SetParam("pIdLin", std::to_string(line.IdLinComanda));
    if (printer.empty())
        engine->OutputFile = PdfSlipFile(ctx.PdfFolder, line);
    else
        engine->PrinterName = printer;
    // A quantity below one (a fraction rounded down) still gets its slip.
    engine->Copies = ctx.Settings->GetCopiasCantidad() ? std::clamp(line.Cantidad, 1, 999) : 1;
    engine->Print();
}

void PrintLines(const std::vector<TLineaComandaData> &lines, const TReadyDishPrintContext &ctx)
{
    std::vector<std::string> noSlip;
    for (const TLineaComandaData &line : lines) {
        if (line.Estado != "2") continue;
        if (line.IdLinComanda != 0)
            PrintReady(line, ctx);
        else
            noSlip.push_back(line.Concepto);
    }
    if (!noSlip.empty()) throw std::runtime_error(NoSlipMessage(noSlip));
}

int PrintSelected(TListLabelComanda &list, const TReadyDishPrintContext &ctx)
{
    const std::vector<TLabelComanda *> selected = list.SelectedWidgets();
    std::vector<TLineaComandaData> lines;
    for (const TLabelComanda *w : selected) lines.push_back(w->Data);
    // Printed or not, every selected line is let go: the count goes to 0.
    struct LetGo {
        TListLabelComanda &list;
        const std::vector<TLabelComanda *> &selected;
        // Runs on a normal return and when PrintLines throws. `selected` is declared before this
        // object and so outlives it. The count is set after the loop, so 0 is the final value
        // whatever the calls on the widgets do to it.
        ~LetGo()
        {
            for (TLabelComanda *w : selected) {
                w->SetSelected(false);
                w->Paint();
            }
            list.SelectedCount = 0;
        }
    } letGo{list, selected};
    PrintLines(lines, ctx);
    // Reached only when nothing was thrown; the whole list then counts as walked.
    return list.GetCount();
}

}  // namespace readydish
