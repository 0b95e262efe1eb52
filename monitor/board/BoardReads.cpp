#include "monitor/board/BoardReads.h"

#include "monitor/board/CourseName.h"

#include <unordered_map>

namespace {

struct OrderTotals {
    double Total = 0, Maxima = 0, Minima = 0;
    db::DateTime MinEnvio;
};

double FloatOr0(const db::Field &f) { return f.isNull() ? 0 : f.asFloat(); }

}  // namespace

TBoardReads::TBoardReads(db::Transaction &tr) : tr_(tr) {}

TBoardReads::~TBoardReads() = default;

db::Query &TBoardReads::Q(const std::string &role)
{
    std::unique_ptr<db::Query> &q = queries_[role];
    if (!q) q = std::make_unique<db::Query>(tr_);
    return *q;
}

std::vector<BoardRow> TBoardReads::Rows(const BoardMonitor &m, const BoardFilter &f, bool ordenInverso)
{
    // Per order, once.
    std::unordered_map<int, OrderTotals> totals;
    db::Query &t = Q("totals");
    BoardQuery::SetOrderTotals(t, m);
    t.open();
    for (; !t.eof(); t.next()) {
        OrderTotals &o = totals[t.field(0).asInteger()];
        o.Total = FloatOr0(t.field(1));
        o.Maxima = FloatOr0(t.field(2));
        o.Minima = FloatOr0(t.field(3));
        if (!t.field(4).isNull()) o.MinEnvio = t.field(4).asDateTime();
    }
    t.close();

    // The lines, unsorted, by their key.
    db::Query &r = Q("rows");
    BoardQuery::SetBoardRows(r, m, f);
    r.open();
    std::vector<BoardRow> unsorted;
    unsorted.reserve(static_cast<std::size_t>(r.recordCount()));
    std::unordered_map<std::string, std::size_t> byKey;
    {
        const BoardRowReader reader(r);
        const int dbk = r.fieldIndex("DBK");
        for (; !r.eof(); r.next()) {
            byKey.emplace(r.field(dbk).asString(), unsorted.size());
            unsorted.push_back(reader.Read(r));
        }
    }
    r.close();

    // Their order.
    db::Query &o = Q("order");
    BoardQuery::SetBoardOrder(o, m, f, ordenInverso);
    o.open();
    std::vector<BoardRow> rows;
    rows.reserve(unsorted.size());
    for (; !o.eof(); o.next()) {
        const auto at = byKey.find(o.field(0).asString());
        if (at == byKey.end()) continue;
        BoardRow &row = rows.emplace_back(std::move(unsorted[at->second]));
        row.RecNo = static_cast<int>(rows.size());
        const auto tot = totals.find(row.IdComanda);
        if (tot != totals.end()) {
            row.CantidadTotal = tot->second.Total;
            row.CantidadMaxima = tot->second.Maxima;
            row.CantidadMinima = tot->second.Minima;
            if (m.Modo == 2 || m.Modo == 3) row.MinFechaHoraEnvioLin = tot->second.MinEnvio;
        }
    }
    o.close();
    return rows;
}

BoardSnapshot TBoardReads::Read(const BoardRequest &req)
{
    BoardSnapshot s;
    const BoardMonitor &m = req.Monitor;
    s.Rows = Rows(m, req.Filter, req.Settings.OrdenInverso);

    const bool split = req.Settings.ResumenDesglosado, extras = req.Settings.MostrarExtrasResumen;
    s.Summary = BoardSummary::Load(Q(split ? "summary-menus" : "summary"), Q("summary-extras"), m, split, false,
                                   extras);
    if (split) s.SummaryALaCarte = BoardSummary::Load(Q("summary-carta"), Q("summary-extras"), m, false, true, extras);
    s.ShowALaCarte = split;

    s.StateFilter = req.Filter.StateIndex;
    s.CourseFilter = CourseNumberOfItem(req.Filter.CourseItem).value_or(0);
    s.Chart = BoardSummary::LoadChart(Q("chart"), m, s.StateFilter, s.CourseFilter);
    if (req.WithCourses) s.Courses = LoadCourseList(Q("courses"), m.CodMon, req.Filter.StateIndex);
    return s;
}

std::vector<std::string> LoadCourseList(db::Query &q, const std::string &codMon, int stateIndex)
{
    BoardQuery::SetCourseList(q, codMon, stateIndex);
    q.open();
    std::vector<std::string> items{"TODOS"};
    for (q.first(); !q.eof(); q.next()) {
        const int orden = q.field("ORDEN").asInteger();
        items.push_back(std::to_string(orden) + "-" + CourseName(orden));
    }
    q.close();
    return items;
}
