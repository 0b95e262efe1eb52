// Appointments and their states against the engine: the round trip of an
// appointment with its article lines (order, minutes, concept, breakdown by
// code), the guarded load, the sent flag, deletes and reads of a number
// without its CITA row, the free-number walks and browsing.
#include "catalogue/Desglose.h"
#include "catalogue/SubFamilia.h"
#include "db/Error.h"
#include "parties/Cita.h"
#include "parties/Cliente.h"
#include "parties/EstadoCita.h"
#include "parties/Vendedor.h"
#include "testsupport/MasterDbTest.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Exercises appointments (CITA), their article lines (ARTCITA) and their states (ESTADOCITA)
// through real SQL. The set-up seeds a small catalogue, and the helpers either build lines as a
// caller would or insert raw rows, so that reads and writes can be tested apart from each other. A
// line borrows an article object: its name holds the concept, its factor the minutes, and its
// selected breakdown the stored code. Tests then compare stored rows as text and the object's
// flags through ExpectFlags. Most work stays within the fixture's transaction; the write-conflict
// test commits a row and cleans it up itself.
class CitaTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, TARIFA1, FACTOR) VALUES ('CORTE', 'Corte de pelo', 12, 1)");
        // The factor 2 is there to be told apart from a line's minutes, which take its place in
        // the article when an appointment is read.
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, TARIFA1, FACTOR) VALUES ('MASAJE', 'Masaje', 30, 2)");
        // A dye in two shades, stored as breakdowns 3 and 5: neither code is its place in the set.
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, TARIFA1, FACTOR) VALUES ('TINTE', 'Tinte', 40, 1)");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TONO', 'Tono')");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('TONO', 'C', 'Claro', 1)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('TONO', 'O', 'Oscuro', 2)");
        Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('TINTE', 'TONO')");
        for (const auto &[desglose, valor] : {std::pair{3, "C"}, std::pair{5, "O"}}) {
            const std::string d = std::to_string(desglose);
            Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, FACTOR) VALUES ('TINTE', " + d + ", 1)");
            // This insert names no columns, so its values follow the table's own order: property,
            // value, breakdown, article. Breakdown 3 gets the light shade and 5 the dark one.
            Exec("INSERT INTO DESG_PROP_VAL VALUES ('TONO', '" + std::string(valor) + "', " + d + ", 'TINTE')");
        }
        Exec("INSERT INTO ESTADOCITA (ESTADO_, NOMBRE, DESCRIPCION, COLOR) VALUES (2, 'Confirmada', 'Cita confirmada', "
             "255)");
    }

    // A line article read from the master with its five parts, as a caller builds one.
    ArticuloSuelto Linea(const std::string &codigo, const std::string &concepto, double minutos,
                         int desglose = 0) {
        ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Compartida);
        a->SetCodigo(codigo);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // can't be used in a function that returns one.
        EXPECT_EQ(a->Consultar(*q_), 1) << codigo;
        if (desglose) a->Desgloses->SeleccionarPorCodigo(desglose);
        // Name and minutes go in after the read, which would otherwise cover them with the
        // article's own name and factor.
        a->SetNombre(concepto);
        a->SetFactor(minutos);
        return a;
    }
    // A stored line; desglose is SQL ("NULL", "5").
    void FilaLinea(int cita, int orden, const std::string &articulo, const std::string &desglose,
                   int minutos = 10) {
        // The concept is derived from the order, so order 1 is stored as 'L1'.
        Exec("INSERT INTO ARTCITA (CITA_, ARTICULO_, CONCEPTO, ORDEN, TIEMPO_MM, DESGLOSE_) VALUES (" +
             std::to_string(cita) + ", '" + articulo + "', 'L" + std::to_string(orden) + "', " + std::to_string(orden) +
             ", " + std::to_string(minutos) + ", " + desglose + ")");
    }
    // The stored lines of an appointment as "ORDEN ARTICULO_ CONCEPTO TIEMPO_MM DESGLOSE_" (NULL as "-").
    std::vector<std::string> FilasLineas(int cita) {
        // The lines are read with a separate query, which keeps q_ free and shows the table and
        // not the object.
        db::Query q(*tr_);
        q.sql().add("SELECT ORDEN, ARTICULO_, CONCEPTO, TIEMPO_MM, DESGLOSE_ FROM ARTCITA WHERE CITA_ = " +
                    std::to_string(cita) + " ORDER BY ORDEN");
        q.open();
        std::vector<std::string> filas;
        for (q.first(); !q.eof(); q.next())
            filas.push_back(std::to_string(q.field(0).asInteger()) + " " + q.field(1).asString() + " " +
                            q.field(2).asString() + " " + std::to_string(q.field(3).asInteger()) + " " +
                            (q.field(4).isNull() ? "-" : std::to_string(q.field(4).asInteger())));
        q.close();
        return filas;
    }
    db::Value Columna(const std::string &columna, int cita) {
        return Scalar("SELECT " + columna + " FROM CITA WHERE CITA_ = " + std::to_string(cita));
    }
    // The selected breakdown's code of each line, 0 for none.
    static std::vector<int> Seleccionados(const TCita &c) {
        std::vector<int> v;
        for (const auto &a : c.Articulos) v.push_back(a->Desgloses->GetIdSeleccionado());
        return v;
    }
    static std::vector<std::string> Codigos(const TCita &c) {
        std::vector<std::string> v;
        for (const auto &a : c.Articulos) v.push_back(a->ARTICULO_);
        return v;
    }
    // State and sent flag are passed as SQL, so a test can store NULL or an odd letter. The event
    // id is made from the number, "ev3" for appointment 3, which lets the browsing test recognise
    // whose data an object holds.
    void CitaGuardada(int cita, const std::string &estado = "NULL", const std::string &enviada = "'N'") {
        Exec("INSERT INTO CITA (CITA_, VENDEDOR_, CLIENTE_, CONTACTO, FECHA_INI, ESTADO_, EVENTID, ENVIADA, EMAIL, "
             "FIANZA) VALUES (" + std::to_string(cita) + ", 'V9', 40, 'Ana', '2025-03-04 10:30:00', " + estado +
             ", 'ev" + std::to_string(cita) + "', " + enviada + ", 'ana@example.com', 5)");
    }
};

// Takes the common base class, so the same check serves appointments and states.
void ExpectFlags(const TObjetoGestion &o, bool nuevo, bool modificado, bool cargado) {
    EXPECT_EQ(o.Nuevo, nuevo);
    EXPECT_EQ(o.Modificado, modificado);
    EXPECT_EQ(o.Cargado, cargado);
}

TEST_F(CitaTest, AppointmentWithThreeLinesRoundTrip) {
    TCita c;
    c.Init();
    EXPECT_EQ(c.NombreTabla, "CITA");
    EXPECT_EQ(c.CamposClave, "CITA_");
    c.cita_ = 7;
    c.Cliente->SetCodigo(40);
    c.Vendedor->SetVendedor("V1");
    c.contacto = "Ana Pérez";
    c.telefono = "600111222";
    c.fecha_ini = db::DateTime::fromParts(2025, 3, 4, 10, 30);
    c.fecha_fin = db::DateTime::fromParts(2025, 3, 4, 11, 45);
    c.eventid = "evt-1";
    c.eventcalendarid = "cal-9";
    c.eventsequence = 3;
    c.enviada = true;
    c.email = "ana@example.com";
    c.id = "ext-77";
    c.observaciones = "Pide café";
    c.motivo_cancelacion = "";
    c.fianza = 12.5;
    // List order is not the order of the codes: the read must keep it.
    c.Articulos.push_back(Linea("TINTE", "Tinte oscuro", 30, 5));
    // The minutes are stored as a whole number and cut, not rounded: 45.9 becomes 45 in the row
    // and comes back as 45.
    c.Articulos.push_back(Linea("CORTE", "Corte caballero", 45.9));
    c.Articulos.push_back(Linea("MASAJE", "Masaje espalda", 20));
    ASSERT_EQ(c.Articulos[0]->Desgloses->GetCount(), 2);

    EXPECT_EQ(c.Insertar(*s_), 1);
    ExpectFlags(c, false, false, false);
    // ORDEN is the position in the list counted from 0, and a line without a breakdown stores
    // NULL.
    EXPECT_EQ(FilasLineas(7), (std::vector<std::string>{"0 TINTE Tinte oscuro 30 5", "1 CORTE Corte caballero 45 -",
                                                          "2 MASAJE Masaje espalda 20 -"}));
    // State code 0 means none and is written as NULL, whereas customer and seller codes are stored
    // as they are.
    EXPECT_TRUE(Columna("ESTADO_", 7).isNull());  // no state
    EXPECT_EQ(Columna("ENVIADA", 7), db::Value("S"));
    EXPECT_EQ(Columna("VENDEDOR_", 7), db::Value("V1"));

    TCita leida;
    leida.cita_ = 7;
    EXPECT_EQ(leida.Consultar(*q_), 1);
    EXPECT_FALSE(q_->active());
    ExpectFlags(leida, false, false, true);
    EXPECT_EQ(leida.Cliente->CLIENTE_, 40);
    EXPECT_EQ(leida.Vendedor->VENDEDOR_, "V1");
    EXPECT_EQ(leida.contacto, "Ana Pérez");
    EXPECT_EQ(leida.telefono, "600111222");
    EXPECT_EQ(leida.fecha_ini, c.fecha_ini);
    EXPECT_EQ(leida.fecha_fin, c.fecha_fin);
    EXPECT_EQ(leida.Estado->ESTADO_, 0);
    EXPECT_EQ(leida.eventid, "evt-1");
    EXPECT_EQ(leida.eventcalendarid, "cal-9");
    EXPECT_EQ(leida.eventsequence, 3);
    EXPECT_TRUE(leida.enviada);
    EXPECT_EQ(leida.email, "ana@example.com");
    EXPECT_EQ(leida.id, "ext-77");
    EXPECT_EQ(leida.observaciones, "Pide café");
    EXPECT_EQ(leida.fianza, 12.5);

    EXPECT_EQ(Codigos(leida), (std::vector<std::string>{"TINTE", "CORTE", "MASAJE"}));
    EXPECT_EQ(Seleccionados(leida), (std::vector<int>{5, 0, 0}));
    const TArticulo &corte = *leida.Articulos[1];
    EXPECT_EQ(corte.NOMBRE, "Corte caballero");  // the concept, not the master's name
    EXPECT_EQ(corte.FACTOR, 45.0);               // the minutes, not the master's factor
    EXPECT_EQ(corte.TARIFA1, 12.0);              // the rest from the master
    EXPECT_EQ(leida.Articulos[2]->FACTOR, 20.0);
    // The line that was read has one family, shared between the article and its sub-family, the
    // arrangement Linea asks for with Compartida.
    EXPECT_EQ(leida.Articulos[2]->SubFamilia->Familia, leida.Articulos[2]->Familia);

    // An update writes the object's lines in place of the stored ones.
    leida.Articulos.erase(leida.Articulos.begin());
    leida.Estado->SetCodigo(2);
    leida.contacto = "Luis";
    EXPECT_EQ(leida.Actualizar(*s_), 1);
    ExpectFlags(leida, false, false, true);
    EXPECT_EQ(FilasLineas(7),
              (std::vector<std::string>{"0 CORTE Corte caballero 45 -", "1 MASAJE Masaje espalda 20 -"}));
    EXPECT_EQ(Columna("ESTADO_", 7), db::Value(2));
    EXPECT_EQ(Columna("CONTACTO", 7), db::Value("Luis"));

    // Init also has to reset the customer, seller and state objects the appointment holds, not
    // just its plain fields.
    leida.Init();
    EXPECT_TRUE(leida.Articulos.empty());
    EXPECT_EQ(leida.cita_, 0);
    EXPECT_EQ(leida.Cliente->CLIENTE_, 0);
    EXPECT_EQ(leida.Vendedor->VENDEDOR_, "");
    EXPECT_EQ(leida.Estado->ESTADO_, 0);
    EXPECT_FALSE(leida.enviada);
    ExpectFlags(leida, true, false, false);
}

TEST_F(CitaTest, StoredBreakdownIsFoundByItsCode) {
    struct Caso {
        const char *desglose;
        int seleccionado;  // 0: none
    } casos[] = {
        {"NULL", 0},
        {"0", 0},
        {"3", 3},  // the first breakdown; position 2 does not exist
        {"5", 5},  // the second; position 4 does not exist
        {"1", 0},  // a code no breakdown has
        {"9", 0},
    };
    int orden = 0;
    // Each case becomes a line whose order is its index, so the read list and the table of cases
    // can be walked together.
    for (const Caso &caso : casos) FilaLinea(8, orden++, "TINTE", caso.desglose);
    TCita c;
    c.cita_ = 8;
    // The same article appears on all six lines, and each must come back as a line of its own.
    EXPECT_EQ(c.ConsultarArticulos(*q_), static_cast<int>(std::size(casos)));
    ASSERT_EQ(c.Articulos.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const TConjuntoDesgloses &desgloses = *c.Articulos[i]->Desgloses;
        EXPECT_EQ(desgloses.GetIdSeleccionado(), casos[i].seleccionado) << casos[i].desglose;
        int marcados = 0;
        // Adding the flags counts the marked breakdowns. GetIdSeleccionado gives a single code and
        // would not reveal a second one left marked.
        for (int k = 0; k < desgloses.GetCount(); ++k) marcados += desgloses.GetItem(k)->Seleccionado;
        EXPECT_EQ(marcados, casos[i].seleccionado ? 1 : 0) << casos[i].desglose;
    }
}

TEST_F(CitaTest, LinesReadInTheirOrder) {
    // Order 1 is inserted before order 0, so the result can't be right merely through insertion
    // order. The line of appointment 5 checks the filter by number.
    FilaLinea(4, 1, "CORTE", "NULL");
    FilaLinea(4, 0, "MASAJE", "NULL", 50);
    FilaLinea(5, 0, "TINTE", "NULL");
    // This article is not in the catalogue and the row gives no concept, so the name reads as
    // empty. The line is still kept, or the next update would drop it from the appointment.
    Exec("INSERT INTO ARTCITA (CITA_, ARTICULO_, ORDEN, TIEMPO_MM) VALUES (4, 'NOEXISTE', 2, 15)");
    TCita c;
    c.cita_ = 4;
    EXPECT_EQ(c.ConsultarArticulos(*q_), 3);
    EXPECT_EQ(Codigos(c), (std::vector<std::string>{"MASAJE", "CORTE", "NOEXISTE"}));
    EXPECT_EQ(c.Articulos[0]->FACTOR, 50.0);
    // An article missing from the master keeps the line's own code, concept and minutes.
    EXPECT_EQ(c.Articulos[2]->NOMBRE, "");
    EXPECT_EQ(c.Articulos[2]->FACTOR, 15.0);
}

TEST_F(CitaTest, LoadWithoutTheEventColumnsStopsThereSilently) {
    CitaGuardada(3, "2");
    TCita c;
    // Markers in the fields that the query below does not supply; they must survive the partial
    // load.
    c.eventid = "antes";
    c.email = "antes@example.com";
    c.enviada = true;
    c.fianza = 9;
    c.SetModificado(true);
    // The columns stop at the state and its joined colour: there is no EVENTID or anything after
    // it.
    q_->sql().add("SELECT CITA.CITA_, CITA.CLIENTE_, CITA.VENDEDOR_, CITA.CONTACTO, CITA.TELEFONO, CITA.FECHA_INI, "
                  "CITA.FECHA_FIN, CITA.ESTADO_, E.COLOR AS COLORESTADO FROM CITA LEFT JOIN ESTADOCITA E ON "
                  "E.ESTADO_ = CITA.ESTADO_ WHERE CITA.CITA_ = 3");
    q_->open();
    EXPECT_NO_THROW(c.SetDatos(*q_));
    q_->close();
    EXPECT_EQ(c.cita_, 3);
    EXPECT_EQ(c.Cliente->CLIENTE_, 40);
    EXPECT_EQ(c.Vendedor->VENDEDOR_, "V9");
    EXPECT_EQ(c.contacto, "Ana");
    EXPECT_EQ(c.fecha_ini, db::DateTime::fromParts(2025, 3, 4, 10, 30));
    EXPECT_EQ(c.Estado->ESTADO_, 2);
    EXPECT_EQ(c.Estado->COLOR, 255);
    EXPECT_EQ(c.eventid, "antes");
    EXPECT_EQ(c.email, "antes@example.com");
    EXPECT_TRUE(c.enviada);
    EXPECT_EQ(c.fianza, 9);
    // The load ended before the point where the flags are set, so the object remains new and
    // modified. Cargado is what tells a caller that the row was not taken in full.
    ExpectFlags(c, true, true, false);

    // A value that does not convert ends the load there too.
    q_->sql().clear();
    // The number converts but 'cuarenta' does not, so the load stops at the customer. The object
    // ends up mixed: the new number 4 beside customer 40 and seller V9 of the earlier row, with
    // 'V2' not reached.
    q_->sql().add("SELECT 4 AS CITA_, 'cuarenta' AS CLIENTE_, 'V2' AS VENDEDOR_ FROM RDB$DATABASE");
    q_->open();
    EXPECT_NO_THROW(c.SetDatos(*q_));
    q_->close();
    EXPECT_EQ(c.cita_, 4);
    EXPECT_EQ(c.Cliente->CLIENTE_, 40);
    EXPECT_EQ(c.Vendedor->VENDEDOR_, "V9");
    ExpectFlags(c, true, true, false);
}

TEST_F(CitaTest, StateColourComesFromTheJoinOnlyWithAState) {
    CitaGuardada(1, "2");
    CitaGuardada(2, "NULL");
    CitaGuardada(3, "6");  // a state without its row
    // Appointment 1 has state 2 and takes its colour 255. Appointment 2 has no state and keeps the
    // 77 set beforehand. Appointment 3 names state 6, which has no row: the join yields NULL and
    // the colour becomes 0.
    struct Caso {
        int cita;
        int estado, color;
    } casos[] = {{1, 2, 255}, {2, 0, 77}, {3, 6, 0}};
    for (const Caso &caso : casos) {
        TCita c;
        c.Estado->SetColor(77);
        q_->sql().clear();
        q_->sql().add("SELECT CITA.*, E.COLOR as COLORESTADO FROM CITA LEFT JOIN ESTADOCITA E ON "
                      "E.ESTADO_=CITA.ESTADO_ WHERE CITA.CITA_ = " + std::to_string(caso.cita));
        q_->open();
        c.SetDatos(*q_);
        q_->close();
        EXPECT_EQ(c.Estado->ESTADO_, caso.estado) << caso.cita;
        EXPECT_EQ(c.Estado->COLOR, caso.color) << caso.cita;
        ExpectFlags(c, false, false, true);
    }
    // Without the joined column the colour is left alone.
    TCita c;
    c.Estado->SetColor(77);
    c.cita_ = 1;
    // This read finds the state code in the appointment's row but no COLORESTADO column, so a
    // screen that needs the colour has to supply the join itself.
    ASSERT_EQ(c.Consultar(*q_), 1);
    EXPECT_EQ(c.Estado->ESTADO_, 2);
    EXPECT_EQ(c.Estado->COLOR, 77);
}

TEST_F(CitaTest, SentOnlyForAnUpperCaseS) {
    struct Caso {
        const char *enviada;
        bool leida;
    } casos[] = {{"'S'", true}, {"'s'", false}, {"'N'", false}, {"NULL", false}};
    int cita = 1;
    for (const Caso &caso : casos) {
        CitaGuardada(cita, "NULL", caso.enviada);
        TCita c;
        // Starting from the opposite value makes a read that left the flag untouched fail, in
        // particular for NULL.
        c.enviada = !caso.leida;
        c.cita_ = cita++;
        ASSERT_EQ(c.Consultar(*q_), 1);
        EXPECT_EQ(c.enviada, caso.leida) << caso.enviada;
    }
}

TEST_F(CitaTest, SentFlagIsWrittenAloneAndTheObjectKeepsItsOwn) {
    CitaGuardada(6);
    TCita c;
    c.cita_ = 6;
    ASSERT_EQ(c.Consultar(*q_), 1);
    ASSERT_FALSE(c.enviada);
    // Writes this one column by key and leaves the object's own flag as it was. The two now
    // disagree.
    EXPECT_EQ(c.ActualizarEnviada(*s_, true), 1);
    EXPECT_EQ(Columna("ENVIADA", 6), db::Value("S"));
    EXPECT_FALSE(c.enviada);
    EXPECT_EQ(Columna("CONTACTO", 6), db::Value("Ana"));
    // A later update stores the object's own value again.
    EXPECT_EQ(c.Actualizar(*s_), 1);
    EXPECT_EQ(Columna("ENVIADA", 6), db::Value("N"));

    TCita otra;
    otra.cita_ = 99;
    EXPECT_EQ(otra.ActualizarEnviada(*s_, true), 0);
}

TEST_F(CitaTest, SentFlagWriteThatMeetsAnotherWriterReachesTheCaller) {
    // A committed appointment that another transaction is changing.
    auto enOtra = [&](const std::string &sql) {
        db::Transaction t(db_->db());
        db::Statement st(t);
        st.sql().add(sql);
        st.execute();
        t.commit();
    };
    enOtra("INSERT INTO CITA (CITA_, ENVIADA) VALUES (50, 'N')");
    // Cleans up in a destructor so that it runs even if an exception leaves the test early; a
    // committed row would otherwise remain for later tests.
    struct Borrar {
        std::function<void()> borrar;
        ~Borrar() { borrar(); }
    } borrar{[&] {
        // By then the fixture's transaction may have updated appointment 50 itself. It has to be
        // rolled back first, or the delete from another transaction would meet that pending
        // change.
        if (tr_->inTransaction()) tr_->rollback();
        enOtra("DELETE FROM CITA WHERE CITA_ = 50");
    }};
    db::Transaction otra(db_->db());
    db::Statement cambio(otra);
    cambio.sql().add("UPDATE CITA SET CONTACTO = 'otro' WHERE CITA_ = 50");
    // The change is executed but not committed, so this transaction holds the row until its
    // rollback below.
    cambio.execute();

    TCita c;
    c.cita_ = 50;
    // The conflict surfaces as an exception and not as 0 rows, which lets a caller tell a busy
    // appointment from a missing one.
    EXPECT_THROW(c.ActualizarEnviada(*s_, true), db::Error);
    EXPECT_FALSE(c.enviada);
    // The rollback releases the row, and the same s_ can then be used again after its failure.
    otra.rollback();
    EXPECT_EQ(c.ActualizarEnviada(*s_, true), 1);  // the same statement, once the row is free
    EXPECT_EQ(Columna("ENVIADA", 50), db::Value("S"));
}

TEST_F(CitaTest, DeleteTakesTheLinesEvenWithoutTheAppointmentRow) {
    CitaGuardada(2);
    FilaLinea(2, 0, "CORTE", "NULL");
    FilaLinea(2, 1, "MASAJE", "NULL");
    FilaLinea(9, 0, "CORTE", "NULL");  // lines of a number without a CITA row
    FilaLinea(10, 0, "TINTE", "3");

    TCita huerfana;
    huerfana.cita_ = 9;
    // Raised by hand so that the check below shows Eliminar lowering it even when no row was
    // found.
    huerfana.SetCargado(true);
    // The result counts CITA rows alone: 0 here, although the line of number 9 is removed.
    EXPECT_EQ(huerfana.Eliminar(*s_), 0);
    EXPECT_TRUE(FilasLineas(9).empty());
    ExpectFlags(huerfana, false, false, false);

    TCita c;
    c.cita_ = 2;
    EXPECT_EQ(c.Eliminar(*s_), 1);
    EXPECT_TRUE(FilasLineas(2).empty());
    // A missing row reads as NULL, so asking for the key itself tells whether the appointment is
    // still there.
    EXPECT_TRUE(Columna("CITA_", 2).isNull());
    EXPECT_EQ(FilasLineas(10).size(), 1u);
}

TEST_F(CitaTest, ReadOfAMissingNumberStillReplacesTheLines) {
    FilaLinea(9, 0, "MASAJE", "NULL", 25);
    TCita c;
    c.Articulos.push_back(Linea("CORTE", "Corte", 30));
    c.Articulos.push_back(Linea("TINTE", "Tinte", 30, 3));
    c.cita_ = 9;
    c.contacto = "sin leer";
    c.SetModificado(true);
    // The two parts of the read are independent. Without a row the object's own fields and flags
    // stay, but the two lines it held give way to the single one stored under 9.
    EXPECT_EQ(c.Consultar(*q_), 0);
    EXPECT_EQ(c.contacto, "sin leer");
    ExpectFlags(c, true, true, false);
    EXPECT_EQ(Codigos(c), std::vector<std::string>{"MASAJE"});
    EXPECT_EQ(c.Articulos[0]->FACTOR, 25.0);

    // Number 11 has neither row nor lines, so the list must end empty and not keep what was read
    // for 9.
    c.cita_ = 11;
    EXPECT_EQ(c.Consultar(*q_), 0);
    EXPECT_TRUE(c.Articulos.empty());
}

TEST_F(CitaTest, AppointmentWithoutLinesWritesOnlyItsRow) {
    TCita c;
    c.cita_ = 12;
    // Left in the statement as a marker: with no lines, InsertarArticulos has to return before it
    // clears or replaces the text.
    s_->sql().add("SELECT 1 FROM RDB$DATABASE");
    EXPECT_EQ(c.InsertarArticulos(*s_), 0);
    EXPECT_EQ(s_->sql().text(), "SELECT 1 FROM RDB$DATABASE");  // untouched
    EXPECT_EQ(c.Insertar(*s_), 1);
    EXPECT_TRUE(FilasLineas(12).empty());
    EXPECT_EQ(Columna("ENVIADA", 12), db::Value("N"));
    // An untouched customer or seller is stored as 0 or an empty text, while the missing state is
    // NULL. Queries that look for appointments without one of them have to allow for the
    // difference.
    EXPECT_EQ(Columna("CLIENTE_", 12), db::Value(0));
    EXPECT_EQ(Columna("VENDEDOR_", 12), db::Value(""));
    EXPECT_TRUE(Columna("ESTADO_", 12).isNull());
}

TEST_F(CitaTest, FreeNumberWalks) {
    // The lowest unused number from 1 upwards is expected. With 1, 2, 3 and 5 stored the first gap
    // is 4; with 2 and 3 it is 1; with no gap it is one past the last, so 1, 2, 3 gives 4. For -5,
    // 0, 1, 2 the two below 1 are passed over and the answer is 3.
    struct Caso {
        std::vector<int> guardados;
        int libre;
    } casos[] = {{{}, 1},     {{1, 2, 3, 5}, 4}, {{1, 2, 3}, 4}, {{2, 3}, 1}, {{1}, 2},
                 // stored numbers below 1 are never candidates and never stop the walk
                 {{0, 1}, 2}, {{-5, 0, 1, 2}, 3}, {{-1, 2}, 1}};
    for (const Caso &caso : casos) {
        Exec("DELETE FROM CITA");
        // This also removes the state 2 that the set-up stores. Left in place it would fill a gap,
        // so a lone 1 would give 3 and not 2, and inserting a 2 would repeat its key.
        Exec("DELETE FROM ESTADOCITA");
        for (int n : caso.guardados) {
            CitaGuardada(n);
            Exec("INSERT INTO ESTADOCITA (ESTADO_, NOMBRE) VALUES (" + std::to_string(n) + ", 'E')");
        }
        TCita c;
        TEstadoCita e;
        EXPECT_EQ(c.GetPrimerCodigoLibre(*q_), db::Value(caso.libre)) << ::testing::PrintToString(caso.guardados);
        EXPECT_EQ(e.GetPrimerCodigoLibre(*q_), db::Value(caso.libre)) << ::testing::PrintToString(caso.guardados);
    }
}

TEST_F(CitaTest, StatesRoundTrip) {
    TEstadoCita e;
    e.Init();
    EXPECT_EQ(e.NombreTabla, "ESTADOCITA");
    EXPECT_EQ(e.CamposClave, "ESTADO_");
    e.SetCodigo(4);
    e.NOMBRE = "Anulada";
    e.DESCRIPCION = "Cita anulada";
    e.SetColor(0x00FF00);
    e.SetModificado(true);
    EXPECT_EQ(e.Insertar(*s_), 1);
    ExpectFlags(e, false, false, false);
    EXPECT_TRUE(e.Existe(*q_));

    TEstadoCita leido;
    leido.SetCodigo(4);
    leido.SetKeyValue(db::Value(8));  // does nothing
    // The code set through SetCodigo is still 4, so a state's key has to be changed there and not
    // through SetKeyValue.
    EXPECT_EQ(leido.GetKeyValue(), db::Value(4));
    EXPECT_EQ(leido.Consultar(*q_), 1);
    ExpectFlags(leido, false, false, true);
    EXPECT_EQ(leido.NOMBRE, "Anulada");
    EXPECT_EQ(leido.GetDescripcion(), "Cita anulada");
    EXPECT_EQ(leido.GetDescripcionAux(), "");
    EXPECT_EQ(leido.COLOR, 0x00FF00);

    leido.NOMBRE = "Cancelada";
    leido.SetColor(7);
    EXPECT_EQ(leido.Actualizar(*s_), 1);
    ExpectFlags(leido, false, false, true);
    TEstadoCita otra;
    otra.SetCodigo(4);
    ASSERT_EQ(otra.Consultar(*q_), 1);
    EXPECT_EQ(otra.NOMBRE, "Cancelada");
    EXPECT_EQ(otra.COLOR, 7);

    EXPECT_EQ(otra.Eliminar(*s_), 1);
    ExpectFlags(otra, false, false, false);
    EXPECT_FALSE(otra.Existe(*q_));
    TEstadoCita ninguno;
    ninguno.SetCodigo(4);
    ninguno.NOMBRE = "igual";
    // As with appointments, a read that finds no row returns 0 and leaves the fields alone.
    EXPECT_EQ(ninguno.Consultar(*q_), 0);
    EXPECT_EQ(ninguno.NOMBRE, "igual");

    // The state's load is not guarded.
    q_->sql().clear();
    // Description and colour are left out on purpose. An appointment stops silently at a missing
    // column, but a state raises, so any query that feeds it must bring its complete row.
    q_->sql().add("SELECT ESTADO_, NOMBRE FROM ESTADOCITA");
    q_->open();
    q_->first();
    EXPECT_THROW(leido.SetDatos(*q_), db::Error);
    q_->close();
}

TEST_F(CitaTest, BrowsingAppointmentsAndStates) {
    for (int n : {3, 5, 8}) CitaGuardada(n);
    db::Query citas(*tr_);
    citas.sql().add("SELECT * FROM CITA ORDER BY CITA_");
    citas.open();

    TCita c;
    EXPECT_FALSE(c.FindFirst());
    EXPECT_FALSE(c.First());
    EXPECT_FALSE(c.Next());
    // The object borrows the query. citas is declared earlier in the test and so outlives it.
    c.DataSet = &citas;
    ASSERT_TRUE(c.FindFirst());
    EXPECT_EQ(c.cita_, 3);
    EXPECT_EQ(c.eventid, "ev3");
    ExpectFlags(c, false, false, true);
    // Pointers to the base class's methods let one loop play a whole path. From 3 it goes to 5, 8,
    // back to 5, to the last 8, stays on 8 at the end, returns to the first 3 and stays there.
    struct Paso {
        bool (TObjetoGestion::*mover)();
        int cita;
    } pasos[] = {{&TObjetoGestion::Next, 5},  {&TObjetoGestion::Next, 8},  {&TObjetoGestion::Prior, 5},
                 {&TObjetoGestion::Last, 8},  {&TObjetoGestion::Next, 8},  {&TObjetoGestion::First, 3},
                 {&TObjetoGestion::Prior, 3}};
    for (const Paso &paso : pasos) {
        EXPECT_TRUE((c.*paso.mover)());
        EXPECT_EQ(c.cita_, paso.cita);
    }
    EXPECT_EQ(c.eventid, "ev3");  // moving takes the key only

    db::Query estados(*tr_);
    estados.sql().add("SELECT * FROM ESTADOCITA ORDER BY ESTADO_");
    // Inserted before the query is opened, so the browse set holds state 2 from the set-up and
    // this 6.
    Exec("INSERT INTO ESTADOCITA (ESTADO_, NOMBRE) VALUES (6, 'Hecha')");
    estados.open();
    TEstadoCita e;
    e.DataSet = &estados;
    ASSERT_TRUE(e.FindFirst());
    // FindFirst fills the name as well as the code; the moves after it are checked by code.
    EXPECT_EQ(e.NOMBRE, "Confirmada");
    EXPECT_TRUE(e.Next());
    EXPECT_EQ(e.ESTADO_, 6);
    EXPECT_TRUE(e.Prior());
    EXPECT_EQ(e.ESTADO_, 2);
    EXPECT_TRUE(e.Last());
    EXPECT_EQ(e.ESTADO_, 6);

    db::Query vacia(*tr_);
    // An open query with no rows must answer like a missing data set: there is no first or last
    // record to go to.
    vacia.sql().add("SELECT * FROM CITA WHERE CITA_ < 0");
    vacia.open();
    TCita nada;
    nada.DataSet = &vacia;
    EXPECT_FALSE(nada.FindFirst());
    EXPECT_FALSE(nada.First());
    EXPECT_FALSE(nada.Last());
}

}  // namespace
