#include "monitor/board/BoardLines.h"

#include "framework/StrUtils.h"
#include "monitor/board/CourseName.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>

namespace {

using Clock = std::chrono::steady_clock;

// ---- reading ------------------------------------------------------------------

std::optional<int> OptInt(const db::Query &q, int i)
{
    if (i < 0) return std::nullopt;
    const db::Field f = q.field(i);
    if (f.isNull()) return std::nullopt;
    return f.asInteger();
}

std::optional<double> OptFloat(const db::Query &q, int i)
{
    if (i < 0) return std::nullopt;
    const db::Field f = q.field(i);
    if (f.isNull()) return std::nullopt;
    return f.asFloat();
}

std::optional<db::DateTime> OptTime(const db::Query &q, int i)
{
    if (i < 0) return std::nullopt;
    const db::Field f = q.field(i);
    if (f.isNull()) return std::nullopt;
    return f.asDateTime();
}

bool IsNull(const db::Query &q, int i) { return i < 0 || q.field(i).isNull(); }

// The lines of a result of BoardQuery::SetLines.
class LineReader {
public:
    explicit LineReader(const db::Query &q)
        : rows_(q), dbk_(q.fieldIndex("DBK")), taVer_(q.fieldIndex("TAVER")),
          course_(q.fieldIndex("LORDART")), numLin_(q.fieldIndex("NUM_LIN")), numLinMenu_(q.fieldIndex("NUM_LIN_MENU")),
          numLinComanda_(q.fieldIndex("NUM_LIN_COMANDA")), esExtra_(q.fieldIndex("ESEXTRA")),
          idLin_(q.fieldIndex("IDLIN_COMANDA")), finalizado_(q.fieldIndex("FINALIZADO")),
          idEnvio_(q.fieldIndex("IDENVIO_COMANDA")), caja_(q.fieldIndex("TA_CAJA")), serie_(q.fieldIndex("TA_SERIE")),
          ticket_(q.fieldIndex("TA_TICKET")), salon_(q.fieldIndex("SALON_")), salonOld_(q.fieldIndex("SALON_OLD")),
          vendedor_(q.fieldIndex("VENDEDOR_")), shared_(q.fieldIndex("COMPARTIDA")),
          numLinAnulada_(q.fieldIndex("NUM_LIN_ANULADA")), linAnulada_(q.fieldIndex("LIN_ANULADA")),
          cantidad_(q.fieldIndex("CANTIDAD")), hora_(q.fieldIndex("HORA")), horaEnvio_(q.fieldIndex("HORAENVIO")),
          fechaHoraEnvio_(q.fieldIndex("FECHAHORAENVIO")), timeUpdate_(q.fieldIndex("TIMEUPDATE")),
          localizador_(q.fieldIndex("LOCALIZADOR")), idComandaAlt_(q.fieldIndex("IDCOMANDA_ALT")),
          concepto_(q.fieldIndex("CONCEPTO")), estado_(q.fieldIndex("ESTADO_PREP"))
    {
    }

    HeldLine Read(const db::Query &q) const
    {
        HeldLine l;
        l.Key = q.field(dbk_).asString();
        l.OrderVersion = q.field(taVer_).asInt64();
        l.Row = rows_.Read(q);
        l.Row.RecNo = 0;
        l.Course = OptInt(q, course_);
        l.NumLin = OptInt(q, numLin_);
        l.NumLinMenu = OptInt(q, numLinMenu_);
        l.NumLinComanda = OptInt(q, numLinComanda_);
        l.EsExtra = OptInt(q, esExtra_);
        l.IdLin = OptInt(q, idLin_);
        l.Finalizado = OptInt(q, finalizado_);
        l.IdEnvio = OptInt(q, idEnvio_);
        l.Caja = OptInt(q, caja_);
        l.Serie = OptInt(q, serie_);
        l.Ticket = OptInt(q, ticket_);
        l.SalonId = OptInt(q, salon_);
        l.SalonOldId = OptInt(q, salonOld_);
        if (vendedor_ >= 0 && !q.field(vendedor_).isNull()) l.Vendedor = q.field(vendedor_).asString();
        l.SharedIdLin = shared_ >= 0 && OptInt(q, shared_) == 1;
        l.NumLinAnulada = OptInt(q, numLinAnulada_);
        l.LinAnulada = OptInt(q, linAnulada_);
        l.Cantidad = OptFloat(q, cantidad_);
        l.Hora = OptTime(q, hora_);
        l.HoraEnvio = OptTime(q, horaEnvio_);
        l.FechaHoraEnvio = OptTime(q, fechaHoraEnvio_);
        l.TimeUpdate = OptTime(q, timeUpdate_);
        l.NullLocalizador = IsNull(q, localizador_);
        l.NullIdComandaAlt = IsNull(q, idComandaAlt_);
        l.NullConcepto = IsNull(q, concepto_);
        l.NullEstado = IsNull(q, estado_);
        return l;
    }

private:
    BoardRowReader rows_;
    int dbk_, taVer_, course_, numLin_, numLinMenu_, numLinComanda_, esExtra_, idLin_, finalizado_, idEnvio_, caja_,
        serie_, ticket_, salon_, salonOld_, vendedor_, shared_, numLinAnulada_, linAnulada_, cantidad_, hora_,
        horaEnvio_, fechaHoraEnvio_, timeUpdate_, localizador_, idComandaAlt_, concepto_, estado_;
};

std::vector<HeldLine> ReadLines(db::Query &q)
{
    q.open();
    std::vector<HeldLine> lines;
    lines.reserve(static_cast<std::size_t>(q.recordCount()));
    const LineReader reader(q);
    for (; !q.eof(); q.next()) lines.push_back(reader.Read(q));
    q.close();
    return lines;
}

// ---- the values the board statement works out from other lines ----------------

// The record number inside a key: what the engine's own walks of a table
// follow, so the row a FIRST 1 without ORDER BY meets first.
std::uint64_t RecordNumber(const std::string &key)
{
    if (key.size() < 8) return 0;
    const auto *b = reinterpret_cast<const unsigned char *>(key.data());
    return static_cast<std::uint64_t>(b[4]) | static_cast<std::uint64_t>(b[5]) << 8 |
           static_cast<std::uint64_t>(b[6]) << 16 | static_cast<std::uint64_t>(b[7]) << 24 |
           static_cast<std::uint64_t>(b[2]) << 32;
}

struct Cancelling {
    std::optional<int> LinAnulada;
    std::optional<db::DateTime> TimeUpdate;
    std::uint64_t Record = 0;
};
// By order and the line number they cancel: the first in the table.
using CancellingLines = std::map<std::pair<int, int>, Cancelling>;

void AddCancelling(CancellingLines &c, int idComanda, int numLinAnulada, Cancelling line)
{
    auto [at, fresh] = c.try_emplace({idComanda, numLinAnulada}, line);
    if (!fresh && line.Record < at->second.Record) at->second = line;
}

// A line that is not open (FINALIZADO other than 0, NULL too).
bool Closed(const std::optional<int> &finalizado) { return finalizado != 0; }

// The cancelling lines; `closed` counts, per order, those that are not open.
CancellingLines ReadCancelling(db::Query &q, std::unordered_map<int, int> *closed = nullptr)
{
    CancellingLines c;
    q.open();
    const int finalizado = q.fieldIndex("FINALIZADO");
    for (; !q.eof(); q.next()) {
        const int order = q.field("IDCOMANDA").asInteger();
        AddCancelling(c, order, q.field("NUM_LIN_ANULADA").asInteger(),
                      {OptInt(q, q.fieldIndex("LIN_ANULADA")), OptTime(q, q.fieldIndex("TIMEUPDATE")),
                       RecordNumber(q.field("DBK").asString())});
        if (closed && Closed(OptInt(q, finalizado))) ++(*closed)[order];
    }
    q.close();
    return c;
}

// The line ids of a result of BoardQuery::SetLineIdFlags with FIN 1, and those with COMPARTIDA 1.
struct LineIdFlags {
    std::set<int> Finished, Shared;
};

LineIdFlags ReadLineIdFlagRows(db::Query &q)
{
    LineIdFlags f;
    q.open();
    for (; !q.eof(); q.next()) {
        if (q.field(0).isNull()) continue;
        const int id = q.field(0).asInteger();
        if (q.field(1).asInteger() == 1) f.Finished.insert(id);
        if (q.field(2).asInteger() == 1) f.Shared.insert(id);
    }
    q.close();
    return f;
}

// TODACOMANDA_FINALIZADA of a line, and whether its line id is shared.
void SetLineIdFlags(HeldLine &l, const LineIdFlags &flags)
{
    l.Row.TodaComandaFinalizada = l.IdLin && flags.Finished.count(*l.IdLin) ? 1 : 0;
    l.SharedIdLin = l.IdLin && flags.Shared.count(*l.IdLin);
}

// The values in batches of at most n, each handed to `read`.
void InBatches(const std::set<int> &values, std::size_t n, const std::function<void(const std::vector<int> &)> &read)
{
    std::vector<int> batch;
    for (const int v : values) {
        batch.push_back(v);
        if (batch.size() == n) {
            read(batch);
            batch.clear();
        }
    }
    if (!batch.empty()) read(batch);
}

// TODACOMANDA_FINALIZADA, LINCANCELADA and LASTUPDATE of a line.
void SetWorkedOut(HeldLine &l, const CancellingLines &cancelling, const LineIdFlags &flags)
{
    const Cancelling *c = nullptr;
    if (l.NumLin) {
        const auto at = cancelling.find({l.Row.IdComanda, *l.NumLin});
        if (at != cancelling.end()) c = &at->second;
    }
    l.Row.LinCancelada = c && c->LinAnulada ? *c->LinAnulada : 0;
    if (c && c->TimeUpdate)
        l.Row.LastUpdate = *c->TimeUpdate;
    else
        l.Row.LastUpdate = l.TimeUpdate.value_or(db::DateTime());
    SetLineIdFlags(l, flags);
}

// The lines of a set with what the board statement works out of other lines,
// each statement on the query of its role (prefix + "lines", "cancelling",
// "line-id-flags"); `closed` counts the cancelling lines that are not open.
std::vector<HeldLine> ReadWorkedOut(const TBoardLines::Queries &queries, const std::string &prefix,
                                    const BoardLineSet &set, std::unordered_map<int, int> *closed = nullptr)
{
    db::Query &q = queries(prefix + "lines");
    BoardQuery::SetLines(q, set);
    std::vector<HeldLine> read = ReadLines(q);
    db::Query &c = queries(prefix + "cancelling");
    BoardQuery::SetCancellingLines(c, set);
    const CancellingLines cancelling = ReadCancelling(c, closed);
    db::Query &w = queries(prefix + "line-id-flags");
    BoardQuery::SetLineIdFlags(w, set);
    const LineIdFlags flags = ReadLineIdFlagRows(w);
    for (HeldLine &l : read) SetWorkedOut(l, cancelling, flags);
    return read;
}

// ---- comparing as the engine does -------------------------------------------------

// Texts with trailing blanks not counting.
int CompareText(const std::string &a, const std::string &b)
{
    const std::size_t n = std::min(a.size(), b.size());
    if (const int c = std::memcmp(a.data(), b.data(), n)) return c < 0 ? -1 : 1;
    const bool aLonger = a.size() > b.size();
    const std::string &longer = aLonger ? a : b;
    for (std::size_t i = n; i < longer.size(); ++i) {
        const auto ch = static_cast<unsigned char>(longer[i]);
        if (ch != ' ') return (ch > ' ') == aLonger ? 1 : -1;
    }
    return 0;
}

std::string Trimmed(const std::string &s)
{
    const auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// NULL sorts before every value, ascending.
template <class T>
int CompareOpt(const std::optional<T> &a, const std::optional<T> &b)
{
    if (!a || !b) return static_cast<int>(a.has_value()) - static_cast<int>(b.has_value());
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

int CompareText(bool nullA, const std::string &a, bool nullB, const std::string &b)
{
    if (nullA || nullB) return static_cast<int>(!nullA) - static_cast<int>(!nullB);
    return CompareText(a, b);
}

int CompareKey(const std::string &a, const std::string &b)
{
    const int c = a.compare(b);  // byte by byte, as the engine sorts RDB$DB_KEY
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The order's open quantities and earliest sending.
struct OrderTotals {
    std::optional<double> Total, Maxima, Minima;
    std::optional<db::DateTime> MinEnvio;
};
using Totals = std::unordered_map<int, OrderTotals>;

void AddToTotals(OrderTotals &t, const HeldLine &l)
{
    if (l.HoraEnvio && (!t.MinEnvio || *l.HoraEnvio < *t.MinEnvio)) t.MinEnvio = l.HoraEnvio;
    if (l.EsExtra != 0 || !l.Cantidad) return;
    const double c = *l.Cantidad;
    t.Total = t.Total.value_or(0) + c;
    t.Maxima = t.Maxima ? std::max(*t.Maxima, c) : c;
    t.Minima = t.Minima ? std::min(*t.Minima, c) : c;
}

struct Placed {
    const HeldLine *Line;
    const OrderTotals *Totals;
    std::optional<int> MendedCaja, MendedSerie, MendedTicket;  // mode 0
};

// The board order of a mode: the ORDER BY of the board statement.
class BoardOrder {
public:
    BoardOrder(int modo, bool inverse) : modo_(modo), inverse_(inverse) {}

    bool operator()(const Placed &a, const Placed &b) const { return Compare(a, b) < 0; }

private:
    int Compare(const Placed &pa, const Placed &pb) const
    {
        const HeldLine &a = *pa.Line, &b = *pb.Line;
        const int dir = inverse_ ? -1 : 1;  // descending: NULL last
        int c = 0;
        auto grupo = [](const HeldLine &l) { return l.Row.Grupo.value_or(std::string()); };
        auto tail = [&] {
            if ((c = CompareText(a.NullLocalizador, a.Row.Localizador, b.NullLocalizador, b.Row.Localizador))) return c;
            if ((c = CompareOpt(a.Hora, b.Hora))) return c;
            if ((c = CompareText(grupo(a), grupo(b)))) return c;
            if ((c = CompareOpt(a.NumLin, b.NumLin))) return c;
            if ((c = CompareOpt(a.NumLinMenu, b.NumLinMenu))) return c;
            if ((c = CompareOpt(a.NumLinComanda, b.NumLinComanda))) return c;
            if ((c = CompareOpt(a.EsExtra, b.EsExtra))) return c;
            return CompareKey(a.Key, b.Key);
        };
        switch (modo_) {
        case 0:
            if ((c = CompareOpt(a.Course, b.Course))) return c;
            if ((c = CompareOpt(pa.MendedCaja, pb.MendedCaja))) return c;
            if ((c = CompareOpt(pa.MendedSerie, pb.MendedSerie))) return c;
            if ((c = CompareOpt(pa.MendedTicket, pb.MendedTicket))) return c;
            if ((c = dir * CompareOpt(a.FechaHoraEnvio, b.FechaHoraEnvio))) return c;
            return tail();
        case 1:
            if ((c = dir * CompareOpt(a.Hora, b.Hora))) return c;
            if ((c = CompareText(!a.Row.Grupo, grupo(a), !b.Row.Grupo, grupo(b)))) return c;
            if ((c = CompareOpt(a.NumLin, b.NumLin))) return c;
            if ((c = CompareOpt(a.NumLinComanda, b.NumLinComanda))) return c;
            if ((c = CompareOpt(a.EsExtra, b.EsExtra))) return c;
            return CompareKey(a.Key, b.Key);
        default:
            if ((c = dir * CompareOpt(pa.Totals ? pa.Totals->MinEnvio : std::nullopt,
                                      pb.Totals ? pb.Totals->MinEnvio : std::nullopt)))
                return c;
            if ((c = CompareText(a.NullIdComandaAlt, a.Row.IdComandaAlt, b.NullIdComandaAlt, b.Row.IdComandaAlt)))
                return c;
            if (modo_ == 3 && (c = CompareOpt(a.Course, b.Course))) return c;
            return tail();
        }
    }

    int modo_;
    bool inverse_;
};

bool InState(const HeldLine &l, const std::string &estado)
{
    return !l.NullEstado && Trimmed(l.Row.EstadoPrep) == estado;
}

bool InRoom(const HeldLine &l, const BoardMonitor &m) { return m.Salon <= 0 || l.SalonId == m.Salon; }

// The rows of lines of one set: filtered, shaped for the mode, sorted.
std::vector<BoardRow> MakeRows(const std::vector<const HeldLine *> &lines, const Totals &totals, const BoardMonitor &m,
                               const BoardFilter &f, bool ordenInverso)
{
    BoardQuery::CheckMode(m);
    const int course = BoardQuery::FilterCourse(f);
    const bool byState = f.StateIndex > 0 && f.StateIndex != EstadoFiltro::Finalizado;
    const std::string estado = std::to_string(f.StateIndex);

    std::vector<Placed> placed;
    placed.reserve(lines.size());
    for (const HeldLine *l : lines) {
        if ((byState && !InState(*l, estado)) || (course > 0 && l->Course != course) || !InRoom(*l, m)) continue;
        Placed p{l, nullptr, {}, {}, {}};
        const auto t = totals.find(l->Row.IdComanda);
        if (t != totals.end()) p.Totals = &t->second;
        if (l->Caja && l->Serie && l->Ticket) {
            p.MendedCaja = l->Caja;
            p.MendedSerie = l->Serie;
            p.MendedTicket = l->Ticket;
        }
        placed.push_back(p);
    }
    std::sort(placed.begin(), placed.end(), BoardOrder(m.Modo, ordenInverso));

    std::vector<BoardRow> rows;
    rows.reserve(placed.size());
    for (const Placed &p : placed) {
        BoardRow &r = rows.emplace_back(p.Line->Row);
        r.RecNo = static_cast<int>(rows.size());
        const OrderTotals none;
        const OrderTotals &t = p.Totals ? *p.Totals : none;
        r.CantidadTotal = t.Total.value_or(0);
        r.CantidadMaxima = t.Maxima.value_or(0);
        r.CantidadMinima = t.Minima.value_or(0);
        // What each mode's statement selects.
        r.LOrdArt = m.Modo == 0 ? p.Line->Course.value_or(0) : 0;
        r.OrdenArt = m.Modo == 3 ? p.Line->Course.value_or(0) : 0;
        r.MinFechaHoraEnvioLin = m.Modo >= 2 ? t.MinEnvio.value_or(db::DateTime()) : db::DateTime();
        if (m.Modo == 1) {
            r.Localizador.clear();
            r.TipoLocalizador.clear();
            r.DescLoc.clear();
            r.Salon.clear();
            r.NomSalon.clear();
            r.LocalizadorOld.reset();
            r.DescLocOld.clear();
            r.SalonOld.clear();
            r.NomSalonOld.clear();
        }
    }
    return rows;
}

}  // namespace

TBoardLines::TBoardLines(Queries queries) : q_(std::move(queries)) {}

void TBoardLines::Insert(HeldLine line)
{
    byOrder_[line.Row.IdComanda].push_back(line.Key);
    std::string key = line.Key;
    lines_[std::move(key)] = std::move(line);
}

void TBoardLines::Remove(int idComanda)
{
    const auto at = byOrder_.find(idComanda);
    if (at == byOrder_.end()) return;
    for (const std::string &k : at->second) {
        const auto held = lines_.find(k);
        if (held != lines_.end() && held->second.Row.IdComanda == idComanda) lines_.erase(held);
    }
    byOrder_.erase(at);
}

void TBoardLines::Update(const std::string &codMon, const db::UnseenWriters &unseen)
{
    if (!valid_ || codMon != codMon_ || Clock::now() - fullAt_ >= FullReadAfter) {
        ReadAll(codMon, unseen);
        return;
    }
    try {
        // A place, room or seller that came or went: read everything.
        const Masters masters = ScanMasters();
        if (masters.Count != masterCount_) {
            ReadAll(codMon, unseen);
            return;
        }
        std::set<int> changed;
        if (masters.Written != std::array<std::int64_t, 3>{}) AddOrdersOfChangedMasters(changed);

        // What changed since the lines were read: an order whose open lines
        // are not as many as held, one of whose lines was written by a
        // transaction the last read could not see (one of unseen_),
        // whose header changed, came or went, or whose lines that cancel
        // another but are not open are not as many as held or were written
        // since.
        db::Query &scan = q_("scan");
        BoardQuery::SetOpenOrderScan(scan, codMon, unseen_);
        scan.open();
        std::unordered_set<int> seen;
        std::unordered_map<int, int> open;  // the open lines of each order now
        for (; !scan.eof(); scan.next()) {
            const int order = scan.field(0).asInteger();
            const int lines = scan.field(1).asInteger();
            const bool written = scan.field(2).asInteger() > 0;
            const bool hasHeader = !scan.field(3).isNull();
            const std::int64_t header = hasHeader ? scan.field(3).asInt64() : 0;
            const std::int64_t closed = scan.field(4).isNull() ? 0 : scan.field(4).asInt64();
            const int closedCancelling = static_cast<int>(closed / 2);
            const bool closedWritten = closed % 2 == 1;
            seen.insert(order);
            open[order] = lines;
            if (const auto held = byOrder_.find(order); held != byOrder_.end()) {
                const auto first = held->second.empty() ? lines_.end() : lines_.find(held->second.front());
                const auto cancelling = closedCancelling_.find(order);
                const int heldCancelling = cancelling == closedCancelling_.end() ? 0 : cancelling->second;
                if (written || lines != static_cast<int>(held->second.size()) || first == lines_.end() || !hasHeader ||
                    header != first->second.OrderVersion || closedWritten || closedCancelling != heldCancelling)
                    changed.insert(order);
            } else if (const auto orphan = headless_.find(order); orphan != headless_.end()) {
                if (written || lines != orphan->second || hasHeader) {
                    changed.insert(order);
                    // Lines without their order count in the course list.
                    closedCourses_.reset();
                }
            } else {
                changed.insert(order);
            }
        }
        scan.close();
        for (const auto &[order, keys] : byOrder_)
            if (!seen.count(order)) changed.insert(order);
        for (auto it = headless_.begin(); it != headless_.end();) {
            if (seen.count(it->first)) {
                ++it;
            } else {
                closedCourses_.reset();
                it = headless_.erase(it);
            }
        }

        // The lines the terminals wrote meanwhile, on every monitor: a line
        // id of the board among them may change whether its course is
        // finished; a line of the monitor that is not open and was not held
        // open (a finished dish sent again) may take a course from the
        // course list. Without a read that tells from which line id on they
        // lie, both are asked again.
        const std::optional<std::int64_t> from = FirstUnseenLineId();
        std::vector<int> recentIdLins;
        if (from) {
            db::Query &recent = q_("recent");
            BoardQuery::SetRecentLines(recent, codMon, *from, unseen_);
            recent.open();
            for (; !recent.eof(); recent.next()) {
                if (!recent.field(0).isNull()) recentIdLins.push_back(recent.field(0).asInteger());
                if (recent.field(1).asInteger() == 1 && !lines_.count(recent.field(2).asString()))
                    closedCourses_.reset();
            }
            recent.close();
        } else {
            closedCourses_.reset();
        }

        // Many orders at once: one read of all is cheaper than one per order.
        if (changed.size() > std::max<std::size_t>(2 * BoardLineSet::kMaxOrders, byOrder_.size() / 4)) {
            ReadAll(codMon, unseen);
            return;
        }
        const std::unordered_set<std::string> fresh = ReadOrders(changed);
        for (const int order : changed) {
            if (byOrder_.count(order) || !open.count(order))
                headless_.erase(order);
            else
                headless_[order] = open[order];
        }

        // The line ids whose flag may have changed unseen, but those of lines
        // read just now.
        bool flagsRead = !from;
        if (from) {
            std::unordered_set<int> wanted(recentIdLins.begin(), recentIdLins.end());
            for (const auto &[order, ids] : dependent_) wanted.insert(ids.begin(), ids.end());
            std::set<int> ask;
            if (!wanted.empty())
                for (const auto &[key, l] : lines_)
                    if (l.IdLin && wanted.count(*l.IdLin) && !fresh.count(key)) ask.insert(*l.IdLin);
            if (!ask.empty()) {
                ReadLineIdFlags(ask);
                flagsRead = true;
            }
        } else {
            ReadLineIdFlags();
        }
        if (flagsRead)
            FindDependentLineIds();
        else if (!changed.empty())
            FindDependentLineIds(&changed);
        Remember(masters);
        unseen_ = unseen;
        last_ = {false, static_cast<int>(changed.size()), !from};
    } catch (...) {
        valid_ = false;
        throw;
    }
}

void TBoardLines::ReadAll(const std::string &codMon, const db::UnseenWriters &unseen)
{
    valid_ = false;
    lines_.clear();
    byOrder_.clear();
    headless_.clear();
    closedCourses_.reset();
    closedCancelling_.clear();
    dependent_.clear();
    const Masters masters = ScanMasters();
    BoardLineSet set;
    set.CodMon = codMon;

    std::vector<HeldLine> read = ReadWorkedOut(q_, "", set, &closedCancelling_);
    lines_.reserve(read.size());
    for (HeldLine &l : read) Insert(std::move(l));
    codMon_ = codMon;
    fullAt_ = Clock::now();
    unseen_ = unseen;
    masterCount_ = masters.Count;
    FindDependentLineIds();
    Remember(masters);
    valid_ = true;
    last_ = {true, static_cast<int>(byOrder_.size()), false};
}

TBoardLines::Masters TBoardLines::ScanMasters()
{
    db::Query &q = q_("masters");
    BoardQuery::SetMasterScan(q, unseen_);
    q.open();
    Masters m;
    for (int i = 0; i < 3; ++i) {
        m.Count[static_cast<std::size_t>(i)] = q.field(2 * i).asInt64();
        m.Written[static_cast<std::size_t>(i)] = q.field(2 * i + 1).asInt64();
    }
    m.IdLinGenerator = q.field(6).asInt64();
    m.Transaction = q.field(7).asInt64();
    q.close();
    return m;
}

void TBoardLines::AddOrdersOfChangedMasters(std::set<int> &changed)
{
    std::vector<std::string> places, sellers;
    std::set<int> rooms;
    db::Query &q = q_("changed-masters");
    BoardQuery::SetChangedMasters(q, unseen_);
    q.open();
    for (; !q.eof(); q.next()) {
        const std::string key = q.field(1).asString();
        switch (q.field(0).asInteger()) {
        case 1: places.push_back(key); break;
        case 2: rooms.insert(std::stoi(key)); break;
        default: sellers.push_back(key); break;
        }
    }
    q.close();
    auto among = [](const std::vector<std::string> &keys, const std::string &code) {
        return std::any_of(keys.begin(), keys.end(), [&](const std::string &k) { return CompareText(k, code) == 0; });
    };
    for (const auto &[order, keys] : byOrder_) {
        for (const std::string &k : keys) {
            const auto at = lines_.find(k);
            if (at == lines_.end()) continue;
            const HeldLine &l = at->second;
            // The order's place and former place, with their rooms, are the
            // order's; the seller is the line's.
            if ((!l.NullLocalizador && among(places, l.Row.Localizador)) ||
                (l.Row.LocalizadorOld && among(places, *l.Row.LocalizadorOld)) ||
                (l.SalonId && rooms.count(*l.SalonId)) || (l.SalonOldId && rooms.count(*l.SalonOldId)) ||
                (l.Vendedor && among(sellers, *l.Vendedor))) {
                changed.insert(order);
                break;
            }
        }
    }
}

void TBoardLines::ReadLineIdFlags()
{
    BoardLineSet set;
    set.CodMon = codMon_;
    db::Query &q = q_("line-id-flags");
    BoardQuery::SetLineIdFlags(q, set);
    const LineIdFlags flags = ReadLineIdFlagRows(q);
    for (auto &[key, l] : lines_) SetLineIdFlags(l, flags);
}

void TBoardLines::ReadLineIdFlags(const std::set<int> &idLins)
{
    LineIdFlags flags;
    InBatches(idLins, BoardQuery::kMaxLineIds, [&](const std::vector<int> &batch) {
        db::Query &q = q_("some-line-id-flags");
        BoardQuery::SetLineIdFlags(q, batch);
        const LineIdFlags some = ReadLineIdFlagRows(q);
        flags.Finished.insert(some.Finished.begin(), some.Finished.end());
        flags.Shared.insert(some.Shared.begin(), some.Shared.end());
    });
    for (auto &[key, l] : lines_)
        if (l.IdLin && idLins.count(*l.IdLin)) SetLineIdFlags(l, flags);
}

void TBoardLines::FindDependentLineIds(const std::set<int> *orders)
{
    // A line counts in its sending's course unless it is an extra (ESEXTRA
    // 1; NULL never counts), and an open one keeps that course unfinished.
    auto counts = [](const HeldLine &l) { return l.EsExtra && *l.EsExtra != 1; };
    auto find = [&](int order, const std::vector<std::string> &keys) {
        std::set<std::pair<int, int>> openCourses;  // sending, course
        for (const std::string &k : keys)
            if (const auto at = lines_.find(k); at != lines_.end()) {
                const HeldLine &l = at->second;
                if (counts(l) && l.IdEnvio && l.Course) openCourses.insert({*l.IdEnvio, *l.Course});
            }
        std::vector<int> ids;
        for (const std::string &k : keys) {
            const auto at = lines_.find(k);
            if (at == lines_.end() || !at->second.IdLin) continue;
            const HeldLine &l = at->second;
            // Without a sending or a course the statement finds no line to
            // wait for: finished whatever happens. An extra's course waits for
            // an open dish of its order held here, whose changes read the
            // order again.
            if (l.SharedIdLin ||
                (l.IdEnvio && l.Course && !counts(l) && !openCourses.count({*l.IdEnvio, *l.Course})))
                ids.push_back(*l.IdLin);
        }
        if (ids.empty())
            dependent_.erase(order);
        else
            dependent_[order] = std::move(ids);
    };
    if (!orders) {
        dependent_.clear();
        for (const auto &[order, keys] : byOrder_) find(order, keys);
        return;
    }
    for (const int order : *orders) {
        const auto held = byOrder_.find(order);
        if (held == byOrder_.end())
            dependent_.erase(order);
        else
            find(order, held->second);
    }
}

bool TBoardLines::AskUnseenOneByOne() const
{
    return valid_ && reads_.size() >= 2 && unseen_.oldest() < reads_[reads_.size() - 2].first;
}

std::optional<std::int64_t> TBoardLines::FirstUnseenLineId() const
{
    // The last read is the newest remembered. Whatever it could not see was
    // written by one of unseen_: those it asked for right before it began
    // started after the read before it had ended, when the generator stood
    // at that read's value at least; any other, numbered from the oldest of
    // them on, began after every remembered read whose successor's
    // transaction is numbered that or less had ended.
    std::optional<std::int64_t> oldest;
    if (!unseen_.askedAtStart)
        oldest = unseen_.oldest();
    else if (!unseen_.active.empty())
        oldest = unseen_.active.front();
    if (!oldest) {
        if (reads_.size() < 2) return std::nullopt;
        return reads_[reads_.size() - 2].second;
    }
    for (std::size_t i = reads_.size(); i-- > 1;)
        if (reads_[i].first <= *oldest) return reads_[i - 1].second;
    return std::nullopt;
}

void TBoardLines::Remember(const Masters &m)
{
    // Reads in one transaction are one read: its latest value stands for it.
    if (!reads_.empty() && reads_.back().first == m.Transaction) {
        reads_.back().second = m.IdLinGenerator;
        return;
    }
    reads_.emplace_back(m.Transaction, m.IdLinGenerator);
    // Every other one of the older half goes, but the first two reads: for
    // a transaction that began since the second one, however long ago, a
    // read that began before it and one before that are kept.
    if (reads_.size() > 64) {
        const std::size_t half = reads_.size() / 2;
        std::deque<std::pair<std::int64_t, std::int64_t>> kept;
        for (std::size_t i = 0; i < reads_.size(); ++i)
            if (i >= half || i % 2 == 0 || i == 1) kept.push_back(reads_[i]);
        reads_.swap(kept);
    }
}

std::unordered_set<std::string> TBoardLines::ReadOrders(const std::set<int> &orders)
{
    // The keys held in the orders now: where each is afterwards tells the course list.
    std::vector<std::string> before;
    for (const int id : orders)
        if (const auto held = byOrder_.find(id); held != byOrder_.end())
            before.insert(before.end(), held->second.begin(), held->second.end());

    std::vector<HeldLine> open, closed;  // closed: the orders' lines that are not open
    InBatches(orders, BoardLineSet::kMaxOrders, [&](const std::vector<int> &batch) {
        BoardLineSet set;
        set.Set = BoardLineSet::Orders;
        set.CodMon = codMon_;
        set.IdComandas = batch;
        db::Query &q = q_("order-lines");
        BoardQuery::SetLines(q, set);
        std::vector<HeldLine> lines = ReadLines(q);
        LineIdFlags flags;  // read with each line
        for (const HeldLine &l : lines) {
            if (l.Row.TodaComandaFinalizada == 1 && l.IdLin) flags.Finished.insert(*l.IdLin);
            if (l.SharedIdLin && l.IdLin) flags.Shared.insert(*l.IdLin);
        }

        // Every line of the monitor in the order, finished or not, may cancel one of them.
        CancellingLines cancelling;
        for (const HeldLine &l : lines)
            if (l.NumLinAnulada)
                AddCancelling(cancelling, l.Row.IdComanda, *l.NumLinAnulada,
                              {l.LinAnulada, l.TimeUpdate, RecordNumber(l.Key)});
        for (HeldLine &l : lines) {
            if (l.Finalizado == 0) {
                SetWorkedOut(l, cancelling, flags);
                open.push_back(std::move(l));
            } else {
                closed.push_back(std::move(l));
            }
        }
    });

    // A line moved between two of the orders leaves one and joins the other.
    for (const int id : orders) {
        Remove(id);
        closedCancelling_.erase(id);
    }
    std::unordered_set<std::string> fresh;
    for (HeldLine &l : open) {
        fresh.insert(l.Key);
        Insert(std::move(l));
    }
    for (const HeldLine &l : closed)
        if (l.NumLinAnulada && byOrder_.count(l.Row.IdComanda)) ++closedCancelling_[l.Row.IdComanda];

    // The courses of lines that are no longer open still count for the
    // course list; a line gone where this read cannot see it may take its
    // course away: the course list is read again.
    if (!closedCourses_) return fresh;
    std::unordered_set<std::string> accounted;
    for (const HeldLine &l : closed) accounted.insert(l.Key);
    for (const std::string &k : before)
        if (!lines_.count(k) && !accounted.count(k)) {
            closedCourses_.reset();
            return fresh;
        }
    for (const HeldLine &l : closed)
        if (l.Course && *l.Course > 0) closedCourses_->insert(*l.Course);
    return fresh;
}

std::vector<BoardRow> TBoardLines::Rows(const BoardMonitor &m, const BoardFilter &f, bool ordenInverso) const
{
    Totals totals;
    std::vector<const HeldLine *> lines;
    lines.reserve(lines_.size());
    for (const auto &[key, l] : lines_) {
        AddToTotals(totals[l.Row.IdComanda], l);
        lines.push_back(&l);
    }
    return MakeRows(lines, totals, m, f, ordenInverso);
}

std::vector<SummaryGroup> TBoardLines::Summary(const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly,
                                               bool withExtras) const
{
    auto listed = [&](const HeldLine &l) {
        if (l.EsExtra != 0 || !InRoom(l, m)) return false;
        if (menusOnly) return MarcaSi(l.Row.ParteDeMenu);
        if (aLaCarteOnly) return !MarcaSi(l.Row.ParteDeMenu);
        return true;
    };
    // A dish as the statement groups it: course, then name (NULL first).
    struct DishKey {
        std::optional<int> Course;
        bool NullConcepto;
        std::string Concepto;  // without trailing blanks
        int IdComanda = 0;     // with extras only
        std::optional<int> IdLin;
        bool operator<(const DishKey &o) const
        {
            if (int c = CompareOpt(Course, o.Course)) return c < 0;
            if (int c = CompareText(NullConcepto, Concepto, o.NullConcepto, o.Concepto)) return c < 0;
            if (IdComanda != o.IdComanda) return IdComanda < o.IdComanda;
            return CompareOpt(IdLin, o.IdLin) < 0;
        }
    };
    struct Dish {
        std::string Concepto;
        std::optional<double> Cantidad;
    };
    std::map<DishKey, Dish> dishes;
    for (const auto &[key, l] : lines_) {
        if (!listed(l)) continue;
        DishKey k{l.Course, l.NullConcepto, Trimmed(l.Row.Concepto), 0, std::nullopt};
        if (withExtras) {
            k.IdComanda = l.Row.IdComanda;
            k.IdLin = l.IdLin;
        }
        Dish &d = dishes.try_emplace(k, Dish{l.Row.Concepto, std::nullopt}).first->second;
        if (l.Cantidad) d.Cantidad = d.Cantidad.value_or(0) + *l.Cantidad;
    }

    std::vector<SummaryDish> rows;
    rows.reserve(dishes.size());
    if (!withExtras) {
        for (const auto &[k, d] : dishes) rows.push_back({d.Concepto, k.Course.value_or(0), d.Cantidad.value_or(0), {}, {}});
        return BoardSummary::Group(rows);
    }

    // The extras of each dish line, in the order they were written.
    std::vector<const HeldLine *> extraLines;
    for (const auto &[key, l] : lines_)
        if (l.EsExtra == 1 && !l.NullConcepto) extraLines.push_back(&l);
    std::sort(extraLines.begin(), extraLines.end(), [](const HeldLine *a, const HeldLine *b) {
        if (a->Row.IdComanda != b->Row.IdComanda) return a->Row.IdComanda < b->Row.IdComanda;
        if (int c = CompareOpt(a->IdLin, b->IdLin)) return c < 0;
        return CompareKey(a->Key, b->Key) < 0;
    });
    std::map<std::pair<int, int>, std::vector<std::string>> extras;
    for (const HeldLine *e : extraLines) extras[{e->Row.IdComanda, e->IdLin.value_or(0)}].push_back(e->Row.Concepto);

    for (const auto &[k, d] : dishes) {
        SummaryDish r{d.Concepto, k.Course.value_or(0), d.Cantidad.value_or(0), {}, {}};
        const auto it = extras.find({k.IdComanda, k.IdLin.value_or(0)});
        if (it != extras.end()) r.SetExtras(it->second);
        rows.push_back(std::move(r));
    }
    return BoardSummary::Group(BoardSummary::AddUp(rows));
}

std::vector<ChartSlice> TBoardLines::Chart(const BoardMonitor &m, int stateFilter, int courseFilter) const
{
    const std::string estado = std::to_string(stateFilter);
    // By state as the statement groups them: NULL first, then the texts in order.
    struct StateKey {
        bool Null;
        std::string Estado;
        bool operator<(const StateKey &o) const { return CompareText(Null, Estado, o.Null, o.Estado) < 0; }
    };
    std::map<StateKey, std::optional<double>> states;
    for (const auto &[key, l] : lines_) {
        if (l.EsExtra != 0 || !InRoom(l, m)) continue;
        if (stateFilter > 0 && !InState(l, estado)) continue;
        if (courseFilter > 0 && l.Course != courseFilter) continue;
        std::optional<double> &sum = states[StateKey{l.NullEstado, Trimmed(l.Row.EstadoPrep)}];
        if (l.Cantidad) sum = sum.value_or(0) + *l.Cantidad;
    }
    std::vector<ChartSlice> slices;
    for (const auto &[k, sum] : states)
        slices.push_back(ChartSlice{k.Null ? "Otro" : BoardSummary::ChartLabel(k.Estado), sum.value_or(0)});
    return slices;
}

std::vector<std::string> TBoardLines::Courses(int stateIndex)
{
    std::set<int> courses;
    if (stateIndex > 0 && stateIndex != EstadoFiltro::Finalizado) {
        // A state filter counts finished lines of that state, and a finished
        // line changes its state unseen: read them all.
        db::Query &q = q_("courses");
        BoardQuery::SetCourseList(q, codMon_, stateIndex);
        q.open();
        for (; !q.eof(); q.next()) courses.insert(q.field("ORDEN").asInteger());
        q.close();
    } else {
        if (!closedCourses_) {
            db::Query &q = q_("closed-courses");
            BoardQuery::SetClosedCourseList(q, codMon_);
            q.open();
            std::set<int> closed;  // kept only once read whole
            for (; !q.eof(); q.next()) closed.insert(q.field("ORDEN").asInteger());
            q.close();
            closedCourses_ = std::move(closed);
        }
        courses = *closedCourses_;
        for (const auto &[k, l] : lines_)
            if (l.Course && *l.Course > 0) courses.insert(*l.Course);
    }
    std::vector<std::string> items{"TODOS"};
    for (const int orden : courses) items.push_back(std::to_string(orden) + "-" + CourseName(orden));
    return items;
}

std::vector<BoardRow> TBoardLines::FinishedRows(const Queries &queries, const BoardMonitor &m, const BoardFilter &f,
                                                bool ordenInverso)
{
    BoardQuery::CheckMode(m);
    BoardQuery::FilterCourse(f);
    // The window's start once, for every statement of the read.
    db::Query &window = queries("finished-window");
    BoardQuery::SetFinishedWindowStart(window, m);
    window.open();
    BoardLineSet set;
    set.Set = BoardLineSet::Finished;
    set.CodMon = m.CodMon;
    set.Desde = window.field(0).asDateTime();
    window.close();

    std::vector<HeldLine> read = ReadWorkedOut(queries, "finished-", set);

    // The quantities and earliest sending of the orders' open lines.
    Totals totals;
    db::Query &t = queries("totals");
    BoardQuery::SetOrderTotals(t, m);
    t.open();
    for (; !t.eof(); t.next()) {
        OrderTotals &o = totals[t.field(0).asInteger()];
        o.Total = OptFloat(t, 1);
        o.Maxima = OptFloat(t, 2);
        o.Minima = OptFloat(t, 3);
        o.MinEnvio = OptTime(t, 4);
    }
    t.close();

    std::vector<const HeldLine *> lines;
    lines.reserve(read.size());
    for (HeldLine &l : read) lines.push_back(&l);
    return MakeRows(lines, totals, m, f, ordenInverso);
}
