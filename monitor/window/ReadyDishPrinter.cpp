#include "monitor/window/ReadyDishPrinter.h"

#include "monitor/startup/ConfigMonitor.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/board/LineaComanda.h"
#include "monitor/startup/MonitorData.h"
#include "reports/ReportEngine.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

TReadyDishPrintContext TReadyDishPrintContext::From(TMonitorData &data)
{
    TReadyDishPrintContext ctx;
    ctx.Settings = data.Settings.get();
    ctx.CreateEngine = [&data] { return data.CreateReportEngine(); };
    ctx.FreeEngine = [&data](TReportEngine *e) { data.FreeReportEngine(e); };
    return ctx;
}

namespace readydish {

void PrintReady(const TLineaComandaData &line, const TReadyDishPrintContext &ctx)
{
    TReportEngine *engine = ctx.CreateEngine();
    struct Free {
        const TReadyDishPrintContext &ctx;
        TReportEngine *engine;
        ~Free() { ctx.FreeEngine(engine); }
    } free{ctx, engine};

    const std::string printer = ctx.Settings->GetImpresoraSistema();
    if (printer.empty()) throw std::runtime_error(kSinImpresora);
    engine->SetReportName(ctx.Settings->GetFormatoPlatoListo());
    if (!engine->ReportExists())
        throw std::runtime_error("No se encuentra el fichero de formato " + engine->ReportName() + ".");
    engine->PreviewState = TReportEngine::WindowState::Maximized;
    engine->SetParam("pIdLin", std::to_string(line.IdLinComanda));
    engine->PrinterName = printer;
    // A quantity below one (a fraction rounded down) still gets its slip.
    engine->Copies = ctx.Settings->GetCopiasCantidad() ? std::clamp(line.Cantidad, 1, 999) : 1;
    engine->Print();
}

int PrintSelected(TListLabelComanda &list, const TReadyDishPrintContext &ctx)
{
    struct ResetCount {
        TListLabelComanda &list;
        ~ResetCount() { list.SelectedCount = 0; }
    } reset{list};
    int i = 0;
    try {
        for (; i < list.GetCount(); ++i) {
            TLabelComanda *w = list.GetItem(i);
            if (!w->Selected) continue;
            if (w->Data.Estado == "2") PrintReady(w->Data, ctx);
            w->SetSelected(false);
            w->Paint();
        }
    } catch (...) {
        // The count goes to 0: no line may stay marked as selected beside it.
        for (int j = i; j < list.GetCount(); ++j) {
            TLabelComanda *w = list.GetItem(j);
            if (!w->Selected) continue;
            w->SetSelected(false);
            w->Paint();
        }
        throw;
    }
    return i;
}

}  // namespace readydish
