#include "monitor/board/BoardRow.h"

namespace {

std::string Text(const db::Query &q, const char *name)
{
    return q.hasField(name) ? q.field(name).asString() : std::string();
}

int Int(const db::Query &q, const char *name)
{
    if (!q.hasField(name)) return 0;
    db::Field f = q.field(name);
    return f.isNull() ? 0 : f.asInteger();
}

double Float(const db::Query &q, const char *name)
{
    if (!q.hasField(name)) return 0;
    db::Field f = q.field(name);
    return f.isNull() ? 0 : f.asFloat();
}

db::DateTime Date(const db::Query &q, const char *name)
{
    if (!q.hasField(name)) return {};
    db::Field f = q.field(name);
    return f.isNull() ? db::DateTime() : f.asDateTime();
}

std::optional<std::string> OptText(const db::Query &q, const char *name)
{
    if (!q.hasField(name)) return std::nullopt;
    db::Field f = q.field(name);
    if (f.isNull()) return std::nullopt;
    return f.asString();
}

}  // namespace

BoardRow BoardRow::Read(const db::Query &q)
{
    BoardRow r;
    r.RecNo = q.recNo();
    // The first LORDART of the result is the one meant: modes 1 to 3 put a
    // constant ahead of the line's own column.
    r.LOrdArt = Int(q, "LORDART");
    r.OrdenArt = Int(q, "ORDENART");
    r.IdComandaAlt = Text(q, "IDCOMANDA_ALT");
    r.Localizador = Text(q, "LOCALIZADOR");
    r.TipoLocalizador = Text(q, "TIPOLOCALIZADOR");
    r.DescLoc = Text(q, "DESCLOC");
    r.Salon = Text(q, "SALON_");
    r.NomSalon = Text(q, "NOMSALON");
    r.LocalizadorOld = OptText(q, "LOCALIZADOR_OLD");
    r.DescLocOld = Text(q, "DESCLOCOLD");
    r.SalonOld = Text(q, "SALON_OLD");
    r.NomSalonOld = Text(q, "NOMSALONOLD");
    r.FechaHoraEnvio = Date(q, "FECHAHORAENVIO");
    r.NumComanda = Int(q, "NUMCOMANDA");
    r.NComensales = Int(q, "NCOMENSALES");
    r.Referencia = Text(q, "REFERENCIA");
    r.MaxOrdenEnviado = Int(q, "MAXORDENVIADO");
    r.HoraEnvOrden = Date(q, "HORAENVORDEN");
    r.HoraCambioLoc = Date(q, "HORACAMBIOLOC");
    r.NomVendedor = Text(q, "NOMVENDEDOR");
    r.MinFechaHoraEnvioLin = Date(q, "MINFECHAHORAENVIOLIN");

    r.TodaComandaFinalizada = Int(q, "TODACOMANDA_FINALIZADA");
    r.LinCancelada = Int(q, "LINCANCELADA");
    r.LastUpdate = Date(q, "LASTUPDATE");
    r.CantidadTotal = Float(q, "CANTIDAD_TOTAL");
    r.CantidadMaxima = Float(q, "CANTIDAD_MAXIMA");
    r.CantidadMinima = Float(q, "CANTIDAD_MINIMA");

    r.IdComanda = Int(q, "IDCOMANDA");
    r.IdLinComanda = Int(q, "IDLIN_COMANDA");
    r.IdEnvioComanda = Int(q, "IDENVIO_COMANDA");
    r.NumLin = Int(q, "NUM_LIN");
    r.NumLinMenu = Int(q, "NUM_LIN_MENU");
    r.NumLinComanda = Int(q, "NUM_LIN_COMANDA");
    r.TicketAparcado = Int(q, "TICKET_APARCADO");
    r.SerieAparcado = Int(q, "SERIE_APARCADO");
    r.CajaAparcado = Int(q, "CAJA_APARCADO");
    r.ParteDeMenu = Text(q, "PARTEDEMENU");
    r.Grupo = OptText(q, "GRUPO");
    r.CodigoMenu = Text(q, "CODIGOMENU");
    r.ConceptoMenu = Text(q, "CONCEPTOMENU");
    r.ComentarioMenu = Text(q, "COMENTARIO_MENU");
    r.Comentario = Text(q, "COMENTARIO");
    r.EsExtra = Int(q, "ESEXTRA") == 1;
    r.Hora = Date(q, "HORA");
    r.HoraEnvio = Date(q, "HORAENVIO");
    r.Cantidad = Float(q, "CANTIDAD");
    r.Concepto = Text(q, "CONCEPTO");
    r.EstadoPrep = Text(q, "ESTADO_PREP");
    r.Finalizado = Int(q, "FINALIZADO") == 1;
    r.DescIncidencia = Text(q, "DESC_INCIDENCIA");
    r.PosComensal = Int(q, "POSCOMENSAL");
    r.TiempoPrepPlato = Int(q, "TIEMPOPREPLATO");
    r.CodMon = Text(q, "CODMON_");
    return r;
}

std::vector<BoardRow> BoardRow::ReadAll(db::Query &q)
{
    std::vector<BoardRow> rows;
    rows.reserve(static_cast<std::size_t>(q.recordCount()));
    for (q.first(); !q.eof(); q.next()) rows.push_back(Read(q));
    if (!q.isEmpty()) q.first();
    return rows;
}
