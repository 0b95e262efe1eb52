// The direct sales invoice against the engine: reading a stored invoice back
// into one delivery note, the checks of the insert, inserting, saving a
// direct invoice read back, updating with its due dates, and deleting.
#include "catalogue/Almacen.h"
#include "db/Error.h"
#include "framework/Serie.h"
#include "invoices/FacturaDirectaSalida.h"
#include "invoices/FacturaDirectaSalidaRectificativa.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/LineaAlmacen.h"
#include "testsupport/Instantanea.h"
#include "testsupport/Marcas.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/FormaPago.h"
#include "treasury/VencimientoCobro.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class FacturaDirectaSalidaTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGUIENTEFACTURA, SIGALBARANVENTA) VALUES (3, 'Tienda', 5, 1)");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (21, 'Bar Sol', 0, 0, 0)");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (3, 'Contado')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE, DAZUDAZED) VALUES ('M1', 'Furgoneta', 'S')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('UNI', 'Caja')");
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('UNI', 'A1', 100)");
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('UNI', 'M1', 100)");
    }

    // A line of the note: `cantidad` units of UNI at `precio`.
    static TLineaAlmacen &Linea(TAlbaranVenta &nota, double cantidad, double precio = 10) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoVenta = &nota;
        l->Articulo.SetCodigo("UNI");
        l->SetCantidad(cantidad);
        l->SetPrecio(precio);
        nota.Lineas.push_back(std::move(l));
        return *nota.Lineas.back();
    }

    // A note of series 3 for customer 21 from warehouse A1, dated 10 April.
    static void Nota(TAlbaranVenta &nota) {
        nota.Serie->SetSerie(3);
        nota.Cliente.SetCodigo(21);
        nota.Almacen->SetCodigo("A1");
        nota.SetFecha(db::DateTime::fromParts(2026, 4, 10));
    }

    double Stock(const char *almacen = "A1") {
        return Scalar(std::string("SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_='UNI' AND ALMACEN_='") + almacen +
                      "'")
            .toDouble();
    }
    int Contar(const std::string &tabla, const std::string &donde = "1=1") {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }
    db::Value Factura(const std::string &columna, int numero) {
        return Scalar("SELECT " + columna + " FROM FACTURA WHERE SERIE_=3 AND FACTURA_=" + std::to_string(numero));
    }
    // A new direct invoice of `cantidad` UNI at 10 less 10 %, whose invoice
    // is due in two instalments of 60 % and 40 % of `debido`.
    static void Nueva(TFacturaDirectaSalida &d, double cantidad = 3, double debido = 27) {
        Nota(*d.Albaran);
        d.Albaran->SetPorDto(10);
        Linea(*d.Albaran, cantidad);
        std::uint16_t numero = 1;
        for (double parte : {0.6, 0.4}) {
            auto v = std::make_unique<TVencimientoCobro>();
            v->SetNumero(numero);
            v->SetFecha(db::DateTime::fromParts(2026, 5, numero++));
            v->SetImporte(debido * parte);
            d.Factura->Vencimientos.push_back(std::move(v));
        }
    }
    // A new direct invoice inserted through its save; its invoice's number.
    int Insertada(double cantidad = 3) {
        TFacturaDirectaSalida d;
        Nueva(d, cantidad, cantidad * 9);
        EXPECT_EQ(d.Guardar(*s_), 1);
        return d.GetNumero();
    }
    // The direct invoice of that number read back into a fresh object.
    std::unique_ptr<TFacturaDirectaSalida> Leida(int numero) {
        auto d = std::make_unique<TFacturaDirectaSalida>();
        d->Serie->SetSerie(3);
        d->SetNumero(numero);
        EXPECT_EQ(d->Consultar(*q_), 1);
        return d;
    }
    // The invoice's due dates (number, amount, customer, collected) and the
    // customer's balance.
    std::string Cartera(int numero) {
        std::string r;
        db::Query q(*tr_);
        q.sql().add("SELECT C.NUMERO, V.IMPORTE, C.CLIENTE_, C.COBRADO FROM VENCIMIENTO V JOIN VENCIMIENTOCOBRO C ON "
                    "C.VENCIMIENTO_=V.VENCIMIENTO_ WHERE C.SERIE_=3 AND C.FACTURA_=" +
                    std::to_string(numero) + " ORDER BY C.NUMERO");
        q.open();
        for (; !q.eof(); q.next())
            for (int i = 0; i < 4; ++i) r += q.field(i).asString() + (i < 3 ? " " : "; ");
        q.close();
        for (const char *c : {"DEBE", "HABER", "SALDO"})
            r += std::string(c) + "=" + Scalar(std::string("SELECT ") + c + " FROM CLIENTE WHERE CLIENTE_=21").toString() + " ";
        return r;
    }
    // The fixture as it started: no document, due date or movement.
    void Vaciar() {
        for (const char *sql : {"DELETE FROM VENCIMIENTO", "DELETE FROM LINEASALIDA", "DELETE FROM SALIDAALMACEN",
                                "DELETE FROM FACTURA", "UPDATE ARTALMACEN SET STOCK=100",
                                "UPDATE CLIENTE SET DEBE=0, HABER=0, SALDO=0",
                                "UPDATE SERIE SET SIGUIENTEFACTURA=5, SIGALBARANVENTA=1"})
            Exec(sql);
    }
    // Everything the direct invoices wrote, to compare before and after.
    std::string Escrito() {
        std::string r;
        for (const char *sql :
             {"SELECT COUNT(*) FROM SALIDAALMACEN", "SELECT COUNT(*) FROM LINEASALIDA", "SELECT COUNT(*) FROM FACTURA",
              "SELECT COUNT(*) FROM VENCIMIENTO", "SELECT SIGUIENTEFACTURA FROM SERIE WHERE SERIE_=3",
              "SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_=3", "SELECT DEBE FROM CLIENTE WHERE CLIENTE_=21",
              "SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_='UNI' AND ALMACEN_='A1'"})
            r += Scalar(sql).toString() + "|";
        return r;
    }
};

// A stored invoice grouping two notes reads back as one note: the lines of
// both in order, the header data of the first, and the first note's key,
// stock flag and stored state, so that a save updates that note.
TEST_F(FacturaDirectaSalidaTest, ReadingGathersTheLinesOfEveryNoteUnderTheFirst) {
    Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V1', 'Eva')");
    TAlbaranVenta primera, segunda;
    Nota(primera);
    primera.SetReferencia("R-1");
    primera.SetNumBultos(2);
    primera.SetPorDto(5);
    primera.SetPorRecFinanciero(1.5);
    primera.SetFecha(db::DateTime::fromParts(2026, 4, 1));
    primera.FormaPago->SetCodigo(3);
    primera.Vendedor->VENDEDOR_ = "V1";
    primera.DireccionEnvio->SetDireccion("Calle Mayor 1");
    primera.SetImpRetencion(2.5);
    primera.SetTotalTasas(1.25);
    Linea(primera, 2);
    Nota(segunda);
    segunda.SetReferencia("R-2");
    segunda.SetPorDto(0);
    Linea(segunda, 4, 7);
    ASSERT_EQ(primera.Insertar(*s_), 1);
    primera.ActualizarStock(*s_);
    ASSERT_EQ(segunda.Insertar(*s_), 1);
    Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, IMPORTETOTAL, FDIRECTA) VALUES (3, 9, 21, 123.4, 1)");
    Exec("UPDATE SALIDAALMACEN SET SERIEFAC_=3, NUMEROFAC_=9, FACTURADO='S' WHERE SERIE_=3 AND TIPO_=10");
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, IMPORTE) VALUES (70, 'C', '2026-05-01', 123.4)");
    Exec("INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO) VALUES (70, 21, 3, 9, 1)");

    TFacturaDirectaSalida d;
    d.Serie->SetSerie(3);
    d.SetNumero(9);
    EXPECT_EQ(d.Consultar(*q_), 1);

    const TAlbaranVenta &a = *d.Albaran;
    ASSERT_EQ(a.Lineas.size(), 2u);
    EXPECT_EQ(a.Lineas[0]->CANTIDAD, 2);
    EXPECT_EQ(a.Lineas[1]->CANTIDAD, 4);
    EXPECT_EQ(a.Lineas[1]->PRECIO, 7);
    for (const auto &l : a.Lineas) EXPECT_EQ(l->DocumentoVenta, &a);
    EXPECT_EQ(a.REFERENCIA, "R-1");
    EXPECT_EQ(a.NUMBULTOS, 2);
    EXPECT_EQ(a.PORDTO, 5);
    EXPECT_EQ(a.GetPorRecFinanciero(), 1.5);
    EXPECT_EQ(a.FormaPago->GetCodigo(), 3);
    EXPECT_EQ(a.Vendedor->VENDEDOR_, "V1");
    EXPECT_EQ(a.DireccionEnvio->ENVIO_Direccion, "Calle Mayor 1");
    EXPECT_EQ(a.IMPRETENCION, 2.5);
    EXPECT_EQ(a.TOTALTASAS, 1.25);
    EXPECT_EQ(a.Cliente.CLIENTE_, 21);
    EXPECT_EQ(a.Almacen->GetCodigo(), "A1");
    // The first note as stored.
    EXPECT_EQ(a.Serie->SERIE_, 3);
    EXPECT_EQ(a.GetNumero(), primera.GetNumero());
    EXPECT_EQ(a.GetFecha(), db::DateTime::fromParts(2026, 4, 1));
    EXPECT_TRUE(a.GetStockActualizado());
    EXPECT_FALSE(a.GetNuevo());
    EXPECT_FALSE(a.GetModificado());

    // The direct invoice mirrors the stored invoice and is stored itself;
    // the invoice's notes and due dates are let go.
    EXPECT_EQ(d.Total, 123.4);
    EXPECT_EQ(d.Serie->SERIE_, 3);
    EXPECT_EQ(d.GetNumero(), 9);
    EXPECT_FALSE(d.GetNuevo());
    EXPECT_FALSE(d.GetModificado());
    EXPECT_EQ(d.Factura->FDIRECTA, 1);
    EXPECT_TRUE(d.Factura->Albaranes.empty());
    EXPECT_TRUE(d.Factura->Vencimientos.empty());
}

// An invoice that is not stored reads back as nothing: still new, no lines,
// the note left as it was.
TEST_F(FacturaDirectaSalidaTest, ReadingAMissingInvoiceFindsNothing) {
    TFacturaDirectaSalida d;
    d.Serie->SetSerie(3);
    d.SetNumero(44);
    EXPECT_EQ(d.Consultar(*q_), 0);
    EXPECT_TRUE(d.GetNuevo());
    EXPECT_TRUE(d.Albaran->Lineas.empty());
    EXPECT_TRUE(d.Albaran->GetNuevo());
    EXPECT_EQ(d.Albaran->GetNumero(), 0);
}

TEST_F(FacturaDirectaSalidaTest, EachKindHoldsItsPairAndCaption) {
    TFacturaDirectaSalida d;
    d.Factura->Serie->SetSerie(4);
    d.Factura->SetNumero(12);
    EXPECT_EQ(d.GetDescripcion(), "Factura de Venta : 0004/0000012");
    EXPECT_EQ(d.NombreClase, "TFacturaDirectaSalida");
    EXPECT_EQ(d.Nombre, d.Factura->Nombre);
    EXPECT_EQ(d.CodigoCorto, d.Factura->CodigoCorto);
    EXPECT_EQ(d.Factura->GetTipo(), 11);
    EXPECT_EQ(d.Albaran->GetTipo(), 10);

    TFacturaDirectaSalidaRectificativa r;
    EXPECT_EQ(r.NombreClase, "TFacturaDirectaSalidaRectificativa");
    ASSERT_NE(r.Rectificativa(), nullptr);
    EXPECT_EQ(r.Factura->GetTipo(), 29);
    EXPECT_EQ(r.Nombre, r.Factura->Nombre);
}

// A new direct invoice stores its note with the goods taken out, then the
// invoice built from it: numbered from the scan with the series' counter
// moved on, or keeping a number it was given; direct, dated and discounted
// as the note.
TEST_F(FacturaDirectaSalidaTest, InsertStoresTheNoteItsStockAndTheInvoiceMadeFromIt) {
    // Invoice 5 is taken: the scan from the counter (5) gives 6.
    Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_) VALUES (3, 5, 21)");
    struct Caso {
        const char *nombre;
        int dado;         // the invoice's number before the insert
        int numero;       // the invoice's number after it
        int siguiente;    // SIGUIENTEFACTURA after it
        const char *almacen;
    };
    const Caso casos[] = {
        {"numbered from the scan", 0, 6, 7, "A1"},
        {"a number given is kept", 40, 40, 7, "A1"},
        {"from a mobile warehouse", 0, 7, 8, "M1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const double stock = Stock(c.almacen);
        TFacturaDirectaSalida d;
        Nueva(d);
        d.Albaran->Almacen->SetCodigo(c.almacen);
        d.Factura->SetNumero(c.dado);
        d.SetNuevo(true);
        EXPECT_EQ(d.Guardar(*s_), 1);

        EXPECT_EQ(d.GetNumero(), c.numero);
        EXPECT_EQ(d.Serie->SERIE_, 3);
        EXPECT_FALSE(d.GetNuevo());
        EXPECT_FALSE(d.GetModificado());
        EXPECT_EQ(Scalar("SELECT SIGUIENTEFACTURA FROM SERIE WHERE SERIE_=3").toInt(), c.siguiente);
        EXPECT_EQ(Factura("FDIRECTA", c.numero).toInt(), 1);
        EXPECT_EQ(Factura("CAST(CAST(FECHACIERRE AS DATE) AS VARCHAR(10))", c.numero).toString(), "2026-04-10");
        EXPECT_EQ(Factura("PORDTO", c.numero).toDouble(), 10);
        EXPECT_NEAR(Factura("IMPORTETOTAL", c.numero).toDouble(), 27, 1e-9);  // 30 less 10 %
        EXPECT_NEAR(d.Total, 27, 1e-9);
        // The note: stored once with its goods out, finished and invoiced.
        const std::string nota = "SERIE_=3 AND TIPO_=10 AND NUMEROSALIDA_=" + std::to_string(d.Albaran->GetNumero());
        EXPECT_EQ(Contar("SALIDAALMACEN", nota + " AND STOCK='S' AND FACTURADO='S' AND NUMEROFAC_=" +
                                              std::to_string(c.numero)),
                  1);
        EXPECT_EQ(Stock(c.almacen), stock - 3);
        EXPECT_EQ(Contar("VENCIMIENTOCOBRO", "SERIE_=3 AND FACTURA_=" + std::to_string(c.numero)), 2);
        // UNI has no VAT type: its line names none.
        EXPECT_EQ(Scalar("SELECT COALESCE(CAST(IVA_ AS VARCHAR(10)), 'NULL') FROM LINEASALIDA WHERE SERIE_=3 AND "
                         "TIPO_=10 AND NUMERO_=" + std::to_string(d.Albaran->GetNumero()))
                      .toString(),
                  "NULL");
    }
}

// The checks refuse before anything is written; a note whose own insert
// reports 0 (its box shown) ends the insert quietly with no invoice.
TEST_F(FacturaDirectaSalidaTest, ARefusedInsertWritesNothing) {
    Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_) VALUES (3, 1, 21)");
    struct Caso {
        const char *nombre;
        std::function<std::unique_ptr<TFacturaDirectaSalida>()> crear;
        std::function<void(TFacturaDirectaSalida &)> cambio;
        std::string error;  // empty: no exception, result 0
    };
    const auto directa = [] { return std::make_unique<TFacturaDirectaSalida>(); };
    const auto rectificativa = [] { return std::make_unique<TFacturaDirectaSalidaRectificativa>(); };
    const auto rectifica = [](int numero) {
        return [numero](TFacturaDirectaSalida &d) {
            auto f = std::make_unique<TFacturaSalidaAlmacen>();
            f->Serie->SetSerie(3);
            f->SetNumero(numero);
            static_cast<TFacturaDirectaSalidaRectificativa &>(d).Rectificativa()->Rectificada = std::move(f);
        };
    };
    const Caso casos[] = {
        {"series", directa, [](TFacturaDirectaSalida &d) { d.Albaran->Serie->SetSerie(8); },
         "¡La serie indicada no existe!"},
        {"customer", directa, [](TFacturaDirectaSalida &d) { d.Albaran->Cliente.SetCodigo(99); },
         "¡El cliente indicado no existe!"},
        {"warehouse", directa, [](TFacturaDirectaSalida &d) { d.Albaran->Almacen->SetCodigo("ZZ"); },
         "¡El almacén indicado no existe!"},
        {"no rectified invoice", rectificativa, [](TFacturaDirectaSalida &) {}, "¡La factura a rectificar no existe!"},
        {"a rectified invoice not stored", rectificativa, rectifica(2), "¡La factura a rectificar no existe!"},
        {"the note's own insert fails", directa, [](TFacturaDirectaSalida &d) { d.Albaran->FormaPago->SetCodigo(7); },
         ""},
    };
    const std::string antes = Escrito();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        std::unique_ptr<TFacturaDirectaSalida> d = c.crear();
        Nueva(*d);
        c.cambio(*d);
        messages_.clear();
        if (c.error.empty()) {
            EXPECT_EQ(d->Guardar(*s_), 0);
            ASSERT_EQ(messages_.messages().size(), 1u);  // the note's own box
        } else {
            try {
                d->Guardar(*s_);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error &e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
            EXPECT_TRUE(messages_.empty());
        }
        EXPECT_EQ(Escrito(), antes);
        EXPECT_TRUE(d->GetNuevo());
    }
}

// A rectifying direct invoice of a stored invoice is saved with the
// rectified invoice's key.
TEST_F(FacturaDirectaSalidaTest, ARectifyingDirectInvoiceStoresTheRectifiedKey) {
    Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_) VALUES (3, 1, 21)");
    TFacturaDirectaSalidaRectificativa d;
    Nueva(d);
    d.Rectificativa()->Rectificada = std::make_unique<TFacturaSalidaAlmacen>();
    d.Rectificativa()->Rectificada->Serie->SetSerie(3);
    d.Rectificativa()->Rectificada->SetNumero(1);
    EXPECT_EQ(d.Guardar(*s_), 1);
    EXPECT_EQ(d.GetNumero(), 5);
    EXPECT_EQ(Factura("SERIEFRA_RECTIFICADA_", 5).toInt(), 3);
    EXPECT_EQ(Factura("NUMFRA_RECTIFICADA_", 5).toInt(), 1);
    EXPECT_EQ(Factura("FDIRECTA", 5).toInt(), 1);
    EXPECT_EQ(Stock(), 97);
}

// A direct invoice read back and saved updates the note it was read from:
// still one note and one invoice, the goods taken out once (a caller that
// changes quantities puts the note's goods back first), the lines and the
// invoice as changed, the invoice's date, discount and due dates kept.
TEST_F(FacturaDirectaSalidaTest, SavingAnInvoiceReadBackUpdatesItsNote) {
    struct Caso {
        const char *nombre;
        std::function<void(TFacturaDirectaSalida &)> cambio;
        double precio, cantidad, total, stock;
    };
    const Caso casos[] = {
        {"a price changed", [](TFacturaDirectaSalida &d) { d.Albaran->Lineas[0]->SetPrecio(12); }, 12, 3, 32.4, 97},
        {"a quantity changed with the goods put back first",
         [this](TFacturaDirectaSalida &d) {
             d.Albaran->DeshacerStock(*s_);
             d.Albaran->Lineas[0]->SetCantidad(5);
         },
         10, 5, 45, 95},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Vaciar();
        const int numero = Insertada();
        const std::string cartera = Cartera(numero);
        auto d = Leida(numero);
        ASSERT_EQ(d->Albaran->Lineas.size(), 1u);
        c.cambio(*d);
        EXPECT_EQ(d->Guardar(*s_), 1);

        EXPECT_EQ(Contar("SALIDAALMACEN"), 1);
        EXPECT_EQ(Contar("FACTURA"), 1);
        EXPECT_EQ(Stock(), c.stock);
        EXPECT_EQ(Contar("LINEASALIDA"), 1);
        EXPECT_EQ(Contar("LINEASALIDA", "PRECIO=" + std::to_string(c.precio) +
                                            " AND CANTIDAD=" + std::to_string(c.cantidad)),
                  1);
        EXPECT_EQ(Contar("SALIDAALMACEN", "STOCK='S' AND FACTURADO='S' AND NUMEROFAC_=" + std::to_string(numero)),
                  1);
        EXPECT_NEAR(Factura("IMPORTETOTAL", numero).toDouble(), c.total, 1e-9);  // less 10 %
        EXPECT_EQ(Factura("CAST(CAST(FECHACIERRE AS DATE) AS VARCHAR(10))", numero).toString(), "2026-04-10");
        EXPECT_EQ(Factura("PORDTO", numero).toDouble(), 10);
        EXPECT_EQ(Factura("FDIRECTA", numero).toInt(), 1);
        EXPECT_EQ(Cartera(numero), cartera);
        EXPECT_FALSE(d->GetNuevo());
    }
}

// The note's stock flag as other programs store it: set ('S'), the goods
// are out, so the invoice saved unchanged moves nothing and keeps the flag
// as stored, and its delete puts the goods back once; not set ('s', 'N',
// 'n', NULL), the save takes them out and its delete puts them back.
TEST_F(FacturaDirectaSalidaTest, TheNotesStockFlagIsSetOnlyByAnUpperCaseS) {
    for (const testsupport::MarcaGuardada &m : testsupport::MarcasGuardadas()) {
        SCOPED_TRACE(m.literal);
        Vaciar();
        const int numero = Insertada();
        Exec(std::string("UPDATE SALIDAALMACEN SET STOCK = ") + m.literal);
        // Not set: the goods were never taken out.
        if (!m.si) Exec("UPDATE ARTALMACEN SET STOCK = 100");

        EXPECT_EQ(Leida(numero)->Guardar(*s_), 1);
        EXPECT_EQ(Stock(), 97);
        EXPECT_EQ(Scalar("SELECT STOCK FROM SALIDAALMACEN").toString(), m.si ? m.texto : "S");

        EXPECT_EQ(Leida(numero)->Eliminar(*s_), 1);
        EXPECT_EQ(Contar("SALIDAALMACEN"), 0);
        EXPECT_EQ(Stock(), 100);
    }
}

// An update writes the due dates again with the balance they move: after
// one and after two updates, whether the invoice was read back (it holds
// none) or still holds those it was inserted with, the receivables and the
// customer's balance are those the insert left.
TEST_F(FacturaDirectaSalidaTest, UpdatesKeepTheReceivablesAndTheBalance) {
    TFacturaDirectaSalida insertada;
    Nueva(insertada);
    ASSERT_EQ(insertada.Guardar(*s_), 1);
    const int numero = insertada.GetNumero();
    const std::string cartera = Cartera(numero);
    ASSERT_NE(cartera.find("2 10.8 21 N; "), std::string::npos) << cartera;
    ASSERT_NE(cartera.find("DEBE=27 "), std::string::npos) << cartera;

    auto leida = Leida(numero);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(leida->Guardar(*s_), 1);
        EXPECT_EQ(Cartera(numero), cartera);
        EXPECT_EQ(insertada.Guardar(*s_), 1);
        EXPECT_EQ(Cartera(numero), cartera);
    }
}

// A note whose save fails (its warehouse deleted meanwhile) stops the
// update with 0: the invoice and its due dates stay as stored.
TEST_F(FacturaDirectaSalidaTest, AnUpdateWhoseNoteFailsLeavesTheInvoice) {
    const int numero = Insertada();
    auto d = Leida(numero);
    Exec("DELETE FROM ALMACEN WHERE ALMACEN_='A1'");
    const std::string antes = Escrito() + Cartera(numero) + Factura("IMPORTETOTAL", numero).toString();
    d->Albaran->Lineas[0]->SetPrecio(12);
    messages_.clear();
    EXPECT_EQ(d->Guardar(*s_), 0);
    EXPECT_EQ(messages_.messages().size(), 1u);  // the note's own box
    EXPECT_EQ(Escrito() + Cartera(numero) + Factura("IMPORTETOTAL", numero).toString(), antes);
}

// Another object deleted the invoice and kept its note: saving the direct
// invoice read before gives 0 and writes nothing (no receivable comes back
// and the customer owes nothing again; the note, its lines and stock stay),
// whichever way it is saved, and a second save changes nothing more.
TEST_F(FacturaDirectaSalidaTest, SavingAnInvoiceDeletedMeanwhileWritesNothing) {
    // The object that inserted it (still holding its due dates) and one
    // that read it back.
    TFacturaDirectaSalida insertada;
    Nueva(insertada);
    ASSERT_EQ(insertada.Guardar(*s_), 1);
    const int numero = insertada.GetNumero();
    auto leida = Leida(numero);
    {
        TFacturaSalidaAlmacen otra;
        otra.Serie->SetSerie(3);
        otra.SetNumero(numero);
        ASSERT_EQ(otra.Consultar(*q_), 1);
        ASSERT_EQ(otra.Eliminar(*s_), 1);  // its note kept (the question answered No)
    }
    const auto filas = [&] {
        return Escrito() + Cartera(numero) + Scalar("SELECT LIST(PRECIO) FROM LINEASALIDA").toString() + "|" +
               Scalar("SELECT LIST(COALESCE(NUMEROFAC_, 0)) FROM SALIDAALMACEN").toString();
    };
    const std::string antes = filas();
    for (TFacturaDirectaSalida *d : {&insertada, leida.get()}) {
        SCOPED_TRACE(d == &insertada ? "inserted" : "read back");
        d->Albaran->Lineas[0]->SetPrecio(12);
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            EXPECT_EQ(d->Guardar(*s_), 0);
            EXPECT_EQ(filas(), antes);
            EXPECT_EQ(d->ActualizarConAlbaran(*s_, *q_), 0);
            EXPECT_EQ(filas(), antes);
        }
    }
}

// While a due date is collected (with its collection movement) or remitted,
// the update would rebuild the due dates and lose that: it is refused with
// a warning and nothing changes, however often it is tried.
TEST_F(FacturaDirectaSalidaTest, AnUpdateIsRefusedWhileADueDateIsSettled) {
    struct Caso {
        const char *nombre;
        std::vector<std::string> cambios;
    };
    const Caso casos[] = {
        {"collected",
         {"UPDATE VENCIMIENTOCOBRO SET COBRADO='S' WHERE NUMERO=1",
          "INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER) SELECT VENCIMIENTO_, 2, 'C', 16.2 FROM "
          "VENCIMIENTOCOBRO WHERE NUMERO=1"}},
        {"remitted",
         {"UPDATE VENCIMIENTO SET REMESADO='S' WHERE VENCIMIENTO_ IN (SELECT VENCIMIENTO_ FROM VENCIMIENTOCOBRO WHERE "
          "NUMERO=2)"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int numero = Insertada();
        for (const std::string &cambio : c.cambios) Exec(cambio);
        auto d = Leida(numero);
        const auto filas = [&] {
            return Escrito() + Cartera(numero) + Scalar("SELECT LIST(PRECIO) FROM LINEASALIDA").toString() + "|" +
                   Scalar("SELECT COUNT(*) FROM MOVIMIENTOCARTERA").toString() + "|" +
                   Scalar("SELECT LIST(REMESADO) FROM VENCIMIENTO").toString() + "|" +
                   Factura("IMPORTETOTAL", numero).toString();
        };
        const std::string antes = filas();
        d->Albaran->Lineas[0]->SetPrecio(12);
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            messages_.clear();
            EXPECT_EQ(d->Guardar(*s_), 0);
            ASSERT_EQ(messages_.messages().size(), 1u);
            EXPECT_NE(messages_.last().message.find("No se puede modificar la factura"), std::string::npos);
            EXPECT_EQ(messages_.last().caption, "Modificar factura");
            EXPECT_EQ(filas(), antes);
        }
        Vaciar();
    }
}

// A direct invoice read back by a fresh object and saved unchanged leaves
// every row as it was: the note's header as other terminals completed it
// (shipping method, delivery person, carrier, driver, plate, remarks,
// terminal), its lines with the references of the order lines they served,
// and the invoice's due dates with a partial collection of the first and its
// first movement booked, with the customer's balance.
TEST_F(FacturaDirectaSalidaTest, ReadBackAndSavedUnchangedEveryRowStaysAsItWas) {
    Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V1', 'Ana')");
    Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION) VALUES ('FE1', 'Mensajero')");
    const int numero = Insertada();
    Exec("UPDATE SALIDAALMACEN SET FORMAENVIO_='FE1', REPARTIDOR='V1', NOMREPARTIDOR='Ana', TRANSPORTISTA='Duero', "
         "CONDUCTOR='Luis', MATRICULA='1234ABC', OBSERVACIONES='Frágil', ID_TERMINAL='T2'");
    Exec("INSERT INTO REFERENCIASSALIDA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, NUM_LIN, "
         "ES, ES_REF) SELECT 9, 3, 5, 0, TIPO_, SERIE_, NUMERO_, NUM_LIN, 'S', 'S' FROM LINEASALIDA");
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, FECHA, CONCEPTO, HABER) SELECT VENCIMIENTO_, 2, "
         "'C', '2026-05-02', 'Cobro parcial', 5 FROM VENCIMIENTOCOBRO WHERE NUMERO=1");
    Exec("UPDATE MOVIMIENTOCARTERA SET CONTABILIZADO='S' WHERE NUMERO=1");
    Exec("UPDATE CLIENTE SET HABER=HABER+5, SALDO=SALDO-5");
    const auto foto = [this] { return testsupport::TomarInstantanea(*tr_); };
    const testsupport::Instantanea antes = foto();

    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        auto d = Leida(numero);
        EXPECT_EQ(d->Guardar(*s_), 1);
        EXPECT_TRUE(messages_.empty()) << messages_.last().message;
        const std::string cambios = testsupport::Diferencias(antes, foto());
        EXPECT_TRUE(cambios.empty()) << cambios;
    }
}

// Due dates the caller gives replace the stored ones, but not once one of
// them was collected in part: the collection would go with them. Refused
// with the invoice's warning, nothing written.
TEST_F(FacturaDirectaSalidaTest, DueDatesGivenDoNotReplaceOnesCollectedInPart) {
    TFacturaDirectaSalida d;
    Nueva(d);
    ASSERT_EQ(d.Guardar(*s_), 1);
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, FECHA, CONCEPTO, HABER) SELECT VENCIMIENTO_, 2, "
         "'C', '2026-05-02', 'Cobro parcial', 5 FROM VENCIMIENTOCOBRO WHERE NUMERO=1");
    const testsupport::Instantanea antes = testsupport::TomarInstantanea(*tr_);
    messages_.clear();
    EXPECT_EQ(d.Guardar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_NE(messages_.last().message.find("No se puede modificar la factura"), std::string::npos);
    const std::string cambios = testsupport::Diferencias(antes, testsupport::TomarInstantanea(*tr_));
    EXPECT_TRUE(cambios.empty()) << cambios;
}

// A delete is refused, with the invoice's warning and nothing changed,
// while a due date is collected or remitted (an upper-case "S"); otherwise
// the note's goods come back and the note, the invoice and its due dates go.
TEST_F(FacturaDirectaSalidaTest, DeleteIsRefusedFirstWhileADueDateIsSettled) {
    struct Caso {
        const char *nombre;
        std::string cambio;  // empty: as inserted
        bool rechazada;
    };
    const Caso casos[] = {
        {"collected", "UPDATE VENCIMIENTOCOBRO SET COBRADO='S' WHERE NUMERO=1", true},
        {"collected in lower case, which is not collected", "UPDATE VENCIMIENTOCOBRO SET COBRADO='s' WHERE NUMERO=1",
         false},
        {"remitted",
         "UPDATE VENCIMIENTO SET REMESADO='S' WHERE VENCIMIENTO_ IN (SELECT VENCIMIENTO_ FROM VENCIMIENTOCOBRO WHERE "
         "NUMERO=2)",
         true},
        {"remitted in lower case, which is not remitted",
         "UPDATE VENCIMIENTO SET REMESADO='s' WHERE VENCIMIENTO_ IN (SELECT VENCIMIENTO_ FROM VENCIMIENTOCOBRO WHERE "
         "NUMERO=2)",
         false},
        {"accepted", "", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int numero = Insertada();
        if (!c.cambio.empty()) Exec(c.cambio);
        auto d = Leida(numero);
        const std::string antes = Escrito() + Cartera(numero);
        messages_.clear();
        const int r = d->Eliminar(*s_);
        if (c.rechazada) {
            EXPECT_EQ(r, 0);
            ASSERT_EQ(messages_.messages().size(), 1u);
            EXPECT_NE(messages_.last().message.find("No se puede eliminar la factura"), std::string::npos);
            EXPECT_EQ(Escrito() + Cartera(numero), antes);
            // The settled invoice goes for the next case.
            Vaciar();
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(Contar("SALIDAALMACEN"), 0);
            EXPECT_EQ(Contar("LINEASALIDA"), 0);
            EXPECT_EQ(Contar("FACTURA"), 0);
            EXPECT_EQ(Contar("VENCIMIENTO"), 0);
            EXPECT_EQ(Stock(), 100);
            EXPECT_EQ(Cartera(numero), "DEBE=0 HABER=0 SALDO=0 ");
        }
    }
}

// The totals rebuild the invoice from the note but keep its new flag: a
// stored invoice stays stored.
TEST_F(FacturaDirectaSalidaTest, TotalsKeepTheInvoicesNewFlag) {
    for (bool nueva : {true, false}) {
        SCOPED_TRACE(nueva);
        TFacturaDirectaSalida d;
        Nueva(d, 2);
        d.Factura->SetNuevo(nueva);
        d.CalcularTotales(*q_);
        EXPECT_EQ(d.Factura->GetNuevo(), nueva);
        ASSERT_EQ(d.Factura->Albaranes.size(), 1u);
        EXPECT_NEAR(d.Factura->Total, 18, 1e-9);
        EXPECT_NEAR(d.Total, 18, 1e-9);
        EXPECT_NEAR(d.Albaran->Total, 18, 1e-9);
    }
}

// Saving with the note as a caller does who computed the totals first: the
// note inserted once with its goods out and the invoice inserted as it is
// numbered, then both rewritten in place.
TEST_F(FacturaDirectaSalidaTest, SavingWithTheNoteWritesEachOnce) {
    TFacturaDirectaSalida d;
    Nueva(d);
    d.Factura->SetNumero(40);
    d.CalcularTotales(*q_);
    EXPECT_EQ(d.InsertarConAlbaran(*s_, *q_), 1);
    EXPECT_EQ(d.GetNumero(), 40);
    EXPECT_FALSE(d.GetNuevo());
    EXPECT_EQ(Factura("FDIRECTA", 40).toInt(), 1);
    EXPECT_NEAR(Factura("IMPORTETOTAL", 40).toDouble(), 27, 1e-9);
    EXPECT_EQ(Stock(), 97);

    d.Albaran->Lineas[0]->SetPrecio(20);
    d.CalcularTotales(*q_);
    EXPECT_EQ(d.ActualizarConAlbaran(*s_, *q_), 1);
    EXPECT_EQ(Contar("SALIDAALMACEN"), 1);
    EXPECT_EQ(Contar("FACTURA"), 1);
    EXPECT_EQ(Contar("LINEASALIDA", "PRECIO=20"), 1);
    EXPECT_NEAR(Factura("IMPORTETOTAL", 40).toDouble(), 54, 1e-9);
    EXPECT_EQ(Factura("CAST(CAST(FECHACIERRE AS DATE) AS VARCHAR(10))", 40).toString(), "2026-04-10");
    EXPECT_EQ(Stock(), 97);

    // A note that cannot be saved stops it with 0.
    d.Albaran->Almacen->SetCodigo("ZZ");
    messages_.clear();
    EXPECT_EQ(d.ActualizarConAlbaran(*s_, *q_), 0);
    EXPECT_NEAR(Factura("IMPORTETOTAL", 40).toDouble(), 54, 1e-9);
}

// Saving with the note an invoice left with number 0: it is numbered from
// its series (the counter moved) and dated with the note, so two such
// invoices are two rows and none is stored as number 0.
TEST_F(FacturaDirectaSalidaTest, SavingWithTheNoteNumbersAnUnnumberedInvoice) {
    for (int esperado : {5, 6}) {
        SCOPED_TRACE(esperado);
        TFacturaDirectaSalida d;
        Nueva(d);
        d.CalcularTotales(*q_);
        EXPECT_EQ(d.InsertarConAlbaran(*s_, *q_), 1);
        EXPECT_EQ(d.GetNumero(), esperado);
        EXPECT_EQ(d.Factura->GetNumero(), esperado);
        EXPECT_EQ(Factura("FDIRECTA", esperado).toInt(), 1);
        EXPECT_EQ(Factura("CAST(CAST(FECHACIERRE AS DATE) AS VARCHAR(10))", esperado).toString(), "2026-04-10");
        EXPECT_EQ(Scalar("SELECT SIGUIENTEFACTURA FROM SERIE WHERE SERIE_=3").toInt(), esperado + 1);
    }
    EXPECT_EQ(Contar("FACTURA", "FACTURA_=0"), 0);
    EXPECT_EQ(Contar("FACTURA"), 2);
}

}  // namespace

namespace {

// The invoice made from the note refused after the note and its stock were
// written: nothing of either stays, the error names the invoice, and the
// direct invoice, its note and its invoice are as before, so that saved again
// they are stored once, with their stock out once.
TEST_F(FacturaDirectaSalidaTest, AnInvoiceRefusedAfterItsNoteUndoesTheNoteAndItsStockToo) {
    const auto filas = [this] {
        return std::to_string(Contar("SALIDAALMACEN")) + "/" + std::to_string(Contar("LINEASALIDA")) + "/" +
               std::to_string(Contar("FACTURA")) + "/" + std::to_string(Contar("VENCIMIENTOCOBRO"));
    };
    const std::string antes = filas();
    const double stock = Stock();
    TFacturaDirectaSalida d;
    Nueva(d);
    d.Factura->SetNumero(40);
    d.Factura->SetOpCodigo(std::string(60, 'x'));  // longer than the extension's column
    d.SetNuevo(true);
    const int nota = d.Albaran->GetNumero();
    try {
        d.Guardar(*s_);
        ADD_FAILURE() << "the save was not refused";
    } catch (const db::Error &e) {
        EXPECT_EQ(std::string(e.what()).rfind("No se ha guardado la factura 3/40: ", 0), 0u) << e.what();
        EXPECT_NE(e.code(), 0) << "the engine's codes are kept";
    }
    EXPECT_EQ(filas(), antes);
    EXPECT_EQ(Stock(), stock);
    EXPECT_TRUE(d.GetNuevo());
    EXPECT_TRUE(d.Albaran->GetNuevo());
    EXPECT_EQ(d.Albaran->GetNumero(), nota);
    EXPECT_FALSE(d.Albaran->StockActualizado);

    d.Factura->SetOpCodigo("OP1");
    EXPECT_EQ(d.Guardar(*s_), 1);
    EXPECT_EQ(Contar("SALIDAALMACEN"), 1);
    EXPECT_EQ(Contar("FACTURA", "SERIE_=3 AND FACTURA_=40"), 1);
    EXPECT_EQ(Stock(), stock - 3);
}

// Another program refuses every new invoice (its trigger raises its own
// exception).
class FacturaDirectaSalidaRechazadaTest : public FacturaDirectaSalidaTest {
protected:
    static void SetUpTestSuite() {
        FacturaDirectaSalidaTest::SetUpTestSuite();
        db_->exec("CREATE EXCEPTION FACTURA_CERRADA 'Ejercicio cerrado por la asesoría'");
        db_->exec("CREATE TRIGGER FACTURA_CERRADA FOR FACTURA BEFORE INSERT AS BEGIN EXCEPTION FACTURA_CERRADA; END");
    }
};

// The invoice's own save is refused under the number it took, which the
// refusal gives back; the user saved the new direct invoice, and reads one
// refusal naming it so, with the other program's reason and the engine's
// codes, and nothing is written.
TEST_F(FacturaDirectaSalidaRechazadaTest, ARefusalOfAnotherProgramNamesTheInvoiceOnce) {
    const std::string antes = Escrito();
    TFacturaDirectaSalida d;
    Nueva(d);
    ASSERT_EQ(d.Factura->GetNumero(), 0);
    try {
        d.Guardar(*s_);
        ADD_FAILURE() << "the save was not refused";
    } catch (const db::Error &e) {
        const std::string texto = e.what();
        EXPECT_EQ(texto.rfind("No se ha guardado la nueva factura de la serie 3: la base de datos lo ha rechazado.", 0),
                  0u)
            << texto;
        EXPECT_EQ(texto.find("No se ha guardado", 1), std::string::npos) << texto;
        EXPECT_NE(texto.find("Ejercicio cerrado por la asesoría"), std::string::npos) << texto;
        EXPECT_NE(e.code(), 0) << "the engine's codes are kept";
    }
    EXPECT_EQ(Escrito(), antes);
    EXPECT_TRUE(d.GetNuevo());
    EXPECT_EQ(d.Factura->GetNumero(), 0);
}

}  // namespace
