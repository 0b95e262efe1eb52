// Due dates of sales and purchase invoices: numbering, the insert with its
// first movement and side row, the read through VIEW_VENCIMIENTOS with the
// invoice it builds, the balance, the delete's refusals and what a delete
// takes with it, references to other movements and the applied amounts.
#include "framework/FormatSettings.h"
#include "framework/Serie.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "parties/Cliente.h"
#include "parties/Proveedor.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Caja.h"
#include "treasury/ConceptoCartera.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VencimientoCobro.h"
#include "treasury/VencimientoPago.h"
#include "treasury/tests/CarteraPrueba.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Exercises customer and supplier due dates side by side: they share the head table, the numbering
// and the movements, but book on opposite sides and keep separate side tables. Cobro and Pago
// store a due date through the class and hand back the live object, while Vto, Movimiento and raw
// SQL place rows behind it, so a test can tell what the class wrote, read or refused. Many tests
// walk a table of cases and empty VENCIMIENTO before each one; that takes side rows and movements
// along but leaves REFERENCIASVTO, which has to be emptied separately.
class VencimientoTest : public MasterDbTest<> {
protected:
    // Stores the head row alone, with no side row and no first movement, so a balance test starts
    // from nothing.
    void Vto(int id, char tipo = 'C') {
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (" + std::to_string(id) + ", '" +
             std::string(1, tipo) + "')");
    }
    int Cuenta(const std::string &tabla, int id) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE VENCIMIENTO_=" + std::to_string(id)).toInt();
    }
    // A numero of 0 leaves the movement filter out, as movements count from 1.
    db::Value Col(const std::string &tabla, int id, const std::string &columna, int numero = 0) {
        return Scalar("SELECT " + columna + " FROM " + tabla + " WHERE VENCIMIENTO_=" + std::to_string(id) +
                      (numero ? " AND NUMERO=" + std::to_string(numero) : std::string()));
    }
    // A stored customer due date of `importe` for customer 12, with an invoice or not.
    std::unique_ptr<TVencimientoCobro> Cobro(int id, double importe, TFacturaSalidaAlmacen *factura = nullptr) {
        auto v = std::make_unique<TVencimientoCobro>();
        v->SetCodigo(id);
        v->SetFecha(db::DateTime::fromParts(2026, 4, 30));
        v->SetConcepto("Vto. Factura");
        v->SetImporte(importe);
        v->Cliente->SetCodigo(12);
        v->SetFactura(factura);
        v->SetNumero(1);
        v->Insertar(*s_);
        return v;
    }
    // The supplier's counterpart of Cobro: the party has a text code, and movement 1 carries the
    // amount as a credit.
    std::unique_ptr<TVencimientoPago> Pago(int id, double importe, TFacturaEntradaAlmacen *factura = nullptr) {
        auto v = std::make_unique<TVencimientoPago>();
        v->SetCodigo(id);
        v->SetFecha(db::DateTime::fromParts(2026, 4, 30));
        v->SetConcepto("Vto. Compra");
        v->SetImporte(importe);
        v->Proveedor->SetCodigo("P01");
        v->SetFactura(factura);
        v->SetNumero(1);
        v->Insertar(*s_);
        return v;
    }
    // Writes the row directly, so neither the collected nor the paid flag follows. The type is 'C'
    // even where a supplier due date reads the row, as in the balance test.
    void Movimiento(int id, int numero, double debe, double haber) {
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE, HABER) VALUES (" +
             std::to_string(id) + ", " + std::to_string(numero) + ", 'C', " + std::to_string(debe) + ", " +
             std::to_string(haber) + ")");
    }
};

TEST_F(VencimientoTest, KindsNamesAndDefaults) {
    TVencimientoCobro cobro;
    TVencimientoPago pago;
    EXPECT_EQ(cobro.GetTipo(), 'C');
    EXPECT_EQ(pago.GetTipo(), 'P');
    EXPECT_EQ(cobro.NombreObjeto, "Vencimiento cobro");
    EXPECT_EQ(cobro.TipoObjeto, "VTOCOB");
    EXPECT_EQ(pago.NombreObjeto, "Vencimiento pago");
    EXPECT_EQ(pago.TipoObjeto, "VTOPAG");
    // Each side has its own settled flag under its own name, COBRADO or PAGADO, and both start at
    // 'N'.
    EXPECT_EQ(cobro.COBRADO, 'N');
    EXPECT_EQ(pago.PAGADO, 'N');
    EXPECT_EQ(cobro.ESTADO, 'N');
    EXPECT_TRUE(cobro.Nuevo);
    // The party objects exist from construction and can be filled without a check, whereas the
    // invoice is null until one is set or read.
    EXPECT_NE(cobro.Cliente, nullptr);
    EXPECT_NE(pago.Proveedor, nullptr);
    EXPECT_EQ(cobro.Factura, nullptr);
    EXPECT_TRUE(cobro.Movimientos.empty());
}

// The id asked for is a wish: it is kept when free, and a taken one is replaced silently, with no
// error.
TEST_F(VencimientoTest, AnIdThatIsFreeIsKeptElseTheFirstGapIsTaken) {
    struct Caso {
        std::vector<int> existentes;
        int pedido, escrito;
    };
    // With 1, 2 and 4 stored, asking for 10 keeps 10, while asking for 2 gives 3, the lowest free
    // number and not the next after the highest. With 2 and 3 stored the gap is 1, and with no gap
    // in 1 to 3 the next is 4.
    const std::vector<Caso> casos = {
        {{}, 0, 1}, {{1, 2, 4}, 0, 3}, {{1, 2, 4}, 10, 10}, {{1, 2, 4}, 2, 3}, {{2, 3}, 3, 1}, {{1, 2, 3}, 1, 4},
    };
    for (const Caso &caso : casos) {
        Exec("DELETE FROM VENCIMIENTO");
        // The rows already there are of type 'P', so finding 'C' under the written id proves that
        // the row is the new one.
        for (int id : caso.existentes) Vto(id, 'P');
        auto v = Cobro(caso.pedido, 10);
        EXPECT_EQ(v->VENCIMIENTO_, caso.escrito) << "asked for " << caso.pedido;
        EXPECT_EQ(Col("VENCIMIENTO", caso.escrito, "TIPO").toString(), "C") << "asked for " << caso.pedido;
        EXPECT_EQ(Cuenta("VENCIMIENTOCOBRO", caso.escrito), 1);
    }
}

// Follows one insert into its three tables, first for a customer with everything set and then for
// a supplier with almost nothing set, where the rules for missing values show.
TEST_F(VencimientoTest, InsertWritesTheDueDateItsFirstMovementAndItsSideRow) {
    TFacturaSalidaAlmacen factura;
    factura.SetNumero(120);
    factura.Serie->SetSerie(3);
    TVencimientoCobro cobro;
    // The time of day is there to be dropped: both the due date and its movement are stored with
    // the date alone.
    cobro.SetFecha(db::DateTime::fromParts(2026, 4, 30, 12, 15));
    cobro.SetConcepto("Vto. Factura 3/120");
    cobro.SetImporte(100);
    cobro.SetTipoPago("RE");
    cobro.SetReferencia("ref");
    cobro.SetContabilizado(true);
    cobro.SetDevuelto(true);
    cobro.SetRemesado(true);
    cobro.CID = "no se escribe";
    cobro.Vendedor.SetVendedor("V1");
    cobro.Cliente->SetCodigo(12);
    cobro.SetFactura(&factura);
    cobro.SetNumero(2);
    EXPECT_EQ(cobro.Insertar(*s_), 1);
    const int id = cobro.VENCIMIENTO_;
    EXPECT_EQ(id, 1);
    // Insertar lowers all three flags, Cargado included, because nothing has been read back.
    EXPECT_FALSE(cobro.Nuevo || cobro.Modificado || cobro.Cargado);
    // Joining the columns checks them in one go. After the amount come state N, remitted S,
    // payment type RE, accounted S, the reference, returned S and the seller. In SQL a single NULL
    // would turn the whole text into NULL, so it also shows that no column was left empty.
    EXPECT_EQ(Scalar("SELECT TIPO || FECHA || CONCEPTO || IMPORTE || ESTADO || REMESADO || TIPOPAGO || "
                     "CONTABILIZADO || REFERENCIA || DEVUELTO || VENDEDOR_ FROM VENCIMIENTO")
                  .toString(),
              "C2026-04-30Vto. Factura 3/120100.0000000000000NSRESrefSV1");
    EXPECT_EQ(Scalar("SELECT CLIENTE_ || '/' || SERIE_ || '/' || FACTURA_ || '/' || NUMERO || '/' || COBRADO "
                     "FROM VENCIMIENTOCOBRO")
                  .toString(),
              "12/3/120/2/N");
    ASSERT_EQ(cobro.Movimientos.size(), 1u);
    // The movement points back at its due date, so the due date must not move in memory while its
    // list is in use.
    EXPECT_EQ(cobro.Movimientos[0]->Vencimiento, &cobro);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCARTERA").toInt(), 1);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", id, "DEBE", 1).toDouble(), 100.0);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", id, "HABER", 1).toDouble(), 0.0);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", id, "TIPO_", 1).toString(), "C");
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", id, "CONCEPTO", 1).toString(), "Vto. Factura 3/120");
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", id, "FECHA", 1).toDateTime(), db::DateTime::fromParts(2026, 4, 30));
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", id, "VENDEDOR_", 1).toString(), "V1");
    // The first movement comes from the due date and not from a concept, so its concept number is
    // NULL while its text is the due date's.
    EXPECT_TRUE(Col("MOVIMIENTOCARTERA", id, "CONCEPTO_", 1).isNull());

    TFacturaEntradaAlmacen compra;
    compra.SetNumero(0);  // not numbered: no invoice in the side row
    compra.Serie->SetSerie(4);
    TVencimientoPago pago;
    pago.SetImporte(100);
    pago.Proveedor->SetCodigo("P01");
    pago.SetFactura(&compra);
    EXPECT_EQ(pago.Insertar(*s_), 1);
    // The ids are shared by both kinds: the supplier due date takes 2 because the customer one has
    // 1.
    EXPECT_EQ(pago.VENCIMIENTO_, 2);
    // The supplier side mirrors the customer side: the 100 goes on the credit and the debit stays
    // at 0.
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 2, "HABER", 1).toDouble(), 100.0);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 2, "DEBE", 1).toDouble(), 0.0);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 2, "TIPO_", 1).toString(), "P");
    EXPECT_EQ(Col("VENCIMIENTOPAGO", 2, "PROVEEDOR_").toString(), "P01");
    // Series and number are treated apart: series 4 is stored although the invoice number is 0 and
    // becomes NULL.
    EXPECT_EQ(Col("VENCIMIENTOPAGO", 2, "SERIE_").toInt(), 4);
    EXPECT_TRUE(Col("VENCIMIENTOPAGO", 2, "FACTURA_").isNull());
    // A seller that was never set is stored as NULL, not as an empty text.
    EXPECT_TRUE(Col("VENCIMIENTO", 2, "VENDEDOR_").isNull());
    EXPECT_EQ(Col("VENCIMIENTO", 2, "REMESADO").toString(), "N");

    auto sinFactura = Cobro(0, 5);
    EXPECT_TRUE(Col("VENCIMIENTOCOBRO", sinFactura->VENCIMIENTO_, "SERIE_").isNull());
    EXPECT_TRUE(Col("VENCIMIENTOCOBRO", sinFactura->VENCIMIENTO_, "FACTURA_").isNull());
}

// The next instalment is the first free number within the same invoice. Series and number identify
// the invoice, and sales and purchases are counted apart.
TEST_F(VencimientoTest, InstalmentNumbersCountWithinTheirInvoice) {
    TFacturaSalidaAlmacen factura;
    factura.SetNumero(7);
    factura.Serie->SetSerie(1);
    TFacturaSalidaAlmacen otra;
    otra.SetNumero(8);
    otra.Serie->SetSerie(1);
    TVencimientoCobro v;
    v.SetFactura(&factura);
    EXPECT_EQ(v.GetSiguienteNumero(*q_), 1);
    for (int numero : {1, 2, 4}) {
        // Cobro stores each one as instalment 1, so the wanted number is written over it
        // afterwards.
        auto c = Cobro(0, 1, &factura);
        Exec("UPDATE VENCIMIENTOCOBRO SET NUMERO=" + std::to_string(numero) + " WHERE VENCIMIENTO_=" +
             std::to_string(c->VENCIMIENTO_));
    }
    Cobro(0, 1, &otra);  // instalment 1 of another invoice
    // With 1, 2 and 4 taken the answer is the gap 3, neither the highest plus one (5) nor the
    // count plus one (4).
    EXPECT_EQ(v.GetSiguienteNumero(*q_), 3);
    v.SetFactura(&otra);
    // Only the instalment 1 stored for this invoice counts, so the three of the first one do not
    // push the number up.
    EXPECT_EQ(v.GetSiguienteNumero(*q_), 2);

    TFacturaEntradaAlmacen compra;
    compra.SetNumero(7);
    compra.Serie->SetSerie(1);
    TVencimientoPago p;
    p.SetFactura(&compra);
    EXPECT_EQ(p.GetSiguienteNumero(*q_), 1) << "the sales side's instalments do not count";
    Pago(0, 1, &compra);
    // The purchase invoice has the same series and number as the sales one, 1 and 7, and now holds
    // one instalment of its own.
    EXPECT_EQ(p.GetSiguienteNumero(*q_), 2);

    TVencimientoCobro sinFactura;
    // There is no invoice to count within, so the call throws instead of answering 1.
    EXPECT_THROW(sinFactura.GetSiguienteNumero(*q_), std::logic_error);
}

// The debits are summed and rounded to cents, then the credits, and only then are the two
// subtracted.
TEST_F(VencimientoTest, BalanceRoundsEachSumFirst) {
    struct Caso {
        std::vector<std::pair<double, double>> movimientos;  // debit, credit
        double saldoCobro;
    };
    // In the second case the credits add up to 40.006 and round to 40.01, leaving 59.99; rounding
    // each movement would leave 60.00. In the third, 10.005 becomes 10.01 and 10.004 becomes
    // 10.00, a balance of 0.01, where rounding the bare difference of 0.001 would give 0.
    const std::vector<Caso> casos = {
        {{}, 0.0},
        {{{100.004, 0}, {0, 20.003}, {0, 20.003}}, 100.00 - 40.01},
        {{{10.005, 0}, {0, 10.004}}, 10.01 - 10.00},
        {{{0, 5}}, -5.0},
    };
    for (const Caso &caso : casos) {
        // Removes the movements of the case before too, so the same id 1 starts empty.
        Exec("DELETE FROM VENCIMIENTO");
        Vto(1);
        int n = 0;
        for (auto [debe, haber] : caso.movimientos) Movimiento(1, ++n, debe, haber);
        TVencimientoCobro cobro;
        cobro.SetCodigo(1);
        TVencimientoPago pago;
        pago.SetCodigo(1);
        EXPECT_DOUBLE_EQ(cobro.GetSaldo(*q_), caso.saldoCobro);
        // Both kinds read the same rows with opposite signs: a customer owes debit less credit, a
        // supplier is owed credit less debit. A credit of 5 alone is -5 for the one and 5 for the
        // other.
        EXPECT_DOUBLE_EQ(pago.GetSaldo(*q_), -caso.saldoCobro);
        EXPECT_FALSE(q_->active());
    }
}

// Settled compares the two rounded sums, with one exception: a due date without movements is not
// settled, although both of its sums are 0.
TEST_F(VencimientoTest, SettledMeansEqualSumsToTheCent) {
    struct Caso {
        std::vector<std::pair<double, double>> movimientos;
        bool saldado;
    };
    // A credit of 49.999 rounds to 50.00 and settles a debit of 50, while 49.99 leaves a cent
    // open. The debit of 0.125 has to become 0.13 to match its credit; rounding halves to even
    // would give 0.12 and leave it open.
    const std::vector<Caso> casos = {
        {{}, false},
        {{{50.00, 0}, {0, 49.999}}, true},
        {{{50.00, 0}, {0, 49.99}}, false},
        {{{0.125, 0}, {0, 0.13}}, true},  // halves round away from zero
        {{{100, 0}, {0, 60}, {0, 40}}, true},
        {{{100, 0}}, false},
    };
    // The whole table runs under two sets of separators, because the answer must not change with
    // the format settings in force.
    for (const TFormatSettings &formato : {TFormatSettings{}, TFormatSettings{'.', ','}}) {
        // Applies the separators for this pass alone and puts the earlier ones back at the end of
        // the block.
        ScopedFormatSettings ambito(formato);
        for (const Caso &caso : casos) {
            Exec("DELETE FROM VENCIMIENTO");
            Vto(1);
            int n = 0;
            for (auto [debe, haber] : caso.movimientos) Movimiento(1, ++n, debe, haber);
            TVencimientoCobro v;
            v.SetCodigo(1);
            EXPECT_EQ(v.EstaSaldado(*q_), caso.saldado) << caso.movimientos.size() << " movements, separator "
                                                        << formato.DecimalSeparator;
        }
    }
}

// The stored values are changed by SQL after the insert, so what the second object shows can only
// have come from its read. The same object then reads again, to check how the invoice it owns is
// replaced and dropped.
TEST_F(VencimientoTest, ReadThroughTheViewBuildsTheInvoiceItOwns) {
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE) VALUES (12, 'Ana', '43000012')");
    // The closing time of 18:30 does not reach the invoice built by the read, which has the date
    // alone.
    Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, FECHACIERRE, CAJA_) VALUES (3, 120, '2026-04-01 18:30', 5)");
    TFacturaSalidaAlmacen factura;
    factura.SetNumero(120);
    factura.Serie->SetSerie(3);
    auto guardado = Cobro(0, 80, &factura);
    // The empty state is a case of its own: it is read as the null character, not as the default
    // 'N'.
    Exec("UPDATE VENCIMIENTO SET REMESADO='S', CID='X-1', VENDEDOR_='V2', ESTADO='' WHERE VENCIMIENTO_=1");
    Exec("UPDATE VENCIMIENTOCOBRO SET COBRADO='S', NUMERO=2 WHERE VENCIMIENTO_=1");
    // Takes id 2 and has no invoice, for the read further down that must drop the one built
    // before.
    auto sinFactura = Cobro(0, 30);

    TVencimientoCobro v;
    v.SetCodigo(1);
    EXPECT_EQ(v.Consultar(*q_), 1);
    EXPECT_FALSE(q_->active());
    EXPECT_FALSE(v.Nuevo);
    EXPECT_TRUE(v.Cargado);
    EXPECT_EQ(v.FECHA, db::DateTime::fromParts(2026, 4, 30));
    EXPECT_EQ(v.IMPORTE, 80.0);
    EXPECT_EQ(v.NUMERO, 2);
    EXPECT_EQ(v.ESTADO, '\0');
    EXPECT_TRUE(v.REMESADO);
    EXPECT_EQ(v.CID, "X-1");
    EXPECT_EQ(v.Vendedor.VENDEDOR_, "V2");
    EXPECT_EQ(v.COBRADO, 'S');
    EXPECT_EQ(v.Cliente->CLIENTE_, 12);
    EXPECT_EQ(v.Cliente->NOMBRE, "Ana");
    EXPECT_EQ(v.Cliente->CTACONTABLE, "43000012");
    // The checks that follow go through this pointer, so the test has to stop here if it is null.
    ASSERT_NE(v.Factura, nullptr);
    // This invoice was created by the read and not set by a caller, so the due date is the one to
    // free it.
    EXPECT_TRUE(v.PropietarioFactura);
    EXPECT_EQ(v.Factura->GetNumero(), 120);
    EXPECT_EQ(v.Factura->Serie->SERIE_, 3);
    EXPECT_EQ(v.Factura->GetFecha(), db::DateTime::fromParts(2026, 4, 1));
    // The customer's code and name are filled in twice, on the due date and inside its invoice.
    EXPECT_EQ(v.Factura->Cliente.CLIENTE_, 12);
    EXPECT_EQ(v.Factura->Cliente.NOMBRE, "Ana");
    EXPECT_EQ(v.Factura->Turno.Caja->CAJA_, 5);

    // A second read builds its own copy; a due date without invoice drops the copy.
    EXPECT_EQ(v.Consultar(*q_), 1);
    ASSERT_NE(v.Factura, nullptr);
    EXPECT_EQ(v.Factura->GetNumero(), 120);
    v.SetCodigo(sinFactura->VENCIMIENTO_);
    EXPECT_EQ(v.Consultar(*q_), 1);
    EXPECT_EQ(v.Factura, nullptr);
    // The flag goes down together with the pointer, and the values of the first read do not
    // linger: collected and remitted return to 'N' and false from the second row.
    EXPECT_FALSE(v.PropietarioFactura);
    EXPECT_EQ(v.COBRADO, 'N');
    EXPECT_FALSE(v.REMESADO);

    // Nothing found: unchanged.
    v.SetCodigo(99);
    v.SetConcepto("mio");
    EXPECT_EQ(v.Consultar(*q_), 0);
    EXPECT_EQ(v.CONCEPTO, "mio");
}

// The supplier read works like the customer one, but its invoice comes from FACTURACOMPRA and
// brings the supplier's own reference along.
TEST_F(VencimientoTest, ReadOfASupplierDueDateTakesTheInvoiceReference) {
    Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, CTACON) VALUES ('P01', 'Harinas', '40000001')");
    Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, FECHA, REFERENCIA) VALUES (2, 55, '2026-02-10', 'F-9981')");
    TFacturaEntradaAlmacen compra;
    compra.SetNumero(55);
    compra.Serie->SetSerie(2);
    // The returned objects are dropped at once; only their rows, with ids 1 and 2, are needed.
    Pago(0, 60, &compra);
    Pago(0, 20);
    Exec("UPDATE VENCIMIENTOPAGO SET PAGADO='S' WHERE VENCIMIENTO_=1");

    TVencimientoPago v;
    v.SetCodigo(1);
    EXPECT_EQ(v.Consultar(*q_), 1);
    EXPECT_EQ(v.PAGADO, 'S');
    EXPECT_EQ(v.Proveedor->PROVEEDOR_, "P01");
    EXPECT_EQ(v.Proveedor->NOMBRE, "Harinas");
    EXPECT_EQ(v.Proveedor->CTACON, "40000001");
    ASSERT_NE(v.Factura, nullptr);
    EXPECT_EQ(v.Factura->GetNumero(), 55);
    EXPECT_EQ(v.Factura->Serie->SERIE_, 2);
    EXPECT_EQ(v.Factura->GetFecha(), db::DateTime::fromParts(2026, 2, 10));
    EXPECT_EQ(v.Factura->REFERENCIA, "F-9981");
    EXPECT_EQ(v.Factura->Proveedor->PROVEEDOR_, "P01");

    v.SetCodigo(2);
    EXPECT_EQ(v.Consultar(*q_), 1);
    // The same object loses the invoice and the paid flag of the first read.
    EXPECT_EQ(v.Factura, nullptr);
    EXPECT_EQ(v.PAGADO, 'N');
    EXPECT_EQ(v.IMPORTE, 20.0);
}

// Whether a due date is remitted is left to whoever writes that column: Actualizar stores the
// other fields and skips this one, whatever the object holds. Both directions are tried, row 'S'
// with object false and row 'N' with object true.
TEST_F(VencimientoTest, UpdateNeverWritesTheRemittedState) {
    auto v = Cobro(0, 10);
    Exec("UPDATE VENCIMIENTO SET REMESADO='S' WHERE VENCIMIENTO_=1");
    v->SetRemesado(false);
    v->SetImporte(12.5);
    v->SetConcepto("cambiado");
    v->SetEstado('D');
    EXPECT_EQ(v->Actualizar(*s_), 1);
    EXPECT_TRUE(v->Cargado);
    EXPECT_EQ(Col("VENCIMIENTO", 1, "REMESADO").toString(), "S");
    EXPECT_EQ(Col("VENCIMIENTO", 1, "IMPORTE").toDouble(), 12.5);
    EXPECT_EQ(Col("VENCIMIENTO", 1, "ESTADO").toString(), "D");
    // The head row now says 12.5 while movement 1 still says 10. The balance is computed from the
    // movements, so changing the amount does not change what is owed.
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 1, "DEBE", 1).toDouble(), 10.0) << "movements stay";
    v->SetRemesado(true);
    v->Actualizar(*s_);
    // Now the object is true and the row 'N', the opposite of the first half.
    Exec("UPDATE VENCIMIENTO SET REMESADO='N' WHERE VENCIMIENTO_=1");
    v->Actualizar(*s_);
    EXPECT_EQ(Col("VENCIMIENTO", 1, "REMESADO").toString(), "N");
}

// SetDatos is fed hand-made result sets, to pin down which seller column wins and what happens
// when one is missing or NULL.
TEST_F(VencimientoTest, SetDatosTakesTheMovementsSellerFirst) {
    struct Caso {
        std::string columnas;
        std::string vendedor;
    };
    // The presence of a column decides, not its value. When MOV_VENDEDOR_ is there but NULL, the
    // seller stays ANTES and the V1 in VENDEDOR_ is not used as a substitute. VENDEDOR_ counts
    // only when the other column is absent, and a NULL in it, or no seller column at all, leaves
    // the seller as it was.
    const std::vector<Caso> casos = {
        {"CAST(NULL AS VARCHAR(10)) AS MOV_VENDEDOR_, 'V1' AS VENDEDOR_", "ANTES"},
        {"'V2' AS MOV_VENDEDOR_, 'V1' AS VENDEDOR_", "V2"},
        {"'V1' AS VENDEDOR_", "V1"},
        {"CAST(NULL AS VARCHAR(10)) AS VENDEDOR_", "ANTES"},
        {"1 AS OTRA", "ANTES"},
    };
    // These columns accompany every case, since SetDatos throws when a required one is missing.
    // CID is not among them and the load still works, so that column is optional.
    const std::string comunes =
        "SELECT 7 AS VENCIMIENTO_, DATE '2026-01-02' AS FECHA, 3 AS NUMERO, 'c' AS CONCEPTO, 1.5 AS IMPORTE, "
        "'RE' AS TIPOPAGO, 'P' AS ESTADO, 'S' AS REMESADO, 'N' AS CONTABILIZADO, 'r' AS REFERENCIA, "
        "'S' AS DEVUELTO, ";
    for (const Caso &caso : casos) {
        TVencimientoCobro v;
        v.Vendedor.SetVendedor("ANTES");
        q_->sql().clear();
        // RDB$DATABASE is Firebird's system table of one row, which makes it a source for a SELECT
        // of literals.
        q_->sql().add(comunes + caso.columnas + " FROM RDB$DATABASE");
        q_->open();
        v.SetDatos(*q_);
        q_->close();
        EXPECT_EQ(v.Vendedor.VENDEDOR_, caso.vendedor) << caso.columnas;
        EXPECT_EQ(v.VENCIMIENTO_, 7);
        EXPECT_EQ(v.NUMERO, 3);
        EXPECT_EQ(v.ESTADO, 'P');
        EXPECT_TRUE(v.REMESADO);
        EXPECT_FALSE(v.CONTABILIZADO);
        EXPECT_TRUE(v.DEVUELTO);
        EXPECT_TRUE(v.Cargado);
    }
    // A required column missing is the data set's error.
    TVencimientoCobro v;
    q_->sql().clear();
    q_->sql().add("SELECT 7 AS VENCIMIENTO_, DATE '2026-01-02' AS FECHA FROM RDB$DATABASE");
    q_->open();
    EXPECT_ANY_THROW(v.SetDatos(*q_));
    // The failed load leaves the query open, so the test closes it itself.
    q_->close();
}

// Each case drops the reason that won before it and leaves later ones in place, which fixes the
// order: settled, tied to an invoice, remitted, accounted.
TEST_F(VencimientoTest, DeleteRefusalsComeInOrderAndDeleteNothing) {
    TFacturaSalidaAlmacen factura;
    factura.SetNumero(120);
    factura.Serie->SetSerie(3);
    TFacturaEntradaAlmacen compra;
    compra.SetNumero(55);
    compra.Serie->SetSerie(2);
    const std::string remesado = "No se puede eliminar un vencimiento remesado (0000042)";
    const std::string contabilizado = "No se puede eliminar un vencimiento contabilizado (0000042)";
    struct Caso {
        bool cliente, saldado, factura, remesado, contabilizado;
        std::string caption, texto;
    };
    // The first two reasons have a caption for each kind, while remitted and accounted share a
    // general one. In the texts the id and invoice number are padded to seven digits and the
    // series to four, so 42 reads 0000042 and invoice 120 of series 3 reads 0003/0000120.
    const std::vector<Caso> casos = {
        {true, true, true, true, true, "Eliminar vencimiento de cobro",
         "No se puede eliminar un vencimiento cobrado (0000042)"},
        {false, true, true, true, true, "Eliminar vencimiento de pago",
         "No se puede eliminar un vencimiento pagado (0000042)"},
        {true, false, true, true, true, "Eliminar vencimiento de cobro",
         "No se puede eliminar el vencimiento 0000042.\r\nEstá asociado a la factura 0003/0000120"},
        {false, false, true, true, true, "Eliminar vencimiento de pago",
         "No se puede eliminar el vencimiento 0000042.\r\nEstá asociado a la factura 0002/0000055"},
        {true, false, false, true, true, "Eliminar vencimiento", remesado},
        {false, false, false, false, true, "Eliminar vencimiento", contabilizado},
    };
    for (const Caso &caso : casos) {
        // Frees id 42; were it still taken, Insertar would choose another number and the texts
        // would not match.
        Exec("DELETE FROM VENCIMIENTO");
        std::unique_ptr<TVencimiento> v;
        if (caso.cliente) {
            auto c = Cobro(42, 10, caso.factura ? &factura : nullptr);
            // The setter is not given a statement, so the stored row still says 'N': the refusal
            // goes by what the object holds.
            c->SetCobrado(caso.saldado ? 'S' : 'N');
            v = std::move(c);
        } else {
            auto p = Pago(42, 10, caso.factura ? &compra : nullptr);
            p->SetPagado(caso.saldado ? 'S' : 'N');
            v = std::move(p);
        }
        v->SetRemesado(caso.remesado);
        v->SetContabilizado(caso.contabilizado);
        // Exactly one message is expected per case, which also shows that the checks stop at the
        // first reason met.
        messages_.clear();
        // A refusal is a returned 0 plus a message, not an exception, so callers have to look at
        // the result.
        EXPECT_EQ(v->Eliminar(*s_), 0) << caso.texto;
        ASSERT_EQ(messages_.messages().size(), 1u) << caso.texto;
        EXPECT_EQ(messages_.last().message, caso.texto);
        EXPECT_EQ(messages_.last().caption, caso.caption);
        EXPECT_EQ(messages_.last().flags, 48);
        EXPECT_EQ(Cuenta("VENCIMIENTO", 42), 1) << caso.texto;
        EXPECT_EQ(Cuenta("MOVIMIENTOCARTERA", 42), 1) << caso.texto;
    }
}

// A freed id is handed out again as the first gap, so whatever a deleted due date left behind
// would attach itself to the next one. The test leaves a movement, a reference and a settled flag
// under the id and checks that the newcomer has none of them.
TEST_F(VencimientoTest, ADeletedDueDatesIdTakenAgainBringsNothingBack) {
    for (bool cliente : {true, false}) {
        Exec("DELETE FROM VENCIMIENTO");
        // References outlive a plain delete of their due date, so the first pass would leave some
        // for the second.
        Exec("DELETE FROM REFERENCIASVTO");
        std::unique_ptr<TVencimiento> v;
        if (cliente) v = Cobro(0, 100);
        else v = Pago(0, 100);
        const int id = v->VENCIMIENTO_;
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER) VALUES (" + std::to_string(id) +
             ", 2, 'C', 100)");
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) VALUES (" +
             std::to_string(id) + ", 'S', 1, 7, 100)");
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) "
             "VALUES (" + std::to_string(id + 1) + ", 'S', 1, 7, 5)");  // another due date's
        // Only the row is marked as settled. The object still holds 'N', and that is why the
        // delete below is not refused.
        if (cliente) Exec("UPDATE VENCIMIENTOCOBRO SET COBRADO='S'");
        else Exec("UPDATE VENCIMIENTOPAGO SET PAGADO='S'");
        EXPECT_EQ(v->Eliminar(*s_), 1);
        EXPECT_FALSE(v->Cargado || v->Nuevo);

        auto nuevo = cliente ? std::unique_ptr<TVencimiento>(Cobro(0, 30)) : std::unique_ptr<TVencimiento>(Pago(0, 30));
        ASSERT_EQ(nuevo->VENCIMIENTO_, id);
        // The one movement is the first of the new due date; the old debit and the credit of 100
        // are gone.
        EXPECT_EQ(Cuenta("MOVIMIENTOCARTERA", id), 1);
        EXPECT_EQ(Cuenta("REFERENCIASVTO", id), 0);
        // The neighbour's reference has to survive, so the delete must filter by due date and not
        // by the invoice 1/7 that both name.
        EXPECT_EQ(Cuenta("REFERENCIASVTO", id + 1), 1);
        EXPECT_EQ(Scalar(cliente ? "SELECT COBRADO FROM VENCIMIENTOCOBRO" : "SELECT PAGADO FROM VENCIMIENTOPAGO")
                      .toString(),
                  "N");
        // The sign rule makes this 30 for both kinds: a debit of 30 for the customer, a credit of
        // 30 for the supplier.
        EXPECT_DOUBLE_EQ(nuevo->GetSaldo(*q_), 30.0);
        EXPECT_EQ(nuevo->GetSumaUsado(*q_, 0, 1, 0, 7, 'S'), 0.0);
    }
}

// Deleting the head row in plain SQL takes side row and movements with it through the database
// itself. References stay behind, so Eliminar has to remove those on its own.
TEST_F(VencimientoTest, APlainDeleteTakesSideRowAndMovementsButNotReferences) {
    auto cobro = Cobro(0, 100);
    auto pago = Pago(0, 50);
    for (int id : {1, 2})
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, NUMDOC_REF, TIPO_REF, IMPORTE_REF) VALUES (" +
             std::to_string(id) + ", 'S', 1, 4, 10, 20)");
    Exec("DELETE FROM VENCIMIENTO");
    for (int id : {1, 2}) {
        // Each id has its side row in just one of the two tables, so a sum of 0 covers both kinds.
        EXPECT_EQ(Cuenta("VENCIMIENTOCOBRO", id) + Cuenta("VENCIMIENTOPAGO", id), 0);
        EXPECT_EQ(Cuenta("MOVIMIENTOCARTERA", id), 0);
        EXPECT_EQ(Cuenta("REFERENCIASVTO", id), 1);
    }
}

// Part of an advance is applied to an invoice's due date in two steps, first 60 and then 40 of the
// 100 owed, and the collected flag must change only with the second.
TEST_F(VencimientoTest, AReferenceToAnotherMovementSettlesTheInvoiceDueDate) {
    Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, PARTIDA) VALUES (3, 'C', 'H')");
    // The source: movement 2 of an advance.
    prueba::VtoDeTipo anticipo('A');
    anticipo.SetCodigo(20);
    anticipo.SetImporte(150);
    anticipo.Insertar(*s_);
    // Describes the source movement in memory and is not stored; the new movement copies its date,
    // concept, text and counterpart account and notes where it came from.
    TMvtoCarteraCobro entrega;
    entrega.SetVencimiento(&anticipo);
    entrega.NUMERO = 2;
    entrega.FECHA = db::DateTime::fromParts(2026, 3, 1);
    entrega.Concepto->SetConcepto(3);
    entrega.CONCEPTO = "Anticipo";
    entrega.CONTRAPARTIDA = "43800000";

    auto v = Cobro(0, 100);
    // The amount is the part applied here, and has nothing to do with the 150 of the advance.
    v->AddMovimientoRef(*q_, entrega, 60);
    ASSERT_EQ(v->Movimientos.size(), 2u);
    const TMovimientoCartera &m = *v->Movimientos[1];
    EXPECT_EQ(m.Vencimiento, v.get());
    // This is the next number within v; that it equals the number of the source is chance, as the
    // second call shows by giving 3 for the same source.
    EXPECT_EQ(m.NUMERO, 2);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 1, "HABER", 2).toDouble(), 60.0);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 1, "DEBE", 2).toDouble(), 0.0);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 1, "SUBTIPO", 2).toString(), "F");
    // VTO_REF and NUM_REF together name the source, movement 2 of due date 20.
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 1, "VTO_REF", 2).toInt(), 20);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 1, "NUM_REF", 2).toInt(), 2);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 1, "CONCEPTO_", 2).toInt(), 3);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 1, "CONCEPTO", 2).toString(), "Anticipo");
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 1, "CONTRAPARTIDA", 2).toString(), "43800000");
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", 1, "FECHA", 2).toDateTime(), db::DateTime::fromParts(2026, 3, 1));
    // With 60 of 100 credited the sums differ, so object and row both stay at 'N'.
    EXPECT_EQ(v->COBRADO, 'N');
    EXPECT_EQ(Col("VENCIMIENTOCOBRO", 1, "COBRADO").toString(), "N");

    v->AddMovimientoRef(*q_, entrega, 40);
    EXPECT_EQ(v->Movimientos.back()->NUMERO, 3);
    EXPECT_EQ(v->COBRADO, 'S');
    EXPECT_EQ(Col("VENCIMIENTOCOBRO", 1, "COBRADO").toString(), "S");

    // The supplier side books on the debit and marks the due date paid.
    prueba::VtoDeTipo anticipoPago('B');
    anticipoPago.SetCodigo(30);
    anticipoPago.Insertar(*s_);
    // No concept is set on this one, and the amount still goes to the debit, the side that reduces
    // what is owed to a supplier.
    TMvtoCarteraPago salida;
    salida.SetVencimiento(&anticipoPago);
    salida.NUMERO = 2;
    auto p = Pago(0, 25);
    p->AddMovimientoRef(*q_, salida, 25);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", p->VENCIMIENTO_, "DEBE", 2).toDouble(), 25.0);
    EXPECT_EQ(p->PAGADO, 'S');
    EXPECT_EQ(Col("VENCIMIENTOPAGO", p->VENCIMIENTO_, "PAGADO").toString(), "S");

    // Nothing without movements.
    TVencimientoCobro vacio;
    // A due date with no movements in memory is left alone: nothing is added and nothing is
    // thrown.
    vacio.AddMovimientoRef(*q_, entrega, 10);
    EXPECT_TRUE(vacio.Movimientos.empty());
}

// Loads movements that were stored out of order, one of them without a concept, and then removes
// them from the table and from memory in two separate steps.
TEST_F(VencimientoTest, LoadedMovementsTakeTheirConceptsSideAndOrder) {
    auto v = Cobro(0, 100);
    // Concept 3 exists once for each type, so the load must match number and type together. Its
    // side here is 'D', the opposite of the class default 'H', so a loaded side cannot be mistaken
    // for the default.
    Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (3, 'C', 'Cobro', 'D')");
    Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (3, 'P', 'Pago', 'H')");
    // Number 3 is stored before number 2, to show that the load sorts by number.
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, HABER) VALUES (1, 3, 'C', 3, 20)");
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER) VALUES (1, 2, 'C', 10)");
    TVencimientoCobro leido;
    leido.SetCodigo(1);
    EXPECT_EQ(leido.LoadMovimientos(*q_), 3);
    ASSERT_EQ(leido.Movimientos.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(leido.Movimientos[i]->NUMERO, i + 1);
        EXPECT_EQ(leido.Movimientos[i]->Vencimiento, &leido);
        EXPECT_EQ(leido.Movimientos[i]->GetTipo(), 'C');
    }
    EXPECT_EQ(leido.Movimientos[2]->Concepto->DESCRIPCION, "Cobro");
    EXPECT_EQ(leido.Movimientos[2]->Concepto->PARTIDA, 'D');
    EXPECT_EQ(leido.Movimientos[1]->Concepto->PARTIDA, 'H') << "no concept: the class default";
    // The balance is 100 - 20 - 10. It goes by the DEBE and HABER columns: the 20 counts as a
    // credit although its concept says 'D'.
    EXPECT_DOUBLE_EQ(leido.GetSaldo(*q_), 70.0);

    // Only movement 1 stays in the table, as it carries the amount of the due date itself. The
    // list in memory still holds all three until ClearMovimientos empties it.
    EXPECT_EQ(leido.EliminarMovimientos(*s_), 2);
    EXPECT_EQ(Cuenta("MOVIMIENTOCARTERA", 1), 1);
    EXPECT_EQ(leido.Movimientos.size(), 3u) << "the list is not touched";
    EXPECT_EQ(leido.ClearMovimientos(), 3);
    EXPECT_TRUE(leido.Movimientos.empty());
}

// Series and direction filter in every case; what else does depends on which arguments are 0.
TEST_F(VencimientoTest, AppliedAmountFiltersByDocumentOrInvoice) {
    Vto(1);
    struct Fila {
        char es;
        int serie, tipo, numdoc, factura;
        double importe;
    };
    // Each amount is twice the one before, so a sum can come from just one set of rows: 30 can
    // only be the first two.
    for (const Fila &f : std::vector<Fila>{{'S', 1, 10, 5, 7, 10},
                                           {'S', 1, 10, 5, 0, 20},
                                           {'S', 1, 9, 5, 7, 40},
                                           {'S', 1, 10, 6, 7, 80},
                                           {'S', 2, 10, 5, 7, 160},
                                           {'E', 1, 10, 5, 7, 320}})
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, TIPO_REF, NUMDOC_REF, FACTURA_REF, "
             "IMPORTE_REF) VALUES (1, '" +
             std::string(1, f.es) + "', " + std::to_string(f.serie) + ", " + std::to_string(f.tipo) + ", " +
             std::to_string(f.numdoc) + ", " + std::to_string(f.factura) + ", " + std::to_string(f.importe) + ")");
    struct Caso {
        int tipo, serie, numdoc, factura;
        char es;
        double suma;
    };
    // When type and document number are given, the invoice is ignored: the first case asks for
    // invoice 7 and still counts the 20 stored with invoice 0. When both are 0 the invoice filters
    // instead, and with that 0 as well every 'S' row of the series counts. A series without rows
    // gives 0.
    const std::vector<Caso> casos = {
        {10, 1, 5, 7, 'S', 10 + 20},            // by type and number only
        {0, 1, 0, 7, 'S', 10 + 40 + 80},        // by invoice
        {0, 1, 0, 0, 'S', 10 + 20 + 40 + 80},   // by series alone
        {10, 1, 5, 0, 'E', 320},
        {10, 3, 5, 0, 'S', 0},
    };
    TVencimientoCobro v;
    v.SetCodigo(1);
    for (const Caso &c : casos)
        EXPECT_DOUBLE_EQ(v.GetSumaUsado(*q_, c.tipo, c.serie, c.numdoc, c.factura, c.es), c.suma)
            << c.tipo << "/" << c.serie << "/" << c.numdoc << "/" << c.factura << "/" << c.es;
    // The references belong to due date 1, so the widest filter finds nothing for due date 2.
    v.SetCodigo(2);
    EXPECT_EQ(v.GetSumaUsado(*q_, 0, 1, 0, 0, 'S'), 0.0);
}

}  // namespace
