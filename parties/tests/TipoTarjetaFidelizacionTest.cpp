// Loyalty card types: the type's row and its NULL rules, its rules saved and
// read as a whole, copies, the failures that end a save, and the lookup of
// the points rule of a sale line, by priority.
#include "catalogue/Articulo.h"
#include "catalogue/Marca.h"
#include "catalogue/SubFamilia.h"
#include "testsupport/MasterDbTest.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/TipoTarjetaFidelizacion.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Stores card types and their points rules, reads them back, and looks up the rule that applies to
// a sale line. Rules arrive in two ways: Regla writes rows by SQL, mostly for the lookup, while
// NuevaRegla builds objects in Detalles that a save of the type writes out. The lookup tests share
// tipo_, with code 1 unless a test changes it, and q_, which each lookup leaves closed. The save
// tests use a derived fixture that reads the rows back as text, and the failure tests one more,
// with a transaction of its own to roll back.
class TipoTarjetaFidelizacionTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('A1', 'Café')");
        Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, NOMBRE) VALUES ('S1', 'Bebidas')");
        Exec("INSERT INTO MARCA (MARCA_, MARCA) VALUES ('M1', 'Tostadora')");
        // Only the code is set and no row of the type is stored; the lookup needs nothing more
        // than the code.
        tipo_.FIDE_TT_TIPO_ = 1;
    }
    // A rule of type `tipo`: article, subfamily, brand and bounds as SQL literals.
    void Regla(int tipo, const std::string &art, const std::string &subf, const std::string &marca,
               const std::string &inicio, const std::string &fin, int puntos, double importe = 1.0) {
        // Codes and bounds go in as they stand, so a caller passes "'A1'" with its quotes, or
        // NULL. Points and amount are plain numbers.
        Exec("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_, FIDE_TT_SUBFAMILIA_, "
             "FIDE_TT_MARCA_, FIDE_TT_INICIO, FIDE_TT_FIN, FIDE_TT_PTOS_ACUM, FIDE_TT_IMP_ACUM) VALUES (" +
             std::to_string(tipo) + ", " + art + ", " + subf + ", " + marca + ", " + inicio + ", " + fin + ", " +
             std::to_string(puntos) + ", " + std::to_string(importe) + ")");
    }
    // The points of the rule found for article A1 of S1 and M1 at that moment; -1 for none.
    int Encontrada(db::DateTime momento, const std::string &marca = "M1") {
        // The caller owns the rule it gets. -1 can stand for none because the rules looked up
        // through here have positive points.
        std::unique_ptr<TDetalleTjtaFidelizacion> d = tipo_.GetDetalle(*q_, "A1", "S1", marca, momento);
        EXPECT_FALSE(q_->active());
        return d ? d->FIDE_TT_PTOS_ACUM : -1;
    }

    TTipoTarjetaFidelizacion tipo_;
};

// The single quotes belong to the text, since Regla puts it straight into the SQL.
const std::string kJunio1 = "'2024-06-01 00:00:00'";
const std::string kJunio30 = "'2024-06-30 23:59:59'";
// Functions, not constants: a date-time needs the date helpers initialised.
db::DateTime EnJunio() { return db::DateTime::fromParts(2024, 6, 15, 13); }
// Lies after the June window, so at this moment only the rules without a window can apply.
db::DateTime EnJulio() { return db::DateTime::fromParts(2024, 7, 1, 13); }

// Each rule's points name its priority (1 … 6) in these cases.
TEST_F(TipoTarjetaFidelizacionTest, WindowedArticleRuleBeatsTheArticleRuleWithout) {
    // In June both rules match and the windowed one wins, with its own amount of 2.5. In July only
    // the rule with 4 points is left.
    Regla(1, "'A1'", "NULL", "NULL", kJunio1, kJunio30, 1, 2.5);
    Regla(1, "'A1'", "NULL", "NULL", "NULL", "NULL", 4);
    std::unique_ptr<TDetalleTjtaFidelizacion> d = tipo_.GetDetalle(*q_, "A1", "S1", "M1", EnJunio());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->FIDE_TT_PTOS_ACUM, 1);
    EXPECT_EQ(d->FIDE_TT_IMP_ACUM, 2.5);
    EXPECT_EQ(Encontrada(EnJulio()), 4);
}

TEST_F(TipoTarjetaFidelizacionTest, BrandBeforeSubfamilyInTheWindowAndAfterItWithout) {
    // The rows are stored against their priority, 3 before 2 and 6 before 5, so taking the first
    // stored row would fail. In June all four match and the windowed brand rule wins; in July 5
    // and 6 remain and the subfamily rule wins.
    Regla(1, "NULL", "'S1'", "NULL", kJunio1, kJunio30, 3);
    Regla(1, "NULL", "NULL", "'M1'", kJunio1, kJunio30, 2);
    Regla(1, "NULL", "NULL", "'M1'", "NULL", "NULL", 6);
    Regla(1, "NULL", "'S1'", "NULL", "NULL", "NULL", 5);
    EXPECT_EQ(Encontrada(EnJunio()), 2);
    EXPECT_EQ(Encontrada(EnJulio()), 5);
}

TEST_F(TipoTarjetaFidelizacionTest, AnyWindowedRuleBeatsEveryRuleWithout) {
    // An article rule is the more specific one, yet without a window it ranks 4 and loses to the
    // windowed brand rule, which ranks 2.
    Regla(1, "'A1'", "NULL", "NULL", "NULL", "NULL", 4);
    Regla(1, "NULL", "NULL", "'M1'", kJunio1, kJunio30, 2);
    EXPECT_EQ(Encontrada(EnJunio()), 2);
}

TEST_F(TipoTarjetaFidelizacionTest, WindowBoundsAreInside) {
    Regla(1, "'A1'", "NULL", "NULL", kJunio1, kJunio30, 1);
    // Without a time the moment is midnight, exactly the lower bound.
    EXPECT_EQ(Encontrada(db::DateTime::fromParts(2024, 6, 1)), 1);
    EXPECT_EQ(Encontrada(db::DateTime::fromParts(2024, 6, 30, 23, 59, 59)), 1);
    EXPECT_EQ(Encontrada(db::DateTime::fromParts(2024, 5, 31, 23, 59, 59)), -1);
}

TEST_F(TipoTarjetaFidelizacionTest, RulesThatNeverMatch) {
    Regla(2, "'A1'", "NULL", "NULL", "NULL", "NULL", 4);                // another card type
    // 15 June lies after this start, so the rule is left out because its end is missing. A rule
    // with one bound counts neither as windowed nor as unlimited.
    Regla(1, "'A1'", "NULL", "NULL", "'2024-06-01 08:00:00'", "NULL", 1);  // one bound only
    Regla(1, "'A2'", "NULL", "NULL", "NULL", "NULL", 4);                // another article
    EXPECT_EQ(Encontrada(EnJunio()), -1);
    // An article without a brand passes an empty code, which matches no NULL brand.
    Regla(1, "'A2'", "NULL", "NULL", "NULL", "NULL", 4);
    EXPECT_EQ(Encontrada(EnJunio(), ""), -1);
}

TEST_F(TipoTarjetaFidelizacionTest, EveryCallGivesANewRule) {
    Regla(1, "'A1'", "NULL", "NULL", "NULL", "NULL", 4);
    std::unique_ptr<TDetalleTjtaFidelizacion> a = tipo_.GetDetalle(*q_, "A1", "S1", "M1", EnJunio());
    std::unique_ptr<TDetalleTjtaFidelizacion> b = tipo_.GetDetalle(*q_, "A1", "S1", "M1", EnJunio());
    ASSERT_TRUE(a && b);
    // The two results are separate objects, so a caller may change or free one without touching
    // the other.
    EXPECT_NE(a.get(), b.get());
}

TEST_F(TipoTarjetaFidelizacionTest, TypeAndCardLoadTheEarningColumns) {
    Exec("INSERT INTO FIDE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_PUNTOS_ACUM, FIDE_TT_IMPORTE_ACUM, "
         "FIDE_TT_IMP_MIN_VENTA, FIDE_TT_TODOS_ART) VALUES (3, 2, 5.5, 10, 'N')");
    // One row carries both the card's columns and those of its type, and the card fills its type
    // from the same row.
    q_->sql().add("SELECT 'T-9' AS TFIDE_NUMERO_, 3 AS TFIDE_TIPO_, T.* FROM FIDE_TIPO_TARJETA T");
    q_->open();
    TTarjetaFidelizacion tarjeta;
    tarjeta.SetDatos(*q_);
    const TTipoTarjetaFidelizacion &t = *tarjeta.TFIDE_TIPO_;
    EXPECT_EQ(tarjeta.TFIDE_NUMERO_, "T-9");
    EXPECT_EQ(t.FIDE_TT_TIPO_, 3);
    EXPECT_EQ(t.FIDE_TT_PUNTOS_ACUM, 2);
    EXPECT_EQ(t.FIDE_TT_IMPORTE_ACUM, 5.5);
    EXPECT_EQ(t.FIDE_TT_IMP_MIN_VENTA, 10);
    EXPECT_FALSE(t.FIDE_TT_TODOS_ART);
    q_->close();

    // Only an upper-case "S" sets the all-articles mode.
    for (auto [texto, esperado] : {std::pair{"S", true}, {"s", false}, {"N", false}}) {
        Exec(std::string("UPDATE FIDE_TIPO_TARJETA SET FIDE_TT_TODOS_ART = '") + texto + "'");
        // The SQL stays in the query after a close, so opening it again runs the same select and
        // sees the new flag.
        q_->open();
        TTipoTarjetaFidelizacion tipo;
        // Starts from the opposite value, so the check passes only if the read really assigns the
        // flag.
        tipo.FIDE_TT_TODOS_ART = !esperado;
        tipo.SetDatos(*q_);
        EXPECT_EQ(tipo.FIDE_TT_TODOS_ART, esperado) << texto;
        q_->close();
    }
    tarjeta.Init();
    EXPECT_EQ(tarjeta.TFIDE_TIPO_->FIDE_TT_TIPO_, 0);
    // A reset type covers all articles, although the row just read said N.
    EXPECT_TRUE(tarjeta.TFIDE_TIPO_->FIDE_TT_TODOS_ART);
}

// ---- The type's row --------------------------------------------------

// A rule of `tipo` naming the codes given (empty: none), with a window.
TDetalleTjtaFidelizacion &NuevaRegla(TTipoTarjetaFidelizacion &tipo, const std::string &art,
                                     const std::string &subf, const std::string &marca, int puntos,
                                     db::DateTime inicio = {}, db::DateTime fin = {}) {
    // Builds the rule in memory only; nothing is stored until the type is saved.
    auto r = std::make_unique<TDetalleTjtaFidelizacion>();
    // The link has to be set by hand: a rule without a type is refused when it is inserted.
    r->TipoTarjeta = &tipo;
    // An object is made only for a code that is given. A null pointer is what ends as NULL in the
    // row, meaning that the rule does not name an article.
    if (!art.empty()) {
        r->FIDE_TT_ARTICULO_ = std::make_unique<TArticulo>();
        r->FIDE_TT_ARTICULO_->SetCodigo(art);
    }
    if (!subf.empty()) {
        r->FIDE_TT_SUBFAMILIA_ = std::make_unique<TSubFamilia>();
        r->FIDE_TT_SUBFAMILIA_->SetCodigo(subf);
    }
    if (!marca.empty()) {
        r->FIDE_TT_MARCA_ = std::make_unique<TMarca>();
        r->FIDE_TT_MARCA_->SetCodigo(marca);
    }
    r->SetPtosAcum(puntos);
    // A fixed amount that tests may replace through the returned reference.
    r->SetImpAcum(1.5);
    r->SetInicio(inicio);
    r->SetFin(fin);
    // The type takes ownership. The vector holds pointers, so later additions may move those but
    // not the rules, and the reference returned stays valid while the rule is in the list.
    tipo.Detalles.push_back(std::move(r));
    return *tipo.Detalles.back();
}

// Adds the reading back of stored rows to the lookup fixture, so a save is checked against the
// tables and not against the object that was saved.
class TipoTarjetaGuardadoTest : public TipoTarjetaFidelizacionTest {
protected:
    // The rule rows of a type, as "article/subfamily/brand:points", NULL as "-", in code order.
    std::vector<std::string> Reglas(int tipo) {
        db::Query q(*tr_);
        // Sorting by the finished text gives a fixed order whatever the order of storage. '-'
        // sorts before letters, so "-/S1/M1:2" comes before "A1/-/-:1".
        q.sql().add("SELECT COALESCE(FIDE_TT_ARTICULO_, '-') || '/' || COALESCE(FIDE_TT_SUBFAMILIA_, '-') || '/' || "
                    "COALESCE(FIDE_TT_MARCA_, '-') || ':' || FIDE_TT_PTOS_ACUM FROM FIDE_DETALLE_TIPO_TARJETA "
                    "WHERE FIDE_TT_TIPO_ = " + std::to_string(tipo) + " ORDER BY 1");
        q.open();
        std::vector<std::string> filas;
        for (q.first(); !q.eof(); q.next()) filas.push_back(q.field(0).asString());
        return filas;
    }
    db::Value Columna(const std::string &columna, int tipo = 1) {
        // A column that is NULL and a type that has no row both come back as NULL; the delete test
        // uses the key column to tell that the row is gone.
        return Scalar("SELECT " + columna + " FROM FIDE_TIPO_TARJETA WHERE FIDE_TT_TIPO_ = " + std::to_string(tipo));
    }
};

// Every number of the type is stored NULL at 0 or below and reads back 0.
TEST_F(TipoTarjetaGuardadoTest, NumbersAtZeroOrBelowAreStoredNull) {
    // Names a column with the field behind it. Just one of the two member pointers is set,
    // depending on whether the field is whole or real.
    struct Numero {
        const char *columna;
        int TTipoTarjetaFidelizacion::*entero;
        double TTipoTarjetaFidelizacion::*real;
    };
    using T = TTipoTarjetaFidelizacion;
    const Numero numeros[] = {
        {"FIDE_TT_PUNTOS_ACUM", &T::FIDE_TT_PUNTOS_ACUM, nullptr},
        {"FIDE_TT_IMPORTE_ACUM", nullptr, &T::FIDE_TT_IMPORTE_ACUM},
        {"FIDE_TT_IMP_MIN_VENTA", nullptr, &T::FIDE_TT_IMP_MIN_VENTA},
        {"FIDE_TT_PUNTOS_META", &T::FIDE_TT_PUNTOS_META, nullptr},
        {"FIDE_TT_PUNTOS_DTO", &T::FIDE_TT_PUNTOS_DTO, nullptr},
        {"FIDE_TT_IMP_DTO", nullptr, &T::FIDE_TT_IMP_DTO},
        {"FIDE_TT_EQUIV_PUNTOS", &T::FIDE_TT_EQUIV_PUNTOS, nullptr},
        {"FIDE_TT_EQUIV_IMPORTE", nullptr, &T::FIDE_TT_EQUIV_IMPORTE},
        {"FIDE_TT_EQUIV_COSTE_PTOS", &T::FIDE_TT_EQUIV_COSTE_PTOS, nullptr},
        {"FIDE_TT_EQUIV_COSTE_IMP", nullptr, &T::FIDE_TT_EQUIV_COSTE_IMP},
    };
    int codigo = 10;
    // The three values are saved under codes 11, 12 and 13.
    for (int valor : {0, -5, 7}) {
        TTipoTarjetaFidelizacion tipo;
        tipo.FIDE_TT_TIPO_ = ++codigo;
        for (const Numero &n : numeros) {
            if (n.entero) tipo.*n.entero = valor;
            // Real fields get 7.25 instead of 7, so a value cut to a whole number on its way would
            // show. A quarter is exact in a double.
            if (n.real) tipo.*n.real = valor + (valor > 0 ? 0.25 : 0.0);
        }
        ASSERT_EQ(tipo.Insertar(*s_), 1);
        TTipoTarjetaFidelizacion leido;
        leido.FIDE_TT_TIPO_ = codigo;
        ASSERT_EQ(leido.Consultar(*q_), 1);
        for (const Numero &n : numeros) {
            SCOPED_TRACE(std::string(n.columna) + " = " + std::to_string(valor));
            // Read straight from the table, because the object alone gives 0 both for a stored 0
            // and for NULL.
            EXPECT_EQ(Columna(n.columna, codigo).isNull(), valor <= 0);
            if (n.entero) {
                // A -5 does not survive: it is stored as NULL and comes back as 0.
                EXPECT_EQ(leido.*n.entero, valor > 0 ? valor : 0);
            } else {
                EXPECT_EQ(leido.*n.real, valor > 0 ? valor + 0.25 : 0.0);
            }
        }
    }
    EXPECT_TRUE(messages_.empty());
}

// Texts blank after trimming are stored NULL; others as held, blanks and all.
TEST_F(TipoTarjetaGuardadoTest, BlankTextsAreStoredNullOthersUntrimmed) {
    struct Caso {
        std::string texto;
        bool nulo;
    };
    // Tabs and line ends count as blanks too. "  Oro " shows that the trimming serves only the
    // test for blankness and does not change what is stored.
    const Caso casos[] = {{"", true}, {"   ", true}, {" \t\r\n", true}, {"  Oro ", false}, {"Oro", false}};
    std::string TTipoTarjetaFidelizacion::*textos[] = {&TTipoTarjetaFidelizacion::FIDE_TT_DESCRIPCION,
                                                       &TTipoTarjetaFidelizacion::FIDE_TT_CTA_CONTABLE,
                                                       &TTipoTarjetaFidelizacion::FIDE_TT_OBSERVACIONES};
    // Same order as the member pointers above, since one index walks both lists.
    const char *columnas[] = {"FIDE_TT_DESCRIPCION", "FIDE_TT_CTA_CONTABLE", "FIDE_TT_OBSERVACIONES"};
    int codigo = 20;
    for (const Caso &c : casos) {
        TTipoTarjetaFidelizacion tipo;
        tipo.FIDE_TT_TIPO_ = ++codigo;
        for (auto campo : textos) tipo.*campo = c.texto;
        ASSERT_EQ(tipo.Insertar(*s_), 1);
        TTipoTarjetaFidelizacion leido;
        leido.FIDE_TT_TIPO_ = codigo;
        // A value held beforehand shows that a NULL column empties the text instead of leaving it.
        leido.FIDE_TT_DESCRIPCION = "antes";
        ASSERT_EQ(leido.Consultar(*q_), 1);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(columnas[i]) + " = '" + c.texto + "'");
            db::Value v = Columna(columnas[i], codigo);
            EXPECT_EQ(v.isNull(), c.nulo);
            EXPECT_EQ(leido.*textos[i], c.nulo ? "" : c.texto);
        }
    }
}

// Each flag is stored "S" or "N" and reads true only from an upper-case "S".
TEST_F(TipoTarjetaGuardadoTest, FlagsAreStoredSOrNAndReadTrueOnlyFromS) {
    using T = TTipoTarjetaFidelizacion;
    const std::pair<const char *, bool T::*> marcas[] = {
        {"FIDE_TT_TODOS_ART", &T::FIDE_TT_TODOS_ART},
        {"FIDE_TT_CANJE_DTO", &T::FIDE_TT_CANJE_DTO},
        {"FIDE_TT_CANJE_ART", &T::FIDE_TT_CANJE_ART},
        {"FIDE_TT_SUP_SALDO_CANJE", &T::FIDE_TT_SUP_SALDO_CANJE},
        {"FIDE_TT_TODOS_ART_CANJ", &T::FIDE_TT_TODOS_ART_CANJ},
        {"FIDE_TT_APLI_COSTE_ART", &T::FIDE_TT_APLI_COSTE_ART},
        {"FIDE_TT_SINCRONIZADO", &T::FIDE_TT_SINCRONIZADO},
    };
    for (const auto &[columna, campo] : marcas) {
        SCOPED_TRACE(columna);
        for (bool valor : {true, false}) {
            TTipoTarjetaFidelizacion tipo;
            tipo.FIDE_TT_TIPO_ = 30;
            // All other flags get the opposite value, so a flag written to or read from a
            // neighbour's column is noticed.
            for (const auto &m : marcas) tipo.*m.second = !valor;
            tipo.*campo = valor;
            ASSERT_EQ(tipo.Insertar(*s_), 1);
            EXPECT_EQ(Columna(columna, 30).toString(), valor ? "S" : "N");
            TTipoTarjetaFidelizacion leido;
            leido.FIDE_TT_TIPO_ = 30;
            ASSERT_EQ(leido.Consultar(*q_), 1);
            for (const auto &m : marcas) EXPECT_EQ(leido.*m.second, m.second == campo ? valor : !valor) << m.first;
            // Frees code 30 for the next round, which would otherwise fail on the key.
            ASSERT_EQ(tipo.Eliminar(*s_), 1);
        }
        // Written by SQL because a save stores nothing but S and N.
        for (const char *texto : {"'s'", "NULL", "'X'"}) {
            Exec("INSERT INTO FIDE_TIPO_TARJETA (FIDE_TT_TIPO_, " + std::string(columna) + ") VALUES (31, " +
                 texto + ")");
            TTipoTarjetaFidelizacion leido;
            leido.FIDE_TT_TIPO_ = 31;
            // Starts as true, so the false expected below has to come from the read.
            leido.*campo = true;
            ASSERT_EQ(leido.Consultar(*q_), 1);
            EXPECT_FALSE(leido.*campo) << texto;
            Exec("DELETE FROM FIDE_TIPO_TARJETA WHERE FIDE_TT_TIPO_ = 31");
        }
    }
}

TEST_F(TipoTarjetaGuardadoTest, ConstructionAndInitDifferOnlyInArticleRedemption) {
    TTipoTarjetaFidelizacion nuevo;
    // Otherwise left as constructed, so row 1 shows the constructor's values and row 2 those of
    // Init.
    nuevo.FIDE_TT_TIPO_ = 1;
    EXPECT_TRUE(nuevo.Nuevo);
    ASSERT_EQ(nuevo.Insertar(*s_), 1);
    EXPECT_FALSE(nuevo.Nuevo || nuevo.Modificado || nuevo.Cargado);
    TTipoTarjetaFidelizacion iniciado;
    iniciado.FIDE_TT_DESCRIPCION = "x";
    NuevaRegla(iniciado, "A1", "", "", 1);
    // Makes the object look used, with a text, a rule and a flag, so that Init has something to
    // reset.
    iniciado.SetCargado(true);
    iniciado.Init();
    EXPECT_TRUE(iniciado.Detalles.empty());
    EXPECT_TRUE(iniciado.Nuevo);
    EXPECT_FALSE(iniciado.Cargado);
    iniciado.FIDE_TT_TIPO_ = 2;
    ASSERT_EQ(iniciado.Insertar(*s_), 1);
    for (int codigo : {1, 2}) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(Columna("FIDE_TT_CANJE_ART", codigo).toString(), codigo == 1 ? "S" : "N");
        // Joins six flags into one text, in the order listed. "SSSNSN" means that all articles
        // earn, discount redemption, FIDE_TT_SUP_SALDO_CANJE and FIDE_TT_APLI_COSTE_ART are on,
        // while FIDE_TT_TODOS_ART_CANJ and FIDE_TT_SINCRONIZADO are off.
        EXPECT_EQ(Columna("FIDE_TT_TODOS_ART || FIDE_TT_CANJE_DTO || FIDE_TT_SUP_SALDO_CANJE || "
                          "FIDE_TT_TODOS_ART_CANJ || FIDE_TT_APLI_COSTE_ART || FIDE_TT_SINCRONIZADO",
                          codigo)
                      .toString(),
                  "SSSNSN");
        EXPECT_TRUE(Columna("FIDE_TT_DESCRIPCION", codigo).isNull());
    }
}

// Saving rewrites the type's rule rows from the list; other types keep theirs.
TEST_F(TipoTarjetaGuardadoTest, SavingRewritesTheRulesAsAWhole) {
    // The rule of another type, there to show that rewriting the rules of type 1 stays within type
    // 1.
    Regla(2, "'A1'", "NULL", "NULL", "NULL", "NULL", 9);
    tipo_.FIDE_TT_DESCRIPCION = "Oro";
    NuevaRegla(tipo_, "A1", "", "", 1);
    NuevaRegla(tipo_, "", "S1", "M1", 2);
    ASSERT_EQ(tipo_.Insertar(*s_), 1);
    EXPECT_EQ(Reglas(1), (std::vector<std::string>{"-/S1/M1:2", "A1/-/-:1"}));

    // Removes the article rule from the list only; its row goes with the next save.
    tipo_.Detalles.erase(tipo_.Detalles.begin());
    tipo_.FIDE_TT_DESCRIPCION = "Plata";
    ASSERT_EQ(tipo_.Actualizar(*s_), 1);
    // An update sets Cargado even though this object was never read, while the insert before it
    // leaves the flag off.
    EXPECT_TRUE(tipo_.Cargado);
    EXPECT_EQ(Columna("FIDE_TT_DESCRIPCION").toString(), "Plata");
    EXPECT_EQ(Reglas(1), (std::vector<std::string>{"-/S1/M1:2"}));

    tipo_.ClearDetalles();
    ASSERT_EQ(tipo_.Actualizar(*s_), 1);
    // An empty list is saved as well and means no rules. Saving a type whose rules were not loaded
    // first would therefore delete them.
    EXPECT_TRUE(Reglas(1).empty());
    EXPECT_EQ(Reglas(2), (std::vector<std::string>{"A1/-/-:9"}));
    EXPECT_TRUE(messages_.empty());

    // A type that is not stored updates nothing, and still rewrites its (empty) rules.
    TTipoTarjetaFidelizacion otro;
    otro.FIDE_TT_TIPO_ = 2;
    // The 0 counts the type's row alone, so it does not mean that nothing in the database changed.
    EXPECT_EQ(otro.Actualizar(*s_), 0);
    EXPECT_TRUE(Reglas(2).empty());
}

// Deleting a type leaves its rule rows; a new type of that code replaces them.
TEST_F(TipoTarjetaGuardadoTest, DeletingLeavesTheRulesAndANewInsertReplacesThem) {
    NuevaRegla(tipo_, "A1", "", "", 1);
    ASSERT_EQ(tipo_.Insertar(*s_), 1);
    ASSERT_EQ(tipo_.Eliminar(*s_), 1);
    EXPECT_FALSE(tipo_.Nuevo || tipo_.Modificado || tipo_.Cargado);
    // NULL here stands for no row, as the key of a stored type has a value.
    EXPECT_TRUE(Columna("FIDE_TT_TIPO_").isNull());
    EXPECT_EQ(Reglas(1), (std::vector<std::string>{"A1/-/-:1"}));
    // The list in memory survives the delete too.
    EXPECT_EQ(tipo_.Detalles.size(), 1u);
    // A second delete finds no row and gives 0.
    EXPECT_EQ(tipo_.Eliminar(*s_), 0);

    TTipoTarjetaFidelizacion nuevo;
    nuevo.FIDE_TT_TIPO_ = 1;
    NuevaRegla(nuevo, "", "", "M1", 3);
    ASSERT_EQ(nuevo.Insertar(*s_), 1);
    // Had the insert only added its rule, the old article rule would appear here beside the new
    // one.
    EXPECT_EQ(Reglas(1), (std::vector<std::string>{"-/-/M1:3"}));
}

// Reading gives one rule per row, each pointing back, with objects and names
// only for the codes the row holds; a code without a row reads no name.
TEST_F(TipoTarjetaGuardadoTest, ReadingLoadsTheRulesWithTheirObjectsAndNames) {
    Exec("INSERT INTO FIDE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_DESCRIPCION) VALUES (1, 'Oro')");
    // The points 1, 2 and 3 serve as names for the rules, so the checks below can tell them apart
    // in whatever order they are read.
    Regla(1, "'A1'", "NULL", "'M1'", "NULL", "NULL", 1, 2.5);
    Regla(1, "NULL", "'S1'", "NULL", kJunio1, kJunio30, 2);
    // No article ZZ is stored, which leaves the rule with a code but without a name.
    Regla(1, "'ZZ'", "NULL", "NULL", "NULL", "NULL", 3);
    TTipoTarjetaFidelizacion tipo;
    tipo.FIDE_TT_TIPO_ = 1;
    // Set so that the read has something to clear.
    tipo.SetModificado(true);
    ASSERT_EQ(tipo.Consultar(*q_), 1);
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(tipo.GetDescripcion(), "Oro");
    EXPECT_FALSE(tipo.Nuevo || tipo.Modificado);
    EXPECT_TRUE(tipo.Cargado);
    ASSERT_EQ(tipo.Detalles.size(), 3u);
    for (const auto &r : tipo.Detalles) {
        EXPECT_EQ(r->TipoTarjeta, &tipo);
        SCOPED_TRACE(r->FIDE_TT_PTOS_ACUM);
        // Chosen by points and not by position, because the order of the list is not part of what
        // is checked.
        switch (r->FIDE_TT_PTOS_ACUM) {
        case 1:
            // Stops the test before a null pointer is used in the lines that follow.
            ASSERT_TRUE(r->FIDE_TT_ARTICULO_ && r->FIDE_TT_MARCA_);
            EXPECT_FALSE(r->FIDE_TT_SUBFAMILIA_);
            EXPECT_EQ(r->FIDE_TT_ARTICULO_->ARTICULO_, "A1");
            EXPECT_EQ(r->FIDE_TT_ARTICULO_->NOMBRE, "Café");
            EXPECT_EQ(r->FIDE_TT_MARCA_->MARCA_, "M1");
            EXPECT_EQ(r->FIDE_TT_MARCA_->MARCA, "Tostadora");
            EXPECT_EQ(r->FIDE_TT_IMP_ACUM, 2.5);
            // A window stored as NULL reads back as the default date-time.
            EXPECT_EQ(r->FIDE_TT_INICIO, db::DateTime());
            break;
        case 2:
            ASSERT_TRUE(r->FIDE_TT_SUBFAMILIA_);
            EXPECT_FALSE(r->FIDE_TT_ARTICULO_ || r->FIDE_TT_MARCA_);
            EXPECT_EQ(r->FIDE_TT_SUBFAMILIA_->SUBFAMILIA_, "S1");
            EXPECT_EQ(r->FIDE_TT_SUBFAMILIA_->NOMBRE, "Bebidas");
            EXPECT_EQ(r->FIDE_TT_INICIO, db::DateTime::fromParts(2024, 6, 1));
            EXPECT_EQ(r->FIDE_TT_FIN, db::DateTime::fromParts(2024, 6, 30, 23, 59, 59));
            break;
        case 3:
            ASSERT_TRUE(r->FIDE_TT_ARTICULO_);
            EXPECT_EQ(r->FIDE_TT_ARTICULO_->ARTICULO_, "ZZ");
            // The object still exists and holds its code, so a caller can tell an unknown article
            // from a rule that names none.
            EXPECT_EQ(r->FIDE_TT_ARTICULO_->NOMBRE, "");
            break;
        default:
            ADD_FAILURE() << "unexpected rule";
        }
    }

    // A code with no row keeps what was held.
    tipo.FIDE_TT_TIPO_ = 99;
    EXPECT_EQ(tipo.Consultar(*q_), 0);
    EXPECT_EQ(tipo.Detalles.size(), 3u);
    EXPECT_EQ(tipo.GetDescripcion(), "Oro");
}

// Bounds without a date are stored NULL; a bound's time of day is kept.
TEST_F(TipoTarjetaGuardadoTest, RuleBoundsKeepTheirTimeAndWithoutADateAreNull) {
    const db::DateTime ocho = db::DateTime::fromParts(2024, 6, 1, 8);
    // The whole part counts days and the fraction is the time. 0.5 and the -0.25 below have a
    // whole part of 0, so they hold no date.
    const db::DateTime mediodia(0.5);  // a time of day with no date
    // This rule has a start but no end, while the next one has two bounds that both count as
    // missing.
    NuevaRegla(tipo_, "A1", "S1", "M1", 1, ocho, {});
    NuevaRegla(tipo_, "A2", "", "", 2, mediodia, db::DateTime(-0.25));
    ASSERT_EQ(tipo_.Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT FIDE_TT_INICIO FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_PTOS_ACUM = 1")
                  .toDateTime(),
              ocho);
    // Two ends are NULL, the default one of the first rule and the -0.25 of the second. Only the
    // second rule's start is NULL, hence the 1 below.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_FIN IS NULL").toInt(), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_INICIO IS NULL").toInt(), 1);
    EXPECT_EQ(Reglas(1), (std::vector<std::string>{"A1/S1/M1:1", "A2/-/-:2"}));
    // Points and amount are stored as they are, 0 and negatives included.
    tipo_.ClearDetalles();
    // Replaces the 1.5 that the helper set. The type's own numbers become NULL at 0 or below;
    // those of a rule do not.
    NuevaRegla(tipo_, "A1", "", "", -3).SetImpAcum(0);
    ASSERT_EQ(tipo_.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT FIDE_TT_PTOS_ACUM FROM FIDE_DETALLE_TIPO_TARJETA").toInt(), -3);
    EXPECT_FALSE(Scalar("SELECT FIDE_TT_IMP_ACUM FROM FIDE_DETALLE_TIPO_TARJETA").isNull());
}

// A copy holds rules of its own, which outlive the source and save under the copy's code.
TEST_F(TipoTarjetaGuardadoTest, ACopyHoldsIndependentRules) {
    // Declared outside the block, so the copy is still in use after the source has been destroyed.
    TTipoTarjetaFidelizacion copia;
    {
        TTipoTarjetaFidelizacion origen;
        origen.FIDE_TT_TIPO_ = 1;
        origen.FIDE_TT_DESCRIPCION = "Oro";
        origen.FIDE_TT_PUNTOS_ACUM = 3;
        origen.FIDE_TT_CANJE_ART = false;
        origen.FIDE_TT_EQUIV_COSTE_IMP = 2.5;
        // The name is set in memory only, so the copy can get it from nowhere but the source
        // object.
        NuevaRegla(origen, "A1", "", "", 1).FIDE_TT_ARTICULO_->SetNombre("Café");
        NuevaRegla(origen, "", "S1", "", 2, db::DateTime::fromParts(2024, 6, 1, 8),
                   db::DateTime::fromParts(2024, 6, 2, 20));
        NuevaRegla(origen, "", "", "M1", 3);
        // A rule the copy already holds; Assign has to replace it, which is why 3 rules are
        // expected and not 4.
        NuevaRegla(copia, "OLD", "", "", 9);
        copia.Assign(origen);
        ASSERT_EQ(copia.Detalles.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            // A back pointer left on the source would dangle after the block and give the wrong
            // code on a save.
            EXPECT_EQ(copia.Detalles[i]->TipoTarjeta, &copia);
            EXPECT_NE(copia.Detalles[i].get(), origen.Detalles[i].get());
        }
        // The article, subfamily and brand objects are copied as well, not shared, since each rule
        // owns its own.
        EXPECT_NE(copia.Detalles[0]->FIDE_TT_ARTICULO_.get(), origen.Detalles[0]->FIDE_TT_ARTICULO_.get());
        EXPECT_NE(copia.Detalles[1]->FIDE_TT_SUBFAMILIA_.get(), origen.Detalles[1]->FIDE_TT_SUBFAMILIA_.get());
        EXPECT_NE(copia.Detalles[2]->FIDE_TT_MARCA_.get(), origen.Detalles[2]->FIDE_TT_MARCA_.get());
    }
    EXPECT_EQ(copia.GetDescripcion(), "Oro");
    EXPECT_EQ(copia.FIDE_TT_PUNTOS_ACUM, 3);
    EXPECT_FALSE(copia.FIDE_TT_CANJE_ART);
    EXPECT_EQ(copia.FIDE_TT_EQUIV_COSTE_IMP, 2.5);
    // Read after the source is gone, so this works only if the copy owns the article.
    EXPECT_EQ(copia.Detalles[0]->FIDE_TT_ARTICULO_->NOMBRE, "Café");
    EXPECT_EQ(copia.Detalles[1]->FIDE_TT_FIN, db::DateTime::fromParts(2024, 6, 2, 20));
    EXPECT_FALSE(copia.Detalles[1]->FIDE_TT_ARTICULO_);
    copia.FIDE_TT_TIPO_ = 5;
    ASSERT_EQ(copia.Insertar(*s_), 1);
    EXPECT_EQ(Reglas(5), (std::vector<std::string>{"-/-/M1:3", "-/S1/-:2", "A1/-/-:1"}));
    // The source had code 1; no row under it shows that the copied rules take their code from the
    // copy.
    EXPECT_TRUE(Reglas(1).empty());
}

// ---- Failures that end a save ------------------------------------------

class TipoTarjetaFalloTest : public TipoTarjetaGuardadoTest {
protected:
    // The save runs in a transaction of its own, rolled back as a caller would.
    void SetUp() override {
        TipoTarjetaGuardadoTest::SetUp();
        // A separate transaction can be rolled back in mid-test without losing the rows that the
        // base fixture stored.
        propia_ = std::make_unique<db::Transaction>(db_->db());
        sp_ = std::make_unique<db::Statement>(*propia_);
    }
    void TearDown() override {
        // The statement goes first because it was built on the transaction. The check that follows
        // is needed since a test may already have rolled back.
        sp_.reset();
        if (propia_->inTransaction()) propia_->rollback();
        TipoTarjetaGuardadoTest::TearDown();
    }
    std::unique_ptr<db::Transaction> propia_;
    // Declared after the transaction it uses, so it would also be destroyed before it.
    std::unique_ptr<db::Statement> sp_;
};

TEST_F(TipoTarjetaFalloTest, AFailingRuleEndsTheInsertWithZeroAndOneMessage) {
    tipo_.FIDE_TT_TIPO_ = 40;
    NuevaRegla(tipo_, "A1", "", "", 1);
    // The bad rule stands between two good ones, so the failure comes when a rule has been handled
    // and another is still waiting.
    NuevaRegla(tipo_, "UN-CODIGO-DEMASIADO-LARGO", "", "", 2);
    NuevaRegla(tipo_, "A3", "", "", 3);
    EXPECT_EQ(tipo_.Insertar(*sp_), 0);
    // One message for the whole save, not one for each rule.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().caption, "");
    EXPECT_EQ(messages_.last().flags, mb::Ok);
    EXPECT_NE(messages_.last().message, "");
    EXPECT_TRUE(tipo_.Nuevo);  // flags left as they were
    // The tables are checked after the rollback. They show what remains for a caller who rolls
    // back on a 0, not that Insertar undoes its own writes.
    propia_->rollback();
    EXPECT_TRUE(Columna("FIDE_TT_TIPO_", 40).isNull());
    EXPECT_TRUE(Reglas(40).empty());
}

// The type's own row failing: one message, 0, and its old rule rows untouched.
TEST_F(TipoTarjetaGuardadoTest, AFailingTypeInsertTouchesNoRule) {
    // The type's code is already taken, so the insert fails on its first row.
    Exec("INSERT INTO FIDE_TIPO_TARJETA (FIDE_TT_TIPO_) VALUES (1)");
    Regla(1, "'A1'", "NULL", "NULL", "NULL", "NULL", 4);
    NuevaRegla(tipo_, "A2", "", "", 1);
    EXPECT_EQ(tipo_.Insertar(*s_), 0);  // the key is taken
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().caption, "");
    EXPECT_TRUE(tipo_.Nuevo);
    // The rule of A2 was not stored and the old rule was not deleted, so the rules are rewritten
    // only after the type's row has gone in.
    EXPECT_EQ(Reglas(1), (std::vector<std::string>{"A1/-/-:4"}));
}

// A refused rule refuses the whole save: the type's row and its rules stay
// as they were, and the refusal reaches the caller in Spanish, shown nowhere.
TEST_F(TipoTarjetaFalloTest, AFailingRuleOrUpdateReachesTheCallerWritingNothing) {
    tipo_.FIDE_TT_TIPO_ = 41;
    tipo_.FIDE_TT_DESCRIPCION = "Plata";
    NuevaRegla(tipo_, "A1", "", "", 1);
    // A first save that works gives the later refusal something to preserve: "Plata" and the rule
    // of A1.
    ASSERT_EQ(tipo_.Insertar(*sp_), 1);
    // Has to be still set after the refused save, so the object goes on counting as changed.
    tipo_.SetModificado(true);
    tipo_.FIDE_TT_DESCRIPCION = "Oro";
    NuevaRegla(tipo_, "UN-CODIGO-DEMASIADO-LARGO", "", "", 2);
    try {
        // Unlike Insertar, which shows a message and gives 0, Actualizar lets the error through,
        // so its caller has to handle db::Error.
        tipo_.Actualizar(*sp_);
        FAIL() << "a rule that does not fit was stored";
    } catch (const db::Error &e) {
        // The text names the type by its code and by the description held in memory, "Oro", not by
        // the stored "Plata".
        EXPECT_NE(std::string(e.what()).find("No se ha guardado Tipo tarjeta fidelización 41 «Oro»"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(tipo_.Modificado);
    // The first save has not been committed, so only a query within the same transaction can see
    // it.
    db::Query enLaTransaccion(*propia_);
    // LIST joins the article codes of the rules into one text, so a single row shows the type and
    // its rules together.
    enLaTransaccion.sql().add("SELECT FIDE_TT_DESCRIPCION, (SELECT LIST(FIDE_TT_ARTICULO_) FROM "
                              "FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_TIPO_ = 41) FROM FIDE_TIPO_TARJETA WHERE "
                              "FIDE_TT_TIPO_ = 41");
    enLaTransaccion.open();
    // The old description is back, or was never replaced, even before a rollback; the refused save
    // leaves nothing half done in the transaction.
    EXPECT_EQ(enLaTransaccion.field(0).asString(), "Plata");
    EXPECT_EQ(enLaTransaccion.field(1).asString(), "A1");
    enLaTransaccion.close();

    // Without rules the only thing left to fail is the type's own row, the second way an update
    // can be refused.
    tipo_.ClearDetalles();
    tipo_.FIDE_TT_DESCRIPCION = std::string(200, 'x');  // longer than the column
    EXPECT_THROW(tipo_.Actualizar(*sp_), db::Error);
    EXPECT_TRUE(messages_.empty());
}

// A rule without a type is refused through the message box, not stored.
TEST_F(TipoTarjetaGuardadoTest, ARuleWithoutATypeIsNotStored) {
    // Its TipoTarjeta is still null, so there is no type code to store the rule under.
    TDetalleTjtaFidelizacion regla;
    EXPECT_EQ(regla.Insertar(*s_), 0);
    EXPECT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FIDE_DETALLE_TIPO_TARJETA").toInt(), 0);
}

// ---- The lookup -----------------------------------------------------------

TEST_F(TipoTarjetaFidelizacionTest, TheFoundRuleHoldsItsObjectsNamesAndWindow) {
    // A rule may name all three at once, and the lookup then fills in all three objects with their
    // names.
    Regla(1, "'A1'", "'S1'", "'M1'", kJunio1, kJunio30, 7, 2.5);
    std::unique_ptr<TDetalleTjtaFidelizacion> d = tipo_.GetDetalle(*q_, "A1", "S1", "M1", EnJunio());
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->FIDE_TT_ARTICULO_ && d->FIDE_TT_SUBFAMILIA_ && d->FIDE_TT_MARCA_);
    EXPECT_EQ(d->FIDE_TT_ARTICULO_->ARTICULO_, "A1");
    EXPECT_EQ(d->FIDE_TT_ARTICULO_->NOMBRE, "Café");
    EXPECT_EQ(d->FIDE_TT_SUBFAMILIA_->NOMBRE, "Bebidas");
    EXPECT_EQ(d->FIDE_TT_MARCA_->MARCA, "Tostadora");
    EXPECT_EQ(d->FIDE_TT_INICIO, db::DateTime::fromParts(2024, 6, 1));
    EXPECT_EQ(d->FIDE_TT_FIN, db::DateTime::fromParts(2024, 6, 30, 23, 59, 59));
    // The found rule is not tied to the type that was asked. Code that wants to save it has to set
    // this link first, as a rule without a type is refused.
    EXPECT_EQ(d->TipoTarjeta, nullptr);
}

// A window stored by the rule's own insert, hours included, is found at both
// edges and not a second outside; the type's own list plays no part.
TEST_F(TipoTarjetaFidelizacionTest, AWindowStoredByTheRuleIsFoundAtItsEdges) {
    // The window opens at 8:00 and closes at 20:00 on the same day, so losing the hours would move
    // both edges.
    const db::DateTime inicio = db::DateTime::fromParts(2024, 6, 1, 8);
    const db::DateTime fin = db::DateTime::fromParts(2024, 6, 1, 20);
    NuevaRegla(tipo_, "A1", "", "", 1, inicio, fin);
    ASSERT_EQ(tipo_.Insertar(*s_), 1);
    // Remembers which object the list holds, to compare after the lookups.
    TDetalleTjtaFidelizacion *propia = tipo_.Detalles[0].get();
    EXPECT_EQ(Encontrada(inicio), 1);
    EXPECT_EQ(Encontrada(fin), 1);
    // One second before 8:00 already falls outside, and so does one second after 20:00.
    EXPECT_EQ(Encontrada(inicio.addSeconds(-1)), -1);
    EXPECT_EQ(Encontrada(fin.addSeconds(1)), -1);
    ASSERT_EQ(tipo_.Detalles.size(), 1u);
    // Still the same rule: the lookup reads the table and neither replaces nor refills the list.
    EXPECT_EQ(tipo_.Detalles[0].get(), propia);
    // A name here would mean that a lookup had written into the type's own rule.
    EXPECT_EQ(propia->FIDE_TT_ARTICULO_->NOMBRE, "");
}

// Two rules of one priority: one of them, whole.
TEST_F(TipoTarjetaFidelizacionTest, ATieGivesOneOfTheTiedRules) {
    // Same article and no window, so both rank alike. Points and amount differ in both, which
    // makes a mixture of the two rows visible.
    Regla(1, "'A1'", "NULL", "NULL", "NULL", "NULL", 4, 1.0);
    Regla(1, "'A1'", "NULL", "NULL", "NULL", "NULL", 5, 2.0);
    std::unique_ptr<TDetalleTjtaFidelizacion> d = tipo_.GetDetalle(*q_, "A1", "S1", "M1", EnJunio());
    ASSERT_TRUE(d);
    // Either rule is accepted, so callers cannot count on which of two tied rules they get; 4
    // points with an amount of 2.0 would fail.
    EXPECT_TRUE((d->FIDE_TT_PTOS_ACUM == 4 && d->FIDE_TT_IMP_ACUM == 1.0) ||
                (d->FIDE_TT_PTOS_ACUM == 5 && d->FIDE_TT_IMP_ACUM == 2.0));
}

// One query serves line after line, and other reads in between.
TEST_F(TipoTarjetaFidelizacionTest, OneQueryServesLineAfterLine) {
    Regla(1, "'A1'", "NULL", "NULL", "NULL", "NULL", 4);
    Regla(1, "NULL", "NULL", "'M1'", "NULL", "NULL", 6);
    Regla(2, "'A1'", "NULL", "NULL", "NULL", "NULL", 8);
    EXPECT_EQ(Encontrada(EnJunio()), 4);
    // The same question again, to show that a used query gives the same answer.
    EXPECT_EQ(Encontrada(EnJunio()), 4);
    // Changing the type between calls shows that the code is taken anew for each lookup and not
    // kept from the first.
    tipo_.FIDE_TT_TIPO_ = 2;
    EXPECT_EQ(Encontrada(EnJunio()), 8);
    tipo_.FIDE_TT_TIPO_ = 1;
    // Neither A9 nor S9 has a rule, so the search falls through to the brand rule of M1.
    EXPECT_EQ(tipo_.GetDetalle(*q_, "A9", "S9", "M1", EnJunio())->FIDE_TT_PTOS_ACUM, 6);
    EXPECT_EQ(tipo_.GetDetalle(*q_, "A9", "S9", "M9", EnJunio()), nullptr);
    // Puts a different select through the same query, so the next lookup has to bring its own SQL
    // back.
    tipo_.CargarDetalles(*q_);
    // Type 1 has two rules; the one of type 2 is not loaded.
    EXPECT_EQ(tipo_.Detalles.size(), 2u);
    EXPECT_EQ(Encontrada(EnJunio()), 4);
}

}  // namespace
