// Rewriting and deleting a stored goods-out document on the real engine: the
// points question, the advance check, the header row, advances and lines by
// type, the invoice's paid state and the invoice's use of the note's advances
// kept, failures after the header, and the delete.
#include "catalogue/Almacen.h"
#include "catalogue/TipoVenta.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "parties/DireccionEnvio.h"
#include "parties/FormaEnvio.h"
#include "parties/PosibleCliente.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/Presupuesto.h"
#include "stockdocs/tests/DocumentosPrueba.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/FormaPago.h"
#include "treasury/VtoAnticipoCobro.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Fixture for saves and deletes of documents already in the table. Tests get a document through
// Guardado or Leido, change the object, call Actualizar or Eliminar, and then compare the return
// value, the boxes caught in messages_, the avisos_ count and the rows read back by SQL.
class AlbaranVentaActualizarTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGALBARANVENTA, SIGPEDIDOVENTA) VALUES (3, 'Tienda', 5, 1)");
        // The card balance of -5 is what raises the points question. Tests of notes that are about
        // something else first set it to 0, or the question box would come before what they check.
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, TFIDE_NUMERO_, TFIDE_SALDO) VALUES (21, 'Bar Sol', "
             "'B999', 'F-1', -5)");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (3, 'Contado')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART1', 'Camiseta')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART2', 'Mesa')");
        // Concept 5 is the one Anticipo() puts on an advance and the hand-written movements use,
        // so it has to exist before an advance is stored.
        Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES "
             "(5, 'C', 'Anticipo', 'H', '43800000')");
    }

    // A stored document of that type and number, written by its insert and
    // read back as a caller would hold it.
    std::unique_ptr<TAlbaranVenta> Guardado(int tipo, int numero, const std::string &referencia = "R-0") {
        // The factory hands back a pointer to a base type, so ownership is released and taken
        // again as TAlbaranVenta. The static_cast checks nothing at run time: tipo must be one
        // whose class derives from TAlbaranVenta, here 8, 9 or 10.
        auto d = std::unique_ptr<TAlbaranVenta>(static_cast<TAlbaranVenta *>(Salida(tipo).release()));
        d->Serie->SetSerie(3);
        d->SetNumero(numero);
        d->Cliente.SetCodigo(21);
        d->Almacen->SetCodigo("A1");
        d->SetReferencia(referencia);
        // Insertar takes the total as it is set, without working it out from the lines. This 100
        // is the limit the advance tests measure against: 100 fits and 100.01 does not.
        d->SetTotal(100);
        d->Lineas.push_back(std::make_unique<TLineaAlmacen>());
        // The document owns the line through the unique_ptr, while the line points back with a raw
        // pointer. It has to be set by hand after each push_back and is valid only while the
        // document lives.
        d->Lineas.back()->DocumentoVenta = d.get();
        d->Lineas.back()->Articulo.SetCodigo("ART1");
        // The qualified name bypasses any override, so orders and quotes are written by the note's
        // insert as well, under the number given. EXPECT is used because ASSERT cannot be used in
        // a function that returns a value.
        EXPECT_EQ(d->TAlbaranVenta::Insertar(*s_), 1);
        return Leido(tipo, numero);
    }

    std::unique_ptr<TAlbaranVenta> Leido(int tipo, int numero) {
        auto d = std::unique_ptr<TAlbaranVenta>(static_cast<TAlbaranVenta *>(Salida(tipo).release()));
        d->Serie->SetSerie(3);
        d->SetNumero(numero);
        d->Consultar(*q_);
        // Attached after Consultar, so loading is not counted. The lambda holds the fixture's
        // address, so the document must not outlive the test.
        d->OnCambio = [this](void *) { ++avisos_; };
        return d;
    }

    // Reads one header column straight from the table, so a test sees what was stored and not what
    // the object believes. The series is fixed at 3 and the column name is pasted into the SQL, so
    // pass literals.
    std::string Columna(const char *columna, int tipo, int numero) {
        return Scalar(std::string("SELECT ") + columna + " FROM SALIDAALMACEN WHERE TIPO_ = " + std::to_string(tipo) +
                      " AND SERIE_ = 3 AND NUMEROSALIDA_ = " + std::to_string(numero))
            .toString();
    }

    // The condition is pasted in as it stands and cannot be empty; "1 = 1" counts the whole table.
    int Contar(const std::string &tabla, const std::string &donde) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }

    // An own advance of the document, to be stored by its save.
    static void Anticipo(TSalidaAlmacen &doc, double importe) {
        // VENCIMIENTO_ is left unset here: the save fills it in on this same object, and tests
        // read it from there afterwards.
        auto a = std::make_unique<TVtoAnticipoCobro>();
        a->SetFecha(db::DateTime::fromParts(2026, 6, 1));
        a->SetImporte(importe);
        a->SetTipoPago("EF");
        a->SetConCartera(5);
        // Taken before the push_back, so the size is the number of advances already there: the
        // first gets 0 + 1 = 1.
        a->SetNumero(static_cast<std::uint16_t>(doc.Anticipos.size() + 1));
        doc.Anticipos.push_back(std::move(a));
    }

    // Counts OnCambio calls from every document Leido has returned in the test, so reset it just
    // before the call being measured.
    int avisos_ = 0;
};

// Yes stores the edit without a notice. No and Cancel behave alike: 0 is returned, a second box
// reports the cancellation, and the object is loaded again from its row, which loses the edit and
// fires OnCambio once.
TEST_F(AlbaranVentaActualizarTest, ANegativePointsBalanceAsksAndOnlyYesGoesOn) {
    struct Caso {
        int respuesta;
        bool escrito;
    };
    const Caso casos[] = {{mb::IdYes, true}, {mb::IdNo, false}, {mb::IdCancel, false}};
    // Each case gets a note of its own, 31, 32 and 33, so a row rewritten by the Yes case cannot
    // affect the refusals.
    int numero = 30;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.respuesta);
        auto d = Guardado(10, ++numero);
        // Guards the precondition: the balance must have come in with the customer when the note
        // was read, or no question would be asked and the case would prove nothing.
        ASSERT_EQ(d->Cliente.TarjetaFidelizacion->TFIDE_SALDO, -5);
        d->SetReferencia("cambiada");
        messages_.clear();
        messages_.answer(c.respuesta);
        // Without this the Cancel case would start from the 1 left by the No case and end at 2.
        avisos_ = 0;
        const int r = d->Actualizar(*s_);
        // Has to be fatal, because front() on an empty list is undefined. The question is the
        // first box; a refusal adds the cancellation box after it.
        ASSERT_GE(messages_.messages().size(), 1u);
        const auto &pregunta = messages_.messages().front();
        EXPECT_EQ(pregunta.message, "El saldo de puntos del cliente quedará en NEGATIVO.\n¿Está seguro de continuar?");
        EXPECT_EQ(pregunta.caption, framework::applicationTitle());
        // Icon and buttons share one flags word, so each is compared under its own mask.
        EXPECT_EQ(pregunta.flags & mb::IconMask, mb::IconQuestion);
        EXPECT_EQ(pregunta.flags & mb::ButtonMask, mb::YesNoCancel);
        if (c.escrito) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(messages_.messages().size(), 1u);
            EXPECT_EQ(Columna("REFERENCIA", 10, numero), "cambiada");
            EXPECT_EQ(avisos_, 0);
        } else {
            EXPECT_EQ(r, 0);
            ASSERT_EQ(messages_.messages().size(), 2u);
            EXPECT_EQ(messages_.last().message, "Edición cancelada");
            EXPECT_EQ(messages_.last().flags & mb::IconMask, mb::IconInformation);
            EXPECT_EQ(messages_.last().caption, framework::applicationTitle());
            EXPECT_EQ(d->REFERENCIA, "R-0");  // the stored note read again
            EXPECT_EQ(Columna("REFERENCIA", 10, numero), "R-0");
            EXPECT_EQ(avisos_, 1);
        }
    }
}

TEST_F(AlbaranVentaActualizarTest, OrdersAndQuotesAreNeverAskedAndStoreNoAdvances) {
    for (int tipo : {8, 9}) {
        SCOPED_TRACE(tipo);
        // Number 40 serves both types, since the type is part of what identifies a document.
        auto d = Guardado(tipo, 40);
        // Set on the object too, so the negative balance is there whatever the read loads for
        // these types and the absence of a question means something.
        d->Cliente.TarjetaFidelizacion->TFIDE_SALDO = -5;
        d->SetAnticipoTotal(500);  // above the total: a note would refuse it
        Anticipo(*d, 20);
        d->SetReferencia("cambiada");
        messages_.clear();
        // Runs the note's own update on an order or quote, so it is the type tests inside that
        // code that must skip the question, the advance check and the storing of advances.
        EXPECT_EQ(d->TAlbaranVenta::Actualizar(*s_), 1);
        EXPECT_TRUE(messages_.messages().empty());
        EXPECT_EQ(Columna("REFERENCIA", tipo, 40), "cambiada");
        EXPECT_EQ(Contar("VTOANTICOBRO", "TIPO_ = " + std::to_string(tipo)), 0);
    }
}

// Unlike a refused points question, a refused advance leaves the object as the user edited it: the
// row still has the old reference, but the modified flag stays up so the advance can be corrected
// and saved again. The second half does just that with the same object.
TEST_F(AlbaranVentaActualizarTest, TheAdvanceCheckRefusesBeforeAnythingIsWritten) {
    Exec("UPDATE CLIENTE SET TFIDE_SALDO = 0");
    auto d = Guardado(10, 50);
    d->SetReferencia("cambiada");
    d->SetAnticipoTotal(100.01);
    d->SetModificado(true);
    EXPECT_EQ(d->Actualizar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().message, "El anticipo no puede superar el total del documento");
    EXPECT_EQ(messages_.last().flags & mb::IconMask, mb::IconInformation);
    EXPECT_EQ(Columna("REFERENCIA", 10, 50), "R-0");
    EXPECT_TRUE(d->GetModificado());

    // Covering the total exactly pays the note.
    d->SetAnticipoTotal(-100);
    // Cleared so that the 'S' read below can only come from the update. The advance is -100
    // against a total of 100, so it is the magnitude that decides whether the note is covered.
    d->SetCobrado(false);
    messages_.clear();
    EXPECT_EQ(d->Actualizar(*s_), 1);
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_EQ(Columna("COBRADO", 10, 50), "S");
    // The modified flag goes down only with a successful save; the refusal above left it up.
    EXPECT_FALSE(d->GetModificado());
}

// The row and the object are made to differ on purpose. Fields changed on the object must reach
// the row, while states changed only in the row must still be there after the save.
TEST_F(AlbaranVentaActualizarTest, EveryColumnIsRewrittenButTheStatesTheInsertOwns) {
    Exec("UPDATE CLIENTE SET TFIDE_SALDO = 0");
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, NOMCOMERCIAL) VALUES (22, 'Otro', 'C1', 'Otro SL')");
    Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A2', 'Norte')");
    Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION) VALUES ('MEN', 'Mensajero')");
    auto d = Guardado(10, 60);
    // Written behind the object's back, after it was read. If the update wrote SERVIDO, PEDIDO or
    // COMPRADO, the older values held by the object would replace these and the checks at the end
    // would fail.
    Exec("UPDATE SALIDAALMACEN SET FACTURADO = 'N', SERVIDO = 2, PEDIDO = 1, COMPRADO = 2, SINCRONIZADO = 'S' "
         "WHERE TIPO_ = 10 AND NUMEROSALIDA_ = 60");
    d->Cliente.SetCodigo(22);
    // SetCodigo changes only the code; this read brings in the name and trade name that the header
    // row copies into NOMCLI and NOMCOMERCIALCLI.
    d->Cliente.Consultar(*q_);
    // The UPDATE at the top ran on CLIENTE after customer 22 was not yet there, so it did not
    // touch this balance. Fixing it at 0 keeps the points question away.
    d->Cliente.TarjetaFidelizacion->TFIDE_SALDO = 0;
    d->Almacen->SetCodigo("A2");
    d->FormaPago->SetCodigo(3);
    d->FormaEnvio->FORMAENVIO_ = "MEN";
    d->SetPorDto(10);
    d->SetPortes(7.5);
    d->SetNumBultos(4);
    d->SetObservaciones("Frágil");
    d->TRANSPORTISTA = "T";
    d->MATRICULA = "1234-ABC";
    d->Repartidor->SetVendedor("R1");
    d->Repartidor->SetNombre("Rita");
    d->DireccionEnvio->SetObra("Obra 9");
    d->SetStockActualizado(true);
    d->SetFinalizado(true);
    // Both the object and the row now say synchronised, so the 'N' expected below has to be put
    // there by the update itself.
    d->SetSincronizado(true);
    d->SetEnviadoEmail(true);
    d->SetTarjetaFidelizacion("F-9");
    d->SetPuntosFidelizacion(7);
    // Set before CalcularTotales and expected unchanged in the row, so neither the calculation nor
    // the save may replace it.
    d->BASE2 = 12.5;
    d->Lineas.push_back(std::make_unique<TLineaAlmacen>());
    d->Lineas.back()->DocumentoVenta = d.get();
    d->Lineas.back()->Articulo.SetCodigo("ART2");
    // Actualizar is called directly, so the totals are brought up to date first; the row is then
    // compared with what this call left in the object.
    d->CalcularTotales(*q_);
    ASSERT_EQ(d->Actualizar(*s_), 1);

    q_->sql().setText("SELECT * FROM SALIDAALMACEN WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROSALIDA_ = 60");
    q_->open();
    ASSERT_FALSE(q_->eof());
    EXPECT_EQ(q_->field("CLIENTE_").asInteger(), 22);
    EXPECT_EQ(q_->field("NOMCLI").asString(), "Otro");
    EXPECT_EQ(q_->field("NOMCOMERCIALCLI").asString(), "Otro SL");
    EXPECT_EQ(q_->field("ALMACEN_").asString(), "A2");
    EXPECT_EQ(q_->field("FORMAPAGO_").asInteger(), 3);
    EXPECT_EQ(q_->field("FORMAENVIO_").asString(), "MEN");
    EXPECT_DOUBLE_EQ(q_->field("PORDTO").asFloat(), 10);
    EXPECT_DOUBLE_EQ(q_->field("PORTES").asFloat(), 7.5);
    EXPECT_DOUBLE_EQ(q_->field("TOTALBASE").asFloat(), d->TOTALBASE);
    EXPECT_DOUBLE_EQ(q_->field("TOTAL").asFloat(), d->Total);
    EXPECT_DOUBLE_EQ(q_->field("BASE2").asFloat(), 12.5);
    EXPECT_EQ(q_->field("NUMBULTOS").asInteger(), 4);
    EXPECT_EQ(q_->field("NUMLINEAS").asInteger(), 2);  // the stored line and the new one
    EXPECT_EQ(q_->field("OBSERVACIONES").asString(), "Frágil");
    EXPECT_EQ(q_->field("TRANSPORTISTA").asString(), "T");
    // No driver was set: an empty text in this column is stored as NULL, not as an empty string.
    EXPECT_TRUE(q_->field("CONDUCTOR").isNull());
    EXPECT_EQ(q_->field("MATRICULA").asString(), "1234-ABC");
    EXPECT_EQ(q_->field("REPARTIDOR").asString(), "R1");
    EXPECT_EQ(q_->field("NOMREPARTIDOR").asString(), "Rita");
    EXPECT_EQ(q_->field("ENVIO_OBRA").asString(), "Obra 9");
    EXPECT_EQ(q_->field("STOCK").asString(), "S");
    EXPECT_EQ(q_->field("FINALIZADO").asString(), "S");
    EXPECT_EQ(q_->field("ENVIADO_EMAIL").asString(), "S");
    EXPECT_EQ(q_->field("TFIDE_NUMERO_").asString(), "F-9");
    EXPECT_EQ(q_->field("TFIDE_MOV_PUNTOS").asInteger(), 7);
    EXPECT_TRUE(q_->field("CCARTANTICIPO").isNull());
    // Always to be synchronised again; the states the update does not write stay.
    EXPECT_EQ(q_->field("SINCRONIZADO").asString(), "N");
    EXPECT_EQ(q_->field("FACTURADO").asString(), "N");
    EXPECT_EQ(q_->field("SERVIDO").asInteger(), 2);
    EXPECT_EQ(q_->field("PEDIDO").asInteger(), 1);
    EXPECT_EQ(q_->field("COMPRADO").asInteger(), 2);
    // q_ is shared by the whole test, so the result set is closed once the header has been
    // checked.
    q_->close();
    // The line read from the table must be neither lost nor stored twice when the new one is
    // added: 1 + 1 = 2.
    EXPECT_EQ(Contar("LINEASALIDA", "TIPO_ = 10 AND SERIE_ = 3 AND NUMERO_ = 60"), 2);
}

// Own advances are rows of VTOANTICOBRO carrying the note's key; advances of other documents
// applied to the note are rows of REFERENCIASVTO whose _REF columns name it. Both lists have to
// survive a save unchanged in number.
TEST_F(AlbaranVentaActualizarTest, BothKindsOfAdvancesAreStoredAgain) {
    Exec("UPDATE CLIENTE SET TFIDE_SALDO = 0");
    // An order's advance applied to note 70.
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (800, 'A', '2026-05-01', "
         "'Anticipo', 50)");
    Exec("INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO) VALUES (800, 21, 3, "
         "9, 9, 1)");
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, HABER) VALUES (800, 2, 'C', 5, 50)");
    Guardado(10, 70);
    // Applies 20 of the order's 50 to note 70: the first key columns name order 9 that owns the
    // advance, the _REF columns the note that uses it.
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, TIPODOC_, SERIE_, NUMERODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, "
         "IMPORTE_REF, ES) VALUES (800, 9, 3, 9, 10, 3, 70, 20, 'S')");
    // Read again because the applied advance was added after Guardado had loaded its copy; a save
    // from that older copy would not know about it.
    auto d = Leido(10, 70);
    ASSERT_EQ(d->ReferenciasAnticipos.size(), 1u);
    Anticipo(*d, 30);
    ASSERT_EQ(d->Actualizar(*s_), 1);
    ASSERT_EQ(d->Actualizar(*s_), 1);  // and again, from what the first wrote

    // One own advance after two saves: a save that only added rows would leave two here, and
    // likewise for the reference below.
    EXPECT_EQ(Contar("VTOANTICOBRO", "TIPO_ = 10 AND SERIE_ = 3 AND NUMEROSALIDA_ = 70"), 1);
    EXPECT_EQ(Contar("REFERENCIASVTO", "VENCIMIENTO_ = 800 AND TIPO_REF = 10 AND NUMDOC_REF = 70 AND IMPORTE_REF = 20"),
              1);
    auto leida = Leido(10, 70);
    EXPECT_EQ(leida->Anticipos.size(), 1u);
    EXPECT_EQ(leida->ReferenciasAnticipos.size(), 1u);
}

TEST_F(AlbaranVentaActualizarTest, AnInvoicedNoteCarriesThePaidStateToItsInvoice) {
    Exec("UPDATE CLIENTE SET TFIDE_SALDO = 0");
    // 'X' is neither of the two values a save writes, so finding it afterwards proves the invoice
    // was not touched.
    Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, COBRADO) VALUES (3, 9, 'X')");
    struct Caso {
        const char *nombre;
        bool facturado;
        const char *otra;  // COBRADO of the invoice's other note
        bool cobrado;
        const char *factura;
    };
    // The invoice is paid only when all its notes are: S with S gives 'S', and one 'N' on either
    // side gives 'N'. In the last case the note is not invoiced, so the 'X' must stay even though
    // the invoice number is filled in.
    const Caso casos[] = {{"todas cobradas", true, "S", true, "S"},
                          {"otra pendiente", true, "N", true, "N"},
                          {"esta pendiente", true, "S", false, "N"},
                          {"no facturado", false, "S", true, "X"}};
    // The invoice's other note is an order-free note of another number.
    Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, SERIEFAC_, NUMEROFAC_, COBRADO) VALUES "
         "(10, 3, 81, 3, 9, 'S')");
    auto d = Guardado(10, 80);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("UPDATE FACTURA SET COBRADO = 'X'");
        Exec(std::string("UPDATE SALIDAALMACEN SET COBRADO = '") + c.otra + "' WHERE NUMEROSALIDA_ = 81");
        d->SetFacturado(c.facturado);
        d->SetSerieFac(3);
        d->SetNumeroFac(9);
        // The stored row gets the same invoice link as the object, so notes 80 and 81 both belong
        // to invoice 9 in the table too.
        Exec(std::string("UPDATE SALIDAALMACEN SET SERIEFAC_ = 3, NUMEROFAC_ = 9 WHERE NUMEROSALIDA_ = 80"));
        d->SetCobrado(c.cobrado);
        ASSERT_EQ(d->Actualizar(*s_), 1);
        EXPECT_EQ(Scalar("SELECT COBRADO FROM FACTURA WHERE SERIE_ = 3 AND FACTURA_ = 9").toString(), c.factura);
    }
}

// An invoice that consumed the note's advance leaves three traces tied to the advance's
// VENCIMIENTO_ and movement number. Saving the note again must keep that identity, or the invoice
// would point at an advance that is no longer there.
TEST_F(AlbaranVentaActualizarTest, TheInvoicesUseOfTheNotesAdvanceOutlivesTheUpdate) {
    Exec("UPDATE CLIENTE SET TFIDE_SALDO = 0");
    Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, COBRADO) VALUES (3, 9, 'N')");
    auto d = Guardado(10, 90);
    Anticipo(*d, 40);
    ASSERT_EQ(d->Actualizar(*s_), 1);
    const int id = d->Anticipos.front()->VENCIMIENTO_;
    const std::string vto = std::to_string(id);
    // What the invoice's save wrote: the application, the advance's use and
    // the mirror movement on the invoice's due date.
    Exec("UPDATE SALIDAALMACEN SET FACTURADO = 'S', SERIEFAC_ = 3, NUMEROFAC_ = 9 WHERE NUMEROSALIDA_ = 90");
    // An application to an invoice has FACTURA_REF filled and TIPO_REF and NUMDOC_REF NULL, unlike
    // an application to another document.
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, "
         "FACTURA_REF, IMPORTE_REF, ES) VALUES (" +
         vto + ", 3, 90, 10, NULL, 3, NULL, 9, 40, 'S')");
    // Movement 2 is the one the first save created for the advance. If it did not exist this would
    // change no row and the USADO check at the end would fail.
    Exec("UPDATE MOVIMIENTOCARTERA SET USADO = USADO + 40 WHERE VENCIMIENTO_ = " + vto + " AND NUMERO = 2");
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (990, 'C', '2026-06-01', "
         "'Vto. factura', 100)");
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER, VTO_REF, NUM_REF) VALUES (990, 2, 'C', "
         "40, " + vto + ", 2)");

    // Loads the invoiced state and the stored advance, as an editor opening the note after
    // invoicing would hold them.
    auto leida = Leido(10, 90);
    ASSERT_TRUE(leida->GetFacturado());
    ASSERT_EQ(leida->Anticipos.size(), 1u);
    leida->SetReferencia("cambiada");
    ASSERT_EQ(leida->Actualizar(*s_), 1);

    EXPECT_EQ(Contar("REFERENCIASVTO", "VENCIMIENTO_ = " + vto + " AND FACTURA_REF = 9 AND SERIE_REF = 3 AND "
                                       "TIPODOC_ = 10 AND NUMERODOC_ = 90 AND IMPORTE_REF = 40"),
              1);
    EXPECT_EQ(Contar("VTOANTICOBRO", "VENCIMIENTO_ = " + vto + " AND NUMEROSALIDA_ = 90"), 1);
    // Still exactly 40: 0 would mean the movement was made anew without its use, 80 that the use
    // was counted again.
    EXPECT_DOUBLE_EQ(
        Scalar("SELECT USADO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = " + vto + " AND NUMERO = 2").toDouble(), 40);
    EXPECT_EQ(Contar("MOVIMIENTOCARTERA", "VENCIMIENTO_ = 990 AND VTO_REF = " + vto + " AND NUM_REF = 2"), 1);
}

TEST_F(AlbaranVentaActualizarTest, AFailureAfterTheHeaderRowGivesNothing) {
    Exec("UPDATE CLIENTE SET TFIDE_SALDO = 0");
    // The header is valid for all three types, so the failure comes from the line, after the
    // header has been rewritten. Returning 0 tells the caller to roll back; the update does not
    // hide the failure behind a stored header.
    for (int tipo : {10, 9, 8}) {
        SCOPED_TRACE(tipo);
        auto d = Guardado(tipo, 100);
        d->Lineas.push_back(std::make_unique<TLineaAlmacen>());
        d->Lineas.back()->DocumentoVenta = d.get();
        d->Lineas.back()->Articulo.SetCodigo(std::string(40, 'X'));  // longer than the column
        messages_.clear();
        EXPECT_EQ(d->Actualizar(*s_), 0);
        EXPECT_EQ(messages_.messages().size(), 1u);  // the line's own box
    }
}

TEST_F(AlbaranVentaActualizarTest, ACheckFailsWithTheBoxOfTheDocumentsKind) {
    Exec("UPDATE CLIENTE SET TFIDE_SALDO = 0");
    struct Caso {
        int tipo;
        const char *mensaje;
    };
    // The prefix is "Update" here and "Save" on insert, and a quote is called "Presupuesto" here
    // but "Presupuesto de Venta" on insert, so the texts cannot be shared between the two tests.
    const Caso casos[] = {{10, "Update - Albarán de Venta: \n\n¡El almacén indicado no existe!"},
                          {9, "Update - Pedido de Venta: \n\n¡El almacén indicado no existe!"},
                          {8, "Update - Presupuesto: \n\n¡El almacén indicado no existe!"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        auto d = Guardado(c.tipo, 110);
        d->Almacen->SetCodigo("ZZ");
        d->SetModificado(true);
        messages_.clear();
        EXPECT_EQ(d->Actualizar(*s_), 0);
        ASSERT_EQ(messages_.messages().size(), 1u);
        EXPECT_EQ(messages_.last().message, c.mensaje);
        EXPECT_EQ(Columna("ALMACEN_", c.tipo, 110), "A1");
        EXPECT_TRUE(d->GetModificado()) << "a refused save gives the user's change back";
    }
}

TEST_F(AlbaranVentaActualizarTest, DeleteIsRefusedWithPointsAndOtherwiseTakesEverything) {
    Exec("UPDATE CLIENTE SET TFIDE_SALDO = 0");
    auto d = Guardado(10, 120);
    Anticipo(*d, 25);
    ASSERT_EQ(d->Actualizar(*s_), 1);
    const std::string vto = std::to_string(d->Anticipos.front()->VENCIMIENTO_);
    // Advances applied to the note and from it, and repair orders it closed.
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, TIPODOC_, SERIE_, NUMERODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, "
         "IMPORTE_REF, ES) VALUES (801, 9, 3, 9, 10, 3, 120, 20, 'S')");
    // The note's own advance of 25 used by invoice 9; together with the row above, the note now
    // appears on both sides of the table.
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, TIPODOC_, SERIE_, NUMERODOC_, SERIE_REF, FACTURA_REF, IMPORTE_REF, "
         "ES) VALUES (" + vto + ", 10, 3, 120, 3, 9, 25, 'S')");
    Exec("INSERT INTO ORDEN_REPARACION (ORDEN_REPARACION_, FINALIZADA, FACTURADA, TIPO_ALB_, SERIE_ALB_, NUMERO_ALB_) "
         "VALUES (1, 'S', 'S', 10, 3, 120)");
    // Order 2 was closed by note 121 and serves as a control: deleting note 120 must leave it
    // closed.
    Exec("INSERT INTO ORDEN_REPARACION (ORDEN_REPARACION_, FINALIZADA, FACTURADA, TIPO_ALB_, SERIE_ALB_, NUMERO_ALB_) "
         "VALUES (2, 'S', 'S', 10, 3, 121)");

    // A negative movement blocks the delete as well; only 0 lets it through.
    d->SetPuntosFidelizacion(-3);
    // This refusal arrives as an exception and not as a 0 with a box, so reaching the next
    // statement is itself the failure.
    try {
        d->Eliminar(*s_);
        ADD_FAILURE() << "the delete was not refused";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "No se pueden eliminar documentos con movimiento de puntos de fidelización");
    }
    EXPECT_EQ(Contar("SALIDAALMACEN", "TIPO_ = 10 AND NUMEROSALIDA_ = 120"), 1);
    EXPECT_EQ(Contar("LINEASALIDA", "TIPO_ = 10 AND NUMERO_ = 120"), 1);
    // Both references are still there, so the points test comes before anything is removed.
    EXPECT_EQ(Contar("REFERENCIASVTO", "1 = 1"), 2);

    d->SetPuntosFidelizacion(0);
    d->SetModificado(true);
    EXPECT_EQ(d->Eliminar(*s_), 1);
    EXPECT_FALSE(d->GetModificado());
    EXPECT_EQ(Contar("SALIDAALMACEN", "TIPO_ = 10 AND NUMEROSALIDA_ = 120"), 0);
    EXPECT_EQ(Contar("LINEASALIDA", "TIPO_ = 10 AND NUMERO_ = 120"), 0);
    EXPECT_EQ(Contar("VTOANTICOBRO", "NUMEROSALIDA_ = 120"), 0);
    // Both directions go: the note's own advance used by the invoice, and the order's advance that
    // was applied to the note.
    EXPECT_EQ(Contar("REFERENCIASVTO", "1 = 1"), 0);
    // Exactly one order is open again, and the next check shows it is order 1, the one closed by
    // this note.
    EXPECT_EQ(Contar("ORDEN_REPARACION", "FINALIZADA = 'N' AND FACTURADA = 'N'"), 1);
    EXPECT_EQ(Scalar("SELECT FINALIZADA FROM ORDEN_REPARACION WHERE ORDEN_REPARACION_ = 1").toString(), "N");
}

}  // namespace
