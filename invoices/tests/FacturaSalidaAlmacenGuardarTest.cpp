// The sales invoice's totals from its delivery notes, its FACTURA row
// inserted and rewritten with the notes linked and released, its validated
// and e-mailed flags and its e-invoice header extension, against the engine.
#include "catalogue/Iva.h"
#include "catalogue/TipoVenta.h"
#include "framework/Serie.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "parties/Contacto.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/LineaAlmacen.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Banco.h"
#include "treasury/Caja.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/VencimientoCobro.h"

#include <cfenv>
#include <cstdint>
#include <stdexcept>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Most tests fill an invoice, call one saving method and compare stored columns as text. Guardada
// and Nota write rows by SQL, NotaEnLista writes a row and its object, and Completa fills the
// members. Enlace, Columna and Fila read back. Everything is in series 4 for invoices and series 3
// for notes, with customer 21.
class FacturaSalidaAlmacenGuardarTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (4, 'Serie cuatro')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (21, 'Cliente')");
    }
    // A stored invoice of series 4 with the flags clear, and the object
    // naming it.
    void Guardada(TFacturaSalidaAlmacen &f, int numero) {
        Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, VALIDADO, ENVIADO_EMAIL) VALUES (4, " +
             std::to_string(numero) + ", 21, 'N', 'N')");
        f.Serie->SetSerie(4);
        f.SetNumero(numero);
    }
    // A stored goods-out document of series 3, paid or not, pointing to
    // invoice 4/`factura` (0: to none).
    void Nota(int tipo, int numero, bool cobrado, int factura) {
        // Zero stands for no invoice and gives NULL columns and 'N' marks. Any other number links
        // the note as already invoiced and also finished, unlike a link made by the invoice's
        // insert, which leaves FINALIZADO at 'N'.
        const std::string f = factura ? std::to_string(factura) : "NULL";
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA, COBRADO, FACTURADO, "
             "FINALIZADO, SERIEFAC_, NUMEROFAC_, FECHAFAC) VALUES (" +
             std::to_string(tipo) + ", 3, " + std::to_string(numero) + ", 21, '2026-03-04 10:00:00', '" +
             (cobrado ? "S" : "N") + "', '" + (factura ? "S" : "N") + "', '" + (factura ? "S" : "N") + "', " +
             (factura ? "4" : "NULL") + ", " + f + ", " + (factura ? "'2026-03-05'" : "NULL") + ")");
    }
    // The note's invoice columns, "|"-joined.
    std::string Enlace(int tipo, int numero) {
        const std::string donde = " FROM SALIDAALMACEN WHERE SERIE_=3 AND TIPO_=" + std::to_string(tipo) +
                                  " AND NUMEROSALIDA_=" + std::to_string(numero);
        std::string r;
        // This order is the one the expected strings are written in, so a column added here must
        // be added to each of them.
        for (const char *c : {"SERIEFAC_", "NUMEROFAC_", "FECHAFAC", "FACTURADO", "FINALIZADO", "COBRADO", "FECHA"}) {
            const db::Value v = Scalar(std::string("SELECT ") + c + donde);
            r += (r.empty() ? "" : "|") + (v.isNull() ? std::string("NULL") : v.toString());
        }
        return r;
    }
    // NULL becomes the text "NULL", which keeps it apart from an empty string. The test on null
    // rules depends on that difference.
    std::string Columna(const std::string &columna, int numero) {
        const db::Value v = Scalar("SELECT " + columna + " FROM FACTURA WHERE SERIE_=4 AND FACTURA_=" +
                                   std::to_string(numero));
        return v.isNull() ? "NULL" : v.toString();
    }
    // Delivery note 3/`numero` stored unlinked, and its object in the
    // invoice's list, paid or not, with its own date.
    void NotaEnLista(TFacturaSalidaAlmacen &f, int numero, bool cobrado) {
        // The stored row starts without an invoice, so any link seen later was written by the
        // method under test. The paid mark is given to both the row and the object.
        Nota(10, numero, cobrado, 0);
        auto a = std::make_unique<TAlbaranVenta>();
        a->Serie->SetSerie(3);
        a->SetNumero(numero);
        a->SetCobrado(cobrado);
        a->SetFecha(db::DateTime::fromParts(2026, 3, 4, 10, 0));
        f.Albaranes.push_back(std::move(a));
    }
    void Vencimientos(TFacturaSalidaAlmacen &f, const std::vector<double> &importes) {
        std::uint16_t numero = 1;
        for (double importe : importes) {
            auto v = std::make_unique<TVencimientoCobro>();
            v->SetNumero(numero);
            v->SetFecha(db::DateTime::fromParts(2026, 5, numero));
            // The increment belongs in this last use of `numero`: the number and the day set above
            // must be the same as in the text.
            v->SetConcepto("Vencimiento " + std::to_string(numero++));
            v->SetImporte(importe);
            f.Vencimientos.push_back(std::move(v));
        }
    }
    // Invoice 4/`numero` of customer 21 (stored with DEBE 100, HABER 30),
    // with a value in every member its row stores.
    void Completa(TFacturaSalidaAlmacen &f, int numero) {
        // Customer 21 must exist already, and its balance is reset on every call. The members
        // below get values that differ from each other where possible, so that two columns swapped
        // in the SQL show up.
        Exec("UPDATE CLIENTE SET NOMBRE='Ana', DEBE=100, HABER=30, SALDO=70 WHERE CLIENTE_=21");
        f.Serie->SetSerie(4);
        f.SetNumero(numero);
        f.Cliente.SetCodigo(21);
        f.Cliente.SetNombre("Ana");
        f.Cliente.SetNomComercial("Casa Ana");
        f.Cliente.SetNIF("12345678Z");
        f.Cliente.DIRECCION = "Mayor 1";
        f.Cliente.CPOSTAL = "28001";
        f.Cliente.POBLACION = "Madrid";
        f.Cliente.PROVINCIA = "Madrid prov.";
        f.SetNombreCliente("not stored: the customer's own name is");
        f.Turno.Caja->SetCodigo(3);
        f.Vendedor.SetVendedor("V02");
        f.Vendedor.SetNombre("Marta");
        f.SetFecha(db::DateTime::fromParts(2026, 4, 2, 9, 15));
        f.PORDTO = 1.5;
        f.IMPORTEDTO = 2.5;
        f.SetPorRecFinanciero(3.5);
        f.SetImporteRecFinanciero(4.5);
        f.BASE1 = 5.5;
        f.BASE2 = 6.5;
        f.BASE3 = 7.5;
        f.BASEEXENTA = 8.5;
        f.IMPORTEIVA1 = 9.5;
        f.IMPORTEIVA2 = 10.5;
        f.IMPORTEIVA3 = 11.5;
        f.RECARGO1 = 12.5;
        f.RECARGO2 = 13.5;
        f.RECARGO3 = 14.5;
        f.SetBaseImponible(100.25);
        f.SetCuantiaIva(21.05);
        f.SetCuantiaRecargo(5.21);
        f.SetTotal(126.51);
        f.SetBase(99.75);
        f.SetPortes(7.25);
        f.IvaPortes->SetCodigo(2);
        f.SetReferencia("REF-77");
        f.SetValidado(true);
        f.SetObservaciones("Entrega parcial");
        f.SetPorRetencion(15);
        f.SetImpRetencion(1.25);
        f.SetTotalTasas(2.75);
        f.SetTotalIvaTasas(0.58);
        f.SetTotalRecargoTasas(0.14);
        f.AnticipoFac = 9;
        f.CCartAnticipo = 7;
        f.SetEFacturado(true);
        f.SetEFacturaEnviada(true);
        f.CriterioCaja = 'S';
        f.NumRegFace = "R-1";
        f.FechaRecepFace = db::DateTime::fromParts(2026, 4, 3, 12, 0);
        f.ErrorEnvioFace = "Sin respuesta";
        f.BancoCobro->SetEntidad(2100);
        f.BancoCobro->SetSucursal(4455);
        // Larger than a 32-bit integer can hold, so the account has to be carried in 64 bits all
        // the way to the column and back.
        f.CuentaCobro->SetCuenta(12345678901234);
        f.SetEnviadoEmail(true);
        f.FechaFirma = db::DateTime::fromParts(2026, 4, 2, 9, 20);
        f.ContactoCliente->NUMEROCONT_ = 2;
        f.SetIdTerminal("T1");
        f.TipoVenta->TIPOVENTA_ = "TV1";
        f.TipoVenta->DESCTIPOVENTA = "Mostrador";
        f.TICKETBAI_ID = 88;
        f.FDIRECTA = 1;
        f.SetSincronizado(true);
    }
    // The named columns of invoice 4/`numero`, NULL as "NULL".
    std::vector<std::string> Fila(int numero, const std::vector<std::string> &columnas) {
        std::vector<std::string> r;
        for (const std::string &c : columnas) r.push_back(Columna(c, numero));
        return r;
    }
};

// A line of `nota` at that price and quantity with the article's VAT and
// surcharge percentages; its amounts are left to the invoice's computation.
void Linea(TSalidaAlmacen &nota, double precio, double cantidad = 1, double iva = 0, double recargo = 0,
           double porRetencion = 0) {
    auto l = std::make_unique<TLineaAlmacen>();
    // The line points back to its note, where the computation finds things such as the customer's
    // surcharge setting.
    l->DocumentoVenta = &nota;
    l->Articulo.Iva->SetIva(iva);
    l->Articulo.Iva->SetRecargo(recargo);
    l->SetPrecio(precio);
    l->SetCantidad(cantidad);
    l->SetPorRetencion(porRetencion);
    l->IMPORTETOTAL = 999;  // stale: recomputed before it is summed
    nota.Lineas.push_back(std::move(l));
}

TEST_F(FacturaSalidaAlmacenGuardarTest, TotalsComeFromTheNotesRecomputed) {
    // The figures expected after the computation, in the order used by the initialisers below;
    // `subtotal` is checked against BASE and `dto` against IMPORTEDTO.
    struct Esperado {
        double base, iva, recargo, recFinanciero, total, subtotal, dto, portes;
    };
    struct Caso {
        const char *nombre;
        std::function<void(std::vector<std::unique_ptr<TSalidaAlmacen>> &)> notas;
        Esperado e;
    };
    // The reference stays valid when a second note makes the vector grow, because the vector holds
    // pointers and the notes themselves do not move. The return type is written out because
    // deduction would drop the reference.
    const auto nota = [](std::vector<std::unique_ptr<TSalidaAlmacen>> &v) -> TSalidaAlmacen & {
        v.push_back(std::make_unique<TAlbaranVenta>());
        return *v.back();
    };
    const Caso casos[] = {
        {"no notes", [](auto &) {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"two notes, each with its own global discount",
         [&](auto &v) {
             // Note a gives 2 x 50 = 100 with 21 of VAT, and its 10 per cent discount takes 10 and
             // 2.1 off. Note b gives 50 less 5, without VAT. The base is 90 + 45 = 135, VAT 18.9,
             // the discounts 15 and the total 153.9.
             TSalidaAlmacen &a = nota(v);
             Linea(a, 50, 2, 21);
             a.PORDTO = 10;
             a.IMPORTEDTO = 10;
             TSalidaAlmacen &b = nota(v);
             Linea(b, 50);
             b.PORDTO = 10;
             b.IMPORTEDTO = 5;
         },
         // 100 - 10 + 50 - 5 of base, 21 - 2.1 of VAT; the subtotal takes
         // the discount amounts off unrounded.
         {135, 18.9, 0, 0, 153.9, 135, 15, 0}},
        {"carriage with VAT and surcharge, financial surcharge",
         [&](auto &v) {
             // Carriage enters the base, 100 + 10 = 110, but not the subtotal of 100. VAT is 21 +
             // 2.1 = 23.1 and the surcharge 5.2 + 0.52 = 5.72. With the financial surcharge of 1.5
             // the total is 140.32.
             TSalidaAlmacen &a = nota(v);
             // The surcharge belongs to customers marked for it, so the article's 5.2 per cent
             // needs this flag in order to count.
             a.Cliente.CONRECARGO = true;
             Linea(a, 100, 1, 21, 5.2);
             a.PORTES = 10;
             a.IVAPORTES = 2.1;
             a.RECPORTES = 0.52;
             a.SetImporteRecFinanciero(1.5);
         },
         {110, 23.1, 5.72, 1.5, 140.32, 100, 0, 10}},
        {"half a cent up", [&](auto &v) { Linea(nota(v), 0.125); }, {0.13, 0, 0, 0, 0.13, 0.13, 0, 0}},
        // Rounding upward, -0.125 / 0.01 lands just above -12.5 and is cut
        // toward zero.
        {"half a cent of a negative price", [&](auto &v) { Linea(nota(v), -0.125); },
         {-0.12, 0, 0, 0, -0.12, -0.12, 0, 0}},
        // A negative quantity is computed rounding downward, and its
        // amount is summed under that direction: -12.5 exactly, away from 0.
        {"half a cent of a negative line", [&](auto &v) { Linea(nota(v), 0.125, -1); },
         {-0.13, 0, 0, 0, -0.13, -0.13, 0, 0}},
        {"a returned line beside a sold one",
         [&](auto &v) {
             // The returned line is subtracted with its VAT: 20 - 10 = 10 of base, 4.2 - 2.1 = 2.1
             // of VAT, 12.1 in total.
             TSalidaAlmacen &a = nota(v);
             Linea(a, 20, 1, 21);
             Linea(a, 10, -1, 21);
         },
         {10, 2.1, 0, 0, 12.1, 10, 0, 0}},
        {"withholding",
         [&](auto &v) { Linea(nota(v), 100, 1, 21, 0, 15); },
         // The line's total is net of its withholding; the invoice's base
         // takes it back.
         {100, 21, 0, 0, 121, 100, 0, 0}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFacturaSalidaAlmacen f;
        c.notas(f.Albaranes);
        // What the computation resets and never sets again.
        f.PORDTO = f.BASE1 = f.BASE2 = f.BASE3 = f.BASEEXENTA = 9;
        // Any value but 0 would do: it shows that a figure left from an earlier computation is
        // cleared and not kept or added to.
        f.IMPORTEIVA1 = f.IMPORTEIVA2 = f.IMPORTEIVA3 = f.RECARGO1 = f.RECARGO2 = f.RECARGO3 = 9;
        f.SetPorRecFinanciero(9);
        f.SetImpRetencion(9);
        f.SetTotalTasas(9);
        f.SetTotalIvaTasas(9);
        f.SetTotalRecargoTasas(9);
        // The advances total is the exception: it does not come from the notes, so the computation
        // must leave it at 7.
        f.SetAnticipoTotal(7);
        f.CalcularTotales(*q_);
        // The parts are compared with a tolerance because sums such as 21 - 2.1 have no exact
        // binary form.
        EXPECT_NEAR(f.BaseImponible, c.e.base, 1e-9);
        EXPECT_NEAR(f.CUANTIAIVA, c.e.iva, 1e-9);
        EXPECT_NEAR(f.CUANTIARECARGO, c.e.recargo, 1e-9);
        EXPECT_NEAR(f.GetImporteRecFinanciero(), c.e.recFinanciero, 1e-9);
        EXPECT_NEAR(f.Total, c.e.total, 1e-9);
        EXPECT_NEAR(f.BASE, c.e.subtotal, 1e-9);
        EXPECT_NEAR(f.IMPORTEDTO, c.e.dto, 1e-9);
        EXPECT_NEAR(f.Portes, c.e.portes, 1e-9);
        // The total and its parts agree exactly.
        EXPECT_EQ(f.Total, f.BaseImponible + f.CUANTIAIVA + f.CUANTIARECARGO + f.GetImporteRecFinanciero());
        // The per-rate amounts belong to the members that are cleared, so an invoice made from
        // notes carries its totals in BaseImponible, CUANTIAIVA and CUANTIARECARGO.
        for (double cero : {f.PORDTO, f.GetPorRecFinanciero(), f.BASE1, f.BASE2, f.BASE3, f.BASEEXENTA, f.IMPORTEIVA1,
                            f.IMPORTEIVA2, f.IMPORTEIVA3, f.RECARGO1, f.RECARGO2, f.RECARGO3, f.ImpRetencion,
                            f.TotalTasas, f.TotalIvaTasas, f.TotalRecargoTasas})
            EXPECT_EQ(cero, 0);
        EXPECT_EQ(f.AnticipoTotal, 7);
    }
}

TEST_F(FacturaSalidaAlmacenGuardarTest, TotalsCallTheNotificationsAndGiveBackTheRoundingMode) {
    TFacturaSalidaAlmacen f;
    f.Albaranes.push_back(std::make_unique<TAlbaranVenta>());
    Linea(*f.Albaranes.back(), 10, 1, 21);
    std::vector<std::pair<std::string, double>> llamadas;
    // Each handler notes the total at the moment it is called, which proves the order: the first
    // must still see the 1 set below, the second the new total.
    f.OnAntesCalcular = [&](void *) { llamadas.emplace_back("antes", f.Total); };
    f.OnCambio = [&](void *) { llamadas.emplace_back("cambio", f.Total); };
    f.SetTotal(1);
    // A mode other than the upward and downward ones used by the computation, and other than the
    // default, so that a mode left behind or simply reset to nearest is noticed.
    ASSERT_EQ(std::fesetround(FE_TOWARDZERO), 0);
    f.CalcularTotales(*q_);
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    // The mode belongs to the thread and would affect later tests, so it goes back to the default
    // before anything else is compared.
    std::fesetround(FE_TONEAREST);
    ASSERT_EQ(llamadas.size(), 2u);
    EXPECT_EQ(llamadas[0], std::make_pair(std::string("antes"), 1.0));
    EXPECT_EQ(llamadas[1].first, "cambio");
    // 10 plus 21 per cent of VAT, 2.1, gives 12.1.
    EXPECT_NEAR(llamadas[1].second, 12.1, 1e-9);
}

TEST_F(FacturaSalidaAlmacenGuardarTest, TheFlagsAreWrittenOnTheInvoiceRowOnly) {
    TFacturaSalidaAlmacen otra;
    // A second invoice of the same series: an UPDATE without the number in its condition would
    // change it too.
    Guardada(otra, 8);
    TFacturaSalidaAlmacen f;
    Guardada(f, 9);
    // Both directions are tried, and the e-mail mark always gets the opposite value, so writing
    // one flag to the other's column fails.
    for (bool marca : {true, false}) {
        SCOPED_TRACE(marca);
        f.SetValidado(marca);
        EXPECT_EQ(f.ActualizarValidado(*s_), 1);
        EXPECT_EQ(Columna("VALIDADO", 9), marca ? "S" : "N");
        f.SetEnviadoEmail(!marca);
        EXPECT_EQ(f.ActualizarEnviadoEmail(*s_), 1);
        EXPECT_EQ(Columna("ENVIADO_EMAIL", 9), marca ? "N" : "S");
    }
    EXPECT_EQ(Columna("VALIDADO", 8), "N");
    EXPECT_EQ(Columna("ENVIADO_EMAIL", 8), "N");
    // No row exists for 4/10. Both methods then report 0 rows and do not throw.
    TFacturaSalidaAlmacen ausente;
    ausente.Serie->SetSerie(4);
    ausente.SetNumero(10);
    EXPECT_EQ(ausente.ActualizarValidado(*s_), 0);
    EXPECT_EQ(ausente.ActualizarEnviadoEmail(*s_), 0);
}

TEST_F(FacturaSalidaAlmacenGuardarTest, NotesAreLinkedWithTheInvoiceAndReleasedWhateverTheirType) {
    // The invoice's paid state decides what happens to an unpaid note, so both states are run over
    // the same three notes.
    for (bool facturaCobrada : {true, false}) {
        SCOPED_TRACE(facturaCobrada);
        Exec("DELETE FROM SALIDAALMACEN");
        Nota(10, 1, true, 0);
        Nota(10, 2, false, 0);
        Nota(10, 3, false, 0);  // not in the list: left alone
        TFacturaSalidaAlmacen f;
        f.Serie->SetSerie(4);
        f.SetNumero(9);
        f.SetFecha(db::DateTime::fromParts(2026, 4, 2, 11, 30));
        f.SetCobrado(facturaCobrada);
        for (int n : {1, 2}) {
            auto a = std::make_unique<TAlbaranVenta>();
            a->Serie->SetSerie(3);
            a->SetNumero(n);
            a->SetCobrado(n == 1);
            a->SetFecha(db::DateTime::fromParts(2026, 3, 10 + n, 9, 0));  // the note's date as it is now
            f.Albaranes.push_back(std::move(a));
        }
        EXPECT_EQ(f.VincularAlbaranes(*s_), 2);
        // The first four columns are the same for both linked notes. FINALIZADO follows, and
        // linking leaves it at 'N' here.
        const std::string factura = "4|9|2026-04-02 11:30:00.000|S|";
        // A note that was paid stays paid even under an unpaid invoice. Its FECHA becomes the
        // object's 11 March in place of the stored 4 March.
        EXPECT_EQ(Enlace(10, 1), factura + "N|S|2026-03-11 09:00:00.000");
        // The unpaid note becomes paid together with a paid invoice, and otherwise stays as it
        // was.
        EXPECT_EQ(Enlace(10, 2), factura + "N|" + (facturaCobrada ? "S" : "N") + "|2026-03-12 09:00:00.000");
        EXPECT_EQ(Enlace(10, 3), "NULL|NULL|NULL|N|N|N|2026-03-04 10:00:00.000");

        // Every goods-out document naming the invoice is released, in the
        // list or not, of any type; another invoice's notes stay.
        Nota(9, 4, false, 9);
        Nota(10, 5, false, 8);
        // Three rows are released: notes 1 and 2, linked above, and document 4 of type 9, which
        // was never in the list.
        EXPECT_EQ(f.EliminarLineas(*s_), 3);
        // Releasing clears the three invoice columns and the two marks, but a payment and the
        // note's own date are kept.
        EXPECT_EQ(Enlace(10, 1), "NULL|NULL|NULL|N|N|S|2026-03-11 09:00:00.000");
        EXPECT_EQ(Enlace(9, 4), "NULL|NULL|NULL|N|N|N|2026-03-04 10:00:00.000");
        EXPECT_EQ(Enlace(10, 5), "4|8|2026-03-05 00:00:00.000|S|S|N|2026-03-04 10:00:00.000");
    }
}

TEST_F(FacturaSalidaAlmacenGuardarTest, TheEInvoiceExtensionIsRewrittenWithItsNullRules) {
    // The comparison goes by position, so each `valores` list must keep this order and have seven
    // entries.
    const std::string columnas = "FECHA_OPERACION, PERIODO_FAC_INI, PERIODO_FAC_FIN, LITERAL_LEGAL, OP_CODIGO, "
                                 "SUBVEN_DESC, SUBVEN_IMP";
    struct Caso {
        const char *nombre;
        std::function<void(TFacturaSalidaAlmacen &)> preparar;
        int filas;
        std::vector<std::string> valores;  // the stored row, in the order of `columnas`
    };
    const Caso casos[] = {
        {"nothing set", [](TFacturaSalidaAlmacen &) {}, 0, {}},
        {"a date of day 0 and a time alone are nothing",
         [](TFacturaSalidaAlmacen &f) {
             f.SetFechaOperacion(db::DateTime());
             // Day 0 of the date type is 30 December 1899, so this value has a time but no day and
             // counts as not set.
             f.SetPeriodoFacIni(db::DateTime::fromParts(1899, 12, 30, 11, 0));
         },
         0,
         {}},
        {"only the subsidy description",
         [](TFacturaSalidaAlmacen &f) { f.SetSubvenDesc("Ayuda local"); },
         1,
         {"NULL", "NULL", "NULL", "NULL", "NULL", "Ayuda local", "NULL"}},
        {"every member",
         [](TFacturaSalidaAlmacen &f) {
             f.SetFechaOperacion(db::DateTime::fromParts(2026, 4, 1, 10, 30));
             f.SetPeriodoFacIni(db::DateTime::fromParts(2026, 3, 1));
             f.SetPeriodoFacFin(db::DateTime::fromParts(2026, 3, 31));
             f.SetLiteralLegal("Exenta");
             f.SetOpCodigo("OP1");
             f.SetSubvenDesc("Ayuda");
             f.SetSubvenImp(12.5);
         },
         1,
         {"2026-04-01", "2026-03-01", "2026-03-31", "Exenta", "OP1", "Ayuda", "12.5"}},
    };
    // Each round starts with an old row for this invoice, so "nothing set" also shows that a row
    // no longer needed is deleted and not just left alone.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("DELETE FROM FACE_AMP_CABE_FAC");
        // A row of this invoice to be replaced, and another invoice's to be kept.
        Exec("INSERT INTO FACE_AMP_CABE_FAC (SERIE_, FACTURA_, OP_CODIGO) VALUES (4, 9, 'VIEJO')");
        Exec("INSERT INTO FACE_AMP_CABE_FAC (SERIE_, FACTURA_, OP_CODIGO) VALUES (4, 8, 'OTRA')");
        TFacturaSalidaAlmacen f;
        f.Serie->SetSerie(4);
        f.SetNumero(9);
        c.preparar(f);
        EXPECT_EQ(f.GuardarAmpliacionFace(*s_), c.filas);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FACE_AMP_CABE_FAC WHERE SERIE_=4 AND FACTURA_=9").toInt(), c.filas);
        EXPECT_EQ(Scalar("SELECT OP_CODIGO FROM FACE_AMP_CABE_FAC WHERE FACTURA_=8").toString(), "OTRA");
        // With no row there is nothing to read back; the count above has already shown it.
        if (c.filas == 0) continue;
        q_->close();
        framework::SetSql(*q_, {"SELECT " + columnas + " FROM FACE_AMP_CABE_FAC WHERE SERIE_=4 AND FACTURA_=9"});
        q_->open();
        std::vector<std::string> leidos;
        for (int i = 0; i < 7; ++i) {
            const db::Value v = q_->field(i).value();
            // The text read is cut to the length of the expected one, so a date compares on its
            // ten characters, as in "2026-04-01", whatever time follows it.
            leidos.push_back(v.isNull() ? "NULL" : v.toString().substr(0, c.valores[i].size()));
        }
        q_->close();
        EXPECT_EQ(leidos, c.valores);
    }
}

// ---- Insert ---------------------------------------------------------------------------

TEST_F(FacturaSalidaAlmacenGuardarTest, InsertStoresEveryColumnWithItsNullRules) {
    // Matched by position with `completa`, so a column added or moved here needs the same change
    // there.
    const std::vector<std::string> columnas = {
        "CAJA_", "CLIENTE_", "VENDEDOR_", "NOMVENDEDOR", "FECHACIERRE", "NUMLINEAS", "NOMCLI", "PORDTO",
        "IMPORTEDTO", "PORRECFINANCIERO", "IMPORTERECFINANCIERO", "BASE1", "BASE2", "BASE3", "BASEEXENTA",
        "IMPORTEIVA1", "IMPORTEIVA2", "IMPORTEIVA3", "RECARGO1", "RECARGO2", "RECARGO3", "BASE", "CUANTIAIVA",
        "CUANTIARECARGO", "IMPORTETOTAL", "REFERENCIA", "VALIDADO", "SUBTOTAL", "PORTES", "CODIVAPORTES",
        "TIPO_FACTURA", "ALMACEN_", "TURNO", "FECHA_APERTURA", "COBRADO", "OBSERVACIONES", "NOMCOMERCIALCLI", "NIF",
        "DIRECCIONCLI", "CPOSTALCLI", "POBLACIONCLI", "PROVINCIACLI", "PORRETENCION", "IMPRETENCION", "TOTALTASAS",
        "ANTICIPOFAC", "ANTICIPOTOTAL", "CCARTANTICIPO", "EFACTURADO", "TOTALIVA_TASAS", "TOTALRECARGO_TASAS",
        "CRITERIOCAJA", "EFAC_ENVIADA", "NUM_REG_FACE", "FECHA_RECEP_FACE", "ERROR_ENVIO_FACE", "ENTIDAD_COBRO",
        "SUCURSAL_COBRO", "CUENTA_COBRO", "FV_FIRMA", "FV_FECHAFIRMA", "NUMEROCONT_", "ID_TERMINAL",
        "ENVIADO_EMAIL", "TIPOVENTA_", "DESCTIPOVENTA", "TICKETBAI_ID", "FDIRECTA", "SINCRONIZADO"};
    const std::vector<std::string> completa = {
        "3", "21", "V02", "Marta", "2026-04-02 09:15:00.000", "0", "Ana", "1.5", "2.5", "3.5", "4.5", "5.5", "6.5",
        "7.5", "8.5", "9.5", "10.5", "11.5", "12.5", "13.5", "14.5", "100.25", "21.05", "5.21", "126.51", "REF-77",
        "S", "99.75", "7.25", "2",
        // Always a sales invoice over notes, of no warehouse or shift, with
        // the date alone as its opening; paid without notes.
        "2", "0", "0", "2026-04-02 00:00:00.000", "S", "Entrega parcial", "Casa Ana", "12345678Z", "Mayor 1", "28001",
        "Madrid", "Madrid prov.", "0", "1.25", "2.75", "9", "0", "7", "S", "0.58", "0.14", "S", "S", "R-1",
        "2026-04-03 12:00:00.000", "Sin respuesta", "2100", "4455", "12345678901234", "NULL",
        "2026-04-02 09:20:00.000", "2", "T1", "S", "TV1", "Mostrador", "88", "1", "S"};
    // A case lists just its differences from the full row. All the other columns are still
    // checked, so a change that spills over into another column fails.
    struct Caso {
        const char *nombre;
        std::function<void(TFacturaSalidaAlmacen &)> cambiar;
        std::vector<std::pair<std::string, std::string>> distintas;  // columns that differ from `completa`
    };
    const Caso casos[] = {
        {"every member set", [](TFacturaSalidaAlmacen &) {}, {}},
        {"what is not set is NULL",
         [](TFacturaSalidaAlmacen &f) {
             // Codes of 0 and texts that are blank mean "none" and become NULL.
             f.Turno.Caja->SetCodigo(0);
             f.Vendedor.SetVendedor("");
             f.ContactoCliente->NUMEROCONT_ = 0;
             f.SetIdTerminal("  ");
             f.TipoVenta->TIPOVENTA_ = " ";  // its description goes with it
             f.BancoCobro->SetEntidad(0);
             f.BancoCobro->SetSucursal(0);
             f.CuentaCobro->SetCuenta(0);
             f.FechaRecepFace = db::DateTime::fromParts(1899, 12, 30, 11, 0);  // a time alone
             // The zero character is the one unset value here that is expected as an empty text
             // and not as NULL.
             f.CriterioCaja = '\0';
             f.FechaFirma = db::DateTime();
         },
         {{"CAJA_", "NULL"}, {"VENDEDOR_", "NULL"}, {"NUMEROCONT_", "NULL"}, {"ID_TERMINAL", "NULL"},
          {"TIPOVENTA_", "NULL"}, {"DESCTIPOVENTA", "NULL"}, {"ENTIDAD_COBRO", "NULL"}, {"SUCURSAL_COBRO", "NULL"},
          {"CUENTA_COBRO", "NULL"}, {"FECHA_RECEP_FACE", "NULL"}, {"CRITERIOCAJA", ""}, {"FV_FECHAFIRMA", "NULL"}}},
    };
    int numero = 9;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFacturaSalidaAlmacen f;
        Completa(f, numero);
        c.cambiar(f);
        // COBRADO is nevertheless expected as 'S': the insert works the paid state out from the
        // notes, and an invoice without notes counts as paid.
        f.SetCobrado(false);
        EXPECT_EQ(f.Insertar(*s_), 1);
        std::vector<std::string> esperada = completa;
        // Lays the case's differences over the full row by column name.
        for (const auto &[columna, valor] : c.distintas)
            for (std::size_t i = 0; i < columnas.size(); ++i)
                if (columnas[i] == columna) esperada[i] = valor;
        const std::vector<std::string> leida = Fila(numero, columnas);
        for (std::size_t i = 0; i < columnas.size(); ++i) EXPECT_EQ(leida[i], esperada[i]) << columnas[i];
        // The previous case's row is still stored, so the next one needs a number of its own.
        ++numero;
    }
}

TEST_F(FacturaSalidaAlmacenGuardarTest, InsertPaysTheInvoiceExactlyWhenEveryNoteIsPaid) {
    struct Caso {
        const char *nombre;
        std::vector<bool> notas;
        bool cobrada;
        // Linking must not carry the state of one note to another: in the mixed case the paid note
        // keeps 'S' and the unpaid one 'N'.
        std::vector<std::string> cobradoNotas;  // COBRADO the notes are linked with
    };
    const Caso casos[] = {
        {"all paid", {true, true}, true, {"S", "S"}},
        {"one unpaid", {true, false}, false, {"S", "N"}},
        {"no notes", {}, true, {}},
    };
    int numero = 20;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFacturaSalidaAlmacen f;
        Completa(f, numero);
        // Starts from the opposite of what is expected, so the right state can only come from the
        // computation.
        f.SetCobrado(!c.cobrada);
        // Notes of earlier cases remain stored; ten times the invoice number plus the position,
        // such as 200 and 201 and then 210, keeps them from clashing.
        for (std::size_t i = 0; i < c.notas.size(); ++i) NotaEnLista(f, numero * 10 + static_cast<int>(i), c.notas[i]);
        EXPECT_EQ(f.Insertar(*s_), 1);
        EXPECT_EQ(f.GetCobrado(), c.cobrada);
        EXPECT_EQ(Columna("COBRADO", numero), c.cobrada ? "S" : "N");
        // NUMLINEAS counts the notes in the list, not the lines inside them.
        EXPECT_EQ(Columna("NUMLINEAS", numero), std::to_string(c.notas.size()));
        for (std::size_t i = 0; i < c.cobradoNotas.size(); ++i)
            EXPECT_EQ(Enlace(10, numero * 10 + static_cast<int>(i)),
                      "4|" + std::to_string(numero) + "|2026-04-02 09:15:00.000|S|N|" + c.cobradoNotas[i] +
                          "|2026-03-04 10:00:00.000");
        ++numero;
    }
}

TEST_F(FacturaSalidaAlmacenGuardarTest, InsertLinksTheNotesStoresTheDueDatesAndTheExtension) {
    TFacturaSalidaAlmacen f;
    Completa(f, 9);
    NotaEnLista(f, 1, false);
    NotaEnLista(f, 2, true);
    Nota(10, 3, false, 0);  // not in the list
    // Adds up to 100, the amount by which the customer's DEBE must grow.
    Vencimientos(f, {60, 40});
    f.SetSubvenDesc("Ayuda local");
    f.SetNuevo(true);
    f.SetModificado(true);
    int avisos = 0;
    // The notification comes after both flags are cleared, so a listener sees the invoice as
    // saved. It is called with a null sender, which handlers must not dereference.
    f.OnCambio = [&](void *sender) {
        EXPECT_EQ(sender, nullptr);
        EXPECT_FALSE(f.GetNuevo());
        EXPECT_FALSE(f.GetModificado());
        ++avisos;
    };

    EXPECT_EQ(f.Insertar(*s_), 1);
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(Columna("COBRADO", 9), "N");
    EXPECT_EQ(Enlace(10, 1), "4|9|2026-04-02 09:15:00.000|S|N|N|2026-03-04 10:00:00.000");
    EXPECT_EQ(Enlace(10, 2), "4|9|2026-04-02 09:15:00.000|S|N|S|2026-03-04 10:00:00.000");
    // Note 3 is unlinked although it is of the same customer: linking goes by the list.
    EXPECT_EQ(Enlace(10, 3), "NULL|NULL|NULL|N|N|N|2026-03-04 10:00:00.000");
    // The due dates are the invoice's and its customer's; the customer owes them.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VENCIMIENTOCOBRO WHERE SERIE_=4 AND FACTURA_=9 AND CLIENTE_=21").toInt(), 2);
    EXPECT_EQ(Scalar("SELECT SUM(V.IMPORTE) FROM VENCIMIENTO V JOIN VENCIMIENTOCOBRO C ON "
                     "C.VENCIMIENTO_=V.VENCIMIENTO_ WHERE C.SERIE_=4 AND C.FACTURA_=9")
                  .toDouble(),
              100);
    // DEBE goes from 100 to 200 and HABER stays at 30, so SALDO is 170.
    EXPECT_EQ(Scalar("SELECT DEBE FROM CLIENTE WHERE CLIENTE_=21").toDouble(), 200);
    EXPECT_EQ(Scalar("SELECT HABER FROM CLIENTE WHERE CLIENTE_=21").toDouble(), 30);
    EXPECT_EQ(Scalar("SELECT SALDO FROM CLIENTE WHERE CLIENTE_=21").toDouble(), 170);
    EXPECT_EQ(Scalar("SELECT SUBVEN_DESC FROM FACE_AMP_CABE_FAC WHERE SERIE_=4 AND FACTURA_=9").toString(),
              "Ayuda local");

    // The invoice's own reader finds what was written.
    TFacturaSalidaAlmacen leida;
    // Starts from the key alone, so everything checked below went through the database and back,
    // including the notes, the due dates and the extension.
    leida.Serie->SetSerie(4);
    leida.SetNumero(9);
    ASSERT_EQ(leida.Consultar(*q_), 1);
    EXPECT_EQ(leida.Albaranes.size(), 2u);
    EXPECT_EQ(leida.Vencimientos.size(), 2u);
    EXPECT_EQ(leida.Referencia, "REF-77");
    EXPECT_EQ(leida.FDIRECTA, 1);
    EXPECT_EQ(leida.CuentaCobro->GetCuenta(), 12345678901234);
    EXPECT_EQ(leida.SubvenDesc, "Ayuda local");
    // Note 1 was unpaid, so the insert stored the invoice as unpaid.
    EXPECT_FALSE(leida.GetCobrado());
}

// ---- Update ---------------------------------------------------------------------------

TEST_F(FacturaSalidaAlmacenGuardarTest, UpdateRewritesTheRowAndRelinksTheNotesLeavingTheDueDates) {
    TFacturaSalidaAlmacen f;
    Completa(f, 9);
    NotaEnLista(f, 1, false);
    NotaEnLista(f, 2, false);
    Vencimientos(f, {60, 40});
    f.SetOpCodigo("OP1");
    // The update needs a row to rewrite, so without it the rest of the test would mean nothing.
    ASSERT_EQ(f.Insertar(*s_), 1);
    int avisos = 0;
    // Set after the insert, whose own notification must not be counted. The update is expected to
    // send none.
    f.OnCambio = [&](void *) { ++avisos; };

    // Note 2 leaves the list, note 3 joins it; the header changes.
    f.Albaranes.pop_back();
    NotaEnLista(f, 3, false);
    f.SetReferencia("REF-78");
    f.Vendedor.SetVendedor("");
    f.SetIdTerminal("");
    f.TipoVenta->TIPOVENTA_ = "";
    f.Cliente.SetNIF("87654321X");
    f.IMPORTEIVA2 = 3.25;
    // The cash register, TICKETBAI_ID and FDIRECTA are changed in memory to show that an update
    // does not write them: the row keeps 3, 88 and 1 from the insert.
    f.Turno.Caja->SetCodigo(5);
    f.TICKETBAI_ID = 9;
    f.FDIRECTA = 0;
    f.SetOpCodigo("");
    // With the operation code emptied, this amount is what keeps the extension row in existence.
    f.SetSubvenImp(12.5);
    f.SetNuevo(true);
    f.SetModificado(true);

    EXPECT_EQ(f.Actualizar(*s_), 1);
    EXPECT_FALSE(f.GetNuevo());
    EXPECT_FALSE(f.GetModificado());
    EXPECT_EQ(avisos, 0);
    // Emptying the sale type clears its description too, NUMLINEAS is 2 for notes 1 and 3, and
    // SINCRONIZADO falls back to 'N' although the object was marked as synchronised.
    EXPECT_EQ(Fila(9, {"REFERENCIA", "VENDEDOR_", "ID_TERMINAL", "TIPOVENTA_", "DESCTIPOVENTA", "NIF", "IMPORTEIVA2",
                       "NUMLINEAS", "SINCRONIZADO", "CAJA_", "TICKETBAI_ID", "FDIRECTA", "FECHA_APERTURA"}),
              (std::vector<std::string>{"REF-78", "NULL", "NULL", "NULL", "NULL", "87654321X", "3.25", "2", "N", "3",
                                        "88", "1", "2026-04-02 00:00:00.000"}));
    EXPECT_EQ(Enlace(10, 1), "4|9|2026-04-02 09:15:00.000|S|N|N|2026-03-04 10:00:00.000");
    // Note 2 left the list, so it is released by the same update that links note 3.
    EXPECT_EQ(Enlace(10, 2), "NULL|NULL|NULL|N|N|N|2026-03-04 10:00:00.000");
    EXPECT_EQ(Enlace(10, 3), "4|9|2026-04-02 09:15:00.000|S|N|N|2026-03-04 10:00:00.000");
    // The extension is rewritten; the due dates and the balance stay.
    EXPECT_TRUE(Scalar("SELECT OP_CODIGO FROM FACE_AMP_CABE_FAC WHERE SERIE_=4 AND FACTURA_=9").isNull());
    EXPECT_EQ(Scalar("SELECT SUBVEN_IMP FROM FACE_AMP_CABE_FAC WHERE SERIE_=4 AND FACTURA_=9").toDouble(), 12.5);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VENCIMIENTOCOBRO WHERE SERIE_=4 AND FACTURA_=9").toInt(), 2);
    // Still 100 + 100 = 200: storing the due dates a second time would have made it 300.
    EXPECT_EQ(Scalar("SELECT DEBE FROM CLIENTE WHERE CLIENTE_=21").toDouble(), 200);
}

// An invoice read by a fresh object and saved again leaves its notes as they
// were: finished since they were invoiced, they stay finished. A note taken
// out of the list is released (not invoiced, not finished).
TEST_F(FacturaSalidaAlmacenGuardarTest, AnUpdateLeavesTheNotesItStillGathersFinished) {
    TFacturaSalidaAlmacen f;
    Guardada(f, 9);
    // The invoice gets the date that Nota writes on its notes. Linking writes the invoice's date
    // on them, so with another one the rows could not stay identical.
    Exec("UPDATE FACTURA SET FECHACIERRE='2026-03-05 00:00:00' WHERE SERIE_=4 AND FACTURA_=9");
    Nota(10, 1, false, 9);
    Nota(10, 2, false, 9);
    // Kept whole as the reference; its second 'S' is the finished mark that the update must not
    // reset.
    const std::string primera = Enlace(10, 1);
    ASSERT_EQ(primera, "4|9|2026-03-05 00:00:00.000|S|S|N|2026-03-04 10:00:00.000");

    // Read from the database so that the copies of the notes know they are finished. Notes built
    // by hand, as in the test above, are not, and are linked with 'N'.
    TFacturaSalidaAlmacen leida;
    leida.Serie->SetSerie(4);
    leida.SetNumero(9);
    ASSERT_EQ(leida.Consultar(*q_), 1);
    ASSERT_EQ(leida.Albaranes.size(), 2u);
    EXPECT_EQ(leida.Actualizar(*s_), 1);
    EXPECT_EQ(Enlace(10, 1), primera);
    EXPECT_EQ(Enlace(10, 2), "4|9|2026-03-05 00:00:00.000|S|S|N|2026-03-04 10:00:00.000");

    // Removes the last note read, which the checks below expect to be number 2.
    leida.Albaranes.pop_back();
    EXPECT_EQ(leida.Actualizar(*s_), 1);
    // Note 1 keeps its finished mark through this second save too, although the update releases a
    // note in the same call.
    EXPECT_EQ(Enlace(10, 1), primera);
    EXPECT_EQ(Enlace(10, 2), "NULL|NULL|NULL|N|N|N|2026-03-04 10:00:00.000");
}

TEST_F(FacturaSalidaAlmacenGuardarTest, UpdateWritesThePaidStateOnlyWithoutDueDatesOrAdvances) {
    struct Caso {
        const char *nombre;
        std::vector<double> vencimientos;
        // The advances total alone, without a single due date, is enough to keep the paid state
        // from being written.
        double anticipos;
        std::string cobrado;  // COBRADO after the update of a row stored unpaid, the invoice now paid
    };
    const Caso casos[] = {
        {"neither", {}, 0, "S"},
        {"due dates", {50}, 0, "N"},
        {"an advances total", {}, 20, "N"},
    };
    // Declared outside the loop because the notes are not deleted between cases, so each one needs
    // a new number.
    int nota = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("DELETE FROM FACTURA");
        TFacturaSalidaAlmacen f;
        // This row is what the update rewrites; Completa then fills the object and adds no row of
        // its own.
        Guardada(f, 9);
        Exec("UPDATE FACTURA SET COBRADO='N'");
        Completa(f, 9);
        Vencimientos(f, c.vencimientos);
        f.SetAnticipoTotal(c.anticipos);
        // Not recomputed from the notes: an unpaid note changes nothing.
        NotaEnLista(f, ++nota, false);
        f.SetCobrado(true);
        EXPECT_EQ(f.Actualizar(*s_), 1);
        EXPECT_EQ(Columna("COBRADO", 9), c.cobrado);
        // The object keeps its state in all three cases, so after an update it may say paid while
        // the row still says 'N'.
        EXPECT_TRUE(f.GetCobrado());
    }
}

// An invoice whose row is gone (never stored, or deleted by another object)
// is not rewritten: the update gives 0, links no note, releases none and
// writes no e-invoice extension, and a second call changes nothing more.
TEST_F(FacturaSalidaAlmacenGuardarTest, UpdateOfAMissingInvoiceWritesNothing) {
    TFacturaSalidaAlmacen f;
    f.Serie->SetSerie(4);
    f.SetNumero(30);
    f.Cliente.SetCodigo(21);
    NotaEnLista(f, 50, false);
    // Releasing goes by the invoice key, so this note would lose its link if the update released
    // before finding out that the row is missing.
    Nota(10, 51, false, 30);  // still naming the gone invoice
    f.SetSubvenDesc("Subvención");
    // One text with both links and both counts, so a single comparison covers all that the update
    // could write.
    const auto filas = [this] {
        return Enlace(10, 50) + ";" + Enlace(10, 51) + ";" +
               Scalar("SELECT COUNT(*) FROM FACE_AMP_CABE_FAC").toString() + ";" +
               Scalar("SELECT COUNT(*) FROM FACTURA").toString();
    };
    const std::string antes = filas();
    // The second call shows that the first left nothing behind, in the object or in the rows, that
    // would make a later one write.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(f.Actualizar(*s_), 0);
        EXPECT_EQ(filas(), antes);
    }
}

TEST_F(FacturaSalidaAlmacenGuardarTest, AnErrorAfterTheUpdateReachesTheCaller) {
    TFacturaSalidaAlmacen f;
    Guardada(f, 9);
    Completa(f, 9);
    NotaEnLista(f, 1, false);
    // The extension is written after the row and the links, so an error here comes when those are
    // already changed, which is the case to be undone.
    f.SetOpCodigo(std::string(60, 'x'));  // longer than the extension's column
    f.SetModificado(true);
    // Taken after the set-up and before the update, as the state that must be found again.
    const std::string referencia = Columna("REFERENCIA", 9), enlace = Enlace(10, 1);
    const int ampliaciones = Scalar("SELECT COUNT(*) FROM FACE_AMP_CABE_FAC").toInt();
    EXPECT_THROW(f.Actualizar(*s_), std::exception);
    // Refused whole: the row and the links written before the extension are
    // undone in the caller's transaction, and the invoice stays modified, to
    // be saved again.
    EXPECT_TRUE(f.GetModificado());
    EXPECT_EQ(Columna("REFERENCIA", 9), referencia);
    // Makes sure the previous check means something: the object holds REF-77, so a row that had
    // kept the update would show it.
    EXPECT_NE(referencia, "REF-77");
    EXPECT_EQ(Enlace(10, 1), enlace);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FACE_AMP_CABE_FAC").toInt(), ampliaciones);
}

}  // namespace
