// A treasury save that is refused on one of its rows, because another
// terminal holds that row in an unfinished change or already stored its key,
// leaves every row as it was in the caller's transaction, even those it had
// written before, and says why in Spanish, naming the record. The caller
// that reports the error and commits keeps its own work and nothing of the
// save.
#include "parties/Cliente.h"
#include "parties/Proveedor.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/TestDatabase.h"
#include "treasury/Banco.h"
#include "treasury/Caja.h"
#include "treasury/ConceptoCartera.h"
#include "treasury/ConceptoMovimientoCaja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/FormaPago.h"
#include "treasury/MovimientoCaja.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/Turno.h"
#include "treasury/VencimientoCobro.h"
#include "treasury/VencimientoPago.h"
#include "treasury/tests/CarteraPrueba.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The books every case starts from, committed, so that another terminal
// sees them: cash movement 12 of series 7 with a split of two rows, the
// cash concept it names and one nothing names (6), bank branch 2100/1 with
// an account, payment method 3, register 2, customer concept 5, a
// point-of-sale due date with its first portfolio movement, and an orphan
// split row under the number the next movement of the series takes.
void Libros(testsupport::TestDatabase &db) {
    db.exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGMOVIMIENTOCAJA) VALUES (7, 'Caja', 13)");
    db.exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA VALUES (4, 2, 'Retirada', '57000004')");
    db.exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA VALUES (6, 1, 'Fondo', '57000006')");
    db.exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (3, 'Bizum', '57200003')");
    db.exec("INSERT INTO MOVIMIENTOCAJA (CAJA_, TURNO_, ALMACEN_, SERIE_, FECHA_APERTURA_, MOVIMIENTO_, FECHAHORA, "
            "CONCEPTO_, DESCRIPCION, IMPORTE, OTRASFP, SINCRONIZADO) VALUES (2, 3, 'A1', 7, '2026-05-02 08:30:00', 12, "
            "'2026-05-02 12:00:00', 4, 'Retirada', 20, 20, 'S')");
    db.exec("INSERT INTO MOVIMIENTOCAJA_FP VALUES (7, 12, '0', 3, 'Bizum', NULL, 15)");
    db.exec("INSERT INTO MOVIMIENTOCAJA_FP VALUES (7, 12, '1', 3, 'Bizum', NULL, 5)");
    db.exec("INSERT INTO MOVIMIENTOCAJA_FP VALUES (7, 1, '0', 3, 'Bizum', NULL, 9)");
    db.exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD) VALUES (2100, 1, 'Banco Uno')");
    db.exec("INSERT INTO CUENTABANCARIA VALUES (2100, 1, 111, 10, '57200001', 'S', 'ES01')");
    // The accounts of a branch deleted once: they stay under its codes.
    db.exec("INSERT INTO CUENTABANCARIA VALUES (2100, 9, 333, 30, '57200009', 'S', 'ES09')");
    db.exec("INSERT INTO CAJA (CAJA_, NOMBRE, ACTIVO) VALUES (2, 'Barra', 1)");
    db.exec("INSERT INTO CONCEPTOCARTERA VALUES (5, 'C', 'Cobro', 'H', '')");
    db.exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, IMPORTE) VALUES (50, 'T', '2026-05-01', 30)");
    db.exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE) VALUES (50, 1, 'C', 30)");
}

// The shift the cash movements hang from, and movement `numero` of it.
struct Caja {
    Caja() {
        turno.SetTurno(3);
        turno.SetFechaApertura(db::DateTime::fromParts(2026, 5, 2, 8, 30));
        turno.Caja->SetCodigo(2);
        turno.Caja->Serie.SetSerie(7);
        turno.Caja->Almacen.SetCodigo("A1");
    }
    std::unique_ptr<TMovimientoCaja> Movimiento(int numero) {
        auto m = std::make_unique<TMovimientoCaja>();
        m->Conjunto = turno.MovimientosCaja.get();
        m->MOVIMIENTO_ = numero;
        return m;
    }
    TTurno turno;
};

struct Rechazo {
    const char *nombre;
    const char *otraTerminal;  // the row another terminal holds; none for a key taken
    testsupport::LeerYGuardar guardar;  // reads, changes and saves: refused
    const char *registro;               // how the message names the record
    const char *porque;                 // what it says of the cause
    testsupport::Accion accion = testsupport::Accion::Actualizar;
};

void PrintTo(const Rechazo &r, std::ostream *os) { *os << r.nombre; }

// The books committed once for a suite: a refused save leaves them as
// they were for the next case.
template <class Caso>
class ConLibros : public ::testing::TestWithParam<Caso> {
protected:
    static void SetUpTestSuite() {
        db_ = std::make_unique<testsupport::TestDatabase>();
        Libros(*db_);
    }
    static void TearDownTestSuite() { db_.reset(); }
    static inline std::unique_ptr<testsupport::TestDatabase> db_;
};

class TesoreriaRechazoTest : public ConLibros<Rechazo> {};

// Thrown to the caller, which has written a row of its own before the save:
// it stays, and nothing of the save, once the caller reports the refusal
// and commits.
TEST_P(TesoreriaRechazoTest, LeavesEveryRowAsItWasAndSaysWhyInSpanish) {
    const Rechazo &c = GetParam();
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, {c.otraTerminal ? c.otraTerminal : "", c.guardar, c.registro,
                                                     c.porque, testsupport::Aviso::Lanzado, c.accion}));
}

// Reads the record `clave` names, changes it and saves it.
template <class T>
testsupport::LeerYGuardar LeerCambiarGuardar(std::function<void(T &)> clave, std::function<void(T &)> cambio) {
    return [clave, cambio](db::Query &q, db::Statement &s) {
        T o;
        clave(o);
        ASSERT_GT(o.Consultar(q), 0);
        cambio(o);
        o.Actualizar(s);
    };
}

constexpr const char *kOcupado = "otro terminal está cambiando ahora estos datos";
constexpr const char *kClave = "otro terminal acaba de guardar un registro con la misma clave";

const Rechazo kRechazos[] = {
    {"MovimientoDeCajaCuyoSplitTieneOtraTerminal", "UPDATE MOVIMIENTOCAJA_FP SET IMPORTE = 6 WHERE NUMERO = '1'",
     [](db::Query &q, db::Statement &s) {
         Caja caja;
         auto m = caja.Movimiento(12);
         ASSERT_EQ(m->Consultar(q), 1);
         m->IMPORTE = 25;
         m->ImportesFP->GetItem(1)->Importe = 10;
         m->Actualizar(s);
     },
     "Movimiento Caja 12", kOcupado},
    {"MovimientoDeCajaNuevoCuyoSplitTieneLaClaveTomada", nullptr,
     [](db::Query &q, db::Statement &s) {
         // Number 1 is free in MOVIMIENTOCAJA, but an old split row holds its
         // key. The collection it records on a due date is written before
         // the split: it must not stay either.
         Caja caja;
         auto m = caja.Movimiento(-1);
         m->Concepto->CONCEPTO_ = 4;
         m->IMPORTE = 9;
         q.sql().add("SELECT * FROM FORMAPAGO WHERE FORMAPAGO_ = 3");
         q.open();
         m->ImportesFP->AddImporte(q, 9);
         q.close();
         prueba::VtoDeTipo vto('T');
         vto.VENCIMIENTO_ = 50;
         auto cobro = std::make_unique<TMvtoCarteraCobro>();
         cobro->SetVencimiento(&vto);
         cobro->SetMovimientoCaja(m.get());
         cobro->Concepto->SetConcepto(5);
         cobro->HABER = 9;
         cobro->SetModificado(true);
         m->MovimientosCartera.push_back(std::move(cobro));
         try {
             m->Insertar(s);
         } catch (const db::Error &) {
             // Refused: the movement is new again, without the number it
             // took, and so is its collection, to be stored with it again.
             EXPECT_EQ(m->MOVIMIENTO_, -1);
             EXPECT_TRUE(m->Nuevo);
             const TMovimientoCartera &c = *m->MovimientosCartera.front();
             EXPECT_TRUE(c.Nuevo);
             EXPECT_TRUE(c.Modificado);
             EXPECT_EQ(c.NUMERO, 0) << "the number it was given within its due date";
             throw;
         }
     },
     "Movimiento Caja 1", kClave},
    {"BancoCuyaCuentaTieneOtraTerminal", "UPDATE CUENTABANCARIA SET IBAN = 'ES02' WHERE CUENTA_ = 111",
     [](db::Query &q, db::Statement &s) {
         TBanco b;
         b.SetKeyValues({2100, 1});
         ASSERT_EQ(b.Consultar(q), 1);
         b.NOMBREENTIDAD = "Banco Uno y Medio";
         b.GetCuenta(0)->IBAN = "ES03";
         b.GetCuenta(0)->SetModificado(true);
         b.Actualizar(s);
     },
     "Banco 2100/1 «Banco Uno y Medio»", kOcupado},
    {"BancoNuevoCuyaCuentaTieneLaClaveTomada", nullptr,
     [](db::Query &, db::Statement &s) {
         TBanco b;
         b.Init();
         b.SetKeyValues({2100, 9});
         b.NOMBREENTIDAD = "Banco Nueve";
         auto cuenta = std::make_unique<TCuentaBancaria>();
         cuenta->Init();
         cuenta->SetCuenta(333);
         b.AddCuenta(std::move(cuenta));
         b.Insertar(s);
     },
     "Banco 2100/9 «Banco Nueve»", kClave},
    {"FormaDePagoConOtraTerminal", "UPDATE FORMAPAGO SET DESCRIPCION = 'Bizum 2' WHERE FORMAPAGO_ = 3",
     LeerCambiarGuardar<TFormaPago>([](TFormaPago &f) { f.SetCodigo(3); },
                                    [](TFormaPago &f) { f.DESCRIPCION = "Bizum 3"; }),
     "Forma Pago 3 «Bizum 3»", kOcupado},
    {"CajaConOtraTerminal", "UPDATE CAJA SET NOMBRE = 'Terraza' WHERE CAJA_ = 2",
     LeerCambiarGuardar<TCaja>([](TCaja &caja) { caja.SetCodigo(2); }, [](TCaja &caja) { caja.NOMBRE = "Salón"; }),
     "Caja 2 «Salón»", kOcupado},
    {"ConceptoDeCarteraConOtraTerminal", "UPDATE CONCEPTOCARTERA SET DESCRIPCION = 'Cobro 2' WHERE CONCEPTO_ = 5",
     LeerCambiarGuardar<TConceptoCarteraCliente>([](TConceptoCarteraCliente &c) { c.SetConcepto(5); },
                                                 [](TConceptoCarteraCliente &c) { c.SetDescripcion("Cobro 3"); }),
     "Concepto Cartera Cliente 5 «Cobro 3»", kOcupado},
    {"ConceptoDeCajaEliminadoConOtraTerminal",
     "UPDATE CONCEPTOMOVIMIENTOCAJA SET CTACONTABLE = '57000007' WHERE CONCEPTO_ = 6",
     [](db::Query &q, db::Statement &s) {
         TConceptoMovimientoCaja c;
         c.CONCEPTO_ = 6;
         ASSERT_EQ(c.Consultar(q), 1);
         c.Eliminar(s);
     },
     "Concepto Mvto Caja 6 «Fondo»", kOcupado, testsupport::Accion::Eliminar},
};

INSTANTIATE_TEST_SUITE_P(Rechazos, TesoreriaRechazoTest, ::testing::ValuesIn(kRechazos), testsupport::NombreDeCaso());

// A cash movement's delete takes its split with it, or leaves both: a split
// left under a freed number is read by the next movement of the series as
// its own. The refusal is shown, naming the movement in Spanish.
struct Retenida {
    const char *nombre;
    const char *sql;  // another terminal's uncommitted UPDATE
};

void PrintTo(const Retenida &r, std::ostream *os) { *os << r.nombre; }

class MovimientoCajaEliminadoTest : public ConLibros<Retenida> {};

TEST_P(MovimientoCajaEliminadoTest, LeavesTheMovementWithItsSplitAndNamesIt) {
    testsupport::Rechazo rechazo;
    rechazo.retenida = GetParam().sql;
    rechazo.guardar = [](db::Query &q, db::Statement &s) {
        Caja caja;
        auto m = caja.Movimiento(12);
        ASSERT_EQ(m->Consultar(q), 1);
        m->Eliminar(s);
    };
    rechazo.registro = "Movimiento Caja 12";
    rechazo.motivo = kOcupado;
    rechazo.accion = testsupport::Accion::Eliminar;
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, rechazo));
}

// The movement's row goes first, its split after it.
INSTANTIATE_TEST_SUITE_P(
    OtraTerminal, MovimientoCajaEliminadoTest,
    ::testing::Values(
        Retenida{"TheMovementHeld",
                 "UPDATE MOVIMIENTOCAJA SET DESCRIPCION = 'Retirada 2' WHERE SERIE_ = 7 AND MOVIMIENTO_ = 12"},
        Retenida{"ASplitRowHeld",
                 "UPDATE MOVIMIENTOCAJA_FP SET IMPORTE = 14 WHERE SERIE_ = 7 AND MOVIMIENTO_ = 12 AND NUMERO = '1'"}),
    [](const auto &info) { return std::string(info.param.nombre); });

// A due date's rows (its VENCIMIENTO row, its first portfolio movement, its
// side row; its references when deleted) are written all or nothing: a
// refusal on any of them leaves none, and names the due date in Spanish.
// Due date 60 of customer 12, with its movement and a reference, committed.
class VencimientoRechazadoTest : public ::testing::TestWithParam<testsupport::Rechazo> {
protected:
    static void SetUpTestSuite() {
        db_ = std::make_unique<testsupport::TestDatabase>();
        db_->exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (60, 'C', "
                  "'2026-05-01', 'Vto. Factura', 40)");
        db_->exec("INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, NUMERO) VALUES (60, 12, 1)");
        db_->exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE) VALUES (60, 1, 'C', 40)");
        db_->exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) VALUES (60, 'S', "
                  "3, 41, 10)");
    }
    static void TearDownTestSuite() { db_.reset(); }
    static inline std::unique_ptr<testsupport::TestDatabase> db_;
};

TEST_P(VencimientoRechazadoTest, LeavesNothingOfTheDueDateAndNamesIt) {
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, GetParam()));
}

// A new due date `id` of 25 (a customer's, or a supplier's with this code),
// inserted; when refused, it must still be new, under its id, holding no movement.
testsupport::LeerYGuardar Nuevo(int id, const char *proveedor = nullptr) {
    return [id, proveedor](db::Query &, db::Statement &s) {
        std::unique_ptr<TVencimiento> v;
        if (proveedor) {
            auto pago = std::make_unique<TVencimientoPago>();
            pago->Proveedor->SetCodigo(proveedor);
            v = std::move(pago);
        } else {
            auto cobro = std::make_unique<TVencimientoCobro>();
            cobro->Cliente->SetCodigo(12);
            v = std::move(cobro);
        }
        v->SetCodigo(id);
        v->SetFecha(db::DateTime::fromParts(2026, 6, 1));
        v->SetConcepto("Vto. nuevo");
        v->SetImporte(25);
        v->SetNumero(1);
        try {
            v->Insertar(s);
        } catch (const db::Error &) {
            // Refused: the due date stands as the user left it, to be saved again.
            EXPECT_TRUE(v->Nuevo);
            EXPECT_EQ(v->VENCIMIENTO_, id);
            EXPECT_TRUE(v->Movimientos.empty());
            throw;
        }
    };
}

const testsupport::Rechazo kRechazosVencimiento[] = {
    // Another terminal is storing a due date under the same id.
    testsupport::Rechazo{"INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (70, 'P')", Nuevo(70),
                         "Vencimiento cobro 0000070", ""},
    // The due date and its movement are written; its side row names a
    // supplier code longer than the table holds and is refused.
    testsupport::Rechazo{"", Nuevo(71, "PROVEEDOR_11"), "Vencimiento pago 0000071",
                         "la base de datos lo ha rechazado"},
    // A collection of 40 settles due date 60 and marks it collected; another
    // terminal holds its side row. The due date stands as it was read, not
    // collected, holding only its first movement.
    testsupport::Rechazo{"UPDATE VENCIMIENTOCOBRO SET NUMERO = 2 WHERE VENCIMIENTO_ = 60",
                         [](db::Query &q, db::Statement &) {
                             TVencimientoCobro v;
                             v.SetCodigo(60);
                             ASSERT_EQ(v.Consultar(q), 1);
                             ASSERT_EQ(v.LoadMovimientos(q), 1);
                             const char cobrado = v.COBRADO;
                             ASSERT_NE(cobrado, 'S');
                             const std::size_t movimientos = v.Movimientos.size();
                             ASSERT_GT(movimientos, 0u);
                             v.SetModificado(true);
                             prueba::VtoDeTipo anticipo('A');
                             anticipo.SetCodigo(61);
                             TMvtoCarteraCobro entrega;
                             entrega.SetVencimiento(&anticipo);
                             entrega.NUMERO = 2;
                             try {
                                 v.AddMovimientoRef(q, entrega, 40);
                             } catch (const db::Error &) {
                                 EXPECT_EQ(v.COBRADO, cobrado);
                                 EXPECT_TRUE(v.Modificado);
                                 EXPECT_EQ(v.Movimientos.size(), movimientos);
                                 throw;
                             }
                         },
                         "Vencimiento cobro 0000060", "otro terminal está cambiando ahora estos datos"},
    // The references go first; another terminal holds the due date's row.
    testsupport::Rechazo{"UPDATE VENCIMIENTO SET CONCEPTO = 'Vto. cambiado' WHERE VENCIMIENTO_ = 60",
                         [](db::Query &q, db::Statement &s) {
                             TVencimientoCobro v;
                             v.SetCodigo(60);
                             ASSERT_EQ(v.Consultar(q), 1);
                             v.Eliminar(s);
                         },
                         "Vencimiento cobro 0000060", "otro terminal está cambiando ahora estos datos",
                         testsupport::Aviso::LanzadoOEnCaja, testsupport::Accion::Eliminar},
};

const char *const kRechazosVencimientoNombres[] = {
    "InsertWhileAnotherTerminalStoresTheId",
    "InsertWhoseSideRowIsRefused",
    "ACollectionThatSettlesItWhileAnotherTerminalHoldsItsSideRow",
    "DeleteWhileAnotherTerminalHoldsTheDueDate",
};

INSTANTIATE_TEST_SUITE_P(Rechazos, VencimientoRechazadoTest, ::testing::ValuesIn(kRechazosVencimiento),
                         [](const auto &info) { return std::string(kRechazosVencimientoNombres[info.index]); });

}  // namespace
