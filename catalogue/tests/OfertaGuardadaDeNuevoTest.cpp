// Offers of the three kinds, stored as other terminals of the suite leave
// them (NULL times and weekday texts, NULL flags and amounts, scope rows of
// an old article code, hour ranges with a NULL end or a fraction of a
// second, an offer a sale line used, an offer without scope), read by a fresh
// object and saved unchanged, leave every row as it was; and the offers in
// force for each article are the same before and after.
#include "catalogue/Articulo.h"
#include "catalogue/Marca.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/SubFamilia.h"
#include "testsupport/Instantanea.h"
#include "testsupport/MasterDbTest.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Diferencias;
using testsupport::TomarInstantanea;

class OfertaGuardadaDeNuevoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        for (const char *a : {"('A1', 'Caña', NULL, NULL)", "('A2', 'Tercio', 'M2', NULL)",
                              "('A3', 'Vermut', NULL, 'S3')", "('A4', 'Tapa', NULL, NULL)"})
            Exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MARCA_, SUBFAMILIA_) VALUES ") + a);
        Exec("INSERT INTO MARCA (MARCA_, MARCA) VALUES ('M2', 'Estrella')");
        Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, NOMBRE) VALUES ('S3', 'Aperitivos')");
        const std::string desde = "CURRENT_DATE - 10", hasta = "CURRENT_DATE + 10";

        // 1, discount: no start time, and what another terminal leaves NULL.
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_, CODIGO_PROMOCION, ACUMULA_POR_ART, TEXTO_MAILING, ENVIADA) VALUES "
             "(1, 1, '', NULL, NULL, NULL)");
        Exec("INSERT INTO OFERTA_DTO (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, DTO, PRECIO, SINCRONIZADO, TIPO_, "
             "DIASEMANA) VALUES (1, " + desde + ", NULL, " + hasta + ", '23:59:59', NULL, 2.5, NULL, NULL, '1111111')");
        Exec("INSERT INTO OFERTADETALLE (OFERTA_, TIPO, ARTICULO, TIPO_, APLICADTO, INCOFER) VALUES (1, 'DTO', 'A1', 1, "
             "NULL, NULL)");
        Exec("INSERT INTO OFERTADETALLE (OFERTA_, TIPO, ARTICULO, TIPO_, APLICADTO, INCOFER) VALUES (1, 'DTO', "
             "'VIEJO', 1, 1, 0.5)");
        Exec("INSERT INTO OFERTAHORARIO (OFERTA_, DESDE, HASTA) VALUES (1, NULL, '14:00:00')");
        Exec("INSERT INTO OFERTAHORARIO (OFERTA_, DESDE, HASTA) VALUES (1, '20:00:00.5', '23:30:00')");

        // 2, volume on a brand: no end time.
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_, ACUMULA_POR_ART, ENVIADA) VALUES (2, 3, 'S', 'N')");
        Exec("INSERT INTO OFERTA_VOL (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, VOLVENTAMIN, VOLVENTAMAX, DTO, "
             "PRECIO, SINCRONIZADO, TIPO_, DIASEMANA) VALUES (2, " + desde + ", '00:00:00', " + hasta +
             ", NULL, 3, NULL, 10, NULL, 'S', 3, '1111111')");
        Exec("INSERT INTO OFERTADETALLE (OFERTA_, TIPO, MARCA_, TIPO_) VALUES (2, 'VOL', 'M2', 3)");

        // 3, X-for-Y on a subfamily: no weekdays.
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_, CODIGO_PROMOCION) VALUES (3, 2, 'TRESXDOS')");
        Exec("INSERT INTO OFERTA_XY (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, X, Y, DTO, SINCRONIZADO, TIPO_, "
             "TIPO2X1DTOARTCHECKED, DIASEMANA) VALUES (3, " + desde + ", '08:00:00', " + hasta +
             ", '22:00:00', 3, 2, NULL, 'N', 2, NULL, NULL)");
        Exec("INSERT INTO OFERTADETALLE (OFERTA_, TIPO, SUBFAMILIA, TIPO_, APLICADTO, INCOFER) VALUES (3, 'XY', 'S3', "
             "2, 1, 0.75)");

        // 4, X-for-Y in force all day, two for one on its marked articles
        // (read as 2 and 1 whatever X and Y hold), used by a sale line.
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_, ACUMULA_POR_ART, TEXTO_MAILING, ENVIADA) VALUES (4, 2, 'N', 'Tapas', "
             "'S')");
        Exec("INSERT INTO OFERTA_XY (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, X, Y, DTO, SINCRONIZADO, TIPO_, "
             "TIPO2X1DTOARTCHECKED, DIASEMANA) VALUES (4, " + desde + ", '00:00:00', " + hasta +
             ", '23:59:59', 3, 2, 50, 'S', 2, 1, '1111111')");
        Exec("INSERT INTO OFERTADETALLE (OFERTA_, TIPO, ARTICULO, TIPO_, APLICADTO, INCOFER) VALUES (4, 'XY', 'A4', 2, "
             "1, 0)");
        Exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, NUM_LIN, ARTICULO_, OFERTA_) VALUES (1, 1, 0, 'A4', 4)");

        // 5, volume without scope nor dates, the columns' extremes, a short
        // weekday text.
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (5, 3)");
        Exec("INSERT INTO OFERTA_VOL (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, VOLVENTAMIN, VOLVENTAMAX, DTO, "
             "PRECIO, SINCRONIZADO, TIPO_, DIASEMANA) VALUES (5, NULL, NULL, NULL, NULL, -1.5e300, 1.7e308, 100, "
             "0.000001, NULL, NULL, '10')");
        Exec("INSERT INTO OFERTADETALLE (OFERTA_, TIPO, SUBFAMILIA, ARTICULO, MARCA_, TIPO_, APLICADTO, INCOFER) VALUES "
             "(5, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");

        // 6, discount whose header has no kind.
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (6, NULL)");
        Exec("INSERT INTO OFERTA_DTO (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, DTO, PRECIO, SINCRONIZADO, TIPO_, "
             "DIASEMANA) VALUES (6, '2026-01-01', '10:00:00', '2026-01-31', '12:00:00', 5, 0, 'N', 1, '0000011')");
        Exec("INSERT INTO OFERTADETALLE (OFERTA_, TIPO, ARTICULO, TIPO_) VALUES (6, 'DTO', 'A1', 1)");
    }

    // How many offers in force each article finds now.
    std::vector<int> EnVigor() {
        std::vector<int> n;
        for (const char *codigo : {"A1", "A2", "A3", "A4"}) {
            ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
            a->SetCodigo(codigo);
            EXPECT_EQ(a->Consultar(*q_), 1);
            a->CargarOfertasVigentes(*q_, db::DateTime::now().date().addSeconds(12 * 3600));
            n.push_back(static_cast<int>(a->Ofertas.size()));
        }
        return n;
    }
};

struct Caso {
    const char *nombre;
    int codigo;
    std::function<std::unique_ptr<TOferta>()> nueva;
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

class OfertaGuardadaDeNuevo : public OfertaGuardadaDeNuevoTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(OfertaGuardadaDeNuevo, AFreshObjectReadsItAndSavesItUnchanged) {
    const Caso &c = GetParam();
    const auto antes = TomarInstantanea(*tr_);
    const std::vector<int> enVigor = EnVigor();
    // The NULL times and weekdays are not in force; offer 4 is.
    ASSERT_EQ(enVigor, (std::vector<int>{0, 0, 0, 1}));
    for (int vez = 1; vez <= 2; ++vez) {
        std::unique_ptr<TOferta> o = c.nueva();
        o->SetCodigo(c.codigo);
        ASSERT_GT(o->Consultar(*q_), 0);
        EXPECT_FALSE(o->Nuevo);
        EXPECT_EQ(o->Actualizar(*s_), 1);
        EXPECT_EQ(Diferencias(antes, TomarInstantanea(*tr_)), "") << "save " << vez;
        EXPECT_EQ(EnVigor(), enVigor) << "save " << vez;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ofertas, OfertaGuardadaDeNuevo,
    ::testing::Values(Caso{"DiscountWithoutStartTime", 1, [] { return std::make_unique<TOfertaDto>(); }},
                      Caso{"VolumeWithoutEndTime", 2, [] { return std::make_unique<TOfertaVol>(); }},
                      Caso{"XForYWithoutWeekdays", 3, [] { return std::make_unique<TOfertaXY>(); }},
                      Caso{"XForYUsedByASaleLine", 4, [] { return std::make_unique<TOfertaXY>(); }},
                      Caso{"VolumeWithoutScopeNorDates", 5, [] { return std::make_unique<TOfertaVol>(); }},
                      Caso{"DiscountWhoseHeaderHasNoKind", 6, [] { return std::make_unique<TOfertaDto>(); }}),
    [](const auto &info) { return std::string(info.param.nombre); });

// What the user changes is stored; what stays NULL stays so.
TEST_F(OfertaGuardadaDeNuevoTest, ATimeOrWeekdaySetAfterTheReadIsStored) {
    TOfertaVol o;
    o.SetCodigo(2);
    ASSERT_EQ(o.Consultar(*q_), 1);
    o.HORAFIN = db::DateTime::fromParts(1899, 12, 30, 23, 0, 0);
    EXPECT_EQ(o.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT HORAFIN FROM OFERTA_VOL WHERE OFERTA_ = 2").toString().substr(11, 8), "23:00:00");
    EXPECT_TRUE(Scalar("SELECT VOLVENTAMAX FROM OFERTA_VOL WHERE OFERTA_ = 2").isNull());
    EXPECT_TRUE(Scalar("SELECT PRECIO FROM OFERTA_VOL WHERE OFERTA_ = 2").isNull());
    EXPECT_EQ(EnVigor(), (std::vector<int>{0, 1, 0, 1}));

    // A NULL weekday text reads as every day (the text sets no day), so
    // the user's every day but tomorrow is a change.
    const int hoy = Scalar("SELECT MOD(EXTRACT(WEEKDAY FROM CURRENT_DATE) + 6, 7) FROM RDB$DATABASE").toInt();
    std::string dias = "1111111";
    dias[static_cast<std::size_t>((hoy + 1) % 7)] = '0';
    TOfertaXY xy;
    xy.SetCodigo(3);
    ASSERT_EQ(xy.Consultar(*q_), 1);
    xy.SetDiasSemana(dias);
    EXPECT_EQ(xy.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT DIASEMANA FROM OFERTA_XY WHERE OFERTA_ = 3").toString(), dias);
    EXPECT_TRUE(Scalar("SELECT DTO FROM OFERTA_XY WHERE OFERTA_ = 3").isNull());
    EXPECT_EQ(EnVigor(), (std::vector<int>{0, 1, 1, 1}));
}

}  // namespace
