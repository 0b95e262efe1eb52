// Printers and allergens against the engine.
#include "catalogue/Alergeno.h"
#include "catalogue/Articulo.h"
#include "catalogue/Impresora.h"
#include "testsupport/MasterDbTest.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using ImpresoraTest = MasterDbTest<>;
using AlergenoTest = MasterDbTest<>;

// The name and format texts of a printer with their columns, to fill and
// compare them all (the byte sequences are checked on their own).
const std::vector<std::pair<const char *, std::string TImpresora::*>> kTextos = {
    {"IMPSISTEMA", &TImpresora::IMPSISTEMA},
    {"PUERTOCAJON", &TImpresora::PUERTOCAJON},
    {"FMTTICKET", &TImpresora::FMTTICKET},
    {"FMTTICKETBORRADOR", &TImpresora::FMTTICKETBORRADOR},
    {"FMTTICKETREGALO", &TImpresora::FMTTICKETREGALO},
    {"FMTRESUMENTICKET", &TImpresora::FMTRESUMENTICKET},
    {"FMTVALE", &TImpresora::FMTVALE},
    {"FMTFACTURA", &TImpresora::FMTFACTURA},
    {"FMTMVTOCAJA", &TImpresora::FMTMVTOCAJA},
    {"FMTCOMANDA", &TImpresora::FMTCOMANDA},
    {"FMTCOMANDAENVIOORDEN", &TImpresora::FMTCOMANDAENVIOORDEN},
    {"FMTCOMANDACAMBIOLOC", &TImpresora::FMTCOMANDACAMBIOLOC},
    {"FMTBONOCLIENTE", &TImpresora::FMTBONOCLIENTE},
    {"FMTRESUMENCIERRETURNO", &TImpresora::FMTRESUMENCIERRETURNO},
    {"FMTRESUMENCIERRECAJA", &TImpresora::FMTRESUMENCIERRECAJA},
    {"FMTRESUMENIVA", &TImpresora::FMTRESUMENIVA},
    {"FMTCITA", &TImpresora::FMTCITA},
    {"FMTCECABANK", &TImpresora::FMTCECABANK},
};

// A printer whose every text holds its column name and the given suffix.
void Rellenar(TImpresora &p, const std::string &sufijo) {
    // Each text gets a value of its own through the member pointer: with the suffix "*", FMTVALE
    // holds "FMTVALE*" and FMTCITA holds "FMTCITA*". Since no two columns share a text, a load or
    // save that swaps two of them makes the comparison fail.
    for (const auto &[columna, campo] : kTextos) p.*campo = std::string(columna) + sufijo;
}

// Expects what Rellenar wrote with the same suffix. The checks do not stop at the first mismatch,
// and the column name is printed, so one run lists every wrong column. A text column added to the
// printer is covered only once it is in kTextos.
void ExpectTextos(const TImpresora &p, const std::string &sufijo) {
    for (const auto &[columna, campo] : kTextos) EXPECT_EQ(p.*campo, std::string(columna) + sufijo) << columna;
}

// The defaults are not all empty: the two sequences carry text and COPIASTICKET starts at 1. Code
// that fills a new printer has to overwrite them if it wants none.
TEST(Impresora, ConstructionDefaults) {
    TImpresora p;
    EXPECT_EQ(p.NombreTabla, "IMPRESORA");
    EXPECT_EQ(p.CamposClave, "CODIMPRE_");
    EXPECT_EQ(p.TablaRelacion, "ARTIMPRE");
    EXPECT_EQ(p.NombreObjeto, "Impresora");
    EXPECT_EQ(p.TipoObjeto, "IMPRE");
    EXPECT_EQ(p.LongitudCodigo, 8);
    EXPECT_EQ(p.COPIASTICKET, 1);
    EXPECT_EQ(p.SECUENCIACAJON, "27,112,48,25,255");
    EXPECT_EQ(p.SECUENCIACORTEPAPEL, "29,86,48");
    EXPECT_FALSE(p.ABRIRCAJONCIERRETICKET);
    EXPECT_FALSE(p.CORTARPAPELFINTICKET);
    EXPECT_EQ(p.SALON_, 0);
    EXPECT_EQ(p.FMTTICKET, "");
    EXPECT_TRUE(p.Nuevo);
}

TEST(Impresora, InitKeepsFormatsCopiesAndSequences) {
    TImpresora p;
    // Filling every text lets the test tell the two groups apart after Init: IMPSISTEMA is emptied
    // like the code and the name, while the format keeps its text.
    Rellenar(p, "");
    p.SECUENCIACAJON = "1,2";
    p.Codigo = "BARRA";
    p.Nombre = "Barra";
    p.COPIASTICKET = 3;
    p.ABRIRCAJONCIERRETICKET = true;
    p.SALON_ = 4;
    p.AddArticulo(std::make_unique<TArticulo>());
    // A constructed printer already has Nuevo true, so it is turned off here; the true expected
    // below can then come only from Init.
    p.SetNuevo(false);
    p.Init();
    EXPECT_EQ(p.Codigo, "");
    EXPECT_EQ(p.Nombre, "");
    EXPECT_EQ(p.IMPSISTEMA, "");
    EXPECT_EQ(p.SALON_, 0);
    EXPECT_EQ(p.GetNumArticulos(), 0);
    EXPECT_TRUE(p.Nuevo);
    EXPECT_EQ(p.FMTTICKET, "FMTTICKET");
    // The drawer sequence was changed before Init and keeps "1,2", so Init does not put the
    // constructor's value back. The paper-cut sequence was never touched and still has its
    // default.
    EXPECT_EQ(p.SECUENCIACAJON, "1,2");
    EXPECT_EQ(p.SECUENCIACORTEPAPEL, "29,86,48");
    EXPECT_EQ(p.COPIASTICKET, 3);
    EXPECT_TRUE(p.ABRIRCAJONCIERRETICKET);
}

// Each case takes one row through insert, read, update, second read and delete. A SALON_ of zero
// or less is stored as NULL, and NULL reads back as 0: 0 and -3 both return as 0, while 2 returns
// as 2.
TEST_F(ImpresoraTest, RoundTripWithTheRoomRule) {
    struct Case {
        int salon;
        bool nulo;
    };
    int n = 0;
    for (const Case &c : {Case{0, true}, Case{-3, true}, Case{2, false}}) {
        const std::string code = "IMP" + std::to_string(++n);
        TImpresora p;
        p.Codigo = code;
        p.Nombre = "Cocina " + std::to_string(n);
        Rellenar(p, "");
        p.SECUENCIACAJON = "27,112,48,25,255";  // stored and read exactly as written
        p.SECUENCIACORTEPAPEL = " 29, 86 ,48,";
        p.COPIASTICKET = 2;
        p.ABRIRCAJONCIERRETICKET = true;
        p.SALON_ = c.salon;
        EXPECT_EQ(p.Insertar(*s_), 1);
        EXPECT_FALSE(p.Nuevo);
        // Insertar clears Nuevo but does not set Cargado. That flag turns true with Consultar and
        // stays true through Actualizar, as the checks below show.
        EXPECT_FALSE(p.Cargado);
        const std::string where = " FROM IMPRESORA WHERE CODIMPRE_='" + code + "'";
        EXPECT_EQ(Scalar("SELECT SALON_" + where).isNull(), c.nulo) << c.salon;
        EXPECT_EQ(Scalar("SELECT ABRIRCAJONCIERRETICKET" + where).toInt(), 1);
        EXPECT_EQ(Scalar("SELECT CORTARPAPELFINTICKET" + where).toInt(), 0);

        TImpresora leida;
        leida.Codigo = code;
        // An article is put in before the read to show that Consultar empties the list; without it
        // the count of 0 would prove nothing.
        leida.AddArticulo(std::make_unique<TArticulo>());
        ASSERT_EQ(leida.Consultar(*q_), 1);
        EXPECT_EQ(leida.GetNumArticulos(), 0);
        EXPECT_EQ(leida.GetDescripcion(), "Cocina " + std::to_string(n));
        ExpectTextos(leida, "");
        EXPECT_EQ(leida.SECUENCIACAJON, "27,112,48,25,255");
        EXPECT_EQ(leida.SECUENCIACORTEPAPEL, " 29, 86 ,48,");
        EXPECT_EQ(leida.COPIASTICKET, 2);
        EXPECT_TRUE(leida.ABRIRCAJONCIERRETICKET);
        EXPECT_FALSE(leida.CORTARPAPELFINTICKET);
        EXPECT_EQ(leida.SALON_, c.nulo ? 0 : c.salon);
        EXPECT_TRUE(leida.Cargado);

        // Every setting moves away from its first value, and the two flags trade places, so a
        // column left out of the update, or the two flags mixed up, shows in the second read.
        Rellenar(leida, "*");
        leida.SECUENCIACAJON = "27,112,0,50,250";
        leida.SECUENCIACORTEPAPEL = "";
        leida.Nombre = "Barra";
        leida.COPIASTICKET = 1;
        leida.ABRIRCAJONCIERRETICKET = false;
        leida.CORTARPAPELFINTICKET = true;
        leida.SALON_ = c.nulo ? 5 : 0;  // the room rule the other way round
        EXPECT_EQ(leida.Actualizar(*s_), 1);
        EXPECT_TRUE(leida.Cargado);
        // The stored value crosses the NULL border in both directions: the rows inserted with NULL
        // now hold 5, and the one inserted with 2 now holds NULL.
        EXPECT_EQ(Scalar("SELECT SALON_" + where).isNull(), !c.nulo);

        // A second object does the reading, so the values compared come from the row and not from
        // what the saved object still has in memory.
        TImpresora otra;
        otra.Codigo = code;
        ASSERT_EQ(otra.Consultar(*q_), 1);
        ExpectTextos(otra, "*");
        EXPECT_EQ(otra.SECUENCIACAJON, "27,112,0,50,250");
        EXPECT_EQ(otra.SECUENCIACORTEPAPEL, "");
        EXPECT_EQ(otra.Nombre, "Barra");
        EXPECT_EQ(otra.COPIASTICKET, 1);
        EXPECT_FALSE(otra.ABRIRCAJONCIERRETICKET);
        EXPECT_TRUE(otra.CORTARPAPELFINTICKET);
        EXPECT_EQ(otra.SALON_, c.nulo ? 5 : 0);

        EXPECT_EQ(otra.Eliminar(*s_), 1);
        // The object still carries its code after the delete, so the same lookup can be repeated
        // and must now find no row.
        EXPECT_EQ(otra.Consultar(*q_), 0);
    }
}

TEST_F(ImpresoraTest, AnySmallIntegerFlagButZeroIsTrue) {
    // Plain SQL is used because a bool field is saved as 1 or 0 and could not produce a 2 or a
    // NULL. The 2 must read as true and the NULL as false; columns not named here take the table's
    // values.
    Exec("INSERT INTO IMPRESORA (CODIMPRE_, ABRIRCAJONCIERRETICKET, CORTARPAPELFINTICKET) VALUES ('P', 2, NULL)");
    TImpresora p;
    p.Codigo = "P";
    ASSERT_EQ(p.Consultar(*q_), 1);
    EXPECT_TRUE(p.ABRIRCAJONCIERRETICKET);
    EXPECT_FALSE(p.CORTARPAPELFINTICKET);
    EXPECT_EQ(p.SECUENCIACAJON, "27,112,48,25,255");  // the table's defaults
    EXPECT_EQ(p.COPIASTICKET, 1);
}

// The second argument of Buscar picks the key: true searches by IMPSISTEMA, false by Codigo. A hit
// leaves the found code in Codigo, and a miss leaves Codigo as it was.
TEST_F(ImpresoraTest, FindsByCodeOrBySystemPrinter) {
    Exec("INSERT INTO IMPRESORA (CODIMPRE_, DESCICOM, IMPSISTEMA) VALUES ('COC', 'Cocina', 'EPSON_TM20')");
    // The doubled quote is SQL's way of storing one apostrophe. Searching for that name below
    // checks that Buscar copes with an apostrophe in the value.
    Exec("INSERT INTO IMPRESORA (CODIMPRE_, DESCICOM, IMPSISTEMA) VALUES ('BAR', 'Barra', 'Star TSP''100')");

    TImpresora p;
    p.IMPSISTEMA = "Star TSP'100";
    p.Nombre = "sin tocar";
    EXPECT_TRUE(p.Buscar(*q_, true));
    EXPECT_EQ(p.Codigo, "BAR");
    EXPECT_EQ(p.Nombre, "sin tocar");  // only the code changes

    // The two keys now point at different rows, COC by system printer and BAR by code, so getting
    // BAR shows that the search by code ignores IMPSISTEMA.
    p.IMPSISTEMA = "EPSON_TM20";
    EXPECT_TRUE(p.Buscar(*q_, false));  // by code: still BAR
    EXPECT_EQ(p.Codigo, "BAR");
    p.Codigo = "COC";
    EXPECT_TRUE(p.Buscar(*q_, false));
    EXPECT_EQ(p.Codigo, "COC");

    p.Codigo = "NADA";
    EXPECT_FALSE(p.Buscar(*q_, false));
    EXPECT_EQ(p.Codigo, "NADA");
    p.IMPSISTEMA = "PDF";
    EXPECT_FALSE(p.Buscar(*q_, true));
    EXPECT_EQ(p.Codigo, "NADA");
}

TEST(Impresora, AssignCopiesEverySettingAndDropsTheArticles) {
    TImpresora a, b;
    a.Codigo = "COC";
    a.Nombre = "Cocina";
    Rellenar(a, "!");
    a.SECUENCIACAJON = "1,2";
    a.SECUENCIACORTEPAPEL = "3";
    a.COPIASTICKET = 2;
    a.ABRIRCAJONCIERRETICKET = true;
    a.CORTARPAPELFINTICKET = true;
    a.SALON_ = 3;
    a.AddArticulo(std::make_unique<TArticulo>());
    // Both sides hold an article before the copy. The target ends with none, so its own was
    // dropped and the source's was not taken over, and the source still has its one.
    b.AddArticulo(std::make_unique<TArticulo>());
    EXPECT_EQ(&b.Assign(a), &b);
    EXPECT_EQ(b.Codigo, "COC");
    EXPECT_EQ(b.Nombre, "Cocina");
    ExpectTextos(b, "!");
    EXPECT_EQ(b.SECUENCIACAJON, "1,2");
    EXPECT_EQ(b.SECUENCIACORTEPAPEL, "3");
    EXPECT_EQ(b.COPIASTICKET, 2);
    EXPECT_TRUE(b.ABRIRCAJONCIERRETICKET);
    EXPECT_TRUE(b.CORTARPAPELFINTICKET);
    EXPECT_EQ(b.SALON_, 3);
    EXPECT_EQ(b.GetNumArticulos(), 0);
    EXPECT_EQ(a.GetNumArticulos(), 1);
}

TEST_F(AlergenoTest, ReadCopyAndDelete) {
    Exec("INSERT INTO ALERGENO VALUES ('GLUTEN', 'Gluten', '/img/gluten.png')");
    // The missing image path is stored as NULL on purpose: the last part of the test expects it to
    // read as an empty string.
    Exec("INSERT INTO ALERGENO VALUES ('LACT', 'Lácteos', NULL)");
    TAlergeno a;
    EXPECT_EQ(a.NombreTabla, "ALERGENO");
    EXPECT_EQ(a.TablaRelacion, "ARTALER");
    EXPECT_EQ(a.NombreObjeto, "Alérgeno");
    EXPECT_EQ(a.TipoObjeto, "");
    a.Codigo = "GLUTEN";
    ASSERT_EQ(a.Consultar(*q_), 1);
    EXPECT_EQ(a.GetDescripcion(), "Gluten");
    EXPECT_EQ(a.PATHIMG, "/img/gluten.png");
    EXPECT_FALSE(a.Nuevo);
    EXPECT_EQ(a.GetKeyValue(), db::Value("GLUTEN"));

    // Unlike a printer, an allergen keeps the target's articles on Assign, so the article added
    // here must still be there after the copy.
    TAlergeno copia;
    copia.AddArticulo(std::make_unique<TArticulo>());
    EXPECT_EQ(&copia.Assign(a), &copia);
    EXPECT_EQ(copia.Codigo, "GLUTEN");
    EXPECT_EQ(copia.Nombre, "Gluten");
    EXPECT_EQ(copia.PATHIMG, "/img/gluten.png");
    EXPECT_EQ(copia.GetNumArticulos(), 1);  // its routed articles stay

    copia.Init();  // does nothing
    EXPECT_EQ(copia.Codigo, "GLUTEN");
    EXPECT_EQ(copia.GetNumArticulos(), 1);

    // The program writes no allergen rows.
    copia.Nombre = "Otro";
    // The update aims at a code that exists and the insert at one that is free, so neither 0 can
    // be put down to a missing or a duplicate key. The count and the unchanged description confirm
    // it in the table.
    EXPECT_EQ(copia.Actualizar(*s_), 0);
    copia.Codigo = "SOJA";
    EXPECT_EQ(copia.Insertar(*s_), 0);
    EXPECT_FALSE(copia.Buscar(*q_, false));
    EXPECT_FALSE(copia.Buscar(*q_, true));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ALERGENO").toInt(), 2);
    EXPECT_EQ(Scalar("SELECT DESCALER FROM ALERGENO WHERE CODALER_='GLUTEN'").toString(), "Gluten");

    // Deleting does reach the table, unlike the insert and the update above: the count goes from 2
    // to 1.
    EXPECT_EQ(a.Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ALERGENO").toInt(), 1);
    TAlergeno lact;
    lact.Codigo = "LACT";
    ASSERT_EQ(lact.Consultar(*q_), 1);
    EXPECT_EQ(lact.PATHIMG, "");
    lact.Codigo = "GLUTEN";
    EXPECT_EQ(lact.Consultar(*q_), 0);
}

}  // namespace
