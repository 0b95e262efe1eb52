// Portfolio movements: numbering within a due date, where an amount books,
// the insert's rules (subtype, NULLs, seller, cash movement), the read
// joined with the cash movement, the update's differences, the delete's
// refusals and the used amount of an advance.
#include "testsupport/ALaVez.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Caja.h"
#include "treasury/ConceptoCartera.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/Turno.h"
#include "treasury/tests/CarteraPrueba.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using prueba::VtoDeTipo;

// Gives the movement tests raw SQL to seed rows and read them back, so a check on a stored column
// does not pass through the class under test. Each test pairs a stored due date with an in-memory
// one of the same id, attaches the latter to a movement, calls one database operation and then
// looks at the row, the object or both.
class MovimientoCarteraTest : public MasterDbTest<> {
protected:
    // Writes the key and the kind alone. Tests that need a seller, a settled state or a remitted
    // mark set them on the in-memory due date instead.
    void Vto(int id, char tipo = 'C') {
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (" + std::to_string(id) + ", '" +
             std::string(1, tipo) + "')");
    }
    // `extra` and `valores` are spliced into the column list and the value list, so each must
    // begin with a comma, name the same columns in the same order, and quote its own texts: ",
    // USADO" goes with ", 10".
    void Mov(int vto, int numero, char tipo = 'C', const std::string &extra = "", const std::string &valores = "") {
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_" + extra + ") VALUES (" +
             std::to_string(vto) + ", " + std::to_string(numero) + ", '" + std::string(1, tipo) + "'" + valores + ")");
    }
    // Returns the value unconverted so that a caller can tell NULL from an empty text or a zero.
    // The side is not part of the condition: due date and number must identify one row.
    db::Value Col(int vto, int numero, const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=" + std::to_string(vto) +
                      " AND NUMERO=" + std::to_string(numero));
    }
    int Filas(int vto) {
        return Scalar("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=" + std::to_string(vto)).toInt();
    }
};

TEST_F(MovimientoCarteraTest, SidesCarryTheirLetterConceptAndNames) {
    TMvtoCarteraCobro cobro;
    TMvtoCarteraPago pago;
    TMovimientoCartera ninguno;
    EXPECT_EQ(cobro.GetTipo(), 'C');
    EXPECT_EQ(pago.GetTipo(), 'P');
    EXPECT_EQ(ninguno.GetTipo(), '\0');
    ASSERT_NE(dynamic_cast<TConceptoCarteraCliente *>(cobro.Concepto.get()), nullptr);
    ASSERT_NE(dynamic_cast<TConceptoCarteraProveedor *>(pago.Concepto.get()), nullptr);
    EXPECT_EQ(cobro.NombreObjeto, "Mvto Cartera Cliente");
    EXPECT_EQ(cobro.TipoObjeto, "CARCLI");
    EXPECT_EQ(pago.NombreObjeto, "Mvto Cartera Proveedor");
    EXPECT_EQ(pago.TipoObjeto, "CARPRV");
    // A movement starts with a line feed as its subtype, not with '\0'. Reading a row whose
    // subtype is NULL leaves '\0', so the two states can be told apart.
    EXPECT_EQ(cobro.SUBTIPO, '\n');

    // Every field checked after Init gets a value other than its default first, so that a reset
    // that skips one of them shows up.
    VtoDeTipo vto('C');
    cobro.SetVencimiento(&vto);
    cobro.Vendedor.SetVendedor("V1");
    cobro.CONCEPTO = "x";
    cobro.NUMERO = 4;
    cobro.DEBE = cobro.HABER = cobro.USADO = 3;
    cobro.SUBTIPO = 'F';
    cobro.VTO_REF = cobro.NUM_REF = cobro.REMESA_ = 9;
    cobro.CONTABILIZADO = true;
    cobro.Concepto->SetConcepto(5);
    cobro.Concepto->SetPartida('D');
    // Init empties the movement's own data and puts the concept back to code 0 and its side's
    // default 'H', but keeps the seller and the due date it was attached to.
    cobro.Init();
    EXPECT_EQ(cobro.CONCEPTO, "");
    EXPECT_EQ(cobro.NUMERO, 0);
    EXPECT_EQ(cobro.DEBE + cobro.HABER + cobro.USADO, 0.0);
    EXPECT_EQ(cobro.SUBTIPO, '\n');
    EXPECT_EQ(cobro.VTO_REF + cobro.NUM_REF + cobro.REMESA_, 0);
    EXPECT_FALSE(cobro.CONTABILIZADO);
    EXPECT_EQ(cobro.Concepto->CONCEPTO_, 0);
    EXPECT_EQ(cobro.Concepto->PARTIDA, 'H');
    EXPECT_FALSE(cobro.Nuevo);
    EXPECT_EQ(cobro.Vendedor.VENDEDOR_, "V1");
    EXPECT_EQ(cobro.Vencimiento, &vto);
}

TEST_F(MovimientoCarteraTest, NextNumberIsTheFirstGapOfItsDueDate) {
    struct Caso {
        std::vector<int> numeros;
        int siguiente;
    };
    // The search starts at 1, not at the lowest stored number: {2, 3} gives 1. With {1, 2, 4} the
    // gap at 3 wins over 5, and only an unbroken run such as {1, 2, 3} gives the number after the
    // last.
    const std::vector<Caso> casos = {{{}, 1}, {{1, 2, 4}, 3}, {{1, 2, 3}, 4}, {{2, 3}, 1}};
    Vto(1);
    Vto(2);
    VtoDeTipo vto('C');
    vto.VENCIMIENTO_ = 1;
    for (const Caso &caso : casos) {
        // Clears the movements of both due dates, as each round stores number 3 of due date 2
        // again; the due dates themselves stay.
        Exec("DELETE FROM MOVIMIENTOCARTERA");
        for (int n : caso.numeros) Mov(1, n, n % 2 ? 'C' : 'P');  // either side counts
        Mov(2, 3);  // another due date's numbers do not
        TMvtoCarteraCobro m;
        m.SetVencimiento(&vto);
        EXPECT_EQ(m.GetSiguienteNumero(*q_), caso.siguiente);
        // The query must come back closed, since the fixture's single query is used again in the
        // next round.
        EXPECT_FALSE(q_->active());
    }
}

TEST_F(MovimientoCarteraTest, AnAmountBooksOnTheConceptsSide) {
    struct Caso {
        bool cliente;
        char partida;
        double debe, haber;
    };
    // Both columns start at 7: only the side's column takes the 50.
    const std::vector<Caso> casos = {
        {true, 'H', 7, 50}, {true, 'D', 50, 7}, {false, 'D', 50, 7}, {false, 'H', 7, 50}, {true, '\0', 7, 7},
    };
    for (const Caso &caso : casos) {
        std::unique_ptr<TMovimientoCartera> m;
        if (caso.cliente) m = std::make_unique<TMvtoCarteraCobro>();
        else m = std::make_unique<TMvtoCarteraPago>();
        // The side is set on the concept and not on the movement: SetImporte takes the column from
        // there, and '\0' selects neither.
        m->Concepto->SetPartida(caso.partida);
        m->DEBE = m->HABER = 7;
        // The amount replaces what the column held and is not added to it: 7 becomes 50, not 57.
        // The opposite column is not cleared either, so it keeps its 7.
        m->SetImporte(50);
        EXPECT_EQ(m->DEBE, caso.debe) << caso.cliente << " " << caso.partida;
        EXPECT_EQ(m->HABER, caso.haber) << caso.cliente << " " << caso.partida;
    }
    // The sides' defaults: a customer concept credits, a supplier concept debits.
    TMvtoCarteraCobro cobro;
    cobro.SetImporte(50);
    EXPECT_EQ(cobro.HABER, 50);
    EXPECT_EQ(cobro.DEBE, 0);
    TMvtoCarteraPago pago;
    pago.SetImporte(50);
    EXPECT_EQ(pago.DEBE, 50);
    EXPECT_EQ(pago.HABER, 0);
    TMovimientoCartera ninguno;  // no concept: nothing to book on
    ninguno.SetImporte(50);
    EXPECT_EQ(ninguno.DEBE + ninguno.HABER, 0);
}

TEST_F(MovimientoCarteraTest, InsertWritesTheSubtypeByTheDueDatesKindThenItsOwn) {
    struct Caso {
        char tipoVto;
        bool cliente;
        char subtipo;
        const char *escrito;  // nullptr: NULL
    };
    // The due date's kind is tried first, and only together with the matching side: 'T' or 'A'
    // with a customer movement, 'B' with a supplier one, which is written as "A". Otherwise the
    // movement's own subtype counts, but only 'F' is stored. So a supplier movement on a 'T' due
    // date with its own 'F' gives "F", and a customer one on 'C' with its own 'T' gives NULL.
    const std::vector<Caso> casos = {
        {'T', true, 'F', "T"},     {'T', true, '\n', "T"},   {'A', true, 'F', "A"},
        {'B', false, '\n', "A"},   {'B', false, 'F', "A"},   {'C', true, 'F', "F"},
        {'P', false, 'F', "F"},    {'C', true, 'T', nullptr}, {'C', true, '\n', nullptr},
        {'P', false, 'A', nullptr}, {'T', false, 'F', "F"},   {'B', true, '\n', nullptr},
        {'A', false, '\n', nullptr},
    };
    int id = 0;
    for (const Caso &caso : casos) {
        // A due date per case lets every movement be number 1 without meeting the row of an
        // earlier case.
        Vto(++id, caso.tipoVto);
        VtoDeTipo vto(caso.tipoVto);
        vto.VENCIMIENTO_ = id;
        std::unique_ptr<TMovimientoCartera> m;
        if (caso.cliente) m = std::make_unique<TMvtoCarteraCobro>();
        else m = std::make_unique<TMvtoCarteraPago>();
        m->SetVencimiento(&vto);
        m->NUMERO = 1;
        m->SUBTIPO = caso.subtipo;
        EXPECT_EQ(m->Insertar(*s_), 1);
        db::Value subtipo = Col(id, 1, "SUBTIPO");
        std::string donde = std::string("due date ") + caso.tipoVto + (caso.cliente ? ", customer" : ", supplier") +
                            ", own subtype " + std::to_string(static_cast<int>(caso.subtipo));
        if (caso.escrito) EXPECT_EQ(subtipo.toString(), caso.escrito) << donde;
        else EXPECT_TRUE(subtipo.isNull()) << donde << ": " << subtipo.toString();
        // The side letter comes from the movement's class, not from the due date: a customer
        // movement on a 'B' due date is still stored as 'C'.
        EXPECT_EQ(Col(id, 1, "TIPO_").toString(), caso.cliente ? "C" : "P") << donde;
    }
}

TEST_F(MovimientoCarteraTest, InsertWritesEmptyValuesAsNullAndTheRestAsTheyAre) {
    Vto(1);
    Vto(2);
    VtoDeTipo vto('C');
    vto.VENCIMIENTO_ = 1;
    TMvtoCarteraCobro vacio;
    vacio.SetVencimiento(&vto);
    vacio.NUMERO = 1;
    // Only the due date and the number are set here, so the columns below show what an untouched
    // object writes.
    vacio.Insertar(*s_);
    for (const char *columna : {"CONCEPTO_", "CONTRAPARTIDA", "VTO_REF", "NUM_REF", "REMESA_", "VENDEDOR_",
                                "SERIE_MOV_", "MOVIMIENTOCAJA_"})
        EXPECT_TRUE(Col(1, 1, columna).isNull()) << columna;
    // The booked flag is the exception among the untouched values: false is stored as 'N', never
    // as NULL.
    EXPECT_EQ(Col(1, 1, "CONTABILIZADO").toString(), "N");

    TMvtoCarteraCobro lleno;
    lleno.SetVencimiento(&vto);
    lleno.NUMERO = 2;
    // The time of day is given on purpose: the row must end up with the day alone.
    lleno.FECHA = db::DateTime::fromParts(2026, 3, 5, 17, 30);
    lleno.Concepto->SetConcepto(4);
    lleno.CONCEPTO = "Cobro parcial";
    // The amounts in this test are sums of halves and quarters, which a double holds exactly, so
    // they can be compared for equality.
    lleno.DEBE = 1.5;
    lleno.HABER = 20.25;
    lleno.CONTABILIZADO = true;
    lleno.CONTRAPARTIDA = "57000001";
    lleno.USADO = 3.75;
    lleno.VTO_REF = 2;
    lleno.NUM_REF = 1;
    lleno.REMESA_ = 8;
    EXPECT_EQ(lleno.Insertar(*s_), 1);
    EXPECT_EQ(Col(1, 2, "FECHA").toDateTime(), db::DateTime::fromParts(2026, 3, 5)) << "the date without its time";
    EXPECT_EQ(Col(1, 2, "CONCEPTO_").toInt(), 4);
    EXPECT_EQ(Col(1, 2, "CONCEPTO").toString(), "Cobro parcial");
    EXPECT_EQ(Col(1, 2, "DEBE").toDouble(), 1.5);
    EXPECT_EQ(Col(1, 2, "HABER").toDouble(), 20.25);
    EXPECT_EQ(Col(1, 2, "CONTABILIZADO").toString(), "S");
    EXPECT_EQ(Col(1, 2, "CONTRAPARTIDA").toString(), "57000001");
    EXPECT_EQ(Col(1, 2, "USADO").toDouble(), 3.75);
    EXPECT_EQ(Col(1, 2, "VTO_REF").toInt(), 2);
    EXPECT_EQ(Col(1, 2, "NUM_REF").toInt(), 1);
    EXPECT_EQ(Col(1, 2, "REMESA_").toInt(), 8);
}

TEST_F(MovimientoCarteraTest, TheSellerFallsBackToTheDueDatesOnInsertOnly) {
    Vto(1);
    VtoDeTipo vto('C');
    vto.VENCIMIENTO_ = 1;
    // The due date has a seller and the movement has none, which is the only combination where the
    // fallback shows.
    vto.Vendedor.SetVendedor("VTO");
    TMvtoCarteraCobro m;
    m.SetVencimiento(&vto);
    m.NUMERO = 1;
    m.Insertar(*s_);
    EXPECT_EQ(Col(1, 1, "VENDEDOR_").toString(), "VTO");
    // The fallback reaches the row but not the object, whose own seller is still empty. The update
    // writes that empty seller, so the "VTO" stored by the insert turns into NULL.
    m.Actualizar(*s_);
    EXPECT_TRUE(Col(1, 1, "VENDEDOR_").isNull());

    TMvtoCarteraCobro propio;
    propio.SetVencimiento(&vto);
    propio.NUMERO = 2;
    // With a seller of its own the movement ignores "VTO" on the insert, and the update has the
    // same value to write again.
    propio.Vendedor.SetVendedor("MOV");
    propio.Insertar(*s_);
    EXPECT_EQ(Col(1, 2, "VENDEDOR_").toString(), "MOV");
    propio.Actualizar(*s_);
    EXPECT_EQ(Col(1, 2, "VENDEDOR_").toString(), "MOV");
}

TEST_F(MovimientoCarteraTest, ACashMovementGivesItsNumberAndItsRegistersSeriesOnInsertOnly) {
    Vto(1);
    VtoDeTipo vto('T');
    vto.VENCIMIENTO_ = 1;
    TTurno turno;
    turno.Caja->Serie.SetSerie(7);
    prueba::MovimientoCajaPrueba caja;
    // The series is not held by the cash movement: it is reached through its set, the shift and
    // the shift's register. The link is a plain pointer into `turno`, which must outlive the
    // movement.
    caja.Conjunto = turno.MovimientosCaja.get();
    caja.MOVIMIENTO_ = 31;
    TMvtoCarteraCobro m;
    m.SetVencimiento(&vto);
    m.SetMovimientoCaja(&caja);
    m.NUMERO = 2;
    m.Insertar(*s_);
    EXPECT_EQ(Col(1, 2, "SERIE_MOV_").toInt(), 7);
    EXPECT_EQ(Col(1, 2, "MOVIMIENTOCAJA_").toInt(), 31);

    // The number changes after the insert so that an update that rewrote the link would store 32.
    // The row must keep 31.
    caja.MOVIMIENTO_ = 32;
    m.REMESA_ = -1;  // not above 0: NULL on update
    m.Actualizar(*s_);
    EXPECT_EQ(Col(1, 2, "MOVIMIENTOCAJA_").toInt(), 31);
    EXPECT_TRUE(Col(1, 2, "REMESA_").isNull());

    // A cash movement in no shift has no series: a clear error, nothing written.
    prueba::MovimientoCajaPrueba suelto;
    TMvtoCarteraCobro otro;
    otro.SetVencimiento(&vto);
    otro.SetMovimientoCaja(&suelto);
    otro.NUMERO = 3;
    // The series is needed before the row can be written, so the failure leaves nothing behind:
    // the count below still finds only movement 2.
    EXPECT_THROW(otro.Insertar(*s_), std::logic_error);
    EXPECT_EQ(Filas(1), 1);
}

TEST_F(MovimientoCarteraTest, UpdateRewritesTheRowByItsKey) {
    Vto(1);
    VtoDeTipo vto('C');
    vto.VENCIMIENTO_ = 1;
    // Two movements of the same due date, so that an update with too wide a condition would also
    // change number 1.
    Mov(1, 1);
    Mov(1, 2);
    TMvtoCarteraCobro m;
    m.SetVencimiento(&vto);
    m.NUMERO = 2;
    m.Concepto->SetConcepto(3);
    m.CONCEPTO = "cambiado";
    m.HABER = 12.5;
    m.CONTRAPARTIDA = "c";
    m.SUBTIPO = 'F';
    m.VTO_REF = 4;
    m.NUM_REF = 2;
    m.REMESA_ = 6;
    EXPECT_EQ(m.Actualizar(*s_), 1);
    // The object was never read, yet a successful update marks it as loaded.
    EXPECT_TRUE(m.Cargado);
    EXPECT_EQ(Col(1, 2, "CONCEPTO_").toInt(), 3);
    EXPECT_EQ(Col(1, 2, "CONCEPTO").toString(), "cambiado");
    EXPECT_EQ(Col(1, 2, "HABER").toDouble(), 12.5);
    EXPECT_EQ(Col(1, 2, "SUBTIPO").toString(), "F");
    EXPECT_EQ(Col(1, 2, "VTO_REF").toInt(), 4);
    EXPECT_EQ(Col(1, 2, "REMESA_").toInt(), 6);
    EXPECT_TRUE(Col(1, 1, "CONCEPTO").isNull()) << "movement 1 untouched";
}

TEST_F(MovimientoCarteraTest, ReadJoinsTheCashMovementOfItsOwnSeries) {
    Vto(1);
    Exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO) VALUES (1, 0, 'Entrada')");
    // Both cash movements are number 31 and differ only in their series and description. A join by
    // number alone would match two rows or could bring the text of series 7.
    for (int serie : {7, 8})
        Exec("INSERT INTO MOVIMIENTOCAJA (CAJA_, TURNO_, ALMACEN_, SERIE_, FECHA_APERTURA_, MOVIMIENTO_, CONCEPTO_, "
             "DESCRIPCION) VALUES (1, 1, 'A', " +
             std::to_string(serie) + ", '2026-03-05', 31, 1, 'Caja de la serie " + std::to_string(serie) + "')");
    // The movement points at series 8, number 31. Every other column gets a value unlike the
    // object's default, so a column that is not read cannot pass unnoticed.
    Mov(1, 2, 'C',
        ", FECHA, CONCEPTO_, CONCEPTO, DEBE, HABER, CONTABILIZADO, CONTRAPARTIDA, SUBTIPO, USADO, VTO_REF, NUM_REF, "
        "VENDEDOR_, SERIE_MOV_, MOVIMIENTOCAJA_, REMESA_",
        ", '2026-03-05', 4, 'Entrega', 1.25, 30.5, 'S', '43000001', 'F', 2.5, 9, 3, 'V7', 8, 31, 6");
    VtoDeTipo vto('C');
    vto.VENCIMIENTO_ = 1;
    TMvtoCarteraCobro m;
    m.SetVencimiento(&vto);
    m.NUMERO = 2;
    // The key is complete before the read: due date from the attached object, number from NUMERO
    // and side from the class.
    EXPECT_EQ(m.Consultar(*q_), 1);
    EXPECT_FALSE(q_->active());
    EXPECT_TRUE(m.Cargado);
    EXPECT_EQ(m.FECHA, db::DateTime::fromParts(2026, 3, 5));
    EXPECT_EQ(m.Concepto->CONCEPTO_, 4);
    // The description is the cash movement's, not the movement's own text "Entrega", which goes to
    // CONCEPTO.
    EXPECT_EQ(m.Concepto->DESCRIPCION, "Caja de la serie 8");
    EXPECT_EQ(m.Concepto->PARTIDA, 'H') << "the row has no side: the concept keeps its own";
    EXPECT_EQ(m.CONCEPTO, "Entrega");
    EXPECT_EQ(m.DEBE, 1.25);
    EXPECT_EQ(m.HABER, 30.5);
    EXPECT_TRUE(m.CONTABILIZADO);
    EXPECT_EQ(m.CONTRAPARTIDA, "43000001");
    EXPECT_EQ(m.SUBTIPO, 'F');
    EXPECT_EQ(m.USADO, 2.5);
    EXPECT_EQ(m.VTO_REF, 9);
    EXPECT_EQ(m.NUM_REF, 3);
    EXPECT_EQ(m.Vendedor.VENDEDOR_, "V7");
    EXPECT_EQ(m.REMESA_, 6);

    // The other side's movement of that number is not this one.
    TMvtoCarteraPago pago;
    pago.SetVencimiento(&vto);
    pago.NUMERO = 2;
    pago.CONCEPTO = "igual";
    // The stored row is a customer's, so the supplier class finds none. A read that finds nothing
    // returns 0 and leaves the fields as they were.
    EXPECT_EQ(pago.Consultar(*q_), 0);
    EXPECT_EQ(pago.CONCEPTO, "igual");

    // Without a cash movement the description is empty; a NULL concept code
    // leaves the concept alone; NULL references keep what the object holds.
    Mov(1, 3, 'C', ", CONCEPTO", ", 'solo'");
    TMvtoCarteraCobro solo;
    solo.SetVencimiento(&vto);
    solo.NUMERO = 3;
    // Code, description and reference are set before the read so that it is visible that the row's
    // NULLs do not overwrite them.
    solo.Concepto->SetConcepto(2);
    solo.Concepto->SetDescripcion("mio");
    solo.VTO_REF = 5;
    EXPECT_EQ(solo.Consultar(*q_), 1);
    EXPECT_EQ(solo.Concepto->CONCEPTO_, 2);
    EXPECT_EQ(solo.Concepto->DESCRIPCION, "mio");
    EXPECT_EQ(solo.VTO_REF, 5);
    // Unlike the references, a NULL subtype does replace the held value: the initial line feed
    // becomes '\0'.
    EXPECT_EQ(solo.SUBTIPO, '\0');
    EXPECT_EQ(solo.REMESA_, 0);
}

TEST_F(MovimientoCarteraTest, DeleteRefusalsComeInOrderAndDeleteNothing) {
    // The message carries the due date's number padded with zeros to seven digits, so 42 appears
    // as 0000042.
    const std::string cobrado = "No se puede eliminar un movimiento de un vencimiento cobrado (0000042)";
    const std::string pagado = "No se puede eliminar un movimiento de un vencimiento pagado (0000042)";
    const std::string remesado = "No se puede eliminar un movimiento de un vencimiento remesado (0000042)";
    const std::string contabilizado = "No se puede eliminar un movimiento contabilizado";
    struct Caso {
        char tipoVto, saldado;
        bool remesado;
        int numero, concepto;
        bool contabilizado;
        std::string texto;  // empty: deleted
    };
    // The checks run in this order: first movement of a settled invoice due date, then a remitted
    // due date for a movement without a concept, then a booked movement. The first case breaks all
    // three and reports only the first. With number 2 instead, the same settled and remitted due
    // date reports the remittance, and with concept 3 on a remitted one only the booked flag can
    // still refuse.
    const std::vector<Caso> casos = {
        {'C', 'S', true, 1, 0, true, cobrado},
        {'P', 'S', true, 1, 0, true, pagado},
        {'C', 'S', false, 2, 0, false, ""},        // only movement 1 of a collected due date is kept
        {'C', 'S', true, 2, 0, true, remesado},
        {'C', 'N', true, 1, 0, false, remesado},
        {'C', 'N', true, 2, 3, false, ""},         // a movement with a concept goes from a remitted due date
        {'C', 'N', true, 2, 3, true, contabilizado},
        {'T', 'S', false, 1, 0, false, ""},        // only invoice due dates keep their first movement
        {'P', 'N', false, 1, 0, true, contabilizado},
        {'P', 'N', false, 1, 0, false, ""},
    };
    for (const Caso &caso : casos) {
        // Removing the due date has to take its movements along: a refused case leaves its row
        // behind, and the next one stores number 42 again and expects exactly one movement.
        Exec("DELETE FROM VENCIMIENTO");
        Vto(42, caso.tipoVto);
        Mov(42, caso.numero, caso.tipoVto == 'P' ? 'P' : 'C');
        VtoDeTipo vto(caso.tipoVto, caso.saldado);
        vto.VENCIMIENTO_ = 42;
        vto.REMESADO = caso.remesado;
        std::unique_ptr<TMovimientoCartera> m;
        if (caso.tipoVto == 'P') m = std::make_unique<TMvtoCarteraPago>();
        else m = std::make_unique<TMvtoCarteraCobro>();
        m->SetVencimiento(&vto);
        m->NUMERO = static_cast<std::uint16_t>(caso.numero);
        m->Concepto->SetConcepto(caso.concepto);
        m->CONTABILIZADO = caso.contabilizado;
        // Marked as loaded by hand, so that the flag can be seen to drop after a deletion and to
        // stay after a refusal.
        m->SetCargado(true);
        // Messages pile up across cases otherwise, and each case expects either none or exactly
        // one.
        messages_.clear();
        const std::string donde = std::string(1, caso.tipoVto) + " movement " + std::to_string(caso.numero);
        if (caso.texto.empty()) {
            EXPECT_EQ(m->Eliminar(*s_), 1) << donde;
            EXPECT_TRUE(messages_.empty()) << donde;
            EXPECT_EQ(Filas(42), 0) << donde;
            EXPECT_FALSE(m->Cargado);
        } else {
            EXPECT_EQ(m->Eliminar(*s_), 0) << donde;
            // An assertion that stops the test, because the lines below take the last message and
            // there must be one.
            ASSERT_EQ(messages_.messages().size(), 1u) << donde;
            EXPECT_EQ(messages_.last().message, caso.texto) << donde;
            EXPECT_EQ(messages_.last().caption, "Eliminar movimiento");
            EXPECT_EQ(messages_.last().flags, 48);
            // A refusal is told by a return of 0 and a message, not by an exception, so the row is
            // counted to make sure it is still there.
            EXPECT_EQ(Filas(42), 1) << donde;
            EXPECT_TRUE(m->Cargado) << "flags as they were";
        }
    }
}

TEST_F(MovimientoCarteraTest, UsedAmountGoesToMovementTwoOfTheAdvance) {
    Vto(1, 'A');
    Vto(2, 'A');
    // Movement 1 has the advance's subtype too, so its unchanged 0 shows that the number counts as
    // well as the subtype.
    Mov(1, 1, 'C', ", SUBTIPO, USADO", ", 'A', 0");
    Mov(1, 2, 'C', ", SUBTIPO, USADO", ", 'A', 10");
    Mov(2, 2, 'C', ", SUBTIPO, USADO", ", 'F', 10");  // movement 2 of subtype F: not an advance's
    VtoDeTipo anticipo('A');
    anticipo.VENCIMIENTO_ = 1;
    // NUMERO is left unset: ActualizarUsado looks for movement 2 of the due date by itself.
    TMvtoCarteraCobro m;
    m.SetVencimiento(&anticipo);
    m.USADO = 25;
    // The amount is added to the stored one: 10 + 15.5 = 25.5. Starting from the 25 in memory
    // would give 40.5.
    EXPECT_EQ(m.ActualizarUsado(*s_, 15.5), 1);
    EXPECT_EQ(Col(1, 2, "USADO").toDouble(), 25.5) << "the stored 10 grows; the 25 held in memory is not written";
    EXPECT_EQ(Col(1, 1, "USADO").toDouble(), 0.0);
    EXPECT_EQ(m.USADO, 25);
    // The movement keeps a pointer to the due date, so changing the id here redirects the next
    // call to due date 2. Its movement 2 has subtype F, so no row matches and the result is 0.
    anticipo.VENCIMIENTO_ = 2;
    EXPECT_EQ(m.ActualizarUsado(*s_, 15.5), 0);
    EXPECT_EQ(Col(2, 2, "USADO").toDouble(), 10.0);
}

// Terminals each applying the same advance to a document of their own at
// once, each having read the advance's movement 2 before the others' saves:
// none is refused, and every use is added to what is stored (none lost).
testsupport::Toma AnticipoUsado() {
    // The count is shared by pointer because several of the functions below capture it by value:
    // the one that seeds resets it, another adds to it and the last compares it with the row.
    auto usos = std::make_shared<int>(0);
    return {"AnticipoUsado",
            [usos](testsupport::TestDatabase &base) {
                *usos = 0;
                // The advance starts with 0 used, so the final amount must equal the number of
                // uses counted.
                base.exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (1, 'A')");
                base.exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, SUBTIPO, USADO) "
                          "VALUES (1, 2, 'C', 'A', 0)");
            },
            [usos](testsupport::TestDatabase &, int) { ++*usos; },
            [](db::Transaction &tr, int, int) -> std::function<void()> {
                auto anticipo = std::make_shared<VtoDeTipo>('A');
                anticipo->VENCIMIENTO_ = 1;
                auto m = std::make_shared<TMvtoCarteraCobro>();
                m->SetVencimiento(anticipo.get());
                m->NUMERO = 2;
                db::Query q(tr);
                // The read happens here and the save in the returned function, which leaves room
                // for other terminals to save in between. An amount computed from this read would
                // then overwrite theirs.
                if (m->Consultar(q) == 0) throw std::runtime_error("the advance's movement 2 was not read");
                // The due date is captured along with the movement, which holds only a plain
                // pointer to it; without that it would be destroyed when this function returns.
                // The transaction is captured by reference and must still exist when the save
                // runs.
                return [anticipo, m, &tr] {
                    db::Statement s(tr);
                    // Each use adds 1. Any result other than one updated row is raised as an
                    // error, so a use that touched nothing is not taken for a success.
                    if (m->ActualizarUsado(s, 1) != 1) throw std::runtime_error("no advance's movement was used");
                };
            },
            [](int, int n) { return "el documento " + std::to_string(n); },
            [](int) { return std::string(); },
            [usos](testsupport::TestDatabase &base, int) -> ::testing::AssertionResult {
                const double usado =
                    base.scalar("SELECT USADO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = 1 AND NUMERO = 2").toDouble();
                // Whole numbers this small are exact in a double, so the sum of uses of 1 can be
                // compared directly with the count.
                if (usado == *usos) return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure() << "the advance has " << usado << " used after " << *usos
                                                     << " uses of 1";
            }};
}

// Derives from the plain parameterised fixture and not from MasterDbTest: the scenario's functions
// are handed the database and the transactions they work on.
class AnticipoUsadoALaVez : public ::testing::TestWithParam<std::tuple<testsupport::Toma, int>> {};

TEST_P(AnticipoUsadoALaVez, EveryUseIsAddedToTheStoredAmount) {
    EXPECT_TRUE(testsupport::CadaUnaLaSuya(std::get<0>(GetParam()), std::get<1>(GetParam()), 20));
}

// Combine pairs the single scenario with 2 and with 3, which makes two tests; the number is passed
// on as the second argument of CadaUnaLaSuya.
INSTANTIATE_TEST_SUITE_P(Usos, AnticipoUsadoALaVez,
                         ::testing::Combine(::testing::Values(AnticipoUsado()), ::testing::Values(2, 3)),
                         testsupport::NombreDeToma);

TEST_F(MovimientoCarteraTest, WithoutADueDateEveryDatabaseOperationIsAClearError) {
    Vto(1);
    // A row with this number does exist, so the errors below come from the missing due date and
    // not from finding nothing.
    Mov(1, 1);
    TMvtoCarteraCobro m;
    m.NUMERO = 1;
    EXPECT_THROW(m.GetSiguienteNumero(*q_), std::logic_error);
    EXPECT_THROW(m.Consultar(*q_), std::logic_error);
    EXPECT_THROW(m.Insertar(*s_), std::logic_error);
    EXPECT_THROW(m.Actualizar(*s_), std::logic_error);
    EXPECT_THROW(m.Eliminar(*s_), std::logic_error);
    EXPECT_THROW(m.ActualizarUsado(*s_, 1), std::logic_error);
    // Neither the insert nor the delete got as far as the table, and the error is an exception
    // only: no message is shown to the user.
    EXPECT_EQ(Filas(1), 1);
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
