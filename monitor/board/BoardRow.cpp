/*
 * Turns the records of a board query into BoardRow values. A BoardRowReader looks up each column's
 * position by name once, when built, and its Read then fetches by position from the record the
 * query stands on. Columns does the fetching and settles what an absent column or a null becomes,
 * so the row code needs no checks of its own. ReadAll walks a whole result with one reader;
 * BoardRow::Read builds one for a single record.
 */
#include "monitor/board/BoardRow.h"

namespace {

// Where each column the board reads sits in a result, found once per result:
// a board of a thousand lines reads some forty columns of each.
struct Columns {
    // Keeps a reference to the query, so it must not outlive it; it is made afresh wherever it is
    // needed and holds nothing else.
    explicit Columns(const db::Query &q) : q_(q) {}
    int Of(const char *name) const { return q_.fieldIndex(name); }

    // A negative position means the result has no such column. Each getter tests for it first and
    // answers with an empty value, which lets queries with different column lists share one
    // reader.
    std::string Text(int i) const { return i < 0 ? std::string() : q_.field(i).asString(); }
    // Null and a missing column both read as 0, so a caller that must tell them from a real 0 also
    // has to ask IsNull.
    int Int(int i) const
    {
        if (i < 0) return 0;
        const db::Field f = q_.field(i);
        return f.isNull() ? 0 : f.asInteger();
    }
    double Float(int i) const
    {
        if (i < 0) return 0;
        const db::Field f = q_.field(i);
        return f.isNull() ? 0 : f.asFloat();
    }
    db::DateTime Date(int i) const
    {
        if (i < 0) return {};
        const db::Field f = q_.field(i);
        return f.isNull() ? db::DateTime() : f.asDateTime();
    }
    // A missing column counts as not null here, unlike in OptText, which gives nothing for both
    // cases.
    bool IsNull(int i) const { return i >= 0 && q_.field(i).isNull(); }
    std::optional<std::string> OptText(int i) const
    {
        if (i < 0) return std::nullopt;
        const db::Field f = q_.field(i);
        if (f.isNull()) return std::nullopt;
        return f.asString();
    }

private:
    const db::Query &q_;
};

}  // namespace

// One position per column read. make_unique sets them all to 0, which is a valid position, so a
// member added here without its own lookup in the constructor would silently read the first
// column.
struct BoardRowReader::Index {
    int LOrdArt, OrdenArt, IdComandaAlt, Localizador, TipoLocalizador, DescLoc, Salon, NomSalon, LocalizadorOld,
        DescLocOld, SalonOld, NomSalonOld, FechaHoraEnvio, NumComanda, NComensales, Referencia, MaxOrdenEnviado,
        HoraEnvOrden, HoraCambioLoc, NomVendedor, MinFechaHoraEnvioLin, TodaComandaFinalizada, LinCancelada,
        LastUpdate, CantidadTotal, CantidadMaxima, CantidadMinima, IdComanda, IdLinComanda, IdEnvioComanda, NumLin,
        NumLinMenu, NumLinComanda, TicketAparcado, SerieAparcado, CajaAparcado, ParteDeMenu, Grupo, CodigoMenu,
        ConceptoMenu, ComentarioMenu, Comentario, EsExtra, Hora, HoraEnvio, Cantidad, Concepto, EstadoPrep,
        Finalizado, DescIncidencia, PosComensal, TiempoPrepPlato, CodMon, Articulo;
};

BoardRowReader::BoardRowReader(const db::Query &q) : index_(std::make_unique<Index>())
{
    const Columns c(q);
    Index &x = *index_;
    // The first LORDART of the result is the one meant: modes 1 to 3 put a
    // constant ahead of the line's own column.
    x.LOrdArt = c.Of("LORDART");
    x.OrdenArt = c.Of("ORDENART");
    x.IdComandaAlt = c.Of("IDCOMANDA_ALT");
    x.Localizador = c.Of("LOCALIZADOR");
    x.TipoLocalizador = c.Of("TIPOLOCALIZADOR");
    x.DescLoc = c.Of("DESCLOC");
    // The trailing underscore is part of the column name, as it is for CODMON_ and ARTICULO_
    // below; the queries must name their columns to match.
    x.Salon = c.Of("SALON_");
    x.NomSalon = c.Of("NOMSALON");
    x.LocalizadorOld = c.Of("LOCALIZADOR_OLD");
    x.DescLocOld = c.Of("DESCLOCOLD");
    x.SalonOld = c.Of("SALON_OLD");
    x.NomSalonOld = c.Of("NOMSALONOLD");
    x.FechaHoraEnvio = c.Of("FECHAHORAENVIO");
    x.NumComanda = c.Of("NUMCOMANDA");
    x.NComensales = c.Of("NCOMENSALES");
    x.Referencia = c.Of("REFERENCIA");
    x.MaxOrdenEnviado = c.Of("MAXORDENVIADO");
    x.HoraEnvOrden = c.Of("HORAENVORDEN");
    x.HoraCambioLoc = c.Of("HORACAMBIOLOC");
    x.NomVendedor = c.Of("NOMVENDEDOR");
    x.MinFechaHoraEnvioLin = c.Of("MINFECHAHORAENVIOLIN");
    x.TodaComandaFinalizada = c.Of("TODACOMANDA_FINALIZADA");
    x.LinCancelada = c.Of("LINCANCELADA");
    x.LastUpdate = c.Of("LASTUPDATE");
    x.CantidadTotal = c.Of("CANTIDAD_TOTAL");
    x.CantidadMaxima = c.Of("CANTIDAD_MAXIMA");
    x.CantidadMinima = c.Of("CANTIDAD_MINIMA");
    x.IdComanda = c.Of("IDCOMANDA");
    x.IdLinComanda = c.Of("IDLIN_COMANDA");
    x.IdEnvioComanda = c.Of("IDENVIO_COMANDA");
    x.NumLin = c.Of("NUM_LIN");
    x.NumLinMenu = c.Of("NUM_LIN_MENU");
    x.NumLinComanda = c.Of("NUM_LIN_COMANDA");
    x.TicketAparcado = c.Of("TICKET_APARCADO");
    x.SerieAparcado = c.Of("SERIE_APARCADO");
    x.CajaAparcado = c.Of("CAJA_APARCADO");
    x.ParteDeMenu = c.Of("PARTEDEMENU");
    x.Grupo = c.Of("GRUPO");
    x.CodigoMenu = c.Of("CODIGOMENU");
    x.ConceptoMenu = c.Of("CONCEPTOMENU");
    x.ComentarioMenu = c.Of("COMENTARIO_MENU");
    x.Comentario = c.Of("COMENTARIO");
    x.EsExtra = c.Of("ESEXTRA");
    x.Hora = c.Of("HORA");
    x.HoraEnvio = c.Of("HORAENVIO");
    x.Cantidad = c.Of("CANTIDAD");
    x.Concepto = c.Of("CONCEPTO");
    x.EstadoPrep = c.Of("ESTADO_PREP");
    x.Finalizado = c.Of("FINALIZADO");
    x.DescIncidencia = c.Of("DESC_INCIDENCIA");
    x.PosComensal = c.Of("POSCOMENSAL");
    x.TiempoPrepPlato = c.Of("TIEMPOPREPLATO");
    x.CodMon = c.Of("CODMON_");
    x.Articulo = c.Of("ARTICULO_");
}

BoardRowReader::~BoardRowReader() = default;

// Reads the current record without moving the query. The query must have the same column layout as
// the one the reader was built on, since only positions are kept.
BoardRow BoardRowReader::Read(const db::Query &q) const
{
    const Columns c(q);
    const Index &x = *index_;
    BoardRow r;
    r.RecNo = q.recNo();
    r.LOrdArt = c.Int(x.LOrdArt);
    r.OrdenArt = c.Int(x.OrdenArt);
    r.IdComandaAlt = c.Text(x.IdComandaAlt);
    r.Localizador = c.Text(x.Localizador);
    r.TipoLocalizador = c.Text(x.TipoLocalizador);
    r.DescLoc = c.Text(x.DescLoc);
    r.Salon = c.Text(x.Salon);
    r.NomSalon = c.Text(x.NomSalon);
    // Kept optional so that no value stays distinct from an empty text; the other old-location
    // fields fold both into an empty string.
    r.LocalizadorOld = c.OptText(x.LocalizadorOld);
    r.DescLocOld = c.Text(x.DescLocOld);
    r.SalonOld = c.Text(x.SalonOld);
    r.NomSalonOld = c.Text(x.NomSalonOld);
    r.FechaHoraEnvio = c.Date(x.FechaHoraEnvio);
    r.NumComanda = c.Int(x.NumComanda);
    r.NComensales = c.Int(x.NComensales);
    r.Referencia = c.Text(x.Referencia);
    r.MaxOrdenEnviado = c.Int(x.MaxOrdenEnviado);
    r.HoraEnvOrden = c.Date(x.HoraEnvOrden);
    r.HoraCambioLoc = c.Date(x.HoraCambioLoc);
    r.NomVendedor = c.Text(x.NomVendedor);
    r.MinFechaHoraEnvioLin = c.Date(x.MinFechaHoraEnvioLin);

    // Kept as a number, whereas EsExtra and Finalizado below become true only for exactly 1.
    r.TodaComandaFinalizada = c.Int(x.TodaComandaFinalizada);
    r.LinCancelada = c.Int(x.LinCancelada);
    r.LastUpdate = c.Date(x.LastUpdate);
    r.CantidadTotal = c.Float(x.CantidadTotal);
    r.CantidadMaxima = c.Float(x.CantidadMaxima);
    r.CantidadMinima = c.Float(x.CantidadMinima);

    r.IdComanda = c.Int(x.IdComanda);
    r.IdLinComanda = c.Int(x.IdLinComanda);
    r.IdEnvioComanda = c.Int(x.IdEnvioComanda);
    r.NumLin = c.Int(x.NumLin);
    r.NumLinMenu = c.Int(x.NumLinMenu);
    r.NumLinComanda = c.Int(x.NumLinComanda);
    // Int has already turned a null into 0, so this flag is what tells a missing key from a key of
    // 0. One null part is enough: a send id of 15 with a null line number gives 15, 0 and KeyNull
    // true.
    r.KeyNull = c.IsNull(x.IdEnvioComanda) || c.IsNull(x.NumLinComanda);
    r.Articulo = c.Text(x.Articulo);
    r.TicketAparcado = c.Int(x.TicketAparcado);
    r.SerieAparcado = c.Int(x.SerieAparcado);
    r.CajaAparcado = c.Int(x.CajaAparcado);
    r.ParteDeMenu = c.Text(x.ParteDeMenu);
    r.Grupo = c.OptText(x.Grupo);
    r.CodigoMenu = c.Text(x.CodigoMenu);
    r.ConceptoMenu = c.Text(x.ConceptoMenu);
    r.ComentarioMenu = c.Text(x.ComentarioMenu);
    r.Comentario = c.Text(x.Comentario);
    r.EsExtra = c.Int(x.EsExtra) == 1;
    r.Hora = c.Date(x.Hora);
    r.HoraEnvio = c.Date(x.HoraEnvio);
    r.Cantidad = c.Float(x.Cantidad);
    // Tells a null quantity from a real 0, since both leave Cantidad at 0.
    r.CantidadNull = c.IsNull(x.Cantidad);
    r.Concepto = c.Text(x.Concepto);
    r.EstadoPrep = c.Text(x.EstadoPrep);
    r.Finalizado = c.Int(x.Finalizado) == 1;
    r.DescIncidencia = c.Text(x.DescIncidencia);
    r.PosComensal = c.Int(x.PosComensal);
    r.TiempoPrepPlato = c.Int(x.TiempoPrepPlato);
    r.CodMon = c.Text(x.CodMon);
    return r;
}

// Looks up every column again for the one record, so a loop over many records should keep a single
// reader, as ReadAll does.
BoardRow BoardRow::Read(const db::Query &q)
{
    return BoardRowReader(q).Read(q);
}

std::vector<BoardRow> BoardRow::ReadAll(db::Query &q)
{
    std::vector<BoardRow> rows;
    // Only room set aside ahead of the loop; the rows that come back are those the loop visits.
    rows.reserve(static_cast<std::size_t>(q.recordCount()));
    // Built before the loop so the name lookups are paid once for the whole result, even when it
    // is empty.
    const BoardRowReader reader(q);
    for (q.first(); !q.eof(); q.next()) rows.push_back(reader.Read(q));
    // The loop leaves the query at its end; this puts it back on the first record for the caller.
    // An empty result has no record to return to.
    if (!q.isEmpty()) q.first();
    return rows;
}
