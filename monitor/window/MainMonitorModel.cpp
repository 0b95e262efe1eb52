/*
 * Works out the main window's choices, texts and enabled states as free functions that keep no
 * state between calls. Most answers follow from the arguments alone; ChooseMonitor also reads
 * definitions through the query and fills the caller's object, and CountWhileSelected raises the
 * caller's counter. MakeStatusLine puts the separate text functions together into one record for
 * the window to show.
 */
#include "monitor/window/MainMonitorModel.h"

#include "catalogue/Zeltora.h"
#include "db/Query.h"
#include "framework/FormatSettings.h"

#include <cstdio>
#include <cstdlib>

namespace mainmonitor {

MonitorChoice ChooseMonitor(db::Query &q, const std::string &defaultMonitor, TZeltora &monitor,
                            const std::function<const TZeltora *()> &select)
{
    TConjuntoMonitores monitores;
    monitores.Cargar(q);
    if (!defaultMonitor.empty()) {
        // Looked up in an object of its own, so a default code that is not found leaves `monitor`
        // untouched and the choice falls through to the number of definitions.
        TZeltora defecto;
        defecto.Codigo = defaultMonitor;
        if (defecto.Consultar(q) > 0) {
            monitor.Assign(defecto);
            return MonitorChoice::Default;
        }
    }
    switch (monitores.GetCount()) {
    case 0:
        return MonitorChoice::None;
    case 1:
        monitor.Assign(*monitores.GetItem(0));
        return MonitorChoice::Single;
    default:
        // An empty `select` counts as a cancel, since calling an empty std::function would throw.
        if (const TZeltora *picked = select ? select() : nullptr) {
            monitor.Assign(*picked);
            return MonitorChoice::Selected;
        }
        return MonitorChoice::Cancelled;
    }
}

std::vector<std::string> EventNames(const std::string &codMon)
{
    return {codMon, codMon + "-#CL#", codMon + "-#EO#", codMon + "-#EA#"};
}

std::string LongDateText(const db::DateTime &d)
{
    static const char *const kDias[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    static const char *const kMeses[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                         "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    const db::DateParts p = d.parts();
    // Both tables start at 0 while day and month count from 1, with Sunday as day 1: a Monday is 2
    // and reads kDias[1].
    return std::string(kDias[d.dayOfWeek() - 1]) + ", " + std::to_string(p.day) + " de " + kMeses[p.month - 1] +
           " de " + std::to_string(p.year);
}

std::string ClockText(const db::DateTime &d)
{
    return TimeToStr(d);
}

std::string ComandasText(int orderPanels)
{
    // Room enough for a 32-bit int: at most 11 characters, 9 for the word with its space, and the
    // terminator make 21.
    char text[32];
    std::snprintf(text, sizeof text, "%d comandas", orderPanels);
    return text;
}

std::string PlatosText(double dishes)
{
    // A board holding a hostile quantity (1e308) still gets a short text.
    constexpr double kMax = 9999999;
    // Written as a negated comparison so that NaN, which fails every ordering test, is caught here
    // too. 1e308 gives ">" and the limit.
    if (!(dishes <= kMax)) return ">" + FormatFloat("#,##0 platos", kMax);
    if (dishes < -kMax) return "<" + FormatFloat("#,##0 platos", -kMax);
    return FormatFloat("#,##0.## platos", dishes);
}

std::string UserText(const std::string &login, const std::string &sellerName, const std::string &sellerCode)
{
    if (login == "admin") return "Administrador";
    return sellerName.empty() ? sellerCode : sellerName;
}

std::string ModeText(int modo)
{
    // The range test guards the array index; -1 or 4 gets the fallback text.
    if (modo >= 0 && modo <= 3) return TZeltora::NombresModo[static_cast<std::size_t>(modo)];
    return "Modo desconocido";
}

StatusLine MakeStatusLine(const db::DateTime &now, int orderPanels, double dishes, const std::string &login,
                          const std::string &sellerName, const std::string &sellerCode, int modo)
{
    StatusLine s;
    s.Panels[0] = LongDateText(now);
    s.Clock = ClockText(now);
    s.Panels[2] = ComandasText(orderPanels);
    s.Panels[3] = PlatosText(dishes);
    s.Panels[4] = UserText(login, sellerName, sellerCode);
    s.Panels[5] = ModeText(modo);
    return s;
}

bool CountWhileSelected(int selectedCount, int &pendingRefresh)
{
    if (selectedCount < 1) return false;
    ++pendingRefresh;
    return true;
}

ActionState StateActionRule(bool canChangeStates, int selectedCount)
{
    // Visibility hangs on the right alone, so an empty selection disables the action without
    // hiding it.
    return {canChangeStates, canChangeStates && selectedCount > 0};
}

bool PrintEnabled(int selectedCount)
{
    return selectedCount > 0;
}

bool ScrollLeftEnabled(int hostLeft)
{
    // A negative left means that part of the board has slid out past the left edge.
    return hostLeft < 0;
}

bool ScrollRightEnabled(int hostLeft, int hostWidth, int viewWidth)
{
    // With a host of 1000 in a view of 400 the last position is -600: at -599 there is still
    // something to scroll to, at -600 there is not.
    return hostWidth > viewWidth && std::abs(hostLeft) < hostWidth - viewWidth;
}

bool HoldsWeight(int permissionValue, int weight)
{
    // Every bit of the weight must be present: 6 holds 4, but 4 does not hold 6. A weight of 0 is
    // always held.
    return (permissionValue & weight) == weight;
}

std::string WebSupportUrl(const std::string &program)
{
    // The program name is appended as it stands, so it must already be fit for a query string.
    return std::string("https://") + kWebHost + "/tolvar_roruverizoz/formacion_videos_sin_menu.php?playlist=" +
           program;
}

std::string RemoteHelpPath(const std::string &executableFolder)
{
    // An empty folder yields the bare program name; adding a slash there would point to the root
    // folder.
    if (executableFolder.empty() || executableFolder.back() == '/') return executableFolder + kRemoteHelpProgram;
    return executableFolder + "/" + kRemoteHelpProgram;
}

}  // namespace mainmonitor
