// Document roots: construction, the save sequence, the signature, the
// TicketBAI identifier by kind of document, the work shift and the attached
// files of documents.
#include "documents/tests/DocumentosPrueba.h"
#include "testsupport/MasterDbTest.h"
#include "parties/Proveedor.h"
#include "tickets/ConjuntoDocsVenta.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/RecuentoSaldoFinal.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A small GIF picture; the tests compare its bytes and its detected format after a trip through
// the database.
TPicture Gif() {
    db::Bytes data{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, ';'};
    return LoadPictureFromBytes(data);
}

// The series counter starts at 3 while notes 3 and 4 are already stored, so a first save has to
// step over both and take 5.
class DocumentoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, SIGALBARANVENTA) VALUES (1, 3)");
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (10, 1, 3)");
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (10, 1, 4)");
    }
    // A delivery note of series 1 as its series reads.
    std::unique_ptr<prueba::AlbaranGuardado> Albaran() {
        // The series row is read here so that the note starts from the stored counter, 3, and not
        // from the default of a new TSerie, 1.
        auto a = std::make_unique<prueba::AlbaranGuardado>();
        a->Serie->SetSerie(1);
        a->Serie->Consultar(*q_);
        return a;
    }
};

// Checks the defaults each kind of document sets over those of TDocumento.
TEST_F(DocumentoTest, Construction) {
    prueba::Ticket ticket;
    EXPECT_TRUE(ticket.GetNuevo());
    EXPECT_FALSE(ticket.GetModificado());
    EXPECT_TRUE(ticket.GetCobrado());  // a new document starts as paid
    EXPECT_TRUE(ticket.EsDocumentoVentaCompra);
    EXPECT_EQ(ticket.GetTipo(), 13);
    EXPECT_EQ(ticket.NombreClase, "TTicket");
    ASSERT_TRUE(ticket.Serie);
    EXPECT_EQ(ticket.Serie->SERIE_, 0);
    // The counter's value in memory before any series row is read.
    EXPECT_EQ(ticket.Serie->SIGALBARANVENTA, 1);
    EXPECT_FALSE(ticket.Firma);
    EXPECT_FALSE(ticket.Ficheros);
    EXPECT_TRUE(ticket.Lineas && ticket.Lineas->empty());  // the ticket makes its line list
    EXPECT_EQ(ticket.Total, 0);
    EXPECT_EQ(ticket.PuntosFidelizacion, 0);

    prueba::FacturaCompra compra;
    // TDocumento starts with Cobrado true, so the purchase invoice has to turn it off itself.
    EXPECT_FALSE(compra.GetCobrado());  // a purchase invoice starts unpaid
    EXPECT_TRUE(compra.EsDocumentoVentaCompra);
    EXPECT_EQ(compra.NombreClase, "TFacturaEntradaAlmacen");
    EXPECT_TRUE(compra.Proveedor);

    prueba::Albaran albaran;
    EXPECT_EQ(albaran.GetTipo(), 10);
    EXPECT_TRUE(albaran.GetMueveStock());
    EXPECT_TRUE(albaran.EsDocumentoAlmacen);
    // A delivery note counts as a warehouse document and leaves the sales-or-purchase flag off,
    // unlike the ticket and the purchase invoice above.
    EXPECT_FALSE(albaran.EsDocumentoVentaCompra);
    EXPECT_EQ(prueba::FacturaTPV().GetTipo(), 12);
    EXPECT_EQ(prueba::Rectificativa().GetTipo(), 29);
}

TEST_F(DocumentoTest, ShiftOwnsItsParts) {
    TTurno turno;
    EXPECT_EQ(turno.TURNO, 0);
    EXPECT_EQ(turno.FECHA_APERTURA, db::DateTime());
    ASSERT_TRUE(turno.Caja && turno.RecuentoSaldoFinal && turno.RecuentoSaldoFinal2 && turno.MovimientosCaja);
    // Two separate counts: if both pointers shared one object, writing one would change the other.
    EXPECT_NE(turno.RecuentoSaldoFinal.get(), turno.RecuentoSaldoFinal2.get());
    // The movements point back to the shift that holds them, so this must be the address of the
    // shift itself.
    EXPECT_EQ(turno.MovimientosCaja->Turno, &turno);
    EXPECT_EQ(turno.RecuentoSaldoFinal->CANT500E, 0);
    EXPECT_TRUE(turno.MovimientosCaja->Movimientos.empty());
    turno.SetTurno(3);
    turno.SetFechaApertura(db::DateTime::fromParts(2024, 5, 1, 8));
    EXPECT_EQ(turno.TURNO, 3);
    EXPECT_EQ(turno.FECHA_APERTURA, db::DateTime::fromParts(2024, 5, 1, 8));

    // Every sales document carries its own shift and payment split.
    prueba::Ticket ticket;
    // The same back pointer for a shift that is a member of a ticket: it must lead to the ticket's
    // own member, not to another shift.
    EXPECT_EQ(ticket.Turno.MovimientosCaja->Turno, &ticket.Turno);
    ticket.ImportesFP = std::make_unique<TConjuntoImportesFP>();
    // Set to a value other than 0 first, so that the reset below can be seen.
    ticket.ImportesFP->Total = 12.5;
    ticket.InitImportesFP(0);
    EXPECT_EQ(ticket.ImportesFP->Total, 0);
}

// Follows one note through insert, update and a forced second insert, then tries to update a row
// that does not exist. The counters of the test document show which path Guardar took each time.
TEST_F(DocumentoTest, SaveInsertsANewDocumentThenUpdatesIt) {
    auto a = Albaran();
    a->SetFecha(db::DateTime::fromParts(2024, 3, 5));
    a->AddLinea(10.5);
    a->AddLinea(2.25);
    EXPECT_EQ(a->Guardar(*s_), 1);  // the rows the insert wrote
    EXPECT_EQ(a->totales, 1);
    // The totals must be read in the statement's own transaction, or they would miss changes that
    // are not committed yet.
    EXPECT_EQ(a->transaccionTotales, &s_->transaction());
    EXPECT_EQ(a->inserciones, 1);
    EXPECT_EQ(a->actualizaciones, 0);
    EXPECT_FALSE(a->GetNuevo());
    // Numbered from the series: 3 and 4 are taken.
    EXPECT_EQ(a->GetNumero(), 5);
    // The counter moves to one past the number taken: 5 is used, 6 comes next.
    EXPECT_EQ(a->Serie->SIGALBARANVENTA, 6);
    // 10.5 + 2.25 = 12.75, so the totals were calculated before the row was written.
    EXPECT_EQ(Scalar("SELECT TOTAL FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = 5").toDouble(), 12.75);

    // Changes a line in memory without touching the total: the save must recalculate it, giving 20
    // + 2.25 = 22.25.
    a->Lineas[0]->IMPORTETOTAL = 20;
    EXPECT_EQ(a->Guardar(*s_), 1);  // the rows the update changed
    EXPECT_EQ(a->totales, 2);
    EXPECT_EQ(a->inserciones, 1);
    EXPECT_EQ(a->actualizaciones, 1);
    EXPECT_EQ(Scalar("SELECT TOTAL FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = 5").toDouble(), 22.25);
    // The two notes from SetUp and the one inserted here; the second save added no row.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SALIDAALMACEN").toInt(), 3);
    EXPECT_EQ(Scalar("SELECT SIGALBARANVENTA FROM SERIE").toInt(), 6);

    // A caller that sets the new flag again gets an insert, with the number it set.
    a->SetNuevo(true);
    // A number other than 0 is kept as it is, so the series is not asked for one and its counter
    // stays at 6, even though 9 lies beyond it.
    a->SetNumero(9);
    a->Guardar(*s_);
    EXPECT_EQ(a->inserciones, 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = 9").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT SIGALBARANVENTA FROM SERIE").toInt(), 6);

    // A stored note whose row is gone: the update changes nothing and the
    // save says so.
    auto perdido = Albaran();
    // Turned off by hand to send the save down the update path, although number 77 was never
    // stored.
    perdido->SetNuevo(false);
    perdido->SetNumero(77);
    EXPECT_EQ(perdido->Guardar(*s_), 0);
    // The update did run and matched no row; the save does not fall back to an insert.
    EXPECT_EQ(perdido->actualizaciones, 1);
}

// Saves a signed note, reads it into a second object, then clears the signature and saves again.
TEST_F(DocumentoTest, SignatureRoundTrip) {
    auto a = Albaran();
    a->Firma = std::make_unique<TPicture>(Gif());
    a->FechaFirma = db::DateTime::fromParts(2024, 3, 5, 10, 20, 30);
    a->Guardar(*s_);
    // The stored bytes equal the original ones, so the picture is not converted on its way to the
    // database.
    EXPECT_EQ(Scalar("SELECT SA_FIRMA FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = 5").toBytes(), Gif().Data);

    // A separate object with just the key set, so that what it shows afterwards can come from
    // nowhere but the row.
    prueba::AlbaranGuardado leido;
    leido.Serie->SetSerie(1);
    leido.SetNumero(5);
    ASSERT_EQ(leido.Consultar(*q_), 1);
    ASSERT_TRUE(leido.Firma);
    EXPECT_EQ(*leido.Firma, Gif());
    EXPECT_EQ(leido.Firma->Format, PictureFormat::Gif);
    EXPECT_EQ(leido.FechaFirma, db::DateTime::fromParts(2024, 3, 5, 10, 20, 30));

    // Stored without a signature, the row reads back without one.
    leido.ClearFirma();
    leido.Guardar(*s_);
    EXPECT_TRUE(Scalar("SELECT SA_FIRMA FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = 5").isNull());
    EXPECT_TRUE(Scalar("SELECT SA_FECHAFIRMA FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = 5").isNull());
    a->SetNuevo(false);
    ASSERT_EQ(a->Consultar(*q_), 1);
    // This object still held the picture from its first save, so its absence shows that loading a
    // NULL column drops it. The date is not checked, because a NULL date leaves the one in memory.
    EXPECT_FALSE(a->Firma);
}

// What GuardarFirma binds, by picture and date.
TEST_F(DocumentoTest, SignatureParameters) {
    struct Caso {
        const char *nombre;
        std::function<void(TDocumento &)> preparar;
        // These two flags say whether the picture and the date are expected to be bound as NULL.
        bool firmaNula;
        bool fechaNula;
    };
    // The date cases sit around the whole-day limit: 0.5 has whole part 0 and binds NULL, 1.0 has
    // whole part 1 and is stored, -1.5 has whole part -1 and binds NULL. A picture object without
    // bytes binds NULL just as a missing one does.
    const Caso casos[] = {
        {"sin firma ni fecha", [](TDocumento &) {}, true, true},
        {"firma y fecha", [](TDocumento &d) {
             d.Firma = std::make_unique<TPicture>(Gif());
             d.FechaFirma = db::DateTime::fromParts(2024, 1, 1);
         }, false, false},
        {"firma vacía", [](TDocumento &d) { d.Firma = std::make_unique<TPicture>(); }, true, true},
        {"medio día", [](TDocumento &d) { d.FechaFirma = db::DateTime(0.5); }, true, true},
        {"día 1 (31-12-1899)", [](TDocumento &d) { d.FechaFirma = db::DateTime(1.0); }, true, false},
        {"antes de 1899", [](TDocumento &d) { d.FechaFirma = db::DateTime(-1.5); }, true, true},
    };
    for (const auto &c : casos) {
        prueba::Albaran a;
        c.preparar(a);
        // One statement serves all the cases, so the text of the previous one has to go first.
        s_->sql().clear();
        s_->sql().add("UPDATE SALIDAALMACEN SET SA_FIRMA = :F, SA_FECHAFIRMA = :D WHERE NUMEROSALIDA_ = 3");
        // Both parameters start with a text, so a call that left one unbound would be noticed: the
        // text is not NULL and does not match the picture or the date.
        s_->param("F").setString("previo");
        s_->param("D").setString("previo");
        a.GuardarFirma(*s_, "F", "D");
        EXPECT_EQ(s_->param("F").value().isNull(), c.firmaNula) << c.nombre;
        EXPECT_EQ(s_->param("D").value().isNull(), c.fechaNula) << c.nombre;
        if (!c.firmaNula) {
            EXPECT_EQ(s_->param("F").value().toBytes(), Gif().Data) << c.nombre;
        }
        if (!c.fechaNula) {
            EXPECT_EQ(s_->param("D").value().toDateTime(), a.FechaFirma) << c.nombre;
        }
        s_->execute();
        s_->close();
        // Reads the row back to check that the date also survives the database. All cases write to
        // note 3, each over the result of the one before.
        db::Value guardada = Scalar("SELECT SA_FECHAFIRMA FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = 3");
        EXPECT_EQ(guardada.isNull(), c.fechaNula) << c.nombre;
        if (!c.fechaNula) {
            EXPECT_EQ(guardada.toDateTime(), a.FechaFirma) << c.nombre;
        }
    }
}

// Tells an absent column from a NULL one, for the picture and for the date.
TEST_F(DocumentoTest, LoadingTheSignature) {
    Exec("UPDATE SALIDAALMACEN SET SA_FIRMA = NULL, SA_FECHAFIRMA = NULL WHERE NUMEROSALIDA_ = 3");
    const db::DateTime fecha = db::DateTime::fromParts(2023, 7, 1);
    prueba::Albaran a;
    // The object starts signed while row 3 is NULL in both columns, so each load shows what is
    // kept and what is lost.
    a.Firma = std::make_unique<TPicture>(Gif());
    a.FechaFirma = fecha;

    // Runs a query with the chosen columns on row 3 and loads the signature from it. The object is
    // not reset in between, so the order of the calls matters.
    auto cargar = [&](const std::string &columnas) {
        q_->close();
        q_->sql().clear();
        q_->sql().add("SELECT " + columnas + " FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = 3");
        q_->open();
        a.CargarFirma(*q_, "SA_FIRMA", "SA_FECHAFIRMA");
    };
    // Without the columns nothing changes.
    cargar("NUMEROSALIDA_");
    ASSERT_TRUE(a.Firma);
    EXPECT_EQ(a.FechaFirma, fecha);
    // A NULL date keeps the date; a NULL picture drops the picture.
    cargar("SA_FECHAFIRMA");
    // The picture column is absent here rather than NULL, which is why the picture stays.
    EXPECT_TRUE(a.Firma);
    EXPECT_EQ(a.FechaFirma, fecha);
    cargar("SA_FIRMA, SA_FECHAFIRMA");
    // Now the column is present and NULL, and the picture goes while the date still stays.
    EXPECT_FALSE(a.Firma);
    EXPECT_EQ(a.FechaFirma, fecha);

    // The object now has a date and no picture; each is bound on its own, so the date is still
    // written. The statement is not run, as the parameters alone are checked.
    s_->sql().add("UPDATE SALIDAALMACEN SET SA_FIRMA = :F, SA_FECHAFIRMA = :D");
    a.GuardarFirma(*s_, "F", "D");
    EXPECT_TRUE(s_->param("F").value().isNull());
    EXPECT_FALSE(s_->param("D").value().isNull());
}

TEST_F(DocumentoTest, ClearingTheSignature) {
    prueba::Albaran a;
    a.Firma = std::make_unique<TPicture>(Gif());
    a.FechaFirma = db::DateTime::fromParts(2024, 1, 1);
    a.ClearFirma();
    EXPECT_FALSE(a.Firma);
    // With a picture present the date is reset too, to the default DateTime.
    EXPECT_EQ(a.FechaFirma, db::DateTime());

    // A date without a picture stays.
    a.FechaFirma = db::DateTime::fromParts(2024, 1, 1);
    a.ClearFirma();
    EXPECT_EQ(a.FechaFirma, db::DateTime::fromParts(2024, 1, 1));

    // A direct invoice clears the invoice it holds as well.
    prueba::DirectaSalida ds;
    // The outer document has no picture of its own, so the clearing must reach the inner invoice
    // in that case as well.
    ds.Factura->Firma = std::make_unique<TPicture>(Gif());
    ds.Factura->FechaFirma = db::DateTime::fromParts(2024, 2, 2);
    ds.ClearFirma();
    EXPECT_FALSE(ds.Factura->Firma);
    EXPECT_EQ(ds.Factura->FechaFirma, db::DateTime());
    prueba::DirectaEntrada de;
    de.Firma = std::make_unique<TPicture>(Gif());
    // On the purchase side both halves are signed, and one call has to clear the two.
    de.Factura->Firma = std::make_unique<TPicture>(Gif());
    de.ClearFirma();
    EXPECT_FALSE(de.Firma);
    EXPECT_FALSE(de.Factura->Firma);
    // One without its invoice is no error.
    de.Factura.reset();
    // Nothing is asserted after this call; the test passes if the missing invoice is not
    // dereferenced.
    de.ClearFirma();
}

// Which table each kind of document stores its identifier in; the ticket and
// the point-of-sale invoice write their own rows (keyed by their register
// too) and are tested with their own classes.
TEST_F(DocumentoTest, TicketBaiByKindOfDocument) {
    // Both tables get a row with the same series and number, so the key alone cannot show which
    // table a document wrote to.
    Exec("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (2, 8)");
    Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_) VALUES (2, 8)");
    struct Caso {
        const char *nombre;
        std::function<std::unique_ptr<TDocumento>()> crear;
        // The table expected to change, or null for a document that must leave the statement
        // alone.
        const char *tabla;  // none: untouched
    };
    const Caso casos[] = {
        {"factura de venta", [] { return std::make_unique<prueba::FacturaVenta>(); }, "FACTURA"},
        {"rectificativa", [] { return std::make_unique<prueba::Rectificativa>(); }, "FACTURA"},
        {"directa de venta", [] { return std::make_unique<prueba::DirectaSalida>(); }, "FACTURA"},
        {"factura de compra", [] { return std::make_unique<prueba::FacturaCompra>(); }, "FACTURACOMPRA"},
        {"directa de compra", [] { return std::make_unique<prueba::DirectaEntrada>(); }, "FACTURACOMPRA"},
        {"albarán", [] { return std::make_unique<prueba::Albaran>(); }, nullptr},
    };
    // Each case gets its own identifier, from 101 on. FACTURA is written three times, so a value
    // left by an earlier case could not pass for the current one.
    int id = 100;
    for (const auto &c : casos) {
        std::unique_ptr<TDocumento> d = c.crear();
        d->Serie->SetSerie(2);
        d->SetNumero(8);
        d->TICKETBAI_ID = ++id;
        s_->close();
        s_->sql().clear();
        // A known text to compare with afterwards: the delivery note must leave it as it is, while
        // the invoices replace it with their update.
        s_->sql().add("SELECT 1 FROM RDB$DATABASE");
        int rows = d->ActualizarTicketBAI(*s_);
        if (!c.tabla) {
            EXPECT_EQ(rows, 0) << c.nombre;
            EXPECT_EQ(s_->sql().text(), "SELECT 1 FROM RDB$DATABASE") << c.nombre;
            continue;
        }
        EXPECT_EQ(rows, 1) << c.nombre;
        // The parameter is compared with the identifier as text, for example "101".
        EXPECT_EQ(s_->param("TICKETBAI_ID").value(), db::Value(std::to_string(id))) << c.nombre;
        EXPECT_EQ(Scalar(std::string("SELECT TICKETBAI_ID FROM ") + c.tabla).toInt(), id) << c.nombre;
    }
    // Another number finds no row.
    prueba::FacturaVenta otra;
    otra.Serie->SetSerie(2);
    otra.SetNumero(9);
    // Series 2 exists in FACTURA with number 8 but not 9, so the count of affected rows is 0 and
    // no error is raised.
    EXPECT_EQ(otra.ActualizarTicketBAI(*s_), 0);
}

// A place's set of sales documents destroys what it holds.
TEST_F(DocumentoTest, SalesDocumentsOfAPlace) {
    // Counts its own destruction. The set holds its documents through a base class, so the count
    // also depends on the virtual destructor of TDocumento.
    struct Espia : prueba::Ticket {
        explicit Espia(int &destruidos) : destruidos_(destruidos) {}
        ~Espia() override { ++destruidos_; }
        int &destruidos_;
    };
    // Declared outside the block because the spies keep a reference to it and the last one dies
    // when the block ends.
    int destruidos = 0;
    {
        TConjuntoDocsVenta docs;
        docs.Add(std::make_unique<Espia>(destruidos));
        docs.Add(std::make_unique<Espia>(destruidos));
        EXPECT_EQ(docs.GetCount(), 2);
        EXPECT_EQ(docs.GetItem(1)->NombreClase, "TTicket");
        // Clear returns how many documents it removed and destroys them at once, as the next check
        // shows.
        EXPECT_EQ(docs.Clear(), 2);
        EXPECT_EQ(destruidos, 2);
        EXPECT_EQ(docs.GetCount(), 0);
        // Left in the set on purpose, so that the set's own destructor has something to destroy.
        docs.Add(std::make_unique<Espia>(destruidos));
    }
    // Two from Clear and one from the end of the block.
    EXPECT_EQ(destruidos, 3);
}

// The attached files of a document are keyed by its type, series and number
// at the time of each call.
TEST_F(DocumentoTest, DocumentAttachments) {
    // Builds an attachment whose description is derived from its path, so a description paired
    // with the wrong file would show.
    auto fichero = [](const std::string &path) {
        auto f = std::make_unique<TFicheroAdjunto>();
        f->PATH = path;
        f->DESCRIPCION = "de " + path;
        f->DOCUMENTO = db::Bytes{1, 2, 3};
        f->FECHA = db::DateTime::fromParts(2024, 4, 4);
        return f;
    };
    prueba::AlbaranGuardado albaran;
    albaran.Serie->SetSerie(1);
    albaran.SetNumero(7);
    albaran.Ficheros->Add(fichero("/a/albaran.pdf"));
    albaran.Ficheros->Guardar(*s_);

    prueba::Pedido pedido;  // same series and number, type 9
    // The order is given the same table as the delivery note. With equal series and number, TIPO_
    // alone keeps their files apart: 9 against 10.
    pedido.Ficheros = std::make_unique<TConjuntoFicherosDocumento>(&pedido, "FICHERO_SALIDAALMACEN");
    pedido.Serie->SetSerie(1);
    pedido.SetNumero(7);
    pedido.Ficheros->Add(fichero("/a/pedido.pdf"));
    pedido.Ficheros->Add(fichero("/a/pedido2.pdf"));
    pedido.Ficheros->Guardar(*s_);

    // One file and not three: the two rows of the order share the table but not the type.
    ASSERT_EQ(albaran.Ficheros->Cargar(*q_), 1);
    EXPECT_EQ(albaran.Ficheros->GetItem(0)->PATH, "/a/albaran.pdf");
    EXPECT_EQ(albaran.Ficheros->GetItem(0)->DESCRIPCION, "de /a/albaran.pdf");
    EXPECT_EQ(*albaran.Ficheros->GetItem(0)->DOCUMENTO, (db::Bytes{1, 2, 3}));
    EXPECT_EQ(albaran.Ficheros->GetItem(0)->FECHA, db::DateTime::fromParts(2024, 4, 4));
    EXPECT_EQ(pedido.Ficheros->Cargar(*q_), 2);

    // Renumbered, the note finds nothing until it saves its files again.
    albaran.SetNumero(8);
    // This load must also leave the set empty. Otherwise the save below would write the old file
    // along with the new one, and the last load would find two.
    EXPECT_EQ(albaran.Ficheros->Cargar(*q_), 0);
    albaran.Ficheros->Add(fichero("/a/albaran.pdf"));
    albaran.Ficheros->Guardar(*s_);
    EXPECT_EQ(albaran.Ficheros->Cargar(*q_), 1);

    pedido.Ficheros->Eliminar(*s_);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_SALIDAALMACEN WHERE TIPO_ = 9").toInt(), 0);
    // The note's rows under numbers 7 and 8 both remain: renumbering did not move the first, and
    // deleting the order's files touched neither.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_SALIDAALMACEN WHERE TIPO_ = 10").toInt(), 2);
}

}  // namespace
