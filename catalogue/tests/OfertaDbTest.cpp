// Offers against the engine: each kind written, read, updated (rewritten when
// unused, in place when used) and deleted; partial rows; collisions; the use
// test; the free code; the mailing flag.
#include "catalogue/Articulo.h"
#include "catalogue/Marca.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/SubFamilia.h"
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The year is fixed at 2026, so callers give just month and day; a case that needs another year
// shifts the result with addMonths.
db::DateTime Dia(int mes, int dia) { return db::DateTime::fromParts(2026, mes, dia); }
// Times sit on 30 December 1899, the zero day of OLE-style dates, so that an hour read back from
// the database can be compared directly with the one that was set.
db::DateTime Hora(int h, int m, int s = 0) { return db::DateTime::fromParts(1899, 12, 30, h, m, s); }

// Fixture for the tests on offers. Through the inherited members, s_ is what offers write with and
// q_ is what they read and ask questions with; Exec and Scalar go round the offer classes to
// prepare rows or look at what was really stored.
class OfertaDbTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // The three master rows supply the names that ExpectComunes looks for. An offer is given
        // codes only, so "Cervezas", "Estrella" and "Caña" can reach it only by being read from
        // these tables.
        Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, NOMBRE) VALUES ('S1', 'Cervezas')");
        Exec("INSERT INTO MARCA (MARCA_, MARCA) VALUES ('M1', 'Estrella')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('A1', 'Caña')");
    }

    // Every common field away from its default.
    static void Llenar(TOferta &o, int codigo) {
        o.SetCodigo(codigo);
        o.SetCodigoPromocion("VERANO");
        o.ACUMULA_POR_ART = false;
        o.TEXTO_MAILING = "Dos por uno en cañas";
        o.ENVIADA = true;
        o.SINCRONIZADO = true;
        // The pattern is not symmetric: read backwards it would be 0110101, so a reversed order of
        // days would show up in ExpectComunes.
        o.SetDiasSemana("1010110");
        o.FECHAINI = Dia(3, 1).addSeconds(5000);  // only the date is stored
        o.FECHAFIN = Dia(3, 31);
        o.HORAINI = Hora(9, 30);
        o.HORAFIN = Hora(22, 15, 10);
        o.AddSubFamilia("S1");
        o.AddMarca("M1");
        o.AddArticulo("A1");
        // The later span is pushed first on purpose. ExpectComunes wants 12:00 ahead of 20:00,
        // which holds only if reading sorts the spans.
        o.Horario.push_back({Hora(20, 0), Hora(23, 30)});
        o.Horario.push_back({Hora(12, 0), Hora(16, 0)});
    }

    // Counterpart of Llenar: a value changed there must be changed here too. The ASSERT lines
    // guard the indexing that follows them, but a failed one leaves only this helper and the
    // calling test goes on.
    static void ExpectComunes(const TOferta &o, int codigo) {
        EXPECT_EQ(o.OFERTA_, codigo);
        EXPECT_EQ(o.CODIGO_PROMOCION, "VERANO");
        EXPECT_FALSE(o.ACUMULA_POR_ART);
        EXPECT_EQ(o.TEXTO_MAILING, "Dos por uno en cañas");
        EXPECT_TRUE(o.ENVIADA);
        EXPECT_TRUE(o.SINCRONIZADO);
        EXPECT_EQ(o.GetDiasSemana(), "1010110");
        EXPECT_EQ(o.FECHAINI, Dia(3, 1));
        EXPECT_EQ(o.FECHAFIN, Dia(3, 31));
        EXPECT_EQ(o.HORAINI, Hora(9, 30));
        EXPECT_EQ(o.HORAFIN, Hora(22, 15, 10));
        ASSERT_EQ(o.SubFamilias.size(), 1u);
        EXPECT_EQ(o.SubFamilias[0]->SUBFAMILIA_, "S1");
        EXPECT_EQ(o.SubFamilias[0]->NOMBRE, "Cervezas");
        ASSERT_EQ(o.Marcas.size(), 1u);
        EXPECT_EQ(o.Marcas[0]->MARCA_, "M1");
        EXPECT_EQ(o.Marcas[0]->MARCA, "Estrella");
        ASSERT_EQ(o.Articulos.size(), 1u);
        EXPECT_EQ(o.Articulos[0]->ARTICULO_, "A1");
        EXPECT_EQ(o.Articulos[0]->NOMBRE, "Caña");
        ASSERT_EQ(o.Horario.size(), 2u);  // ordered by start
        EXPECT_EQ(o.Horario[0].DESDE, Hora(12, 0));
        EXPECT_EQ(o.Horario[1].HASTA, Hora(23, 30));
        EXPECT_TRUE(o.Cargado);
        EXPECT_FALSE(o.Nuevo || o.Modificado);
    }

    // Counts the rows one offer has in one table. Inside the fixture this name hides
    // testsupport::Filas, which returns row texts, so that one has to be called with its
    // namespace.
    int Filas(const std::string &tabla, int codigo) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE OFERTA_ = " + std::to_string(codigo)).toInt();
    }
    int FilasDeOferta(int codigo) {
        // Adds up the header, scope, hours and three kind tables, so a row left behind in a kind
        // table the offer does not belong to is counted as well.
        int n = 0;
        for (const char *t : {"OFERTA", "OFERTADETALLE", "OFERTAHORARIO", "OFERTA_DTO", "OFERTA_VOL", "OFERTA_XY"})
            n += Filas(t, codigo);
        return n;
    }

    // An offer of the kind on one scope entry ('A' article A1, 'M' brand M1,
    // 'S' subfamily S1, ' ' none) with those dates.
    static std::unique_ptr<TOferta> Oferta(char tipo, int codigo, char ambito, db::DateTime ini, db::DateTime fin) {
        // The kind must be 'D', 'V' or 'X'; any other letter leaves the pointer null when
        // SetCodigo is called on it. An unknown scope letter merely gives an offer without scope,
        // which is how ' ' works.
        std::unique_ptr<TOferta> o;
        if (tipo == 'D') o = std::make_unique<TOfertaDto>();
        if (tipo == 'V') o = std::make_unique<TOfertaVol>();
        if (tipo == 'X') o = std::make_unique<TOfertaXY>();
        o->SetCodigo(codigo);
        o->FECHAINI = ini;
        o->FECHAFIN = fin;
        if (ambito == 'A') o->AddArticulo("A1");
        if (ambito == 'M') o->AddMarca("M1");
        if (ambito == 'S') o->AddSubFamilia("S1");
        return o;
    }
};

TEST_F(OfertaDbTest, DiscountOfferRoundTrip) {
    TOfertaDto o;
    Llenar(o, 7);
    o.DTO = 12.5;
    o.PRECIO = 3.25;
    o.Articulos[0]->ReglaCodigo = 1;  // X-for-Y values: not written by this kind
    o.Articulos[0]->INCPRECIO = 2;
    EXPECT_EQ(o.Insertar(*s_), 1);
    // Cargado stays false after an insert, unlike after Consultar, Actualizar or Eliminar, which
    // leave it true.
    EXPECT_FALSE(o.Nuevo || o.Modificado || o.Cargado);
    // The subfamily, the brand and the article each get a scope row of their own: 1 + 1 + 1 = 3.
    EXPECT_EQ(Filas("OFERTADETALLE", 7), 3);
    EXPECT_EQ(Scalar("SELECT MIN(TIPO) FROM OFERTADETALLE WHERE OFERTA_ = 7").toString(), "DTO");
    // The article carries ReglaCodigo 1, so a maximum of 0 shows that the rule was left out of the
    // scope rows.
    EXPECT_EQ(Scalar("SELECT MAX(APLICADTO) FROM OFERTADETALLE WHERE OFERTA_ = 7").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT TIPO_ FROM OFERTA WHERE OFERTA_ = 7").toInt(), 1);

    TOfertaDto r;
    r.SetCodigo(7);
    // The result counts the scope rows read, not offers: one offer with three scope entries gives
    // 3.
    EXPECT_EQ(r.Consultar(*q_), 3);
    ExpectComunes(r, 7);
    EXPECT_EQ(r.TIPO_, 1);
    EXPECT_EQ(r.DTO, 12.5);
    EXPECT_EQ(r.PRECIO, 3.25);
    EXPECT_EQ(r.Articulos[0]->ReglaCodigo, 0);
    EXPECT_EQ(r.Articulos[0]->INCPRECIO, 0);
}

TEST_F(OfertaDbTest, VolumeOfferRoundTrip) {
    TOfertaVol o;
    Llenar(o, 8);
    o.VOLVENTAMIN = 3;
    o.VOLVENTAMAX = 0;
    o.DTO = 10;
    o.PRECIO = 0.5;
    EXPECT_EQ(o.Insertar(*s_), 1);
    TOfertaVol r;
    r.SetCodigo(8);
    EXPECT_EQ(r.Consultar(*q_), 3);
    ExpectComunes(r, 8);
    // The kind numbers do not follow the order of the tests: discount is 1, X-for-Y is 2 and
    // volume is 3.
    EXPECT_EQ(r.TIPO_, 3);
    EXPECT_EQ(r.VOLVENTAMIN, 3);
    EXPECT_EQ(r.VOLVENTAMAX, 0);
    EXPECT_EQ(r.DTO, 10);
    EXPECT_EQ(r.PRECIO, 0.5);

    // Stored under a parameter the statement spells :VOlVENTAMAX.
    Exec("INSERT INTO LINEASALIDA (OFERTA_) VALUES (8)");
    // The LINEASALIDA row just inserted puts offer 8 in use, so Actualizar updates the kind row in
    // place. Without that row the offer would be rewritten and the update statement for OFERTA_VOL
    // would not be exercised.
    r.VOLVENTAMAX = 5;
    EXPECT_EQ(r.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT VOLVENTAMAX FROM OFERTA_VOL WHERE OFERTA_ = 8").toDouble(), 5);
}

TEST_F(OfertaDbTest, XForYOfferRoundTripWithItsScopeValues) {
    TOfertaXY o;
    Llenar(o, 9);
    o.X = 3;
    o.Y = 2;
    o.DTO = 50;
    o.Articulos[0]->ReglaCodigo = 5;  // written as 1
    o.Articulos[0]->INCPRECIO = 0.75;
    o.Marcas[0]->INCOFER = 1.25;
    // Together with the 5 above this fixes how the rule is stored: a positive value becomes 1 and
    // a negative one 0, so the original number does not survive a round trip.
    o.SubFamilias[0]->ReglaCodigo = -1;  // written as 0
    EXPECT_EQ(o.Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT MIN(TIPO) FROM OFERTADETALLE WHERE OFERTA_ = 9").toString(), "XY");

    TOfertaXY r;
    r.SetCodigo(9);
    EXPECT_EQ(r.Consultar(*q_), 3);
    ExpectComunes(r, 9);
    EXPECT_EQ(r.TIPO_, 2);
    EXPECT_EQ(r.X, 3);
    EXPECT_EQ(r.Y, 2);
    EXPECT_EQ(r.DTO, 50);
    EXPECT_FALSE(r.TIPO2X1DTOARTCHECKED);
    EXPECT_EQ(r.Articulos[0]->ReglaCodigo, 1);
    EXPECT_EQ(r.Articulos[0]->INCPRECIO, 0.75);
    EXPECT_EQ(r.Marcas[0]->ReglaCodigo, 0);
    EXPECT_EQ(r.Marcas[0]->INCOFER, 1.25);
    EXPECT_EQ(r.SubFamilias[0]->ReglaCodigo, 0);
    // With true as second argument, being on the list is not enough: the entry must also carry the
    // rule. A1 was stored with 1 and is found; M1 is listed too, but its rule is 0.
    EXPECT_TRUE(r.ContieneArticulo("A1", true));
    EXPECT_FALSE(r.ContieneMarca("M1", true));
}

TEST_F(OfertaDbTest, ScopeValuesAreReadOnlyByXForYOffers) {
    TOfertaDto dto;
    dto.SetCodigo(3);
    dto.AddArticulo("A1");
    dto.Insertar(*s_);
    // Sets by hand what a discount offer does not write. For an article, APLICADTO comes back as
    // ReglaCodigo and INCOFER as INCPRECIO.
    Exec("UPDATE OFERTADETALLE SET APLICADTO = 1, INCOFER = 2.5 WHERE OFERTA_ = 3");
    Exec("INSERT INTO OFERTA_XY (OFERTA_, X, Y) VALUES (3, 2, 1)");  // the same code read as each kind
    TOfertaDto comoDto;
    comoDto.SetCodigo(3);
    comoDto.Consultar(*q_);
    // Code 3 has no OFERTA_VOL row, yet its article is expected below: scope entries load even
    // when the row of the kind being read is absent.
    TOfertaVol comoVol;
    comoVol.SetCodigo(3);
    comoVol.Consultar(*q_);
    TOfertaXY comoXY;
    comoXY.SetCodigo(3);
    comoXY.Consultar(*q_);
    for (const TOferta *o : std::vector<const TOferta *>{&comoDto, &comoVol}) {
        ASSERT_EQ(o->Articulos.size(), 1u);
        EXPECT_EQ(o->Articulos[0]->ReglaCodigo, 0);
        EXPECT_EQ(o->Articulos[0]->INCPRECIO, 0);
    }
    ASSERT_EQ(comoXY.Articulos.size(), 1u);
    EXPECT_EQ(comoXY.Articulos[0]->ReglaCodigo, 1);
    EXPECT_EQ(comoXY.Articulos[0]->INCPRECIO, 2.5);
}

TEST_F(OfertaDbTest, AnOfferWithoutScopeHasOnePlaceholderRow) {
    TOfertaXY o;
    o.SetCodigo(4);
    o.Horario.push_back({Hora(12, 0), Hora(13, 0)});
    o.Insertar(*s_);
    EXPECT_EQ(Filas("OFERTADETALLE", 4), 1);
    // The placeholder leaves the three scope columns NULL but still carries the kind, both as the
    // text 'XY' and as the number 2.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM OFERTADETALLE WHERE OFERTA_ = 4 AND SUBFAMILIA IS NULL AND ARTICULO IS "
                     "NULL AND MARCA_ IS NULL AND TIPO = 'XY' AND TIPO_ = 2")
                  .toInt(),
              1);
    EXPECT_EQ(Filas("OFERTAHORARIO", 4), 1);
    // A promotion code that was never set is stored as NULL, not as an empty text.
    EXPECT_TRUE(Scalar("SELECT CODIGO_PROMOCION FROM OFERTA WHERE OFERTA_ = 4").isNull());

    TOfertaXY r;
    r.SetCodigo(4);
    // A leftover span that is not in the database. One span starting at 12:00 after the read
    // proves that Consultar replaces the list instead of adding to it.
    r.Horario.push_back({Hora(1, 0), Hora(2, 0)});
    EXPECT_EQ(r.Consultar(*q_), 1);  // the placeholder row adds no entry
    EXPECT_TRUE(r.Articulos.empty() && r.Marcas.empty() && r.SubFamilias.empty());
    ASSERT_EQ(r.Horario.size(), 1u);
    EXPECT_EQ(r.Horario[0].DESDE, Hora(12, 0));
    // Without any scope row the header alone counts and the hours are not read.
    Exec("DELETE FROM OFERTADETALLE WHERE OFERTA_ = 4");
    EXPECT_EQ(r.Consultar(*q_), 1);
    EXPECT_TRUE(r.Horario.empty());
    // No scope: it collides with nothing.
    auto otra = Oferta('D', 5, ' ', o.FECHAINI, o.FECHAFIN);
    EXPECT_NO_THROW(otra->Insertar(*s_));
}

TEST_F(OfertaDbTest, AMissingCodeReadsNothingAndChangesNothing) {
    TOfertaDto r;
    r.SetCodigo(77);
    r.DTO = 4;
    r.AddArticulo("X");
    // When no row is found the object is left as the caller filled it, with the discount 4 and the
    // article still there. Callers have to look at the returned 0, since the fields do not tell
    // that the read failed.
    EXPECT_EQ(r.Consultar(*q_), 0);
    EXPECT_EQ(r.DTO, 4);
    EXPECT_EQ(r.Articulos.size(), 1u);
    EXPECT_TRUE(r.Nuevo);
}

TEST_F(OfertaDbTest, PartialRowsLoadWhatTheyHave) {
    struct Caso {
        const char *nombre;
        // A factory, because the three kinds are different classes; std::function turns each
        // lambda's pointer to a derived offer into a pointer to TOferta.
        std::function<std::unique_ptr<TOferta>()> crear;
        int tipo;
    } casos[] = {{"DTO", [] { return std::make_unique<TOfertaDto>(); }, 1},
                 {"VOL", [] { return std::make_unique<TOfertaVol>(); }, 3},
                 {"XY", [] { return std::make_unique<TOfertaXY>(); }, 2}};
    for (const Caso &c : casos) {
        auto o = c.crear();
        // Kind 9 belongs to none of the three classes, so finding c.tipo afterwards shows that
        // SetDatos put the class's own number back.
        o->SetTipo(9);
        o->SetCodigoPromocion("P");
        o->SetDiasSemana("0000000");
        o->SetNuevo(true);
        // The three passes share q_, so it is closed and its text cleared before the next
        // statement is built.
        q_->close();
        q_->sql().clear();
        // RDB$DATABASE is Firebird's one-row system table, so selecting constants from it yields a
        // single row with exactly the columns named. CODIGO_PROMOCION is absent and must keep "P";
        // the two-character '11' must end as seven days, 1100000.
        q_->sql().add("SELECT 12 AS OFERTA_, 'S' AS ENVIADA, '11' AS DIASEMANA FROM RDB$DATABASE");
        q_->open();
        o->SetDatos(*q_);
        q_->close();
        EXPECT_EQ(o->OFERTA_, 12) << c.nombre;
        EXPECT_EQ(o->TIPO_, c.tipo) << c.nombre;  // its own kind without TIPO_
        EXPECT_EQ(o->CODIGO_PROMOCION, "P") << c.nombre;
        EXPECT_TRUE(o->ENVIADA) << c.nombre;
        EXPECT_EQ(o->GetDiasSemana(), "1100000") << c.nombre;
        EXPECT_TRUE(o->Cargado && !o->Nuevo && !o->Modificado) << c.nombre;
    }
    // A row without OFERTA_ is not an offer row.
    TOfertaDto o;
    q_->sql().clear();
    q_->sql().add("SELECT 1 AS DTO FROM RDB$DATABASE");
    q_->open();
    EXPECT_ANY_THROW(o.SetDatos(*q_));
    q_->close();
}

TEST_F(OfertaDbTest, TheTwoForOneModeForcesTwoAndOne) {
    struct Caso {
        const char *select;
        int x, y;
    } casos[] = {
        {"SELECT 1 AS OFERTA_, 3 AS X, 2 AS Y, 1 AS TIPO2X1DTOARTCHECKED FROM RDB$DATABASE", 2, 1},
        {"SELECT 1 AS OFERTA_, 3 AS X, 2 AS Y, 0 AS TIPO2X1DTOARTCHECKED FROM RDB$DATABASE", 3, 2},
        {"SELECT 1 AS OFERTA_, 3 AS X, 2 AS Y, -4 AS TIPO2X1DTOARTCHECKED FROM RDB$DATABASE", 2, 1},
        {"SELECT 1 AS OFERTA_, 5 AS X FROM RDB$DATABASE", 2, 1},  // the flag already set stays
    };
    // One object serves all the cases, so their order matters. The third sets the flag with -4, as
    // any value but 0 does; the fourth row has no flag column, so the flag remains and X = 5 still
    // ends as 2 and 1.
    TOfertaXY o;
    for (const Caso &c : casos) {
        q_->close();
        q_->sql().clear();
        q_->sql().add(c.select);
        q_->open();
        o.SetDatos(*q_);
        q_->close();
        EXPECT_EQ(o.X, c.x) << c.select;
        EXPECT_EQ(o.Y, c.y) << c.select;
    }
}

TEST_F(OfertaDbTest, AnUnusedOfferIsRewrittenAndAUsedOneUpdatedInPlace) {
    for (bool usada : {false, true}) {
        SCOPED_TRACE(usada ? "used" : "unused");
        // The codes differ because both offers stay in the database. Code 20 keeps 1 to 31 March
        // on the same article, brand and subfamily, which is why code 21 has to move to June.
        const int codigo = usada ? 21 : 20;
        TOfertaXY o;
        Llenar(o, codigo);
        if (usada) o.FECHAINI = o.FECHAFIN = Dia(6, 1);  // beside the unused one
        o.X = 3;
        o.Y = 2;
        o.Insertar(*s_);
        // One order line naming the offer is enough to make it used, and that alone decides which
        // path Actualizar takes.
        if (usada) Exec("INSERT INTO LINEACOMANDA (IDCOMANDA, OFERTA_) VALUES (1, " + std::to_string(codigo) + ")");

        // Without its kind row only a rewrite writes one again.
        Exec("DELETE FROM OFERTA_XY WHERE OFERTA_ = " + std::to_string(codigo));
        o.X = 4;
        o.LimpiarMarcas();
        o.Articulos[0]->ReglaCodigo = 1;
        o.Horario.pop_back();
        o.SetCodigoPromocion("");
        // The result is the count for the kind row. The in-place update finds no OFERTA_XY row to
        // change and returns 0; the rewrite inserts one and returns 1.
        EXPECT_EQ(o.Actualizar(*s_), usada ? 0 : 1);
        EXPECT_EQ(o.OFERTA_, codigo);
        EXPECT_TRUE(o.Cargado && !o.Nuevo && !o.Modificado);
        EXPECT_EQ(Filas("OFERTA_XY", codigo), usada ? 0 : 1);
        EXPECT_EQ(Filas("OFERTA", codigo), 1);
        // Removing the brand leaves the subfamily and the article. The used offer has its scope
        // and hours replaced too, so being used does not freeze them.
        EXPECT_EQ(Filas("OFERTADETALLE", codigo), 2);
        EXPECT_EQ(Filas("OFERTAHORARIO", codigo), 1);
        EXPECT_EQ(Scalar("SELECT APLICADTO FROM OFERTADETALLE WHERE ARTICULO = 'A1' AND OFERTA_ = " +
                         std::to_string(codigo))
                      .toInt(),
                  1);
        // An emptied promotion code goes back to NULL, the same as one that was never set.
        EXPECT_TRUE(Scalar("SELECT CODIGO_PROMOCION FROM OFERTA WHERE OFERTA_ = " + std::to_string(codigo)).isNull());
        if (!usada) {
            EXPECT_EQ(Scalar("SELECT X FROM OFERTA_XY WHERE OFERTA_ = 20").toInt(), 4);
        }
    }
}

TEST_F(OfertaDbTest, AnUpdateInPlaceWritesTheKindRow) {
    TOfertaDto o;
    Llenar(o, 30);
    o.Insertar(*s_);
    // A sales line puts offer 30 in use. Its OFERTA_DTO row is intact here, so the update in place
    // has something to change and returns 1.
    Exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, NUM_LIN, OFERTA_) VALUES (1, 1, 1, 30)");
    o.DTO = 15;
    o.FECHAFIN = Dia(4, 30);
    o.SetDiasSemana("0000011");
    EXPECT_EQ(o.Actualizar(*s_), 1);
    TOfertaDto r;
    r.SetCodigo(30);
    r.Consultar(*q_);
    EXPECT_EQ(r.DTO, 15);
    EXPECT_EQ(r.FECHAFIN, Dia(4, 30));
    EXPECT_EQ(r.GetDiasSemana(), "0000011");
    // Still one article: the scope rows are not added a second time by the update.
    EXPECT_EQ(r.Articulos.size(), 1u);
}

TEST_F(OfertaDbTest, DeletingTheHeaderDeletesEveryRowOfTheOffer) {
    TOfertaVol o;
    Llenar(o, 40);
    o.Insertar(*s_);
    TOfertaDto otra;
    otra.SetCodigo(41);
    otra.FECHAINI = Dia(9, 1);
    otra.FECHAFIN = Dia(9, 2);
    otra.Insertar(*s_);
    // Seven rows: 1 header, 3 scope entries, 2 hour spans and 1 kind row.
    EXPECT_EQ(FilasDeOferta(40), 7);
    EXPECT_EQ(o.Eliminar(*s_), 1);
    EXPECT_TRUE(o.Cargado && !o.Nuevo && !o.Modificado);
    EXPECT_EQ(FilasDeOferta(40), 0);
    // The neighbour has neither scope nor hours, so its 3 rows are the header, the placeholder and
    // the kind row.
    EXPECT_EQ(FilasDeOferta(41), 3);
    // The result counts headers, so deleting an offer that is already gone gives 0 and raises
    // nothing.
    EXPECT_EQ(o.Eliminar(*s_), 0);
}

TEST_F(OfertaDbTest, TheMailingFlagIsTheOnlyColumnWritten) {
    TOfertaDto o;
    Llenar(o, 50);
    o.Insertar(*s_);
    // Changed in memory and never saved. The stored code must still read VERANO below, which shows
    // that ActualizarEnviada does not write the rest of the object.
    o.SetCodigoPromocion("OTRO");
    EXPECT_EQ(o.ActualizarEnviada(*s_, false), 1);
    // The object keeps its own value: false went to the table as 'N' while ENVIADA in memory stays
    // true. A caller that wants both to agree must set the field itself.
    EXPECT_TRUE(o.ENVIADA);
    EXPECT_EQ(Scalar("SELECT ENVIADA FROM OFERTA WHERE OFERTA_ = 50").toString(), "N");
    EXPECT_EQ(Scalar("SELECT CODIGO_PROMOCION FROM OFERTA WHERE OFERTA_ = 50").toString(), "VERANO");
    EXPECT_EQ(o.ActualizarEnviada(*s_, true), 1);
    EXPECT_EQ(Scalar("SELECT ENVIADA FROM OFERTA WHERE OFERTA_ = 50").toString(), "S");
}

// ---- Collisions --------------------------------------------------------------------

struct CasoConflicto {
    const char *nombre;
    // Kind and scope letters are those that the fixture's Oferta takes.
    char tipoExistente, ambitoExistente;
    db::DateTime iniExistente, finExistente;
    char tipoNueva, ambitoNueva;
    db::DateTime iniNueva, finNueva;
    // The expected answer of EntraEnConflicto, and also whether Insertar must throw.
    bool choca;
};

// GoogleTest finds this by the argument's type and prints the case name in failures instead of the
// raw bytes of the struct. It has to stay in the same namespace as CasoConflicto.
void PrintTo(const CasoConflicto &c, std::ostream *os) { *os << c.nombre; }

class ConflictoTest : public OfertaDbTest, public ::testing::WithParamInterface<CasoConflicto> {};

TEST_P(ConflictoTest, SavingCollidesOnlyWithAnOverlappingOfferOfTheSameList) {
    const CasoConflicto &c = GetParam();
    auto existente = Oferta(c.tipoExistente, 1, c.ambitoExistente, c.iniExistente, c.finExistente);
    existente->Insertar(*s_);
    auto nueva = Oferta(c.tipoNueva, 2, c.ambitoNueva, c.iniNueva, c.finNueva);
    // In the SameDays case the start becomes 5 March 20:00, later than the end at 5 March 00:00.
    // The collision is still expected, so the comparison must use dates alone.
    nueva->FECHAINI = nueva->FECHAINI.addSeconds(3600 * 20);  // hours take no part
    nueva->Horario.push_back({Hora(1, 0), Hora(2, 0)});
    // The question is asked first and the insert must then agree with it, so the test and the
    // check made on saving cannot drift apart.
    EXPECT_EQ(nueva->EntraEnConflicto(*q_), c.choca);
    if (c.choca) {
        try {
            nueva->Insertar(*s_);
            ADD_FAILURE() << "no collision raised";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), TOferta::MensajeConflicto);
        }
        EXPECT_EQ(FilasDeOferta(2), 0);  // nothing written
    } else {
        EXPECT_EQ(nueva->Insertar(*s_), 1);
    }
}

// In each row the stored offer comes first, then the new one. The shared boundary day is not
// symmetric: stored 10 to 20 against new 1 to 10 collides, while stored 1 to 10 against new 10 to
// 20 does not. The kind plays no part, but the scope list does: a brand never meets an article,
// even when their dates overlap.
std::vector<CasoConflicto> CasosConflicto() {
    const auto d = Dia;
    return {
        {"OtherStartsOnTheLastDay", 'D', 'A', d(3, 10), d(3, 20), 'D', 'A', d(3, 1), d(3, 10), true},
        {"OtherEndsOnTheFirstDay", 'D', 'A', d(3, 1), d(3, 10), 'D', 'A', d(3, 10), d(3, 20), false},
        {"Adjacent", 'D', 'A', d(3, 11), d(3, 20), 'D', 'A', d(3, 1), d(3, 10), false},
        {"AdjacentBefore", 'D', 'A', d(3, 1), d(3, 9), 'D', 'A', d(3, 10), d(3, 20), false},
        {"InsideTheOther", 'D', 'A', d(3, 1), d(3, 20), 'D', 'A', d(3, 5), d(3, 15), true},
        {"AroundTheOther", 'D', 'A', d(3, 5), d(3, 15), 'D', 'A', d(3, 1), d(3, 20), true},
        {"SameDays", 'V', 'A', d(3, 5), d(3, 5), 'X', 'A', d(3, 5), d(3, 5), true},
        {"AcrossKinds", 'X', 'A', d(3, 1), d(3, 20), 'V', 'A', d(3, 5), d(3, 6), true},
        {"SameBrand", 'V', 'M', d(3, 1), d(3, 20), 'D', 'M', d(3, 5), d(3, 6), true},
        {"SameSubfamily", 'X', 'S', d(3, 1), d(3, 20), 'X', 'S', d(3, 5), d(3, 6), true},
        {"BrandAgainstArticle", 'D', 'M', d(3, 1), d(3, 20), 'D', 'A', d(3, 5), d(3, 6), false},
        {"ArticleAgainstSubfamily", 'D', 'A', d(3, 1), d(3, 20), 'D', 'S', d(3, 5), d(3, 6), false},
        {"NoScope", 'D', ' ', d(3, 1), d(3, 20), 'D', ' ', d(3, 5), d(3, 6), false},
        {"LaterYear", 'D', 'A', d(3, 1), d(3, 20), 'D', 'A', d(3, 1).addMonths(12), d(3, 20).addMonths(12), false},
    };
}

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Casos, ConflictoTest, ::testing::ValuesIn(CasosConflicto()),
                         [](const auto &info) { return std::string(info.param.nombre); });

TEST_F(OfertaDbTest, AnOfferNeverCollidesWithItself) {
    auto o = Oferta('X', 60, 'A', Dia(3, 1), Dia(3, 20));
    // With the brand and subfamily added to the article, the three scope lists are each compared
    // with the offer's own stored rows.
    o->AddMarca("M1");
    o->AddSubFamilia("S1");
    o->Insertar(*s_);
    EXPECT_FALSE(o->EntraEnConflicto(*q_));
    Exec("INSERT INTO LINEAVENTA_TEMP (TICKET_, SERIE_, NUM_LIN, OFERTA_) VALUES (1, 1, 1, 60)");
    EXPECT_EQ(o->Actualizar(*s_), 1);  // in place, its own rows are no collision
}

// An update into a collision writes nothing, whether the offer is rewritten
// (no line uses it) or updated in place: every row of the offer stays as it was.
TEST_F(OfertaDbTest, AnUpdateIntoACollisionLeavesEveryRowOfTheOffer) {
    for (char tipo : {'D', 'V', 'X'}) {
        for (bool usada : {false, true}) {
            SCOPED_TRACE(std::string(1, tipo) + (usada ? " used" : " unused"));
            // Each of the six passes works in its own transaction and rolls it back at the end,
            // which frees codes 1 and 2 for the next one.
            db::Transaction tr(db_->db());
            db::Statement s(tr);
            auto otra = Oferta('D', 1, 'A', Dia(3, 20), Dia(3, 30));
            otra->Insertar(s);
            auto o = Oferta(tipo, 2, 'A', Dia(3, 1), Dia(3, 10));
            o->AddMarca("M1");
            o->Horario.push_back({Hora(12, 0), Hora(16, 0)});
            o->Insertar(s);
            if (usada) {
                db::Statement linea(tr);
                linea.sql().add("INSERT INTO LINEACOMANDA (IDCOMANDA, OFERTA_) VALUES (1, 2)");
                linea.execute();
            }
            // Takes a picture of both offers as text, with the table name in front of each row.
            // Scope and hour rows are ordered so that two pictures of the same data compare equal.
            auto filas = [&] {
                std::vector<std::string> todas;
                for (const char *t : {"OFERTA", "OFERTA_DTO", "OFERTA_VOL", "OFERTA_XY"})
                    for (const std::string &f :
                         testsupport::Filas(tr, std::string("SELECT * FROM ") + t + " WHERE OFERTA_ IN (1, 2)"))
                        todas.push_back(std::string(t) + ": " + f);
                for (const std::string &f : testsupport::Filas(
                         tr, "SELECT OFERTA_, TIPO, SUBFAMILIA, ARTICULO, MARCA_, TIPO_ FROM OFERTADETALLE WHERE "
                             "OFERTA_ IN (1, 2) ORDER BY OFERTA_, ARTICULO, MARCA_"))
                    todas.push_back("OFERTADETALLE: " + f);
                for (const std::string &f :
                     testsupport::Filas(tr, "SELECT * FROM OFERTAHORARIO WHERE OFERTA_ IN (1, 2) ORDER BY OFERTA_"))
                    todas.push_back("OFERTAHORARIO: " + f);
                return todas;
            };
            const std::vector<std::string> antes = filas();
            // The other offer has a header, a kind row and one article. This one has a header, a
            // kind row, an article, a brand and one span.
            ASSERT_EQ(antes.size(), 8u);  // the other offer 3, this one 5

            o->FECHAFIN = Dia(3, 25);  // now runs into the other offer's days
            // Dropping the brand and the hours makes a partial write visible: had Actualizar
            // replaced those rows before finding the collision, the second picture would lack
            // them.
            o->LimpiarMarcas();
            o->Horario.clear();
            try {
                o->Actualizar(s);
                ADD_FAILURE() << "no collision raised";
            } catch (const std::runtime_error &e) {
                EXPECT_STREQ(e.what(), TOferta::MensajeConflicto);
            }
            EXPECT_EQ(filas(), antes);
            tr.rollback();
        }
    }
}

TEST_F(OfertaDbTest, LaterEntriesOfAListAreTestedToo) {
    auto existente = Oferta('D', 1, ' ', Dia(3, 1), Dia(3, 20));
    existente->AddArticulo("B9");
    existente->Insertar(*s_);
    // The dates lie inside the other offer's 1 to 20 March, so only the articles decide. A1 and A2
    // match nothing; the answer changes once B9 arrives as third entry.
    auto nueva = Oferta('D', 2, ' ', Dia(3, 5), Dia(3, 6));
    nueva->AddArticulo("A1");
    nueva->AddArticulo("A2");
    EXPECT_FALSE(nueva->EntraEnConflicto(*q_));
    nueva->AddArticulo("B9");
    EXPECT_TRUE(nueva->EntraEnConflicto(*q_));
}

// ---- Use, free code --------------------------------------------------------------------

TEST_F(OfertaDbTest, AUseInAnyLineTableCounts) {
    const std::string filas[] = {
        "INSERT INTO LINEASALIDA (OFERTA_) VALUES (70)",
        "INSERT INTO LINEAVENTA (TICKET_, SERIE_, NUM_LIN, OFERTA_) VALUES (1, 1, 1, 70)",
        "INSERT INTO LINEAFACTURA (FACTURA_, SERIE_, NUM_LIN, OFERTA_) VALUES (1, 1, 1, 70)",
        "INSERT INTO LINEAVENTA_APARCADO (TICKET_, SERIE_, NUM_LIN, OFERTA_) VALUES (1, 1, 1, 70)",
        "INSERT INTO LINEAVENTA_RESERVADO (TICKET_, NUM_LIN, OFERTA_) VALUES (1, 1, 70)",
        "INSERT INTO LINEAVENTA_TEMP (TICKET_, SERIE_, NUM_LIN, OFERTA_) VALUES (1, 1, 1, 70)",
        "INSERT INTO LINEACOMANDA (IDCOMANDA, OFERTA_) VALUES (1, 70)",
    };
    TOfertaDto o;
    o.SetCodigo(70);
    // Other offers' uses do not count.
    Exec("INSERT INTO LINEACOMANDA (IDCOMANDA, OFERTA_) VALUES (2, 71)");
    // A line without an offer must not count either; with the line for 71 it forms the background
    // on which the answer is still no.
    Exec("INSERT INTO LINEASALIDA (OFERTA_) VALUES (NULL)");
    EXPECT_FALSE(o.EstaAplicada(*q_));
    for (const std::string &fila : filas) {
        // Rolling back after each table leaves that table's line as the only use of 70, so a table
        // missing from the check cannot hide behind another. The query runs in the same
        // transaction because the line is never committed.
        db::Transaction tr(db_->db());
        db::Statement st(tr);
        st.sql().add(fila);
        st.execute();
        db::Query q(tr);
        EXPECT_TRUE(o.EstaAplicada(q)) << fila;
        tr.rollback();
    }
}

TEST_F(OfertaDbTest, TheFreeCodeIsTheFirstGapFromOne) {
    struct Caso {
        const char *nombre;
        std::vector<std::pair<char, int>> codigos;  // kind and code, in insertion order
        int libre;
    } casos[] = {
        {"none", {}, 1},
        {"oneToThree", {{'D', 1}, {'D', 2}, {'D', 3}}, 4},
        {"noOne", {{'X', 2}, {'X', 3}}, 1},
        {"gapAcrossKinds", {{'X', 3}, {'V', 1}, {'D', 5}, {'X', 4}, {'D', 2}, {'V', 7}}, 6},
        {"outOfOrder", {{'V', 9}, {'D', 2}, {'X', 1}, {'V', 3}}, 4},
        {"belowOne", {{'D', 0}, {'X', -3}, {'V', 1}, {'D', 2}}, 3},
    };
    // Codes count whatever the kind: in gapAcrossKinds 1, 2, 3, 4, 5 and 7 are spread over three
    // kinds and the first gap is 6. Codes below 1 are ignored, so 0 and -3 beside 1 and 2 give 3.
    for (const Caso &c : casos) {
        db::Transaction tr(db_->db());
        db::Statement s(tr);
        int n = 0;
        for (auto [tipo, codigo] : c.codigos) {
            // Disjoint dates: no collisions.
            auto o = Oferta(tipo, codigo, 'A', Dia(1, 1).addDays(10 * n), Dia(1, 2).addDays(10 * n));
            // Moves the next offer ten days on: 1 to 2 January, then 11 to 12 January. They all
            // hold article A1, so shared days would make Insertar throw.
            ++n;
            o->Insertar(s);
        }
        db::Query q(tr);
        TOfertaDto o;
        EXPECT_EQ(o.GetPrimerCodigoLibre(q).toInt(), c.libre) << c.nombre;
        tr.rollback();
    }
}

// Offer codes end at 9999: the last one is offered while it is free, and
// none once every code up to it is taken, whatever the offers' kinds.
TEST_F(OfertaDbTest, WithEveryCodeUpTo9999TakenNoneIsFree) {
    db::Transaction tr(db_->db());
    db::Statement s(tr);
    // Headers are filled up to 9999, skipping codes that already have one so that none is inserted
    // twice.
    s.sql().add("INSERT INTO OFERTA (OFERTA_, TIPO_) SELECT N, 1 FROM " + testsupport::NumerosHasta(9999) +
                " WHERE NOT EXISTS (SELECT 1 FROM OFERTA O WHERE O.OFERTA_ = N)");
    s.execute();
    s.close();
    s.sql().clear();
    // Kind rows stop one short, at 9998, so code 9999 is left with a header only.
    s.sql().add("INSERT INTO OFERTA_DTO (OFERTA_) SELECT N FROM " + testsupport::NumerosHasta(9998));
    s.execute();
    s.close();
    db::Query q(tr);
    TOfertaXY o;
    // 9999 is still offered although its header exists: what takes a code is a row in a kind
    // table, not the header.
    EXPECT_EQ(o.GetPrimerCodigoLibre(q), db::Value(9999));
    s.sql().clear();
    // The last code is taken by a volume offer while the others are discounts and the question
    // comes from an X-for-Y offer, so the kind tables must be looked at together.
    s.sql().add("INSERT INTO OFERTA_VOL (OFERTA_) VALUES (9999)");
    s.execute();
    s.close();
    // With no code left the answer is NULL, so callers must test for it before using the value as
    // a number.
    EXPECT_TRUE(o.GetPrimerCodigoLibre(q).isNull());
    tr.rollback();
}

}  // namespace
