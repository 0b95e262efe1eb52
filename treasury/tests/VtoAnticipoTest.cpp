// Customer and supplier advances: the side row written from the attached
// document, the read with its reference, the document it builds and the
// party, the movements a rewrite removes and the balance that is never open.
#include "framework/Serie.h"
#include "parties/Cliente.h"
#include "parties/Proveedor.h"
#include "stockdocs/EntradaAlmacen.h"
#include "stockdocs/SalidaAlmacen.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VtoAnticipoCobro.h"
#include "treasury/VtoAnticipoPago.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Stores customer and supplier advances and checks what lands in the tables and what a later read
// rebuilds from them. An advance is filled, optionally given a goods document, and written with
// Insertar through s_, which leaves its key in VENCIMIENTO_. From there a test either looks at the
// rows with plain SQL or hands that key to SetCodigo and calls Consultar with q_. Both kinds are
// driven through the TVencimiento base where they agree; they differ in side table, in debit or
// credit side, and in how a read treats a party that has no row of its own.
class VtoAnticipoTest : public MasterDbTest<> {
protected:
    // A side table is read by key alone, but MOVIMIENTOCARTERA can hold several rows per advance,
    // so there the caller passes the movement number. Zero means no filter on NUMERO.
    db::Value Col(const std::string &tabla, int id, const std::string &columna, int numero = 0) {
        return Scalar("SELECT " + columna + " FROM " + tabla + " WHERE VENCIMIENTO_=" + std::to_string(id) +
                      (numero ? " AND NUMERO=" + std::to_string(numero) : std::string()));
    }
    // Writes the row directly, bypassing the advance classes, so a test can set up sides and
    // subtypes that Insertar would not produce. An empty subtype is stored as NULL, not as an
    // empty string.
    void Movimiento(int id, int numero, const std::string &tipo, const std::string &subtipo) {
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE, HABER, SUBTIPO) VALUES (" +
             std::to_string(id) + ", " + std::to_string(numero) + ", '" + tipo + "', 0, 7, " +
             (subtipo.empty() ? "NULL" : "'" + subtipo + "'") + ")");
    }
    // The inner query sorts before LIST joins, so the surviving movements can be compared as one
    // string such as "1,3,4,5".
    std::string Numeros(int id) {
        return Scalar("SELECT LIST(NUMERO) FROM (SELECT NUMERO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=" +
                      std::to_string(id) + " ORDER BY NUMERO)")
            .toString();
    }
    // The number 2 set here belongs to the advance and ends up in its side row; the movement
    // Insertar writes along with it is number 1.
    static void Datos(TVencimiento &v, double importe) {
        v.SetFecha(db::DateTime::fromParts(2026, 6, 1));
        v.SetConcepto("Anticipo");
        v.SetImporte(importe);
        v.SetTipoPago("EF");
        v.SetNumero(2);
    }
    // A stored customer advance for a goods-out document of `tipo` (none when 0).
    int Cobro(int tipo, int cliente = 21) {
        // Declared before the advance so that it outlives it: SetDocumento keeps a pointer to this
        // object, not a copy. Both are gone on return, so only the stored rows and the key remain
        // for the test.
        TSalidaAlmacen doc;
        doc.SetTipo(tipo);
        doc.SetNumero(500);
        doc.Serie->SetSerie(3);
        doc.Cliente.SetCodigo(cliente);
        TVtoAnticipoCobro a;
        Datos(a, 100);
        // With type 0 the document is filled but never attached, so the customer code passed in
        // has no effect and the party and document columns stay null.
        if (tipo) a.SetDocumento(&doc);
        a.Insertar(*s_);
        return a.VENCIMIENTO_;
    }
};

TEST_F(VtoAnticipoTest, KindsNamesAndDefaults) {
    TVtoAnticipoCobro cobro;
    TVtoAnticipoPago pago;
    EXPECT_EQ(cobro.GetTipo(), 'A');
    EXPECT_EQ(pago.GetTipo(), 'B');
    EXPECT_TRUE(cobro.EsCliente());
    EXPECT_FALSE(pago.EsCliente());
    EXPECT_EQ(cobro.NombreObjeto, "Anticipo Cobro");
    // The two kinds are not symmetric here: the supplier one answers with the general name.
    EXPECT_EQ(pago.NombreObjeto, "Vencimiento");
    EXPECT_EQ(cobro.TipoObjeto, "");
    EXPECT_EQ(cobro.GetSaldado(), '\0');
    // The party object exists from construction, while the document stays null until SetDocumento
    // or a successful read supplies one.
    ASSERT_NE(cobro.Cliente, nullptr);
    ASSERT_NE(pago.Proveedor, nullptr);
    EXPECT_EQ(cobro.Documento, nullptr);
    EXPECT_EQ(pago.Documento, nullptr);
    EXPECT_EQ(cobro.TIPO_REF + cobro.SERIE_REF + cobro.NUMDOC_REF + cobro.FACTURA_REF + cobro.CON_CARTERA, 0);
    EXPECT_EQ(cobro.IMPORTE_REF, 0.0);
}

TEST_F(VtoAnticipoTest, InsertWritesTheDocumentsPartyAndKeyOrNulls) {
    // The two documents differ in type, number, series and party, so a value taken from the wrong
    // side or column shows up. They live outside the loop because the advances only point at them.
    TSalidaAlmacen salida;
    salida.SetTipo(9);
    salida.SetNumero(500);
    salida.Serie->SetSerie(3);
    salida.Cliente.SetCodigo(21);
    TEntradaAlmacen entrada;
    entrada.SetTipo(10);
    entrada.SetNumero(600);
    entrada.Serie->SetSerie(4);
    entrada.Proveedor->SetCodigo("P01");

    struct Caso {
        const char *nombre;
        bool cliente, conDocumento;
    };
    for (const Caso &c : std::vector<Caso>{
             {"customer, document", true, true},
             {"customer, none", true, false},
             {"supplier, document", false, true},
             {"supplier, none", false, false},
         }) {
        SCOPED_TRACE(c.nombre);
        std::unique_ptr<TVencimiento> v;
        if (c.cliente) {
            auto a = std::make_unique<TVtoAnticipoCobro>();
            a->Cliente->SetCodigo(99);  // never written
            if (c.conDocumento) a->SetDocumento(&salida);
            v = std::move(a);
        } else {
            auto a = std::make_unique<TVtoAnticipoPago>();
            // Plays the same part as the customer's 99: the row must hold "P01" from the document,
            // or null when there is none, whatever the advance's own party says.
            a->Proveedor->SetCodigo("ZZ");
            if (c.conDocumento) a->SetDocumento(&entrada);
            v = std::move(a);
        }
        Datos(*v, 100);
        EXPECT_EQ(v->Insertar(*s_), 1);
        const int id = v->VENCIMIENTO_;
        const std::string tabla = c.cliente ? "VTOANTICOBRO" : "VTOANTIPAGO";
        EXPECT_EQ(Col("VENCIMIENTO", id, "TIPO").toString(), c.cliente ? "A" : "B");
        EXPECT_EQ(Col(tabla, id, "NUMERO").toInt(), 2);
        // The same amount is booked on opposite sides: a customer advance as a debit, a supplier
        // advance as a credit, both in movement 1 with subtype A.
        EXPECT_EQ(Col("MOVIMIENTOCARTERA", id, c.cliente ? "DEBE" : "HABER", 1).toDouble(), 100.0);
        EXPECT_EQ(Col("MOVIMIENTOCARTERA", id, "SUBTIPO", 1).toString(), "A");
        const db::Value parte = Col(tabla, id, c.cliente ? "CLIENTE_" : "PROVEEDOR_");
        const db::Value serie = Col(tabla, id, "SERIE_");
        const db::Value numero = Col(tabla, id, c.cliente ? "NUMEROSALIDA_" : "NUMEROENTRADA_");
        const db::Value tipo = Col(tabla, id, "TIPO_");
        // Party, series, number and type go in together or not at all, so without a document all
        // four are null.
        if (!c.conDocumento) {
            EXPECT_TRUE(parte.isNull());
            EXPECT_TRUE(serie.isNull());
            EXPECT_TRUE(numero.isNull());
            EXPECT_TRUE(tipo.isNull());
        } else if (c.cliente) {
            EXPECT_EQ(parte.toInt(), 21);
            EXPECT_EQ(serie.toInt(), 3);
            EXPECT_EQ(numero.toInt(), 500);
            EXPECT_EQ(tipo.toInt(), 9);
        } else {
            EXPECT_EQ(parte.toString(), "P01");
            EXPECT_EQ(serie.toInt(), 4);
            EXPECT_EQ(numero.toInt(), 600);
            EXPECT_EQ(tipo.toInt(), 10);
        }
        // Inserting ends the new state but does not count as loading; Cargado turns true only in
        // the read tests, after Consultar.
        EXPECT_FALSE(v->Nuevo);
        EXPECT_FALSE(v->Cargado);
    }
}

TEST_F(VtoAnticipoTest, CustomerAdvanceReadTakesItsDocumentsTypeAndCustomer) {
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE, CTACONANTICIPOS) VALUES (21, 'Luis', '43000021', "
         "'43800021')");
    // Both rows share series 3 and number 500 and differ only in type and date, so the date that
    // comes back proves the type took part in the lookup.
    Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, FECHA) VALUES (9, 3, 500, '2026-05-20 10:30')");
    Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, FECHA) VALUES (10, 3, 500, '2026-05-21 11:00')");
    struct Caso {
        int tipo;
        bool pedido, albaran;
        db::DateTime fecha;
    };
    for (const Caso &c : std::vector<Caso>{
             {9, true, false, db::DateTime::fromParts(2026, 5, 20)},
             {10, false, true, db::DateTime::fromParts(2026, 5, 21)},
             {8, false, false, db::DateTime()},  // no such document stored: no date
         }) {
        SCOPED_TRACE(c.tipo);
        const int id = Cobro(c.tipo);
        TVtoAnticipoCobro a;
        a.SetCodigo(id);
        // Both flags start true so the read has to clear them: type 9 leaves only DesdePedido,
        // type 10 only DesdeAlbaran, and type 8 neither.
        a.DesdePedido = a.DesdeAlbaran = true;
        EXPECT_EQ(a.Consultar(*q_), 1);
        // The query must be left closed, since the next case reads through the same q_.
        EXPECT_FALSE(q_->active());
        EXPECT_TRUE(a.Cargado);
        EXPECT_FALSE(a.Nuevo);
        EXPECT_EQ(a.IMPORTE, 100.0);
        EXPECT_EQ(a.CONCEPTO, "Anticipo");
        EXPECT_EQ(a.TIPOPAGO, "EF");
        EXPECT_EQ(a.NUMERO, 2);
        EXPECT_EQ(a.DesdePedido, c.pedido);
        EXPECT_EQ(a.DesdeAlbaran, c.albaran);
        ASSERT_NE(a.Documento, nullptr);
        // Type, number and series come from the advance's side row, so they are filled even for
        // type 8, where no goods document is stored; only the date depends on that document.
        EXPECT_EQ(a.Documento->GetTipo(), c.tipo);
        EXPECT_EQ(a.Documento->GetFecha(), c.fecha);
        EXPECT_EQ(a.Documento->GetNumero(), 500);
        EXPECT_EQ(a.Documento->Serie->SERIE_, 3);
        EXPECT_EQ(a.Documento->Cliente.CLIENTE_, 21);
        EXPECT_EQ(a.Documento->Cliente.NOMBRE, "Luis");
        EXPECT_EQ(a.Documento->Cliente.CTACONANTICIPOS, "43800021");
        // The advance's customer books on the advances account.
        EXPECT_EQ(a.Cliente->CLIENTE_, 21);
        EXPECT_EQ(a.Cliente->NOMBRE, "Luis");
        EXPECT_EQ(a.Cliente->CTACONTABLE, "43800021");
        // No reference: zeros.
        EXPECT_EQ(a.TIPO_REF + a.SERIE_REF + a.NUMDOC_REF + a.FACTURA_REF, 0);
        EXPECT_EQ(a.IMPORTE_REF, 0.0);
    }
}

TEST_F(VtoAnticipoTest, CustomerAdvanceReadWithoutPartyOrDocument) {
    // A customer code without its CLIENTE row: found, the name empty.
    const int sinFicha = Cobro(10, 77);
    // One object serves all three reads below, so anything left over from an earlier read becomes
    // visible.
    TVtoAnticipoCobro a;
    a.SetCodigo(sinFicha);
    EXPECT_EQ(a.Consultar(*q_), 1);
    EXPECT_EQ(a.Cliente->CLIENTE_, 77);
    EXPECT_EQ(a.Cliente->NOMBRE, "");
    ASSERT_NE(a.Documento, nullptr);
    EXPECT_EQ(a.Documento->Cliente.CLIENTE_, 77);

    // No document at all: the customer kept, the earlier read's document gone,
    // neither flag.
    const int suelto = Cobro(0);
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, TIPO_REF, NUMDOC_REF, FACTURA_REF, IMPORTE_REF) "
         "VALUES (" + std::to_string(suelto) + ", 'S', 3, 10, 501, 88, 40.5)");
    // Code 77 is left from the first read and this name is set by hand; both surviving shows that
    // a null party column leaves the customer object untouched.
    a.Cliente->SetNombre("mio");
    a.SetCodigo(suelto);
    EXPECT_EQ(a.Consultar(*q_), 1);
    EXPECT_EQ(a.Documento, nullptr);
    EXPECT_FALSE(a.DesdePedido);
    EXPECT_FALSE(a.DesdeAlbaran);
    EXPECT_EQ(a.Cliente->CLIENTE_, 77);
    EXPECT_EQ(a.Cliente->NOMBRE, "mio");
    EXPECT_EQ(a.TIPO_REF, 10);
    EXPECT_EQ(a.SERIE_REF, 3);
    EXPECT_EQ(a.NUMDOC_REF, 501);
    EXPECT_EQ(a.FACTURA_REF, 88);
    EXPECT_EQ(a.IMPORTE_REF, 40.5);

    // Not found: nothing changes.
    a.SetCodigo(999);
    // A failed read returns 0 and keeps the previous values, here the reference type 10, so a
    // caller has to check the result before using the fields.
    EXPECT_EQ(a.Consultar(*q_), 0);
    EXPECT_EQ(a.TIPO_REF, 10);
}

TEST_F(VtoAnticipoTest, SupplierAdvanceNeedsItsSupplierRow) {
    Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, CTACON, CTACONANTICIPOS) VALUES ('P01', 'Harinas', '40000001', "
         "'40700001')");
    Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, FECHA) VALUES (9, 4, 600, '2026-05-10')");
    // Supplier counterpart of Cobro, with the document always attached; the document is again
    // declared first so it outlives the advance.
    auto guardar = [&](const std::string &proveedor, int tipo) {
        TEntradaAlmacen doc;
        doc.SetTipo(tipo);
        doc.SetNumero(600);
        doc.Serie->SetSerie(4);
        doc.Proveedor->SetCodigo(proveedor);
        TVtoAnticipoPago a;
        Datos(a, 80);
        a.SetDocumento(&doc);
        a.Insertar(*s_);
        return a.VENCIMIENTO_;
    };
    const int conFicha = guardar("P01", 9);
    // P99 has no PROVEEDOR row. The customer side still found code 77 in that position, but this
    // read returns 0.
    const int sinFicha = guardar("P99", 10);

    TVtoAnticipoPago a;
    a.SetCodigo(conFicha);
    EXPECT_EQ(a.Consultar(*q_), 1);
    EXPECT_TRUE(a.DesdePedido);
    EXPECT_FALSE(a.DesdeAlbaran);
    EXPECT_EQ(a.Proveedor->PROVEEDOR_, "P01");
    EXPECT_EQ(a.Proveedor->NOMBRE, "Harinas");
    EXPECT_EQ(a.Proveedor->CTACONANTICIPOS, "40700001");
    // The stored 40000001 is not loaded. The advances account arrives in its own field here,
    // whereas the customer read puts it in CTACONTABLE.
    EXPECT_EQ(a.Proveedor->CTACON, "");
    ASSERT_NE(a.Documento, nullptr);
    EXPECT_EQ(a.Documento->GetTipo(), 9);
    EXPECT_EQ(a.Documento->GetNumero(), 600);
    EXPECT_EQ(a.Documento->Serie->SERIE_, 4);
    EXPECT_EQ(a.Documento->GetFecha(), db::DateTime::fromParts(2026, 5, 10));
    EXPECT_EQ(a.Documento->Proveedor->PROVEEDOR_, "P01");
    EXPECT_EQ(a.Documento->Proveedor->CTACONANTICIPOS, "40700001");

    TVtoAnticipoPago b;
    b.SetCodigo(sinFicha);
    // A marker that must survive the failed read, which also builds no document.
    b.SetConcepto("mio");
    EXPECT_EQ(b.Consultar(*q_), 0);
    EXPECT_EQ(b.CONCEPTO, "mio");
    EXPECT_EQ(b.Documento, nullptr);
}

TEST_F(VtoAnticipoTest, RewritesRemoveOnlyTheirSidesLaterAdvanceMovements) {
    TVtoAnticipoCobro cobro;
    Datos(cobro, 100);
    cobro.Insertar(*s_);
    TVtoAnticipoPago pago;
    Datos(pago, 100);
    pago.Insertar(*s_);
    for (TVencimiento *v : std::vector<TVencimiento *>{&cobro, &pago}) {
        const std::string lado = v->EsCliente() ? "C" : "P";
        const std::string otro = v->EsCliente() ? "P" : "C";
        // With movement 1 from Insertar each advance now has six. Only 2 and 6 combine the
        // advance's own side with subtype A; 3 has another subtype, 4 has none, and 5 belongs to
        // the other side.
        Movimiento(v->VENCIMIENTO_, 2, lado, "A");
        Movimiento(v->VENCIMIENTO_, 3, lado, "F");
        Movimiento(v->VENCIMIENTO_, 4, lado, "");
        Movimiento(v->VENCIMIENTO_, 5, otro, "A");
        Movimiento(v->VENCIMIENTO_, 6, lado, "A");
    }
    // Returns the number of rows removed. Movement 1 stays although its subtype is also A, because
    // it is the advance's own entry.
    EXPECT_EQ(cobro.EliminarMovimientos(*s_), 2);
    EXPECT_EQ(Numeros(cobro.VENCIMIENTO_), "1,3,4,5");
    EXPECT_EQ(pago.EliminarMovimientos(*s_), 2);
    EXPECT_EQ(Numeros(pago.VENCIMIENTO_), "1,3,4,5");
    // Whatever the movements, an advance is never open.
    EXPECT_EQ(cobro.GetSaldo(*q_), 0.0);
    // The customer advance still has a debit of 100 against three credits of 7, a difference of
    // 79, and the supplier one has credits only, yet both report zero.
    EXPECT_EQ(pago.GetSaldo(*q_), 0.0);
}

TEST_F(VtoAnticipoTest, DocumentSetByTheCallerReplacesTheOneAReadBuilt) {
    const int id = Cobro(9);
    TVtoAnticipoCobro a;
    a.SetCodigo(id);
    ASSERT_EQ(a.Consultar(*q_), 1);
    ASSERT_NE(a.Documento, nullptr);
    // A local object, so the advance must never free it; only a document built by a read belongs
    // to the advance.
    TSalidaAlmacen mio;
    mio.SetNumero(42);
    a.SetDocumento(&mio);
    EXPECT_EQ(a.Documento, &mio);
    EXPECT_EQ(a.Documento->GetNumero(), 42);
    // Read again, it builds its own once more and leaves the caller's alone.
    ASSERT_EQ(a.Consultar(*q_), 1);
    // The second read switches back to a document of its own, numbered 500 from the side row, and
    // must neither delete nor overwrite the caller's number 42.
    EXPECT_NE(a.Documento, &mio);
    EXPECT_EQ(a.Documento->GetNumero(), 500);
    EXPECT_EQ(mio.GetNumero(), 42);
}

}  // namespace
