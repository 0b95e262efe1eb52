#pragma once
// Printing the ready dishes the cook selected: one slip per selected line in
// state "2", through the data module's report engine, with the layout file,
// printer and copies of the settings ([Impresoras]).
#include <functional>
#include <string>
#include <vector>

class TConfigMonitor;
class TLabelComanda;
class TListLabelComanda;
class TLineaComandaData;
class TMonitorData;
class TReportEngine;

struct TReadyDishPrintContext {
    TConfigMonitor *Settings = nullptr;
    std::function<TReportEngine *()> CreateEngine;
    std::function<void(TReportEngine *)> FreeEngine;
    // Not empty: while no system printer is chosen, each slip is written as a
    // PDF file into this folder instead (the demo's, where a newcomer's
    // machine has no printer set up).
    std::string PdfFolder;

    // The data module's settings and report engines; PdfFolder from the
    // environment variable kPdfFolderVariable.
    static TReadyDishPrintContext From(TMonitorData &data);
    static constexpr const char *kPdfFolderVariable = "ZELTORA_PRINT_TO_PDF";
};

namespace readydish {

constexpr const char *kSinImpresora =
    "No es posible imprimir ya que no se ha seleccionado impresora de sistema en configuración.";

// What the cook reads of the ready dishes that have no slip: a terminal sent
// them without a line id, by which alone the slip's layout finds its dish.
std::string NoSlipMessage(const std::vector<std::string> &dishes);

// Prints the slip of one line: the layout's "pIdLin" is the line id, the
// printer the system printer of the settings (or, without one, a new PDF file
// "plato-listo-<line id>-<date and time>.pdf" in the context's PdfFolder),
// the copies the line's quantity (CopiasCantidad) or 1. Throws
// std::runtime_error without a printer (nor a PDF folder) or without the
// layout file, and the engine's errors.
void PrintReady(const TLineaComandaData &line, const TReadyDishPrintContext &ctx);

// Prints the slips of the ready lines ("2") among `lines`, in order (the
// program does it aside, monitor/startup/Aside.h: nothing here touches a
// widget). Stops at the first failure (rethrown); a ready line without a line
// id is not printed: once the others are, std::runtime_error with NoSlipMessage.
void PrintLines(const std::vector<TLineaComandaData> &lines, const TReadyDishPrintContext &ctx);

// Walks the widgets in list order: each selected one is printed when its
// state is "2", then unselected and repainted. Stops printing at the first
// failure (rethrown), the lines not printed being unselected too; the selected
// count is 0 afterwards in every case. A ready line without a line id is
// not printed: once the others are, std::runtime_error with NoSlipMessage.
// Returns the index reached.
int PrintSelected(TListLabelComanda &list, const TReadyDishPrintContext &ctx);

}  // namespace readydish
