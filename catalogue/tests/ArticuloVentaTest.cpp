// The article's sale-side operations against the engine: the six tariffs, the
// offers in force at a moment, and the available quantity.
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/Marca.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/SubFamilia.h"
#include "framework/MessageHook.h"
#include "testsupport/MasterDbTest.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The year is fixed so that the weekdays of the dates used below never change.
db::DateTime Dia(int mes, int dia, int h = 0, int m = 0, int s = 0) {
    return db::DateTime::fromParts(2026, mes, dia, h, m, s);
}
// 1899-12-30 is day zero in OLE dates, so a value on that day stands for an hour alone.
db::DateTime Hora(int h, int m, int s = 0) { return db::DateTime::fromParts(1899, 12, 30, h, m, s); }

// Article A1 of brand M1 in subfamily S1.
ArticuloSuelto Articulo(const std::string &codigo = "A1") {
    // The offer search works from these three keys: article, brand and subfamily. Nothing is saved
    // here, so a test that needs the article's row inserts it itself.
    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    a->SetCodigo(codigo);
    a->Marca->MARCA_ = "M1";
    a->GetSubFamilia().SUBFAMILIA_ = "S1";
    return a;
}

class TarifasTest : public MasterDbTest<> {};

TEST_F(TarifasTest, OnlyTheSixTariffsAreWritten) {
    // The row starts with a name and a price that differ from those the object is given below. If
    // the update wrote more than the tariffs, they would change.
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PTP, TARIFA1, TARIFA3S) VALUES ('A1', 'Caña', 7, 1, 1)");
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, TARIFA1) VALUES ('A2', 'Otra', 9)");
    ArticuloSuelto a = Articulo();
    a->SetNombre("Otro nombre");
    a->SetPtp(99);
    a->SetTarifa1(1.5);
    a->SetTarifa2(2.5);
    a->SetTarifa3(3.5);
    a->TARIFA1S = 1.65;
    a->TARIFA2S = 2.75;
    a->TARIFA3S = 3.85;
    // Set so that the check on the flags can show the update clearing it.
    a->SetModificado(true);
    // The result is the number of rows changed.
    EXPECT_EQ(a->ActualizarTarifas(*s_), 1);
    EXPECT_TRUE(a->Cargado && !a->Nuevo && !a->Modificado);
    q_->sql().add("SELECT * FROM ARTICULO WHERE ARTICULO_ = 'A1'");
    q_->open();
    EXPECT_EQ(q_->field("TARIFA1").asFloat(), 1.5);
    EXPECT_EQ(q_->field("TARIFA2").asFloat(), 2.5);
    EXPECT_EQ(q_->field("TARIFA3").asFloat(), 3.5);
    EXPECT_EQ(q_->field("TARIFA1S").asFloat(), 1.65);
    EXPECT_EQ(q_->field("TARIFA2S").asFloat(), 2.75);
    EXPECT_EQ(q_->field("TARIFA3S").asFloat(), 3.85);
    EXPECT_EQ(q_->field("NOMBRE").asString(), "Caña");
    EXPECT_EQ(q_->field("PTP").asFloat(), 7);
    q_->close();
    // The second article proves that the update is limited to the record's own key.
    EXPECT_EQ(Scalar("SELECT TARIFA1 FROM ARTICULO WHERE ARTICULO_ = 'A2'").toDouble(), 9);

    // An article without a row is no error: nothing is inserted and the result is 0.
    ArticuloSuelto nadie = Articulo("NO");
    EXPECT_EQ(nadie->ActualizarTarifas(*s_), 0);
}

// ---- Offers in force ----------------------------------------------------------------------------

class OfertasVigentesTest : public MasterDbTest<> {
protected:
    // An offer of the kind on one scope entry ('A' article, 'M' brand, 'S'
    // subfamily) valid from ini to fin (dates with their hours).
    template <class T>
    T &Oferta(int codigo, char ambito, const std::string &codigoAmbito, db::DateTime ini, db::DateTime fin,
              const std::string &dias = "1111111") {
        // The moment is split because the offer stores its date and its hour in separate fields,
        // at both the start and the end.
        auto o = std::make_unique<T>();
        o->SetCodigo(codigo);
        o->FECHAINI = ini.date();
        o->HORAINI = db::DateTime(ini.timeOfDay());
        o->FECHAFIN = fin.date();
        o->HORAFIN = db::DateTime(fin.timeOfDay());
        o->SetDiasSemana(dias);
        // A scope letter other than these three adds no entry at all, which is how a later test
        // gets an offer without scope.
        if (ambito == 'A') o->AddArticulo(codigoAmbito);
        if (ambito == 'M') o->AddMarca(codigoAmbito);
        if (ambito == 'S') o->AddSubFamilia(codigoAmbito);
        // Taken before the pointer is moved into the list. It stays valid afterwards, even when
        // the vector grows, because only the pointer moves and the offer itself stays where it is.
        T &r = *o;
        ofertas_.push_back(std::move(o));
        return r;
    }
    void Guardar() {
        for (auto &o : ofertas_) o->Insertar(*s_);
    }
    static std::vector<int> Codigos(const TArticulo &a) {
        std::vector<int> v;
        for (const auto &o : a.Ofertas) v.push_back(o->OFERTA_);
        return v;
    }

    std::vector<std::unique_ptr<TOferta>> ofertas_;
};

TEST_F(OfertasVigentesTest, EachKindIsChosenByItsTypeAndReadInFull) {
    // The returned reference keeps the concrete type, so a field that only this kind has can be
    // set in the same statement.
    Oferta<TOfertaXY>(1, 'A', "A1", Dia(3, 1), Dia(3, 31, 23, 59)).X = 3;
    // The moment used in the search, 13:00, falls inside this timetable. The second article added
    // next has no part in the match; it shows later that all the entries are read, not just the
    // matching one.
    ofertas_.back()->Horario.push_back({Hora(12, 0), Hora(16, 0)});
    ofertas_.back()->AddArticulo("A7");
    Oferta<TOfertaVol>(2, 'M', "M1", Dia(3, 1), Dia(3, 31, 23, 59)).VOLVENTAMIN = 4;
    Oferta<TOfertaDto>(3, 'S', "S1", Dia(3, 1), Dia(3, 31, 23, 59)).DTO = 15;
    Oferta<TOfertaDto>(4, 'A', "A2", Dia(3, 1), Dia(3, 31, 23, 59));  // another article
    Guardar();

    ArticuloSuelto a = Articulo();
    // Left over on purpose: if loading did not empty the list first, there would be 4 offers
    // instead of 3.
    a->Ofertas.push_back(std::make_unique<TOfertaDto>());  // replaced
    EXPECT_EQ(a->CargarOfertasVigentes(*q_, Dia(3, 15, 13, 0)), 3);
    ASSERT_EQ(Codigos(*a), (std::vector<int>{1, 2, 3}));
    // The casts prove that each row was built as the class of its own kind, since a base object
    // would give null here.
    auto *xy = dynamic_cast<TOfertaXY *>(a->Ofertas[0].get());
    auto *vol = dynamic_cast<TOfertaVol *>(a->Ofertas[1].get());
    auto *dto = dynamic_cast<TOfertaDto *>(a->Ofertas[2].get());
    ASSERT_TRUE(xy && vol && dto);
    EXPECT_EQ(xy->X, 3);
    EXPECT_EQ(xy->Articulos.size(), 2u);
    EXPECT_EQ(xy->Horario.size(), 1u);
    EXPECT_EQ(vol->VOLVENTAMIN, 4);
    EXPECT_EQ(dto->DTO, 15);
    EXPECT_TRUE(dto->Cargado);
    // The caller's query must be left closed, ready for its next use.
    EXPECT_FALSE(q_->active());
}

TEST_F(OfertasVigentesTest, ValidityIncludesItsExactStartAndEnd) {
    Oferta<TOfertaDto>(1, 'A', "A1", Dia(3, 2, 10, 0), Dia(3, 4, 18, 30));
    Guardar();
    struct Caso {
        // The hours limit only the first and the last day. That is why 3 March at 03:00 is valid
        // although it is before 10:00, and 2 March at 23:00 is valid although it is after 18:30.
        // Both limits are included, and one second beyond either is out.
        db::DateTime momento;
        bool vigente;
    } casos[] = {{Dia(3, 2, 10, 0), true},         {Dia(3, 2, 9, 59, 59), false}, {Dia(3, 4, 18, 30), true},
                 {Dia(3, 4, 18, 30, 1), false},    {Dia(3, 3, 3, 0), true},       {Dia(3, 4, 19, 0), false},
                 {Dia(3, 1, 12, 0), false},        {Dia(3, 2, 23, 0), true}};
    // One article serves every case, because each load replaces the offers of the previous one.
    ArticuloSuelto a = Articulo();
    for (const Caso &c : casos)
        EXPECT_EQ(a->CargarOfertasVigentes(*q_, c.momento), c.vigente ? 1 : 0) << c.momento.toIso();
}

TEST_F(OfertasVigentesTest, TheWeekdayIsTheGivenMoments) {
    // 2026-03-04 is a Wednesday; the offer runs on Wednesdays only.
    Oferta<TOfertaXY>(1, 'A', "A1", Dia(1, 1), Dia(12, 31, 23, 59), "0010000");
    Guardar();
    ArticuloSuelto a = Articulo();
    const db::DateTime miercoles = Dia(3, 4, 12, 0);
    // The loop runs from Sunday 1 March to Saturday 7 March, so each weekday is tried once and
    // only the Wednesday may match.
    for (int d = -3; d <= 3; ++d)
        EXPECT_EQ(a->CargarOfertasVigentes(*q_, miercoles.addDays(d)), d == 0 ? 1 : 0) << d;
    EXPECT_EQ(a->CargarOfertasVigentes(*q_, miercoles.addDays(7)), 1);
    // The weekday changes at midnight: the last second of the 4th still counts, the first of the
    // 5th does not.
    EXPECT_EQ(a->CargarOfertasVigentes(*q_, Dia(3, 4, 23, 59, 59)), 1);  // still Wednesday
    EXPECT_EQ(a->CargarOfertasVigentes(*q_, Dia(3, 5)), 0);              // Thursday at midnight
}

TEST_F(OfertasVigentesTest, AMomentOnAnotherWeekdayThanTodayUsesItsOwnDay) {
    // Noon three days from now always falls on another weekday than today, so a search that used
    // the current day would give the wrong answer on whatever day the test runs.
    const db::DateTime momento = db::DateTime::today().addDays(3).addSeconds(12 * 3600);
    std::string dias = "0000000";
    // The day string starts on Monday while dayOfWeek starts on Sunday. Monday, 2, gives (2 + 5) %
    // 7 = 0, the first character; Sunday, 1, gives 6, the last.
    dias[static_cast<std::size_t>((momento.dayOfWeek() + 5) % 7)] = '1';  // dayOfWeek: 1 = Sunday
    // The margin of ten days on each side keeps both moments well inside the validity, so that
    // only the weekday decides.
    Oferta<TOfertaDto>(1, 'S', "S1", momento.addDays(-10), momento.addDays(10), dias);
    Guardar();
    ArticuloSuelto a = Articulo();
    EXPECT_EQ(a->CargarOfertasVigentes(*q_, momento), 1);
    EXPECT_EQ(a->CargarOfertasVigentes(*q_, momento.addDays(-3)), 0);  // today: switched off
}

TEST_F(OfertasVigentesTest, PassesRunByArticleThenBrandThenSubfamily) {
    // Met by article and by brand: listed twice. It ends on the day the
    // others start, so that saving them is no collision.
    Oferta<TOfertaXY>(60, 'A', "A1", Dia(2, 1), Dia(3, 10, 23, 59)).AddMarca("M1");
    // The codes run against the order of the passes: the subfamily offer has the lowest and the
    // article offers the highest. A list sorted by code would fail the checks below.
    Oferta<TOfertaDto>(10, 'S', "S1", Dia(3, 10), Dia(3, 31));
    Oferta<TOfertaDto>(20, 'M', "M1", Dia(3, 10), Dia(3, 31));
    Oferta<TOfertaVol>(30, 'A', "A1", Dia(3, 10), Dia(3, 31));
    Oferta<TOfertaXY>(40, 'M', "M2", Dia(3, 10), Dia(3, 31));  // another brand
    Oferta<TOfertaXY>(50, 'S', "S2", Dia(3, 10), Dia(3, 31));  // another subfamily
    Guardar();
    ArticuloSuelto a = Articulo();
    // Two by article (30 and 60), two by brand (20 and 60) and one by subfamily (10).
    EXPECT_EQ(a->CargarOfertasVigentes(*q_, Dia(3, 10, 12, 0)), 5);
    const std::vector<int> codigos = Codigos(*a);
    ASSERT_EQ(codigos.size(), 5u);
    // Within a pass the order is the engine's; the passes come in order.
    EXPECT_EQ((std::vector<int>{std::min(codigos[0], codigos[1]), std::max(codigos[0], codigos[1])}),
              (std::vector<int>{30, 60}));
    EXPECT_EQ((std::vector<int>{std::min(codigos[2], codigos[3]), std::max(codigos[2], codigos[3])}),
              (std::vector<int>{20, 60}));
    EXPECT_EQ(codigos[4], 10);
    EXPECT_NE(a->Ofertas[0].get(), a->Ofertas[2].get());

    // An article without offers ends with none.
    ArticuloSuelto b = Articulo("B1");
    b->Marca->MARCA_ = "M9";
    b->GetSubFamilia().SUBFAMILIA_ = "S9";
    // An offer is already there, so the empty list afterwards shows that loading clears it even
    // when nothing is found.
    b->Ofertas.push_back(std::make_unique<TOfertaDto>());
    EXPECT_EQ(b->CargarOfertasVigentes(*q_, Dia(3, 10, 12, 0)), 0);
    EXPECT_TRUE(b->Ofertas.empty());
}

TEST_F(OfertasVigentesTest, AnOfferWithoutScopeMatchesNoArticle) {
    Oferta<TOfertaDto>(1, ' ', "", Dia(3, 1), Dia(3, 31));
    Guardar();
    ArticuloSuelto a = Articulo();
    // The brand is left blank to make sure that an empty key on the article does not match an
    // offer that has no brand entry.
    a->Marca->MARCA_.clear();
    EXPECT_EQ(a->CargarOfertasVigentes(*q_, Dia(3, 10, 12, 0)), 0);
}

TEST_F(OfertasVigentesTest, AnArticleWithoutSubfamilySaysSo) {
    ArticuloSuelto a = Articulo();
    // The subfamily is only lent out: it goes back at the end so that the article's deleter can
    // free it.
    TSubFamilia *propia = a->SubFamilia;
    a->SubFamilia = nullptr;
    EXPECT_THROW(a->CargarOfertasVigentes(*q_, Dia(3, 10)), std::runtime_error);
    a->SubFamilia = propia;
}

// ---- Available quantity -------------------------------------------------------------------

// The decrement commits the test's transaction: every test uses articles of its own.
class CantDisponibleTest : public MasterDbTest<> {
protected:
    void Articulo(const std::string &codigo, double cantidad) {
        // Written through the database object and not through the test's transaction, so the row
        // is already committed and other connections can see and lock it.
        db_->exec("INSERT INTO ARTICULO (ARTICULO_, DISPONIBILIDAD, CANTDISPONIBLE) VALUES ('" + codigo + "', 1, " +
                  std::to_string(cantidad) + ")");
    }
    // As another terminal sees it: a connection of its own.
    double Disponible(const std::string &codigo) {
        std::unique_ptr<db::Database> otra = db_->connectAgain();
        db::Transaction tr(*otra);
        db::Query q(tr);
        q.sql().add("SELECT CANTDISPONIBLE FROM ARTICULO WHERE ARTICULO_ = '" + codigo + "'");
        q.open();
        const double v = q.field(0).asFloat();
        q.close();
        tr.commit();
        return v;
    }
};

TEST_F(CantDisponibleTest, TheFactorIsTheSelectedBreakdownsUnlessTheArticleIsADish) {
    // The expected amounts are units by factor. CD1 takes 2 x 0.5 = 1. CD2 takes 2 x 3 = 6, as the
    // breakdown's factor replaces the article's instead of multiplying it. CD3 is a dish, so its
    // selected breakdown is ignored and it takes 1 again. CD4 goes from 10 up to 11.5.
    struct Caso {
        const char *codigo;
        double factorArticulo;
        double factorDesglose;  // 0: no selected breakdown
        bool plato;
        double unidades, descontado;
    } casos[] = {
        {"CD1", 0.5, 0, false, 2, 1},
        {"CD2", 0.5, 3, false, 2, 6},
        {"CD3", 0.5, 3, true, 2, 1},
        {"CD4", 1, 0, false, -1.5, -1.5},  // a return gives units back
    };
    for (const Caso &c : casos) {
        Articulo(c.codigo, 10);
        // The leading colons are needed because the fixture's own Articulo, which inserts a row,
        // hides the free function that builds the object.
        ArticuloSuelto a = ::Articulo(c.codigo);
        a->SetFactor(c.factorArticulo);
        if (c.factorDesglose > 0) {
            // A first breakdown that is not selected: using it by mistake would take 100 units in
            // CD2.
            auto otro = std::make_unique<TDesglose>();
            otro->SetFactor(50);
            a->Desgloses->Add(std::move(otro));
            auto d = std::make_unique<TDesglose>();
            d->SetFactor(c.factorDesglose);
            d->Seleccionado = true;
            a->Desgloses->Add(std::move(d));
        }
        TGrupo plato;
        // Having a Grupo is what marks the article as a dish for this operation.
        if (c.plato) a->Grupo = &plato;
        EXPECT_TRUE(a->DescontarCantDisponible(*s_, c.unidades)) << c.codigo;
        EXPECT_FALSE(tr_->inTransaction()) << "committed at once";
        EXPECT_DOUBLE_EQ(Disponible(c.codigo), 10 - c.descontado) << c.codigo;
        // The group is a local declared after the article and is destroyed before it, so the
        // pointer must not stay.
        a->Grupo = nullptr;
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(CantDisponibleTest, TheCommitTakesThePendingWritesWithIt) {
    Articulo("CP1", 5);
    // This write is still pending in the test's transaction, the same one that the decrement
    // commits.
    Exec("INSERT INTO MARCA (MARCA_, MARCA) VALUES ('PEND', 'pendiente')");
    ArticuloSuelto a = ::Articulo("CP1");
    EXPECT_TRUE(a->DescontarCantDisponible(*s_, 1));
    // Counted from outside that transaction, so the row is found only if it was really committed.
    EXPECT_EQ(db_->scalar("SELECT COUNT(*) FROM MARCA WHERE MARCA_ = 'PEND'").toInt(), 1);
    // A committed row outlives the test's rollback, so it has to be removed by hand.
    db_->exec("DELETE FROM MARCA WHERE MARCA_ = 'PEND'");
}

TEST_F(CantDisponibleTest, AFailureAsksRollsBackAndReportsIt) {
    for (int respuesta : {mb::IdYes, mb::IdNo}) {
        // Each pass has an article of its own, because the inserted rows stay in the database.
        const std::string codigo = respuesta == mb::IdYes ? "CF1" : "CF2";
        Articulo(codigo, 4);
        // Another terminal holds the row: the decrement cannot wait for it.
        std::unique_ptr<db::Database> otra = db_->connectAgain();
        db::Transaction trOtra(*otra);
        db::Statement bloqueo(trOtra);
        // The update is executed but not committed, which keeps the row locked until the rollback
        // further down.
        bloqueo.sql().add("UPDATE ARTICULO SET CANTDISPONIBLE = 3 WHERE ARTICULO_ = '" + codigo + "'");
        bloqueo.execute();

        Exec("INSERT INTO MARCA (MARCA_, MARCA) VALUES ('PEND', 'pendiente')");  // a pending write of the caller
        // Messages from the previous pass are dropped so that the count and the positions below
        // start from zero. The answer has to be queued before the call that asks.
        messages_.clear();
        messages_.answer(respuesta);
        ArticuloSuelto a = ::Articulo(codigo);
        EXPECT_FALSE(a->DescontarCantDisponible(*s_, 1));
        EXPECT_FALSE(tr_->inTransaction());
        // Yes shows the question and then the error; No shows the question alone. In both cases
        // the result is false and the transaction is already rolled back.
        ASSERT_EQ(messages_.messages().size(), respuesta == mb::IdYes ? 2u : 1u);
        const auto &pregunta = messages_.messages()[0];
        EXPECT_EQ(pregunta.message, "Ha habido algún problema validando disponibilidad\n¿Desea ver el mensaje de error?");
        EXPECT_EQ(pregunta.flags, 35);
        EXPECT_EQ(pregunta.caption, framework::applicationTitle());
        EXPECT_TRUE(pregunta.beep);
        EXPECT_EQ(pregunta.seconds, 0);
        if (respuesta == mb::IdYes) {
            const auto &error = messages_.messages()[1];
            EXPECT_EQ(error.flags, 16);
            EXPECT_EQ(error.caption, "Error");
            EXPECT_FALSE(error.message.empty());
        }
        // The other terminal's change to 3 is undone first, so reading 4 afterwards shows that
        // neither its update nor the failed decrement was kept.
        trOtra.rollback();
        EXPECT_EQ(Disponible(codigo), 4);
        EXPECT_EQ(db_->scalar("SELECT COUNT(*) FROM MARCA WHERE MARCA_ = 'PEND'").toInt(), 0);  // rolled back
    }
}

}  // namespace
