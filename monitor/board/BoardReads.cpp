/*
 * Answers one board refresh by one of two paths: the finished board is queried whole from the
 * database, while any other state is computed from the open lines that lines_ holds in memory.
 * Read calls Rows first because the open board's summary, chart and courses are worked out from
 * the lines Rows has just brought up to date. ReadAgainOnLockDenied stands apart and wraps such a
 * read in its retry rule.
 */
#include "monitor/board/BoardReads.h"

#include "db/Error.h"
#include "monitor/board/CourseName.h"

// The held lines get their statements through Q, so they share queries_ with the reads here. The
// lambda keeps this, so the object must stay where it was built.
TBoardReads::TBoardReads(db::Transaction &tr)
    : tr_(tr), lines_([this](const std::string &role) -> db::Query & { return Q(role); })
{
}

TBoardReads::~TBoardReads() = default;

void TBoardReads::Start()
{
    db::TransactionOptions o = tr_.options();
    // Worked out again at each start, so a choice made for the previous read does not linger in
    // the options; it must be set before the transaction starts.
    o.noteUnseenWriters = o.isolation == db::Isolation::Snapshot && lines_.AskUnseenOneByOne();
    tr_.setOptions(o);
    tr_.start();
}

db::Query &TBoardReads::Q(const std::string &role)
{
    // A new role inserts an empty pointer, filled just below. The query stays at its address as
    // the map grows, so references handed out earlier remain good.
    std::unique_ptr<db::Query> &q = queries_[role];
    if (!q) q = std::make_unique<db::Query>(tr_);
    return *q;
}

std::vector<BoardRow> TBoardReads::Rows(const BoardMonitor &m, const BoardFilter &f, bool ordenInverso)
{
    // The finished board leaves here, before the mode check and without touching the held lines.
    if (f.StateIndex == EstadoFiltro::Finalizado)
        return TBoardLines::FinishedRows([this](const std::string &role) -> db::Query & { return Q(role); }, m, f,
                                         ordenInverso);
    BoardQuery::CheckMode(m);
    // What a snapshot cannot see is what the next read looks at again.
    tr_.ensureStarted();
    const db::UnseenWriters unseen =
        tr_.options().isolation == db::Isolation::Snapshot ? tr_.unseenWriters() : db::UnseenWriters{};
    lines_.Update(m.CodMon, unseen);
    return lines_.Rows(m, f, ordenInverso);
}

BoardSnapshot TBoardReads::Read(const BoardRequest &req)
{
    BoardSnapshot s;
    const BoardMonitor &m = req.Monitor;
    s.Rows = Rows(m, req.Filter, req.Settings.OrdenInverso);
    s.StateFilter = req.Filter.StateIndex;
    s.CourseFilter = CourseNumberOfItem(req.Filter.CourseItem).value_or(0);
    const bool split = req.Settings.ResumenDesglosado, extras = req.Settings.MostrarExtrasResumen;
    s.ShowALaCarte = split;

    if (s.StateFilter == EstadoFiltro::Finalizado) {
        // The summary is of the open lines, which the finished board does not hold.
        s.Summary = BoardSummary::Load(Q(split ? "summary-menus" : "summary"), Q("summary-extras"), m, split, false,
                                       extras);
        if (split)
            s.SummaryALaCarte = BoardSummary::Load(Q("summary-carta"), Q("summary-extras"), m, false, true, extras);
        s.Chart = BoardSummary::LoadChart(Q("chart"), m, s.StateFilter, s.CourseFilter);
        if (req.WithCourses) s.Courses = LoadCourseList(Q("courses"), m.CodMon, req.Filter.StateIndex);
        return s;
    }
    s.LinesUpdate = lines_.LastUpdate();
    s.Summary = lines_.Summary(m, split, false, extras);
    if (split) s.SummaryALaCarte = lines_.Summary(m, false, true, extras);
    s.Chart = lines_.Chart(m, s.StateFilter, s.CourseFilter);
    if (req.WithCourses) s.Courses = lines_.Courses(req.Filter.StateIndex);
    return s;
}

BoardSnapshot ReadAgainOnLockDenied(const std::function<BoardSnapshot(int attempt)> &read,
                                    const std::function<void()> &undo)
{
    for (int attempt = 0;; ++attempt) {
        try {
            return read(attempt);
        } catch (const db::Error &e) {
            // Undo comes before the error is looked at, so a second attempt never starts on top of
            // what the first began.
            undo();
            // The other side's work is over soon: at once, once.
            if (!e.lockDenied() || e.connectionLost()) throw;
            // Attempt 0 denied loops to attempt 1; attempt 1 denied falls through to the busy
            // error.
            if (attempt == 0) continue;
            db::Error busy(kBoardBusyMessage, e.code(), e.sqlCode());
            for (long c : e.codes()) busy.addCode(c);
            throw busy;
        } catch (...) {
            undo();
            throw;
        }
    }
}

std::vector<std::string> LoadCourseList(db::Query &q, const std::string &codMon, int stateIndex)
{
    BoardQuery::SetCourseList(q, codMon, stateIndex);
    q.open();
    // With no courses the list is still this one item.
    std::vector<std::string> items{"TODOS"};
    for (q.first(); !q.eof(); q.next()) {
        const int orden = q.field("ORDEN").asInteger();
        items.push_back(std::to_string(orden) + "-" + CourseName(orden));
    }
    q.close();
    return items;
}
