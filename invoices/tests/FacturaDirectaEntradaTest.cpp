// Direct purchase invoices on the real engine: the insert with its checks,
// numbering and stock, a note insert that fails, a direct invoice read back
// and saved again, an update whose note cannot be saved, the delete with its
// refusal, the totals keeping the invoice's new flag, and the two saves
// with a note given.
#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "framework/Serie.h"
#include "invoices/FacturaDirectaEntrada.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "testsupport/Marcas.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

class FacturaDirectaEntradaTest : public MasterDbTest<> {
protected:
    // Series 3 whose purchase-invoice counter is 5 while invoices 5 and 6
    // are stored (the first free number is 7), supplier P1, warehouse A1
    // holding 100 of article ART.
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGALBARANCOMPRA, SIGFACTURACOMPRA) VALUES (3, 'Compras', 1, "
             "5)");
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, DEBE, HABER, SALDO) VALUES ('P1', 'Hnos. Pérez', 0, 0, 0)");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (1, 21, 5.2)");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART', 'Harina')");
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART', 'A1', 100)");
        Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, PROVEEDOR_) VALUES (3, 5, 'P1')");
        Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, PROVEEDOR_) VALUES (3, 6, 'P1')");
    }

    // A note of series 3, supplier P1 and warehouse A1 dated 2 March, with
    // one line of `cantidad` units of ART at 10 with 21 % VAT.
    static void Preparar(TFacturaDirectaEntrada &d, double cantidad = 4) {
        TAlbaranCompra &a = *d.Albaran;
        a.Serie->SetSerie(3);
        a.Proveedor->SetCodigo("P1");
        a.Proveedor->SetNombre("Hnos. Pérez");
        a.Almacen->SetCodigo("A1");
        a.SetFecha(kFecha);
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoCompra = &a;
        l->Articulo.SetCodigo("ART");
        l->Articulo.SetFactorCompra(1);
        l->Articulo.IvaCompra->SetCodigo(1);
        l->Articulo.IvaCompra->SetIva(21);
        l->SetPrecio(10);
        l->SetCantidad(cantidad);
        a.Lineas.push_back(std::move(l));
    }

    double Stock() { return Scalar("SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'ART' AND ALMACEN_ = 'A1'").toDouble(); }
    int Cuenta(const std::string &desde) { return Scalar("SELECT COUNT(*) FROM " + desde).toInt(); }
    int Notas() { return Cuenta("ENTRADAALMACEN WHERE SERIE_ = 3 AND TIPO_ = 10"); }
    int FacturasNuevas() { return Cuenta("FACTURACOMPRA WHERE SERIEFAC_ = 3 AND FACTURA_ NOT IN (5, 6)"); }
    int Contador() { return Scalar("SELECT SIGFACTURACOMPRA FROM SERIE WHERE SERIE_ = 3").toInt(); }
    db::Value ColumnaFactura(int numero, const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM FACTURACOMPRA WHERE SERIEFAC_ = 3 AND FACTURA_ = " +
                      std::to_string(numero));
    }
    db::Value ColumnaNota(int numero, const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM ENTRADAALMACEN WHERE SERIE_ = 3 AND TIPO_ = 10 AND NUMEROENTRADA_ = " +
                      std::to_string(numero));
    }

    // A direct invoice inserted through Guardar; its invoice's number.
    int Insertada(TFacturaDirectaEntrada &d) {
        Preparar(d);
        EXPECT_EQ(d.Guardar(*s_), 1);
        return d.GetNumero();
    }

    // The direct invoice of that note and number read back into a fresh object.
    std::unique_ptr<TFacturaDirectaEntrada> Leida(int nota, int numero) {
        auto d = std::make_unique<TFacturaDirectaEntrada>();
        d->Albaran->Serie->SetSerie(3);
        d->Albaran->SetNumero(nota);
        d->Factura->Serie->SetSerie(3);
        d->Factura->SetNumero(numero);
        EXPECT_EQ(d->Consultar(*q_), 1);
        return d;
    }

    // A stored payable of invoice 3/numero with its paid and remitted flags
    // as stored.
    void VencimientoGuardado(int numero, const std::string &pagado, const std::string &remesado) {
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE, REMESADO) VALUES (901, 'P', "
             "'2026-05-01', 'Vto', 48.4, '" +
             remesado + "')");
        Exec("INSERT INTO VENCIMIENTOPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, FACTURA_, NUMERO, PAGADO) VALUES (901, "
             "'P1', 3, " +
             std::to_string(numero) + ", 1, '" + pagado + "')");
    }

    // The fixture as it started: no note, new invoice or due date.
    void Vaciar() {
        Exec("DELETE FROM VENCIMIENTOPAGO");
        Exec("DELETE FROM VENCIMIENTO");
        Exec("DELETE FROM LINEAENTRADA");
        Exec("DELETE FROM ENTRADAALMACEN");
        Exec("DELETE FROM FACTURACOMPRA WHERE FACTURA_ NOT IN (5, 6)");
        Exec("UPDATE SERIE SET SIGFACTURACOMPRA = 5, SIGALBARANCOMPRA = 1");
        Exec("UPDATE ARTALMACEN SET STOCK = 100");
    }

    static inline const db::DateTime kFecha = db::DateTime::fromParts(2026, 3, 2, 10, 0);
};

// Through Guardar: the note inserted with its stock, the invoice numbered
// from the scan (the counter stored as the number + 1) or keeping its own,
// dated with the note, marked direct, linked to the note.
TEST_F(FacturaDirectaEntradaTest, InsertNumbersFromTheScanOrKeepsAPresetNumber) {
    struct Caso {
        const char *nombre;
        int preset;
        int numero;
        int contador;
    };
    const Caso casos[] = {{"without a number", 0, 7, 8}, {"with its number", 40, 40, 5}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFacturaDirectaEntrada d;
        Preparar(d);
        d.Factura->SetNumero(c.preset);
        ASSERT_EQ(d.Guardar(*s_), 1);

        EXPECT_EQ(d.GetNumero(), c.numero);
        EXPECT_EQ(d.Serie->SERIE_, 3);
        EXPECT_FALSE(d.GetNuevo());
        EXPECT_FALSE(d.GetModificado());
        EXPECT_EQ(Contador(), c.contador);
        EXPECT_EQ(ColumnaFactura(c.numero, "FDIRECTA").toInt(), 1);
        EXPECT_EQ(ColumnaFactura(c.numero, "FECHA").toDateTime(), kFecha);
        EXPECT_DOUBLE_EQ(ColumnaFactura(c.numero, "TOTAL").toDouble(), 48.4);
        EXPECT_DOUBLE_EQ(d.Total, 48.4);

        const int nota = d.Albaran->GetNumero();
        EXPECT_EQ(Notas(), 1);
        EXPECT_EQ(ColumnaNota(nota, "STOCK").toString(), "S");
        EXPECT_EQ(ColumnaNota(nota, "FACTURA_").toInt(), c.numero);
        EXPECT_EQ(ColumnaNota(nota, "FACTURADO").toString(), "S");
        EXPECT_DOUBLE_EQ(Stock(), 104);

        Exec("DELETE FROM LINEAENTRADA");
        Exec("DELETE FROM ENTRADAALMACEN");
        Exec("DELETE FROM FACTURACOMPRA WHERE FACTURA_ NOT IN (5, 6)");
        Exec("UPDATE SERIE SET SIGFACTURACOMPRA = 5, SIGALBARANCOMPRA = 1");
        Exec("UPDATE ARTALMACEN SET STOCK = 100");
    }
}

TEST_F(FacturaDirectaEntradaTest, EachCheckRefusesBeforeAnythingIsWritten) {
    struct Caso {
        const char *nombre;
        std::function<void(TAlbaranCompra &)> romper;
        const char *mensaje;
    };
    const Caso casos[] = {
        {"series", [](TAlbaranCompra &a) { a.Serie->SetSerie(9); }, "¡La serie indicada no existe!"},
        {"supplier", [](TAlbaranCompra &a) { a.Proveedor->SetCodigo("P9"); }, "¡El proveedor indicado no existe!"},
        {"warehouse", [](TAlbaranCompra &a) { a.Almacen->SetCodigo("A9"); }, "¡El almacén indicado no existe!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFacturaDirectaEntrada d;
        Preparar(d);
        c.romper(*d.Albaran);
        try {
            d.Guardar(*s_);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), c.mensaje);
        }
        EXPECT_EQ(Cuenta("ENTRADAALMACEN"), 0);
        EXPECT_EQ(Cuenta("LINEAENTRADA"), 0);
        EXPECT_EQ(FacturasNuevas(), 0);
        EXPECT_EQ(Contador(), 5);
        EXPECT_DOUBLE_EQ(Stock(), 100);
        EXPECT_TRUE(d.GetNuevo());
        EXPECT_TRUE(messages_.empty());
    }
}

// A note whose number is taken fails its own insert (its box shown): the
// operation ends with 0, no invoice and no stock moved.
TEST_F(FacturaDirectaEntradaTest, ANoteInsertThatFailsLeavesNoInvoice) {
    Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_) VALUES (10, 3, 12, 'P1', "
         "'A1')");
    TFacturaDirectaEntrada d;
    Preparar(d);
    d.Albaran->SetNumero(12);
    EXPECT_EQ(d.Guardar(*s_), 0);
    EXPECT_FALSE(messages_.empty());
    EXPECT_EQ(FacturasNuevas(), 0);
    EXPECT_EQ(Contador(), 5);
    EXPECT_EQ(Notas(), 1);
    EXPECT_DOUBLE_EQ(Stock(), 100);
}

// Read back into a fresh object, a line changed and saved through Guardar:
// the same note and invoice are updated (not inserted again), the stock
// stays moved once, and the invoice keeps its note's date.
TEST_F(FacturaDirectaEntradaTest, ReadBackChangedAndSavedUpdatesTheSameNoteAndInvoice) {
    TFacturaDirectaEntrada original;
    const int numero = Insertada(original);
    const int nota = original.Albaran->GetNumero();

    const auto leida = Leida(nota, numero);
    TFacturaDirectaEntrada &d = *leida;
    EXPECT_FALSE(d.GetNuevo());
    EXPECT_FALSE(d.GetModificado());
    EXPECT_EQ(d.GetNumero(), numero);
    EXPECT_EQ(d.Serie->SERIE_, 3);
    EXPECT_DOUBLE_EQ(d.Total, 48.4);
    EXPECT_EQ(d.GetDescripcion(), "Factura de Compra : 0003/0000007");
    ASSERT_EQ(d.Albaran->Lineas.size(), 1u);

    d.Albaran->Lineas[0]->SetPrecio(20);
    ASSERT_EQ(d.Guardar(*s_), 1);
    EXPECT_FALSE(d.GetNuevo());
    EXPECT_EQ(Notas(), 1);
    EXPECT_EQ(FacturasNuevas(), 1);
    EXPECT_DOUBLE_EQ(Stock(), 104);
    EXPECT_DOUBLE_EQ(Scalar("SELECT PRECIO FROM LINEAENTRADA").toDouble(), 20);
    EXPECT_DOUBLE_EQ(ColumnaFactura(numero, "TOTAL").toDouble(), 96.8);
    EXPECT_EQ(ColumnaFactura(numero, "FECHA").toDateTime(), kFecha);
    EXPECT_EQ(ColumnaFactura(numero, "FDIRECTA").toInt(), 1);
    EXPECT_EQ(ColumnaNota(nota, "FACTURA_").toInt(), numero);
    EXPECT_EQ(Contador(), 8);
}

// The note's warehouse went after the insert: its save fails with its box,
// the update gives 0 and the invoice stays as stored.
TEST_F(FacturaDirectaEntradaTest, AnUpdateWhoseNoteCannotBeSavedLeavesTheInvoice) {
    TFacturaDirectaEntrada d;
    const int numero = Insertada(d);
    Exec("DELETE FROM ALMACEN WHERE ALMACEN_ = 'A1'");
    d.Albaran->Lineas[0]->SetCantidad(9);
    EXPECT_EQ(d.Guardar(*s_), 0);
    EXPECT_FALSE(messages_.empty());
    EXPECT_DOUBLE_EQ(ColumnaFactura(numero, "TOTAL").toDouble(), 48.4);
    EXPECT_DOUBLE_EQ(Scalar("SELECT CANTIDAD FROM LINEAENTRADA").toDouble(), 4);
    EXPECT_DOUBLE_EQ(Stock(), 104);
}

// Another object deleted the invoice and kept its note: saving the direct
// invoice gives 0 and writes nothing (the note keeps its lines, its stock
// and its release), whichever way it is saved, however often.
TEST_F(FacturaDirectaEntradaTest, SavingAnInvoiceDeletedMeanwhileWritesNothing) {
    TFacturaDirectaEntrada d;
    const int numero = Insertada(d);
    const int nota = d.Albaran->GetNumero();
    {
        TFacturaEntradaAlmacen otra;
        otra.Serie->SetSerie(3);
        otra.SetNumero(numero);
        ASSERT_EQ(otra.Consultar(*q_), 1);
        ASSERT_EQ(otra.Eliminar(*s_), 1);  // its note kept (the question answered No)
    }
    const auto filas = [&] {
        return std::to_string(Notas()) + "|" + std::to_string(FacturasNuevas()) + "|" + std::to_string(Stock()) +
               "|" + Scalar("SELECT LIST(CANTIDAD) FROM LINEAENTRADA").toString() + "|" +
               ColumnaNota(nota, "COALESCE(FACTURA_, 0)").toString() + "|" + ColumnaNota(nota, "FACTURADO").toString();
    };
    const std::string antes = filas();
    d.Albaran->Lineas[0]->SetCantidad(9);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(d.Guardar(*s_), 0);
        EXPECT_EQ(filas(), antes);
        EXPECT_EQ(d.ActualizarConAlbaran(*s_, *q_), 0);
        EXPECT_EQ(filas(), antes);
    }
}

// The note's stock flag as other programs store it: set ('S'), the goods
// are in, so the invoice saved unchanged moves nothing and keeps the flag as
// stored, and its delete takes the goods out once; not set ('s', 'N', 'n',
// NULL), the save brings them in and its delete takes them out.
TEST_F(FacturaDirectaEntradaTest, TheNotesStockFlagIsSetOnlyByAnUpperCaseS) {
    for (const testsupport::MarcaGuardada &m : testsupport::MarcasGuardadas()) {
        SCOPED_TRACE(m.literal);
        TFacturaDirectaEntrada original;
        const int numero = Insertada(original);
        const int nota = original.Albaran->GetNumero();
        Exec(std::string("UPDATE ENTRADAALMACEN SET STOCK = ") + m.literal);
        // Not set: the goods were never brought in.
        if (!m.si) Exec("UPDATE ARTALMACEN SET STOCK = 100");

        EXPECT_EQ(Leida(nota, numero)->Guardar(*s_), 1);
        EXPECT_DOUBLE_EQ(Stock(), 104);
        EXPECT_EQ(ColumnaNota(nota, "STOCK").toString(), m.si ? m.texto : "S");

        EXPECT_EQ(Leida(nota, numero)->Eliminar(*s_), 1);
        EXPECT_EQ(Notas(), 0);
        EXPECT_DOUBLE_EQ(Stock(), 100);
        Vaciar();
    }
}

// A paid or remitted due date refuses the delete before anything changes;
// without one the note's stock is undone and note, invoice and due dates go.
// Only an upper-case "S" says paid or remitted.
TEST_F(FacturaDirectaEntradaTest, DeleteChecksTheDueDatesFirst) {
    struct Caso {
        const char *nombre;
        const char *pagado, *remesado;  // as stored
        bool eliminada;
    };
    const Caso casos[] = {
        {"paid", "S", "N", false},
        {"paid in lower case, which is not paid", "s", "N", true},
        {"remitted", "N", "S", false},
        {"remitted in lower case, which is not remitted", "N", "s", true},
        {"pending", "N", "N", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFacturaDirectaEntrada d;
        const int numero = Insertada(d);
        const int nota = d.Albaran->GetNumero();
        VencimientoGuardado(numero, c.pagado, c.remesado);
        messages_.clear();

        EXPECT_EQ(d.Eliminar(*s_), c.eliminada ? 1 : 0);
        if (c.eliminada) {
            EXPECT_EQ(Notas(), 0);
            EXPECT_EQ(Cuenta("LINEAENTRADA"), 0);
            EXPECT_EQ(FacturasNuevas(), 0);
            EXPECT_EQ(Cuenta("VENCIMIENTOPAGO"), 0);
            EXPECT_DOUBLE_EQ(Stock(), 100);
        } else {
            ASSERT_EQ(messages_.messages().size(), 1u);  // the refusal alone
            EXPECT_NE(messages_.last().message.find("No se puede eliminar la factura 0003/0000007"), std::string::npos);
            EXPECT_EQ(ColumnaNota(nota, "STOCK").toString(), "S");
            EXPECT_EQ(Cuenta("LINEAENTRADA"), 1);
            EXPECT_EQ(FacturasNuevas(), 1);
            EXPECT_EQ(Cuenta("VENCIMIENTOPAGO"), 1);
            EXPECT_DOUBLE_EQ(Stock(), 104);
        }

        Vaciar();
    }
}

// Rebuilding marks the invoice new; the totals keep the flag it had, and
// computing them twice still leaves one copy of the note in the invoice.
TEST_F(FacturaDirectaEntradaTest, TotalsKeepTheInvoicesNewFlag) {
    for (bool nueva : {true, false}) {
        SCOPED_TRACE(nueva);
        TFacturaDirectaEntrada d;
        Preparar(d);
        d.Factura->SetNuevo(nueva);
        d.CalcularTotales(*q_);
        d.CalcularTotales(*q_);
        EXPECT_EQ(d.Factura->GetNuevo(), nueva);
        ASSERT_EQ(d.Factura->Albaranes.size(), 1u);
        EXPECT_EQ(d.Factura->Proveedor->PROVEEDOR_, "P1");
        EXPECT_DOUBLE_EQ(d.Factura->Total, 48.4);
        EXPECT_DOUBLE_EQ(d.Total, 48.4);
    }
}

TEST_F(FacturaDirectaEntradaTest, InsertWithNoteNumbersEvenANumberedInvoice) {
    TFacturaDirectaEntrada d;
    Preparar(d);
    d.Factura->SetNumero(40);
    d.CalcularTotales(*q_);
    ASSERT_EQ(d.InsertarConAlbaran(*s_, *q_), 1);
    EXPECT_EQ(d.GetNumero(), 7);
    EXPECT_EQ(Contador(), 8);
    EXPECT_EQ(ColumnaFactura(7, "FDIRECTA").toInt(), 1);
    EXPECT_EQ(FacturasNuevas(), 1);
    EXPECT_EQ(Notas(), 1);
    EXPECT_DOUBLE_EQ(Stock(), 104);
    EXPECT_FALSE(d.GetNuevo());
}

// A new direct invoice saved with its note writes the note once.
TEST_F(FacturaDirectaEntradaTest, UpdateWithNoteOnANewDirectInvoiceWritesOneNoteAndOneInvoice) {
    TFacturaDirectaEntrada d;
    Preparar(d);
    d.CalcularTotales(*q_);
    ASSERT_EQ(d.ActualizarConAlbaran(*s_, *q_), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Notas(), 1);
    EXPECT_EQ(FacturasNuevas(), 1);
    EXPECT_EQ(ColumnaFactura(7, "FDIRECTA").toInt(), 1);
    EXPECT_EQ(ColumnaNota(d.Albaran->GetNumero(), "FACTURA_").toInt(), 7);
    EXPECT_DOUBLE_EQ(Stock(), 104);
    EXPECT_FALSE(d.GetNuevo());
    EXPECT_FALSE(d.GetModificado());

    // Saved again as a stored one: an update of both.
    d.Albaran->Lineas[0]->SetPrecio(20);
    d.CalcularTotales(*q_);
    ASSERT_EQ(d.ActualizarConAlbaran(*s_, *q_), 1);
    EXPECT_EQ(Notas(), 1);
    EXPECT_EQ(FacturasNuevas(), 1);
    EXPECT_DOUBLE_EQ(ColumnaFactura(7, "TOTAL").toDouble(), 96.8);
}

}  // namespace
