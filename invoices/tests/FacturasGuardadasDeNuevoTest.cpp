// Every kind of invoice read by a fresh object and saved again as the user
// saves it (the totals first), unchanged, leaves every row of every table as
// it was, twice: as this program left its rows and as each other program
// leaves them. A save another terminal's unfinished change refuses (an
// update, a delete, an insert) leaves nothing of itself and is named in
// Spanish; the invoice can then be saved again.
#include "catalogue/Bono.h"
#include "db/Error.h"
#include "invoices/tests/LibrosFacturas.h"
#include "parties/Proveedor.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"
#include "testsupport/MessageRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using facturas_libros::Clase;
using facturas_libros::Tipo;
using testsupport::Dejadas;
using testsupport::Tabla;
using enum testsupport::Dejadas;

// The totals a save computes again from the notes or lines: any other value
// is rewritten by design.
const std::vector<std::string> kTotalesVenta = {
    "NUMLINEAS",      "PORDTO",     "IMPORTEDTO",     "PORRECFINANCIERO", "IMPORTERECFINANCIERO", "BASE1",
    "BASE2",          "BASE3",      "BASEEXENTA",     "IMPORTEIVA1",      "IMPORTEIVA2",          "IMPORTEIVA3",
    "RECARGO1",       "RECARGO2",   "RECARGO3",       "BASE",             "CUANTIAIVA",           "CUANTIARECARGO",
    "IMPORTETOTAL",   "SUBTOTAL",   "PORTES",         "CODIVAPORTES",     "IMPRETENCION",         "TOTALTASAS",
    "TOTALIVA_TASAS", "TOTALRECARGO_TASAS", "PORRETENCION"};
const std::vector<std::string> kTotalesCompra = {
    "NUMLINEAS",    "PORDTO",       "IMPORTEDTO",   "PORRECFINANCIERO", "IMPORTERECFINANCIERO", "BASE1",
    "BASE2",        "BASE3",        "BASEEXENTA",   "IVA1",             "IVA2",                 "IVA3",
    "RECARGO1",     "RECARGO2",     "RECARGO3",     "TOTALBASE",        "TOTALIVA",             "TOTALRECARGO",
    "TOTAL",        "SUBTOTAL",     "PORTES",       "CODIVAPORTES",     "IMPRETENCION",         "TOTALTASAS",
    "TOTALIVA_TASAS", "TOTALRECARGO_TASAS", "TOTALIMPESPECIAL", "IMPIVAIMPESPECIAL", "RECIMPESPECIAL",
    "PORIVAIMPESPECIAL", "PORRETENCION"};
const std::vector<std::string> kTotalesTPV = {
    "NUMLINEAS", "PORDTO",   "IMPORTEDTO",  "BASE",        "CUANTIAIVA",  "CUANTIARECARGO", "IMPORTETOTAL",
    "BASE1",     "BASE2",    "BASE3",       "BASEEXENTA",  "IMPORTEIVA1", "IMPORTEIVA2",    "IMPORTEIVA3",
    "RECARGO1",  "RECARGO2", "RECARGO3",    "APAGAR",      "OTRASFP",     "BONIFICACION"};

// The amounts of a gathered note, from which the invoice's totals come: at
// their extremes the sums overflow.
const std::vector<std::string> kImportesNota = {
    "TOTAL",        "IMPORTEDTO",   "IMPORTERECFINANCIERO", "TOTALBASE",      "TOTALIVA",           "TOTALRECARGO",
    "SUBTOTAL",     "IVAPORTES",    "RECPORTES",            "IMPRETENCION",   "TOTALTASAS",         "TOTALIVA_TASAS",
    "TOTALRECARGO_TASAS", "NUMBULTOS", "PORDTO",            "PORRECFINANCIERO", "PORTES",           "TOTALIMPESPECIAL",
    "IMPIVAIMPESPECIAL", "RECIMPESPECIAL", "PORIMPESPECIAL", "ANTICIPO", "ANTICIPOTOTAL"};

std::vector<std::string> Mas(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The ways other programs leave a kind's rows that change something of them:
// a sales invoice's save sends its row and its note's again (SINCRONIZADO
// below), a purchase invoice's rows have none.
std::vector<Dejadas> DejadasDe(const Clase &c) {
    return c.tipo == Tipo::TPV ? testsupport::TodasLasDejadas() : testsupport::LasDemas({Sincronizadas});
}

// The tables a kind owns, their rows of its invoice and the columns every
// way leaves alone, each for its reason.
std::vector<Tabla> TablasDe(const Clase &c) {
    const std::string cabecera = facturas_libros::ClaveCabecera(c);
    switch (c.tipo) {
    case Tipo::Venta: {
        std::vector<std::string> r = kTotalesVenta;
        // The customer and the link of the notes; the save sends the row again.
        r.insert(r.end(), {"CLIENTE_", "TIPO_FACTURA", "SINCRONIZADO", "SERIEFRA_RECTIFICADA_", "NUMFRA_RECTIFICADA_"});
        return {{"FACTURA", cabecera, r},
                {"FACE_AMP_CABE_FAC", cabecera, {}},
                // The invoice's columns of its note: the link itself stays.
                {"SALIDAALMACEN", "TIPO_ = 10 AND SERIE_ = 3 AND NUMEROSALIDA_ = 103",
                 Mas({"SERIEFAC_", "NUMEROFAC_", "CLIENTE_", "ALMACEN_", "FORMAPAGO_", "POSIBLECLIENTE_", "NUMLINEAS",
                      "SINCRONIZADO"},
                     kImportesNota)}};
    }
    case Tipo::Compra: {
        std::vector<std::string> r = kTotalesCompra;
        r.insert(r.end(), {"PROVEEDOR_"});
        return {{"FACTURACOMPRA", cabecera, r},
                {"ENTRADAALMACEN", "TIPO_ = 10 AND SERIE_ = 3 AND NUMEROENTRADA_ = 203",
                 Mas({"SERIEFAC_", "FACTURA_", "PROVEEDOR_", "ALMACEN_", "FORMAPAGO_", "POSIBLEPROVEEDOR_",
                      "NUMLINEAS"},
                     kImportesNota)}};
    }
    case Tipo::TPV: {
        std::vector<std::string> r = kTotalesTPV;
        // The register's series; the amount left on account is what the
        // receivable owes.
        r.insert(r.end(), {"CLIENTE_", "CAJA_", "TIPO_FACTURA", "CUENTA"});
        return {{"FACTURA", cabecera, r}, {"FACTURA_FP", cabecera, {}}};
    }
    }
    return {};
}

// A fresh object of the kind reads the invoice and saves it as the user does.
testsupport::LeerYGuardar Pasada(const Clase &c) {
    return [c](db::Query &q, db::Statement &s) {
        auto d = facturas_libros::Nueva(c, c.numero);
        ASSERT_EQ(d->Consultar(q), 1);
        ASSERT_FALSE(d->GetNuevo());
        EXPECT_EQ(d->Guardar(s), 1);
    };
}

class FacturasGuardadasDeNuevoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        facturas_libros::Escribir(*tr_);
        ASSERT_TRUE(messages_.empty()) << messages_.last().message;
    }
};

class FacturaGuardadaDeNuevo : public FacturasGuardadasDeNuevoTest, public ::testing::WithParamInterface<Clase> {};

TEST_P(FacturaGuardadaDeNuevo, AFreshObjectReadsItAndSavesItUnchanged) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Clases, FacturaGuardadaDeNuevo, ::testing::ValuesIn(facturas_libros::Clases()),
                         testsupport::NombreDeCaso());

// The same invoice as each other program leaves its rows, each way that
// changes something of them.
class FacturaDejadaPorOtros : public FacturasGuardadasDeNuevoTest,
                              public ::testing::WithParamInterface<std::tuple<Clase, Dejadas>> {};

TEST_P(FacturaDejadaPorOtros, AFreshObjectReadsItAndSavesItUnchanged) {
    const auto &[clase, como] = GetParam();
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, TablasDe(clase), como));
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(clase)));
}

INSTANTIATE_TEST_SUITE_P(Clases, FacturaDejadaPorOtros,
                         ::testing::ValuesIn(testsupport::ConSusDejadas(facturas_libros::Clases(), DejadasDe)),
                         testsupport::NombreDeCaso());

// The ways a kind leaves out change nothing of its rows.
TEST_P(FacturaGuardadaDeNuevo, TheWaysItLeavesOutChangeNothingOfItsRows) {
    EXPECT_TRUE(testsupport::LasDemasNoCambian(*tr_, TablasDe(GetParam()), DejadasDe(GetParam())));
}

// A flag another program wrote in lower case ('s') reads as not set and stays
// as stored through an unchanged save; a user who sets it stores "S".
struct Bandera {
    const char *nombre;
    Clase clase;
    const char *columna;
};

void PrintTo(const Bandera &b, std::ostream *os) { *os << b.nombre; }

std::vector<Bandera> Banderas() {
    const auto &c = facturas_libros::Clases();
    return {{"FacturaVenta_VALIDADO", c[0], "VALIDADO"},
            {"FacturaVenta_ENVIADO_EMAIL", c[0], "ENVIADO_EMAIL"},
            {"FacturaCompra_VALIDADO", c[1], "VALIDADO"},
            {"FacturaTPV_VALIDADO", c[2], "VALIDADO"},
            {"FacturaTPV_ENVIADO_EMAIL", c[2], "ENVIADO_EMAIL"}};
}

class BanderaEnMinusculas : public FacturasGuardadasDeNuevoTest, public ::testing::WithParamInterface<Bandera> {};

TEST_P(BanderaEnMinusculas, ALowerCaseFlagIsNotSetAndStaysThroughAnUnchangedSave) {
    const Bandera &b = GetParam();
    const std::string tabla = facturas_libros::Cabecera(b.clase), donde = facturas_libros::ClaveCabecera(b.clase);
    Exec("UPDATE " + tabla + " SET " + b.columna + " = 's' WHERE " + donde);
    auto d = facturas_libros::Nueva(b.clase, b.clase.numero);
    ASSERT_EQ(d->Consultar(*q_), 1);
    ASSERT_EQ(d->Guardar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT " + std::string(b.columna) + " FROM " + tabla + " WHERE " + donde).toString(), "s");
    const bool validado = std::string(b.columna) == "VALIDADO";
    EXPECT_FALSE(validado ? d->GetValidado() : d->GetEnviadoEmail());
    auto otra = facturas_libros::Nueva(b.clase, b.clase.numero);
    ASSERT_EQ(otra->Consultar(*q_), 1);
    if (validado)
        otra->SetValidado(true);
    else
        otra->SetEnviadoEmail(true);
    ASSERT_EQ(otra->Guardar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT " + std::string(b.columna) + " FROM " + tabla + " WHERE " + donde).toString(), "S");
}

INSTANTIATE_TEST_SUITE_P(Banderas, BanderaEnMinusculas, ::testing::ValuesIn(Banderas()),
                         [](const auto &info) { return std::string(info.param.nombre); });

// ---- Refused saves -------------------------------------------------------------------

// The books committed once for the suite: another terminal sees them.
class FacturasRechazadasTest : public MasterDbTest<> {
protected:
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        testsupport::MessageRecorder mensajes;
        db::Transaction tr(db_->db());
        facturas_libros::Escribir(tr);
        tr.commit();
    }
};

using testsupport::Accion;
using Rechazada = testsupport::Rechazado<Clase>;

// A row the update writes after the header: the note it links, or the
// point-of-sale invoice's second line.
std::string FilaPosterior(const Clase &c) {
    switch (c.tipo) {
    case Tipo::Venta:
        return "UPDATE SALIDAALMACEN SET REFERENCIA = 'otra' WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROSALIDA_ = 103";
    case Tipo::Compra:
        return "UPDATE ENTRADAALMACEN SET REFERENCIA = 'otra' WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROENTRADA_ = 203";
    case Tipo::TPV:
        return "UPDATE LINEAFACTURA SET CONCEPTO = 'otro' WHERE SERIE_ = 3 AND FACTURA_ = 25 AND NUM_LIN = 1";
    }
    return {};
}

void CambiarReferencia(TDocumento &d, const Clase &c) {
    switch (c.tipo) {
    case Tipo::Venta: static_cast<TFacturaSalidaAlmacen &>(d).SetReferencia("Nueva"); break;
    case Tipo::Compra: static_cast<TFacturaEntradaAlmacen &>(d).SetReferencia("Nueva"); break;
    case Tipo::TPV: static_cast<TFacturaTPV &>(d).SetReferencia("Nueva"); break;
    }
}

class FacturaRechazada : public FacturasRechazadasTest, public ::testing::WithParamInterface<Rechazada> {};

// An update: the reference changed, another terminal holding a row the save
// writes after the header. A delete: another terminal holding the header
// row, which goes after the notes' links, due dates and lines. An insert:
// another terminal writing an invoice of the number the new one takes, its
// insert not yet committed. The refused invoice keeps what the user gave it
// (new, its number), to be saved again.
TEST_P(FacturaRechazada, TheSaveIsRefusedWholeAndNamed) {
    const Clase &c = GetParam().clase;
    const std::string tabla = facturas_libros::Cabecera(c);
    testsupport::Rechazo r;
    switch (GetParam().accion) {
    case Accion::Actualizar:
        r.retenida = FilaPosterior(c);
        r.registro = c.registro;
        r.motivo = "otro terminal";
        r.guardar = [c](db::Query &q, db::Statement &s) {
            auto d = facturas_libros::Nueva(c, c.numero);
            ASSERT_EQ(d->Consultar(q), 1);
            CambiarReferencia(*d, c);
            try {
                d->Guardar(s);
            } catch (const db::Error &) {
                EXPECT_FALSE(d->GetNuevo());
                EXPECT_EQ(d->GetNumero(), c.numero);
                throw;
            }
        };
        break;
    case Accion::Eliminar:
        r.retenida = "UPDATE " + tabla + " SET REFERENCIA = 'otra' WHERE " + facturas_libros::ClaveCabecera(c);
        r.registro = c.registro;
        r.motivo = "otro terminal";
        r.accion = Accion::Eliminar;
        r.guardar = [c](db::Query &q, db::Statement &s) {
            auto d = facturas_libros::Nueva(c, c.numero);
            ASSERT_EQ(d->Consultar(q), 1);
            d->Eliminar(s);
        };
        break;
    case Accion::Insertar:
        r.retenida = c.tipo == Tipo::Compra
                         ? "INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_) VALUES (3, " + std::to_string(c.libre) + ")"
                         : "INSERT INTO FACTURA (SERIE_, FACTURA_, TIPO_FACTURA) VALUES (3, " +
                               std::to_string(c.libre) + ", 1)";
        r.registro = c.registroLibre;
        r.guardar = [c](db::Query &, db::Statement &s) {
            auto d = facturas_libros::Nueva(c, c.libre);
            switch (c.tipo) {
            case Tipo::Venta: static_cast<TFacturaSalidaAlmacen &>(*d).Cliente.SetCodigo(21); break;
            case Tipo::Compra: static_cast<TFacturaEntradaAlmacen &>(*d).Proveedor->SetCodigo("P1"); break;
            case Tipo::TPV: {
                auto &f = static_cast<TFacturaTPV &>(*d);
                facturas_libros::LlenarTPV(f, c.libre);
                prueba::Linea(*f.Lineas, f, "ART1");
                break;
            }
            }
            d->SetFecha(libros::Dia(3, 6));
            try {
                d->Guardar(s);
            } catch (const db::Error &) {
                EXPECT_TRUE(d->GetNuevo()) << "a refused insert leaves the invoice new, to be saved again";
                EXPECT_EQ(d->GetNumero(), c.libre);
                throw;
            }
        };
        break;
    }
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, r));
}

INSTANTIATE_TEST_SUITE_P(Clases, FacturaRechazada,
                         ::testing::ValuesIn(testsupport::Rechazados(facturas_libros::Clases())),
                         testsupport::NombreDeCaso());

// A save refused while another terminal holds a later row, saved again once
// it is let go, stores what the user changed.
class FacturaGuardadaTrasRechazo : public FacturasRechazadasTest, public ::testing::WithParamInterface<Clase> {};

TEST_P(FacturaGuardadaTrasRechazo, SavedAgainOnceLetGoItStoresWhatTheUserChanged) {
    const Clase &c = GetParam();
    db::Transaction tr(db_->db());
    db::Query q(tr);
    db::Statement s(tr);
    auto d = facturas_libros::Nueva(c, c.numero);
    ASSERT_EQ(d->Consultar(q), 1);
    CambiarReferencia(*d, c);
    {
        testsupport::OtraTerminal otra(*db_, FilaPosterior(c));
        EXPECT_THROW(d->Guardar(s), db::Error);
    }
    EXPECT_EQ(d->Guardar(s), 1);
    EXPECT_TRUE(messages_.empty()) << messages_.last().message;
    db::Query r(tr);
    r.sql().add("SELECT REFERENCIA FROM " + std::string(facturas_libros::Cabecera(c)) + " WHERE " +
                facturas_libros::ClaveCabecera(c));
    r.open();
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.field(0).asString(), "Nueva");
    r.close();
    tr.rollback();
}

INSTANTIATE_TEST_SUITE_P(Clases, FacturaGuardadaTrasRechazo, ::testing::ValuesIn(facturas_libros::Clases()),
                         testsupport::NombreDeCaso());

// One column of a document written on its own (a mark, the cash given, the
// electronic receipt's identifier) while another terminal edits its head
// row: refused in Spanish naming the document.
struct ColumnaRechazada {
    const char *nombre;
    const char *retenida;
    const char *registro;
    std::function<void(db::Query &, db::Statement &)> guardar;
};

void PrintTo(const ColumnaRechazada &c, std::ostream *os) { *os << c.nombre; }

std::vector<ColumnaRechazada> ColumnasRechazadas() {
    const char *const venta = "UPDATE FACTURA SET REFERENCIA = 'otra' WHERE SERIE_ = 3 AND FACTURA_ = 60";
    const char *const compra = "UPDATE FACTURACOMPRA SET REFERENCIA = 'otra' WHERE SERIEFAC_ = 3 AND FACTURA_ = 60";
    const char *const tpv = "UPDATE FACTURA SET REFERENCIA = 'otra' WHERE SERIE_ = 3 AND FACTURA_ = 25";
    // The invoice of the kind as stored, changed by `cambiar`.
    const auto leida = [](Tipo tipo, std::function<int(TDocumento &, db::Statement &)> cambiar) {
        return [tipo, cambiar](db::Query &q, db::Statement &s) {
            for (const Clase &c : facturas_libros::Clases())
                if (c.tipo == tipo) {
                    auto d = facturas_libros::Nueva(c, c.numero);
                    ASSERT_EQ(d->Consultar(q), 1);
                    cambiar(*d, s);
                }
        };
    };
    const auto tpvLeida = [leida](std::function<int(TFacturaTPV &, db::Statement &)> cambiar) {
        return leida(Tipo::TPV,
                     [cambiar](TDocumento &d, db::Statement &s) { return cambiar(static_cast<TFacturaTPV &>(d), s); });
    };
    return {
        {"FacturaVentaValidada", venta, "la factura 3/60", leida(Tipo::Venta, [](TDocumento &d, db::Statement &s) {
             d.SetValidado(false);
             return d.ActualizarValidado(s);
         })},
        {"FacturaVentaEnviada", venta, "la factura 3/60", leida(Tipo::Venta, [](TDocumento &d, db::Statement &s) {
             auto &f = static_cast<TFacturaSalidaAlmacen &>(d);
             f.SetEnviadoEmail(false);
             return f.ActualizarEnviadoEmail(s);
         })},
        {"FacturaVentaTicketBAI", venta, "la factura 3/60", leida(Tipo::Venta, [](TDocumento &d, db::Statement &s) {
             d.TICKETBAI_ID = 77;
             return d.ActualizarTicketBAI(s);
         })},
        {"FacturaCompraValidada", compra, "la factura de compra 3/60",
         leida(Tipo::Compra,
               [](TDocumento &d, db::Statement &s) {
                   d.SetValidado(false);
                   return d.ActualizarValidado(s);
               })},
        {"FacturaCompraTicketBAI", compra, "la factura de compra 3/60",
         leida(Tipo::Compra,
               [](TDocumento &d, db::Statement &s) {
                   d.TICKETBAI_ID = 77;
                   return d.ActualizarTicketBAI(s);
               })},
        {"FacturaTPVValidada", tpv, "la factura TPV 3/25", tpvLeida([](TFacturaTPV &f, db::Statement &s) {
             f.SetValidado(false);
             return f.ActualizarValidado(s);
         })},
        {"FacturaTPVTicketBAI", tpv, "la factura TPV 3/25", tpvLeida([](TFacturaTPV &f, db::Statement &s) {
             f.TICKETBAI_ID = 77;
             return f.ActualizarTicketBAI(s);
         })},
        {"FacturaTPVContado", tpv, "la factura TPV 3/25", tpvLeida([](TFacturaTPV &f, db::Statement &s) {
             f.CONTADO = 20;
             return f.ActualizarContado(s);
         })},
        {"FacturaTPVCambio", tpv, "la factura TPV 3/25", tpvLeida([](TFacturaTPV &f, db::Statement &s) {
             f.CAMBIO = 2.5;
             return f.ActualizarCambio(s);
         })},
        {"FacturaTPVEnviada", tpv, "la factura TPV 3/25", tpvLeida([](TFacturaTPV &f, db::Statement &s) {
             f.SetEnviadoEmail(false);
             return f.ActualizarEnviadoEmail(s);
         })},
        {"AlbaranVentaEnviado",
         "UPDATE SALIDAALMACEN SET REFERENCIA = 'otra' WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROSALIDA_ = 103",
         "el albarán de venta 3/103",
         [](db::Query &q, db::Statement &s) {
             TAlbaranVenta nota;
             nota.Serie->SetSerie(3);
             nota.SetNumero(103);
             ASSERT_EQ(nota.Consultar(q), 1);
             nota.SetEnviadoEmail(false);
             nota.ActualizarEnviadoEmail(s);
         }},
    };
}

class ColumnaRechazadaTest : public FacturasRechazadasTest, public ::testing::WithParamInterface<ColumnaRechazada> {};

TEST_P(ColumnaRechazadaTest, TheWriteIsRefusedAndNamed) {
    const ColumnaRechazada &c = GetParam();
    testsupport::Rechazo r;
    r.retenida = c.retenida;
    r.registro = c.registro;
    r.motivo = "otro terminal";
    r.aviso = testsupport::Aviso::Lanzado;
    r.guardar = c.guardar;
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, r));
}

INSTANTIATE_TEST_SUITE_P(Columnas, ColumnaRechazadaTest, ::testing::ValuesIn(ColumnasRechazadas()),
                         testsupport::NombreDeCaso());

// A new point-of-sale invoice, 3/27, selling a voucher with 2.5 left on the
// customer's account: its save issues the voucher with its line and writes
// the receivable before the customer's balance, the row another terminal
// holds.
void VentaDeUnBonoACuenta(TFacturaTPV &f, db::Query &q) {
    facturas_libros::LlenarTPV(f, 27);
    ASSERT_EQ(f.Cliente.Consultar(q), 1);
    TLineaVenta &l = prueba::Linea(*f.Lineas, f, "BN");
    l.Kit = std::make_unique<TBono>();
    l.Kit->SetCodigo("BN");
    l.EsKit = true;
    f.CUENTA = 2.5;
    f.CrearVencimiento(q, f.CUENTA);
}

const char *const kClienteRetenido = "UPDATE CLIENTE SET NOMBRE = 'Bar Sol 2' WHERE CLIENTE_ = 21";

// Refused, it leaves no row and gives the invoice back as the user left it:
// no voucher issued, the customer's balance as it was.
TEST_F(FacturasRechazadasTest, ANewSaleOfAVoucherOnAccountRefusedAtTheBalanceIsGivenBackWhole) {
    testsupport::Rechazo r;
    r.retenida = kClienteRetenido;
    r.registro = "la factura TPV 3/27";
    r.motivo = "otro terminal";
    r.guardar = [](db::Query &q, db::Statement &s) {
        TFacturaTPV f;
        VentaDeUnBonoACuenta(f, q);
        testsupport::MemoriaDevuelta([&f] { return prueba::MemoriaDeVenta(f); }, [&] { f.Guardar(s); });
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, r));
}

// Saved again once let go, it is stored once: one voucher issued, the
// amount owed once, in the database and in the invoice's customer.
TEST_F(FacturasRechazadasTest, ANewSaleOfAVoucherOnAccountSavedAgainAfterARefusalIsStoredOnce) {
    db::Transaction tr(db_->db());
    db::Query q(tr);
    db::Statement s(tr);
    const auto guardado = [&] {
        return testsupport::Filas(
                   tr, "SELECT (SELECT COUNT(*) FROM FACTURA WHERE SERIE_ = 3 AND FACTURA_ = 27) || '/' || "
                       "(SELECT COUNT(*) FROM CLIBONO WHERE FACTURA_ = 27) || '/' || "
                       "(SELECT COUNT(*) FROM VENCIMIENTOTPV WHERE SERIE_ = 3 AND FACTURA_ = 27) FROM RDB$DATABASE")
            .front();
    };
    const auto debeGuardado = [&] {
        return std::stod(testsupport::Filas(tr, "SELECT COALESCE(DEBE, 0) FROM CLIENTE WHERE CLIENTE_ = 21").front());
    };
    const std::string antes = guardado();
    TFacturaTPV f;
    VentaDeUnBonoACuenta(f, q);
    const double debe = f.Cliente.DEBE;
    {
        testsupport::OtraTerminal otra(*db_, kClienteRetenido);
        EXPECT_THROW(f.Guardar(s), db::Error);
    }
    EXPECT_EQ(guardado(), antes);
    EXPECT_EQ(f.Guardar(s), 1);
    EXPECT_EQ(guardado(), "1/1/1") << "the invoice, its voucher and its receivable";
    EXPECT_DOUBLE_EQ(debeGuardado(), debe + 2.5) << "the customer owes the amount once";
    EXPECT_DOUBLE_EQ(f.Cliente.DEBE, debe + 2.5) << "the invoice's customer owes the amount once";
    tr.rollback();
}

// ---- A delivery note another terminal invoiced or deleted ---------------------------------

// A delivery note this terminal gathers into a new invoice, which another
// terminal meanwhile invoiced into an invoice of its own (numbered as this
// one's, or otherwise) or deleted, and committed; or is invoicing now. The
// new invoice's save is refused whole, naming it and, before its own row
// meets the other's number, the note: the note is not invoiced twice, nor an
// invoice made of a note that is gone; nothing of it stays, and the invoice
// stands in memory as it was (new, its number, its notes).
enum class Nota { Facturada, Eliminada, Facturandose };

struct NotaTomada {
    const char *nombre;
    bool compra;
    Nota nota;
    // The other terminal's invoice has the number this one's was given: the
    // note, taken first, is what refuses this one, not the number.
    bool mismoNumero = false;
};

void PrintTo(const NotaTomada &n, std::ostream *os) { *os << n.nombre; }

class FacturaDeNotaTomada : public FacturasRechazadasTest, public ::testing::WithParamInterface<NotaTomada> {
protected:
    // A new note of customer 21 (supplier P1) in the books, committed.
    static void NuevaNota(bool compra, int numero) {
        db_->exec(compra ? "INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, FECHA, PROVEEDOR_, ALMACEN_) "
                           "VALUES (10, 3, " + std::to_string(numero) + ", '2026-03-05', 'P1', 'A1')"
                         : "INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, FECHA, CLIENTE_, ALMACEN_) "
                           "VALUES (10, 3, " + std::to_string(numero) + ", '2026-03-05', 21, 'A1')");
    }
    // Invoice `factura` of series 3 gathering note `numero`, read on `q`.
    static std::unique_ptr<TDocumento> Facturar(bool compra, int numero, int factura, db::Query &q) {
        if (compra) {
            auto nota = std::make_unique<TAlbaranCompra>();
            nota->Serie->SetSerie(3);
            nota->SetNumero(numero);
            EXPECT_EQ(nota->Consultar(q), 1);
            auto f = std::make_unique<TFacturaEntradaAlmacen>();
            f->Serie->SetSerie(3);
            EXPECT_GT(f->AgregarAlbaran(nota.get(), q), 0);
            f->SetNumero(factura);
            return f;
        }
        TAlbaranVenta nota;
        nota.Serie->SetSerie(3);
        nota.SetNumero(numero);
        EXPECT_EQ(nota.Consultar(q), 1);
        auto f = std::make_unique<TFacturaSalidaAlmacen>();
        EXPECT_TRUE(f->AgregarAlbaran(&nota, &q, nullptr));
        f->SetNumero(factura);
        return f;
    }
};

TEST_P(FacturaDeNotaTomada, TheInvoiceIsRefusedWholeAndStoresNothing) {
    const NotaTomada &n = GetParam();
    static int siguiente = 0;
    const int caso = siguiente++;
    const int numero = 500 + caso, nuestra = 70 + caso, suya = n.mismoNumero ? nuestra : 90 + caso;
    NuevaNota(n.compra, numero);

    // This terminal gathers the note first.
    std::unique_ptr<TDocumento> factura;
    {
        db::Transaction tr(db_->db());
        db::Query q(tr);
        factura = Facturar(n.compra, numero, nuestra, q);
        tr.commit();
    }
    ASSERT_FALSE(HasFailure());
    const auto otra = [&](db::Transaction &tr) {
        db::Query q(tr);
        db::Statement s(tr);
        if (n.nota == Nota::Eliminada) {
            s.sql().add(std::string("DELETE FROM ") + (n.compra ? "ENTRADAALMACEN" : "SALIDAALMACEN") +
                        " WHERE TIPO_ = 10 AND SERIE_ = 3 AND " + (n.compra ? "NUMEROENTRADA_" : "NUMEROSALIDA_") +
                        " = " + std::to_string(numero));
            s.execute();
        } else {
            EXPECT_EQ(Facturar(n.compra, numero, suya, q)->Guardar(s), 1);
        }
    };
    std::optional<testsupport::OtraTerminal> facturando;
    if (n.nota == Nota::Facturandose)
        facturando.emplace(*db_, otra);
    else
        testsupport::OtraTerminal::Terminada(*db_, otra);
    ASSERT_FALSE(HasFailure());

    const std::string nota = std::string("el albarán de ") + (n.compra ? "compra" : "venta") + " 3/" +
                             std::to_string(numero);
    testsupport::Rechazo r;
    r.registro = std::string(n.compra ? "la factura de compra 3/" : "la factura 3/") + std::to_string(nuestra);
    switch (n.nota) {
    case Nota::Facturada: r.motivo = "otro terminal ya ha facturado " + nota + " en la factura 3/" + std::to_string(suya); break;
    case Nota::Eliminada: r.motivo = "otro terminal ha eliminado " + nota + "."; break;
    case Nota::Facturandose: r.motivo = "otro terminal está cambiando ahora estos datos"; break;
    }
    r.aviso = testsupport::Aviso::Lanzado;
    r.delMotor = n.nota == Nota::Facturandose;
    r.guardar = [&](db::Query &, db::Statement &s) {
        testsupport::MemoriaDevuelta(
            [&] {
                const auto notas = n.compra ? static_cast<TFacturaEntradaAlmacen &>(*factura).Albaranes.size()
                                            : static_cast<TFacturaSalidaAlmacen &>(*factura).Albaranes.size();
                return std::to_string(factura->GetNumero()) + " nueva " + std::to_string(factura->GetNuevo()) +
                       " notas " + std::to_string(notas);
            },
            [&] { factura->Guardar(s); });
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, r));
}

INSTANTIATE_TEST_SUITE_P(Casos, FacturaDeNotaTomada,
                         ::testing::Values(NotaTomada{"VentaFacturada", false, Nota::Facturada},
                                           NotaTomada{"VentaEliminada", false, Nota::Eliminada},
                                           NotaTomada{"VentaFacturandose", false, Nota::Facturandose},
                                           NotaTomada{"CompraFacturada", true, Nota::Facturada},
                                           NotaTomada{"CompraEliminada", true, Nota::Eliminada},
                                           NotaTomada{"CompraFacturandose", true, Nota::Facturandose},
                                           NotaTomada{"VentaFacturadaConElMismoNumero", false, Nota::Facturada, true},
                                           NotaTomada{"VentaFacturandoseConElMismoNumero", false, Nota::Facturandose,
                                                      true},
                                           NotaTomada{"CompraFacturadaConElMismoNumero", true, Nota::Facturada, true},
                                           NotaTomada{"CompraFacturandoseConElMismoNumero", true, Nota::Facturandose,
                                                      true}),
                         [](const auto &info) { return std::string(info.param.nombre); });

}  // namespace
