/*
 * Writes kitchen orders to the database and tells the kitchen monitors about them, within the
 * caller's transaction and without committing it. A sending draws its number, then stores the
 * order's header, then writes the rows monitor by monitor, and last posts an event to the monitors
 * that took a line. Orders come either as KitchenOrder values, whose rows are written here, or as
 * a TTicket, whose lines write their own rows; both share the same frame, EnviarLineas. One
 * statement is handed through all the steps and reloaded with new SQL each time, so each step must
 * finish with it before the next one starts. Lines, menu dishes and extras all go to LINEACOMANDA,
 * told apart by their numbers and by ESEXTRA.
 */
#include "tickets/KitchenOrderWriter.h"

#include "catalogue/MenuTPV.h"
#include "catalogue/Zeltora.h"
#include "framework/GuardadoEntero.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// A missing number is stored as NULL, while 0 is stored as 0: the two stay different in the table.
db::Value EnteroONulo(const std::optional<int> &v)
{
    return v ? db::Value(*v) : db::Value();
}

// Execute and close; the rows the statement reported.
int Ejecutar(db::Statement &s)
{
    s.execute();
    // Read before the close, while the statement still holds the result of this execution.
    const int filas = static_cast<int>(s.rowsAffected());
    s.close();
    return filas;
}

// The line's cancellation columns, shared by every kind of row.
db::Value NumLinAnulada(const KitchenLine &line)
{
    return EnteroONulo(line.NumLinAnulada);
}

// The id is trimmed first, so a terminal id made of blanks alone is treated like an empty one.
db::Value IdTerminal(const KitchenLine &line)
{
    return framework::VacioONulo(Trim(line.IdTerminal));
}

}  // namespace

// Exact comparison, with no trimming and no change of case, so codMon must be written just as in
// the article's list. An article with an empty list goes to no monitor.
bool KitchenArticle::TieneMonitor(const std::string &codMon) const
{
    return std::find(Monitores.begin(), Monitores.end(), codMon) != Monitores.end();
}

// The text shown for an extra. An article without a name counts as no article here, so the comment
// is used in both cases; it can still be empty.
std::string KitchenExtra::GetTexto() const
{
    if (Articulo && !Articulo->Nombre.empty()) return Articulo->Nombre;
    return Comentario;
}

// Finds a line number for a menu dish that no other dish of the same course holds. The number
// joins the line's position, the course and a counter: position 3, course index 1 and counter 2
// give "0003" and "2002", read as 32002. The position keeps menu lines apart and the thousands
// keep courses apart, which is why only this course is searched. That holds while a course has at
// most 1000 dishes.
int KitchenCourse::GetNumLinComandaLibre(int indiceCurso, int posicion) const
{
    const int n = static_cast<int>(Platos.size());
    // Counting starts at 0 each time, so the number of a dish taken out is given again. With two
    // dishes at position 3 of the first course, one holding 31001 and the other new, the new one
    // gets 31000.
    for (int i = 0; i < n; ++i) {
        const std::string texto =
            PadZeros(std::to_string(posicion), 4) + std::to_string(i + 1000 * (indiceCurso + 1));
        const int candidato = std::stoi(texto);
        const bool ocupado = std::any_of(Platos.begin(), Platos.end(),
                                         [&](const KitchenMenuDish &p) { return p.NumLinComanda == candidato; });
        if (!ocupado) return candidato;
    }
    // The dish being numbered carries none, so a course that holds it always
    // has a free candidate; an empty course has none to give.
    return -1;
}

namespace {

// How a refused sending names the order: by the parked ticket it belongs to.
std::string NombreComanda(int serie, int numero)
{
    // Series 2 and number 57 give "la comanda del ticket aparcado 2/57".
    return "la comanda del ticket aparcado " + std::to_string(serie) + "/" + std::to_string(numero);
}

}  // namespace

KitchenOrderWriter::KitchenOrderWriter(db::Transaction &tr) : tr_(tr) {}

// Draws the next row id from the sequence. It loads its own SQL into the caller's statement, so it
// has to be called before the caller sets the text and parameters of the row's insert, never
// between that and the execution.
int KitchenOrderWriter::NuevoIdLinComanda(db::Statement &s)
{
    framework::SetSql(s, {"SELECT NEXT VALUE FOR IDLIN_COMANDA AS ID FROM RDB$DATABASE"}, {});
    s.execute();
    const int id = static_cast<int>(s.field("ID").asInt64());
    s.close();
    return id;
}

// Uses a statement of its own, since it runs before the sending's shared statement exists.
// Generators stand outside transactions: a sending that is undone does not give its number back,
// so gaps in the numbers are normal.
int KitchenOrderWriter::NuevoIdEnvio()
{
    db::Statement s(tr_);
    s.sql().add("SELECT GEN_ID(IDENVIO_COMANDA, 1) AS ID FROM RDB$DATABASE");
    s.execute();
    return static_cast<int>(s.field("ID").asInt64());
}

// Sends the order's lines at the given positions, counted from 0. A position outside the order
// makes at() throw from inside the guarded block. The order is not const because menu dishes
// without a number receive one while they are written.
KitchenOrderWriter::Envio KitchenOrderWriter::Enviar(KitchenOrder &order, const std::vector<int> &lineas,
                                                     const std::vector<std::string> &monitores)
{
    return EnviarLineas(order, monitores, [&](db::Statement &s, const std::string &codMon, int idEnvio) {
        bool tocado = false;
        for (int i : lineas) {
            KitchenLine &line = order.Lineas.at(static_cast<std::size_t>(i));
            bool va = false;
            // A menu is routed by its dishes: one dish for this monitor is enough, and the
            // monitors of the menu's own article are not looked at. The dishes meant for other
            // monitors are left out later, when the rows are written.
            if (line.EsMenu()) {
                for (const KitchenCourse &curso : line.Menu)
                    for (const KitchenMenuDish &plato : curso.Platos)
                        va = va || plato.Articulo.TieneMonitor(codMon);
            } else {
                va = line.Articulo.TieneMonitor(codMon);
            }
            if (!va) continue;
            GuardarLineaComanda(s, order, line, codMon, idEnvio);
            // Set by routing, not by rows written: a menu whose dishes for this monitor were all
            // printed and unchanged still counts, and the monitor is told.
            tocado = true;
        }
        return tocado;
    });
}

// The frame common to both kinds of sending. The escribir callback writes the rows of one monitor
// and returns whether any line was meant for it; only monitors that return true are listed in the
// result and notified. The header is stored even when no monitor takes a line.
KitchenOrderWriter::Envio KitchenOrderWriter::EnviarLineas(
    const KitchenOrder &order, const std::vector<std::string> &monitores,
    const std::function<bool(db::Statement &, const std::string &, int)> &escribir)
{
    Envio envio;
    envio.IdEnvio = NuevoIdEnvio();
    db::Statement s(tr_);
    // The sending is whole or nothing: a row another terminal holds undoes
    // the header and every row written before it, and no monitor is told.
    framework::GuardarEntero(s, NombreComanda(order.SerieAparcado, order.IdComanda), [&] {
        GuardarComanda(s, order);
        for (const std::string &codMon : monitores)
            if (escribir(s, codMon, envio.IdEnvio)) envio.Monitores.push_back(codMon);
        // Comes after all the rows, so that the list of monitors is complete. Firebird delivers
        // events on commit, so a monitor that wakes up can already read the new rows.
        AvisarMonitores(s, envio.Monitores);
        return 0;
    });
    return envio;
}

// Fills in the monitors of an article that arrives without them; a list already set by the caller
// is kept as it is. The codes are read once for each article and remembered by this writer, so
// later changes to ARTMONITOR are not noticed by it. An article without rows is remembered too,
// with an empty list, and is not queried again.
void KitchenOrderWriter::CargarMonitores(TArticulo &articulo)
{
    if (articulo.Monitores.size() > 0) return;
    auto it = monitoresArticulo_.find(articulo.ARTICULO_);
    if (it == monitoresArticulo_.end()) {
        db::Query q(tr_);
        q.sql().add("SELECT CODMON_ FROM ARTMONITOR WHERE ARTICULO_ = :ARTICULO_ ORDER BY CODMON_");
        q.param("ARTICULO_").setString(articulo.ARTICULO_);
        q.open();
        std::vector<std::string> codigos;
        for (; !q.eof(); q.next()) codigos.push_back(Trim(q.field("CODMON_").asString()));
        it = monitoresArticulo_.emplace(articulo.ARTICULO_, std::move(codigos)).first;
    }
    // Each article gets monitor objects of its own, because it owns them; only the codes are
    // shared through the cache. Nothing but the code is filled in.
    for (const std::string &codigo : it->second) {
        auto monitor = std::make_unique<TZeltora>();
        monitor->Codigo = codigo;
        articulo.Monitores.items().push_back(std::move(monitor));
    }
}

// Sends lines of a parked ticket. The KitchenOrder built here serves only as the header: its own
// line list stays empty, since the rows come from the ticket's lines. The parked number becomes
// the order's IdComanda, which is what ties later sendings of the same ticket to the same order.
KitchenOrderWriter::Envio KitchenOrderWriter::Enviar(TTicket &ticket, const std::vector<int> &lineas,
                                                     const std::vector<std::string> &monitores)
{
    KitchenOrder order;
    order.IdComanda = ticket.TicketAparcado;
    order.SerieAparcado = ticket.SerieAparcado;
    order.CajaAparcado = ticket.CajaAparcado;
    order.NumComanda = ticket.NumComanda;
    order.Localizador = ticket.Localizador.LOCALIZADOR_;
    order.TipoLocalizador = ticket.Localizador.TIPO;
    order.NComensales = ticket.Localizador.NCOMENSALES;
    order.Referencia = ticket.Referencia;
    order.Vendedor = ticket.Vendedor.VENDEDOR_;
    order.IdTerminal = ticket.IdTerminal;

    std::vector<TLineaVenta *> enviadas;
    // All the lines are prepared before the sending begins. Routing below asks each article for
    // its monitors, so without this step an article that came without a list would match none and
    // its line would be left out.
    for (int i : lineas) {
        TLineaVenta &line = *ticket.Lineas->at(static_cast<std::size_t>(i));
        line.SetNumLinArt(i);
        CargarMonitores(line.Articulo);
        if (line.EsMenu && line.Menu)
            for (const auto &grupo : line.Menu->Grupos)
                for (const auto &plato : grupo->Articulos) CargarMonitores(*plato);
        enviadas.push_back(&line);
    }

    return EnviarLineas(order, monitores, [&](db::Statement &s, const std::string &codMon, int idEnvio) {
        bool tocado = false;
        for (TLineaVenta *line : enviadas) {
            // A menu replaces this first answer with that of its dishes. A line marked as a menu
            // but with no menu loaded keeps the routing of its own article.
            bool va = line->Articulo.TieneMonitor(codMon);
            if (line->EsMenu && line->Menu) {
                va = false;
                for (const auto &grupo : line->Menu->Grupos)
                    for (const auto &plato : grupo->Articulos) va = va || plato->TieneMonitor(codMon);
            }
            if (!va) continue;
            line->GuardarLineaComanda(s, codMon, idEnvio);
            tocado = true;
        }
        return tocado;
    });
}

// Stores the header by trying the update first and inserting only when no row had this IDCOMANDA.
// The update leaves the order number and the parked ticket's keys alone, so these stay as the
// first sending wrote them.
void KitchenOrderWriter::GuardarComanda(db::Statement &s, const KitchenOrder &order)
{
    framework::SetSql(s,
                      {"UPDATE COMANDA SET LOCALIZADOR=:LOCALIZADOR, TIPOLOCALIZADOR=:TIPOLOCALIZADOR,",
                       "\tNCOMENSALES=:NCOMENSALES, REFERENCIA=:REFERENCIA", "WHERE IDCOMANDA=:IDCOMANDA"},
                      {{"LOCALIZADOR", framework::VacioONulo(order.Localizador)},
                       {"TIPOLOCALIZADOR", framework::VacioONulo(order.TipoLocalizador)},
                       {"NCOMENSALES", order.NComensales},
                       {"REFERENCIA", framework::VacioONulo(order.Referencia)},
                       {"IDCOMANDA", order.IdComanda}});
    // Firebird counts a matched row even when its values do not change, so 0 can only mean that
    // the order has no header yet. In the insert, IDCOMANDA fills TICKET_APARCADO as well, since
    // both are the parked number.
    if (Ejecutar(s) == 0) {
        // The first sending's time stays the order's time.
        framework::SetSql(s,
                          {"INSERT INTO COMANDA (IDCOMANDA, NUMCOMANDA, LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES,",
                           "\tFECHAHORAENVIO, CAJA_APARCADO, SERIE_APARCADO, TICKET_APARCADO, MAXORDENVIADO, REFERENCIA)",
                           "VALUES (:IDCOMANDA, :NUMCOMANDA, :LOCALIZADOR, :TIPOLOCALIZADOR, :NCOMENSALES,",
                           "\tCURRENT_TIMESTAMP, :CAJA_APARCADO, :SERIE_APARCADO, :IDCOMANDA, 0, :REFERENCIA)"},
                          {{"IDCOMANDA", order.IdComanda},
                           {"NUMCOMANDA", order.NumComanda},
                           {"LOCALIZADOR", framework::VacioONulo(order.Localizador)},
                           {"TIPOLOCALIZADOR", framework::VacioONulo(order.TipoLocalizador)},
                           {"NCOMENSALES", order.NComensales},
                           {"CAJA_APARCADO", order.CajaAparcado},
                           {"SERIE_APARCADO", order.SerieAparcado},
                           {"REFERENCIA", framework::VacioONulo(order.Referencia)}});
        Ejecutar(s);
    }
}

// Moves an order to another place without a new sending number and without touching its lines. The
// previous place is kept in LOCALIZADOR_OLD, one step back only: after moves from 5 to 8 and from
// 8 to 9 it holds 8. All the monitors passed in are told, so the caller chooses those that show
// the order.
void KitchenOrderWriter::CambiarLocalizador(const TTicket &ticket, const std::vector<std::string> &monitores)
{
    db::Statement s(tr_);
    framework::GuardarEntero(s, NombreComanda(ticket.SerieAparcado, ticket.TicketAparcado), [&] {
        framework::SetSql(s,
                          {"UPDATE COMANDA SET LOCALIZADOR_OLD=LOCALIZADOR, LOCALIZADOR=:LOCALIZADOR,",
                           "\tTIPOLOCALIZADOR=:TIPOLOCALIZADOR, HORACAMBIOLOC=CURRENT_TIMESTAMP",
                           "WHERE IDCOMANDA=:IDCOMANDA"},
                          {{"LOCALIZADOR", framework::VacioONulo(ticket.Localizador.LOCALIZADOR_)},
                           {"TIPOLOCALIZADOR", framework::VacioONulo(ticket.Localizador.TIPO)},
                           {"IDCOMANDA", ticket.TicketAparcado}});
        Ejecutar(s);
        AvisarMonitores(s, monitores);
        return 0;
    });
}

// Stores the property values of a dish under the sale ticket's keys, not the parked ticket's. For
// a menu, articulo is the code of the dish while NUM_LIN is the position of the whole menu, so the
// code is what separates the values of different dishes. The monitor is not part of the key:
// sending the same line to a second monitor rewrites the same rows.
void KitchenOrderWriter::GuardarPropiedades(db::Statement &s, const KitchenOrder &order, const KitchenLine &line,
                                            const std::string &articulo,
                                            const std::vector<KitchenPropertyValue> &valores)
{
    for (const KitchenPropertyValue &v : valores) {
        // One row per value of one line's dish: a re-sending rewrites it.
        framework::SetSql(s,
                          {"UPDATE OR INSERT INTO VAL_PROP_LINEACOMANDA",
                           "\t(CAJA_, SERIE_, TICKET_, NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_, VALOR_LIN)",
                           "\tVALUES (:CAJA_, :SERIE_, :TICKET_, :NUM_LIN, :PROPIEDAD_, :DESGLOSE_, :ARTICULO_, :VALOR_,",
                           "\t:VALOR_LIN)", "\tMATCHING (CAJA_, SERIE_, TICKET_, NUM_LIN, ARTICULO_, PROPIEDAD_)"},
                          {{"CAJA_", order.CajaTicket},
                           {"SERIE_", order.SerieTicket},
                           {"TICKET_", order.NumTicket},
                           {"NUM_LIN", line.Posicion},
                           {"PROPIEDAD_", v.Propiedad},
                           {"DESGLOSE_", v.Desglose},
                           {"ARTICULO_", articulo},
                           {"VALOR_", v.Valor},
                           {"VALOR_LIN", v.Descripcion}});
        Ejecutar(s);
    }
}

// Posts one event for each monitor, named by its code. POST_EVENT exists only in procedural SQL,
// hence the block around it.
void KitchenOrderWriter::AvisarMonitores(db::Statement &s, const std::vector<std::string> &monitores)
{
    for (const std::string &codMon : monitores) {
        // The event name is a bound value, never part of the SQL text.
        framework::SetSql(s, {"EXECUTE BLOCK (CODMON VARCHAR(50) = :CODMON)", "AS", "BEGIN", "\tPOST_EVENT CODMON;",
                              "END"},
                          {{"CODMON", codMon}});
        Ejecutar(s);
    }
}

// Writes one line for one monitor. A plain dish has one row for each monitor, matched by order,
// monitor and position, so a re-sending updates that row with the new sending number and a new row
// id. Columns that the statement does not name, FINALIZADO among them, keep their values in that
// update. The result counts the dish's own row, not its extras.
int KitchenOrderWriter::GuardarLineaComanda(db::Statement &s, const KitchenOrder &order, KitchenLine &line,
                                            const std::string &codMon, int idEnvio)
{
    if (line.EsMenu()) return GuardarLineaComandaMenu(s, order, line, codMon, idEnvio);

    const KitchenArticle &a = line.Articulo;
    // Drawn before the SQL below is set, because it uses the same statement. The extras are later
    // written with this same id.
    const int idLin = NuevoIdLinComanda(s);
    framework::SetSql(
        s,
        {"UPDATE OR INSERT INTO LINEACOMANDA",
         "\t(IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, TICKET_APARCADO, SERIE_APARCADO,",
         "\tCAJA_APARCADO, NUM_LIN, HORA, ARTICULO_, CONCEPTO, CANTIDAD, FACTORV, MAGNITUD_, IVA_, SUBFAMILIA_,",
         "\tFAMILIA_, VENDEDOR_, PARTEDEMENU, GRUPO, CODIGOMENU, COMBINADO_, COMENTARIO, INVITACION, ENOFERTA, DTO,",
         "\tCUANTIADTO, PRECIO, PRECIOCOSTE, BASE, IVA, CUANTIAIVA, RECARGO, COMISION, PORCOMISION, CODBARRAS,",
         "\tCAJAS, LORDART, POSCOMENSAL, LIN_ANULADA, NUM_LIN_REF, NUM_LIN_ANULADA, NUM_LIN_ART, ID_TERMINAL_LIN,",
         "\tCODMON_, CODIMPRE_, OFERTA_, NUMEXTRAS, TIEMPOPREPLATO, ESEXTRA)",
         "VALUES",
         "\t(:IDCOMANDA, :IDENVIO_COMANDA, :IDLIN_COMANDA, :NUM_LIN_COMANDA, :TICKET_APARCADO,",
         "\t:SERIE_APARCADO, :CAJA_APARCADO, :NUM_LIN, :HORA, :ARTICULO_, :CONCEPTO, :CANTIDAD, :FACTORV,",
         "\t:MAGNITUD_, :IVA_, :SUBFAMILIA_, :FAMILIA_, :VENDEDOR_, :PARTEDEMENU, '', :CODIGOMENU, :COMBINADO_,",
         "\t:COMENTARIO, :INVITACION, :ENOFERTA, :DTO, :CUANTIADTO, :PRECIO, :PRECIOCOSTE, :BASE, :IVA,",
         "\t:CUANTIAIVA, :RECARGO, :COMISION, :PORCOMISION, :CODBARRAS, :CAJAS, :LORDART, :POSCOMENSAL,",
         "\t:LIN_ANULADA, NULL, :NUM_LIN_ANULADA, :NUM_LIN_ART, :ID_TERMINAL_LIN, :CODMON_, NULL, :OFERTA_,",
         "\t:NUMEXTRAS, :TIEMPOPREPLATO, 0)",
         "MATCHING (IDCOMANDA,CODMON_,NUM_LIN,ESEXTRA)"},
        {{"IDCOMANDA", order.IdComanda},
         {"IDENVIO_COMANDA", idEnvio},
         {"IDLIN_COMANDA", idLin},
         {"NUM_LIN_COMANDA", line.Posicion},
         {"TICKET_APARCADO", order.IdComanda},
         {"SERIE_APARCADO", order.SerieAparcado},
         {"CAJA_APARCADO", order.CajaAparcado},
         {"NUM_LIN", line.Posicion},
         {"HORA", line.Hora},
         {"ARTICULO_", a.Codigo},
         {"CONCEPTO", line.Concepto},
         {"CANTIDAD", line.Cantidad},
         {"FACTORV", a.Factor},
         {"MAGNITUD_", a.Magnitud},
         {"IVA_", a.Iva},
         {"SUBFAMILIA_", a.SubFamilia},
         {"FAMILIA_", a.Familia},
         {"VENDEDOR_", line.Vendedor},
         {"PARTEDEMENU", framework::SN(line.ParteDeMenu)},
         {"CODIGOMENU", "0"},
         {"COMBINADO_", line.Combinado ? db::Value(*line.Combinado) : db::Value()},
         {"COMENTARIO", line.Comentario},
         {"INVITACION", framework::SN(line.Invitacion)},
         {"ENOFERTA", framework::SN(line.EnOferta)},
         {"DTO", line.Dto},
         {"CUANTIADTO", line.CuantiaDto},
         {"PRECIO", line.Precio},
         {"PRECIOCOSTE", a.PrecioCoste},
         {"BASE", line.Base},
         {"IVA", line.PorcentajeIva},
         {"CUANTIAIVA", line.CuantiaIva},
         {"RECARGO", line.Recargo},
         {"COMISION", line.Comision},
         {"PORCOMISION", line.PorComision},
         {"CODBARRAS", framework::VacioONulo(line.CodBarras)},
         {"CAJAS", line.Cajas},
         {"LORDART", a.OrdArt},
         {"POSCOMENSAL", a.PosComensal},
         {"LIN_ANULADA", line.LinAnulada ? 1 : 0},
         {"NUM_LIN_ANULADA", NumLinAnulada(line)},
         {"NUM_LIN_ART", line.Posicion},
         {"ID_TERMINAL_LIN", IdTerminal(line)},
         {"CODMON_", codMon},
         {"OFERTA_", EnteroONulo(line.Oferta)},
         {"NUMEXTRAS", static_cast<int>(line.Extras.size())},
         {"TIEMPOPREPLATO", a.TiempoPreparacion}});
    // Kept now, because the statements that follow on the same object report counts of their own.
    const int filas = Ejecutar(s);
    GuardarPropiedades(s, order, line, a.Codigo, line.Propiedades);

    // Extras do not survive a sending of their dish: written again below.
    framework::SetSql(s,
                      {"DELETE FROM LINEACOMANDA WHERE IDCOMANDA=:IDCOMANDA AND CODMON_=:CODMON AND NUM_LIN=:NUM_LIN "
                       "AND ESEXTRA=1"},
                      {{"IDCOMANDA", order.IdComanda}, {"CODMON", codMon}, {"NUM_LIN", line.Posicion}});
    Ejecutar(s);

    // Must follow the dish's row, which the extras read back. A dish at position 3 with two extras
    // ends as three rows with NUM_LIN_COMANDA 3: one with ESEXTRA 0 and two with 1. The -1 says
    // that there is no menu number, and it is stored as NULL.
    if (!line.Extras.empty())
        GuardarExtrasComanda(s, order, line, codMon, idEnvio, idLin, line.Extras, a, line.Cantidad, line.Posicion, "",
                             -1);
    s.close();
    return filas;
}

// Writes a set menu as one row for each dish that goes to this monitor. The menu has no row of its
// own: its code, name, quantity and comment are repeated on every dish row. The result is the
// count of the last statement run, which may be the removal of old extras, so it does not tell how
// many dishes were written.
int KitchenOrderWriter::GuardarLineaComandaMenu(db::Statement &s, const KitchenOrder &order, KitchenLine &line,
                                                const std::string &codMon, int idEnvio)
{
    // Dishes take only the sign of the menu line, not its amount. A menu line of -1 with a dish of
    // 2 gives CANTIDAD -2; a line of 3 with the same dish gives 2, and the 3 goes to CANTIDADMENU.
    const double signo = line.Cantidad < 0 ? -1.0 : 1.0;
    int ultimo = 0;  // rows of the last statement
    for (std::size_t r = 0; r < line.Menu.size(); ++r) {
        KitchenCourse &curso = line.Menu[r];
        for (std::size_t j = 0; j < curso.Platos.size(); ++j) {
            KitchenMenuDish &plato = curso.Platos[j];
            const KitchenArticle &a = plato.Articulo;
            if (!a.TieneMonitor(codMon)) continue;
            // A dish already printed is written again only when it, or the whole line, is marked
            // as changed. Skipping it here also leaves its row, its properties and its extras as
            // they were.
            if (plato.ComandaImpresa && !plato.ActCom && !line.ActCom) continue;

            // A negative number means none yet. Once given, it stays in the dish for the next
            // monitors and later sendings: the row is matched by it, so a fresh number would add a
            // second row for the same dish.
            if (plato.NumLinComanda < 0)
                plato.NumLinComanda = curso.GetNumLinComandaLibre(static_cast<int>(r), line.Posicion);
            // The dish's present place in the menu: course index 1 and dish index 2 give 2002.
            // Unlike NumLinComanda it follows the order of the dishes, so it may change between
            // sendings and cannot identify the row.
            const int numLinMenu = 1000 * static_cast<int>(r) + static_cast<int>(j) + 1000;
            const int idLin = NuevoIdLinComanda(s);

            // NUM_LIN is the same for all the dishes of a menu, so the match needs NUM_LIN_COMANDA
            // too; without it each dish would overwrite the one before. Sale amounts are written
            // as 0 on these rows, and only the cost price is the dish's own.
            framework::SetSql(
                s,
                {"UPDATE OR INSERT INTO LINEACOMANDA",
                 "\t(IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, TICKET_APARCADO, SERIE_APARCADO,",
                 "\tCAJA_APARCADO, NUM_LIN, HORA, ARTICULO_, CONCEPTO, CANTIDAD, FACTORV, MAGNITUD_, IVA_,",
                 "\tSUBFAMILIA_, FAMILIA_, VENDEDOR_, PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTOMENU, CANTIDADMENU,",
                 "\tCOMBINADO_, COMENTARIO, COMENTARIO_MENU, INVITACION, ENOFERTA, DTO, CUANTIADTO, PRECIO,",
                 "\tPRECIOCOSTE, BASE, IVA, CUANTIAIVA, RECARGO, COMISION, PORCOMISION, CODBARRAS, CAJAS, LORDART,",
                 "\tPOSCOMENSAL, INCEXTRA, NUM_LIN_ART, ID_TERMINAL_LIN, CODMON_, CODIMPRE_, OFERTA_, NUMEXTRAS,",
                 "\tTIEMPOPREPLATO, NUM_LIN_MENU, NUM_LIN_ANULADA, LIN_ANULADA, ESEXTRA)",
                 "VALUES",
                 "\t(:IDCOMANDA, :IDENVIO_COMANDA, :IDLIN_COMANDA, :NUM_LIN_COMANDA, :TICKET_APARCADO,",
                 "\t:SERIE_APARCADO, :CAJA_APARCADO, :NUM_LIN, :HORA, :ARTICULO_, :CONCEPTO, :CANTIDAD, :FACTORV,",
                 "\t:MAGNITUD_, :IVA_, :SUBFAMILIA_, :FAMILIA_, :VENDEDOR_, 'S', :GRUPO, :CODIGOMENU, :CONCEPTOMENU,",
                 "\t:CANTIDADMENU, NULL, :COMENTARIO, :COMENTARIO_MENU, NULL, '0', 0, 0, 0, :PRECIOCOSTE, 0, :IVA,",
                 "\t0, 0, 0, 0, NULL, :CAJAS, :LORDART, :POSCOMENSAL, :INCEXTRA, :NUM_LIN_ART, :ID_TERMINAL_LIN,",
                 "\t:CODMON_, NULL, :OFERTA_, :NUMEXTRAS, :TIEMPOPREPLATO, :NUM_LIN_MENU, :NUM_LIN_ANULADA,",
                 "\t:LIN_ANULADA, 0)",
                 "MATCHING (IDCOMANDA,CODMON_,NUM_LIN,NUM_LIN_COMANDA,ESEXTRA)"},
                {{"IDCOMANDA", order.IdComanda},
                 {"IDENVIO_COMANDA", idEnvio},
                 {"IDLIN_COMANDA", idLin},
                 {"NUM_LIN_COMANDA", plato.NumLinComanda},
                 {"TICKET_APARCADO", order.IdComanda},
                 {"SERIE_APARCADO", order.SerieAparcado},
                 {"CAJA_APARCADO", order.CajaAparcado},
                 {"NUM_LIN", line.Posicion},
                 {"HORA", line.Hora},
                 {"ARTICULO_", a.Codigo},
                 {"CONCEPTO", a.Nombre},
                 {"CANTIDAD", signo * plato.Cantidad},
                 {"FACTORV", a.Factor},
                 {"MAGNITUD_", a.Magnitud},
                 {"IVA_", line.Articulo.Iva},  // the menu's VAT type, not the dish's
                 {"SUBFAMILIA_", a.SubFamilia},
                 {"FAMILIA_", a.Familia},
                 {"VENDEDOR_", line.Vendedor},
                 {"GRUPO", curso.Nombre},
                 {"CODIGOMENU", line.Articulo.Codigo},
                 {"CONCEPTOMENU", line.Concepto},
                 {"CANTIDADMENU", line.Cantidad},
                 {"COMENTARIO", plato.Comentario},
                 {"COMENTARIO_MENU", line.Comentario},
                 {"PRECIOCOSTE", a.PrecioCoste},
                 {"IVA", db::Value()},
                 {"CAJAS", line.Cajas},
                 {"LORDART", a.OrdArt},
                 {"POSCOMENSAL", a.PosComensal},
                 {"INCEXTRA", plato.IncExtra},
                 {"NUM_LIN_ART", line.Posicion},
                 {"ID_TERMINAL_LIN", IdTerminal(line)},
                 {"CODMON_", codMon},
                 {"OFERTA_", EnteroONulo(line.Oferta)},
                 {"NUMEXTRAS", static_cast<int>(plato.Extras.size())},
                 {"TIEMPOPREPLATO", a.TiempoPreparacion},
                 {"NUM_LIN_MENU", numLinMenu},
                 {"NUM_LIN_ANULADA", NumLinAnulada(line)},
                 {"LIN_ANULADA", line.LinAnulada ? 1 : 0}});
            ultimo = Ejecutar(s);
            GuardarPropiedades(s, order, line, a.Codigo, plato.Propiedades);

            // Matched by the dish's number and not by the line's position, which would also remove
            // the extras just written for the other dishes of this menu.
            framework::SetSql(s,
                              {"DELETE FROM LINEACOMANDA WHERE IDCOMANDA=:IDCOMANDA AND CODMON_=:CODMON AND "
                               "NUM_LIN_COMANDA=:NUM_LIN AND ESEXTRA=1"},
                              {{"IDCOMANDA", order.IdComanda}, {"CODMON", codMon}, {"NUM_LIN", plato.NumLinComanda}});
            ultimo = Ejecutar(s);

            if (!plato.Extras.empty())
                ultimo = GuardarExtrasComanda(s, order, line, codMon, idEnvio, idLin, plato.Extras, a, plato.Cantidad,
                                     plato.NumLinComanda, curso.Nombre, numLinMenu);
        }
    }
    return ultimo;
}

// Adds one row for each extra, tied to its dish by the same row id and line number. These are
// plain inserts with no matching, so the callers delete the old extras first. cantidadPlato is
// used only in menus; the extras of a plain dish take the quantity of the line. Returns the count
// of the last insert, or 0 for an empty list.
int KitchenOrderWriter::GuardarExtrasComanda(db::Statement &s, const KitchenOrder &order, const KitchenLine &line,
                                             const std::string &codMon, int idEnvio, int idLinComanda,
                                             const std::vector<KitchenExtra> &extras, const KitchenArticle &articulo,
                                             double cantidadPlato, int numLinComanda, const std::string &grupo,
                                             int numLinMenu)
{
    int filas = 0;
    for (const KitchenExtra &extra : extras) {
        // An extra may be just a comment. It then has no article, and the columns that describe
        // one are stored as NULL.
        const KitchenArticle *ea = extra.Articulo ? &*extra.Articulo : nullptr;
        // FINALIZADO is copied from the dish's row, found by order, monitor, sending and line
        // number with ESEXTRA 0. That row must therefore already carry this idEnvio; otherwise the
        // copy would be NULL and extras rewritten for a dish would lose its state. LORDART is also
        // the dish's, so the extra keeps the course order of its dish.
        framework::SetSql(
            s,
            {"INSERT INTO LINEACOMANDA",
             "\t(IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, NUM_LIN_MENU, NUM_LIN_ANULADA,",
             "\tTICKET_APARCADO, SERIE_APARCADO, CAJA_APARCADO, NUM_LIN, HORA, ARTICULO_, CONCEPTO, CANTIDAD,",
             "\tFACTORV, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, VENDEDOR_, PARTEDEMENU, GRUPO, CODIGOMENU,",
             "\tCOMBINADO_, COMENTARIO, INVITACION, ENOFERTA, DTO, CUANTIADTO, PRECIO, PRECIOCOSTE, BASE, IVA,",
             "\tCUANTIAIVA, RECARGO, COMISION, PORCOMISION, CODBARRAS, CAJAS, LORDART, ESEXTRA, GRUPOEXTRA_,",
             "\tINCEXTRA, NUM_LIN_ART, ID_TERMINAL_LIN, CODMON_, CODIMPRE_, OFERTA_, FINALIZADO)",
             "VALUES",
             "\t(:IDCOMANDA, :IDENVIO_COMANDA, :IDLIN_COMANDA, :NUM_LIN_COMANDA, :NUM_LIN_MENU,",
             "\t:NUM_LIN_ANULADA, :TICKET_APARCADO, :SERIE_APARCADO, :CAJA_APARCADO, :NUM_LIN, :HORA, :ARTICULO_,",
             "\t:CONCEPTO, :CANTIDAD, :FACTORV, :MAGNITUD_, :IVA_, :SUBFAMILIA_, :FAMILIA_, :VENDEDOR_, 'N', :GRUPO,",
             "\t:CODIGOMENU, NULL, NULL, NULL, '0', 0, 0, 0, :PRECIOCOSTE, :BASE, 0, :CUANTIAIVA, 0, 0,",
             "\t:PORCOMISION, :CODBARRAS, :CAJAS, :LORDART, 1, :GRUPOEXTRA_, :INCEXTRA, :NUM_LIN_ART,",
             "\t:ID_TERMINAL_LIN, :CODMON_, NULL, :OFERTA_,",
             "\t(SELECT FIRST 1 L2.FINALIZADO FROM LINEACOMANDA L2 WHERE L2.IDENVIO_COMANDA=:IDENVIO_COMANDA AND",
             "\tL2.NUM_LIN_COMANDA=:NUM_LIN_COMANDA AND L2.ESEXTRA=0 AND L2.CODMON_=:CODMON_ AND",
             "\tL2.IDCOMANDA=:IDCOMANDA))"},
            {{"IDCOMANDA", order.IdComanda},
             {"IDENVIO_COMANDA", idEnvio},
             {"IDLIN_COMANDA", idLinComanda},
             {"NUM_LIN_COMANDA", numLinComanda},
             {"NUM_LIN_MENU", numLinMenu < 0 ? db::Value() : db::Value(numLinMenu)},
             {"NUM_LIN_ANULADA", NumLinAnulada(line)},
             {"TICKET_APARCADO", order.IdComanda},
             {"SERIE_APARCADO", order.SerieAparcado},
             {"CAJA_APARCADO", order.CajaAparcado},
             {"NUM_LIN", line.Posicion},
             {"HORA", line.Hora},
             {"ARTICULO_", ea ? db::Value(ea->Codigo) : db::Value()},
             {"CONCEPTO", extra.GetTexto()},
             {"CANTIDAD", line.EsMenu() ? cantidadPlato : line.Cantidad},
             {"FACTORV", extra.Factor},
             {"MAGNITUD_", ea ? db::Value(ea->Magnitud) : db::Value()},
             {"IVA_", db::Value()},
             {"SUBFAMILIA_", ea ? db::Value(ea->SubFamilia) : db::Value()},
             {"FAMILIA_", ea ? db::Value(ea->Familia) : db::Value()},
             {"VENDEDOR_", line.Vendedor},
             {"GRUPO", grupo},
             {"CODIGOMENU", line.EsMenu() ? line.Articulo.Codigo : std::string()},
             {"PRECIOCOSTE", ea ? db::Value(ea->PrecioCoste) : db::Value()},
             {"BASE", db::Value()},
             {"CUANTIAIVA", db::Value()},
             {"PORCOMISION", db::Value()},
             {"CODBARRAS", db::Value()},
             {"CAJAS", db::Value()},
             {"LORDART", articulo.OrdArt},
             {"GRUPOEXTRA_", framework::VacioONulo(extra.GrupoExtra)},
             {"INCEXTRA", extra.IncExtra},
             {"NUM_LIN_ART", numLinComanda},
             {"ID_TERMINAL_LIN", db::Value()},
             {"CODMON_", codMon},
             {"OFERTA_", EnteroONulo(line.Oferta)}});
        filas = Ejecutar(s);
    }
    return filas;
}
