// Cash movements and their concepts: numbering within the register's series,
// the insert with its split and portfolio movements, the update that rewrites
// the split alone, the read with concept, customer, split and portfolio
// movements, what a read or Init leaves alone, and the clear error of a
// movement in no shift.
#include "parties/Cliente.h"
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Caja.h"
#include "treasury/ConceptoMovimientoCaja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/MovimientoCaja.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/RecuentoSaldoFinal.h"
#include "treasury/Turno.h"
#include "treasury/Vencimiento.h"
#include "treasury/tests/CarteraPrueba.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The raw INSERTs below spell this same moment as '2026-05-02 08:30'; change both together.
const db::DateTime kApertura = db::DateTime::fromParts(2026, 5, 2, 8, 30);

// A movement holds no register, shift or series of its own. It reaches them through Conjunto,
// which leads to turno_, and from there come register 2, shift 3, warehouse A1 and series 7. Tests
// build a movement with Nuevo, fill it, run one operation and then look at the tables with Scalar
// or Col, or start from raw rows and read them with Consultar.
class MovimientoCajaTest : public MasterDbTest<> {
protected:
    // The concept's account 57000004 differs from the accounts the tests give to movements, so it
    // is clear which one was read. Method 2 has an account of blanks, to be treated as none. There
    // is no SERIE row: a test that needs the stored counter adds it.
    void SetUp() override {
        MasterDbTest::SetUp();
        turno_.SetTurno(3);
        turno_.SetFechaApertura(kApertura);
        turno_.Caja->SetCodigo(2);
        turno_.Caja->Serie.SetSerie(7);
        turno_.Caja->Almacen.SetCodigo("A1");
        Exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO, CTACONTABLE) "
             "VALUES (4, 2, 'Retirada', '57000004')");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (1, 'Bizum', '57200001')");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (2, 'Vale', '   ')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF) VALUES (43, 'Ana Ruiz', '12345678Z')");
    }
    // The movement is linked to the shift's set but not added to it, so the test owns it. Conjunto
    // is a plain pointer into turno_, which as a fixture member outlives the movements made in a
    // test body.
    std::unique_ptr<TMovimientoCaja> Nuevo() {
        auto m = std::make_unique<TMovimientoCaja>();
        m->Conjunto = turno_.MovimientosCaja.get();
        return m;
    }
    // A stored movement of another register, shift or series.
    void Stored(int serie, int numero, int caja = 1) {
        // Shift 1, the first of May and, by default, register 1 all differ from turno_, so a
        // movement made by Nuevo shares at most the series with these rows. Concept 4 exists, so a
        // read that joins the concepts still finds them.
        Exec("INSERT INTO MOVIMIENTOCAJA (CAJA_, TURNO_, ALMACEN_, SERIE_, FECHA_APERTURA_, MOVIMIENTO_, CONCEPTO_) "
             "VALUES (" + std::to_string(caja) + ", 1, 'A1', " + std::to_string(serie) + ", '2026-05-01', " +
             std::to_string(numero) + ", 4)");
    }
    // A payment method as the split holds it, read from FORMAPAGO.
    void AddFP(TMovimientoCaja &m, int fp, double importe) {
        q_->sql().clear();
        q_->sql().add("SELECT * FROM FORMAPAGO WHERE FORMAPAGO_=" + std::to_string(fp));
        q_->open();
        // AddImporte takes the method from the row the cursor is on, so the query stays open until
        // it returns and is then closed for the next user of q_. The order of the calls decides
        // the position each entry is stored under.
        m.ImportesFP->AddImporte(*q_, importe);
        q_->close();
    }
    // Series and number are enough to find a row here, as long as the test has not stored the same
    // number for two registers. The column may also be an SQL expression.
    db::Value Col(int numero, const std::string &columna, int serie = 7) {
        return Scalar("SELECT " + columna + " FROM MOVIMIENTOCAJA WHERE SERIE_=" + std::to_string(serie) +
                      " AND MOVIMIENTO_=" + std::to_string(numero));
    }
    TTurno turno_;
};

// One numbering case: the numbers already stored in the register's series and in a different one,
// and the number to be offered next.
struct NumeracionCase {
    std::vector<int> serie7;  // numbers of the register's series (repeats: other registers)
    std::vector<int> serie8;
    int expected;
};

class MovimientoCajaNumeracion : public MovimientoCajaTest, public ::testing::WithParamInterface<NumeracionCase> {};

TEST_P(MovimientoCajaNumeracion, FirstFreeNumberOfTheSeries) {
    // Each row gets a register of its own, from 11 up, so that a number can be repeated within a
    // series, as in {1, 1, 3}.
    int caja = 10;
    for (int n : GetParam().serie7) Stored(7, n, ++caja);
    for (int n : GetParam().serie8) Stored(8, n, ++caja);
    EXPECT_EQ(Nuevo()->GetPrimerCodigoLibre(*q_).toInt(), GetParam().expected);
}

// In {1, 1, 3} the candidate starts at 1, the two rows with 1 move it to 2 and 3, and the row with
// 3 moves it to 4. In {1, 1, 4} it reaches 3 and stops, since 4 is beyond it. The 2 that was
// skipped is free as well: with repeats the result is a free number, not the lowest one. Series 8
// must not fill or open gaps, as {2, 3} with {1} shows.
INSTANTIATE_TEST_SUITE_P(Casos, MovimientoCajaNumeracion,
                         ::testing::Values(NumeracionCase{{1, 2, 3}, {}, 4}, NumeracionCase{{2, 3}, {1}, 1},
                                           NumeracionCase{{}, {1, 2}, 1}, NumeracionCase{{1, 2}, {3}, 3},
                                           // each row moves the candidate once: still a free number
                                           NumeracionCase{{1, 1, 3}, {}, 4}, NumeracionCase{{1, 1, 4}, {}, 3}));

TEST_F(MovimientoCajaTest, InsertWritesTheRowTheSplitAndThePortfolioMovements) {
    // Series 7 holds 1 and 2 and series 8 holds 3, so 3 is the right answer only if the other
    // series is ignored.
    Stored(7, 1);
    Stored(7, 2);
    Stored(8, 3);
    // The stored counter says 1, which is already taken, so the insert has to look for the free
    // number and then correct the counter.
    Exec("INSERT INTO SERIE (SERIE_, SIGMOVIMIENTOCAJA) VALUES (7, 1)");
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (50, 'T')");
    // The due date already has its movement number 1, so the collection added below has to become
    // number 2.
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_) VALUES (50, 1, 'C')");

    auto m = Nuevo();
    m->FECHAHORA = db::DateTime::fromParts(2026, 5, 2, 12, 15, 30);
    m->Concepto->CONCEPTO_ = 4;
    m->DESCRIPCION = "Cobro de cuenta";
    m->REFERENCIA = "R-9";
    m->IMPORTE = 80;
    m->CONTADO = 50;
    m->TARJETA = 10;
    m->CTACONTABLE = "57000009";
    m->CONTABILIZADO = true;
    m->TPVPC_REDSYS = "T1";
    m->Recuento->SetCant010E(5);
    m->Recuento->SetCant500E(1);
    // Method 1 takes position 0 and method 2 position 1. The split check further down multiplies
    // amounts by 10 to print them as whole numbers, so 15 appears as 150 and 5 as 50, and the
    // blank account of method 2 appears as a dash.
    AddFP(*m, 1, 15);
    AddFP(*m, 2, 5);
    prueba::VtoDeTipo vto('T');
    // The collection keeps a plain pointer to this due date, so it must stay alive until the
    // insert has run.
    vto.VENCIMIENTO_ = 50;
    auto cobro = std::make_unique<TMvtoCarteraCobro>();
    cobro->SetVencimiento(&vto);
    // The back pointer may be set before the collection is moved into the vector: the movement is
    // on the heap and its address does not change.
    cobro->SetMovimientoCaja(m.get());
    cobro->Concepto->SetConcepto(6);
    cobro->HABER = 80;
    m->MovimientosCartera.push_back(std::move(cobro));

    EXPECT_EQ(m->Insertar(*s_), 1);
    EXPECT_EQ(m->MOVIMIENTO_, 3) << "the free number of its own series";
    EXPECT_FALSE(m->Nuevo || m->Modificado || m->Cargado);
    // The counter becomes the number just used plus one, 3 + 1 = 4, in the table and in the series
    // object alike, so the two do not drift apart.
    EXPECT_EQ(Scalar("SELECT SIGMOVIMIENTOCAJA FROM SERIE WHERE SERIE_=7").toInt(), 4);
    EXPECT_EQ(turno_.Caja->Serie.SIGMOVIMIENTOCAJA, 4);

    EXPECT_EQ(Col(3, "CAJA_").toInt(), 2);
    EXPECT_EQ(Col(3, "TURNO_").toInt(), 3);
    EXPECT_EQ(Col(3, "ALMACEN_").toString(), "A1");
    EXPECT_EQ(Col(3, "FECHA_APERTURA_").toDateTime(), kApertura);
    EXPECT_EQ(Col(3, "FECHAHORA").toDateTime(), m->FECHAHORA);
    EXPECT_EQ(Col(3, "CONCEPTO_").toInt(), 4);
    EXPECT_EQ(Col(3, "DESCRIPCION").toString(), "Cobro de cuenta");
    EXPECT_EQ(Col(3, "CONTADO").toDouble(), 50.0);
    EXPECT_EQ(Col(3, "TARJETA").toDouble(), 10.0);
    // The test set no such field: it is the sum of the split, 15 + 5. With 50 in cash and 10 by
    // card it makes up the 80 of IMPORTE.
    EXPECT_EQ(Col(3, "OTRASFP").toDouble(), 20.0);
    EXPECT_EQ(Col(3, "SINCRONIZADO").toString(), "N");
    EXPECT_EQ(Col(3, "CONTABILIZADO").toString(), "S");
    EXPECT_TRUE(Col(3, "CLIENTE_").isNull());
    EXPECT_EQ(Col(3, "TPVPC_REDSYS").toString(), "T1");
    EXPECT_EQ(Col(3, "CANT010E").toInt(), 5);
    EXPECT_EQ(Col(3, "CANT500E").toInt(), 1);
    EXPECT_EQ(Col(3, "CANT001C").toInt(), 0);

    // The split: positions from 0 as text, a blank account stored as NULL.
    EXPECT_EQ(Scalar("SELECT LIST(NUMERO || ':' || FORMAPAGO_ || ':' || DESCFORMAPAGO || ':' || "
                     "COALESCE(CTACONTABLEFP, '-') || ':' || CAST(IMPORTE * 10 AS INTEGER), ' ') FROM (SELECT * FROM MOVIMIENTOCAJA_FP "
                     "WHERE SERIE_=7 AND MOVIMIENTO_=3 ORDER BY NUMERO)")
                  .toString(),
              "0:1:Bizum:57200001:150 1:2:Vale:-:50");

    // The portfolio movement: numbered after the due date's first, pointing back.
    EXPECT_EQ(Scalar("SELECT NUMERO || ':' || SERIE_MOV_ || ':' || MOVIMIENTOCAJA_ || ':' || TIPO_ FROM "
                     "MOVIMIENTOCARTERA WHERE VENCIMIENTO_=50 AND NUMERO>1")
                  .toString(),
              "2:7:3:C");
}

// A series whose SERIE row is missing leaves the series object's counter
// stale (1 on a fresh object): the number is still the free one, and two
// inserts in a row get two numbers.
TEST_F(MovimientoCajaTest, ANewMovementTakesTheFreeNumberWhateverTheSeriesCounter) {
    Stored(7, 1);
    Stored(7, 2);
    auto a = Nuevo();
    a->Concepto->CONCEPTO_ = 4;
    a->Insertar(*s_);
    // The second insert runs in the same transaction, so it sees the row of the first and moves on
    // to 4 although the counter has not changed.
    auto b = Nuevo();
    b->Concepto->CONCEPTO_ = 4;
    b->Insertar(*s_);
    EXPECT_EQ(a->MOVIMIENTO_, 3);
    EXPECT_EQ(b->MOVIMIENTO_, 4);
    EXPECT_EQ(turno_.Caja->Serie.SIGMOVIMIENTOCAJA, 1) << "no SERIE row was updated";
    // Two rows stored by hand plus two inserted: neither insert replaced another row.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCAJA WHERE SERIE_=7").toInt(), 4);
}

TEST_F(MovimientoCajaTest, UpdateRewritesTheSplitAndLeavesThePortfolioMovements) {
    auto m = Nuevo();
    m->Concepto->CONCEPTO_ = 4;
    m->Cliente = std::make_unique<TCliente>();
    m->Cliente->SetCodigo(43);
    AddFP(*m, 1, 15);
    AddFP(*m, 2, 5);
    m->Insertar(*s_);
    // Kept for the raw SQL below, which has to name the number the insert chose.
    const int n = m->MOVIMIENTO_;
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (50, 'T')");
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER, SERIE_MOV_, MOVIMIENTOCAJA_) "
         "VALUES (50, 2, 'C', 80, 7, " + std::to_string(n) + ")");
    // Marks the row as already synchronised, so the 'N' checked later can come from the update
    // alone: a changed movement has to be sent again.
    Exec("UPDATE MOVIMIENTOCAJA SET SINCRONIZADO='S'");

    prueba::VtoDeTipo vto('T');
    vto.VENCIMIENTO_ = 50;
    auto cobro = std::make_unique<TMvtoCarteraCobro>();
    cobro->SetVencimiento(&vto);
    // This collection of 1 exists in memory only. If the update wrote portfolio movements, the
    // table would show a second row or a HABER other than 80.
    cobro->HABER = 1;
    m->MovimientosCartera.push_back(std::move(cobro));
    // The split is replaced as a whole: two entries are stored, one is held, and after the update
    // the table must hold just that one, back at position 0.
    m->ImportesFP->ClearImportes();
    AddFP(*m, 2, 7.5);
    m->IMPORTE = 7.5;
    // Dropping the customer object is how a movement loses its customer; the update then writes
    // NULL over the 43.
    m->Cliente.reset();

    EXPECT_EQ(m->Actualizar(*s_), 1);
    // An update leaves the movement loaded, whereas an insert leaves Cargado false.
    EXPECT_TRUE(m->Cargado);
    EXPECT_FALSE(m->Nuevo || m->Modificado);
    EXPECT_EQ(Col(n, "IMPORTE").toDouble(), 7.5);
    EXPECT_EQ(Col(n, "SINCRONIZADO").toString(), "N");
    EXPECT_TRUE(Col(n, "CLIENTE_").isNull());
    EXPECT_EQ(Scalar("SELECT LIST(NUMERO || ':' || FORMAPAGO_) FROM MOVIMIENTOCAJA_FP WHERE SERIE_=7").toString(),
              "0:2");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=50").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT HABER FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=50").toDouble(), 80.0);
}

TEST_F(MovimientoCajaTest, ReadBringsConceptCustomerSplitAndPortfolioMovements) {
    // The movement's account 57000099 differs from its concept's 57000004, and that tells which of
    // the two same-named columns of the join was read.
    Exec("INSERT INTO MOVIMIENTOCAJA (CAJA_, TURNO_, ALMACEN_, SERIE_, FECHA_APERTURA_, MOVIMIENTO_, FECHAHORA, "
         "CONCEPTO_, DESCRIPCION, REFERENCIA, IMPORTE, CONTADO, TARJETA, OTRASFP, CTACONTABLE, CONTABILIZADO, "
         "CLIENTE_, TPVPC_CECABANK, CANT002C, CANT200E) VALUES (2, 3, 'A1', 7, '2026-05-02 08:30', 5, "
         "'2026-05-02 13:00', 4, 'Pago', 'R1', 30, 20, 5, 5, '57000099', 'S', 43, 'CB', 6, 2)");
    Stored(8, 5);  // the same number in another series
    // Position 1 is stored before position 0, so the right order can come only from sorting by
    // NUMERO. Its name also differs from the method's present one, and its account is NULL.
    Exec("INSERT INTO MOVIMIENTOCAJA_FP (SERIE_, MOVIMIENTO_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, "
         "IMPORTE) VALUES (7, 5, '1', 1, 'Bizum (entonces)', NULL, 3)");
    Exec("INSERT INTO MOVIMIENTOCAJA_FP (SERIE_, MOVIMIENTO_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, "
         "IMPORTE) VALUES (7, 5, '0', 2, 'Vale', '57900000', 2)");
    // Number 6 exists for collections and for payments, so a concept has to be looked up by number
    // and side together.
    Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (6, 'C', 'Cobro', 'H')");
    Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (6, 'P', 'Pago', 'D')");
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (50, 'T')");
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (51, 'B')");
    // The first two rows point at movement 5 of series 7. The third points at movement 5 of series
    // 8 and must be left out.
    for (const char *fila : {"50, 2, 'C', 6, 12, 7, 5", "51, 3, 'P', 6, 4, 7, 5", "51, 4, 'P', 6, 1, 8, 5"})
        Exec(std::string("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, HABER, SERIE_MOV_, "
                         "MOVIMIENTOCAJA_) VALUES (") + fila + ")");

    auto m = Nuevo();
    // The number is all the caller sets; the series comes from the shift through Conjunto.
    m->MOVIMIENTO_ = 5;
    EXPECT_EQ(m->Consultar(*q_), 1);
    // The read goes through several queries on the same q_ and has to leave it closed, or the
    // caller's next query would find it in use.
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(m->FECHAHORA, db::DateTime::fromParts(2026, 5, 2, 13));
    EXPECT_EQ(m->Concepto->CONCEPTO_, 4);
    EXPECT_EQ(m->Concepto->DESCRIPCIONCONCEPTO, "Retirada");
    EXPECT_EQ(m->Concepto->CTACONTABLE, "57000099") << "the joined row's first CTACONTABLE is the movement's";
    // The type belongs to the concept's row; the movement keeps a copy, so it can be asked without
    // going through Concepto.
    EXPECT_EQ(m->TipoMovimiento, 2);
    EXPECT_EQ(m->DESCRIPCION, "Pago");
    EXPECT_EQ(m->REFERENCIA, "R1");
    EXPECT_EQ(m->IMPORTE, 30.0);
    EXPECT_EQ(m->CONTADO, 20.0);
    EXPECT_EQ(m->TARJETA, 5.0);
    EXPECT_TRUE(m->CONTABILIZADO);
    EXPECT_EQ(m->TPVPC_CECABANK, "CB");
    EXPECT_EQ(m->Recuento->CANT002C, 6);
    EXPECT_EQ(m->Recuento->CANT200E, 2);
    // Stops the test here if no customer was created, as the next lines dereference it.
    ASSERT_TRUE(m->Cliente);
    EXPECT_EQ(m->Cliente->CLIENTE_, 43);
    EXPECT_EQ(m->Cliente->NIF, "12345678Z");
    EXPECT_EQ(m->Cliente->NOMBRE, "Ana Ruiz");

    ASSERT_EQ(m->ImportesFP->GetCount(), 2);
    EXPECT_EQ(m->ImportesFP->Total, 5.0);
    // Item 0 is the row with NUMERO '0', although it was stored second. The total above is 3 + 2.
    EXPECT_EQ(m->ImportesFP->GetItem(0)->FormaPago->GetCodigo(), 2);
    EXPECT_EQ(m->ImportesFP->GetItem(0)->FormaPago->GetCtaContable(), "57900000");
    // The entry keeps the name saved with the movement, so renaming a method does not rewrite past
    // movements.
    EXPECT_EQ(m->ImportesFP->GetItem(1)->FormaPago->GetDescFormaPago(), "Bizum (entonces)");
    EXPECT_EQ(m->ImportesFP->GetItem(1)->FormaPago->GetCtaContable(), "57200001") << "the method's own account";

    // The portfolio movements of this series only, each of its row's side
    // with its concept, attached to a due date of its number.
    ASSERT_EQ(m->MovimientosCartera.size(), 2u);
    const TMovimientoCartera &cobro = *m->MovimientosCartera[0];
    const TMovimientoCartera &pago = *m->MovimientosCartera[1];
    // TIPO_ decides the class: 'C' gives a collection and 'P' a payment. Later writes depend on
    // it, because the object takes its side from its class.
    EXPECT_NE(dynamic_cast<const TMvtoCarteraCobro *>(&cobro), nullptr);
    EXPECT_NE(dynamic_cast<const TMvtoCarteraPago *>(&pago), nullptr);
    ASSERT_TRUE(cobro.Concepto && pago.Concepto);
    EXPECT_EQ(cobro.Concepto->CONCEPTO_, 6);
    EXPECT_EQ(pago.Concepto->CONCEPTO_, 6);
    ASSERT_TRUE(cobro.Vencimiento && pago.Vencimiento);
    EXPECT_EQ(cobro.Vencimiento->VENCIMIENTO_, 50);
    EXPECT_EQ(pago.Vencimiento->VENCIMIENTO_, 51);
    EXPECT_EQ(cobro.HABER, 12.0);
    EXPECT_EQ(pago.NUMERO, 3);
    // The loaded parts point back to the movement that holds them, so they must not be used after
    // it is gone.
    EXPECT_EQ(cobro.MovimientoCaja, m.get());

    // Stored again, a loaded movement keeps its side and concept.
    Exec("DELETE FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=51 AND NUMERO=3");
    // The original row 3 has just been deleted, so the row found below is the one written by this
    // insert, with its side and concept taken from the object.
    EXPECT_EQ(m->MovimientosCartera[1]->Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT TIPO_ || ':' || CONCEPTO_ FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=51 AND NUMERO=3")
                  .toString(),
              "P:6");
}

// A split row stored without a ledger account of its own reads the method's;
// the movement saved again still stores none there, so the row keeps
// following the method's account. A row's own account stays, and an account
// given to an entry after the read is stored.
TEST_F(MovimientoCajaTest, AnEntryReadWithTheMethodsAccountIsWrittenBackWithoutOne) {
    Exec("INSERT INTO MOVIMIENTOCAJA (CAJA_, TURNO_, ALMACEN_, SERIE_, FECHA_APERTURA_, MOVIMIENTO_, CONCEPTO_, "
         "IMPORTE) VALUES (2, 3, 'A1', 7, '2026-05-02 08:30', 5, 4, 6)");
    // Positions 0 and 2 have no account of their own and position 1 has one, all with the same
    // method, so the differences in the result come from the entry and not from the method.
    for (const char *fila : {"'0', 1, 'Bizum', NULL, 1", "'1', 1, 'Bizum', '57299999', 2", "'2', 1, 'Bizum', NULL, 3"})
        Exec(std::string("INSERT INTO MOVIMIENTOCAJA_FP (SERIE_, MOVIMIENTO_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, "
                         "CTACONTABLEFP, IMPORTE) VALUES (7, 5, ") + fila + ")");
    auto m = Nuevo();
    m->MOVIMIENTO_ = 5;
    ASSERT_EQ(m->Consultar(*q_), 1);
    ASSERT_EQ(m->ImportesFP->GetCount(), 3);
    // On reading, this entry showed the method's 57200001 because its own was NULL. Giving it
    // another value turns it into an account of its own.
    m->ImportesFP->GetItem(2)->FormaPago->CTACONTABLE = "57200999";
    // The save has to tell an inherited account from an own one. Entry 0 holds 57200001 but goes
    // back as NULL, entry 1 keeps 57299999, and entry 2 stores its new 57200999. Writing the held
    // text for all three would tie entry 0 to today's account.
    ASSERT_EQ(m->Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT LIST(NUMERO || ':' || COALESCE(CTACONTABLEFP, 'NULL'), ' ') FROM (SELECT * FROM "
                     "MOVIMIENTOCAJA_FP WHERE SERIE_ = 7 AND MOVIMIENTO_ = 5 ORDER BY NUMERO)")
                  .toString(),
              "0:NULL 1:57299999 2:57200999");
}

TEST_F(MovimientoCajaTest, ANotFoundMovementKeepsItsFieldsAndStillReloadsItsParts) {
    Exec("INSERT INTO MOVIMIENTOCAJA_FP (SERIE_, MOVIMIENTO_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, IMPORTE) "
         "VALUES (7, 9, '0', 1, 'Bizum', 3)");
    auto m = Nuevo();
    m->MOVIMIENTO_ = 9;
    m->DESCRIPCION = "sin guardar";
    // This unsaved entry of method 2 is there to be lost: the read replaces the split even when
    // the movement itself is not found.
    AddFP(*m, 2, 50);
    // The 0 does not mean that the object is untouched. Its own fields are kept, but the split now
    // holds what the table has under number 9, here one entry of method 1.
    EXPECT_EQ(m->Consultar(*q_), 0);
    EXPECT_EQ(m->DESCRIPCION, "sin guardar");
    ASSERT_EQ(m->ImportesFP->GetCount(), 1);
    EXPECT_EQ(m->ImportesFP->GetItem(0)->FormaPago->GetCodigo(), 1);
}

// A record with a NULL customer and without the terminal columns leaves the
// customer and those texts as they were; Init keeps the cash and card parts
// and the customer.
TEST_F(MovimientoCajaTest, WhatAReadAndInitLeaveAlone) {
    Stored(7, 6);
    auto m = Nuevo();
    m->Cliente = std::make_unique<TCliente>();
    // Customer 99 is not in the table, so finding it after the read proves that the NULL in
    // CLIENTE_ left the object alone. Actualizar works the other way: a missing customer is stored
    // as NULL.
    m->Cliente->SetCodigo(99);
    m->TPVPC_CECABANK = "antes";
    m->TPVPC_REDSYS = "antes";
    q_->sql().clear();
    // CLIENTE_ is in the list and is NULL, while the two TPVPC columns are absent, so the test
    // covers both ways of having no value.
    q_->sql().add("SELECT M.MOVIMIENTO_, M.FECHAHORA, M.CONCEPTO_, CM.TIPOMOVIMIENTO, CM.DESCRIPCIONCONCEPTO, "
                  "M.CTACONTABLE, M.DESCRIPCION, M.REFERENCIA, M.IMPORTE, M.CONTADO, M.TARJETA, M.CONTABILIZADO, "
                  "M.CLIENTE_, M.CANT001C, M.CANT002C, M.CANT005C, M.CANT010C, M.CANT020C, M.CANT050C, M.CANT001E, "
                  "M.CANT002E, M.CANT005E, M.CANT010E, M.CANT020E, M.CANT050E, M.CANT100E, M.CANT200E, M.CANT500E "
                  "FROM MOVIMIENTOCAJA M JOIN CONCEPTOMOVIMIENTOCAJA CM ON CM.CONCEPTO_=M.CONCEPTO_");
    q_->open();
    // SetDatos takes the fields from the current row alone; Consultar is the one that marks the
    // movement as loaded.
    m->SetDatos(*q_);
    q_->close();
    EXPECT_EQ(m->MOVIMIENTO_, 6);
    EXPECT_EQ(m->TipoMovimiento, 2);
    ASSERT_TRUE(m->Cliente);
    EXPECT_EQ(m->Cliente->CLIENTE_, 99);
    EXPECT_EQ(m->TPVPC_CECABANK, "antes");
    EXPECT_EQ(m->TPVPC_REDSYS, "antes");
    EXPECT_TRUE(m->Nuevo) << "SetDatos leaves the flags";

    m->CONTADO = 4;
    m->TARJETA = 6;
    m->IMPORTE = 10;
    m->Recuento->SetCant001C(3);
    AddFP(*m, 1, 1);
    m->Init();
    // An emptied movement has the number -1, which no stored row here uses, and not 0.
    EXPECT_EQ(m->MOVIMIENTO_, -1);
    EXPECT_EQ(m->IMPORTE, 0.0);
    EXPECT_EQ(m->TipoMovimiento, 0);
    EXPECT_EQ(m->Concepto->CONCEPTO_, 0);
    EXPECT_EQ(m->Recuento->CANT001C, 0);
    EXPECT_EQ(m->ImportesFP->GetCount(), 0);
    // IMPORTE is 0 by now while cash and card still say 4 and 6. Whoever reuses a movement after
    // Init has to set both again, or they go into the next one.
    EXPECT_EQ(m->CONTADO, 4.0);
    EXPECT_EQ(m->TARJETA, 6.0);
    ASSERT_TRUE(m->Cliente);
    // The link to the shift survives as well, so the emptied movement can be numbered and inserted
    // without setting Conjunto again.
    EXPECT_EQ(m->Conjunto, turno_.MovimientosCaja.get());
}

TEST_F(MovimientoCajaTest, ExistsAndDeleteAddressTheirOwnSeries) {
    Stored(7, 5);
    Stored(8, 5);
    auto m = Nuevo();
    m->MOVIMIENTO_ = 5;
    // The stored row belongs to register 1 and shift 1, while the movement's shift is number 3 of
    // register 2. It is found all the same, so series and number alone make the key.
    EXPECT_TRUE(m->Existe(*q_));
    EXPECT_EQ(m->Eliminar(*s_), 1);
    EXPECT_FALSE(m->Existe(*q_));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCAJA WHERE SERIE_=8").toInt(), 1);
}

// A deleted movement takes its split with it: the next movement of the
// series gets the freed number, saves its own split and reads back only that.
TEST_F(MovimientoCajaTest, DeleteTakesTheSplitAndTheFreedNumberStartsClean) {
    Stored(8, 1);
    Exec("INSERT INTO MOVIMIENTOCAJA_FP (SERIE_, MOVIMIENTO_, NUMERO, FORMAPAGO_, IMPORTE) VALUES (8, 1, '0', 1, 3)");
    auto borrado = Nuevo();
    borrado->Concepto->CONCEPTO_ = 4;
    AddFP(*borrado, 1, 15);
    AddFP(*borrado, 2, 5);
    borrado->Insertar(*s_);
    // Series 7 was empty, so this is 1, the same number the movement of series 8 has. A split
    // deleted by number alone would take the other one too.
    const int n = borrado->MOVIMIENTO_;
    EXPECT_EQ(borrado->Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCAJA_FP WHERE SERIE_=7").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCAJA_FP WHERE SERIE_=8").toInt(), 1) << "another series' split";

    auto siguiente = Nuevo();
    siguiente->Concepto->CONCEPTO_ = 4;
    AddFP(*siguiente, 2, 7.5);
    EXPECT_EQ(siguiente->Insertar(*s_), 1);
    // The freed number is given out again at once, which is why the old split has to go: its
    // positions 0 and 1 would otherwise be waiting under the new movement.
    EXPECT_EQ(siguiente->MOVIMIENTO_, n);
    auto leido = Nuevo();
    leido->MOVIMIENTO_ = n;
    ASSERT_EQ(leido->Consultar(*q_), 1);
    // The deleted movement had two entries and this one has one, so a leftover would change the
    // count.
    ASSERT_EQ(leido->ImportesFP->GetCount(), 1);
    EXPECT_EQ(leido->ImportesFP->GetItem(0)->FormaPago->GetCodigo(), 2);
    EXPECT_TRUE(messages_.empty());
}

// A movement that collected or paid due dates is not deleted: its portfolio
// movements hold the due dates' balances, and a later movement given the
// freed number would read them as its own.
TEST_F(MovimientoCajaTest, AMovementWithPortfolioMovementsIsNotDeleted) {
    auto m = Nuevo();
    m->Concepto->CONCEPTO_ = 4;
    AddFP(*m, 1, 80);
    m->Insertar(*s_);
    const int n = m->MOVIMIENTO_;
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (50, 'T')");
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER, SERIE_MOV_, MOVIMIENTOCAJA_) "
         "VALUES (50, 2, 'C', 80, 7, " + std::to_string(n) + ")");
    // Collects every row of the three tables as text, so one comparison shows that a refused
    // delete changed nothing, in whatever column.
    const auto filas = [&] {
        std::vector<std::string> todas;
        for (const char *tabla : {"MOVIMIENTOCAJA", "MOVIMIENTOCAJA_FP", "MOVIMIENTOCARTERA"})
            for (const std::string &f : testsupport::Filas(*tr_, std::string("SELECT * FROM ") + tabla))
                todas.push_back(f);
        return todas;
    };
    const std::vector<std::string> antes = filas();

    EXPECT_EQ(m->Eliminar(*s_), 0);
    // The refusal repeats: the first attempt must not leave the movement in a state that lets the
    // second through. Each attempt adds its own message, hence the two expected below.
    EXPECT_EQ(m->Eliminar(*s_), 0);
    EXPECT_EQ(filas(), antes);
    ASSERT_EQ(messages_.messages().size(), 2u);
    EXPECT_NE(messages_.last().message.find("movimientos de cartera"), std::string::npos) << messages_.last().message;

    // Another series' portfolio movement of the same number holds nothing back.
    auto otro = Nuevo();
    otro->Concepto->CONCEPTO_ = 4;
    // A fresh movement without portfolio movements of its own; the row added next has its number
    // but names series 8.
    otro->Insertar(*s_);
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER, SERIE_MOV_, MOVIMIENTOCAJA_) "
         "VALUES (50, 3, 'C', 5, 8, " + std::to_string(otro->MOVIMIENTO_) + ")");
    EXPECT_EQ(otro->Eliminar(*s_), 1);
}

// A movement whose row cannot go (another terminal holds it) keeps its split.
TEST(MovimientoCajaBorradoFallidoTest, ARowThatCannotGoKeepsItsSplit) {
    // Uses its own database instead of the fixture: the rows have to be visible to a second
    // connection, which they would not be inside a transaction still open.
    testsupport::TestDatabase base;
    base.exec("INSERT INTO MOVIMIENTOCAJA (CAJA_, TURNO_, ALMACEN_, SERIE_, FECHA_APERTURA_, MOVIMIENTO_, CONCEPTO_) "
              "VALUES (2, 3, 'A1', 7, '2026-05-02 08:30', 5, 4)");
    base.exec("INSERT INTO MOVIMIENTOCAJA_FP (SERIE_, MOVIMIENTO_, NUMERO, FORMAPAGO_, IMPORTE) "
              "VALUES (7, 5, '0', 1, 3)");
    // Holds an uncommitted change to the movement's row for as long as this object lives, so it
    // has to stay in scope until the delete has been tried.
    testsupport::OtraTerminal editando(base,
                                       "UPDATE MOVIMIENTOCAJA SET DESCRIPCION = 'editando' WHERE MOVIMIENTO_ = 5");
    testsupport::MessageRecorder mensajes;
    db::Transaction tr(base.db());
    db::Statement s(tr);
    const auto filas = [&] {
        auto todas = testsupport::Filas(tr, "SELECT * FROM MOVIMIENTOCAJA");
        for (const std::string &f : testsupport::Filas(tr, "SELECT * FROM MOVIMIENTOCAJA_FP")) todas.push_back(f);
        return todas;
    };
    // Read through the same transaction that tries the delete, so the comparison at the end would
    // also catch a split deleted but not yet committed.
    const std::vector<std::string> antes = filas();
    TTurno turno;
    turno.SetTurno(3);
    turno.SetFechaApertura(kApertura);
    turno.Caja->SetCodigo(2);
    turno.Caja->Serie.SetSerie(7);
    TMovimientoCaja m;
    m.Conjunto = turno.MovimientosCaja.get();
    m.MOVIMIENTO_ = 5;
    // The lock conflict does not escape as an exception: it becomes a 0 and one message. A caller
    // has to check the result, since the transaction stays usable.
    EXPECT_EQ(m.Eliminar(s), 0);
    ASSERT_EQ(mensajes.messages().size(), 1u);
    // rfind with position 0 tests that the message starts with this text. What follows the colon
    // is left unchecked.
    EXPECT_EQ(mensajes.last().message.rfind("No se ha eliminado Movimiento Caja 5: ", 0), 0u) << mensajes.last().message;
    EXPECT_EQ(filas(), antes);
    tr.rollback();
}

TEST_F(MovimientoCajaTest, AMovementInNoShiftIsAClearErrorForEveryKeyedOperation) {
    TMovimientoCaja suelto;
    TConjuntoMovimientosCaja sinTurno;
    // Two ways of having no shift: no set at all, and a set that hangs from none. The cast is
    // needed because the list must have a single element type, and a bare nullptr is not a pointer
    // to a set.
    for (TConjuntoMovimientosCaja *conjunto : {static_cast<TConjuntoMovimientosCaja *>(nullptr), &sinTurno}) {
        suelto.Conjunto = conjunto;
        // These operations need the series, so without a shift they throw instead of returning 0,
        // which would read as "not found".
        EXPECT_THROW(suelto.GetPrimerCodigoLibre(*q_), std::logic_error);
        EXPECT_THROW(suelto.Consultar(*q_), std::logic_error);
        EXPECT_THROW(suelto.Existe(*q_), std::logic_error);
        EXPECT_THROW(suelto.Insertar(*s_), std::logic_error);
        EXPECT_THROW(suelto.Actualizar(*s_), std::logic_error);
        EXPECT_THROW(suelto.Eliminar(*s_), std::logic_error);
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCAJA").toInt(), 0);
    // No message is shown either: this is an error of the calling code, told apart from the
    // refusals a user gets to see.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(MovimientoCajaTest, ConceptsAreNumberedReadWrittenAndDeleted) {
    TConceptoMovimientoCaja c;
    EXPECT_EQ(c.NombreObjeto, "Concepto Mvto Caja");
    EXPECT_EQ(c.TipoObjeto, "CMTOCJ");
    EXPECT_EQ(c.GetPrimerCodigoLibre(*q_).toInt(), 1);
    Exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_) VALUES (1)");
    Exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_) VALUES (3)");
    // With the fixture's 4 the table holds 1, 3 and 4, so the first gap is 2.
    EXPECT_EQ(c.GetPrimerCodigoLibre(*q_).toInt(), 2);

    c.CONCEPTO_ = 2;
    c.TIPOMOVIMIENTO = 1;
    c.DESCRIPCIONCONCEPTO = "Fondo";
    c.CTACONTABLE = "570";
    EXPECT_EQ(c.Insertar(*s_), 1);
    // All three flags are down after an insert: the concept is stored, has no pending changes and
    // was not read.
    EXPECT_FALSE(c.Nuevo || c.Modificado || c.Cargado);
    TConceptoMovimientoCaja r;
    r.CONCEPTO_ = 2;
    EXPECT_EQ(r.Consultar(*q_), 1);
    EXPECT_TRUE(r.Cargado);
    EXPECT_EQ(r.TIPOMOVIMIENTO, 1);
    EXPECT_EQ(r.GetDescripcion(), "Fondo");
    EXPECT_EQ(r.CTACONTABLE, "570");
    r.DESCRIPCIONCONCEPTO = "Fondo de caja";
    EXPECT_EQ(r.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT DESCRIPCIONCONCEPTO FROM CONCEPTOMOVIMIENTOCAJA WHERE CONCEPTO_=2").toString(),
              "Fondo de caja");
    EXPECT_EQ(r.Eliminar(*s_), 1);
    EXPECT_FALSE(r.Nuevo || r.Modificado || r.Cargado);
    // Deleting left Nuevo false, so Init is needed to make the object new again; the failed read
    // after it then leaves that flag standing.
    r.Init();
    r.CONCEPTO_ = 2;
    EXPECT_EQ(r.Consultar(*q_), 0);
    EXPECT_TRUE(r.Nuevo);

    Exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_) VALUES (2)");
    Exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_) VALUES (99999999)");  // 4 is the fixture's
    // Codes 1 to 4 and 99999999 are taken. The search stops at the first gap, 5, so one very high
    // code does not push the numbering up.
    EXPECT_EQ(c.GetPrimerCodigoLibre(*q_).toInt(), 5);
}

}  // namespace
