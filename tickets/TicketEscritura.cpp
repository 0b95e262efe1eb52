// Writing a closed ticket: its first insert (which takes the place of its
// parked copy), the rewrite of a stored ticket, and its lines. Both writes
// bring along the online order it serves, its payment rows, its receivable
// and the customer's balance. Everything runs in the caller's transaction;
// each runs whole or not at all (GuardarEntero): a refusal reaches the caller
// naming the ticket, and leaves none of its rows.
#include "tickets/Ticket.h"

#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "parties/Cliente.h"
#include "tickets/LineaVenta.h"
#include "tickets/PedidoSinqro.h"
#include "tickets/VentaTPV.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/VencimientoTPV.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The TICKET row's columns, in the order the insert lists them.
constexpr std::array<const char *, 63> kColumnas = {
    "TICKET_",           "CAJA_",          "TURNO",          "VENDEDOR_",          "NOMVENDEDOR",
    "ALMACEN_",          "SERIE_",         "FECHA_APERTURA", "CLIENTE_",           "LOCALIZADOR",
    "TIPOLOCALIZADOR",   "NCOMENSALES",    "FECHAAPERTURA",  "FECHACIERRE",        "NUMLINEAS",
    "NOMCLI",            "PORDTO",         "IMPORTEDTO",     "PORCOMI_VENDEDOR",   "BASE",
    "CUANTIAIVA",        "CUANTIARECARGO", "IMPORTETOTAL",   "CONTADO",            "CUENTA",
    "TARJETA",           "VALE",           "OTRASFP",        "VARSIMO",            "HABITACION_VARSIMO",
    "BASE1",             "BASE2",          "BASE3",          "BASEEXENTA",         "IMPORTEIVA1",
    "IMPORTEIVA2",       "IMPORTEIVA3",    "RECARGO1",       "RECARGO2",           "RECARGO3",
    "CAMBIO",            "IMPRESO",        "VALIDADO",       "BONIFICACION",       "APAGAR",
    "SINCRONIZADO",      "OBSERVACIONES",  "NUMCOMANDA",     "REFERENCIA",         "ID_TERMINAL",
    "ID_TERMINAL_COBRO", "HORAIMPCUENTA",  "ID",             "TFIDE_NUMERO_",      "TFIDE_MOV_PUNTOS",
    "TPVPC_CECABANK",    "TPVPC_REDSYS",   "TICKETBAI_ID",   "SERIE_TICKET_RECT",  "NUMERO_TICKET_RECT",
    "ENVIADO_EMAIL",     "REPARTIDOR_",    "NOMREPARTIDOR"};

// "INSERT INTO TICKET (" the columns ") VALUES (" their parameters ")", the
// lists split over four lines each.
std::vector<std::string> TextoInsert() {
    std::vector<std::string> sql;
    auto lista = [&sql](const std::string &abre, const std::string &prefijo, const std::string &cierra) {
        constexpr std::size_t porLinea = (kColumnas.size() + 3) / 4;
        for (std::size_t i = 0; i < kColumnas.size(); i += porLinea) {
            std::string linea = i == 0 ? abre : std::string();
            for (std::size_t j = i; j < std::min(i + porLinea, kColumnas.size()); ++j)
                linea += prefijo + kColumnas[j] + (j + 1 < kColumnas.size() ? ", " : "");
            sql.push_back(linea);
        }
        sql.back() += cierra;
    };
    lista("INSERT INTO TICKET (", "", ")");
    lista("VALUES (", ":", ")");
    return sql;
}

const std::vector<std::string> kUpdateCabecera = {
    "UPDATE TICKET SET TURNO = :TURNO, VENDEDOR_ = :VENDEDOR_, NOMVENDEDOR = :NOMVENDEDOR, ALMACEN_ = :ALMACEN_, "};
const std::vector<std::string> kUpdateResto = {
    " CLIENTE_ = :CLIENTE_, LOCALIZADOR = :LOCALIZADOR,",
    "TIPOLOCALIZADOR = :TIPOLOCALIZADOR, NCOMENSALES = :NCOMENSALES, FECHAAPERTURA = :FECHAAPERTURA, FECHACIERRE = "
    ":FECHACIERRE, NUMLINEAS = :NUMLINEAS, NOMCLI = :NOMCLI, PORDTO = :PORDTO, ",
    "IMPORTEDTO = :IMPORTEDTO, PORCOMI_VENDEDOR = :PORCOMI_VENDEDOR, BASE = :BASE, CUANTIAIVA = :CUANTIAIVA, "
    "CUANTIARECARGO = :CUANTIARECARGO, IMPORTETOTAL = :IMPORTETOTAL, CONTADO = :CONTADO, ",
    "CUENTA = :CUENTA, TARJETA = :TARJETA, VALE = :VALE, OTRASFP=:OTRASFP, VARSIMO = :VARSIMO, HABITACION_VARSIMO = "
    ":HABITACION_VARSIMO, BASE1 = :BASE1, BASE2 = :BASE2, BASE3 = :BASE3, BASEEXENTA = :BASEEXENTA, ",
    "IMPORTEIVA1 = :IMPORTEIVA1, IMPORTEIVA2 = :IMPORTEIVA2, IMPORTEIVA3 = :IMPORTEIVA3, RECARGO1 = :RECARGO1, "
    "RECARGO2 = :RECARGO2, RECARGO3 = :RECARGO3, CAMBIO = :CAMBIO, VALIDADO = :VALIDADO, ",
    "BONIFICACION=:BONIFICACION, APAGAR=:APAGAR, SINCRONIZADO=:SINCRONIZADO, OBSERVACIONES=:OBSERVACIONES, "
    "NUMCOMANDA=:NUMCOMANDA, REFERENCIA=:REFERENCIA,HORAIMPCUENTA=:HORAIMPCUENTA, ",
    "TFIDE_NUMERO_=:TFIDE_NUMERO_, TFIDE_MOV_PUNTOS=:TFIDE_MOV_PUNTOS, TPVPC_CECABANK=:TPVPC_CECABANK, "
    "TPVPC_REDSYS=:TPVPC_REDSYS,",
    "SERIE_TICKET_RECT=:SERIE_TICKET_RECT, NUMERO_TICKET_RECT=:NUMERO_TICKET_RECT, ENVIADO_EMAIL=:ENVIADO_EMAIL, "
    "REPARTIDOR_=:REPARTIDOR_, NOMREPARTIDOR=:NOMREPARTIDOR",
    "WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_"};

}  // namespace

using framework::SN;
using framework::TextoONulo;

// ---- The TICKET row -------------------------------------------------------------

SqlParams TTicket::ColumnasTicket() const {
    SqlParams p = ColumnasAbiertas(Turno.Caja->CAJA_);
    for (auto &[nombre, valor] : p)
        if (nombre == "NUMLINEAS") valor = GetNumLineas();
    const bool conRectificado = SerieTicketRect > 0 && NumeroTicketRect > 0;
    const SqlParams propias = {
        {"TICKET_", Numero},
        {"SERIE_", GetSerie()},
        {"OTRASFP", ImportesFP ? ImportesFP->Total : 0.0},
        {"CAMBIO", CAMBIO},
        {"IMPRESO", SN(Impreso)},
        {"VALIDADO", SN(GetValidado())},
        {"BONIFICACION", BONIFICACION},
        {"APAGAR", APAGAR},
        {"SINCRONIZADO", SN(GetSincronizado())},
        {"OBSERVACIONES", OBSERVACIONES},
        {"NUMCOMANDA", NumComanda},
        {"REFERENCIA", Referencia},
        {"ID_TERMINAL", TextoONulo(IdTerminal)},
        {"ID_TERMINAL_COBRO", TextoONulo(ID_TERMINAL_COBRO)},
        {"HORAIMPCUENTA", framework::HoraONula(HoraImpCuenta)},
        {"ID", TextoONulo(Id)},
        {"TPVPC_CECABANK", TpvpcCecabank},
        {"TPVPC_REDSYS", TpvpcRedsys},
        {"TICKETBAI_ID", TICKETBAI_ID},
        {"SERIE_TICKET_RECT", conRectificado ? db::Value(SerieTicketRect) : db::Value()},
        {"NUMERO_TICKET_RECT", conRectificado ? db::Value(NumeroTicketRect) : db::Value()},
        {"ENVIADO_EMAIL", SN(GetEnviadoEmail())}};
    p.insert(p.end(), propias.begin(), propias.end());
    const SqlParams tarjeta = ColumnasTarjetaYRepartidor(*this, *Repartidor);
    p.insert(p.end(), tarjeta.begin(), tarjeta.end());
    return p;
}

// ---- Insert ---------------------------------------------------------------------

int TTicket::Insertar(db::Statement &s) { return InsertarTicket(s, true); }

int TTicket::InsertarTicket(db::Statement &s, bool eliminarAparcado) {
    const int n = GuardarEntero(s, NombreDocumento(), [&] {
        if (eliminarAparcado) QuitarCopiasAbiertas(s);
        const int filas = framework::EjecutarPresentes(s, TextoInsert(), ColumnasTicket());
        if (PedidoSinqro) {
            // The order now belongs to the closed ticket.
            PedidoSinqro->Ticket = Numero;
            PedidoSinqro->Serie = GetSerie();
            PedidoSinqro->Aparcado = false;
            PedidoSinqro->Estado = "korvane";
            PedidoSinqro->Insertar(s);
        }
        InsertarLineas(s);
        InsertarVencimiento(s);
        InsertarFormasPago(s);
        return filas;
    });
    GuardadoVenta(*this);
    return n;
}

void TTicket::QuitarCopiasAbiertas(db::Statement &s) {
    const std::string ticket = NombreDocumento();
    // Run without a parked key too: the online order's row goes, to be
    // written again for the closed ticket.
    const bool aparcado = TicketAparcado > 0;
    const std::string nombreAparcado = NombreAparcado();
    const int filas = EliminarFilasAparcado(s, true);
    if (aparcado)
        framework::ExigirOrigen(filas > 0, ticket, "otro terminal ya ha cerrado o eliminado " + nombreAparcado + ".");
    if (TicketReservado > 0) {
        const std::string nombreReservado = NombreReservado(TicketReservado);
        framework::ExigirOrigen(EliminarFilasReservado(s, TicketReservado) > 0, ticket,
                                "otro terminal ya ha cerrado o eliminado " + nombreReservado + ".");
        TicketReservado = 0;
    }
}

// ---- Update ---------------------------------------------------------------------

int TTicket::Actualizar(db::Statement &s) {
    return GuardarEntero(s, NombreDocumento(), [&] { return ActualizarFilas(s); });
}

int TTicket::ActualizarFilas(db::Statement &s) {
    std::vector<std::string> sql = kUpdateCabecera;
    if (!MantenerFechaApertura) sql.push_back("FECHA_APERTURA = :FECHA_APERTURA,");
    if (TicketDef <= 0) sql.push_back("IMPRESO = :IMPRESO,");
    sql.insert(sql.end(), kUpdateResto.begin(), kUpdateResto.end());
    SqlParams columnas = ColumnasTicket();
    // The row read is rewritten: what the ticket did not change stays as stored.
    DevolverCabecera(columnas, "TICKET");
    const int n = framework::EjecutarPresentes(s, sql, columnas);
    // No row: the ticket is not stored (or was deleted meanwhile). Lines,
    // payments or a receivable written now would belong to no ticket.
    if (n == 0) return 0;

    EliminarLineas(s);
    InsertarLineas(s);
    EliminarFormasPago(s);
    InsertarFormasPago(s);

    GuardarVencimientoVenta(s, *this, "TICKET_", Vencimiento, [this] { CrearVencimiento(CUENTA); }, false);
    return n;
}

// ---- Lines ----------------------------------------------------------------------

void TTicket::InsertarLineas(db::Statement &s) {
    // The lines of a ticket that was parked go under the register stored with
    // its row; the shift's register gets its own code back however this ends.
    struct Caja {
        TCaja &caja;
        int codigo;
        ~Caja() { caja.SetCodigo(codigo); }
    } caja{*Turno.Caja, Turno.Caja->CAJA_};
    if (TicketDef > 0) {
        db::Query q(s.transaction());
        framework::SetSql(q, {"SELECT CAJA_ FROM TICKET WHERE TICKET_=:TICKET_ AND SERIE_=:SERIE_"}, Clave());
        q.open();
        const int almacenada = q.isEmpty() ? 0 : q.field("CAJA_").asInteger();
        q.close();
        if (almacenada > 0) Turno.Caja->SetCodigo(almacenada);
    }
    InsertarLineasVenta(s, *this, "LINEAVENTA");
}
