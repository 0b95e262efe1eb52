// Deleting sales invoices against the engine: the refusal while a due date
// is collected or remitted (checked before anything is asked or changed),
// the question about a direct invoice's delivery notes, a rectifying
// invoice's notes deleted with their stock put back, and a plain delete that
// releases the notes and removes the due dates, the advance references, the
// e-invoice extension and the row.
#include "framework/Serie.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "invoices/FacturaSalidaRectificativa.h"
#include "stockdocs/SalidaAlmacen.h"
#include "testsupport/MasterDbTest.h"
#include "testsupport/MessageRecorder.h"
#include "treasury/VencimientoCobro.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Normal and Directa are the same class and differ in FDIRECTA; Rectificativa is a class of its
// own.
enum class Clase { Normal, Directa, Rectificativa };

// A test calls Factura first, since Nota and Vencimiento write into f_, then adds notes and due
// dates, and calls Guardar last so that the insert links and stores them. Eliminar is then judged
// by the rows, the messages recorded and the copies of the notes left in memory.
class FacturaSalidaAlmacenEliminarTest : public MasterDbTest<> {
protected:
    // Series 3 (notes) and 4 (invoices), customer 21 owing 70, article ART
    // with 10 units left in warehouse A1.
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Albaranes')");
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (4, 'Facturas')");
        // A customer's SALDO is DEBE minus HABER, 100 - 30 = 70, the opposite way round from a
        // supplier's, so due dates to collect raise DEBE.
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (21, 'Ana', 100, 30, 70)");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART', 'Harina')");
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART', 'A1', 10)");
        // The invoice that the rectifying one refers to. Clean-up between cases deletes by number
        // 12, so this row stays for the whole test.
        Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, TIPO_FACTURA) VALUES (4, 11, 21, 2)");
    }

    // Invoice 4/12 (a rectifying one corrects 4/11) of customer 21, of the kind asked.
    void Factura(Clase clase) {
        // Replaces f_, and with it the previous invoice's notes and due dates. The corrected
        // invoice is given by its key alone.
        if (clase == Clase::Rectificativa) {
            auto r = std::make_unique<TFacturaSalidaRectificativa>();
            r->Rectificada = std::make_unique<TFacturaSalidaAlmacen>();
            r->Rectificada->Serie->SetSerie(4);
            r->Rectificada->SetNumero(11);
            f_ = std::move(r);
        } else
            f_ = std::make_unique<TFacturaSalidaAlmacen>();
        f_->FDIRECTA = clase == Clase::Directa ? 1 : 0;
        f_->Serie->SetSerie(4);
        f_->SetNumero(12);
        f_->SetFecha(db::DateTime::fromParts(2026, 3, 5, 12, 0));
        f_->Cliente.SetCodigo(21);
        // Loads the customer's balance into the invoice's copy before due dates are stored against
        // it.
        f_->Cliente.ConsultarSaldo(*q_);
    }
    // Delivery note 3/`numero` of type `tipo`: stored with a line that took
    // 4 units of ART out of A1 (the stock already applied), and its copy in
    // the invoice's list when `enLista`.
    void Nota(int numero, int tipo = 10, bool enLista = true) {
        // Needs f_ to exist when `enLista` is set. Inserting the line does not touch ARTALMACEN:
        // the 10 units there already stand for the stock after the 4 went out, so putting them
        // back must give 14.
        const std::string n = std::to_string(numero), t = std::to_string(tipo);
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_, FECHA, STOCK, COBRADO, "
             "FACTURADO, FINALIZADO) VALUES (" +
             t + ", 3, " + n + ", 21, 'A1', '2026-03-04 10:00:00', 'S', 'N', 'N', 'N')");
        Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, ALMACEN_, CANTIDAD, FACTORV) VALUES (" +
             t +
             ", 3, " + n + ", 0, 'ART', 'A1', 4, 1)");
        // Stored but not in the list: a document that the invoice object knows nothing about.
        if (!enLista) return;
        auto a = std::make_unique<TSalidaAlmacen>();
        a->SetTipo(tipo);
        a->Serie->SetSerie(3);
        a->SetNumero(numero);
        a->SetFecha(db::DateTime::fromParts(2026, 3, 4, 10, 0));
        a->SetSerieFac(4);
        a->SetNumeroFac(12);
        // A plain pointer back to the invoice, which owns the note through its list.
        a->Factura = f_.get();
        f_->Albaranes.push_back(std::move(a));
    }
    // `numero` is also the day of May, so it must lie between 1 and 31, and each due date needs
    // its own, as the tests pick one by NUMERO.
    void Vencimiento(double importe, int numero) {
        auto v = std::make_unique<TVencimientoCobro>();
        v->SetFecha(db::DateTime::fromParts(2026, 5, numero));
        v->SetNumero(static_cast<std::uint16_t>(numero));
        v->SetImporte(importe);
        v->SetConcepto("Vencimiento " + std::to_string(numero));
        f_->Vencimientos.push_back(std::move(v));
    }
    // The invoice inserted: its row, its notes linked, its due dates on the
    // customer's balance and its e-invoice extension.
    void Guardar() { ASSERT_EQ(f_->Insertar(*s_), 1); }

    // The note's invoice columns, "|"-joined; "gone" without its row.
    std::string Enlace(int numero, int tipo = 10) {
        db::Query q(*tr_);
        q.sql().add("SELECT SERIEFAC_, NUMEROFAC_, FACTURADO, FINALIZADO FROM SALIDAALMACEN WHERE SERIE_=3 AND TIPO_=" +
                    std::to_string(tipo) + " AND NUMEROSALIDA_=" + std::to_string(numero));
        q.open();
        // A deleted note must read differently from a released one, whose row remains with NULL
        // columns.
        if (q.eof()) return "gone";
        std::string r;
        for (int i = 0; i < 4; ++i)
            r += (i ? "|" : "") + (q.field(i).isNull() ? std::string("NULL") : q.field(i).asString());
        return r;
    }
    int Contar(const std::string &tabla, const std::string &donde = "1=1") {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }
    double Stock() { return Scalar("SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_='ART' AND ALMACEN_='A1'").toDouble(); }
    double Saldo() { return Scalar("SELECT SALDO FROM CLIENTE WHERE CLIENTE_=21").toDouble(); }

    std::unique_ptr<TFacturaSalidaAlmacen> f_;
};

TEST_F(FacturaSalidaAlmacenEliminarTest, ACollectedOrRemittedDueDateRefusesTheDeleteBeforeAnythingElse) {
    struct Caso {
        const char *nombre;
        Clase clase;
        const char *liquidar;  // marks the second due date settled
    };
    // The three kinds are each given a settled due date. The direct and the rectifying invoice are
    // there because their delete could otherwise remove notes, so the refusal has to come before
    // that.
    const std::vector<Caso> casos = {
        {"collected, plain invoice", Clase::Normal,
         "UPDATE VENCIMIENTOCOBRO SET COBRADO='S' WHERE FACTURA_=12 AND NUMERO=2"},
        {"remitted, direct invoice whose user would say yes", Clase::Directa,
         "UPDATE VENCIMIENTO SET REMESADO='S' WHERE VENCIMIENTO_ IN "
         "(SELECT VENCIMIENTO_ FROM VENCIMIENTOCOBRO WHERE FACTURA_=12 AND NUMERO=2)"},
        {"collected, rectifying invoice", Clase::Rectificativa,
         "UPDATE VENCIMIENTOCOBRO SET COBRADO='S' WHERE FACTURA_=12 AND NUMERO=2"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Rows that refer to others go first: collections before due dates, lines before notes.
        for (const char *t : {"VENCIMIENTOCOBRO", "VENCIMIENTO", "LINEASALIDA", "SALIDAALMACEN"})
            Exec(std::string("DELETE FROM ") + t);
        Exec("DELETE FROM FACTURA WHERE FACTURA_=12");
        // Each round's insert adds 100 to the balance, so it is put back before the next one.
        Exec("UPDATE CLIENTE SET DEBE=100, HABER=30, SALDO=70");
        Factura(c.clase);
        Nota(7);
        Vencimiento(60, 1);
        Vencimiento(40, 2);
        Guardar();
        Exec(c.liquidar);
        // 70 + 60 + 40 = 170: both due dates are on the balance before the delete is tried.
        ASSERT_EQ(Saldo(), 170);
        // Created after the insert, so it records what Eliminar shows and nothing earlier. The
        // answer is Yes, so if the question were asked the notes would go and the checks below
        // would fail.
        testsupport::MessageRecorder mensajes;
        mensajes.answer(mb::IdYes);

        EXPECT_EQ(f_->Eliminar(*s_), 0);

        // Exactly one message, the refusal, which shows that the question about the notes was not
        // asked.
        ASSERT_EQ(mensajes.messages().size(), 1u);
        // The series is padded to four digits and the number to seven: 4 and 12 give 0004/0000012.
        EXPECT_EQ(mensajes.last().message,
                  "No se puede eliminar la factura 0004/0000012 ya que tiene vencimientos cobrados y/o remesados");
        EXPECT_EQ(mensajes.last().caption, "Eliminar factura");
        EXPECT_EQ(mensajes.last().flags, mb::Ok | mb::IconWarning);
        EXPECT_EQ(Contar("FACTURA", "FACTURA_=12"), 1);
        EXPECT_EQ(Contar("VENCIMIENTOCOBRO", "FACTURA_=12"), 2);
        EXPECT_EQ(Saldo(), 170);
        EXPECT_EQ(Enlace(7), "4|12|S|N");
        EXPECT_EQ(Contar("LINEASALIDA"), 1);
        EXPECT_EQ(Stock(), 10);
        EXPECT_EQ(Contar("FACE_AMP_CABE_FAC"), 0);
        ASSERT_EQ(f_->Albaranes.size(), 1u);
        // The copy in memory still names the invoice as well, so the object can go on being used
        // after a refusal.
        EXPECT_EQ(f_->Albaranes[0]->NUMEROFAC_, 12);
    }
}

TEST_F(FacturaSalidaAlmacenEliminarTest, ADirectInvoiceAsksWhetherItsNotesGoAndARectifyingOneTakesThem) {
    struct Caso {
        const char *nombre;
        Clase clase;
        // With a value other than 0 the direct invoice does not ask and its notes are kept.
        int interruptor;
        int respuesta;
        bool pregunta, borrados;
    };
    const std::vector<Caso> casos = {
        {"direct, yes", Clase::Directa, 0, mb::IdYes, true, true},
        {"direct, no", Clase::Directa, 0, mb::IdNo, true, false},
        {"direct, switch set", Clase::Directa, 1, mb::IdYes, false, false},
        {"rectifying", Clase::Rectificativa, 0, mb::IdNo, false, true},
        {"plain", Clase::Normal, 0, mb::IdYes, false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const char *t : {"LINEASALIDA", "SALIDAALMACEN", "ARTALMACEN"})
            Exec(std::string("DELETE FROM ") + t);
        Exec("DELETE FROM FACTURA WHERE FACTURA_=12");
        // A case that deletes the note leaves 14 units, so the stock row is made afresh for each
        // one.
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART', 'A1', 10)");
        Factura(c.clase);
        f_->Interruptor = c.interruptor;
        Nota(7);
        Guardar();
        testsupport::MessageRecorder mensajes;
        // An answer is set even where no question is expected, and it is the opposite of what
        // happens: the rectifying invoice is given No and still deletes its note, the plain one
        // Yes and keeps it.
        mensajes.answer(c.respuesta);

        EXPECT_EQ(f_->Eliminar(*s_), 1);

        ASSERT_EQ(mensajes.messages().size(), c.pregunta ? 1u : 0u);
        if (c.pregunta) {
            EXPECT_EQ(mensajes.last().message, "¿Eliminar albarán asociado?");
            EXPECT_EQ(mensajes.last().caption, "Eliminar factura directa");
            // DefButton2 makes No the default, so pressing Enter keeps the notes.
            EXPECT_EQ(mensajes.last().flags, mb::YesNo | mb::IconQuestion | mb::DefButton2);
        }
        EXPECT_EQ(Contar("FACTURA", "FACTURA_=12"), 0);
        if (c.borrados) {
            EXPECT_EQ(Enlace(7), "gone");
            EXPECT_EQ(Contar("LINEASALIDA"), 0);
            EXPECT_EQ(Stock(), 14);  // the note's 4 units back
        } else {
            // A note that is kept loses its link and its invoiced mark. Its line remains, so its 4
            // units stay out of stock.
            EXPECT_EQ(Enlace(7), "NULL|NULL|N|N");
            EXPECT_EQ(Contar("LINEASALIDA"), 1);
            EXPECT_EQ(Stock(), 10);
        }
        ASSERT_EQ(f_->Albaranes.size(), 1u);
        // Both outcomes leave the note's object in the list, with its invoice number cleared, even
        // when its row is gone.
        EXPECT_EQ(f_->Albaranes[0]->NUMEROFAC_, 0);
    }
}

TEST_F(FacturaSalidaAlmacenEliminarTest, APlainDeleteReleasesTheNotesAndRemovesEverythingOfTheInvoice) {
    Factura(Clase::Normal);
    Nota(7);
    Nota(8);
    Nota(9, 9, false);  // an order pointing to the invoice, not in the list
    Vencimiento(60, 1);
    Vencimiento(40, 2);
    // One member of the extension is enough for the insert to write its row, which the delete then
    // has to remove.
    f_->SetSubvenDesc("Ayuda");
    Guardar();
    // The insert links what is in the list, so order 9 is pointed to the invoice by hand.
    Exec("UPDATE SALIDAALMACEN SET FACTURADO='S', SERIEFAC_=4, NUMEROFAC_=12 WHERE TIPO_=9");
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) VALUES (900, 'S', 4, 12, 5)");
    // Rows of invoice 13, here and in the extension, show that the delete matches the invoice
    // number and not just the series.
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) VALUES (900, 'S', 4, 13, 5)");
    Exec("INSERT INTO FACE_AMP_CABE_FAC (SERIE_, FACTURA_, OP_CODIGO) VALUES (4, 13, 'X')");
    ASSERT_EQ(Enlace(7), "4|12|S|N");
    ASSERT_EQ(Contar("FACE_AMP_CABE_FAC", "FACTURA_=12"), 1);
    ASSERT_EQ(Saldo(), 170);
    int avisos = 0;
    // Set after the insert, so that only notifications from the delete are counted.
    for (auto &a : f_->Albaranes) a->OnCambio = [&avisos](void *) { ++avisos; };
    testsupport::MessageRecorder mensajes;

    EXPECT_EQ(f_->Eliminar(*s_), 1);

    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(Contar("FACTURA", "FACTURA_=12"), 0);
    EXPECT_EQ(Contar("VENCIMIENTOCOBRO"), 0);
    // 170 - 60 - 40 = 70, the balance before the invoice.
    EXPECT_EQ(Saldo(), 70);
    EXPECT_EQ(Contar("REFERENCIASVTO", "FACTURA_REF=12"), 0);
    EXPECT_EQ(Contar("REFERENCIASVTO", "FACTURA_REF=13"), 1);
    EXPECT_EQ(Contar("FACE_AMP_CABE_FAC", "FACTURA_=12"), 0);
    EXPECT_EQ(Contar("FACE_AMP_CABE_FAC", "FACTURA_=13"), 1);
    for (int n : {7, 8}) EXPECT_EQ(Enlace(n), "NULL|NULL|N|N") << n;
    // The order is not in the list, so its release has to go by the invoice key stored on the row.
    EXPECT_EQ(Enlace(9, 9), "NULL|NULL|N|N");
    EXPECT_EQ(Stock(), 10);
    for (const auto &a : f_->Albaranes) {
        EXPECT_EQ(a->SERIEFAC_, 0);
        EXPECT_EQ(a->NUMEROFAC_, 0);
        EXPECT_EQ(a->FECHAFAC, db::DateTime());
    }
    // One notification for each of the two notes in the list; order 9 has no object to notify.
    EXPECT_EQ(avisos, 2);
    EXPECT_FALSE(f_->GetNuevo());
    EXPECT_FALSE(f_->GetModificado());
}

}  // namespace
