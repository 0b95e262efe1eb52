// Rebate agreements against the engine: the round trip with its tiers, the
// read of the referenced objects, the choice of the tier, the recomputation
// over a customer's delivery notes, tickets and invoices, the line's share,
// and failures of the recomputation reaching the caller.
#include "catalogue/Familia.h"
#include "catalogue/SubFamilia.h"
#include "parties/Cliente.h"
#include "parties/Rapel.h"
#include "stockdocs/LineaAlmacen.h"
#include "testsupport/MasterDbTest.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using db::DateTime;

// Appends a tier with the number given and leaves the tiers already held in place. After Init the
// list holds one default tier, so a caller that wants only its own tiers clears the list first.
void AddTramo(TRapel &r, int numero, double desde, double hasta, double cuantia) {
    auto t = std::make_unique<TRapelTramo>();
    t->SetTramo(numero);
    t->SetUdsInicial(desde);
    t->SetUdsFinal(hasta);
    t->SetCuantia(cuantia);
    r.Tramos.push_back(std::move(t));
}

// An upper bound of 0 marks an open tier: {100, 0, 2} pays 2 on any measure above 100.
struct Tramo {
    double desde, hasta, cuantia;
};

// Replaces the whole list and numbers the tiers 1, 2, 3 in the order given. Order matters beyond
// the numbers, because the choice of the tier takes the first one that fits.
void SetTramos(TRapel &r, const std::vector<Tramo> &tramos) {
    r.ClearTramos();
    int n = 0;
    for (const Tramo &t : tramos) AddTramo(r, ++n, t.desde, t.hasta, t.cuantia);
}

// Gives the agreement a new customer that carries only its code. The name stays unread, which is
// enough for storing and for the recomputation.
void SetCliente(TRapel &r, int codigo) {
    r.CLIENTE_ = std::make_unique<TCliente>();
    r.CLIENTE_->SetCodigo(codigo);
}

// Adds to the database fixture a view of RAPEL_TRAMO as plain strings, so that one comparison
// covers the number of tiers, their numbering, their bounds and their amounts.
class RapelTest : public MasterDbTest<> {
protected:
    // The stored tiers as "TRAMO_ UDS_INICIAL UDS_FINAL CUANTIA".
    std::vector<std::string> TramosGuardados(int rapel) {
        // Reads through the fixture's transaction, so it sees what the test has written there. An
        // agreement without tiers gives an empty vector, which the tests on deletion rely on.
        db::Query q(*tr_);
        q.sql().add("SELECT TRAMO_, UDS_INICIAL, UDS_FINAL, CUANTIA FROM RAPEL_TRAMO WHERE RAPEL_ = " +
                    std::to_string(rapel) + " ORDER BY TRAMO_");
        q.open();
        std::vector<std::string> filas;
        for (q.first(); !q.eof(); q.next())
            filas.push_back(q.field("TRAMO_").asString() + " " + q.field("UDS_INICIAL").asString() + " " +
                            q.field("UDS_FINAL").asString() + " " + q.field("CUANTIA").asString());
        q.close();
        return filas;
    }
};

// Carries one agreement through insert, read, update and delete, checking the stored columns by
// direct SQL as well as through a second object, so that an error made alike in writing and
// reading would still show.
TEST_F(RapelTest, RoundTripKeepsEveryFieldTiersRenumberedAndAmountsExact) {
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (5, 'Bar Central')");
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, LITROS) VALUES ('CERV33', 'Cerveza 33 cl', 0.33)");

    TRapel r;
    r.Init();
    r.SetCodigo(12);
    r.NOMBRE = "Cerveza 2024";
    SetCliente(r, 5);
    r.FECHAINI = DateTime::fromParts(2024, 1, 1);
    r.FECHAFIN = DateTime::fromParts(2024, 12, 31);
    r.PERIODICIDAD = "ANUAL";
    r.ARTICULO_ = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    r.ARTICULO_->SetCodigo("CERV33");
    r.TIPO_RAPEL = 3;
    // Beyond single precision's seven digits: stored as they are.
    r.SetImporteGenerado(12345678.91);
    r.IMPORTE_PAGADO = 98765432.17;
    r.REFERENCIA_PAGO = "TRF-0042";
    r.SetCantidadVendida(7654321.99);
    r.CERRADO = true;
    // Tiers numbered out of order, fractional bounds and amounts.
    r.ClearTramos();
    // The numbers 9, 3 and 7 must not survive: the insert renumbers by position in the list, so
    // the tier held as 9 is stored as 1. The bounds lose their fraction (10.7 becomes 10, 20.2
    // becomes 20), while the amount keeps all its decimals.
    AddTramo(r, 9, 0, 10.7, 1.1);
    AddTramo(r, 3, 10.7, 20.2, 2.345678901);
    AddTramo(r, 7, 20.2, 0, 3.5);

    EXPECT_EQ(r.Insertar(*s_), 1);
    EXPECT_FALSE(r.Nuevo);
    // An insert ends the new state but does not mark the object as loaded. A read does that, and
    // so does an update, as checked further down.
    EXPECT_FALSE(r.Cargado);
    EXPECT_EQ(TramosGuardados(12), (std::vector<std::string>{"1 0 10 1.1", "2 10 20 2.345678901", "3 20 0 3.5"}));
    EXPECT_EQ(Scalar("SELECT IMPORTE_GENERADO FROM RAPEL WHERE RAPEL_ = 12").toDouble(), 12345678.91);
    EXPECT_EQ(Scalar("SELECT IMPORTE_PAGADO FROM RAPEL WHERE RAPEL_ = 12").toDouble(), 98765432.17);
    EXPECT_EQ(Scalar("SELECT CANTIDAD_VENDIDA FROM RAPEL WHERE RAPEL_ = 12").toDouble(), 7654321.99);
    EXPECT_EQ(Scalar("SELECT CERRADO FROM RAPEL WHERE RAPEL_ = 12").toString(), "S");
    // No family object was set, and that is stored as NULL, not as an empty code. The difference
    // matters on reading, where an empty code creates an object and NULL does not.
    EXPECT_TRUE(Scalar("SELECT FAMILIA_ FROM RAPEL WHERE RAPEL_ = 12").isNull());

    TRapel leido;
    leido.SetCodigo(12);
    EXPECT_EQ(leido.Consultar(*q_), 1);
    // The read leaves the shared query closed, so the caller can use it again at once.
    EXPECT_FALSE(q_->active());
    EXPECT_FALSE(leido.Nuevo);
    EXPECT_FALSE(leido.Modificado);
    EXPECT_TRUE(leido.Cargado);
    EXPECT_EQ(leido.NOMBRE, "Cerveza 2024");
    EXPECT_EQ(leido.GetDescripcion(), "Cerveza 2024");
    EXPECT_EQ(leido.GetKeyValue(), db::Value(12));
    ASSERT_TRUE(leido.CLIENTE_);
    EXPECT_EQ(leido.CLIENTE_->CLIENTE_, 5);
    EXPECT_EQ(leido.CLIENTE_->NOMBRE, "Bar Central");  // the customer was read
    EXPECT_EQ(leido.FECHAINI, DateTime::fromParts(2024, 1, 1));
    EXPECT_EQ(leido.FECHAFIN, DateTime::fromParts(2024, 12, 31));
    EXPECT_EQ(leido.PERIODICIDAD, "ANUAL");
    ASSERT_TRUE(leido.ARTICULO_);
    EXPECT_EQ(leido.ARTICULO_->NOMBRE, "Cerveza 33 cl");  // the article was read
    EXPECT_EQ(leido.ARTICULO_->LITROS, 0.33);
    EXPECT_FALSE(leido.FAMILIA_);
    EXPECT_FALSE(leido.SUBFAMILIA_);
    EXPECT_EQ(leido.TIPO_RAPEL, 3);
    EXPECT_EQ(leido.IMPORTE_GENERADO, 12345678.91);
    EXPECT_EQ(leido.IMPORTE_PAGADO, 98765432.17);
    EXPECT_EQ(leido.CANTIDAD_VENDIDA, 7654321.99);
    EXPECT_EQ(leido.REFERENCIA_PAGO, "TRF-0042");
    EXPECT_TRUE(leido.CERRADO);
    ASSERT_EQ(leido.Tramos.size(), 3u);
    // The bounds expected are the truncated ones. Neighbouring tiers still meet, at 10 and at 20,
    // because both sides of each border lose their fraction in the same way.
    const Tramo esperados[] = {{0, 10, 1.1}, {10, 20, 2.345678901}, {20, 0, 3.5}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(leido.Tramos[i]->RAPEL_, 12);
        EXPECT_EQ(leido.Tramos[i]->TRAMO_, i + 1);
        EXPECT_EQ(leido.Tramos[i]->UDS_INICIAL, esperados[i].desde);
        EXPECT_EQ(leido.Tramos[i]->UDS_FINAL, esperados[i].hasta);
        EXPECT_EQ(leido.Tramos[i]->CUANTIA, esperados[i].cuantia);
    }

    // The update rewrites the row and replaces the tiers.
    leido.NOMBRE = "Cerveza 2024 bis";
    // Swapping the article for a family shows that the update also writes the absence of an
    // object: ARTICULO_ must go back to NULL instead of keeping CERV33.
    leido.ARTICULO_.reset();
    leido.FAMILIA_ = std::make_unique<TFamilia>();
    leido.FAMILIA_->SetCodigo("BEB");
    SetTramos(leido, {{5, 0, 4.25}});
    EXPECT_EQ(leido.Actualizar(*s_), 1);
    EXPECT_TRUE(leido.Cargado);
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM RAPEL WHERE RAPEL_ = 12").toString(), "Cerveza 2024 bis");
    EXPECT_TRUE(Scalar("SELECT ARTICULO_ FROM RAPEL WHERE RAPEL_ = 12").isNull());
    EXPECT_EQ(Scalar("SELECT FAMILIA_ FROM RAPEL WHERE RAPEL_ = 12").toString(), "BEB");
    // One row is left of the three, so the update removed the old tiers and did not just overwrite
    // number 1.
    EXPECT_EQ(TramosGuardados(12), std::vector<std::string>{"1 5 0 4.25"});

    // The delete takes the tiers along.
    EXPECT_EQ(leido.Eliminar(*s_), 1);
    EXPECT_FALSE(leido.Cargado);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM RAPEL WHERE RAPEL_ = 12").toInt(), 0);
    EXPECT_TRUE(TramosGuardados(12).empty());
    // Reading a code that is not stored returns 0 and creates no customer, although a successful
    // read creates one even for a NULL code.
    TRapel ninguno;
    ninguno.SetCodigo(12);
    EXPECT_EQ(ninguno.Consultar(*q_), 0);
    EXPECT_FALSE(ninguno.CLIENTE_);
}

// Init resets only part of the object: the customer set before it is released, but the payment
// reference stays. Code that reuses an agreement must clear that reference itself.
TEST_F(RapelTest, InitGivesTheOpenPeriodAndOneZeroTier) {
    TRapel r;
    r.REFERENCIA_PAGO = "R1";
    SetCliente(r, 3);
    r.Init();
    EXPECT_EQ(r.FECHAINI, DateTime::fromParts(1899, 1, 1));
    EXPECT_EQ(r.FECHAFIN, DateTime::fromParts(2999, 1, 1));
    EXPECT_FALSE(r.CLIENTE_);
    EXPECT_EQ(r.REFERENCIA_PAGO, "R1");
    EXPECT_TRUE(r.Nuevo);
    ASSERT_EQ(r.Tramos.size(), 1u);
    EXPECT_EQ(r.Tramos[0]->TRAMO_, 1);
    EXPECT_EQ(r.Tramos[0]->UDS_INICIAL + r.Tramos[0]->UDS_FINAL + r.Tramos[0]->CUANTIA, 0);
}

// Finding no tier rows does not empty the list. An object that already holds tiers keeps them, so
// a reused object can show tiers that do not belong to the agreement just read.
TEST_F(RapelTest, AnAgreementWithoutTierRowsKeepsTheTiersHeld) {
    Exec("INSERT INTO RAPEL (RAPEL_, NOMBRE, CLIENTE_, TIPO_RAPEL) VALUES (20, 'Sin tramos', 1, 1)");
    TRapel r;
    r.Init();
    r.SetCodigo(20);
    EXPECT_EQ(r.Consultar(*q_), 1);
    ASSERT_EQ(r.Tramos.size(), 1u);  // the default tier of Init
    EXPECT_EQ(r.Tramos[0]->TRAMO_, 1);

    SetTramos(r, {{0, 10, 1}, {10, 0, 2}});
    // The return value counts the rows found, not the tiers held: it is 0 here while the two tiers
    // set by hand remain.
    EXPECT_EQ(r.CargarTramos(*q_, 20), 0);
    EXPECT_EQ(r.Tramos.size(), 2u);
    EXPECT_EQ(r.Tramos[1]->CUANTIA, 2);
}

TEST_F(RapelTest, ClosedOnlyForAnUpperCaseS) {
    struct Caso {
        const char *cerrado;  // nullptr: NULL
        bool esperado;
    };
    const Caso casos[] = {{"S", true}, {"s", false}, {"N", false}, {"X", false}, {nullptr, false}};
    int codigo = 30;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cerrado ? c.cerrado : "NULL");
        ++codigo;
        Exec("INSERT INTO RAPEL (RAPEL_, CLIENTE_, CERRADO) VALUES (" + std::to_string(codigo) + ", 1, " +
             (c.cerrado ? "'" + std::string(c.cerrado) + "'" : std::string("NULL")) + ")");
        TRapel r;
        // Starts from the opposite of the expected value, so the case passes only if the read
        // really assigns the flag, also for NULL.
        r.CERRADO = !c.esperado;
        r.SetCodigo(codigo);
        ASSERT_EQ(r.Consultar(*q_), 1);
        EXPECT_EQ(r.CERRADO, c.esperado);
    }
}

// The same object reads two rows in turn. Row 40 fills every reference and row 41 has just a
// customer, so whatever row 40 left behind would show after the second read.
TEST_F(RapelTest, ReadCreatesTheObjectsOfItsCodesAndReleasesThemOnTheNextRead) {
    Exec("INSERT INTO FAMILIA (FAMILIA_, NOMBRE) VALUES ('BEB', 'Bebidas')");
    Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('REFR', 'BEB', 'Refrescos')");
    // ARTICULO_ is an empty string and CLIENTE_ is NULL on purpose: the article exists with an
    // empty code, and the customer exists with code 0.
    Exec("INSERT INTO RAPEL (RAPEL_, CLIENTE_, ARTICULO_, SUBFAMILIA_, FAMILIA_) VALUES (40, NULL, '', 'REFR', 'BEB')");
    Exec("INSERT INTO RAPEL (RAPEL_, CLIENTE_) VALUES (41, 99)");

    TRapel r;
    r.SetCodigo(40);
    ASSERT_EQ(r.Consultar(*q_), 1);
    ASSERT_TRUE(r.CLIENTE_);  // always, with a NULL code read as 0
    EXPECT_EQ(r.CLIENTE_->CLIENTE_, 0);
    ASSERT_TRUE(r.ARTICULO_);  // an empty code still names an object
    EXPECT_EQ(r.ARTICULO_->ARTICULO_, "");
    ASSERT_TRUE(r.SUBFAMILIA_);
    EXPECT_EQ(r.SUBFAMILIA_->NOMBRE, "Refrescos");
    // The subfamily brings its own family object, which is separate from the FAMILIA_ member of
    // the agreement.
    ASSERT_TRUE(r.SUBFAMILIA_->Familia);
    EXPECT_EQ(r.SUBFAMILIA_->Familia->FAMILIA_, "BEB");
    ASSERT_TRUE(r.FAMILIA_);
    EXPECT_EQ(r.FAMILIA_->NOMBRE, "Bebidas");

    // A customer that is not stored reads all the same.
    r.SetCodigo(41);
    ASSERT_EQ(r.Consultar(*q_), 1);
    ASSERT_TRUE(r.CLIENTE_);
    EXPECT_EQ(r.CLIENTE_->CLIENTE_, 99);
    EXPECT_FALSE(r.ARTICULO_);
    EXPECT_FALSE(r.SUBFAMILIA_);
    EXPECT_FALSE(r.FAMILIA_);
}

// A tier can be stored on its own, without a RAPEL row made by this test. Its key is the pair of
// agreement and tier number, and the number is kept as given, here 2, since only the agreement
// renumbers its list.
TEST_F(RapelTest, TierObjectReadsWritesAndDeletesItsRow) {
    TRapelTramo t;
    t.SetRapel(50);
    t.SetTramo(2);
    t.SetUdsInicial(-3.9);  // toward zero
    t.SetUdsFinal(99.99);
    t.SetCuantia(0.125);
    EXPECT_EQ(t.Insertar(*s_), 1);
    EXPECT_EQ(TramosGuardados(50), std::vector<std::string>{"2 -3 99 0.125"});

    TRapelTramo leido;
    leido.SetRapel(50);
    leido.SetTramo(2);
    EXPECT_EQ(leido.Consultar(*q_), 1);
    EXPECT_FALSE(leido.Nuevo);
    EXPECT_EQ(leido.UDS_INICIAL, -3);
    EXPECT_EQ(leido.UDS_FINAL, 99);
    EXPECT_EQ(leido.CUANTIA, 0.125);
    // Same agreement, other tier number: nothing is found, so both parts of the key take part in
    // the search.
    leido.SetTramo(3);
    EXPECT_EQ(leido.Consultar(*q_), 0);

    leido.SetTramo(2);
    EXPECT_EQ(leido.Eliminar(*s_), 1);
    EXPECT_TRUE(TramosGuardados(50).empty());
}

// A tier holds a measure when the measure is above its lower bound and either its upper bound is 0
// or the measure does not exceed it. With no such tier the amount is 0. For {0, 100} and {100, 0},
// 100 falls in the first and 100.5 in the second.
TEST(RapelTramoTest, TheFirstTierAboveItsLowerBoundAndWithinItsUpperOneHoldsTheMeasure) {
    struct Caso {
        std::vector<Tramo> tramos;
        double medida, cuantia;
    };
    const std::vector<Tramo> dos = {{0, 100, 1}, {100, 0, 2}};
    // The two tiers overlap between 10 and 50. At 30 both would fit and the first gives 1; at 60
    // only the second fits and gives 3.
    const std::vector<Tramo> solapados = {{0, 50, 1}, {10, 100, 3}};
    const std::vector<Tramo> altos = {{10, 20, 1}, {20, 0, 2}};
    const Caso casos[] = {
        {dos, 100, 1},        // upper bound included
        {dos, 100.5, 2},      // lower bound excluded, open upper tier
        {dos, 1e12, 2},
        {dos, 0, 0},          // not above any lower bound
        {dos, -5, 0},
        {solapados, 30, 1},   // the first in the list wins
        {solapados, 60, 3},
        {solapados, 150, 0},  // above every upper bound
        {altos, 10, 0},       // at the lowest lower bound
        {{}, 5, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.medida);
        TRapel r;
        SetTramos(r, c.tramos);
        EXPECT_EQ(r.GetCuantiaTramo(c.medida), c.cuantia);
    }
}

// The tier comes from the agreement's total sold, not from the line. The line has 3 units, yet a
// total of 150 puts it in the second tier at 4, and a total of 50 in the first at 2.
TEST(RapelLineaTest, ShareOfAStockLineForEachKindAtTheTierItsTotalReaches) {
    TLineaAlmacen linea;
    linea.SetCantidad(3);
    // Base and tax are amounts of the whole line, not of one unit: kind 3 takes 4 % of 30 without
    // multiplying by the 3 units, and kind 4 takes 4 % of 30 + 6.3.
    linea.SetBase(30);
    linea.SetCuantiaIva(6.3);
    linea.Articulo.SetLitros(0.5);
    struct Caso {
        int tipo;
        double vendido, importe;
    };
    const Caso casos[] = {
        {1, 150, 12},    // 4 per unit × 3
        {1, 50, 6},      // the lower tier: 2 per unit
        {2, 150, 6},     // 4 per litre × 3 × 0.5 l
        {3, 150, 1.2},   // 4 % of 30
        {4, 150, 1.452}, // 4 % of 36.3
        {4, 0, 0},       // no tier reached
        {0, 150, 0},
        {5, 150, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        TRapel r;
        SetTramos(r, {{0, 100, 2}, {100, 0, 4}});
        r.TIPO_RAPEL = c.tipo;
        r.SetCantidadVendida(c.vendido);
        // Amounts such as 4 % of 36.3 have no exact binary form, hence a tolerance instead of
        // equality.
        EXPECT_NEAR(r.GetImporteLinea(linea), c.importe, 1e-12);
    }
}

// ---- Recomputation --------------------------------------------------------

// A delivery note ('A'), ticket ('T') or invoice ('F') with its lines, and
// whether the period's totals of customer 1 count it.
struct LineaDoc {
    const char *articulo, *familia, *subfamilia;
    double cantidad, base, iva;
};
struct Doc {
    char clase;
    int numero, cliente;
    DateTime fecha;
    // Set by hand for each document and not worked out from the other fields, so the expected
    // totals do not repeat the rule under test.
    bool cuenta;
    int tipo = 10;             // delivery notes
    const char *stock = "S";   // delivery notes; nullptr: NULL
};

// March 2024 for customer 1.
const DateTime kInicio = DateTime::fromParts(2024, 3, 1);
// Midnight at the start of the last day, not its end. Documents later on the 31st must still
// count, while one at midnight on April 1 must not, so the recomputation has to cover the whole
// last day.
const DateTime kFin = DateTime::fromParts(2024, 3, 31);

// The position in this list is the k that LineasDe turns into amounts, so inserting a document in
// the middle changes the lines of all that follow. The expected totals follow along, since they
// use the same index.
const std::vector<Doc> &Docs() {
    static const std::vector<Doc> docs = {
        {'A', 1, 1, DateTime::fromParts(2024, 3, 10, 10), true},
        {'A', 2, 1, DateTime::fromParts(2024, 3, 1), true},                  // first moment
        {'A', 3, 1, DateTime::fromParts(2024, 3, 31, 23, 59, 30), true},     // late on the last day
        {'A', 4, 1, DateTime::fromParts(2024, 2, 29, 23, 59, 59), false},    // before
        {'A', 5, 1, DateTime::fromParts(2024, 4, 1), false},                 // after
        {'A', 6, 1, DateTime::fromParts(2024, 3, 10), false, 9},             // an order
        {'A', 7, 1, DateTime::fromParts(2024, 3, 10), false, 10, "N"},       // moved no stock
        {'A', 8, 1, DateTime::fromParts(2024, 3, 10), false, 10, nullptr},
        {'A', 9, 2, DateTime::fromParts(2024, 3, 10), false},                // another customer
        {'T', 1, 1, DateTime::fromParts(2024, 3, 15, 12), true},
        {'T', 2, 1, DateTime::fromParts(2024, 3, 31, 22), true},             // late on the last day
        {'T', 3, 2, DateTime::fromParts(2024, 3, 15), false},
        {'T', 4, 1, DateTime::fromParts(2024, 4, 1, 0, 0, 1), false},
        {'T', 5, 1, DateTime::fromParts(2024, 2, 28), false},
        {'F', 1, 1, DateTime::fromParts(2024, 3, 20), true},
        {'F', 2, 1, DateTime::fromParts(2024, 3, 31, 23), true},             // late on the last day
        {'F', 3, 2, DateTime::fromParts(2024, 3, 20), false},
        {'F', 4, 1, DateTime::fromParts(2024, 1, 20), false},
    };
    return docs;
}

// The lines of the k-th document: amounts vary by document so that every
// document shows in the totals it belongs to. Quarters keep every sum exact.
std::vector<LineaDoc> LineasDe(int k) {
    return {{"A1", "F1", "S1", 1.0 + k, 10.0 * (k + 1), 2.25 * (k + 1)},
            {"A2", "F1", "S2", 2, 5.5 + k, 1.25},
            {"A3", "F2", "S1", 0.5 * (k % 3 + 1), 3, 0.75 * k}};
}

// Serves both the ARTICULO rows and the expected litres, so the two cannot drift apart. The three
// values are exact in binary, which the equality checks on totals need.
double LitrosDe(const std::string &articulo) { return articulo == "A1" ? 1.5 : articulo == "A2" ? 0.25 : 2; }

// Fills the database with the whole set of documents before each test, the ones that must not
// count included. Tests that need figures of their own use other customers, so the totals do not
// mix.
class RapelCalculoTest : public RapelTest {
protected:
    void SetUp() override {
        RapelTest::SetUp();
        for (const char *a : {"A1", "A2", "A3"})
            Exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, LITROS) VALUES ('") + a + "', '" + a + "', " +
                 std::to_string(LitrosDe(a)) + ")");
        for (int c : {1, 2}) Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (" + std::to_string(c) + ", 'C')");
        const auto &docs = Docs();
        for (int k = 0; k < static_cast<int>(docs.size()); ++k) InsertarDoc(docs[k], LineasDe(k));
    }

    // Writes a document and its lines by direct SQL, without the program's own document classes,
    // so the recomputation is checked against known rows. The three kinds differ in tables, keys
    // and in the name of the tax column.
    void InsertarDoc(const Doc &d, const std::vector<LineaDoc> &lineas) {
        db::Statement s(*tr_);
        // One statement serves all the inserts and is closed after each, ready for the next SQL
        // text.
        auto run = [&s](const std::string &sql, const SqlParams &params) {
            framework::SetSql(s, {sql}, params);
            s.execute();
            s.close();
        };
        const std::string n = std::to_string(d.numero);
        if (d.clase == 'A')
            run("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA, STOCK) "
                "VALUES (:T, 1, :N, :C, :F, :S)",
                {{"T", d.tipo}, {"N", d.numero}, {"C", d.cliente}, {"F", d.fecha},
                 {"S", d.stock ? db::Value(d.stock) : db::Value()}});
        else if (d.clase == 'T')
            run("INSERT INTO TICKET (TICKET_, SERIE_, CAJA_, CLIENTE_, FECHA_APERTURA) VALUES (:N, 1, 4, :C, :F)",
                {{"N", d.numero}, {"C", d.cliente}, {"F", d.fecha}});
        else
            run("INSERT INTO FACTURA (FACTURA_, SERIE_, CLIENTE_, FECHA_APERTURA) VALUES (:N, 1, :C, :F)",
                {{"N", d.numero}, {"C", d.cliente}, {"F", d.fecha}});
        int numLin = 0;
        for (const LineaDoc &l : lineas) {
            // "T" has to stay first: only delivery note lines have a type, and the ticket and
            // invoice branches drop it by passing the list from its second element on.
            SqlParams p = {{"T", d.tipo},      {"N", d.numero}, {"L", ++numLin}, {"A", l.articulo},
                           {"FA", l.familia},  {"SF", l.subfamilia}, {"Q", l.cantidad}, {"B", l.base},
                           {"I", l.iva}};
            if (d.clase == 'A')
                run("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, FAMILIA_, SUBFAMILIA_, "
                    "CANTIDAD, BASE, IMPORTEIVA) VALUES (:T, 1, :N, :L, :A, :FA, :SF, :Q, :B, :I)",
                    p);
            else if (d.clase == 'T')
                run("INSERT INTO LINEAVENTA (TICKET_, SERIE_, CAJA_, NUM_LIN, ARTICULO_, FAMILIA_, SUBFAMILIA_, "
                    "CANTIDAD, BASE, CUANTIAIVA) VALUES (:N, 1, 4, :L, :A, :FA, :SF, :Q, :B, :I)",
                    {p.begin() + 1, p.end()});
            else
                run("INSERT INTO LINEAFACTURA (FACTURA_, SERIE_, NUM_LIN, ARTICULO_, FAMILIA_, SUBFAMILIA_, "
                    "CANTIDAD, BASE, CUANTIAIVA) VALUES (:N, 1, :L, :A, :FA, :SF, :Q, :B, :I)",
                    {p.begin() + 1, p.end()});
        }
    }

    // The four totals of the counted documents' lines that the filter keeps.
    struct Totales {
        double cantidad = 0, litros = 0, neto = 0, bruto = 0;
        // Anything other than 1, 2 or 3 gives the gross total, so callers must pass a kind from 1
        // to 4.
        double Medida(int tipo) const {
            return tipo == 1 ? cantidad : tipo == 2 ? litros : tipo == 3 ? neto : bruto;
        }
    };
    // Adds up in memory what the recomputation should find in the database. With the filter on A1,
    // the seven counted documents give 58 units, 87 litres, 580 net and 710.5 gross.
    static Totales Esperados(const std::function<bool(const LineaDoc &)> &filtro) {
        Totales t;
        const auto &docs = Docs();
        for (int k = 0; k < static_cast<int>(docs.size()); ++k) {
            if (!docs[k].cuenta) continue;
            for (const LineaDoc &l : LineasDe(k)) {
                if (!filtro(l)) continue;
                t.cantidad += l.cantidad;
                t.litros += l.cantidad * LitrosDe(l.articulo);
                t.neto += l.base;
                t.bruto += l.base + l.iva;
            }
        }
        return t;
    }

    // A stored agreement of customer 1 for March with one open tier.
    void Preparar(TRapel &r, int codigo, int tipo, double cuantia) {
        r.Init();
        r.SetCodigo(codigo);
        SetCliente(r, 1);
        r.FECHAINI = kInicio;
        r.FECHAFIN = kFin;
        r.TIPO_RAPEL = tipo;
        SetTramos(r, {{0, 0, cuantia}});
        ASSERT_EQ(r.Insertar(*s_), 1);
    }
};

// Runs six filters through the four kinds, 24 agreements in all. The filters are set after the
// insert, so the recomputation has to use the object as held in memory and not the row stored
// before.
TEST_F(RapelCalculoTest, SumsTheCustomersDocumentsOfThePeriodForEachKindAndFilter) {
    struct Filtro {
        const char *nombre;
        std::function<void(TRapel &)> poner;
        std::function<bool(const LineaDoc &)> cuenta;
    };
    auto articulo = [](TRapel &r, const char *c) {
        r.ARTICULO_ = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        r.ARTICULO_->SetCodigo(c);
    };
    auto familia = [](TRapel &r, const char *c) {
        r.FAMILIA_ = std::make_unique<TFamilia>();
        r.FAMILIA_->SetCodigo(c);
    };
    auto subfamilia = [](TRapel &r, const char *c) {
        r.SUBFAMILIA_ = std::make_unique<TSubFamilia>();
        r.SUBFAMILIA_->SetCodigo(c);
    };
    // Takes the wanted code as std::string so that the comparison is by content. Two const char
    // pointers would be compared by address.
    auto es = [](const char *LineaDoc::*campo, std::string valor) {
        return [campo, valor](const LineaDoc &l) { return l.*campo == valor; };
    };
    // In the two combined cases no line matches both codes: A3 belongs to F2, not F1, and no line
    // of F2 has S2. Applying both filters together would give 0, so the case shows that the first
    // one alone decides.
    const Filtro filtros[] = {
        {"article", [&](TRapel &r) { articulo(r, "A1"); }, es(&LineaDoc::articulo, "A1")},
        {"family", [&](TRapel &r) { familia(r, "F1"); }, es(&LineaDoc::familia, "F1")},
        {"subfamily", [&](TRapel &r) { subfamilia(r, "S1"); }, es(&LineaDoc::subfamilia, "S1")},
        {"none", [](TRapel &) {}, [](const LineaDoc &) { return true; }},
        {"article over family", [&](TRapel &r) { articulo(r, "A3"); familia(r, "F1"); },
         es(&LineaDoc::articulo, "A3")},
        {"family over subfamily", [&](TRapel &r) { familia(r, "F2"); subfamilia(r, "S2"); },
         es(&LineaDoc::familia, "F2")},
    };
    int codigo = 100;
    for (const Filtro &f : filtros) {
        const Totales esperado = Esperados(f.cuenta);
        for (int tipo = 1; tipo <= 4; ++tipo) {
            SCOPED_TRACE(std::string(f.nombre) + ", kind " + std::to_string(tipo));
            TRapel r;
            Preparar(r, ++codigo, tipo, 2.5);
            f.poner(r);
            // The numbers after the query are optional, as the other tests call without them, and
            // the totals expected here do not depend on them.
            r.CalcularImporteGenerado(*q_, 1, 2, 3, 4);
            const double medida = esperado.Medida(tipo);
            // Guards against an empty case: with a filter that kept no line, 0 would equal 0 and
            // prove nothing.
            ASSERT_GT(medida, 0);
            EXPECT_EQ(r.CANTIDAD_VENDIDA, medida);
            // Kinds 1 and 2 pay an amount per unit or litre, kinds 3 and 4 a percentage. For A1
            // that is 2.5 × 58 = 145 by units and 2.5 % of 580 = 14.5 by net amount.
            EXPECT_DOUBLE_EQ(r.IMPORTE_GENERADO, tipo <= 2 ? 2.5 * medida : 2.5 / 100 * medida);
            EXPECT_TRUE(r.Cargado);
            // Stored in the caller's transaction.
            const std::string donde = " FROM RAPEL WHERE RAPEL_ = " + std::to_string(codigo);
            EXPECT_EQ(Scalar("SELECT CANTIDAD_VENDIDA" + donde).toDouble(), r.CANTIDAD_VENDIDA);
            EXPECT_EQ(Scalar("SELECT IMPORTE_GENERADO" + donde).toDouble(), r.IMPORTE_GENERADO);
            EXPECT_EQ(TramosGuardados(codigo), std::vector<std::string>{"1 0 0 2.5"});
        }
    }
}

TEST_F(RapelCalculoTest, TheTierFollowsTheTotalAcrossItsBounds) {
    // Customer 7's units of B: 60 on a delivery note, 40 on a ticket, then
    // one more on an invoice.
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('B', 'B')");
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (7, 'C')");
    const DateTime dia = DateTime::fromParts(2024, 3, 5);
    InsertarDoc({'A', 70, 7, dia, true}, {{"B", "F", "S", 60, 600, 0}});
    InsertarDoc({'T', 70, 7, dia, true}, {{"B", "F", "S", 40, 400, 0}});

    struct Caso {
        std::vector<Tramo> tramos;
        double importe;
    };
    // The tier reached pays on the whole total, not just on the part above its lower bound: in the
    // last case 100 units at 3 give 300, and not 50 at 1 plus 50 at 3.
    const Caso casos100[] = {
        {{{0, 100, 1}, {100, 0, 2}}, 100},  // 100 is within the first tier
        {{{100, 0, 5}}, 0},                 // at every lower bound
        {{{0, 50, 1}, {50, 0, 3}}, 300},    // the open upper tier
    };
    // Builds a new agreement 70 for each set of tiers, but inserts the row only the first time.
    // Later calls recompute over the stored row with the tiers held in memory.
    auto calcular = [&](const std::vector<Tramo> &tramos, double vendido) {
        TRapel r;
        r.Init();
        r.SetCodigo(70);
        SetCliente(r, 7);
        r.FECHAINI = DateTime::fromParts(2024, 3, 1);
        r.FECHAFIN = DateTime::fromParts(2024, 3, 31);
        r.ARTICULO_ = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        r.ARTICULO_->SetCodigo("B");
        r.TIPO_RAPEL = 1;
        SetTramos(r, tramos);
        if (Scalar("SELECT COUNT(*) FROM RAPEL WHERE RAPEL_ = 70").toInt() == 0) r.Insertar(*s_);
        r.CalcularImporteGenerado(*q_);
        EXPECT_EQ(r.CANTIDAD_VENDIDA, vendido);
        return r.IMPORTE_GENERADO;
    };
    for (const Caso &c : casos100) EXPECT_EQ(calcular(c.tramos, 100), c.importe);

    InsertarDoc({'F', 70, 7, dia, true}, {{"B", "F", "S", 1, 10, 0}});
    // A single unit more moves the total past 100, and all 101 units are then paid at 2, giving
    // 202 where 100 units gave 100.
    EXPECT_EQ(calcular({{0, 100, 1}, {100, 0, 2}}, 101), 202);
}

TEST_F(RapelCalculoTest, NoSalesGiveZero) {
    TRapel r;
    Preparar(r, 80, 1, 2);
    SetCliente(r, 8);  // no documents
    // Old figures that the recomputation must replace. Finding no documents has to end in zeros,
    // not leave 55 and 110 standing.
    r.SetCantidadVendida(55);
    r.SetImporteGenerado(110);
    r.CalcularImporteGenerado(*q_);
    EXPECT_EQ(r.CANTIDAD_VENDIDA, 0);
    EXPECT_EQ(r.IMPORTE_GENERADO, 0);
    EXPECT_EQ(Scalar("SELECT IMPORTE_GENERADO FROM RAPEL WHERE RAPEL_ = 80").toDouble(), 0);
}

// With an unknown kind nothing is summed, so the total of 42 stays, but the amount of 17 still
// drops to 0. The agreement is saved as well, as the changed name in the row shows.
TEST_F(RapelCalculoTest, AKindOutsideOneToFourEarnsNothingKeepsTheTotalAndIsStored) {
    for (int tipo : {0, 5}) {
        SCOPED_TRACE(tipo);
        TRapel r;
        Preparar(r, 90 + tipo, tipo, 2);
        r.SetCantidadVendida(42);
        r.SetImporteGenerado(17);
        r.NOMBRE = "Cambiado";
        r.CalcularImporteGenerado(*q_);
        EXPECT_EQ(r.CANTIDAD_VENDIDA, 42);
        EXPECT_EQ(r.IMPORTE_GENERADO, 0);
        const std::string donde = " FROM RAPEL WHERE RAPEL_ = " + std::to_string(90 + tipo);
        EXPECT_EQ(Scalar("SELECT CANTIDAD_VENDIDA" + donde).toDouble(), 42);
        EXPECT_EQ(Scalar("SELECT IMPORTE_GENERADO" + donde).toDouble(), 0);
        EXPECT_EQ(Scalar("SELECT NOMBRE" + donde).toString(), "Cambiado");
    }
}

TEST_F(RapelCalculoTest, WithoutACustomerItFailsBeforeReadingAnything) {
    TRapel r;
    Preparar(r, 95, 1, 2);
    r.CLIENTE_.reset();
    r.SetCantidadVendida(9);
    EXPECT_THROW(r.CalcularImporteGenerado(*q_), std::runtime_error);
    EXPECT_EQ(r.CANTIDAD_VENDIDA, 9);
    // The query has not been given any SQL, so the customer is checked before the first read. The
    // total in memory and the stored row keep their values too.
    EXPECT_TRUE(q_->sql().lines().empty());
    EXPECT_EQ(Scalar("SELECT CANTIDAD_VENDIDA FROM RAPEL WHERE RAPEL_ = 95").toDouble(), 0);
}

// The agreement's row is locked by another connection: the failure reaches
// the caller and nothing of the agreement is written.
TEST_F(RapelTest, ALockedRowFailsTheRecomputationAndWritesNothing) {
    // The row goes in through db_ and not in the test's own transaction, because the second
    // connection must be able to see it in order to lock it. The test then has to remove it
    // itself.
    db_->exec("INSERT INTO RAPEL (RAPEL_, CLIENTE_, TIPO_RAPEL, CANTIDAD_VENDIDA, IMPORTE_GENERADO) "
              "VALUES (960, 1, 1, 5, 6)");
    db_->exec("INSERT INTO RAPEL_TRAMO (RAPEL_, TRAMO_, UDS_INICIAL, UDS_FINAL, CUANTIA) VALUES (960, 1, 0, 0, 3)");
    // Deletes the rows in its destructor, so they go even when an assertion ends the test early.
    // It is declared before the second connection and its transaction and is therefore destroyed
    // after them, when their lock is gone.
    struct Limpieza {
        testsupport::TestDatabase &base;
        ~Limpieza() {
            base.exec("DELETE FROM RAPEL_TRAMO WHERE RAPEL_ = 960");
            base.exec("DELETE FROM RAPEL WHERE RAPEL_ = 960");
        }
    } limpieza{*db_};

    auto otra = db_->connectAgain();
    db::Transaction bloqueo(*otra);
    db::Statement s(bloqueo);
    // The update is left uncommitted, and that is what holds the row against the recomputation.
    s.sql().add("UPDATE RAPEL SET NOMBRE = 'editando' WHERE RAPEL_ = 960");
    s.execute();
    s.close();

    TRapel r;
    r.SetCodigo(960);
    // Reading still works while the other transaction holds the row. The conflict appears only
    // when the recomputation writes.
    ASSERT_EQ(r.Consultar(*q_), 1);
    // Written with try and catch instead of EXPECT_THROW because the error itself is examined: it
    // must report an update conflict, not just any database failure.
    try {
        r.CalcularImporteGenerado(*q_);
        ADD_FAILURE() << "the recomputation did not fail";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.updateConflict()) << e.what();
    }
    // Neither the row nor its tiers changed in the caller's transaction.
    EXPECT_EQ(Scalar("SELECT CANTIDAD_VENDIDA FROM RAPEL WHERE RAPEL_ = 960").toDouble(), 5);
    EXPECT_EQ(Scalar("SELECT IMPORTE_GENERADO FROM RAPEL WHERE RAPEL_ = 960").toDouble(), 6);
    EXPECT_EQ(TramosGuardados(960), std::vector<std::string>{"1 0 0 3"});
    // Drops the other connection's change and frees the row before the cleanup deletes it.
    bloqueo.rollback();
}

}  // namespace
