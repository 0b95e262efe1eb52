// Places: numbering of tables and bar places, the code kept as stored, the
// font style column, the room link and the picture.
#include "tickets/Localizador.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/ConjuntoDocsVenta.h"

#include <vector>

namespace {

// Stored rows and proposed codes reach these tests by different roads: Store writes with plain
// SQL, while Next asks an unsaved place object. A numbering result therefore never depends on
// Insertar working.
class LocalizadorTest : public MasterDbTest<> {
protected:
    // Each row gets the kind 'X', neither MESA nor BARRA, and its code still counts as taken in
    // the cases below. The numbering goes by the code's letter and digits, not by TIPO.
    void Store(const std::vector<std::string> &codes) {
        for (const auto &c : codes) Exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO) VALUES ('" + c + "', 'X')");
    }
    // Gives the proposed code as text, and an empty text when none is proposed. The place is never
    // saved, so asking twice in a row gives the same answer.
    std::string Next(const std::string &tipo, TSalon *salon = nullptr) {
        TLocalizador l;
        l.SetTipo(tipo);
        l.Salon = salon;
        return l.GetPrimerCodigoLibre(*q_).toString();
    }
};

struct NumberingCase {
    std::vector<std::string> stored;
    std::string tipo;
    std::string expected;
};

class LocalizadorNumbering : public LocalizadorTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(LocalizadorNumbering, FirstFreeCodeOfTheKind) {
    Store(GetParam().stored);
    EXPECT_EQ(Next(GetParam().tipo), GetParam().expected);
}

// The lowest gap wins over the next number: M01, M02 and M04 give M03. Tables and bar places count
// apart, so M02 does not disturb B02. A kind other than these two gets no code, and MXY or M1, not
// being a letter with two digits, leave M01 free.
INSTANTIATE_TEST_SUITE_P(
    Casos, LocalizadorNumbering,
    ::testing::Values(NumberingCase{{}, "MESA", "M01"}, NumberingCase{{"M01", "M02", "M03"}, "MESA", "M04"},
                      NumberingCase{{"M01", "M02", "M04"}, "MESA", "M03"},
                      NumberingCase{{"B01", "B03", "M02"}, "BARRA", "B02"},
                      NumberingCase{{"M01", "B01"}, "BARRA", "B02"},
                      NumberingCase{{"M01"}, "TERRAZA", ""}, NumberingCase{{"MXY", "M1"}, "MESA", "M01"}));

// A code is one letter and two digits, so B99 is the last. With all 99 stored the answer is empty
// instead of B100, and freeing B57 makes that number available again.
TEST_F(LocalizadorTest, NoCodeIsProposedPastTheKeyLength) {
    std::vector<std::string> all;
    for (int i = 1; i <= 99; ++i) all.push_back((i < 10 ? "B0" : "B") + std::to_string(i));
    Store(all);
    EXPECT_EQ(Next("BARRA"), "");
    Exec("DELETE FROM LOCALIZADOR WHERE LOCALIZADOR_ = 'B57'");
    EXPECT_EQ(Next("BARRA"), "B57");
}

TEST_F(LocalizadorTest, PlacesOfTheRoomCountAsTaken) {
    Store({"M02"});
    // This place exists just in the room's list, never in the table. With the room linked, M01
    // (memory) and M02 (stored) are both taken, giving M03; without it M01 is free.
    TLocalizador enSala;
    enSala.SetCodigo("M01");
    TSalon salon;
    salon.Localizadores.push_back(&enSala);
    EXPECT_EQ(Next("MESA", &salon), "M03");
    EXPECT_EQ(Next("MESA"), "M01");
}

TEST_F(LocalizadorTest, RoundTripKeepsTheStoredUpperCaseCode) {
    TLocalizador l;
    l.Init();
    l.SetCodigo("m05");
    l.SetTipo("MESA");
    l.DESCLOC = "Ventana";
    l.SetTarifa("2");
    l.SetNComensales(4);
    l.PIXELS_LEFT = 10;
    l.PIXELS_TOP = 20;
    l.PIXELS_WIDTH = 30;
    l.PIXELS_HEIGHT = 40;
    l.Font.Name = "Arial";
    l.Font.Size = 12;
    l.Font.Color = 255;
    l.LOCVISIBLE = false;
    l.LOCANGLE = 45;
    EXPECT_EQ(l.Insertar(*s_), 1);
    EXPECT_EQ(l.LOCALIZADOR_, "M05");
    EXPECT_EQ(Scalar("SELECT LOCALIZADOR_ FROM LOCALIZADOR").toString(), "M05");
    EXPECT_FALSE(l.Nuevo);

    // Two members change between the insert and the read, so the checks below show both that the
    // update reaches the row and that it keeps the other columns.
    l.DESCLOC = "Terraza";
    l.PIXELS_LEFT = 11;
    EXPECT_EQ(l.Actualizar(*s_), 1);
    EXPECT_TRUE(l.Cargado);

    // A second object is used so that the values compared come from the row and not from what `l`
    // still has in memory.
    TLocalizador leido;
    leido.SetCodigo("M05");
    EXPECT_TRUE(leido.Existe(*q_));
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.TIPO, "MESA");
    EXPECT_EQ(leido.GetDescripcion(), "Terraza");
    EXPECT_EQ(leido.TARIFA, "2");
    EXPECT_EQ(leido.NCOMENSALES, 4);
    EXPECT_EQ(leido.PIXELS_LEFT, 11);
    EXPECT_EQ(leido.PIXELS_TOP, 20);
    EXPECT_EQ(leido.PIXELS_WIDTH, 30);
    EXPECT_EQ(leido.PIXELS_HEIGHT, 40);
    EXPECT_EQ(leido.Font.Name, "Arial");
    EXPECT_EQ(leido.Font.Size, 12);
    EXPECT_EQ(leido.Font.Color, 255);
    EXPECT_FALSE(leido.LOCVISIBLE);
    EXPECT_EQ(leido.LOCANGLE, 45);
    EXPECT_TRUE(leido.Cargado);
    EXPECT_FALSE(leido.Nuevo);

    EXPECT_EQ(leido.Eliminar(*s_), 1);
    EXPECT_TRUE(leido.Cargado);  // as the suite leaves it
    EXPECT_FALSE(leido.Existe(*q_));
    EXPECT_EQ(leido.Consultar(*q_), 0);
}

// Two styles go in but the column holds a single number: bold is 0 and italic 1, and 1 is stored.
// The read then gives italic without bold, so a combination does not survive a save.
TEST_F(LocalizadorTest, FontStyleStoresOneStyle) {
    TLocalizador l;
    l.SetCodigo("B01");
    l.Font.Include(fsBold);
    l.Font.Include(fsItalic);
    l.Insertar(*s_);
    EXPECT_EQ(Scalar("SELECT FONT_STYLE FROM LOCALIZADOR WHERE LOCALIZADOR_='B01'").toInt(), 1);
    TLocalizador leido;
    leido.SetCodigo("B01");
    leido.Consultar(*q_);
    EXPECT_FALSE(leido.Font.Has(fsBold));
    EXPECT_TRUE(leido.Font.Has(fsItalic));

    TLocalizador sinEstilo;
    sinEstilo.SetCodigo("B02");
    sinEstilo.Insertar(*s_);
    EXPECT_TRUE(Scalar("SELECT FONT_STYLE FROM LOCALIZADOR WHERE LOCALIZADOR_='B02'").isNull());
    sinEstilo.Consultar(*q_);
    EXPECT_TRUE(sinEstilo.Font.Has(fsBold));  // NULL reads as 0

    Exec("UPDATE LOCALIZADOR SET FONT_STYLE = 7 WHERE LOCALIZADOR_='B02'");
    // The object still has bold from the read before, so an empty style here shows that a number
    // matching no single style clears the old one.
    sinEstilo.Consultar(*q_);
    EXPECT_EQ(sinEstilo.Font.Style, 0);
}

// Insert and update treat the room differently. The insert writes the linked room's number even
// when it is 0; the update writes NULL both for a room numbered 0 and for no room at all.
TEST_F(LocalizadorTest, RoomNumberIsWrittenAsTheSuiteDoes) {
    TSalon salon;  // number 0
    TLocalizador l;
    l.SetCodigo("M01");
    l.Salon = &salon;
    l.Insertar(*s_);
    EXPECT_EQ(Scalar("SELECT SALON FROM LOCALIZADOR").toInt(), 0);
    EXPECT_FALSE(Scalar("SELECT SALON FROM LOCALIZADOR").isNull());
    l.Actualizar(*s_);  // a room numbered 0 is no room for the update
    EXPECT_TRUE(Scalar("SELECT SALON FROM LOCALIZADOR").isNull());
    // The place holds a pointer to the room, so the new number reaches the next update without
    // linking it again.
    salon.SALON_ = 3;
    l.Actualizar(*s_);
    EXPECT_EQ(Scalar("SELECT SALON FROM LOCALIZADOR").toInt(), 3);
    l.Salon = nullptr;
    l.Actualizar(*s_);
    EXPECT_TRUE(Scalar("SELECT SALON FROM LOCALIZADOR").isNull());
}

TEST_F(LocalizadorTest, ReadFillsTheLinkedRoomAndThePicture) {
    const db::Bytes gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    // The room's own picture is 7 and the place's is 5, so a read that mixed up the two columns
    // would show.
    Exec("INSERT INTO SALON (SALON_, NOMBRE, CODIMAGEN_) VALUES (2, 'Comedor', 7)");
    Exec("INSERT INTO IMAGENES_SALON (CODIMAGEN_, DESCRIPCION) VALUES (5, 'mesa redonda')");
    {
        // The picture bytes are bound as a blob parameter, and the block ends the statement before
        // the place is read.
        db::Statement st(*tr_);
        st.sql().add("UPDATE IMAGENES_SALON SET IMAGEN = :IMG WHERE CODIMAGEN_ = 5");
        st.param("IMG").setBlob(gif);
        st.execute();
    }
    Exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, SALON, CODIMAGEN_) VALUES ('M01', 'MESA', 2, 5)");
    TSalon salon;
    TLocalizador l;
    l.SetCodigo("M01");
    // The read fills the room object the caller linked, so the link has to be made before
    // Consultar.
    l.Salon = &salon;
    ASSERT_EQ(l.Consultar(*q_), 1);
    EXPECT_EQ(salon.SALON_, 2);
    EXPECT_EQ(salon.NOMBRE, "Comedor");
    EXPECT_EQ(salon.CODIMAGEN_, 7);
    EXPECT_EQ(l.CODIMAGEN_, 5);
    EXPECT_EQ(l.GetDescripcionAux(), "5");
    EXPECT_EQ(l.GetDescripcion(), "M01");  // no description: the code
    EXPECT_EQ(l.Imagen.Format, PictureFormat::Gif);
    EXPECT_EQ(l.Imagen.Data, gif);
    EXPECT_TRUE(messages_.empty());

    // Init on a loaded place drops the picture and the room link and puts the tariff back to 1.
    l.Init();
    EXPECT_TRUE(l.Imagen.Empty());
    EXPECT_EQ(l.Salon, nullptr);
    EXPECT_EQ(l.LOCALIZADOR_, "M01");  // code and kind stay
    EXPECT_EQ(l.TIPO, "MESA");
    EXPECT_EQ(l.TARIFA, "1");
}

// The data starts like a PNG but breaks off after a few bytes. One error message is shown, the
// picture stays empty, and the rest of the row still loads with a result of 1.
TEST_F(LocalizadorTest, ADamagedPictureIsReportedAndTheReadGoesOn) {
    Exec("INSERT INTO IMAGENES_SALON (CODIMAGEN_) VALUES (5)");
    {
        db::Statement st(*tr_);
        st.sql().add("UPDATE IMAGENES_SALON SET IMAGEN = :IMG WHERE CODIMAGEN_ = 5");
        st.param("IMG").setBlob(db::Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
        st.execute();
    }
    Exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, CODIMAGEN_, LOCVISIBLE) VALUES ('B01', 'BARRA', 5, 1)");
    TLocalizador l;
    l.SetCodigo("B01");
    ASSERT_EQ(l.Consultar(*q_), 1);
    // Asserted, not just expected, because last() below needs a message to exist.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().caption, "Error cargando imagen localizador");
    EXPECT_EQ(messages_.last().flags, mb::IconError);
    EXPECT_TRUE(l.Imagen.Empty());
    EXPECT_TRUE(l.Cargado);
    EXPECT_EQ(l.TIPO, "BARRA");
}

// Plain TEST without the fixture: building a place and calling Init need no database.
TEST(Localizador, InitEmptiesTheDocumentSet) {
    TLocalizador l;
    EXPECT_EQ(l.Documentos->GetCount(), 0);
    l.Init();
    EXPECT_EQ(l.Documentos->Clear(), 0);
    EXPECT_TRUE(l.LOCVISIBLE);
    EXPECT_TRUE(l.Nuevo);
}

}  // namespace
