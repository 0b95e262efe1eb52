// Every kind of stock document read by a fresh object and saved again as
// the user saves it (the totals first), unchanged, leaves every row of every
// table as it was, twice: as this program left its rows and as each other
// program leaves them. A save another terminal's unfinished change refuses
// (an update, a delete, an insert) leaves nothing of itself and is named in
// Spanish. What the user changes is stored.
#include "catalogue/Almacen.h"
#include "db/Error.h"
#include "parties/Proveedor.h"
#include "treasury/VtoAnticipoCobro.h"
#include "treasury/VtoAnticipoPago.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/tests/LibrosAlmacen.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using libros::Clase;
using testsupport::Dejadas;
using testsupport::Tabla;
using enum testsupport::Dejadas;

// The amounts a save computes again from the lines' quantities, prices,
// discounts and rates, and those inputs: at their extremes the sums
// overflow. A line's served state follows its served quantity; an advance
// above the total refuses the save.
const std::vector<std::string> kImportesLinea = {
    "CANTIDAD",  "CANT_SERVIDA", "CANT_PEDIDA",      "PRECIO",          "DTO",          "IMPDTO",
    "DTO2",      "IMPDTO2",      "DTO3",             "IMPDTO3",         "DTO4",         "IMPDTO4",
    "IMPORTEDTO", "PORCOMI",     "IMPCOMI",          "PRECIOCOSTE",     "BASE",         "IVA",
    "IMPORTEIVA", "RECARGO",     "IMPORTERECARGO",   "IMPORTETOTAL",    "PORRETENCION", "IMPRETENCION",
    "IMPORTETASAS", "CAJAS",     "IVA_TASAS",        "IMPIVA_TASAS",    "RECARGO_TASAS", "IMPRECARGO_TASAS",
    "PORCENTAJE_TASA", "IMPORTE_TASA", "FACTORV",    "FACTORC",         "BULTOSLIN",    "SERVIDO"};
const std::vector<std::string> kImportesCabecera = {
    "TOTAL",        "IMPORTEDTO",   "IMPORTERECFINANCIERO", "TOTALBASE",      "TOTALIVA",           "TOTALRECARGO",
    "SUBTOTAL",     "IVAPORTES",    "RECPORTES",            "IMPRETENCION",   "TOTALTASAS",         "TOTALIVA_TASAS",
    "TOTALRECARGO_TASAS", "NUMBULTOS", "PORDTO",            "PORRECFINANCIERO", "PORTES",           "TOTALIMPESPECIAL",
    "IMPIVAIMPESPECIAL", "RECIMPESPECIAL", "PORIMPESPECIAL", "ANTICIPO", "ANTICIPOTOTAL"};

// The ways other programs leave a kind's rows that change something of them:
// the header's SINCRONIZADO is the save's (below), its other rows have none.
std::vector<Dejadas> DejadasDe(const Clase &) { return testsupport::LasDemas({Sincronizadas}); }

// The tables a kind owns, their rows of its document and the columns the way
// leaves alone, each for its reason.
std::vector<Tabla> TablasDe(const Clase &c, Dejadas como) {
    const std::string lineas = libros::ClaveLineas(c);
    const std::string n = std::to_string(c.numero), t = std::to_string(c.tipo), es = c.compra ? "'E'" : "'S'";
    // The save refuses a document whose party, prospect, warehouse or payment
    // method does not exist.
    std::vector<std::string> cabecera = {"ALMACEN_", "FORMAPAGO_"};
    if (c.compra)
        cabecera.insert(cabecera.end(), {"PROVEEDOR_", "POSIBLEPROVEEDOR_"});
    else
        cabecera.insert(cabecera.end(), {"CLIENTE_", "POSIBLECLIENTE_"});
    // The save writes the number of lines it holds; a goods-out document is
    // sent again by every save (SINCRONIZADO 'N').
    cabecera.insert(cabecera.end(), {"NUMLINEAS", "SINCRONIZADO"});
    std::vector<std::string> linea;
    if (como == Dejadas::Extremos) {
        cabecera.insert(cabecera.end(), kImportesCabecera.begin(), kImportesCabecera.end());
        linea.insert(linea.end(), kImportesLinea.begin(), kImportesLinea.end());
    }
    std::vector<Tabla> tablas = {
        {libros::Cabecera(c), libros::ClaveCabecera(c), cabecera},
        {libros::Lineas(c), lineas, linea},
        {c.compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL", lineas, {}},
        // A reference names a line on each side (ES, ES_REF: sales or
        // purchase), one of them this document's.
        {c.compra ? "REFERENCIASENTRADA" : "REFERENCIASSALIDA",
         "(" + lineas + " AND ES=" + es + ") OR (TIPO_REF=" + t + " AND SERIE_REF=3 AND NUMERO_REF=" + n +
             " AND ES_REF=" + es + ")",
         {}},
    };
    // A line stores its e-invoice extension only while something is in it:
    // an empty one goes with the save.
    if (!c.compra) tablas.push_back({"FACE_AMP_LIN_FAC", lineas, {"INFO_ADICIONAL"}});
    if (c.anticipo) {
        const std::string vto = "VENCIMIENTO_ = " + std::to_string(c.anticipo);
        tablas.push_back({"VENCIMIENTO", vto, {}});
        // The advance is the document's by its type, series and number.
        tablas.push_back({c.compra ? "VTOANTIPAGO" : "VTOANTICOBRO",
                          vto + " AND TIPO_ = " + t + " AND SERIE_ = 3 AND " +
                              (c.compra ? "NUMEROENTRADA_ = " : "NUMEROSALIDA_ = ") + n,
                          {}});
        tablas.push_back({"MOVIMIENTOCARTERA", vto, {}});
        // The order's advance and its application to the note: the row names
        // both documents.
        const int base = c.compra ? 200 : 100;
        tablas.push_back({"REFERENCIASVTO",
                          "VENCIMIENTO_ = " + std::to_string(c.compra ? 711 : 701) +
                              " AND TIPODOC_ = 9 AND SERIE_ = 3 AND NUMERODOC_ = " + std::to_string(base + 2) +
                              " AND TIPO_REF = 10 AND SERIE_REF = 3 AND NUMDOC_REF = " + std::to_string(base + 3) +
                              " AND ES = " + es,
                          {}});
    }
    return tablas;
}

// A fresh object of the kind reads the document and saves it as the user does.
testsupport::LeerYGuardar Pasada(const Clase &c) {
    return [c](db::Query &q, db::Statement &s) {
        auto d = libros::Nuevo(c, c.numero);
        ASSERT_EQ(d->Consultar(q), 1);
        ASSERT_FALSE(d->GetNuevo());
        EXPECT_EQ(d->Guardar(s), 1);
    };
}

class DocumentosGuardadosDeNuevoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        libros::Escribir(*tr_);
        ASSERT_TRUE(messages_.empty()) << messages_.last().message;
    }
};

class DocumentoGuardadoDeNuevo : public DocumentosGuardadosDeNuevoTest,
                                 public ::testing::WithParamInterface<Clase> {};

TEST_P(DocumentoGuardadoDeNuevo, AFreshObjectReadsItAndSavesItUnchanged) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Clases, DocumentoGuardadoDeNuevo, ::testing::ValuesIn(libros::Clases()),
                         testsupport::NombreDeCaso());

// The same document as each other program leaves its rows, each way that
// changes something of them.
class DocumentoDejadoPorOtros : public DocumentosGuardadosDeNuevoTest,
                                public ::testing::WithParamInterface<std::tuple<Clase, Dejadas>> {};

TEST_P(DocumentoDejadoPorOtros, AFreshObjectReadsItAndSavesItUnchanged) {
    const auto &[clase, como] = GetParam();
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, TablasDe(clase, como), como));
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(clase)));
}

INSTANTIATE_TEST_SUITE_P(Clases, DocumentoDejadoPorOtros,
                         ::testing::ValuesIn(testsupport::ConSusDejadas(libros::Clases(), DejadasDe)),
                         testsupport::NombreDeCaso());

// The ways a kind leaves out change nothing of its rows.
TEST_P(DocumentoGuardadoDeNuevo, TheWaysItLeavesOutChangeNothingOfItsRows) {
    EXPECT_TRUE(testsupport::LasDemasNoCambian(
        *tr_, [&c = GetParam()](Dejadas como) { return TablasDe(c, como); }, DejadasDe(GetParam())));
}

// Remarks another terminal left NULL, which the user fills with a text that
// looks empty: the text is stored.
class ObservacionesEscritas : public DocumentosGuardadosDeNuevoTest,
                              public ::testing::WithParamInterface<std::tuple<Clase, const char *>> {};

TEST_P(ObservacionesEscritas, ARemarkTheUserTypesIsStored) {
    const auto &[clase, texto] = GetParam();
    Exec(std::string("UPDATE ") + libros::Cabecera(clase) + " SET OBSERVACIONES = NULL WHERE " +
         libros::ClaveCabecera(clase));
    auto d = libros::Nuevo(clase, clase.numero);
    ASSERT_EQ(d->Consultar(*q_), 1);
    if (clase.compra)
        static_cast<TEntradaAlmacen &>(*d).SetObservaciones(texto);
    else
        static_cast<TSalidaAlmacen &>(*d).SetObservaciones(texto);
    ASSERT_EQ(d->Guardar(*s_), 1);
    EXPECT_TRUE(messages_.empty()) << messages_.last().message;
    const db::Value guardado = Scalar(std::string("SELECT OBSERVACIONES FROM ") + libros::Cabecera(clase) + " WHERE " +
                                      libros::ClaveCabecera(clase));
    ASSERT_FALSE(guardado.isNull());
    EXPECT_EQ(guardado.toString(), texto);
}

INSTANTIATE_TEST_SUITE_P(Clases, ObservacionesEscritas,
                         ::testing::Combine(::testing::ValuesIn(libros::Clases()), ::testing::Values("0", "N")),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).nombre) + "_" + std::get<1>(info.param);
                         });

// The order's advance applied to its note: brought to nothing by the user,
// the application goes with the note's save (left as read it stays, also
// with no amount, as the rows above show).
class AplicacionAnulada : public DocumentosGuardadosDeNuevoTest, public ::testing::WithParamInterface<Clase> {};

TEST_P(AplicacionAnulada, AnApplicationTheUserBringsToNothingGoes) {
    const Clase &c = GetParam();
    auto d = libros::Nuevo(c, c.numero);
    ASSERT_EQ(d->Consultar(*q_), 1);
    const auto anular = [](auto &nota) {
        ASSERT_EQ(nota.ReferenciasAnticipos.size(), 1u);
        nota.ReferenciasAnticipos[0]->SetImporteRef(0);
    };
    if (c.compra)
        anular(static_cast<TEntradaAlmacen &>(*d));
    else
        anular(static_cast<TSalidaAlmacen &>(*d));
    ASSERT_EQ(d->Guardar(*s_), 1);
    EXPECT_TRUE(messages_.empty()) << messages_.last().message;
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM REFERENCIASVTO WHERE VENCIMIENTO_ = ") +
                     (c.compra ? "711" : "701"))
                  .toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(Notas, AplicacionAnulada, ::testing::Values(libros::Clases()[2], libros::Clases()[5]),
                         testsupport::NombreDeCaso());

// The order's advance applied twice to its note, once with no amount (as
// another program leaves it): REFERENCIASVTO has no key, so the two rows are
// alike in every column that says which application they are. Read and saved
// unchanged, the note writes both back as they were.
class AplicacionRepetida : public DocumentosGuardadosDeNuevoTest, public ::testing::WithParamInterface<Clase> {};

TEST_P(AplicacionRepetida, TwoAlikeApplicationsBothSurviveAnUnchangedSave) {
    const Clase &c = GetParam();
    const std::string vto = c.compra ? "711" : "701";
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_, NUMERODOC_, TIPODOC_, SERIE_REF, TIPO_REF, "
         "NUMDOC_REF, FACTURA_REF, IMPORTE_REF) SELECT VENCIMIENTO_, ES, SERIE_, NUMERODOC_, TIPODOC_, SERIE_REF, "
         "TIPO_REF, NUMDOC_REF, FACTURA_REF, NULL FROM REFERENCIASVTO WHERE VENCIMIENTO_ = " + vto);
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM REFERENCIASVTO WHERE IMPORTE_REF IS NULL AND VENCIMIENTO_ = " + vto).toInt(),
              1);
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(c)));
}

INSTANTIATE_TEST_SUITE_P(Notas, AplicacionRepetida, ::testing::Values(libros::Clases()[2], libros::Clases()[5]),
                         testsupport::NombreDeCaso());

// ---- Refused saves -------------------------------------------------------------------

// The books committed once for the suite: another terminal sees them.
class DocumentosRechazadosTest : public MasterDbTest<> {
protected:
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        testsupport::MessageRecorder mensajes;
        db::Transaction tr(db_->db());
        libros::Escribir(tr);
        tr.commit();
    }
};

using testsupport::Accion;
using Rechazado = testsupport::Rechazado<Clase>;

class DocumentoRechazado : public DocumentosRechazadosTest, public ::testing::WithParamInterface<Rechazado> {};

// An update: the reference changed, another terminal holding the second
// line, which the save writes after the header. A delete: another terminal
// holding the header row, which goes after the lines, references and
// advances. An insert: another terminal writing a document of the number the
// series gives (300), its insert not yet committed.
TEST_P(DocumentoRechazado, TheSaveIsRefusedWholeAndNamed) {
    const Clase &c = GetParam().clase;
    testsupport::Rechazo r;
    switch (GetParam().accion) {
    case Accion::Actualizar:
        r.retenida = std::string("UPDATE ") + libros::Lineas(c) + " SET COMENTARIO = 'otro' WHERE " +
                     libros::ClaveLineas(c) + " AND NUM_LIN = 1";
        r.registro = c.registro;
        r.guardar = [c](db::Query &q, db::Statement &s) {
            auto d = libros::Nuevo(c, c.numero);
            ASSERT_EQ(d->Consultar(q), 1);
            if (c.compra)
                static_cast<TEntradaAlmacen &>(*d).REFERENCIA = "Nueva";
            else
                static_cast<TSalidaAlmacen &>(*d).SetReferencia("Nueva");
            d->SetModificado(true);
            EXPECT_EQ(d->Guardar(s), 0);
            // Refused: still the stored document the user changed.
            EXPECT_FALSE(d->GetNuevo());
            EXPECT_TRUE(d->GetModificado());
        };
        break;
    case Accion::Eliminar:
        r.retenida = std::string("UPDATE ") + libros::Cabecera(c) + " SET REFERENCIA = 'otra' WHERE " +
                     libros::ClaveCabecera(c);
        r.registro = c.registro;
        r.accion = Accion::Eliminar;
        r.guardar = [c](db::Query &q, db::Statement &s) {
            auto d = libros::Nuevo(c, c.numero);
            ASSERT_EQ(d->Consultar(q), 1);
            d->SetModificado(true);
            const int numero = d->GetNumero();
            const std::size_t lineas = c.compra ? static_cast<TEntradaAlmacen &>(*d).Lineas.size()
                                                : static_cast<TSalidaAlmacen &>(*d).Lineas.size();
            try {
                d->Eliminar(s);
            } catch (const db::Error &) {
                // Refused: the document stands as it was read and changed.
                EXPECT_FALSE(d->GetNuevo());
                EXPECT_TRUE(d->GetModificado());
                EXPECT_EQ(d->GetNumero(), numero);
                EXPECT_EQ(c.compra ? static_cast<TEntradaAlmacen &>(*d).Lineas.size()
                                   : static_cast<TSalidaAlmacen &>(*d).Lineas.size(),
                          lineas);
                throw;
            }
        };
        break;
    case Accion::Insertar:
        r.retenida = std::string("INSERT INTO ") + libros::Cabecera(c) + " (TIPO_, SERIE_, " +
                     (c.compra ? "NUMEROENTRADA_" : "NUMEROSALIDA_") + ") VALUES (" + std::to_string(c.tipo) +
                     ", 3, 300)";
        r.registro = c.registroNuevo;
        r.guardar = [c](db::Query &q, db::Statement &s) {
            auto d = libros::Nuevo(c);
            auto linea = std::make_unique<TLineaAlmacen>();
            linea->Articulo.SetCodigo("ART1");
            ASSERT_EQ(linea->Articulo.Consultar(q), 1);
            linea->SetCantidad(2);
            linea->SetPrecio(10);
            if (c.compra) {
                auto &e = static_cast<TEntradaAlmacen &>(*d);
                e.Proveedor->SetCodigo("P1");
                e.Almacen->SetCodigo("A1");
                linea->DocumentoCompra = &e;
                e.Lineas.push_back(std::move(linea));
            } else {
                auto &v = static_cast<TSalidaAlmacen &>(*d);
                v.Cliente.SetCodigo(21);
                v.Almacen->SetCodigo("A1");
                linea->DocumentoVenta = &v;
                v.Lineas.push_back(std::move(linea));
            }
            EXPECT_EQ(d->Guardar(s), 0);
            EXPECT_TRUE(d->GetNuevo());
            EXPECT_EQ(d->GetNumero(), 0) << "a number the refused save took is given back with it";
        };
        break;
    }
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, r));
}

INSTANTIATE_TEST_SUITE_P(Clases, DocumentoRechazado, ::testing::ValuesIn(testsupport::Rechazados(libros::Clases())),
                         testsupport::NombreDeCaso());

// A save refused while another terminal holds a line gives back what it
// changed in the document too (the rows its lines hold, what it remembers of
// its advances): saved again once the line is let go, the document stores
// what the user changed, a line taken out and the other one moved to its
// place, an advance changed in place.
class DocumentoGuardadoTrasRechazo : public DocumentosRechazadosTest, public ::testing::WithParamInterface<Clase> {};

TEST_P(DocumentoGuardadoTrasRechazo, SavedAgainOnceLetGoItStoresWhatTheUserChanged) {
    const Clase &c = GetParam();
    db::Transaction tr(db_->db());
    db::Query q(tr);
    db::Statement s(tr);
    auto d = libros::Nuevo(c, c.numero);
    ASSERT_EQ(d->Consultar(q), 1);
    const auto cambiar = [](auto &doc) {
        doc.REFERENCIA = "Nueva";
        doc.Lineas.erase(doc.Lineas.begin());
        if (!doc.Anticipos.empty()) {
            doc.Anticipos.front()->SetImporte(25);
            doc.SetAnticipoTotal(25);
        }
    };
    if (c.compra)
        cambiar(static_cast<TEntradaAlmacen &>(*d));
    else
        cambiar(static_cast<TSalidaAlmacen &>(*d));
    {
        testsupport::OtraTerminal otra(*db_, std::string("UPDATE ") + libros::Lineas(c) +
                                                 " SET COMENTARIO = 'otro' WHERE " + libros::ClaveLineas(c) +
                                                 " AND NUM_LIN = 1");
        testsupport::MessageRecorder mensajes;
        EXPECT_EQ(d->Guardar(s), 0);
        EXPECT_EQ(mensajes.messages().size(), 1u);
    }
    EXPECT_EQ(d->Guardar(s), 1);
    EXPECT_TRUE(messages_.empty()) << messages_.last().message;
    const auto columna = [&](const std::string &sql) {
        db::Query r(tr);
        r.sql().add(sql);
        r.open();
        const std::string v = r.eof() ? "<ninguna>" : r.field(0).asString();
        r.close();
        return v;
    };
    EXPECT_EQ(columna(std::string("SELECT REFERENCIA FROM ") + libros::Cabecera(c) + " WHERE " +
                      libros::ClaveCabecera(c)),
              "Nueva");
    EXPECT_EQ(columna(std::string("SELECT LIST(NUM_LIN || ':' || ARTICULO_) FROM ") + libros::Lineas(c) + " WHERE " +
                      libros::ClaveLineas(c)),
              "0:ART2");
    EXPECT_EQ(columna(std::string("SELECT LIST(NUM_LIN || ':' || VALOR_) FROM ") +
                      (c.compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL") + " WHERE " + libros::ClaveLineas(c)),
              "0:R");
    if (c.anticipo) {
        EXPECT_EQ(columna("SELECT CAST(IMPORTE AS INTEGER) FROM VENCIMIENTO WHERE VENCIMIENTO_ = " +
                          std::to_string(c.anticipo)),
                  "25");
    }
    tr.rollback();
}

INSTANTIATE_TEST_SUITE_P(Clases, DocumentoGuardadoTrasRechazo, ::testing::ValuesIn(libros::Clases()),
                         testsupport::NombreDeCaso());

}  // namespace
