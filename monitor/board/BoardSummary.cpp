/*
 * Turns query rows into plain lists: dish quantities grouped by course, and slices for the state
 * chart. Loading without extras hands the query's rows straight to Group. With extras, the extras
 * are read first into a map, attached to their dish lines, and AddUp merges equal dishes before
 * Group builds the list. Group compares neighbouring rows, so both paths depend on rows arriving
 * with each course together.
 */
#include "monitor/board/BoardSummary.h"

#include "monitor/board/CourseName.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// A NULL ORDEN reads as 0 through here, and CourseName gives that course an empty header.
int IntOf(const db::Query &q, const char *name)
{
    db::Field f = q.field(name);
    return f.isNull() ? 0 : f.asInteger();
}

double FloatOf(const db::Query &q, const char *name)
{
    db::Field f = q.field(name);
    return f.isNull() ? 0 : f.asFloat();
}

}  // namespace

// Rows of one course are consecutive; a course whose rows all sum to 0 or
// less gets no group.
std::vector<SummaryGroup> BoardSummary::Group(const std::vector<SummaryDish> &rows)
{
    std::vector<SummaryGroup> groups;
    for (const SummaryDish &r : rows) {
        // Tested before a group is opened, so no header is left without dishes. With extras, lines
        // of 2 and -2 for one dish were already netted to 0 by AddUp and drop out here.
        if (r.Cantidad <= 0) continue;
        // Only the last group is compared: courses 1, 2, 1 would give three groups, two of them
        // with the same header.
        if (groups.empty() || groups.back().Orden != r.Orden)
            groups.push_back(SummaryGroup{r.Orden, CourseName(r.Orden), {}});
        SummaryGroup &g = groups.back();
        g.Items.push_back(SummaryItem{BoardSummary::QuantityText(r.Cantidad), r.Concepto, r.Cantidad, false});
        for (const std::string &e : r.Extras) g.Items.push_back(SummaryItem{"", "  " + e, 0, true});
    }
    return groups;
}

std::vector<SummaryDish> BoardSummary::AddUp(const std::vector<SummaryDish> &lines)
{
    std::map<std::tuple<int, std::string, std::string>, SummaryDish> dishes;
    for (const SummaryDish &r : lines) {
        // The first line of a key is stored whole, extras included; later ones add only their
        // quantity, so 2 and 1 become one dish of 3. The key keeps the order of the extras: "a,b"
        // and "b,a" stay apart.
        auto [pos, fresh] = dishes.try_emplace(std::make_tuple(r.Orden, r.Concepto, r.ExtrasKey), r);
        if (!fresh) pos->second.Cantidad += r.Cantidad;
    }
    // The map's order is course, dish name, extras text.
    std::vector<SummaryDish> out;
    out.reserve(dishes.size());
    for (auto &entry : dishes) out.push_back(std::move(entry.second));
    return out;
}

std::string BoardSummary::ChartLabel(const std::string &estado)
{
    static const std::pair<const char *, const char *> kLabels[] = {
        {"0", "Espera"},     {"1", "Preparación"}, {"2", "Preparado"}, {"3", "Finalizado"},
        {"-1", "Incidencia"}, {"-2", "No Disponible"}, {"4", "Servido"}};
    std::string value = estado;
    // For a text of blanks only, find_last_not_of returns npos, and adding 1 wraps to 0, so
    // everything is erased.
    value.erase(value.find_last_not_of(' ') + 1);  // compared as the engine compares texts
    for (const auto &[code, label] : kLabels)
        if (value == code) return label;
    return "Otro";
}

std::string BoardSummary::QuantityText(double cantidad)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as "0,3".
    std::string s = fmt::format("{:.15g}", cantidad);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

std::vector<SummaryGroup> BoardSummary::Load(db::Query &q, const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly,
                                             bool withExtras)
{
    return Load(q, q, m, menusOnly, aLaCarteOnly, withExtras);
}

std::vector<SummaryGroup> BoardSummary::Load(db::Query &q, db::Query &x, const BoardMonitor &m, bool menusOnly,
                                             bool aLaCarteOnly, bool withExtras)
{
    std::vector<SummaryDish> rows;
    if (!withExtras) {
        BoardQuery::SetSummary(q, m, menusOnly, aLaCarteOnly);
        q.open();
        for (; !q.eof(); q.next())
            rows.push_back(SummaryDish{q.field("CONCEPTO").asString(), IntOf(q, "ORDEN"), FloatOf(q, "CANTIDAD"), {}, {}});
        q.close();
        return Group(rows);
    }

    // Extras of every open dish line, keyed by order and line id.
    std::map<std::pair<int, int>, std::vector<std::string>> extras;
    BoardQuery::SetSummaryExtras(x, m);
    x.open();
    for (; !x.eof(); x.next())
        extras[{IntOf(x, "IDCOMANDA"), IntOf(x, "IDLIN_COMANDA")}].push_back(x.field("CONCEPTO").asString());
    // Closed before the dish lines are set, because the shorter Load passes one query as both q
    // and x.
    x.close();

    // One entry per dish, course and extras list, quantities added up.
    BoardQuery::SetSummaryLines(q, m, menusOnly, aLaCarteOnly);
    q.open();
    for (; !q.eof(); q.next()) {
        SummaryDish r{q.field("CONCEPTO").asString(), IntOf(q, "ORDEN"), FloatOf(q, "CANTIDAD"), {}, {}};
        auto it = extras.find({IntOf(q, "IDCOMANDA"), IntOf(q, "IDLIN_COMANDA")});
        // A dish without extras keeps an empty key and adds up with the other plain portions of
        // its course.
        if (it != extras.end()) r.SetExtras(it->second);
        rows.push_back(std::move(r));
    }
    q.close();
    return Group(AddUp(rows));
}

std::vector<ChartSlice> BoardSummary::LoadChart(db::Query &q, const BoardMonitor &m, int stateFilter,
                                                int courseFilter)
{
    BoardQuery::SetChart(q, m, stateFilter, courseFilter);
    q.open();
    std::vector<ChartSlice> slices;
    for (; !q.eof(); q.next()) {
        // The labels come from a CASE of literals, which the engine pads to the longest.
        std::string label = q.field("ESTADO_PREP").asString();
        label.erase(label.find_last_not_of(' ') + 1);
        slices.push_back(ChartSlice{label, FloatOf(q, "CANTIDAD")});
    }
    q.close();
    return slices;
}
