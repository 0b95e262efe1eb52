// Cash registers: the CAJA row, the active flag, the required columns, Init,
// and what a register owns; the movement set and the cash count.
#include "testsupport/MasterDbTest.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/RecuentoSaldoFinal.h"
#include "treasury/Turno.h"

#include <string>
#include <vector>

namespace {

// The order matters as well as the names: EveryColumnIsRequired uses a name's index to tell what
// was read before a missing column stopped the read. CAJA_ must stay at index 0 and NOMBRE at
// index 3, after ALMACEN_ and SERIE_, in step with the order in which SetDatos reads them.
const std::vector<std::string> kColumnas = {
    "CAJA_",         "ALMACEN_",      "SERIE_",        "NOMBRE",        "CTACONTABLE",   "CCContado_Fac",
    "CCTarjeta_Fac", "CCContado_Tic", "CCTarjeta_Tic", "CCContado_Ing", "CCTarjeta_Ing", "CCContado_Ret",
    "NUMINICIERRE",  "FmtTicket",     "FmtTicketBorrador", "FmtTicketRegalo", "FmtResumenTicket",
    "FmtResumenCierre", "FmtResumenCierreTurno", "FmtVale", "FmtFactura", "FmtComanda", "FmtResumenIVA",
    "FmtCita",       "ACTIVO"};

// The text fields of a register in the order of kColumnas after CTACONTABLE.
std::vector<std::string *> Textos(TCaja &c) {
    // These are 18 pointers into the caller's register, valid only while it lives. They let the
    // tests write and compare the seven accounts and eleven formats in one loop. NUMINICIERRE lies
    // between them in kColumnas but is a number, so it is handled on its own.
    return {&c.CCContado_Fac, &c.CCTarjeta_Fac, &c.CCContado_Tic,   &c.CCTarjeta_Tic,    &c.CCContado_Ing,
            &c.CCTarjeta_Ing, &c.CCContado_Ret, &c.FmtTicket,       &c.FmtTicketBorrador, &c.FmtTicketRegalo,
            &c.FmtResumenTicket, &c.FmtResumenCierre, &c.FmtResumenCierreTurno, &c.FmtVale, &c.FmtFactura,
            &c.FmtComanda,    &c.FmtResumenIVA, &c.FmtCita};
}

// A movement that counts the live instances, to see who destroys it.
struct MovimientoContado : TMovimientoCaja {
    // The count is shared by the whole test program, so a test that compares it sets it to 0
    // first.
    static inline int vivos = 0;
    MovimientoContado() { ++vivos; }
    ~MovimientoContado() override { --vivos; }
    void Init() override {}
    void SetDatos(const db::Query &) override {}
};

// Stored rows are prepared and checked with plain SQL beside the register's own methods, so a
// mistake made alike in writing and in reading would still show.
class CajaTest : public MasterDbTest<> {
protected:
    // Feeds SetDatos the first row of any SELECT, bypassing Consultar, so a test can choose the
    // columns. If SetDatos throws, the close below is skipped and the caller has to close q_
    // itself.
    void Load(TCaja &c, const std::string &select) {
        q_->sql().clear();
        q_->sql().add(select);
        q_->open();
        c.SetDatos(*q_);
        q_->close();
    }
    // A register with a distinct value in every stored field.
    static void Fill(TCaja &c) {
        // ACTIVO false and NUMINICIERRE 120 differ from a new register's true and 1, so a field
        // that was never stored or read cannot pass by keeping its default.
        c.CAJA_ = 3;
        c.Almacen.SetCodigo("A01");
        c.Serie.SetSerie(7);
        c.NOMBRE = "Barra";
        c.CTACONTABLE = "57000003";
        c.NUMINICIERRE = 120;
        c.ACTIVO = false;
        int i = 0;
        // The texts become "valor 1" to "valor 18", all different, so two columns swapped in a
        // statement would be noticed.
        for (std::string *t : Textos(c)) t->assign("valor " + std::to_string(++i));
    }
    static void ExpectSame(TCaja &leida, TCaja &esperada) {
        EXPECT_EQ(leida.CAJA_, esperada.CAJA_);
        EXPECT_EQ(leida.Almacen.GetCodigo(), esperada.Almacen.GetCodigo());
        EXPECT_EQ(leida.Serie.SERIE_, esperada.Serie.SERIE_);
        EXPECT_EQ(leida.NOMBRE, esperada.NOMBRE);
        EXPECT_EQ(leida.CTACONTABLE, esperada.CTACONTABLE);
        EXPECT_EQ(leida.NUMINICIERRE, esperada.NUMINICIERRE);
        EXPECT_EQ(leida.ACTIVO, esperada.ACTIVO);
        auto a = Textos(leida), b = Textos(esperada);
        // The index names the failing field by its place in Textos: "texto 0" is CCContado_Fac and
        // "texto 7" is FmtTicket.
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(*a[i], *b[i]) << "texto " << i;
    }
};

TEST_F(CajaTest, DefaultsOfANewRegister) {
    TCaja c;
    EXPECT_EQ(c.NombreTabla, "CAJA");
    EXPECT_EQ(c.CamposClave, "CAJA_");
    EXPECT_TRUE(c.ClaveNumerica);
    EXPECT_EQ(c.NombreObjeto, "Caja");
    EXPECT_EQ(c.TipoObjeto, "CAJA");
    EXPECT_EQ(c.CAJA_, 0);
    EXPECT_TRUE(c.ACTIVO);
    EXPECT_EQ(c.NUMINICIERRE, 1);
    EXPECT_EQ(c.NumCierre, 1);
    EXPECT_FALSE(c.Cerrada);
    for (double v : c.ImportesCierre) EXPECT_EQ(v, 0.0);
    for (const auto &importes : c.ImportesFP) ASSERT_TRUE(importes);
    ASSERT_TRUE(c.MovimientosCaja);
    EXPECT_EQ(c.MovimientosCaja->Turno, nullptr);  // a register's set never gets a shift
    EXPECT_TRUE(c.Turnos.empty());
    EXPECT_TRUE(c.Nuevo);
}

TEST_F(CajaTest, InsertThenReadBackEveryColumn) {
    TCaja c;
    Fill(c);
    EXPECT_EQ(c.Insertar(*s_), 1);
    EXPECT_FALSE(c.Nuevo);
    // An insert ends the new state but does not count as a load; Cargado turns true after a read
    // or an update.
    EXPECT_FALSE(c.Cargado);
    // Reads the column directly, since comparing two registers would not show which number stands
    // for inactive.
    EXPECT_EQ(Scalar("SELECT ACTIVO FROM CAJA WHERE CAJA_ = 3").toInt(), 0);

    TCaja leida;
    leida.SetCodigo(3);
    ASSERT_EQ(leida.Consultar(*q_), 1);
    ExpectSame(leida, c);
    EXPECT_TRUE(leida.Cargado);
    EXPECT_FALSE(leida.Nuevo);
    EXPECT_EQ(leida.GetDescripcion(), "Barra");
    EXPECT_EQ(leida.GetDescripcionAux(), "");
}

TEST_F(CajaTest, UpdateRewritesEveryColumnButTheKey) {
    TCaja c;
    Fill(c);
    c.Insertar(*s_);
    // A second row that the update must leave alone; its name is checked again at the end, which
    // proves the statement is limited to the key.
    Exec("INSERT INTO CAJA (CAJA_, NOMBRE) VALUES (4, 'Terraza')");

    c.Almacen.SetCodigo("B02");
    c.Serie.SetSerie(9);
    c.NOMBRE = "Barra nueva";
    c.CTACONTABLE = "57000009";
    c.NUMINICIERRE = 1;
    c.ACTIVO = true;
    int i = 0;
    for (std::string *t : Textos(c)) t->assign("otro " + std::to_string(++i));
    EXPECT_EQ(c.Actualizar(*s_), 1);
    EXPECT_TRUE(c.Cargado);
    EXPECT_FALSE(c.Nuevo);

    TCaja leida;
    leida.SetCodigo(3);
    ASSERT_EQ(leida.Consultar(*q_), 1);
    ExpectSame(leida, c);
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM CAJA WHERE CAJA_ = 4").toString(), "Terraza");

    // Changing the code redirects the update to key 5. A missing row is reported as 0 rows
    // changed, not as an exception.
    c.SetCodigo(5);  // no such row
    EXPECT_EQ(c.Actualizar(*s_), 0);
}

// Saved unchanged, the register keeps the value it read; a state set after
// the read is written 1 or 0.
TEST_F(CajaTest, ActiveReadsAsSetAboveZeroAndIsWrittenOneOrZero) {
    struct Caso {
        int almacenado;
        // The cases include both ends of the signed 16-bit range and the values around zero, where
        // the reading changes from inactive to active.
        bool activo;
    } casos[] = {{0, false}, {-1, false}, {-32768, false}, {1, true}, {2, true}, {32767, true}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.almacenado);
        // Every round reuses key 1, so the previous row has to go first.
        Exec("DELETE FROM CAJA");
        Exec("INSERT INTO CAJA (CAJA_, ACTIVO) VALUES (1, " + std::to_string(caso.almacenado) + ")");
        TCaja c;
        c.SetCodigo(1);
        ASSERT_EQ(c.Consultar(*q_), 1);
        EXPECT_EQ(c.ACTIVO, caso.activo);
        c.Actualizar(*s_);
        // A stored 2 reads as active and is still 2 after saving, not turned into 1; likewise -1
        // stays -1.
        EXPECT_EQ(Scalar("SELECT ACTIVO FROM CAJA WHERE CAJA_ = 1").toInt(), caso.almacenado);
        // Flipping the state forces a real write: the stored 2 becomes 0, and the stored -1
        // becomes 1.
        c.ACTIVO = !caso.activo;
        c.Actualizar(*s_);
        EXPECT_EQ(Scalar("SELECT ACTIVO FROM CAJA WHERE CAJA_ = 1").toInt(), caso.activo ? 0 : 1);
    }
}

TEST_F(CajaTest, NullColumnsReadAsEmptyAndZero) {
    Exec("INSERT INTO CAJA (CAJA_, ALMACEN_, SERIE_, NUMINICIERRE, ACTIVO) VALUES (2, NULL, NULL, NULL, NULL)");
    TCaja c;
    // Filling the register first proves that a null overwrites the old value instead of leaving it
    // in place.
    Fill(c);
    Load(c, "SELECT * FROM CAJA WHERE CAJA_ = 2");
    EXPECT_EQ(c.CAJA_, 2);
    EXPECT_EQ(c.Almacen.GetCodigo(), "");
    EXPECT_EQ(c.Serie.SERIE_, 0);
    // A null gives 0 and inactive here, not the 1 and active that a new register starts with.
    EXPECT_EQ(c.NUMINICIERRE, 0);
    EXPECT_FALSE(c.ACTIVO);
    for (std::string *t : Textos(c)) EXPECT_EQ(*t, "");
}

// Each of the 25 columns is required: a data set without it fails with the
// data set's field error, and what was read before stays read.
TEST_F(CajaTest, EveryColumnIsRequired) {
    Exec("INSERT INTO CAJA (CAJA_, NOMBRE, ACTIVO) VALUES (6, 'Sala', 1)");
    for (std::size_t falta = 0; falta < kColumnas.size(); ++falta) {
        SCOPED_TRACE(kColumnas[falta]);
        std::string lista;
        // Builds the select list without the column under test; the separator is added only once
        // the list has text, so leaving out the first name gives no leading comma.
        for (std::size_t i = 0; i < kColumnas.size(); ++i)
            if (i != falta) lista += (lista.empty() ? "" : ", ") + kColumnas[i];
        TCaja c;
        c.SetNuevo(true);
        try {
            Load(c, "SELECT " + lista + " FROM CAJA");
            ADD_FAILURE() << "se leyó sin la columna";
        } catch (const db::Error &e) {
            // The error must name the missing column, so that the message alone tells what the
            // query lacks.
            EXPECT_NE(std::string(e.what()).find(kColumnas[falta]), std::string::npos) << e.what();
        }
        // The exception left Load before its own close, and the next round needs the query closed.
        q_->close();
        EXPECT_TRUE(c.Nuevo);
        EXPECT_FALSE(c.Cargado);
        // The read stops at the missing column. Without SERIE_ (index 2) the number is already 6
        // but the name still empty; without CTACONTABLE (index 4) both are there; without CAJA_
        // (index 0) neither is.
        EXPECT_EQ(c.CAJA_, falta > 0 ? 6 : 0);
        EXPECT_EQ(c.NOMBRE, falta > 3 ? "Sala" : "");
    }
}

TEST_F(CajaTest, CodesNamingNothingAreKeptAsCodesOnly) {
    Exec("INSERT INTO CAJA (CAJA_, ALMACEN_, SERIE_) VALUES (8, 'ZZZ', 99)");
    TCaja c;
    c.SetCodigo(8);
    ASSERT_EQ(c.Consultar(*q_), 1);
    EXPECT_EQ(c.Almacen.GetCodigo(), "ZZZ");
    EXPECT_EQ(c.Serie.SERIE_, 99);
    EXPECT_EQ(c.Serie.DESCRIPCION, "");
    EXPECT_FALSE(c.Serie.Cargado);
    EXPECT_FALSE(c.Almacen.Cargado);
}

TEST_F(CajaTest, AFailingInsertLeavesTheFlagsAsTheyWere) {
    // Takes key 3, the one Fill gives the register, so the insert below fails on the duplicate.
    Exec("INSERT INTO CAJA (CAJA_) VALUES (3)");
    TCaja c;
    Fill(c);
    c.SetNuevo(true);
    c.SetModificado(true);
    EXPECT_THROW(c.Insertar(*s_), db::Error);
    EXPECT_TRUE(c.Nuevo);
    EXPECT_TRUE(c.Modificado);
}

TEST_F(CajaTest, RootOperationsWorkOnTheRegisterNumber) {
    Exec("INSERT INTO CAJA (CAJA_) VALUES (1)");
    Exec("INSERT INTO CAJA (CAJA_) VALUES (2)");
    Exec("INSERT INTO CAJA (CAJA_) VALUES (4)");
    TCaja c;
    // With 1, 2 and 4 taken, the first free number is the gap at 3, not the 5 after the highest.
    EXPECT_EQ(c.GetPrimerCodigoLibre(*q_).toInt(), 3);
    c.SetKeyValue(db::Value(2));
    EXPECT_EQ(c.GetKeyValue().toInt(), 2);
    EXPECT_TRUE(c.Existe(*q_));
    EXPECT_EQ(c.Eliminar(*s_), 1);
    EXPECT_FALSE(c.Existe(*q_));
    EXPECT_EQ(c.Consultar(*q_), 0);
}

TEST_F(CajaTest, InitResetsStoredFieldsAndSplitsButKeepsSellerMovementsAndShifts) {
    TCaja c;
    Fill(c);
    c.Serie.DESCRIPCION = "Serie A";
    c.TextoCierre = "cierre";
    c.SetCargado(true);
    c.Vendedor.VENDEDOR_ = "V1";
    // Kept to check after Init that the set is still the same object, not a new one with equal
    // contents.
    auto *movimientos = c.MovimientosCaja.get();
    movimientos->Movimientos.push_back(std::make_unique<MovimientoContado>());
    c.Turnos.push_back(std::make_unique<TTurno>());
    for (auto &importes : c.ImportesFP) importes->SetTotal(5);
    // RDB$DATABASE is Firebird's one-row system table, so this yields exactly one payment method
    // row without storing any.
    q_->sql().add("SELECT 1 AS FORMAPAGO_, 'Efectivo' AS DESCRIPCION FROM RDB$DATABASE");
    q_->open();
    // SetTotal alone may leave a split without entries; this adds one so that the count of 0 after
    // Init means something.
    c.ImportesFP[2]->AddImporte(*q_, 10);
    q_->close();

    c.Init();
    EXPECT_EQ(c.CAJA_, 0);
    EXPECT_EQ(c.Almacen.GetCodigo(), "");
    EXPECT_EQ(c.Serie.SERIE_, 0);
    EXPECT_EQ(c.Serie.DESCRIPCION, "");
    EXPECT_EQ(c.NOMBRE, "");
    EXPECT_EQ(c.CTACONTABLE, "");
    EXPECT_EQ(c.NUMINICIERRE, 1);
    EXPECT_TRUE(c.ACTIVO);
    EXPECT_EQ(c.TextoCierre, "");
    for (std::string *t : Textos(c)) EXPECT_EQ(*t, "");
    for (const auto &importes : c.ImportesFP) {
        EXPECT_EQ(importes->GetCount(), 0);
        EXPECT_EQ(importes->Total, 0.0);
    }
    EXPECT_TRUE(c.Nuevo);
    EXPECT_FALSE(c.Cargado);

    EXPECT_EQ(c.Vendedor.VENDEDOR_, "V1");
    EXPECT_EQ(c.MovimientosCaja.get(), movimientos);
    EXPECT_EQ(movimientos->Movimientos.size(), 1u);
    EXPECT_EQ(c.Turnos.size(), 1u);
}

// A register destroys its shifts (with their own movement sets) and the
// movements of its set's own list; a movement only held by an extra list is
// someone else's.
TEST_F(CajaTest, DestroyingARegisterDestroysWhatItOwnsOnly) {
    MovimientoContado::vivos = 0;
    // Lives outside the block so that it outlasts the register and can show that it was not
    // destroyed with it.
    auto ajeno = std::make_unique<MovimientoContado>();
    {
        TCaja c;
        auto &set = *c.MovimientosCaja;
        set.Movimientos.push_back(std::make_unique<MovimientoContado>());
        set.Movimientos.push_back(std::make_unique<MovimientoContado>());
        set.Movimientos2.push_back(set.Movimientos[0].get());
        set.Movimientos2.push_back(ajeno.get());
        set.Movimientos3.push_back(ajeno.get());
        for (int i = 0; i < 2; ++i) {
            auto turno = std::make_unique<TTurno>();
            turno->MovimientosCaja->Movimientos.push_back(std::make_unique<MovimientoContado>());
            c.Turnos.push_back(std::move(turno));
        }
        // Two in the register's set, one in each of the two shifts, and the outside one make 5;
        // clearing the shifts then takes away two.
        EXPECT_EQ(MovimientoContado::vivos, 5);
        c.ClearTurnos();
        EXPECT_TRUE(c.Turnos.empty());
        EXPECT_EQ(MovimientoContado::vivos, 3);
        // Adds a shift again so that the destructor, and not only ClearTurnos, has one to free. Of
        // the 4 alive, only the outside movement remains after the block.
        c.Turnos.push_back(std::make_unique<TTurno>());
        c.Turnos.back()->MovimientosCaja->Movimientos.push_back(std::make_unique<MovimientoContado>());
        EXPECT_EQ(MovimientoContado::vivos, 4);
    }
    EXPECT_EQ(MovimientoContado::vivos, 1);
    ajeno.reset();
    EXPECT_EQ(MovimientoContado::vivos, 0);
}

TEST(ConjuntoMovimientosCajaTest, ClearDestroysOwnMovementsAndEmptiesEveryList) {
    MovimientoContado::vivos = 0;
    MovimientoContado ajeno;
    TConjuntoMovimientosCaja set;
    TTurno turno;
    set.Turno = &turno;
    set.Movimientos.push_back(std::make_unique<MovimientoContado>());
    set.Movimientos2.push_back(&ajeno);
    // This entry points at a movement the set owns, so Clear must empty the extra lists too or
    // they would keep pointers to destroyed objects.
    set.Movimientos3.push_back(set.Movimientos[0].get());
    set.Clear();
    EXPECT_TRUE(set.Movimientos.empty());
    EXPECT_TRUE(set.Movimientos2.empty());
    EXPECT_TRUE(set.Movimientos3.empty());
    EXPECT_EQ(MovimientoContado::vivos, 1);  // the one held only by an extra list
    EXPECT_EQ(set.Turno, &turno);            // the shift is not the set's to touch
}

TEST(RecuentoSaldoFinalTest, SettersStoreEachCountUnchangedAndInitZeroesThem) {
    TRecuentoSaldoFinal r;
    using Setter = void (TRecuentoSaldoFinal::*)(int);
    // Pairs each setter with the field it must fill, through member pointers, so one loop covers
    // all 15 counts.
    struct Caso {
        Setter set;
        int TRecuentoSaldoFinal::*campo;
    } casos[] = {
        {&TRecuentoSaldoFinal::SetCant001C, &TRecuentoSaldoFinal::CANT001C},
        {&TRecuentoSaldoFinal::SetCant002C, &TRecuentoSaldoFinal::CANT002C},
        {&TRecuentoSaldoFinal::SetCant005C, &TRecuentoSaldoFinal::CANT005C},
        {&TRecuentoSaldoFinal::SetCant010C, &TRecuentoSaldoFinal::CANT010C},
        {&TRecuentoSaldoFinal::SetCant020C, &TRecuentoSaldoFinal::CANT020C},
        {&TRecuentoSaldoFinal::SetCant050C, &TRecuentoSaldoFinal::CANT050C},
        {&TRecuentoSaldoFinal::SetCant001E, &TRecuentoSaldoFinal::CANT001E},
        {&TRecuentoSaldoFinal::SetCant002E, &TRecuentoSaldoFinal::CANT002E},
        {&TRecuentoSaldoFinal::SetCant005E, &TRecuentoSaldoFinal::CANT005E},
        {&TRecuentoSaldoFinal::SetCant010E, &TRecuentoSaldoFinal::CANT010E},
        {&TRecuentoSaldoFinal::SetCant020E, &TRecuentoSaldoFinal::CANT020E},
        {&TRecuentoSaldoFinal::SetCant050E, &TRecuentoSaldoFinal::CANT050E},
        {&TRecuentoSaldoFinal::SetCant100E, &TRecuentoSaldoFinal::CANT100E},
        {&TRecuentoSaldoFinal::SetCant200E, &TRecuentoSaldoFinal::CANT200E},
        {&TRecuentoSaldoFinal::SetCant500E, &TRecuentoSaldoFinal::CANT500E},
    };
    for (const Caso &c : casos) EXPECT_EQ(r.*c.campo, 0);
    // The counts receive -7 to 7, each a different value. They are compared in a separate pass
    // after all are set, so a setter that writes into another's field is caught.
    int valor = -7;  // nothing checks a count
    for (const Caso &c : casos) (r.*c.set)(valor++);
    valor = -7;
    for (const Caso &c : casos) EXPECT_EQ(r.*c.campo, valor++);
    r.Init();
    for (const Caso &c : casos) EXPECT_EQ(r.*c.campo, 0);
}

}  // namespace
