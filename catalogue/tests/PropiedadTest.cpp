// Properties and their values against the engine: flags, values in order,
// dynamic values through an article's breakdown rows, rewriting on update,
// and the property set.
#include "catalogue/Propiedad.h"
#include "testsupport/MasterDbTest.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using PropiedadTest = MasterDbTest<>;

// Image and description are derived from texto, so "XL" gives "Valor XL" and "/img/XL.png", the
// literals the tests compare with. Propiedad is not set here; the caller owns the value until it
// moves it into a property.
std::unique_ptr<TValorPropiedad> Valor(const std::string &texto, int orden, bool combinable = false) {
    auto v = std::make_unique<TValorPropiedad>();
    v->SetValor(texto);
    v->SetDescripcion("Valor " + texto);
    v->ORDEN = static_cast<std::int16_t>(orden);
    v->VALCOMBINABLE = combinable;
    v->VPIMAGEN = "/img/" + texto + ".png";
    return v;
}

std::vector<std::string> Textos(const TPropiedad &p) {
    std::vector<std::string> out;
    for (int i = 0; i < p.GetNumValores(); ++i) out.push_back(p.GetValor(i)->VALOR);
    return out;
}

TEST_F(PropiedadTest, RoundTripWithValues) {
    TPropiedad p;
    p.Init();
    p.SetCodigo("TALLA");
    p.SetNombre("Talla");
    p.SetDescripcion("Talla de la prenda");
    p.IMAGEN = "/img/talla.png";
    p.SetValoresVariables(true);
    p.VALORESUNICOS = true;
    p.CONTADOR_GA = 17;
    p.MASCARA_GA = "T-####";
    p.NUMDIGITCONTADOR = 6;
    // Added in the order 3, 1, 2, so that S, M, XL on reading can come neither from insertion
    // order nor from the alphabet, which would give M, S, XL.
    p.AddValor(Valor("XL", 3, true));
    p.AddValor(Valor("S", 1));
    p.AddValor(Valor("M", 2));
    EXPECT_EQ(p.Insertar(*s_), 1);
    EXPECT_FALSE(p.Nuevo);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VALOR_PROP WHERE PROPIEDAD_='TALLA'").toInt(), 3);
    // Read straight from the columns, so that an error made alike in writing and in reading cannot
    // cancel out. The table holds this one row, hence no WHERE.
    EXPECT_EQ(Scalar("SELECT VALORESVARIABLES FROM PROPIEDAD").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT VALORESNUMERICOS FROM PROPIEDAD").toInt(), 0);

    TPropiedad leida;
    leida.SetCodigo("TALLA");
    ASSERT_EQ(leida.Consultar(*q_), 1);
    EXPECT_EQ(leida.NOMBRE, "Talla");
    EXPECT_EQ(leida.GetDescripcion(), "Talla de la prenda");
    EXPECT_EQ(leida.GetDescripcionAux(), "/img/talla.png");
    EXPECT_TRUE(leida.VALORESVARIABLES);
    EXPECT_TRUE(leida.VALORESUNICOS);
    EXPECT_FALSE(leida.VALORESNUMERICOS);
    EXPECT_FALSE(leida.VALORESDINAMICOS);
    EXPECT_EQ(leida.CONTADOR_GA, 17);
    EXPECT_EQ(leida.MASCARA_GA, "T-####");
    EXPECT_EQ(leida.NUMDIGITCONTADOR, 6);
    EXPECT_TRUE(leida.Cargado);
    EXPECT_FALSE(leida.Nuevo);
    EXPECT_EQ(Textos(leida), (std::vector<std::string>{"S", "M", "XL"}));  // by ORDEN
    const TValorPropiedad &xl = *leida.GetValor(2);
    EXPECT_EQ(xl.DESCRIPCION, "Valor XL");
    EXPECT_EQ(xl.ORDEN, 3);
    EXPECT_TRUE(xl.VALCOMBINABLE);
    EXPECT_FALSE(leida.GetValor(0)->VALCOMBINABLE);
    EXPECT_EQ(xl.VPIMAGEN, "/img/XL.png");
    EXPECT_EQ(xl.Propiedad, &leida);

    // An update rewrites the values: the one dropped disappears from the table.
    leida.SetNombre("Tallas");
    leida.SetValoresVariables(false);
    leida.LimpiarValores();
    leida.AddValor(Valor("S", 1));
    leida.AddValor(Valor("L", 2));
    EXPECT_EQ(leida.Actualizar(*s_), 1);
    EXPECT_TRUE(leida.Cargado);
    TPropiedad otra;
    otra.SetCodigo("TALLA");
    ASSERT_EQ(otra.Consultar(*q_), 1);
    EXPECT_EQ(otra.NOMBRE, "Tallas");
    EXPECT_FALSE(otra.VALORESVARIABLES);
    // M and XL are gone, L is new and S appears once, although its row existed before the update.
    EXPECT_EQ(Textos(otra), (std::vector<std::string>{"S", "L"}));

    EXPECT_EQ(otra.Eliminar(*s_), 1);
    EXPECT_FALSE(otra.Cargado);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PROPIEDAD").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VALOR_PROP").toInt(), 0);  // the values go with it
    EXPECT_EQ(otra.Consultar(*q_), 0);
}

// Each case writes one stored value to all six flag columns and reads them back. 2 and -1 come out
// false, so the reading compares with 1 and does not test for nonzero; NULL counts as false too.
TEST_F(PropiedadTest, AFlagIsTrueOnlyForOne) {
    struct Case {
        const char *stored;
        bool expected;
    };
    for (const Case &c : {Case{"1", true}, Case{"0", false}, Case{"2", false}, Case{"-1", false}, Case{"NULL", false}}) {
        // Every case reuses the code P, so the row of the case before has to go first.
        Exec("DELETE FROM PROPIEDAD");
        // Pasted into the SQL without quotes, so "NULL" becomes a real NULL and "-1" a number.
        const std::string v = c.stored;
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, VALORESVARIABLES, VALORESNUMERICOS, VALORESDINAMICOS, VALORESFECHA, "
             "VALORESFECHACAD, VALORESUNICOS) VALUES ('P', " + v + ", " + v + ", " + v + ", " + v + ", " + v + ", " + v + ")");
        TPropiedad p;
        p.SetCodigo("P");
        ASSERT_EQ(p.Consultar(*q_), 1);
        for (bool flag : {p.VALORESVARIABLES, p.VALORESNUMERICOS, p.VALORESDINAMICOS, p.VALORESFECHA,
                          p.VALORESFECHACAD, p.VALORESUNICOS})
            EXPECT_EQ(flag, c.expected) << c.stored;
    }
}

// COLOR has dynamic values: for an article, only those its breakdowns use.
class PropiedadDinamica : public PropiedadTest {
protected:
    // TALLA is the control: its flag is 0 but it has a breakdown row for S, so a filter applied
    // regardless of the flag would lose M.
    void SetUp() override {
        PropiedadTest::SetUp();
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, VALORESDINAMICOS) VALUES ('COLOR', 'Color', 1)");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, VALORESDINAMICOS) VALUES ('TALLA', 'Talla', 0)");
        // Orders follow the array: ROJO 1, VERDE 2, AZUL 3. The alphabet would put AZUL first, so
        // the tests can tell the two orders apart.
        int orden = 1;
        for (const char *v : {"ROJO", "VERDE", "AZUL"})
            Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, ORDEN) VALUES ('COLOR', '" + std::string(v) + "', " +
                 std::to_string(orden++) + ")");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, ORDEN) VALUES ('TALLA', 'S', 1)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, ORDEN) VALUES ('TALLA', 'M', 2)");
        // Article CAMISA: breakdowns 1 and 2 are blue, 3 is red; another article is green.
        Exec("INSERT INTO DESG_PROP_VAL VALUES ('COLOR', 'AZUL', 1, 'CAMISA')");
        // These inserts name no columns and so depend on the table's column order: property,
        // value, breakdown, article. This second blue row is what makes AZUL come twice for
        // CAMISA.
        Exec("INSERT INTO DESG_PROP_VAL VALUES ('COLOR', 'AZUL', 2, 'CAMISA')");
        Exec("INSERT INTO DESG_PROP_VAL VALUES ('COLOR', 'ROJO', 3, 'CAMISA')");
        Exec("INSERT INTO DESG_PROP_VAL VALUES ('TALLA', 'S', 1, 'CAMISA')");
        Exec("INSERT INTO DESG_PROP_VAL VALUES ('COLOR', 'VERDE', 1, 'PANTALON')");
    }
    // Returns copies of the texts, because p ends with the call. The check is an EXPECT since
    // ASSERT cannot be used in a function that returns a value. It expects 1 even for an article
    // without values: the result tells that the property was found.
    std::vector<std::string> Leer(const char *propiedad, const std::string &articulo) {
        TPropiedad p;
        p.SetCodigo(propiedad);
        EXPECT_EQ(p.ConsultarConValores(*q_, articulo), 1);
        return Textos(p);
    }
};

TEST_F(PropiedadDinamica, ValuesThroughTheArticlesBreakdowns) {
    using V = std::vector<std::string>;
    // ROJO has ORDEN 1 and AZUL 3, so red comes first although its breakdown is number 3; ordering
    // by breakdown would give AZUL, AZUL, ROJO.
    EXPECT_EQ(Leer("COLOR", "CAMISA"), (V{"ROJO", "AZUL", "AZUL"}));  // once per breakdown
    EXPECT_EQ(Leer("COLOR", "PANTALON"), (V{"VERDE"}));
    EXPECT_EQ(Leer("COLOR", "NINGUNO"), (V{}));
    EXPECT_EQ(Leer("COLOR", ""), (V{"ROJO", "VERDE", "AZUL"}));  // no article: every value
    EXPECT_EQ(Leer("TALLA", "CAMISA"), (V{"S", "M"}));           // not dynamic: every value

    TPropiedad p;
    p.SetCodigo("COLOR");
    ASSERT_EQ(p.Consultar(*q_), 1);  // Consultar reads every value
    EXPECT_EQ(Textos(p), (V{"ROJO", "VERDE", "AZUL"}));
    // Loading again replaces the list.
    EXPECT_EQ(p.CargarValores(*q_, "CAMISA"), 3);
    // Three were held before and three were read, ROJO, AZUL and AZUL; appending would give six.
    EXPECT_EQ(p.GetNumValores(), 3);
}

TEST_F(PropiedadDinamica, AValueFromABreakdownRowTakesValor_) {
    // The join condition does not link the two tables: it pairs PANTALON's single breakdown row
    // with TALLA's value M. The one row that results holds VERDE in VALOR_, M in VALOR and 2 in
    // ORDEN.
    q_->sql().add("SELECT DPV.*, VP.VALOR, VP.ORDEN FROM DESG_PROP_VAL DPV JOIN VALOR_PROP VP ON VP.PROPIEDAD_='TALLA' "
                  "AND VP.VALOR='M' WHERE DPV.ARTICULO_='PANTALON'");
    q_->open();
    TValorPropiedad v;
    v.SetDescripcion("antes");
    v.SetDatos(*q_);
    EXPECT_EQ(v.VALOR, "VERDE");  // VALOR_ wins over VALOR
    EXPECT_EQ(v.ORDEN, 2);
    EXPECT_EQ(v.DESCRIPCION, "antes");  // absent columns are skipped
}

TEST_F(PropiedadDinamica, ExistsReadsThePropertyWithoutValues) {
    TPropiedad p;
    p.SetCodigo("COLOR");
    // Existe does more than answer: it fills in the fields of the property, while the three values
    // COLOR has in the table stay unread.
    EXPECT_TRUE(p.Existe(*q_));
    EXPECT_EQ(p.NOMBRE, "Color");
    EXPECT_TRUE(p.VALORESDINAMICOS);
    EXPECT_EQ(p.GetNumValores(), 0);
    p.SetCodigo("NADA");
    EXPECT_FALSE(p.Existe(*q_));

    TPropiedad color;
    color.SetCodigo("COLOR");
    TValorPropiedad v;
    // A value is looked up and written under its property's code, so Propiedad has to be set
    // first. The owner need not have been loaded: color has only its code.
    v.Propiedad = &color;
    v.SetValor("AZUL");
    EXPECT_TRUE(v.Existe(*q_));
    v.SetValor("NEGRO");
    EXPECT_FALSE(v.Existe(*q_));
    EXPECT_EQ(v.Insertar(*s_), 1);
    EXPECT_TRUE(v.Existe(*q_));
}

TEST_F(PropiedadTest, AValueWithoutPropertyWritesNothing) {
    TValorPropiedad v;
    v.SetValor("X");
    // Insertar gives 0 here instead of throwing, so a caller has to look at the result to notice.
    EXPECT_EQ(v.Insertar(*s_), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VALOR_PROP").toInt(), 0);
}

TEST_F(PropiedadTest, TheSetLoadsEveryPropertyByCode) {
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, VALORESDINAMICOS) VALUES ('TALLA', 'Talla', 0)");
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, VALORESDINAMICOS) VALUES ('COLOR', 'Color', 1)");
    Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('COLOR', 'ROJO')");
    TConjuntoPropiedades set;
    // A leftover element: if Cargar appended, the count would be 3.
    set.Add(std::make_unique<TPropiedad>());
    EXPECT_EQ(set.Cargar(*q_), 2);
    ASSERT_EQ(set.GetCount(), 2);  // emptied first
    EXPECT_EQ(set.GetPropiedad(0)->PROPIEDAD_, "COLOR");
    EXPECT_EQ(set.GetPropiedad(1)->NOMBRE, "Talla");
    EXPECT_EQ(set.GetPropiedad(0)->GetNumValores(), 0);  // values are not read
    EXPECT_TRUE(set.HayValoresDinamicos());
    EXPECT_EQ(set.Clear(), 2);
    EXPECT_FALSE(set.HayValoresDinamicos());
}

TEST(ConjuntoPropiedades, IndexOfTrimmedCodesAndDeepCopies) {
    TConjuntoPropiedades set;
    for (const char *code : {"TALLA", " COLOR  ", "SABOR"}) {
        auto p = std::make_unique<TPropiedad>();
        p->SetCodigo(code);
        p->AddValor(Valor(std::string(code) + "1", 1));
        // The set takes ownership and p is null afterwards, so the code and the value are put in
        // before this.
        set.Add(std::move(p));
    }
    set.GetItem(2)->VALORESDINAMICOS = true;

    struct Case {
        const char *code;
        int expected;
    };
    // Blanks and tabs at the ends are ignored, so "  TALLA\t" finds index 0, but case counts:
    // "color" gives -1.
    for (const Case &c : {Case{"COLOR", 1}, Case{"  TALLA\t", 0}, Case{"SABOR ", 2}, Case{"color", -1}, Case{"", -1}}) {
        TPropiedad buscada;
        buscada.SetCodigo(c.code);
        EXPECT_EQ(set.IndexOf(buscada), c.expected) << '"' << c.code << '"';
    }
    TPropiedad a, b;
    a.SetCodigo(" P1");
    b.SetCodigo("P1\r\n");
    EXPECT_FALSE(a != b);
    b.SetCodigo("P2");
    EXPECT_TRUE(a != b);

    TConjuntoPropiedades copia;
    copia.Add(std::make_unique<TPropiedad>());
    copia.Assign(set);
    ASSERT_EQ(copia.GetCount(), 3);
    EXPECT_TRUE(copia.HayValoresDinamicos());
    EXPECT_NE(copia.GetItem(1), set.GetItem(1));
    EXPECT_EQ(copia.GetItem(1)->PROPIEDAD_, " COLOR  ");
    ASSERT_EQ(copia.GetItem(1)->GetNumValores(), 1);
    // The copied value must point at its new owner; pointing at the source's property would leave
    // it dangling once the source set is gone.
    EXPECT_EQ(copia.GetItem(1)->GetValor(0)->Propiedad, copia.GetItem(1));
    EXPECT_EQ(copia.GetItem(1)->GetValor(0)->VPIMAGEN, set.GetItem(1)->GetValor(0)->VPIMAGEN);
}

TEST(ValorPropiedad, CopiesAndComparesTheText) {
    TPropiedad owner;
    auto original = Valor("ROJO", 4, true);
    original->Propiedad = &owner;
    TValorPropiedad copia;
    copia.Assign(*original);
    EXPECT_EQ(copia.VALOR, "ROJO");
    EXPECT_EQ(copia.DESCRIPCION, "Valor ROJO");
    EXPECT_EQ(copia.ORDEN, 4);
    EXPECT_TRUE(copia.VALCOMBINABLE);
    EXPECT_EQ(copia.Propiedad, nullptr);  // references are not copied
    // Extra blanks and another description leave the two equal; the change of case in the text is
    // what makes them differ.
    copia.SetValor(" ROJO ");
    EXPECT_FALSE(copia != *original);
    copia.SetDescripcion("otra");
    EXPECT_FALSE(copia != *original);
    copia.SetValor("rojo");
    EXPECT_TRUE(copia != *original);
}

TEST(Propiedad, InitResetsEveryField) {
    TPropiedad p;
    p.SetCodigo("X");
    p.SetNombre("Y");
    p.VALORESFECHA = true;
    p.VALORESDINAMICOS = true;
    p.CONTADOR_GA = 9;
    p.NUMDIGITCONTADOR = 2;
    p.MASCARA_GA = "##";
    p.AddValor(Valor("A", 1));
    p.SetNuevo(false);
    p.Init();
    EXPECT_EQ(p.PROPIEDAD_, "");
    EXPECT_EQ(p.NOMBRE, "");
    EXPECT_FALSE(p.VALORESFECHA);
    EXPECT_FALSE(p.VALORESDINAMICOS);
    // The counter and its number of digits go back to 1 and 4, not to zero.
    EXPECT_EQ(p.CONTADOR_GA, 1);
    EXPECT_EQ(p.NUMDIGITCONTADOR, 4);
    EXPECT_EQ(p.MASCARA_GA, "");
    EXPECT_EQ(p.GetNumValores(), 0);
    EXPECT_TRUE(p.Nuevo);
    EXPECT_EQ(p.LongitudCodigo, 8);
}

}  // namespace
