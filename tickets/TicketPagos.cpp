// The ticket's payments (TICKET_FP), its receivable, the single-column
// rewrites of its row, the customer rebates of its lines and the line list's
// small accessors.
#include "tickets/Ticket.h"

#include "catalogue/Familia.h"
#include "catalogue/SubFamilia.h"
#include "framework/StrUtils.h"
#include "parties/Rapel.h"
#include "tickets/LineaVenta.h"
#include "tickets/TicketSql.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/VencimientoTPV.h"

#include <map>
#include <stdexcept>

// ---- Payments -------------------------------------------------------------------

int TTicket::ConsultarFormasPago(db::Query &q) {
    ImportesFP->ClearImportes();
    InitImportesFP(0.0);
    // The row's own code, description and account come before the method's
    // columns, so the method of each entry carries what was recorded with it.
    framework::SetSql(q,
                      {"SELECT TFP.FORMAPAGO_,TFP.DESCFORMAPAGO AS DESCRIPCION, TFP.IMPORTE, "
                       "COALESCE(TFP.CTACONTABLEFP, FP.CTACONTABLE) AS CTACONTABLE, FP.*",
                       "FROM TICKET_FP TFP JOIN FORMAPAGO FP ON TFP.FORMAPAGO_=FP.FORMAPAGO_",
                       "WHERE TFP.SERIE_=:SERIE_ AND TFP.TICKET_=:TICKET_", "ORDER BY TFP.NUMERO ASC;"},
                      {{"SERIE_", GetSerie()}, {"TICKET_", Numero}});
    q.open();
    for (q.first(); !q.eof(); q.next()) ImportesFP->AddImporte(q, q.field("IMPORTE").asFloat());
    const int n = q.recordCount();
    q.close();
    return n;
}

int TTicket::InsertarFormasPago(db::Statement &s) {
    const int n = ImportesFP->GetCount();
    for (int i = 0; i < n; ++i) {
        const TImporteFP &entrada = *ImportesFP->GetItem(i);
        const std::string cuenta = entrada.FormaPago->GetCtaContable();
        tickets::Ejecutar(
            s,
            {"INSERT INTO TICKET_FP (SERIE_, TICKET_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE) "
             "VALUES (:SERIE_, :TICKET_, :NUMERO, :FORMAPAGO_, :DESCFORMAPAGO, :CTACONTABLEFP, :IMPORTE)"},
            {{"SERIE_", GetSerie()},
             {"TICKET_", Numero},
             {"NUMERO", std::to_string(i)},
             {"FORMAPAGO_", static_cast<int>(entrada.FormaPago->GetCodigo())},
             {"DESCFORMAPAGO", entrada.FormaPago->GetDescFormaPago()},
             {"CTACONTABLEFP", Trim(cuenta).empty() ? db::Value() : db::Value(cuenta)},
             {"IMPORTE", entrada.Importe}});
    }
    return n;
}

int TTicket::EliminarFormasPago(db::Statement &s) {
    return tickets::Ejecutar(s, {"DELETE FROM TICKET_FP WHERE SERIE_=:SERIE_ AND TICKET_=:TICKET_"},
                             {{"SERIE_", GetSerie()}, {"TICKET_", Numero}});
}

// ---- Receivable -----------------------------------------------------------------

namespace {
// The ticket's receivable becomes a copy of `origen` that names the ticket.
void Adoptar(TTicket &t, const TVencimientoTPV &origen) {
    auto copia = std::make_unique<TVencimientoTPV>();
    copia->Assign(origen);
    copia->SetTicket(&t);
    t.Vencimiento = std::move(copia);
}
}  // namespace

int TTicket::ConsultarVencimiento(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT * FROM VENCIMIENTO V JOIN VENCIMIENTOTPV C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
                       "WHERE c.caja_=:CAJA_ and C.SERIE_=:SERIE_ AND C.TICKET_=:TICKET_", "ORDER BY NUMERO ASC;"},
                      ClaveCaja());
    q.open();
    const int n = q.recordCount();
    if (n > 0) {
        q.first();
        TVencimientoTPV leido;
        leido.SetDatos(q);
        leido.Cliente->SetCodigo(q.field("CLIENTE_").asInteger());
        Adoptar(*this, leido);
    }
    q.close();
    return n;
}

void TTicket::CrearVencimiento(double importe) {
    TVencimientoTPV nuevo;
    nuevo.Cliente->Assign(Cliente);
    nuevo.SetImporte(importe);
    nuevo.SetFecha(FECHACIERRE);
    nuevo.SetNumero(1);
    nuevo.SetConcepto("Vto. Ticket: " + NormaliseCode(std::to_string(Turno.Caja->CAJA_), 3) + "/" +
                      NormaliseCode(std::to_string(GetSerie()), 4) + "/" + NormaliseCode(std::to_string(Numero), 7));
    Adoptar(*this, nuevo);
}

// The customer's stored balance changes by the amounts alone, so what other
// terminals recorded since the customer was read is kept; a ticket without
// an amount on account writes nothing to CLIENTE.
int TTicket::InsertarVencimiento(db::Statement &s) {
    if (!Vencimiento) return 0;
    const int n = Vencimiento->Insertar(s);
    const double importe = Vencimiento->IMPORTE;
    if (importe != 0) {
        Cliente.SumarDebeHaber(s, importe, 0);
        Cliente.SetDebe(Cliente.DEBE + importe);
        Cliente.SetSaldo(Cliente.DEBE - Cliente.HABER);
    }
    return n;
}

void TTicket::EliminarVencimiento(db::Statement &s) {
    // The movements of the ticket's receivables, summed per customer of the
    // receivable (normally one: the ticket's when it was stored).
    std::map<int, std::pair<double, double>> sumas;
    {
        db::Query q(s.transaction());
        framework::SetSql(q,
                          {"SELECT M.DEBE, M.HABER, VT.CLIENTE_ ",
                           "FROM MOVIMIENTOCARTERA M JOIN VENCIMIENTOTPV VT ON VT.VENCIMIENTO_=M.VENCIMIENTO_ AND "
                           "VT.TICKET_=:TICKET_ AND VT.SERIE_=:SERIE_ AND VT.CAJA_=:CAJA_"},
                          ClaveCaja());
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            if (q.field("CLIENTE_").isNull()) continue;
            auto &suma = sumas[q.field("CLIENTE_").asInteger()];
            suma.first += q.field("DEBE").asFloat();
            suma.second += q.field("HABER").asFloat();
        }
        q.close();
    }
    tickets::Ejecutar(
        s,
        {"delete from VENCIMIENTO where VENCIMIENTO_ IN (select V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN "
         "VENCIMIENTOTPV C ON C.VENCIMIENTO_=v.VENCIMIENTO_ AND C.TICKET_=:TICKET_ AND C.SERIE_=:SERIE_ AND "
         "C.CAJA_=:CAJA_)"},
        ClaveCaja());
    for (const auto &[codigo, suma] : sumas) {
        const auto [debe, haber] = suma;
        if (debe == 0 && haber == 0) continue;
        TCliente cliente;
        cliente.SetCodigo(codigo);
        cliente.SumarDebeHaber(s, -debe, -haber);
        if (codigo == Cliente.CLIENTE_) {
            Cliente.SetDebe(Cliente.DEBE - debe);
            Cliente.HABER -= haber;
            Cliente.SetSaldo(Cliente.DEBE - Cliente.HABER);
        }
    }
}

// ---- Single columns ---------------------------------------------------------------

int TTicket::ActualizarContado(db::Statement &s) {
    SqlParams p = Clave();
    p.emplace_back("CONTADO", CONTADO);
    return tickets::Ejecutar(s, {"UPDATE TICKET SET CONTADO = :CONTADO WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_"},
                             p);
}

int TTicket::ActualizarCambio(db::Statement &s) {
    SqlParams p = Clave();
    p.emplace_back("CAMBIO", CAMBIO);
    p.emplace_back("OBSERVACIONES", OBSERVACIONES);
    return tickets::Ejecutar(
        s,
        {"UPDATE TICKET SET CAMBIO = :CAMBIO, OBSERVACIONES = :OBSERVACIONES WHERE TICKET_ = :TICKET_ "
         "AND SERIE_ = :SERIE_"},
        p);
}

int TTicket::ActualizarTicketBAI(db::Statement &s) {
    SqlParams p = ClaveCaja();
    p.emplace_back("TICKETBAI_ID", TICKETBAI_ID);
    return tickets::Ejecutar(
        s,
        {"UPDATE TICKET SET TICKETBAI_ID = :TICKETBAI_ID WHERE TICKET_ = :TICKET_ AND CAJA_ = :CAJA_ AND "
         "SERIE_ = :SERIE_"},
        p);
}

int TTicket::ActualizarEnviadoEmail(db::Statement &s) {
    SqlParams p = Clave();
    p.emplace_back("ENVIADO_EMAIL", GetEnviadoEmail() ? "S" : "N");
    return tickets::Ejecutar(
        s, {"UPDATE TICKET SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE TICKET_=:TICKET_ AND SERIE_=:SERIE_"}, p);
}

// ---- Rebates ----------------------------------------------------------------------

namespace {
db::Value CodigoONulo(const std::string &codigo) { return codigo.empty() ? db::Value() : db::Value(codigo); }

// For each line the customer's agreement covering it, recomputed; `aplicar`
// stores its earned amount and code on the line, otherwise both go to 0.
void RecalcularRapeles(TTicket &t, db::Statement &s, bool aplicar) {
    if (!t.Lineas) return;
    db::Query busqueda(s.transaction());
    db::Query consulta(s.transaction());
    db::Statement escritura(s.transaction());
    for (const auto &linea : *t.Lineas) {
        if (!linea) continue;
        const TArticulo &articulo = linea->Articulo;
        // No code matches no agreement (a NULL never equals).
        framework::SetSql(
            busqueda,
            {"SELECT * FROM RAPEL R", "WHERE (CLIENTE_ = :CLIENTE_) ",
             "AND (ARTICULO_ = :ARTICULO_ OR FAMILIA_ = :FAMILIA_ OR SUBFAMILIA_ = :SUBFAMILIA_) ",
             "AND (FECHAINI <= :FECHA AND :FECHA <= FECHAFIN) ", "ORDER BY R.RAPEL_"},
            {{"CLIENTE_", t.Cliente.CLIENTE_},
             {"ARTICULO_", CodigoONulo(articulo.ARTICULO_)},
             {"FAMILIA_", CodigoONulo(articulo.Familia ? articulo.Familia->FAMILIA_ : std::string())},
             {"SUBFAMILIA_", CodigoONulo(articulo.SubFamilia ? articulo.SubFamilia->SUBFAMILIA_ : std::string())},
             {"FECHA", t.FechaApertura.date()}});
        busqueda.open();
        if (busqueda.isEmpty()) {
            busqueda.close();
            continue;
        }
        TRapel rapel;
        rapel.SetCodigo(busqueda.field("RAPEL_").asInteger());
        busqueda.close();
        double importe = 0;
        if (rapel.Consultar(consulta) != 0) {
            rapel.CalcularImporteGenerado(consulta);
            importe = rapel.IMPORTE_GENERADO;
        }
        linea->SetRapelGenerado(aplicar ? importe : 0);
        linea->SetRapelCodigo(aplicar ? rapel.RAPEL_ : 0);
        linea->ActualizarRapel(escritura);
    }
}
}  // namespace

void TTicket::AplicarRapeles(db::Statement &s) { RecalcularRapeles(*this, s, true); }

void TTicket::DeshacerRapeles(db::Statement &s) { RecalcularRapeles(*this, s, false); }

// ---- Lines --------------------------------------------------------------------------

TLineaVenta *TTicket::GetLinea(int index) const {
    if (!Lineas || index < 0 || index >= static_cast<int>(Lineas->size()))
        throw std::out_of_range("TTicket::GetLinea: índice fuera de rango");
    return (*Lineas)[static_cast<std::size_t>(index)].get();
}

int TTicket::GetNumLineas() const {
    int n = 0;
    if (Lineas)
        for (const auto &linea : *Lineas) n += linea ? 1 : 0;
    return n;
}
