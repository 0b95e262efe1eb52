// The sales invoice's due dates in the receivables portfolio and the
// customer advances applied to it.
#include "invoices/FacturaSalidaAlmacen.h"

#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "invoices/VencimientosFactura.h"
#include "parties/Cliente.h"
#include "stockdocs/AlbaranVenta.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VencimientoCobro.h"
#include "treasury/VtoAnticipoCobro.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Replaces the due dates in memory with the stored ones and returns how many rows were read. The
// NUMERO order matters beyond display: GuardarVencimientos applies the advances to the last
// element of Vencimientos, which after this read is the due date with the highest NUMERO.
int TFacturaSalidaAlmacen::ConsultarVencimientos(db::Query &q) {
    // Emptying first keeps a second read from doubling the list. It also drops the advances
    // gathered in AnticiposAlbaranes, so a read between gathering and using them would lose them.
    LiberarVencimientos();
    framework::SetSql(q,
                      {"SELECT * FROM VENCIMIENTO V JOIN VENCIMIENTOCOBRO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
                       "WHERE C.SERIE_=:SERIE_ AND C.FACTURA_=:FACTURA_", "ORDER BY NUMERO ASC;"},
                      Clave());
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        auto v = std::make_unique<TVencimientoCobro>();
        v->SetDatos(q);
        v->Cliente->SetCodigo(q.field("CLIENTE_").asInteger());
        v->SetFactura(this);
        Vencimientos.push_back(std::move(v));
    }
    const int n = q.recordCount();
    q.close();
    return n;
}

// Returns due dates plus gathered advances, so 2 and 3 give 5; the key carriers are not counted.
// The advances go before PortadoresAlbaranes because each may hold a plain pointer to a document
// which that list owns.
int TFacturaSalidaAlmacen::LiberarVencimientos() {
    const int n = static_cast<int>(Vencimientos.size() + AnticiposAlbaranes.size());
    Vencimientos.clear();
    AnticiposAlbaranes.clear();
    PortadoresAlbaranes.clear();
    return n;
}

// Keeps the same order as LiberarVencimientos: first the advances, then the documents they point
// to.
int TFacturaSalidaAlmacen::LiberarAnticipos() {
    const int n = static_cast<int>(Anticipos.size());
    Anticipos.clear();
    PortadoresAnticipos.clear();
    return n;
}

namespace {

// The lines both reads of applied advances share before their WHERE.
const std::vector<std::string> kAnticiposAplicados = {
    "SELECT V.*, C.*, R.*, M.CONCEPTO_ AS CON_CARTERA FROM VENCIMIENTO V ",
    "JOIN VTOANTICOBRO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
    " JOIN REFERENCIASVTO R ON R.VENCIMIENTO_=V.VENCIMIENTO_",
    " JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO=2"};

// A NULL column reads as 0, so optional key parts need no test at each call.
int Entero(const db::Query &q, const char *columna) {
    return q.field(columna).isNull() ? 0 : q.field(columna).asInteger();
}

}  // namespace

// Fills Anticipos in two passes that share one reader: the advances referring to this invoice,
// then those referring to each of its delivery notes. Only the start empties the lists, so the
// second pass adds to the first.
void TFacturaSalidaAlmacen::CargarAnticipos(db::Query &q) {
    LiberarAnticipos();

    // Each row an advance; the document it was taken on becomes a key
    // carrier when it is a delivery note, or always when asked.
    auto leer = [this, &q](bool siempreDocumento) {
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            auto a = std::make_unique<TVtoAnticipoCobro>();
            a->SetDatos(q);
            // The value comes from the portfolio movement with NUMERO 2. That table is inner
            // joined, so an advance without such a movement is not read at all.
            if (!q.field("CON_CARTERA").isNull()) a->SetConCartera(q.field("CON_CARTERA").asInteger());
            const int tipo = Entero(q, "TIPODOC_");
            // In the first pass only type 10 rows get a document, while rows of types 24 and 40
            // get none here. The second pass selects type 9 alone, which this test would refuse
            // without the flag.
            if (siempreDocumento || tipo == 10) {
                auto doc = std::make_unique<TSalidaAlmacen>();
                doc->SetTipo(tipo);
                doc->Serie->SetSerie(Entero(q, "SERIE_"));
                doc->SetNumero(Entero(q, "NUMERODOC_"));
                doc->Cliente.SetCodigo(Entero(q, "CLIENTE_"));
                // The advance gets a plain pointer and PortadoresAnticipos keeps the ownership.
                // Moving the unique_ptr into the list does not move the document, so the pointer
                // stays valid.
                a->SetDocumento(doc.get());
                PortadoresAnticipos.push_back(std::move(doc));
            }
            a->SetTipoRef(Entero(q, "TIPO_REF"));
            a->SetSerieRef(Entero(q, "SERIE_REF"));
            a->SetNumDocRef(Entero(q, "NUMDOC_REF"));
            a->SetImporteRef(q.field("IMPORTE_REF").isNull() ? 0.0 : q.field("IMPORTE_REF").asFloat());
            Anticipos.push_back(std::move(a));
        }
        q.close();
    };

    // Applied to the invoice directly.
    std::vector<std::string> sql = kAnticiposAplicados;
    // The parentheses are needed because AND binds tighter than OR: without them, rows of type 24
    // or 40 would match whatever invoice they refer to.
    sql.push_back(
        "WHERE R.SERIE_REF=:SERIE_REF AND R.FACTURA_REF=:FACTURA_REF AND (R.TIPODOC_=10 OR R.TIPODOC_=24 OR "
        "R.TIPODOC_=40)");
    sql.push_back("ORDER BY R.TIPODOC_, R.SERIE_, R.NUMERODOC_ ASC;");
    framework::SetSql(q, sql, {{"SERIE_REF", Serie->SERIE_}, {"FACTURA_REF", Numero}});
    leer(false);

    // The orders' advances applied to the invoice's delivery notes.
    db::Query notas(q.transaction());
    // The notes need a query of their own, since leer opens and closes q for each note while this
    // one is still being walked.
    framework::SetSql(notas,
                      {"SELECT SERIE_, NUMEROSALIDA_ FROM SALIDAALMACEN ",
                       "WHERE TIPO_=10 AND SERIEFAC_=:SERIE_FACTURA AND NUMEROFAC_=:NUMERO_FACTURA",
                       "ORDER BY TIPO_, SERIE_, NUMEROSALIDA_ ASC;"},
                      {{"SERIE_FACTURA", Serie->SERIE_}, {"NUMERO_FACTURA", Numero}});
    notas.open();
    // Starting again from the shared lines drops the invoice's WHERE. The text is then the same
    // for all the notes and only the parameters change.
    sql = kAnticiposAplicados;
    sql.push_back("WHERE R.TIPO_REF=10 AND R.SERIE_REF=:SERIE_REF AND R.NUMDOC_REF=:NUMDOC_REF AND R.TIPODOC_=9");
    sql.push_back("ORDER BY R.TIPODOC_, R.SERIE_, R.NUMERODOC_ ASC;");
    for (notas.first(); !notas.eof(); notas.next()) {
        framework::SetSql(q, sql,
                          {{"SERIE_REF", notas.field("SERIE_").asInteger()},
                           {"NUMDOC_REF", notas.field("NUMEROSALIDA_").asInteger()}});
        leer(true);
    }
    notas.close();
}

// ---- Storing and deleting the due dates ---------------------------------------------

void TFacturaSalidaAlmacen::ReunirAnticipos(std::vector<std::unique_ptr<TVtoAnticipoCobro>> &lista,
                                            bool importeCompleto) {
    // Moves the advances into AnticiposAlbaranes under this invoice's key. With importeCompleto an
    // advance of 100 is referenced for 100; without it, one read with a reference of 30 keeps 30.
    for (auto &a : lista) {
        // Skipping empty entries keeps nulls out of AnticiposAlbaranes, whose elements
        // GuardarReferenciasAnticipos uses without a test.
        if (!a) continue;
        a->SetSerieRef(Serie->SERIE_);
        a->SetFacturaRef(Numero);
        if (importeCompleto) a->SetImporteRef(a->IMPORTE);
        // The note that held the document goes: keep the document's key.
        if (const TSalidaAlmacen *origen = a->Documento) {
            auto doc = std::make_unique<TSalidaAlmacen>();
            doc->SetTipo(origen->GetTipo());
            doc->Serie->SetSerie(origen->Serie->SERIE_);
            doc->SetNumero(origen->GetNumero());
            doc->Cliente.SetCodigo(origen->Cliente.CLIENTE_);
            a->SetDocumento(doc.get());
            PortadoresAlbaranes.push_back(std::move(doc));
        }
        AnticiposAlbaranes.push_back(std::move(a));
    }
    // Only emptied pointers are left by now, as the invoice has taken the advances over.
    lista.clear();
}

// Inserts the due dates, then gathers the advances of the delivery notes, applies them to the last
// due date and finally moves the customer's balance. It only adds to AnticiposAlbaranes;
// LiberarVencimientos is what empties it.
int TFacturaSalidaAlmacen::GuardarVencimientos(db::Statement &s, bool actualizarCliente) {
    double debe = 0.0, haber = 0.0;  // what this invoice adds to the customer's
    const bool conAnticipos = AnticipoTotal != 0;
    // Checked before anything is written here, because the advances are applied to
    // Vencimientos.back(), which needs at least one element.
    if (conAnticipos && Vencimientos.empty())
        throw std::runtime_error(Format("La factura %0.4d/%0.7d tiene anticipos y ningún vencimiento al que aplicarlos",
                                        Serie->SERIE_, Numero));
    const int resultado = facturas::InsertarVencimientos(
        s, Vencimientos, conAnticipos,
        [this](TVencimientoCobro &v) {
            v.SetFactura(this);
            v.Cliente->Assign(Cliente);
        },
        debe);

    if (conAnticipos) {
        db::Query aux(s.transaction());
        for (const auto &nota : Albaranes) {
            TAlbaranVenta leida;
            leida.Serie->SetSerie(nota->Serie->SERIE_);
            leida.SetNumero(nota->GetNumero());
            // The note in Albaranes supplies only its key; its advances are read again from the
            // database into a local object.
            leida.Consultar(aux);
            // The note's own advances are taken for their whole amount, while those that merely
            // refer to it keep the part already assigned.
            for (auto *lista : {&leida.Anticipos, &leida.ReferenciasAnticipos}) {
                const bool propios = lista == &leida.Anticipos;
                if (lista->empty()) continue;
                ReunirAnticipos(*lista, propios);
                // Each run rewrites the invoice's references from the whole gathered list.
                db::Statement referencias(s.transaction());
                // Deleting first avoids duplicates: if one list gathered 2 advances and the next
                // adds 1, the second run must leave 3 references and not 5.
                EliminarReferenciasAnticipos(referencias);
                GuardarReferenciasAnticipos(referencias);
            }
        }
        haber = facturas::AplicarAnticipos(s, aux, AnticiposAlbaranes, *Vencimientos.back(), facturas::kVentas,
                                           Serie->SERIE_, Numero);
    }

    // Without the flag the due dates and advances are stored all the same, but the customer's
    // balance stays as it was.
    if (actualizarCliente) MoverSaldoCliente(s, debe, haber);
    return resultado;
}

void TFacturaSalidaAlmacen::MoverSaldoCliente(db::Statement &s, double debe, double haber) {
    // Added in the database to what is stored now, so a balance another save
    // or terminal stored meanwhile is kept; the object follows the row.
    Cliente.SumarDebeHaber(s, debe, haber);
    // Reading in the statement's own transaction lets the object see the sum just written.
    db::Query aux(s.transaction());
    Cliente.ConsultarSaldo(aux);
}

// Undoes what GuardarVencimientos stored and returns the number of due date rows deleted. Both
// amounts are obtained before the deletion, since afterwards the rows they rest on would be gone.
int TFacturaSalidaAlmacen::EliminarVencimientos(db::Statement &s) {
    using facturas::kVentas;
    // What the due dates added to the customer's balance, to take back.
    const double aplicado = facturas::DevolverAnticiposUsados(s, kVentas, Serie->SERIE_, Numero);
    double debido = 0.0;
    {
        db::Query q(s.transaction());
        debido = facturas::ImporteVencimientos(q, kVentas, Serie->SERIE_, Numero);
    }
    const int filas = facturas::BorrarVencimientos(s, kVentas, Serie->SERIE_, Numero);
    // The signs are reversed: due dates of 100 with 30 of advances applied move the balance by
    // -100 and -30. With no row deleted, the balance is left alone.
    if (filas > 0 && (debido != 0 || aplicado != 0)) MoverSaldoCliente(s, -debido, -aplicado);
    LiberarVencimientos();
    return filas;
}

// ---- The invoice's advance references --------------------------------------------------

void TFacturaSalidaAlmacen::EliminarReferenciasAnticipos(db::Statement &s) {
    facturas::EliminarReferenciasAnticipos(s, facturas::kVentas, Serie->SERIE_, Numero);
}

// Writes from AnticiposAlbaranes, the list gathered from the delivery notes, and not from
// Anticipos. The result adds up the counts of the single inserts.
int TFacturaSalidaAlmacen::GuardarReferenciasAnticipos(db::Statement &s) {
    int filas = 0;
    for (const auto &a : AnticiposAlbaranes) {
        // An advance with nothing applied to this invoice leaves no reference row.
        if (a->IMPORTE_REF == 0) continue;
        filas += facturas::InsertarReferenciaAnticipo(s, facturas::kVentas, a->VENCIMIENTO_, a->Documento,
                                                      Serie->SERIE_, Numero, a->IMPORTE_REF);
    }
    return filas;
}
