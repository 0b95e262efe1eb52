// The sales invoice's totals from its delivery notes, its validated and
// e-mailed flags and its e-invoice header extension, against the engine.
#include "catalogue/Iva.h"
#include "framework/Serie.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/LineaAlmacen.h"
#include "testsupport/MasterDbTest.h"

#include <cfenv>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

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
        for (const char *c : {"SERIEFAC_", "NUMEROFAC_", "FECHAFAC", "FACTURADO", "FINALIZADO", "COBRADO", "FECHA"}) {
            const db::Value v = Scalar(std::string("SELECT ") + c + donde);
            r += (r.empty() ? "" : "|") + (v.isNull() ? std::string("NULL") : v.toString());
        }
        return r;
    }
    std::string Columna(const std::string &columna, int numero) {
        const db::Value v = Scalar("SELECT " + columna + " FROM FACTURA WHERE SERIE_=4 AND FACTURA_=" +
                                   std::to_string(numero));
        return v.isNull() ? "NULL" : v.toString();
    }
};

// A line of `nota` at that price and quantity with the article's VAT and
// surcharge percentages; its amounts are left to the invoice's computation.
void Linea(TSalidaAlmacen &nota, double precio, double cantidad = 1, double iva = 0, double recargo = 0,
           double porRetencion = 0) {
    auto l = std::make_unique<TLineaAlmacen>();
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
    struct Esperado {
        double base, iva, recargo, recFinanciero, total, subtotal, dto, portes;
    };
    struct Caso {
        const char *nombre;
        std::function<void(std::vector<std::unique_ptr<TSalidaAlmacen>> &)> notas;
        Esperado e;
    };
    const auto nota = [](std::vector<std::unique_ptr<TSalidaAlmacen>> &v) -> TSalidaAlmacen & {
        v.push_back(std::make_unique<TAlbaranVenta>());
        return *v.back();
    };
    const Caso casos[] = {
        {"no notes", [](auto &) {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"two notes, each with its own global discount",
         [&](auto &v) {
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
             TSalidaAlmacen &a = nota(v);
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
        f.IMPORTEIVA1 = f.IMPORTEIVA2 = f.IMPORTEIVA3 = f.RECARGO1 = f.RECARGO2 = f.RECARGO3 = 9;
        f.SetPorRecFinanciero(9);
        f.SetImpRetencion(9);
        f.SetTotalTasas(9);
        f.SetTotalIvaTasas(9);
        f.SetTotalRecargoTasas(9);
        f.SetAnticipoTotal(7);
        f.CalcularTotales(*q_);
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
    f.OnAntesCalcular = [&](void *) { llamadas.emplace_back("antes", f.Total); };
    f.OnCambio = [&](void *) { llamadas.emplace_back("cambio", f.Total); };
    f.SetTotal(1);
    ASSERT_EQ(std::fesetround(FE_TOWARDZERO), 0);
    f.CalcularTotales(*q_);
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    std::fesetround(FE_TONEAREST);
    ASSERT_EQ(llamadas.size(), 2u);
    EXPECT_EQ(llamadas[0], std::make_pair(std::string("antes"), 1.0));
    EXPECT_EQ(llamadas[1].first, "cambio");
    EXPECT_NEAR(llamadas[1].second, 12.1, 1e-9);
}

TEST_F(FacturaSalidaAlmacenGuardarTest, TheFlagsAreWrittenOnTheInvoiceRowOnly) {
    TFacturaSalidaAlmacen otra;
    Guardada(otra, 8);
    TFacturaSalidaAlmacen f;
    Guardada(f, 9);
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
    TFacturaSalidaAlmacen ausente;
    ausente.Serie->SetSerie(4);
    ausente.SetNumero(10);
    EXPECT_EQ(ausente.ActualizarValidado(*s_), 0);
    EXPECT_EQ(ausente.ActualizarEnviadoEmail(*s_), 0);
}

TEST_F(FacturaSalidaAlmacenGuardarTest, NotesAreLinkedWithTheInvoiceAndReleasedWhateverTheirType) {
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
        const std::string factura = "4|9|2026-04-02 11:30:00.000|S|";
        EXPECT_EQ(Enlace(10, 1), factura + "N|S|2026-03-11 09:00:00.000");
        EXPECT_EQ(Enlace(10, 2), factura + "N|" + (facturaCobrada ? "S" : "N") + "|2026-03-12 09:00:00.000");
        EXPECT_EQ(Enlace(10, 3), "NULL|NULL|NULL|N|N|N|2026-03-04 10:00:00.000");

        // Every goods-out document naming the invoice is released, in the
        // list or not, of any type; another invoice's notes stay.
        Nota(9, 4, false, 9);
        Nota(10, 5, false, 8);
        EXPECT_EQ(f.EliminarLineas(*s_), 3);
        EXPECT_EQ(Enlace(10, 1), "NULL|NULL|NULL|N|N|S|2026-03-11 09:00:00.000");
        EXPECT_EQ(Enlace(9, 4), "NULL|NULL|NULL|N|N|N|2026-03-04 10:00:00.000");
        EXPECT_EQ(Enlace(10, 5), "4|8|2026-03-05 00:00:00.000|S|S|N|2026-03-04 10:00:00.000");
    }
}

TEST_F(FacturaSalidaAlmacenGuardarTest, TheEInvoiceExtensionIsRewrittenWithItsNullRules) {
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
        if (c.filas == 0) continue;
        q_->close();
        framework::SetSql(*q_, {"SELECT " + columnas + " FROM FACE_AMP_CABE_FAC WHERE SERIE_=4 AND FACTURA_=9"});
        q_->open();
        std::vector<std::string> leidos;
        for (int i = 0; i < 7; ++i) {
            const db::Value v = q_->field(i).value();
            leidos.push_back(v.isNull() ? "NULL" : v.toString().substr(0, c.valores[i].size()));
        }
        q_->close();
        EXPECT_EQ(leidos, c.valores);
    }
}

}  // namespace
