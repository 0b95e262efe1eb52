// The loyalty card kept in a customer's row: loading from customer rows,
// reading by number with the type and its rules, and the writes of the card
// columns of the owning customer's row.
#include "parties/Cliente.h"
#include "parties/TarjetaFidelizacion.h"
#include "testsupport/Marcas.h"
#include "testsupport/MasterDbTest.h"

#include <stdexcept>
#include <string>

namespace {

// Checks a loyalty card that has no table of its own: its columns live in a CLIENTE row, beside
// that row's SINCRONIZADO mark. SetUp stores customer 7 with a full card of type 3 and customer 8
// without one. Cargar feeds a card from a select through the shared q_, and Fila turns the stored
// card columns into one text for comparison. Updating or deleting needs a customer first, given
// either by the owner object or by an earlier read.
class TarjetaFidelizacionTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO FIDE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_DESCRIPCION, FIDE_TT_PUNTOS_ACUM, "
             "FIDE_TT_TODOS_ART) VALUES (3, 'Oro', 2, 'N')");
        Exec("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_MARCA_, FIDE_TT_PTOS_ACUM, "
             "FIDE_TT_IMP_ACUM) VALUES (3, 'M1', 5, 1)");
        Exec("INSERT INTO CLIENTE (CLIENTE_, TFIDE_NUMERO_, TFIDE_TIPO_, TFIDE_SALDO, TFIDE_SALDO_CONSOL, "
             "TFIDE_FECHA_CONSOL, TFIDE_ACTIVA, SINCRONIZADO) VALUES (7, 'T-7', 3, 120, 100, "
             "'2024-03-15 14:30:00', 'S', 'S')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, SINCRONIZADO) VALUES (8, 'S')");
    }
    // Loads `t` from the customer rows the select gives.
    void Cargar(TTarjetaFidelizacion &t, const std::string &select) {
        // The query is shared and add appends, so without the close and clear a second call would
        // join its select to the previous one.
        q_->close();
        q_->sql().clear();
        q_->sql().add(select);
        q_->open();
        t.SetDatos(*q_);
        q_->close();
    }
    std::string Fila(int cliente) {
        // Joining with a NULL gives NULL in SQL, so empty columns become '-' or -1 first. Customer
        // 8 reads "-|-1|-1|-1|-|-|S". SINCRONIZADO needs no such cover because SetUp fills it in
        // both rows.
        return Scalar("SELECT COALESCE(TFIDE_NUMERO_, '-') || '|' || COALESCE(TFIDE_TIPO_, -1) || '|' || "
                      "COALESCE(TFIDE_SALDO, -1) || '|' || COALESCE(TFIDE_SALDO_CONSOL, -1) || '|' || "
                      "COALESCE(CAST(TFIDE_FECHA_CONSOL AS VARCHAR(30)), '-') || '|' || "
                      "COALESCE(TFIDE_ACTIVA, '-') || '|' || SINCRONIZADO FROM CLIENTE WHERE CLIENTE_ = " +
                      std::to_string(cliente))
            .toString();
    }
};

TEST_F(TarjetaFidelizacionTest, LoadsTheCardAndItsTypeFromTheCustomerRow) {
    TTarjetaFidelizacion t;
    Cargar(t, "SELECT * FROM CLIENTE C LEFT JOIN FIDE_TIPO_TARJETA TT ON TT.FIDE_TT_TIPO_ = C.TFIDE_TIPO_ "
              "WHERE CLIENTE_ = 7");
    EXPECT_EQ(t.TFIDE_NUMERO_, "T-7");
    EXPECT_EQ(t.TFIDE_SALDO, 120);
    EXPECT_EQ(t.TFIDE_SALDO_CONSOL, 100);
    EXPECT_EQ(t.TFIDE_FECHA_CONSOL, db::DateTime::fromParts(2024, 3, 15, 14, 30));
    EXPECT_TRUE(t.TFIDE_ACTIVA);
    EXPECT_EQ(t.CLIENTE_, 7);
    EXPECT_EQ(t.TFIDE_TIPO_->FIDE_TT_TIPO_, 3);
    EXPECT_EQ(t.TFIDE_TIPO_->GetDescripcion(), "Oro");
    EXPECT_FALSE(t.TFIDE_TIPO_->FIDE_TT_TODOS_ART);
    EXPECT_TRUE(t.TFIDE_TIPO_->Detalles.empty());  // rules only through Consultar
    EXPECT_TRUE(t.Cargado);
    EXPECT_FALSE(t.Nuevo || t.Modificado);
}

// TFIDE_ACTIVA: only an upper-case "S" is active, and NULL is inactive
// although a new card is active.
TEST_F(TarjetaFidelizacionTest, CardColumnsNullOrNotSAreInactive) {
    for (const testsupport::MarcaGuardada &m : testsupport::MarcasGuardadas()) {
        // The literal goes in as it stands, so it brings its own quotes or is NULL.
        Exec(std::string("UPDATE CLIENTE SET TFIDE_ACTIVA = ") + m.literal + " WHERE CLIENTE_ = 7");
        TTarjetaFidelizacion t;
        Cargar(t, "SELECT * FROM CLIENTE WHERE CLIENTE_ = 7");
        EXPECT_EQ(t.TFIDE_ACTIVA, m.si) << m.literal;
    }
    TTarjetaFidelizacion t;
    // Filled beforehand, so the zeros and blanks below can only come from the NULL columns of
    // customer 8.
    t.TFIDE_NUMERO_ = "X";
    t.TFIDE_SALDO = 5;
    t.TFIDE_FECHA_CONSOL = db::DateTime::fromParts(2020, 1, 1);
    t.TFIDE_TIPO_->FIDE_TT_TIPO_ = 9;
    EXPECT_TRUE(t.TFIDE_ACTIVA);
    Cargar(t, "SELECT * FROM CLIENTE WHERE CLIENTE_ = 8");
    EXPECT_EQ(t.TFIDE_NUMERO_, "");
    EXPECT_EQ(t.TFIDE_SALDO, 0);
    EXPECT_EQ(t.TFIDE_SALDO_CONSOL, 0);
    EXPECT_EQ(t.TFIDE_FECHA_CONSOL, db::DateTime());
    EXPECT_FALSE(t.TFIDE_ACTIVA);
    EXPECT_EQ(t.TFIDE_TIPO_->FIDE_TT_TIPO_, 0);
    EXPECT_EQ(t.CLIENTE_, 8);
}

// Columns the row lacks leave their fields; without TFIDE_TIPO_ the type is not loaded.
TEST_F(TarjetaFidelizacionTest, MissingColumnsLeaveTheirFields) {
    TTarjetaFidelizacion t;
    t.TFIDE_TIPO_->FIDE_TT_TIPO_ = 9;
    t.TFIDE_TIPO_->FIDE_TT_DESCRIPCION = "Plata";
    Cargar(t, "SELECT C.TFIDE_NUMERO_, C.TFIDE_SALDO, TT.* FROM CLIENTE C JOIN FIDE_TIPO_TARJETA TT ON "
              "TT.FIDE_TT_TIPO_ = C.TFIDE_TIPO_ WHERE C.CLIENTE_ = 7");
    EXPECT_EQ(t.TFIDE_NUMERO_, "T-7");
    EXPECT_EQ(t.TFIDE_SALDO, 120);
    // The type's own columns are in the row, yet without TFIDE_TIPO_ they are ignored and the old
    // 9 and "Plata" stay.
    EXPECT_EQ(t.TFIDE_TIPO_->FIDE_TT_TIPO_, 9);
    EXPECT_EQ(t.TFIDE_TIPO_->GetDescripcion(), "Plata");
    EXPECT_TRUE(t.TFIDE_ACTIVA);
    EXPECT_EQ(t.CLIENTE_, 0);

    TTarjetaFidelizacion sin;
    sin.TFIDE_NUMERO_ = "Z";
    sin.TFIDE_SALDO = 4;
    // The alias hides the only column the card would know. The row still counts as loaded, so
    // Cargado alone does not show that a field was filled.
    Cargar(sin, "SELECT CLIENTE_ AS OTRO FROM CLIENTE WHERE CLIENTE_ = 7");
    EXPECT_EQ(sin.TFIDE_NUMERO_, "Z");
    EXPECT_EQ(sin.TFIDE_SALDO, 4);
    EXPECT_TRUE(sin.Cargado);
    EXPECT_FALSE(sin.Nuevo);
}

// A failed read stops the load silently and leaves the flags.
TEST_F(TarjetaFidelizacionTest, AFailedReadStopsSilently) {
    TTarjetaFidelizacion t;
    // RDB$DATABASE is Firebird's one-row system table, handy for a made-up row. The number is
    // read, 'abc' fails as a balance, and the 5 after it is never taken.
    Cargar(t, "SELECT 'N-1' AS TFIDE_NUMERO_, 'abc' AS TFIDE_SALDO, 5 AS TFIDE_SALDO_CONSOL FROM RDB$DATABASE");
    EXPECT_EQ(t.TFIDE_NUMERO_, "N-1");
    EXPECT_EQ(t.TFIDE_SALDO_CONSOL, 0);
    EXPECT_TRUE(t.Nuevo);
    EXPECT_FALSE(t.Cargado);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(TarjetaFidelizacionTest, ReadsByNumberWithTheTypeAndItsRules) {
    TTarjetaFidelizacion t;
    t.TFIDE_NUMERO_ = "T-7";
    ASSERT_EQ(t.Consultar(*q_), 1);
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(t.CLIENTE_, 7);
    EXPECT_EQ(t.TFIDE_SALDO, 120);
    EXPECT_EQ(t.TFIDE_TIPO_->GetDescripcion(), "Oro");
    // Consultar also brings the rules of the type, which a plain SetDatos leaves empty.
    ASSERT_EQ(t.TFIDE_TIPO_->Detalles.size(), 1u);
    EXPECT_EQ(t.TFIDE_TIPO_->Detalles[0]->FIDE_TT_PTOS_ACUM, 5);
    EXPECT_EQ(t.TFIDE_TIPO_->Detalles[0]->TipoTarjeta, t.TFIDE_TIPO_.get());
    // The read notes the customer's code in CLIENTE_ but does not create an owner object.
    EXPECT_EQ(t.Cliente, nullptr);
    EXPECT_FALSE(t.Nuevo || t.Modificado);

    TTarjetaFidelizacion otra;
    otra.TFIDE_NUMERO_ = "NO-HAY";
    otra.TFIDE_SALDO = 3;
    EXPECT_EQ(otra.Consultar(*q_), 0);
    // With no row found the card keeps its values and stays new.
    EXPECT_EQ(otra.TFIDE_SALDO, 3);
    EXPECT_TRUE(otra.Nuevo);

    // A number carried by two rows: both counted, one of them loaded.
    Exec("UPDATE CLIENTE SET TFIDE_NUMERO_ = 'T-7', TFIDE_SALDO = 1 WHERE CLIENTE_ = 8");
    TTarjetaFidelizacion doble;
    doble.TFIDE_NUMERO_ = "T-7";
    EXPECT_EQ(doble.Consultar(*q_), 2);
    EXPECT_TRUE(doble.CLIENTE_ == 7 || doble.CLIENTE_ == 8);
    // Which row wins is left open, but balance and customer must come from the same one: 120 goes
    // with 7, and 1 with 8.
    EXPECT_EQ(doble.TFIDE_SALDO, doble.CLIENTE_ == 7 ? 120 : 1);
}

TEST_F(TarjetaFidelizacionTest, UpdateWritesTheCardColumnsOfTheOwnersRow) {
    TCliente cliente;
    cliente.SetCodigo(7);
    TTarjetaFidelizacion t;
    // The card only points at the customer; declared first, the customer outlives it.
    t.Cliente = &cliente;
    t.CLIENTE_ = 8;  // the owner's code wins
    t.TFIDE_NUMERO_ = "T-7";
    t.TFIDE_SALDO = 50;
    t.TFIDE_SALDO_CONSOL = 40;
    t.TFIDE_ACTIVA = false;
    EXPECT_EQ(t.Actualizar(*s_), 1);
    // The final N was S before: writing the card also marks the customer's row as not
    // synchronised.
    EXPECT_EQ(Fila(7), "T-7|0|50|40|-|N|N");  // no type: 0; no date: NULL
    EXPECT_TRUE(t.Cargado);
    EXPECT_FALSE(t.Nuevo || t.Modificado);

    t.TFIDE_TIPO_->FIDE_TT_TIPO_ = 3;
    t.TFIDE_FECHA_CONSOL = db::DateTime::fromParts(2024, 3, 15, 14, 30);
    t.TFIDE_ACTIVA = true;
    EXPECT_EQ(t.Actualizar(*s_), 1);
    EXPECT_EQ(Fila(7), "T-7|3|50|40|2024-03-15 14:30:00.0000|S|N");
    // CLIENTE_ said 8, yet that row is untouched and keeps its S.
    EXPECT_EQ(Fila(8), "-|-1|-1|-1|-|-|S");

    // The number is only the condition: another number changes nothing.
    t.TFIDE_NUMERO_ = "T-8";
    // Customer and number must both match the row. T-8 is not stored for customer 7, so no row is
    // updated and the number is not changed.
    EXPECT_EQ(t.Actualizar(*s_), 0);
    EXPECT_EQ(Fila(7), "T-7|3|50|40|2024-03-15 14:30:00.0000|S|N");
}

TEST_F(TarjetaFidelizacionTest, DeleteClearsTheCardColumnsAndAnUpdateAfterItChangesNothing) {
    TTarjetaFidelizacion t;
    t.TFIDE_NUMERO_ = "T-7";
    ASSERT_EQ(t.Consultar(*q_), 1);  // no owner: the row it was read from
    EXPECT_EQ(t.Eliminar(*s_), 1);
    // The customer's row stays; its card columns become NULL and the mark turns to N.
    EXPECT_EQ(Fila(7), "-|-1|-1|-1|-|-|N");
    EXPECT_FALSE(t.Nuevo || t.Modificado || t.Cargado);
    EXPECT_EQ(t.TFIDE_NUMERO_, "T-7");
    EXPECT_EQ(t.TFIDE_SALDO, 120);
    // The number in memory is still T-7 but the stored one is now NULL, so the condition finds no
    // row. An update cannot bring a deleted card back.
    EXPECT_EQ(t.Actualizar(*s_), 0);
    EXPECT_EQ(Fila(7), "-|-1|-1|-1|-|-|N");
}

// A card with no owner and no loaded customer is refused before any statement.
TEST_F(TarjetaFidelizacionTest, ACardOfNoCustomerIsRefused) {
    TTarjetaFidelizacion t;
    t.TFIDE_NUMERO_ = "T-7";
    EXPECT_THROW(t.Actualizar(*s_), std::runtime_error);
    EXPECT_THROW(t.Eliminar(*s_), std::runtime_error);
    // The S at the end shows that not even the synchronisation mark was touched.
    EXPECT_EQ(Fila(7), "T-7|3|120|100|2024-03-15 14:30:00.0000|S|S");
    // A card has no row of its own to add, so an insert gives 0 and the two customers remain the
    // only rows.
    EXPECT_EQ(t.Insertar(*s_), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CLIENTE").toInt(), 2);
}

TEST_F(TarjetaFidelizacionTest, CopyAndReset) {
    TCliente a, b;
    TTarjetaFidelizacion origen, copia;
    origen.TFIDE_NUMERO_ = "T-7";
    ASSERT_EQ(origen.Consultar(*q_), 1);
    origen.Cliente = &a;
    copia.Cliente = &b;
    copia.Assign(origen);
    // Assign takes the customer's code but not the owner. As the owner's code wins on a save, the
    // copy would still write to its own owner's row.
    EXPECT_EQ(copia.Cliente, &b);
    EXPECT_EQ(copia.TFIDE_NUMERO_, "T-7");
    EXPECT_EQ(copia.TFIDE_SALDO_CONSOL, 100);
    EXPECT_EQ(copia.TFIDE_FECHA_CONSOL, origen.TFIDE_FECHA_CONSOL);
    EXPECT_EQ(copia.CLIENTE_, 7);
    ASSERT_EQ(copia.TFIDE_TIPO_->Detalles.size(), 1u);
    EXPECT_NE(copia.TFIDE_TIPO_->Detalles[0].get(), origen.TFIDE_TIPO_->Detalles[0].get());
    // The copied rule must point to the copy's type; pointing to the source's type, it would
    // dangle once the source is gone.
    EXPECT_EQ(copia.TFIDE_TIPO_->Detalles[0]->TipoTarjeta, copia.TFIDE_TIPO_.get());
    EXPECT_EQ(copia.GetKeyValue().toString(), "T-7");

    copia.Init();
    EXPECT_EQ(copia.TFIDE_NUMERO_, "");
    EXPECT_EQ(copia.TFIDE_SALDO, 0);
    EXPECT_TRUE(copia.TFIDE_ACTIVA);
    EXPECT_EQ(copia.CLIENTE_, 0);
    // Init clears the card and its customer code but leaves the link to the owner.
    EXPECT_EQ(copia.Cliente, &b);
    EXPECT_TRUE(copia.TFIDE_TIPO_->Detalles.empty());
    // Init turns article redemption off, whereas a newly built type has it on.
    EXPECT_FALSE(copia.TFIDE_TIPO_->FIDE_TT_CANJE_ART);
    EXPECT_TRUE(copia.Nuevo);
    copia.SetKeyValue(db::Value(std::string("N-2")));
    EXPECT_EQ(copia.TFIDE_NUMERO_, "N-2");
}

// The root's look-up by key works on the customer rows and on the types.
TEST_F(TarjetaFidelizacionTest, ExistsByNumberAndTypeByCode) {
    TTarjetaFidelizacion t;
    t.TFIDE_NUMERO_ = "T-7";
    EXPECT_TRUE(t.Existe(*q_));
    t.TFIDE_NUMERO_ = "T-9";
    EXPECT_FALSE(t.Existe(*q_));
    // The type is looked up by its numeric code, the card by its text number.
    TTipoTarjetaFidelizacion tipo;
    tipo.SetKeyValue(db::Value(3));
    EXPECT_TRUE(tipo.Existe(*q_));
    tipo.SetKeyValue(db::Value(4));
    EXPECT_FALSE(tipo.Existe(*q_));
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
