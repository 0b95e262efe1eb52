/*
 * Checks a TZeltora definition against a test database and its alerts against recording players.
 * The database tests fill a definition with Completo, write it through a statement and read it
 * back through a query, both on one transaction. The alert tests use two recorders, one installed
 * with SetReproductorAvisos and one handed to the definition, and tell who sounded an alert by
 * whose list grew. A message recorder shows which failures end in a message instead of reaching
 * the caller.
 */
#include "catalogue/Zeltora.h"

#include "testsupport/MessageRecorder.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// Records every alert instead of sounding it.
class ReproductorGrabador : public TReproductorAvisos {
public:
    std::vector<std::string> llamadas;
    bool fallarSonido = false;
    void Pitidos(int hz, int ms, int veces) override {
        llamadas.push_back("pitidos " + std::to_string(hz) + " " + std::to_string(ms) + " " + std::to_string(veces));
    }
    void ReproducirSonido(const std::string &fichero) override {
        if (fallarSonido) throw std::runtime_error("dispositivo ocupado");
        llamadas.push_back("sonido " + fichero);
    }
    void Hablar(const std::string &texto, int voz) override {
        // Voices up to 1 are accepted, negative ones too; from 2 on the call fails, which lets a
        // test follow the exception.
        if (voz > 1) throw std::runtime_error("no existe la voz");
        llamadas.push_back("voz " + texto + " " + std::to_string(voz));
    }
};

class ZeltoraTest : public ::testing::Test {
protected:
    // Declared first because q and st are built from its transaction; members are destroyed in
    // reverse order, so both are gone before the database.
    testsupport::TestDatabase tdb{testsupport::Schema::Business};
    db::Query q{tdb.tr()};
    db::Statement st{tdb.tr()};

    // Gives values other than the initial ones, such as MODO 3 for 0, ANCHOCOMANDA 320 for 270 and
    // ULTHORAFINAL 6 for 4, so that a field not written or not read shows up.
    static void Completo(TZeltora &z) {
        z.Codigo = "COC1";
        z.Nombre = "Cocina caliente";
        z.MODO = 3;
        z.ANCHOCOMANDA = 320;
        z.TIPOAVISO = 3;
        z.PATHSONIDOAVISO = "\"/usr/share/sounds/aviso.wav\"";
        z.TEXTOTTSAVISO = "Nueva comanda";
        z.MAXTIEMPOPREPARACION = 15;
        z.IDXVOICE = 2;
        z.ULTHORAFINAL = 6;
        z.HeaderFont = {"DejaVu Sans", 14, 0x0000FF, 0};
        z.ContentFont = {"DejaVu Serif", 12, 0x00FF00, 0};
        z.SALON_ = 2;
    }
};

TEST_F(ZeltoraTest, ConstructionGivesTheInitialDefinition)
{
    TZeltora z;
    EXPECT_EQ(z.NombreTabla, "ZELTORA");
    EXPECT_EQ(z.CamposClave, "CODMON_");
    EXPECT_EQ(z.NombreObjeto, "Zeltora");
    EXPECT_EQ(z.TipoObjeto, "ZELTRA");
    EXPECT_EQ(z.TablaRelacion, "ARTMONITOR");
    EXPECT_EQ(z.LongitudCodigo, 8);
    EXPECT_EQ(z.MODO, 0);
    EXPECT_EQ(z.TIPOAVISO, 1);
    EXPECT_EQ(z.ULTHORAFINAL, 4);
    EXPECT_EQ(z.ANCHOCOMANDA, 270);
    EXPECT_EQ(z.SALON_, 0);
    EXPECT_EQ(z.HeaderFont, TZeltora::FuenteInicial());
    EXPECT_EQ(z.ContentFont.Name, "Arial");
    EXPECT_EQ(z.ContentFont.Size, 11);
    EXPECT_EQ(z.ContentFont.Color, clWindowText);
    EXPECT_TRUE(z.Nuevo);
    EXPECT_FALSE(z.Cargado);
    EXPECT_FALSE(z.TieneReproductor());
    EXPECT_EQ(TZeltora::NombreModo(0), "Modo Restaurante");
    EXPECT_EQ(TZeltora::NombreModo(3), "Modo Comanda con Orden");
    EXPECT_EQ(TZeltora::NombreModo(4), "");
}

TEST_F(ZeltoraTest, InitKeepsWidthPreparationTimeAndVoice)
{
    TZeltora z;
    Completo(z);
    z.Init();
    EXPECT_EQ(z.Codigo, "");
    EXPECT_EQ(z.MODO, 0);
    EXPECT_EQ(z.TIPOAVISO, 1);
    EXPECT_EQ(z.PATHSONIDOAVISO, "");
    EXPECT_EQ(z.ULTHORAFINAL, 4);
    EXPECT_EQ(z.SALON_, 0);
    EXPECT_EQ(z.HeaderFont, TZeltora::FuenteInicial());
    // Init does not give the same as a new object: the width stays 320 and does not return to 270.
    // Code that reuses an object has to set these three itself.
    EXPECT_EQ(z.ANCHOCOMANDA, 320);
    EXPECT_EQ(z.MAXTIEMPOPREPARACION, 15);
    EXPECT_EQ(z.IDXVOICE, 2);
}

TEST_F(ZeltoraTest, InsertReadUpdateReadDelete)
{
    TZeltora z;
    Completo(z);
    EXPECT_EQ(z.Insertar(st), 1);
    EXPECT_FALSE(z.Nuevo);
    // Inserting clears Nuevo but does not set Cargado; a definition that was read and then updated
    // keeps Cargado true.
    EXPECT_FALSE(z.Cargado);

    TZeltora leido;
    leido.Codigo = "COC1";
    ASSERT_EQ(leido.Consultar(q), 1);
    EXPECT_FALSE(q.active());
    EXPECT_EQ(leido.Nombre, "Cocina caliente");
    EXPECT_EQ(leido.MODO, 3);
    EXPECT_EQ(leido.ANCHOCOMANDA, 320);
    EXPECT_EQ(leido.TIPOAVISO, 3);
    EXPECT_EQ(leido.PATHSONIDOAVISO, "\"/usr/share/sounds/aviso.wav\"");
    EXPECT_EQ(leido.TEXTOTTSAVISO, "Nueva comanda");
    EXPECT_EQ(leido.MAXTIEMPOPREPARACION, 15);
    EXPECT_EQ(leido.IDXVOICE, 2);
    EXPECT_EQ(leido.ULTHORAFINAL, 6);
    EXPECT_EQ(leido.HeaderFont, (TFont{"DejaVu Sans", 14, 0x0000FF, 0}));
    EXPECT_EQ(leido.ContentFont, (TFont{"DejaVu Serif", 12, 0x00FF00, 0}));
    EXPECT_EQ(leido.SALON_, 2);
    EXPECT_TRUE(leido.Cargado);
    EXPECT_FALSE(leido.Nuevo);

    leido.Nombre = "Cocina fría";
    leido.MODO = 1;
    leido.TIPOAVISO = 2;
    leido.HeaderFont.Name = "";  // stored empty: reads back as the initial font
    EXPECT_EQ(leido.Actualizar(st), 1);
    EXPECT_TRUE(leido.Cargado);

    TZeltora otra;
    otra.Codigo = "COC1";
    ASSERT_EQ(otra.Consultar(q), 1);
    EXPECT_EQ(otra.Nombre, "Cocina fría");
    EXPECT_EQ(otra.MODO, 1);
    EXPECT_EQ(otra.TIPOAVISO, 2);
    // Only the name was blanked, yet size 14 and its colour are gone too: the name decides for the
    // whole font. The other font is read on its own.
    EXPECT_EQ(otra.HeaderFont, TZeltora::FuenteInicial());
    EXPECT_EQ(otra.ContentFont.Name, "DejaVu Serif");

    EXPECT_EQ(otra.Eliminar(st), 1);
    TZeltora nada;
    nada.Codigo = "COC1";
    nada.Nombre = "sin tocar";
    EXPECT_EQ(nada.Consultar(q), 0);
    // A read that finds nothing leaves the name alone, so the result must be checked before the
    // fields are used.
    EXPECT_EQ(nada.Nombre, "sin tocar");
}

TEST_F(ZeltoraTest, StoredValuesAreFixedUpOnReading)
{
    struct Case {
        const char *ulthorafinal;
        const char *salon;
        int horas;
        int salonLeido;
    };
    // Hours of zero, below zero or NULL become 4, and positive ones stay, as 1 and 12 do. A NULL
    // room reads as 0, but -1 stays -1: reading does not clamp rooms, while writing turns zero and
    // negative ones into NULL.
    const Case cases[] = {{"0", "0", 4, 0}, {"-3", "NULL", 4, 0}, {"NULL", "5", 4, 5}, {"1", "-1", 1, -1},
                          {"12", "NULL", 12, 0}};
    int n = 0;
    for (const auto &c : cases) {
        const std::string cod = "M" + std::to_string(++n);
        tdb.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, ULTHORAFINAL, SALON_, HEADERFONTNAME, HEADERFONTCOLOR, "
                 "HEADERFONTSIZE, CONTENTFONTNAME, CONTENTFONTCOLOR, CONTENTFONTSIZE) VALUES ('" +
                 cod + "', 'x', " + c.ulthorafinal + ", " + c.salon + ", '', 255, 30, NULL, 255, 30)");
        TZeltora z;
        z.Codigo = cod;
        ASSERT_EQ(z.Consultar(q), 1) << cod;
        EXPECT_EQ(z.ULTHORAFINAL, c.horas) << c.ulthorafinal;
        EXPECT_EQ(z.SALON_, c.salonLeido) << c.salon;
        // An empty or NULL font name keeps the initial fonts whatever colour and size say.
        EXPECT_EQ(z.HeaderFont, TZeltora::FuenteInicial());
        EXPECT_EQ(z.ContentFont, TZeltora::FuenteInicial());
    }
}

TEST_F(ZeltoraTest, RoomZeroOrNegativeIsWrittenAsNull)
{
    for (int salon : {0, -4}) {
        TZeltora z;
        Completo(z);
        z.Codigo = "S" + std::to_string(-salon);
        z.SALON_ = salon;
        ASSERT_EQ(z.Insertar(st), 1);
    }
    // Committed first, so the checks hold whichever transaction scalar reads in.
    tdb.tr().commit();
    EXPECT_TRUE(tdb.scalar("SELECT SALON_ FROM ZELTORA WHERE CODMON_ = 'S0'").isNull());
    EXPECT_TRUE(tdb.scalar("SELECT SALON_ FROM ZELTORA WHERE CODMON_ = 'S4'").isNull());
}

TEST_F(ZeltoraTest, SearchByCodeAndByName)
{
    for (const char *cod : {"B2", "A1"}) {
        TZeltora z;
        Completo(z);
        z.Codigo = cod;
        z.Nombre = "Barra";
        z.Insertar(st);
    }
    TZeltora z;
    z.Nombre = "Barra";
    EXPECT_TRUE(z.Buscar(q, true));
    // Both rows have the name, and which of them is found is left open. A search by name has to
    // fill in the code.
    EXPECT_TRUE(z.Codigo == "A1" || z.Codigo == "B2");
    EXPECT_FALSE(q.active());

    TZeltora porCodigo;
    porCodigo.Codigo = "B2";
    EXPECT_TRUE(porCodigo.Buscar(q, false));
    porCodigo.Codigo = "b2";
    EXPECT_FALSE(porCodigo.Buscar(q, false));
    TZeltora sinNombre;
    sinNombre.Nombre = "Pastelería";
    EXPECT_FALSE(sinNombre.Buscar(q, true));
}

TEST_F(ZeltoraTest, AssignCopiesTheShownFieldsOnly)
{
    ReproductorGrabador grabador;
    // destino has a player and origen has none, so an Assign that copied the player would take it
    // away.
    TZeltora destino(grabador);
    destino.IDXVOICE = 0;
    destino.MAXTIEMPOPREPARACION = 7;
    TZeltora origen;
    Completo(origen);
    destino.Assign(origen);
    EXPECT_EQ(destino.Codigo, "COC1");
    EXPECT_EQ(destino.Nombre, "Cocina caliente");
    EXPECT_EQ(destino.MODO, 3);
    EXPECT_EQ(destino.ANCHOCOMANDA, 320);
    EXPECT_EQ(destino.TIPOAVISO, 3);
    EXPECT_EQ(destino.PATHSONIDOAVISO, origen.PATHSONIDOAVISO);
    EXPECT_EQ(destino.TEXTOTTSAVISO, "Nueva comanda");
    EXPECT_EQ(destino.ULTHORAFINAL, 6);
    EXPECT_EQ(destino.HeaderFont, origen.HeaderFont);
    EXPECT_EQ(destino.ContentFont, origen.ContentFont);
    EXPECT_EQ(destino.SALON_, 2);
    // The target keeps its 0 and 7, not the source's 2 and 15. Init leaves the same two alone, but
    // the width, which Init also keeps, is copied here.
    EXPECT_EQ(destino.IDXVOICE, 0);
    EXPECT_EQ(destino.MAXTIEMPOPREPARACION, 7);
    EXPECT_TRUE(destino.TieneReproductor());
}

TEST_F(ZeltoraTest, TheCollectionLoadsEveryDefinitionOnceInCodeOrder)
{
    TConjuntoMonitores monitores;
    EXPECT_EQ(monitores.Cargar(q), 0);
    EXPECT_EQ(monitores.GetCount(), 0);
    for (const char *cod : {"PASTEL", "BARRA", "COCINA"}) {
        TZeltora z;
        Completo(z);
        z.Codigo = cod;
        z.Insertar(st);
    }
    EXPECT_EQ(monitores.Cargar(q), 3);
    // Loaded a second time on purpose: without emptying the collection first, the count would be
    // 6.
    EXPECT_EQ(monitores.Cargar(q), 3);
    ASSERT_EQ(monitores.GetCount(), 3);
    EXPECT_FALSE(q.active());
    EXPECT_EQ(monitores.GetItem(0)->Codigo, "BARRA");
    EXPECT_EQ(monitores.GetItem(2)->Codigo, "PASTEL");
    EXPECT_EQ(monitores.GetItem(1)->ULTHORAFINAL, 6);
    EXPECT_FALSE(monitores.GetItem(1)->TieneReproductor());
    EXPECT_EQ(monitores.IndexOf("COCINA"), 1);
    EXPECT_EQ(monitores.IndexOf("cocina"), -1);
    EXPECT_EQ(monitores.IndexOf(""), -1);
    EXPECT_EQ(monitores.Clear(), 3);
    EXPECT_EQ(monitores.GetCount(), 0);
}

class AvisosTest : public ::testing::Test {
protected:
    ReproductorGrabador instalado, propio;
    // The initializer installs the recorder before the test body runs and keeps the player it
    // replaced. instalado is declared above it, so it exists by then.
    TReproductorAvisos *previo = SetReproductorAvisos(&instalado);
    testsupport::TempDir dir;
    testsupport::MessageRecorder mensajes;
    // The installed pointer outlives the fixture; without this it would point at a destroyed
    // recorder.
    void TearDown() override { SetReproductorAvisos(previo); }
};

TEST_F(AvisosTest, TheAlertFollowsTheAlertKind)
{
    const std::string wav = dir.file("campana.wav");
    // The temporary stream closes at the end of the statement, so the file is there before the
    // alert looks for it. A missing file would play nothing.
    std::ofstream(wav) << "RIFF";
    struct Case {
        int tipo;
        bool conReproductor;
        std::vector<std::string> propias, instaladas;
    };
    // Beeps fall back on the installed player when the definition has none. Sound and voice do
    // not: without a player of its own, kinds 2 and 3 stay silent even with one installed. The
    // kinds tried outside 1 to 3 do nothing.
    const std::vector<Case> cases = {
        {1, true, {"pitidos 2500 250 3"}, {}},
        {1, false, {}, {"pitidos 2500 250 3"}},
        {2, true, {"sonido " + wav}, {}},
        {2, false, {}, {}},
        {3, true, {"voz Comanda nueva 0"}, {}},
        {3, false, {}, {}},
        {0, true, {}, {}},
        {4, true, {}, {}},
        {-1, true, {}, {}},
    };
    for (const auto &c : cases) {
        instalado.llamadas.clear();
        propio.llamadas.clear();
        std::unique_ptr<TZeltora> z = c.conReproductor ? std::make_unique<TZeltora>(propio) : std::make_unique<TZeltora>();
        z->TIPOAVISO = static_cast<std::int16_t>(c.tipo);
        // The player gets the path without these quotes, as the expected calls show.
        z->PATHSONIDOAVISO = "\"" + wav + "\"";
        z->TEXTOTTSAVISO = "Comanda nueva";
        z->IDXVOICE = 5;  // stored only: the alert speaks with voice 0
        // The argument reaches no alert: kind 3 speaks TEXTOTTSAVISO.
        z->Avisar("texto sin uso");
        EXPECT_EQ(propio.llamadas, c.propias) << "TIPOAVISO " << c.tipo << " own player " << c.conReproductor;
        EXPECT_EQ(instalado.llamadas, c.instaladas) << "TIPOAVISO " << c.tipo << " own player " << c.conReproductor;
    }
    EXPECT_TRUE(mensajes.empty());
}

TEST_F(AvisosTest, SoundFileRules)
{
    const std::string wav = dir.file("aviso sonoro.wav");
    std::ofstream(wav) << "RIFF";
    TZeltora z(propio);
    z.PATHSONIDOAVISO = wav;
    z.AvisoSonido(dir.file("otro.wav"));  // missing: nothing, no message
    z.AvisoSonido("");                    // the definition's own file
    z.AvisoSonido("\"" + wav + "\"");     // quotes around a path with blanks
    z.PATHSONIDOAVISO = "";
    z.AvisoSonido("");
    EXPECT_EQ(propio.llamadas, (std::vector<std::string>{"sonido " + wav, "sonido " + wav}));
    EXPECT_TRUE(mensajes.empty());

    // A failure of the player ends in a message here and does not reach the caller, unlike one in
    // AvisoVoz.
    propio.fallarSonido = true;
    z.AvisoSonido(wav);
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().message, "Error reproduciendo sonido de aviso:\n\ndispositivo ocupado");
    EXPECT_EQ(mensajes.last().caption, "Aviso acústico");
    EXPECT_EQ(mensajes.last().flags, 16);
    EXPECT_TRUE(mensajes.last().beep);
    EXPECT_FALSE(mensajes.last().busy);
    EXPECT_EQ(mensajes.last().seconds, 0);
}

TEST_F(AvisosTest, SpeechRules)
{
    TZeltora z(propio);
    z.AvisoVoz("", 0);  // no text anywhere: nothing
    z.TEXTOTTSAVISO = "Marchando";
    // An empty argument falls back on TEXTOTTSAVISO; a given text wins over it. The voice number
    // is passed on unchanged, -1 included.
    z.AvisoVoz("", 1);
    z.AvisoVoz("Mesa cuatro", -1);
    EXPECT_EQ(propio.llamadas, (std::vector<std::string>{"voz Marchando 1", "voz Mesa cuatro -1"}));
    // A voice that cannot be chosen reaches the caller.
    EXPECT_THROW(z.AvisoVoz("", 2), std::runtime_error);
}

}  // namespace
