// Rectifying sales invoices against the engine: saved only while the
// rectified invoice is stored, the rectified key in the FACTURA row and the
// flags it gives both invoices when they are read, the paid state copied
// from the rectified invoice when there are no due dates, and the key read
// back (NULL as 0).
#include "framework/Serie.h"
#include "invoices/FacturaSalidaRectificativa.h"
#include "stockdocs/SalidaAlmacen.h"
#include "testsupport/MasterDbTest.h"
#include "testsupport/MessageRecorder.h"
#include "treasury/VencimientoCobro.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test starts from the rows and the invoice r_ that SetUp prepares, adds notes and due dates
// with the helpers, saves through Insertar or Actualizar, and then compares what the tables hold.
// r_ is one object for the whole test, so the tests that loop over cases must reset both it and
// the rows before each round.
class FacturaSalidaRectificativaTest : public MasterDbTest<> {
protected:
    // Series 1 and 4, customer 21 owing 70, and invoice 1/23 that the
    // rectifying invoice 4/30 corrects.
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (1, 'Serie uno')");
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (4, 'Rectificativas')");
        // The stored balance is 100 - 30 = 70, the figure Saldo() must still give after a refused
        // save.
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (21, 'Ana', 100, 30, 70)");
        Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, TIPO_FACTURA, COBRADO) VALUES (1, 23, 21, 2, 'N')");
        r_.Serie->SetSerie(4);
        r_.SetNumero(30);
        r_.SetFecha(db::DateTime::fromParts(2026, 6, 1, 9, 0));
        r_.Cliente.SetCodigo(21);
        r_.Cliente.ConsultarSaldo(*q_);
        Rectifica(1, 23);
    }
    // Builds an object that carries only the key and never looks for the row, so a test can name
    // an invoice that is not stored, such as 1/99. The previous object is dropped.
    void Rectifica(int serie, int numero) {
        r_.Rectificada = std::make_unique<TFacturaSalidaAlmacen>();
        r_.Rectificada->Serie->SetSerie(serie);
        r_.Rectificada->SetNumero(numero);
    }
    // Delivery note 3/`numero`, paid or not, stored and in the list.
    void Nota(int numero, bool cobrado) {
        // The row and the object built below must agree on key 10/3/numero and on the paid state.
        // FACTURADO starts as 'N', so a test can tell whether a save touched the note.
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA, COBRADO, FACTURADO) VALUES "
             "(10, 3, " +
             std::to_string(numero) + ", 21, '2026-05-30', '" + (cobrado ? "S" : "N") + "', 'N')");
        auto a = std::make_unique<TSalidaAlmacen>();
        a->SetTipo(10);
        a->Serie->SetSerie(3);
        a->SetNumero(numero);
        a->SetCobrado(cobrado);
        r_.Albaranes.push_back(std::move(a));
    }
    // The number is fixed at 1, so a second call on the same list would repeat it.
    void Vencimiento(double importe) {
        auto v = std::make_unique<TVencimientoCobro>();
        v->SetFecha(db::DateTime::fromParts(2026, 7, 1));
        v->SetNumero(1);
        v->SetImporte(importe);
        r_.Vencimientos.push_back(std::move(v));
    }
    // The column text goes into the SELECT as it stands, so an expression works too: COUNT(*)
    // gives "0" when the row is missing. A NULL comes back as the text "NULL" and can be compared
    // like other values.
    std::string Columna(const std::string &columna, int serie = 4, int numero = 30) {
        const db::Value v = Scalar("SELECT " + columna + " FROM FACTURA WHERE SERIE_=" + std::to_string(serie) +
                                   " AND FACTURA_=" + std::to_string(numero));
        return v.isNull() ? "NULL" : v.toString();
    }
    // Reads the table, not the balance held in r_.Cliente.
    double Saldo() { return Scalar("SELECT SALDO FROM CLIENTE WHERE CLIENTE_=21").toDouble(); }

    TFacturaSalidaRectificativa r_;
};

TEST_F(FacturaSalidaRectificativaTest, AMissingRectifiedInvoiceStopsTheSaveBeforeAnythingIsWritten) {
    struct Caso {
        const char *nombre;
        bool insertar;
        std::function<void()> rectificada;
        const char *titulo;
    };
    // The lambdas only run when the loop calls them. In the third case the number 23 does exist,
    // but in series 1, so looking for 4/23 must take the series into account to find nothing.
    const std::vector<Caso> casos = {
        {"insert, not stored", true, [&] { Rectifica(1, 99); }, "Guardar Factura Rectificativa"},
        {"insert, none set", true, [&] { r_.Rectificada.reset(); }, "Guardar Factura Rectificativa"},
        {"update, not stored", false, [&] { Rectifica(4, 23); }, "Actualizar Factura Rectificativa"},
        {"update, none set", false, [&] { r_.Rectificada.reset(); }, "Actualizar Factura Rectificativa"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Note 7 and invoice 4/30 are written again in each round, so the earlier ones go first.
        // The filter on series 4 keeps invoice 1/23.
        Exec("DELETE FROM SALIDAALMACEN");
        Exec("DELETE FROM FACTURA WHERE SERIE_=4");
        r_.Init();
        r_.Vencimientos.clear();
        // An update needs its row. It holds a total of 5 while the object gets 100 below, so a
        // write that slipped through would show as 100.
        if (!c.insertar)
            Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, TIPO_FACTURA, IMPORTETOTAL, COBRADO) VALUES "
                 "(4, 30, 21, 2, 5, 'N')");
        Nota(7, true);
        Vencimiento(100);
        r_.SetTotal(100);
        c.rectificada();
        // Created anew just before the save, so the single message expected below belongs to this
        // case.
        testsupport::MessageRecorder mensajes;

        EXPECT_EQ(c.insertar ? r_.Insertar(*s_) : r_.Actualizar(*s_), 0);

        // An assertion that stops the test, since last() is only meaningful once a message was
        // recorded.
        ASSERT_EQ(mensajes.messages().size(), 1u);
        EXPECT_EQ(mensajes.last().message, "¡La factura a rectificar no existe!");
        EXPECT_EQ(mensajes.last().caption, c.titulo);
        EXPECT_EQ(mensajes.last().flags, mb::Ok | mb::IconError);
        if (c.insertar) {
            EXPECT_EQ(Columna("COUNT(*)"), "0");
        } else {
            EXPECT_EQ(Columna("IMPORTETOTAL"), "5");
            EXPECT_EQ(Columna("COBRADO"), "N");
            EXPECT_EQ(Columna("SERIEFRA_RECTIFICADA_"), "NULL");
        }
        // The note and the due date prepared above must leave no trace either: the note stays
        // uninvoiced, no receivable is stored and the customer still owes 70.
        EXPECT_EQ(Scalar("SELECT FACTURADO FROM SALIDAALMACEN WHERE NUMEROSALIDA_=7").toString(), "N");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VENCIMIENTOCOBRO").toInt(), 0);
        EXPECT_EQ(Saldo(), 70);
    }
}

TEST_F(FacturaSalidaRectificativaTest, TheRowNamesTheRectifiedInvoiceAndBothReadTheirFlags) {
    Nota(7, false);
    testsupport::MessageRecorder mensajes;
    EXPECT_EQ(r_.Insertar(*s_), 1);
    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(Columna("SERIEFRA_RECTIFICADA_"), "1");
    EXPECT_EQ(Columna("NUMFRA_RECTIFICADA_"), "23");
    EXPECT_EQ(Scalar("SELECT NUMEROFAC_ FROM SALIDAALMACEN WHERE NUMEROSALIDA_=7").toInt(), 30);

    // Both invoices are read into fresh objects, so the flags come from the database and not from
    // what r_ holds. They mirror each other: 1/23 is the corrected invoice, 4/30 the correcting
    // one.
    TFacturaSalidaAlmacen rectificada;
    rectificada.Serie->SetSerie(1);
    rectificada.SetNumero(23);
    ASSERT_EQ(rectificada.ConsultarCabecera(*q_), 1);
    q_->close();
    EXPECT_TRUE(rectificada.FraRectificada);
    EXPECT_FALSE(rectificada.FraRectificativa);

    TFacturaSalidaRectificativa leida;
    leida.Serie->SetSerie(4);
    leida.SetNumero(30);
    ASSERT_EQ(leida.ConsultarCabecera(*q_), 1);
    q_->close();
    EXPECT_TRUE(leida.FraRectificativa);
    EXPECT_FALSE(leida.FraRectificada);
    // Stops here if no object was created, because the next lines dereference it.
    ASSERT_TRUE(leida.Rectificada);
    EXPECT_EQ(leida.Rectificada->Serie->SERIE_, 1);
    EXPECT_EQ(leida.Rectificada->GetNumero(), 23);

    // An update names it again (here after the key was lost).
    Exec("UPDATE FACTURA SET SERIEFRA_RECTIFICADA_=NULL, NUMFRA_RECTIFICADA_=NULL WHERE SERIE_=4");
    // r_ still points to 1/23 in memory, which is where the update takes the lost key from.
    EXPECT_EQ(r_.Actualizar(*s_), 1);
    EXPECT_EQ(Columna("SERIEFRA_RECTIFICADA_"), "1");
    EXPECT_EQ(Columna("NUMFRA_RECTIFICADA_"), "23");
}

TEST_F(FacturaSalidaRectificativaTest, WithoutDueDatesItIsPaidExactlyWhenTheRectifiedInvoiceIs) {
    struct Caso {
        const char *nombre;
        bool insertar;
        const char *rectificadaCobrada;
        bool notaCobrada, vencimientos;
        const char *cobrado;
    };
    // Without due dates the note's state is the opposite of the rectified invoice's, so the result
    // shows which one was copied. On insert with due dates the note wins, for example rectified
    // 'S' and note unpaid give 'N'. On update with due dates the stored 'N' stays although the
    // rectified invoice is paid.
    const std::vector<Caso> casos = {
        {"insert, no due dates, rectified paid", true, "S", false, false, "S"},
        {"insert, no due dates, rectified unpaid", true, "N", true, false, "N"},
        {"insert, due dates: the notes decide", true, "S", false, true, "N"},
        {"insert, due dates, rectified unpaid", true, "N", true, true, "S"},
        {"update, no due dates, rectified paid", false, "S", false, false, "S"},
        {"update, no due dates, rectified unpaid", false, "N", true, false, "N"},
        {"update, due dates: left as stored", false, "S", false, true, "N"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("DELETE FROM VENCIMIENTOCOBRO");
        Exec("DELETE FROM VENCIMIENTO");
        Exec("DELETE FROM SALIDAALMACEN");
        Exec("DELETE FROM FACTURA WHERE SERIE_=4");
        // Invoice 1/23 is the only one in series 1, so the series is enough to find it.
        Exec(std::string("UPDATE FACTURA SET COBRADO='") + c.rectificadaCobrada + "' WHERE SERIE_=1");
        r_.Init();
        r_.Vencimientos.clear();
        Nota(7, c.notaCobrada);
        if (c.vencimientos) Vencimiento(100);
        // The object's own paid state follows the note, so without due dates the save has to
        // override it with the rectified invoice's.
        r_.SetCobrado(c.notaCobrada);
        // The row starts with the value expected afterwards. Writing the note's state instead, 'S'
        // in the rectified unpaid case, would make the check fail.
        if (!c.insertar)
            Exec(std::string("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, TIPO_FACTURA, COBRADO) VALUES "
                             "(4, 30, 21, 2, '") +
                 c.cobrado + "')");

        EXPECT_EQ(c.insertar ? r_.Insertar(*s_) : r_.Actualizar(*s_), 1);

        EXPECT_EQ(Columna("COBRADO"), c.cobrado);
    }
}

TEST_F(FacturaSalidaRectificativaTest, LoadingReadsTheRectifiedKeyWithNullAsZero) {
    Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, TIPO_FACTURA, SERIEFRA_RECTIFICADA_, NUMFRA_RECTIFICADA_) "
         "VALUES (4, 30, 21, 2, 1, 23)");
    Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, TIPO_FACTURA) VALUES (4, 31, 21, 2)");
    struct Caso {
        int numero;
        bool basicos;
        int serie, rectificada;
    };
    // Both readers run over both rows. Invoice 31 has no rectified key, yet it must still end up
    // with an object, holding 0/0.
    for (const Caso &c : {Caso{30, false, 1, 23}, Caso{31, false, 0, 0}, Caso{30, true, 1, 23}, Caso{31, true, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.numero) + (c.basicos ? " basic" : " whole"));
        q_->sql().clear();
        q_->sql().add("SELECT F.*, F.NIF AS NIFCLI FROM FACTURA F WHERE SERIE_=4 AND FACTURA_=" +
                      std::to_string(c.numero));
        q_->open();
        TFacturaSalidaRectificativa r;
        r.Rectificada = std::make_unique<TFacturaSalidaAlmacen>();  // replaced, not kept
        // 99 is no expected number, so an object left in place would fail the last check.
        r.Rectificada->SetNumero(99);
        if (c.basicos)
            EXPECT_EQ(r.SetDatosBasicos(*q_), 1);
        else
            r.SetDatos(*q_);
        q_->close();
        EXPECT_EQ(r.GetNumero(), c.numero);
        ASSERT_TRUE(r.Rectificada);
        EXPECT_EQ(r.Rectificada->Serie->SERIE_, c.serie);
        EXPECT_EQ(r.Rectificada->GetNumero(), c.rectificada);
    }
}

}  // namespace
