#pragma once
// The main window's rules as plain functions: which kitchen monitor the
// screen shows, the event names it listens to, the texts of the status line,
// the course list, what a database event does while lines are selected, and
// when each action is available. The window (FMainMonitor.h) only shows them.
#include "db/DateTime.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class TZeltora;
namespace db {
class Query;
}

namespace mainmonitor {

// ---- Kitchen monitor of the screen ----
enum class MonitorChoice {
    Default,    // the default monitor of the settings
    Single,     // the only definition
    None,       // no definition: the warning, an empty window
    Selected,   // picked in the selector
    Cancelled   // the selector closed without a pick: the program ends
};
constexpr const char *kSinMonitores = "No existen monitores definidos en el sistema\n\nRevise la configuración";

// Copies the chosen definition into `monitor`. The default monitor (when not
// empty and found) wins; else one definition is taken, none leaves `monitor`
// as it is, and with several `select` asks the user (it answers the picked
// definition, or null). Definitions are read on `q`.
MonitorChoice ChooseMonitor(db::Query &q, const std::string &defaultMonitor, TZeltora &monitor,
                            const std::function<const TZeltora *()> &select);

// The four event names of a monitor code: C, C-#CL#, C-#EO#, C-#EA#.
std::vector<std::string> EventNames(const std::string &codMon);

// ---- Status line ----
// "dddd, d 'de' mmmm 'de' yyyy" in Spanish ("lunes, 5 de febrero de 2024").
std::string LongDateText(const db::DateTime &d);
std::string ClockText(const db::DateTime &d);  // the long time format
std::string ComandasText(int orderPanels);     // "%d comandas"
std::string PlatosText(double dishes);         // "#,##0.## platos"
// "Administrador" for the login "admin" (exactly); else the seller's name,
// or its code when the name is empty.
std::string UserText(const std::string &login, const std::string &sellerName, const std::string &sellerCode);
// 0 "Modo Restaurante" … 3 "Modo Comanda con Orden", else "Modo desconocido".
std::string ModeText(int modo);

struct StatusLine {
    std::array<std::string, 6> Panels;  // panel 1 stays empty: the clock covers it
    std::string Clock;
};
StatusLine MakeStatusLine(const db::DateTime &now, int orderPanels, double dishes, const std::string &login,
                          const std::string &sellerName, const std::string &sellerCode, int modo);

// ---- Database events ----
// An event while lines are selected is only counted (true: handled so);
// otherwise the caller runs the full refresh (false).
bool CountWhileSelected(int selectedCount, int &pendingRefresh);

// ---- Actions ----
struct ActionState {
    bool Visible = true;
    bool Enabled = true;
};
// The six state actions: shown with the MONITOR save right, enabled with a selection too.
ActionState StateActionRule(bool canChangeStates, int selectedCount);
bool PrintEnabled(int selectedCount);
// The board host inside its visible area.
bool ScrollLeftEnabled(int hostLeft);
bool ScrollRightEnabled(int hostLeft, int hostWidth, int viewWidth);
// Whether the signed-in user's MONITOR value holds the save weight.
bool HoldsWeight(int permissionValue, int weight);

// ---- Side menu ----
constexpr const char *kWebHost = "www.tolvar.es";
// The video tutorials' page: "https://" + host + the page + "?playlist=Zeltora".
std::string WebSupportUrl(const std::string &program = "Zeltora");
constexpr const char *kRemoteHelpProgram = "TeamViewerQS.exe";
// The remote-help program in the executable's folder.
std::string RemoteHelpPath(const std::string &executableFolder);

}  // namespace mainmonitor
