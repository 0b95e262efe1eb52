// Saving a goods-in document on the real engine: the header totals, the
// checks and their boxes by type, numbering, the header row, the advance
// check, a failure after the header row, the rewrite (an invoiced note's
// advances applied to its invoice kept) and the delete.
#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Iva.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "parties/FormaEnvio.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/PropuestaCompra.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/FormaPago.h"
#include "treasury/VtoAnticipoPago.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

namespace {

// Gives each test a series, a supplier, a prospect, a payment method, a shipping method and a
// warehouse that exist, plus one stored note, number 5. Tests prepare a document that would pass,
// change what they are about and compare the rows and message boxes that result. avisos_ counts
// the document's change callback, and the tests that check it reset it first.
class AlbaranCompraGuardarTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // The counter for notes stands at 5, the very number stored below, so numbering has to
        // step over a taken number; the one for orders starts at 1 with nothing in its way.
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGALBARANCOMPRA, SIGPEDIDOCOMPRA) VALUES (3, 'Compras', 5, 1)");
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P1', 'Hnos. Pérez')");
        Exec("INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE) VALUES ('PP1', 'Quizá')");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (3, 'Contado')");
        Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION) VALUES ('AGE', 'Agencia')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        // Note 5 is taken: a new note takes 6.
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_) VALUES (10, 3, 5, "
             "'P1', 'A1')");
    }

    // Fills in codes that SetUp stored, so a document passes the checks until a test spoils one of
    // them. The number is left alone: a test that means the stored note sets 5 itself.
    void Preparar(TAlbaranCompra &d) {
        d.Serie->SetSerie(3);
        d.Proveedor->SetCodigo("P1");
        d.Proveedor->SetNombre("Hnos. Pérez");
        d.Almacen->SetCodigo("A1");
        d.OnCambio = [this](void *) { ++avisos_; };
    }

    // A line of `precio` × `cantidad` with the purchase VAT and surcharge
    // percentages, the withholding percentage and the packages.
    static TLineaAlmacen &Linea(TAlbaranCompra &d, double precio, double cantidad, double iva = 0, double rec = 0,
                                double retencion = 0, int bultos = 0) {
        // The document owns the line through a unique_ptr, so the returned reference stays good
        // when more lines are added, and ends when Lineas is cleared.
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoCompra = &d;
        l->Articulo.SetCodigo("ART1");
        l->Articulo.IvaCompra->SetCodigo(1);
        l->Articulo.IvaCompra->SetIva(iva);
        l->Articulo.IvaCompra->SetRecargo(rec);
        l->SetPrecio(precio);
        l->SetCantidad(cantidad);
        l->PORRETENCION = retencion;
        l->SetBultosLin(bultos);
        d.Lineas.push_back(std::move(l));
        return *d.Lineas.back();
    }

    // Counts the headers of one type in series 3. For type 10 the count starts at 1, not 0,
    // because of the stored note 5.
    int Filas(int tipo) {
        return Scalar("SELECT COUNT(*) FROM ENTRADAALMACEN WHERE SERIE_ = 3 AND TIPO_ = " + std::to_string(tipo))
            .toInt();
    }

    int avisos_ = 0;
};

// Works out totals in memory without saving. Each case sets the tax regime, discounts or
// withholding and gives the expected header amounts; the carriage VAT type of 21 % with a 5.2 %
// surcharge is common to them all.
TEST_F(AlbaranCompraGuardarTest, TotalsFollowTheSuppliersTaxSettings) {
    struct Caso {
        const char *nombre;
        std::function<void(TAlbaranCompra &)> preparar;
        double totalBase, totalIva, totalRecargo, total;
        double ivaPortes, recPortes, retencion;
    };
    const Caso casos[] = {
        {"regime 3: surcharge on lines and carriage",
         [](TAlbaranCompra &d) {
             // Base 100 + 10 = 110, VAT 21 + 2.10 = 23.10, surcharge 5.20 + 0.52 = 5.72, which add
             // up to 138.82.
             d.Proveedor->TIPOIVA = 3;
             Linea(d, 100, 1, 21, 5.2);
             d.SetPortes(10);
         },
         110, 23.1, 5.72, 138.82, 2.1, 0.52, 0},
        {"regime 2: exempt, no carriage VAT",
         [](TAlbaranCompra &d) {
             // The same line and carriage as above, but the percentages they carry count for
             // nothing under this regime: the total is the base, 110.
             d.Proveedor->TIPOIVA = 2;
             Linea(d, 100, 1, 21, 5.2);
             d.SetPortes(10);
         },
         110, 0, 0, 110, 0, 0, 0},
        {"regime 1: no surcharge",
         [](TAlbaranCompra &d) {
             // VAT stays and the surcharge goes, on the line and on the carriage alike: 110 +
             // 23.10 = 133.10.
             d.Proveedor->TIPOIVA = 1;
             Linea(d, 100, 1, 21, 5.2);
             d.SetPortes(10);
         },
         110, 23.1, 0, 133.1, 2.1, 0, 0},
        {"regime 1 on a series with surcharge",
         [](TAlbaranCompra &d) {
             d.Proveedor->TIPOIVA = 1;
             // The series alone brings the surcharge back for a regime 1 supplier, with the same
             // 138.82 as regime 3.
             d.Serie->CONRECARGO = true;
             Linea(d, 100, 1, 21, 5.2);
             d.SetPortes(10);
         },
         110, 23.1, 5.72, 138.82, 2.1, 0.52, 0},
        {"withholding of type 1 given back to the base",
         [](TAlbaranCompra &d) {
             // 15 % of the base of 100 is 15. The total stays at 121, so the withholding is
             // reported beside it and not taken off.
             d.Proveedor->TIPORETENCION = 1;
             Linea(d, 100, 1, 21, 0, 15);
         },
         100, 21, 0, 121, 0, 0, 15},
        {"withholding of type 5 left out of the base",
         [](TAlbaranCompra &d) {
             // Here the 15 % is taken on the amount with VAT: 121 × 0.15 = 18.15, against 15 for
             // type 1.
             d.Proveedor->TIPORETENCION = 5;
             Linea(d, 100, 1, 21, 0, 15);
         },
         100, 21, 0, 121, 0, 0, 18.15},
        {"global discount and financial surcharge",
         [](TAlbaranCompra &d) {
             // The discount leaves 90; VAT is then 18.90, the withholding 13.50 and the financial
             // surcharge 2 % of 90 = 1.80. The total is 90 + 18.90 + 1.80 = 110.70.
             d.SetPorDto(10);
             d.SetPorRecFinanciero(2);
             Linea(d, 100, 1, 21, 0, 15);
         },
         90, 18.9, 0, 110.7, 0, 0, 13.5},
        // The carriage VAT is still worked out; the note just carries no VAT.
        {"Community supplier: no VAT, nothing rounded",
         [](TAlbaranCompra &d) {
             // The line still counts as 100.01, but the sum with the carriage keeps its third
             // decimal: 100.01 + 0.005 = 100.015. The carriage VAT, 0.005 × 0.21 = 0.00105, is
             // kept unrounded and stays out of the total.
             d.Proveedor->CEE = 'S';
             Linea(d, 100.006, 1, 21);
             d.SetPortes(0.005);
         },
         100.015, 0, 0, 100.015, 0.00105, 0, 0},
        {"operation 04: no VAT, nothing rounded",
         [](TAlbaranCompra &d) {
             // The operation code gives the same figures as the Community mark, with that mark
             // left unset.
             d.Proveedor->TIPOOPER = "04";
             Linea(d, 100.006, 1, 21);
             d.SetPortes(0.005);
         },
         100.015, 0, 0, 100.015, 0.00105, 0, 0},
        {"a line just above half a cent", [](TAlbaranCompra &d) { Linea(d, 10.006, 1); }, 10.01, 0, 0, 10.01, 0, 0,
         0},
        {"a line just below half a cent", [](TAlbaranCompra &d) { Linea(d, 10.004, 1); }, 10, 0, 0, 10, 0, 0, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TAlbaranCompra d;
        d.IvaPortes->SetCodigo(1);
        d.IvaPortes->SetIva(21);
        d.IvaPortes->SetRecargo(5.2);
        c.preparar(d);
        int antes = 0, despues = 0;
        // The callbacks are attached after the case has prepared the document, so what they count
        // is raised by CalcularTotales and not by the setters.
        d.OnAntesCalcular = [&](void *) { ++antes; };
        d.OnCambio = [&](void *) { ++despues; };
        d.CalcularTotales(*q_);
        // The tolerance is far below a cent on purpose: amounts such as 100.015 and 0.00105 would
        // pass a looser check even if they had been rounded.
        EXPECT_NEAR(d.TOTALBASE, c.totalBase, 1e-9);
        EXPECT_NEAR(d.TOTALIVA, c.totalIva, 1e-9);
        EXPECT_NEAR(d.TOTALRECARGO, c.totalRecargo, 1e-9);
        EXPECT_NEAR(d.Total, c.total, 1e-9);
        EXPECT_NEAR(d.IVAPORTES, c.ivaPortes, 1e-9);
        EXPECT_NEAR(d.RECPORTES, c.recPortes, 1e-9);
        EXPECT_NEAR(d.IMPRETENCION, c.retencion, 1e-9);
        EXPECT_EQ(antes, 1);
        EXPECT_EQ(despues, 1);
        // The rounding mode belongs to the thread. If the calculation left another one set, later
        // floating point work would round differently.
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    }
}

// 4 % special tax on a base of 100 with its own VAT type, under regime 3;
// packages summed from the lines, or kept when no line has any.
TEST_F(AlbaranCompraGuardarTest, SpecialTaxAndPackages) {
    TAlbaranCompra d;
    d.Proveedor->TIPOIVA = 3;
    d.PORIMPESPECIAL = 4;
    d.IvaImpEspecial->SetIva(21);
    d.IvaImpEspecial->SetRecargo(5.2);
    Linea(d, 60, 1, 0, 0, 0, 2);
    Linea(d, 40, 1, 0, 0, 0, 3);
    d.CalcularTotales(*q_);
    // The tax is 4 % of 60 + 40 = 4, its VAT 4 × 0.21 = 0.84 and its surcharge 4 × 0.052 = 0.208.
    // The lines carry no VAT of their own, so the total is 100 + 4 + 0.84 + 0.208 = 105.048.
    EXPECT_NEAR(d.TOTALIMPESPECIAL, 4, 1e-9);
    EXPECT_NEAR(d.IMPIVAIMPESPECIAL, 0.84, 1e-9);
    EXPECT_NEAR(d.RECIMPESPECIAL, 0.208, 1e-9);
    EXPECT_NEAR(d.Total, 105.048, 1e-9);
    // The packages are 2 + 3 from the lines. The second line gets 1 as its number because the
    // count starts at 0.
    EXPECT_EQ(d.NUMBULTOS, 5);
    EXPECT_EQ(d.Lineas[1]->NUM_LIN_ART, 1);

    TAlbaranCompra sinBultos;
    sinBultos.SetNumBultos(7);
    sinBultos.Almacen->SetCodigo("A1");
    Linea(sinBultos, 10, 1);
    sinBultos.CalcularTotales(*q_);
    EXPECT_EQ(sinBultos.NUMBULTOS, 7);
    // The line was added without a warehouse; working out the totals gives it the document's.
    EXPECT_EQ(sinBultos.Lineas[0]->Almacen->GetCodigo(), "A1");
}

// Each case spoils one field of a valid document and names the box it must raise, whose title part
// changes with the document type. A refusal has to leave no row behind and the document still new;
// a save adds one row and clears that mark.
TEST_F(AlbaranCompraGuardarTest, EachCheckRefusesWithItsBoxByType) {
    struct Caso {
        const char *nombre;
        int tipo;
        bool comprobarProveedor;
        std::function<void(TAlbaranCompra &)> cambio;
        std::string mensaje;  // empty: written
    };
    // Orders and quotes each have a prospect of their own, with no common member in the base
    // class. The reference cast at the end throws for a plain note, so this serves types 9 and 8
    // only.
    auto posibleDe = [](TAlbaranCompra &d) -> TPosibleProveedor & {
        if (auto *p = dynamic_cast<TPedidoCompra *>(&d)) return *p->PosibleProveedor;
        return *dynamic_cast<TPropuestaCompra &>(d).PosibleProveedor;
    };
    // The supplier flag is tried both ways. For an order, a blank supplier code counts as nobody,
    // and naming a prospect is enough to satisfy the check.
    const Caso casos[] = {
        {"series", 10, true, [](TAlbaranCompra &d) { d.Serie->SetSerie(8); },
         "Save - Albarán de Compra: \n\n¡La serie indicada no existe!"},
        {"payment method", 10, true, [](TAlbaranCompra &d) { d.FormaPago->SetCodigo(7); },
         "Save - Albarán de Compra: \n\n¡La forma de pago indicada no existe!"},
        {"unknown supplier", 10, true, [](TAlbaranCompra &d) { d.Proveedor->SetCodigo("ZZ"); },
         "Save - Albarán de Compra: \n\n¡El proveedor indicado no existe!"},
        {"unknown supplier, check off", 10, false, [](TAlbaranCompra &d) { d.Proveedor->SetCodigo("ZZ"); }, ""},
        {"unknown supplier, validations skipped", 10, true,
         [](TAlbaranCompra &d) {
             d.Proveedor->SetCodigo("ZZ");
             // Skipping validations lets the unknown supplier through even though the caller asked
             // for the supplier check.
             d.SinValidaciones = true;
         },
         ""},
        {"warehouse", 10, true, [](TAlbaranCompra &d) { d.Almacen->SetCodigo("ZZ"); },
         "Save - Albarán de Compra: \n\n¡El almacén indicado no existe!"},
        {"order without anyone", 9, true, [](TAlbaranCompra &d) { d.Proveedor->SetCodigo(" "); },
         "Save - Pedido de Compra: \n\n¡Indique un proveedor/posible proveedor!"},
        {"order without anyone, check off", 9, false, [](TAlbaranCompra &d) { d.Proveedor->SetCodigo(""); }, ""},
        {"order with an unknown supplier", 9, true, [](TAlbaranCompra &d) { d.Proveedor->SetCodigo("ZZ"); },
         "Save - Pedido de Compra: \n\n¡El proveedor indicado no existe!"},
        {"order for a prospect", 9, true,
         [&](TAlbaranCompra &d) {
             d.Proveedor->SetCodigo("");
             posibleDe(d).SetCodigo("PP1");
         },
         ""},
        {"quote for an unknown prospect, check off", 8, false,
         [&](TAlbaranCompra &d) {
             // The flag is off here and the save is still refused: it silences the check on the
             // supplier, not the one on a prospect that has been named.
             d.Proveedor->SetCodigo("");
             posibleDe(d).SetCodigo("PP9");
         },
         "Save - Presupuesto de Compra: \n\n¡El posible proveedor indicado no existe!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        std::unique_ptr<TAlbaranCompra> d;
        if (c.tipo == 9)
            d = std::make_unique<TPedidoCompra>();
        else if (c.tipo == 8)
            d = std::make_unique<TPropuestaCompra>();
        else
            d = std::make_unique<TAlbaranCompra>();
        Preparar(*d);
        c.cambio(*d);
        messages_.clear();
        avisos_ = 0;
        // Documents saved by earlier cases stay in the table, so the count is taken afresh and
        // compared by difference.
        const int antes = Filas(c.tipo);
        // The note's own save, whatever the document type: orders and quotes add their own steps to it.
        const int r = d->TAlbaranCompra::InsertarDocumento(*s_, c.comprobarProveedor);
        // The change callback comes once per attempt, for a refusal as well as for a save.
        EXPECT_EQ(avisos_, 1);
        if (c.mensaje.empty()) {
            EXPECT_EQ(r, 1);
            EXPECT_TRUE(messages_.messages().empty());
            EXPECT_EQ(Filas(c.tipo), antes + 1);
            EXPECT_FALSE(d->GetNuevo());
        } else {
            EXPECT_EQ(r, 0);
            ASSERT_EQ(messages_.messages().size(), 1u);
            EXPECT_EQ(messages_.last().message, c.mensaje);
            EXPECT_EQ(Filas(c.tipo), antes);
            EXPECT_TRUE(d->GetNuevo());
        }
    }
}

// Checks the number given to the document together with the series counter it leaves behind, since
// a wrong counter would show only at the next save.
TEST_F(AlbaranCompraGuardarTest, NumberingByTypeAndAPresetNumberKept) {
    struct Caso {
        const char *nombre;
        int tipo;
        int numero;
        int esperado;
        const char *contador;
        int contadorEsperado;
    };
    // A note finds 5 taken, gets 6 and leaves the counter at 7. An order takes 1 and leaves 2. A
    // number set beforehand, 40, is kept and the counter does not move. A quote is stored with
    // number 0, its counter untouched.
    const Caso casos[] = {
        {"note", 10, 0, 6, "SIGALBARANCOMPRA", 7},
        {"order", 9, 0, 1, "SIGPEDIDOCOMPRA", 2},
        {"note with its number", 10, 40, 40, "SIGALBARANCOMPRA", 5},
        {"quote", 8, 0, 0, "SIGPRESUPUESTOCOMPRA", 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // All three counters go back to their start, so that a case does not depend on the ones
        // before it.
        Exec("UPDATE SERIE SET SIGALBARANCOMPRA = 5, SIGPEDIDOCOMPRA = 1, SIGPRESUPUESTOCOMPRA = 1 WHERE SERIE_ = 3");
        std::unique_ptr<TAlbaranCompra> d;
        if (c.tipo == 9)
            d = std::make_unique<TPedidoCompra>();
        else if (c.tipo == 8)
            d = std::make_unique<TPropuestaCompra>();
        else
            d = std::make_unique<TAlbaranCompra>();
        Preparar(*d);
        d->SetNumero(c.numero);
        ASSERT_EQ(d->TAlbaranCompra::Insertar(*s_), 1);
        EXPECT_EQ(d->GetNumero(), c.esperado);
        EXPECT_EQ(Scalar(std::string("SELECT ") + c.contador + " FROM SERIE WHERE SERIE_ = 3").toInt(),
                  c.contadorEsperado);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ENTRADAALMACEN WHERE SERIE_ = 3 AND TIPO_ = " +
                         std::to_string(c.tipo) + " AND NUMEROENTRADA_ = " + std::to_string(c.esperado))
                      .toInt(),
                  1);
        // Removes what the case stored but spares note 5, which later notes must still find in
        // their way.
        Exec("DELETE FROM ENTRADAALMACEN WHERE NOT (TIPO_ = 10 AND NUMEROENTRADA_ = 5)");
    }
}

// Every column of the insert, then every column the rewrite changes.
TEST_F(AlbaranCompraGuardarTest, EveryColumnIsWrittenAndRewritten) {
    // Two VAT types with different codes, one for the carriage and one for the special tax, so
    // that a mix-up of the two columns would show.
    Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (1, 21, 5.2)");
    Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 10, 1.4)");
    TAlbaranCompra d;
    Preparar(d);
    d.Proveedor->SetNombre("Nombre del proveedor");
    // A decoy: the column must take the name held by the supplier object, not this field.
    d.SetNomProveedor("no es este");
    d.Vendedor->SetVendedor("V1");
    d.Vendedor->SetNombre("Ana");
    d.FormaPago->SetCodigo(3);
    d.FormaEnvio->FORMAENVIO_ = "AGE";
    d.IvaPortes->SetCodigo(1);
    d.IvaImpEspecial->SetCodigo(2);
    d.SetFecha(db::DateTime::fromParts(2026, 3, 14));
    d.REFERENCIA = "R-9";
    d.SetObservaciones("Frágil");
    d.SetFinalizado(true);
    d.SetFacturado(true);
    d.SetStockActualizado(true);
    d.SetNumBultos(4);
    d.SetPorDto(5);
    d.SetPortes(3);
    d.PORIMPESPECIAL = 1.5;
    // Each amount is a different figure, so a value written to its neighbour's column is caught.
    // BASE2 is left unset and must be stored as 0.
    d.BASE1 = 11;
    d.IVA2 = 12;
    d.RECARGO3 = 13;
    d.BASEEXENTA = 14;
    d.SetAnticipo(2);
    d.SetAnticipoTotal(2);
    // The line is worth 40, yet 50 is what must be stored: the insert writes the amounts in memory
    // and does not work them out again. With an advance of 2 against 50 the note is not paid,
    // hence the N in PAGADO.
    d.SetTotal(50);
    Linea(d, 20, 2, 21);
    ASSERT_EQ(d.Insertar(*s_), 1);

    q_->sql().setText("SELECT * FROM ENTRADAALMACEN WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROENTRADA_ = 6");
    q_->open();
    ASSERT_FALSE(q_->eof());
    EXPECT_EQ(q_->field("PROVEEDOR_").asString(), "P1");
    EXPECT_EQ(q_->field("NOMPROVEEDOR").asString(), "Nombre del proveedor");
    EXPECT_EQ(q_->field("ALMACEN_").asString(), "A1");
    EXPECT_EQ(q_->field("VENDEDOR_").asString(), "V1");
    EXPECT_EQ(q_->field("NOMVENDEDOR").asString(), "Ana");
    // Compares whole days, leaving the time of day out.
    EXPECT_EQ(q_->field("FECHA").asDateTime().days(), db::DateTime::fromParts(2026, 3, 14).days());
    EXPECT_EQ(q_->field("NUMLINEAS").asInteger(), 1);
    EXPECT_EQ(q_->field("REFERENCIA").asString(), "R-9");
    EXPECT_EQ(q_->field("OBSERVACIONES").asString(), "Frágil");
    EXPECT_EQ(q_->field("FINALIZADO").asString(), "S");
    EXPECT_EQ(q_->field("FACTURADO").asString(), "S");
    EXPECT_EQ(q_->field("STOCK").asString(), "S");
    EXPECT_EQ(q_->field("PAGADO").asString(), "N");
    EXPECT_EQ(q_->field("NUMBULTOS").asInteger(), 4);
    EXPECT_EQ(q_->field("FORMAPAGO_").asInteger(), 3);
    EXPECT_EQ(q_->field("FORMAENVIO_").asString(), "AGE");
    EXPECT_EQ(q_->field("CODIVAPORTES").asInteger(), 1);
    EXPECT_EQ(q_->field("PORIVAIMPESPECIAL").asInteger(), 2);
    // A new note starts with nothing served or ordered, and the columns checked after these must
    // be NULL rather than empty text or zero.
    EXPECT_EQ(q_->field("SERVIDO").asInteger(), 0);
    EXPECT_EQ(q_->field("PEDIDO").asInteger(), 0);
    EXPECT_TRUE(q_->field("CCARTANTICIPO").isNull());
    EXPECT_TRUE(q_->field("EA_FIRMA").isNull());
    EXPECT_TRUE(q_->field("EA_FECHAFIRMA").isNull());
    const std::pair<const char *, double> importes[] = {
        {"PORDTO", 5},          {"PORTES", 3},         {"PORIMPESPECIAL", 1.5}, {"BASE1", 11},
        {"IVA2", 12},           {"RECARGO3", 13},      {"BASEEXENTA", 14},      {"ANTICIPO", 2},
        {"ANTICIPOTOTAL", 2},   {"TOTAL", 50},         {"PORRETENCION", 0},     {"BASE2", 0}};
    for (const auto &[columna, valor] : importes) EXPECT_DOUBLE_EQ(q_->field(columna).asFloat(), valor) << columna;
    q_->close();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEAENTRADA WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMERO_ = 6").toInt(), 1);

    // The rewrite: masters and amounts change, NULL rules apply, FACTURADO
    // and the served state stay as stored.
    Exec("UPDATE ENTRADAALMACEN SET SERVIDO = 2 WHERE TIPO_ = 10 AND NUMEROENTRADA_ = 6");
    // An empty code, or a 0 for the payment method, must reach the table as NULL.
    d.Vendedor->SetVendedor("");
    d.FormaPago->SetCodigo(0);
    d.FormaEnvio->FORMAENVIO_ = "";
    // Memory now says not invoiced while the row says S. The rewrite must not carry this over.
    d.SetFacturado(false);
    d.SetPortes(8);
    d.REFERENCIA = "R-10";
    // With the lines gone from memory, the rewrite has to delete the stored one and bring
    // NUMLINEAS down to 0.
    d.Lineas.clear();
    d.SetModificado(true);
    messages_.clear();
    ASSERT_EQ(d.Actualizar(*s_), 1);
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_FALSE(d.GetModificado());
    q_->sql().setText("SELECT * FROM ENTRADAALMACEN WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROENTRADA_ = 6");
    q_->open();
    EXPECT_TRUE(q_->field("VENDEDOR_").isNull());
    EXPECT_TRUE(q_->field("FORMAPAGO_").isNull());
    EXPECT_TRUE(q_->field("FORMAENVIO_").isNull());
    EXPECT_EQ(q_->field("FACTURADO").asString(), "S");
    // The 2 was written straight to the table and the object knows nothing of it, so finding it
    // here shows that the rewrite leaves the column alone.
    EXPECT_EQ(q_->field("SERVIDO").asInteger(), 2);
    EXPECT_DOUBLE_EQ(q_->field("PORTES").asFloat(), 8);
    EXPECT_EQ(q_->field("REFERENCIA").asString(), "R-10");
    EXPECT_EQ(q_->field("NUMLINEAS").asInteger(), 0);
    q_->close();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEAENTRADA WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMERO_ = 6").toInt(), 0);
}

// Advance against total, both as absolute values rounded to cents, on the
// insert and on the rewrite.
TEST_F(AlbaranCompraGuardarTest, TheAdvanceMayNotExceedTheTotal) {
    struct Caso {
        const char *nombre;
        double anticipo, total;
        bool guardado;
    };
    // An advance equal to the total is allowed and marks the note as paid. 100.01 against 100 is
    // refused by one cent. For -50 against 30 the sizes count: 50 is more than 30, although -50 as
    // a signed number would have passed.
    const Caso casos[] = {
        {"equal: saved and paid", 100, 100, true},
        {"a cent above", 100.01, 100, false},
        {"negative, compared by its size", -50, 30, false},
    };
    for (bool actualizar : {false, true}) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + (actualizar ? " (update)" : " (insert)"));
            TAlbaranCompra d;
            Preparar(d);
            // The update works on stored note 5; with 0 the insert takes the next free number.
            d.SetNumero(actualizar ? 5 : 0);
            d.SetAnticipoTotal(c.anticipo);
            d.SetTotal(c.total);
            messages_.clear();
            const int r = actualizar ? d.Actualizar(*s_) : d.Insertar(*s_);
            if (c.guardado) {
                EXPECT_EQ(r, 1);
                EXPECT_TRUE(d.GetCobrado());
                EXPECT_TRUE(messages_.messages().empty());
                EXPECT_EQ(Scalar("SELECT PAGADO FROM ENTRADAALMACEN WHERE TIPO_ = 10 AND SERIE_ = 3 AND "
                                 "NUMEROENTRADA_ = " +
                                 std::to_string(d.GetNumero()))
                              .toString(),
                          "S");
                // Clears the inserted note, so that the count of one header expected from the
                // refusals below holds whatever ran before.
                if (!actualizar) Exec("DELETE FROM ENTRADAALMACEN WHERE NUMEROENTRADA_ <> 5");
            } else {
                EXPECT_EQ(r, 0);
                // A refused document must not be left marked as paid in memory either.
                EXPECT_FALSE(d.GetCobrado());
                ASSERT_EQ(messages_.messages().size(), 1u);
                EXPECT_EQ(messages_.last().message, "El anticipo no puede superar el total del documento");
                EXPECT_EQ(messages_.last().caption, framework::applicationTitle());
                EXPECT_EQ(Filas(10), 1);
            }
        }
    }
}

// A line that cannot be written (its article code is too long for its
// column) after the header row went in: one box, 0 for the caller, the
// callback still called.
TEST_F(AlbaranCompraGuardarTest, AFailureAfterTheHeaderGivesZero) {
    for (bool actualizar : {false, true}) {
        SCOPED_TRACE(actualizar ? "update" : "insert");
        TAlbaranCompra d;
        Preparar(d);
        if (actualizar) d.SetNumero(5);
        // The 300 characters pass the header's checks and fail when the line is written, which is
        // the moment this test is after.
        Linea(d, 1, 1).Articulo.SetCodigo(std::string(300, 'X'));
        messages_.clear();
        avisos_ = 0;
        EXPECT_EQ(actualizar ? d.Actualizar(*s_) : d.Insertar(*s_), 0);
        EXPECT_EQ(messages_.messages().size(), 1u);
        if (!actualizar) {
            EXPECT_EQ(avisos_, 1);
            // The object must still count as new after the failed insert, so the caller can
            // correct the line and insert it again.
            EXPECT_TRUE(d.GetNuevo());
        }
    }
}

// Surrounds note 5 with rows that belong to it and rows that belong to others, then deletes it and
// checks that just its own have gone.
TEST_F(AlbaranCompraGuardarTest, DeleteTakesReferencesLinesAdvancesAndHeaderAndLeavesStock) {
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART1', 'A1', 7)");
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_) VALUES (10, 3, 5, 0, 'ART1')");
    // A line of number 6 with the same type, series and article: a delete that forgot the number
    // would take it too.
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_) VALUES (10, 3, 6, 0, 'ART1')");
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('E', 10, 3, 5, 0)");
    // Held by the note, naming the note, and of another note.
    Exec("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
         "NUM_LIN, ES, ES_REF) VALUES (9, 3, 1, 0, 10, 3, 5, 0, 'E', 'E')");
    Exec("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
         "NUM_LIN, ES, ES_REF) VALUES (10, 3, 5, 0, 11, 3, 1, 0, 'E', 'E')");
    Exec("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
         "NUM_LIN, ES, ES_REF) VALUES (9, 3, 1, 0, 10, 3, 6, 0, 'E', 'E')");
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, TIPODOC_, SERIE_, NUMERODOC_, IMPORTE_REF) VALUES (1, 'E', "
         "10, 3, 5, 4)");
    TAlbaranCompra d;
    Preparar(d);
    d.SetNumero(5);
    // Even a note marked as having moved its stock leaves the 7 units as they are: undoing the
    // move is not part of the delete.
    d.SetStockActualizado(true);
    EXPECT_EQ(d.Eliminar(*s_), 1);
    EXPECT_EQ(Filas(10), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEAENTRADA WHERE NUMERO_ = 5").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEAENTRADA WHERE NUMERO_ = 6").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTST_DECLARACION").toInt(), 0);
    // Of the three rows, the one the note held and the one naming it are gone; the row of note 6
    // remains.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM REFERENCIASENTRADA").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM REFERENCIASVTO").toInt(), 0);
    EXPECT_DOUBLE_EQ(Scalar("SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'ART1'").toDouble(), 7);
}

// An invoiced note whose advance the invoice applied (the row the invoice
// writes: the note as the document, the invoice in FACTURA_REF) is rewritten:
// the advance comes back under its due date, the invoice's row stays and the
// advance's next movement still counts it as used.
TEST_F(AlbaranCompraGuardarTest, RewritingAnInvoicedNoteKeepsTheInvoicesUseOfItsAdvances) {
    // The portfolio concept that the advance below refers to by its code, 5.
    Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES (5, 'P', "
         "'Anticipo', 'D', '40700000')");
    TAlbaranCompra d;
    Preparar(d);
    d.SetNumero(5);
    d.SetFacturado(true);
    auto a = std::make_unique<TVtoAnticipoPago>();
    a->SetCodigo(900);
    a->SetFecha(db::DateTime::fromParts(2026, 6, 1));
    a->SetImporte(100);
    a->SetTipoPago("EF");
    a->SetConCartera(5);
    a->SetNumero(1);
    d.Anticipos.push_back(std::move(a));
    // Saving the advance also writes its portfolio movement number 2, the row the update below
    // marks as used.
    ASSERT_EQ(d.GuardarAnticipos(*s_), 1);
    // What the invoice's save wrote: the application and the advance's use.
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, TIPODOC_, SERIE_, NUMERODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, "
         "FACTURA_REF, IMPORTE_REF, ES) VALUES (900, 10, 3, 5, 11, 1, 0, 4, 30, 'E')");
    Exec("UPDATE MOVIMIENTOCARTERA SET USADO = 30 WHERE VENCIMIENTO_ = 900 AND NUMERO = 2");
    const std::string invoiceRow = "SELECT COUNT(*) FROM REFERENCIASVTO WHERE VENCIMIENTO_ = 900 AND FACTURA_REF = 4 "
                                   "AND TIPODOC_ = 10 AND SERIE_ = 3 AND NUMERODOC_ = 5 AND IMPORTE_REF = 30";
    db::Query leida(*tr_);
    // Reads the advances back so that the document holds them as stored, with the invoice's 30
    // already applied, before it is rewritten.
    ASSERT_GT(d.CargarAnticipos(leida), 0);
    // The advance equals the total, which the advance check accepts; a smaller total would refuse
    // the rewrite before it reached the rows under test.
    d.SetAnticipoTotal(100);
    d.SetTotal(100);

    ASSERT_EQ(d.Actualizar(*s_), 1);
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_EQ(Scalar(invoiceRow).toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VTOANTIPAGO WHERE VENCIMIENTO_ = 900 AND NUMEROENTRADA_ = 5").toInt(), 1);
    // Looks at the movements after the first and takes the largest use, so the check does not
    // depend on which number the rewritten movement gets.
    EXPECT_DOUBLE_EQ(
        Scalar("SELECT MAX(USADO) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = 900 AND NUMERO > 1").toDouble(), 30);
}

// What the insert writes, the note's own read gives back.
TEST_F(AlbaranCompraGuardarTest, AnInsertedNoteReadsBackAsItWasSaved) {
    Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (1, 21, 5.2)");
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART1', 'Artículo')");
    TAlbaranCompra d;
    Preparar(d);
    d.FormaPago->SetCodigo(3);
    d.FormaEnvio->FORMAENVIO_ = "AGE";
    d.IvaPortes->SetCodigo(1);
    d.IvaPortes->SetIva(21);
    d.REFERENCIA = "R-7";
    d.SetObservaciones("Entregar por la tarde");
    d.SetPortes(5);
    d.SetPorDto(10);
    Linea(d, 12.5, 4, 21).SetConcepto("Harina");
    Linea(d, 3, 2, 21).SetConcepto("Sal");
    db::Query totales(*tr_);
    // The totals must be worked out before the insert, which stores the header amounts as it finds
    // them. The lines come to 12.5 × 4 + 3 × 2 = 56 before the discount.
    d.CalcularTotales(totales);
    ASSERT_EQ(d.Insertar(*s_), 1);

    // A separate object given nothing but its key, so that whatever matches below was read from
    // the tables.
    TAlbaranCompra leida;
    leida.Serie->SetSerie(3);
    leida.SetNumero(d.GetNumero());
    db::Query q(*tr_);
    ASSERT_EQ(leida.Consultar(q), 1);
    EXPECT_EQ(leida.Proveedor->PROVEEDOR_, "P1");
    EXPECT_EQ(leida.Almacen->GetCodigo(), "A1");
    EXPECT_EQ(leida.FormaPago->GetCodigo(), 3);
    EXPECT_EQ(leida.FormaEnvio->FORMAENVIO_, "AGE");
    EXPECT_EQ(leida.IvaPortes->IVA_, 1);
    EXPECT_EQ(leida.REFERENCIA, "R-7");
    EXPECT_EQ(leida.OBSERVACIONES, "Entregar por la tarde");
    // Pairs each amount saved with the one read back, and the name in each tuple tells which one
    // differs.
    for (const auto &[nombre, guardado, leido] :
         {std::tuple<const char *, double, double>{"TOTALBASE", d.TOTALBASE, leida.TOTALBASE},
          {"TOTALIVA", d.TOTALIVA, leida.TOTALIVA},
          {"SUBTOTAL", d.SUBTOTAL, leida.SUBTOTAL},
          {"IMPORTEDTO", d.IMPORTEDTO, leida.IMPORTEDTO},
          {"IVAPORTES", d.IVAPORTES, leida.IVAPORTES},
          {"TOTAL", d.Total, leida.Total}})
        EXPECT_DOUBLE_EQ(leido, guardado) << nombre;
    // Stops the test here if a line is missing, before the indexed reads below. Their order
    // matters too: the lines must come back as they were added.
    ASSERT_EQ(leida.Lineas.size(), 2u);
    EXPECT_EQ(leida.Lineas[0]->CONCEPTO, "Harina");
    EXPECT_DOUBLE_EQ(leida.Lineas[0]->CANTIDAD, 4);
    EXPECT_EQ(leida.Lineas[1]->CONCEPTO, "Sal");
    EXPECT_FALSE(leida.GetNuevo());
}

}  // namespace
