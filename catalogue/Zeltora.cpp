/*
 * Maps a kitchen monitor definition to its row and sounds its alert. SetDatos starts from Init,
 * takes the columns and hands the resulting values to Fila; Parametros turns the fields back into
 * SQL values for that call and for both writes, so its names must match the placeholders in the
 * two statements. Avisar picks a beep, a sound file or speech by TIPOAVISO. Beeps fall back to the
 * shared player when the object has none of its own, while sound and speech then do nothing. The
 * monitor collection loads the definitions in code order and searches them by code.
 */
#include "catalogue/Zeltora.h"

#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"

#include <algorithm>
#include <filesystem>

TFont TZeltora::FuenteInicial()
{
    TFont f;
    f.Name = "Arial";
    f.Size = 11;
    f.Color = clWindowText;
    f.Style = 0;
    return f;
}

TZeltora::TZeltora()
{
    NombreTabla = "ZELTORA";
    CamposClave = "CODMON_";
    NombreObjeto = "Zeltora";
    TipoObjeto = "ZELTRA";
    TablaRelacion = "ARTMONITOR";
    HeaderFont = FuenteInicial();
    ContentFont = FuenteInicial();
    Init();
}

TZeltora::TZeltora(TReproductorAvisos &reproductor) : TZeltora()
{
    // Kept as a bare pointer: the player must outlive this object, which never deletes it.
    reproductor_ = &reproductor;
}

TZeltora::~TZeltora() = default;

std::string TZeltora::NombreModo(int modo)
{
    // Both ends are checked before the cast, since a negative mode would turn into a huge index: 3
    // gives the last name, -1 and 4 give empty text.
    if (modo < 0 || modo >= static_cast<int>(NombresModo.size())) return {};
    return NombresModo[static_cast<std::size_t>(modo)];
}

void TZeltora::Init()
{
    MODO = 0;
    TIPOAVISO = AvisoPitidos;
    PATHSONIDOAVISO.clear();
    TEXTOTTSAVISO.clear();
    ULTHORAFINAL = 4;
    HeaderFont = FuenteInicial();
    ContentFont = FuenteInicial();
    SALON_ = 0;
    // ANCHOCOMANDA, MAXTIEMPOPREPARACION and IDXVOICE keep their values.
    TDispositivoSalida::Init();
}

void TZeltora::SetDatos(const db::Query &ds)
{
    // Init first, so that a row without a font name gets the initial font and not the one left by
    // an earlier row.
    Init();
    Codigo = ds.field("CODMON_").asString();
    Nombre = ds.field("DESCMON").asString();
    MODO = static_cast<std::int16_t>(ds.field("MODO").asInteger());
    ANCHOCOMANDA = static_cast<std::int16_t>(ds.field("ANCHOCOMANDA").asInteger());
    TIPOAVISO = static_cast<std::int16_t>(ds.field("TIPOAVISO").asInteger());
    PATHSONIDOAVISO = ds.field("PATHSONIDOAVISO").asString();
    TEXTOTTSAVISO = ds.field("TEXTOTTSAVISO").asString();
    MAXTIEMPOPREPARACION = static_cast<std::int16_t>(ds.field("MAXTIEMPOPREPARACION").asInteger());
    IDXVOICE = static_cast<std::int16_t>(ds.field("IDXVOICE").asInteger());
    ULTHORAFINAL = static_cast<std::int16_t>(ds.field("ULTHORAFINAL").asInteger());
    // A stored 0 or negative number of hours falls back to 4, the same value Init sets.
    if (ULTHORAFINAL < 1) ULTHORAFINAL = 4;

    // A font without a name keeps the initial font, whatever its colour and size say.
    const std::string cabecera = ds.field("HEADERFONTNAME").asString();
    if (!cabecera.empty()) {
        HeaderFont.Name = cabecera;
        HeaderFont.Color = ds.field("HEADERFONTCOLOR").asInteger();
        HeaderFont.Size = ds.field("HEADERFONTSIZE").asInteger();
        HeaderFont.Style = 0;
    }
    const std::string contenido = ds.field("CONTENTFONTNAME").asString();
    if (!contenido.empty()) {
        ContentFont.Name = contenido;
        ContentFont.Color = ds.field("CONTENTFONTCOLOR").asInteger();
        ContentFont.Size = ds.field("CONTENTFONTSIZE").asInteger();
        ContentFont.Style = 0;
    }
    SALON_ = ds.field("SALON_").asInteger();
    // This must follow the field assignments, because Parametros reads the fields: a stored
    // ULTHORAFINAL of 0 reaches Fila as 4, the value the object now holds.
    Fila.Leer(ds, Parametros(), {"CODMON_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// The small integers are widened to int for db::Value, and the font sizes are first cut to 16
// bits. A SALON_ of 0 or less becomes NULL, so 0 and -1 are stored alike.
SqlParams TZeltora::Parametros() const
{
    return {
        {"CODMON_", db::Value(Codigo)},
        {"DESCMON", db::Value(Nombre)},
        {"MODO", db::Value(static_cast<int>(MODO))},
        {"ANCHOCOMANDA", db::Value(static_cast<int>(ANCHOCOMANDA))},
        {"TIPOAVISO", db::Value(static_cast<int>(TIPOAVISO))},
        {"PATHSONIDOAVISO", db::Value(PATHSONIDOAVISO)},
        {"TEXTOTTSAVISO", db::Value(TEXTOTTSAVISO)},
        {"MAXTIEMPOPREPARACION", db::Value(static_cast<int>(MAXTIEMPOPREPARACION))},
        {"IDXVOICE", db::Value(static_cast<int>(IDXVOICE))},
        {"ULTHORAFINAL", db::Value(static_cast<int>(ULTHORAFINAL))},
        {"HEADERFONTNAME", db::Value(HeaderFont.Name)},
        {"HEADERFONTCOLOR", db::Value(static_cast<int>(HeaderFont.Color))},
        {"HEADERFONTSIZE", db::Value(static_cast<int>(static_cast<std::int16_t>(HeaderFont.Size)))},
        {"CONTENTFONTNAME", db::Value(ContentFont.Name)},
        {"CONTENTFONTCOLOR", db::Value(static_cast<int>(ContentFont.Color))},
        {"CONTENTFONTSIZE", db::Value(static_cast<int>(static_cast<std::int16_t>(ContentFont.Size)))},
        {"SALON_", SALON_ > 0 ? db::Value(static_cast<int>(SALON_)) : db::Value()},
    };
}

int TZeltora::Insertar(db::Statement &s)
{
    const int filas = GuardarFilaEntera(
        s,
        {"INSERT INTO ZELTORA (CODMON_, DESCMON, MODO, ANCHOCOMANDA, TIPOAVISO, PATHSONIDOAVISO, TEXTOTTSAVISO, "
         "MAXTIEMPOPREPARACION, IDXVOICE,",
         "ULTHORAFINAL, HEADERFONTNAME, HEADERFONTCOLOR, HEADERFONTSIZE, CONTENTFONTNAME, CONTENTFONTCOLOR, "
         "CONTENTFONTSIZE,SALON_)",
         "VALUES",
         "(:CODMON_, :DESCMON, :MODO, :ANCHOCOMANDA, :TIPOAVISO, :PATHSONIDOAVISO, :TEXTOTTSAVISO, "
         ":MAXTIEMPOPREPARACION, :IDXVOICE,",
         ":ULTHORAFINAL, :HEADERFONTNAME, :HEADERFONTCOLOR, :HEADERFONTSIZE, :CONTENTFONTNAME, :CONTENTFONTCOLOR, "
         ":CONTENTFONTSIZE,:SALON_)"},
        Parametros());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return filas;
}

int TZeltora::Actualizar(db::Statement &s)
{
    const int filas = Fila.Actualizar(
        s, NombreRegistro(),
        {"UPDATE ZELTORA SET DESCMON=:DESCMON, MODO=:MODO, ANCHOCOMANDA=:ANCHOCOMANDA, TIPOAVISO=:TIPOAVISO, "
         "PATHSONIDOAVISO=:PATHSONIDOAVISO, TEXTOTTSAVISO=:TEXTOTTSAVISO, MAXTIEMPOPREPARACION=:MAXTIEMPOPREPARACION, "
         "IDXVOICE=:IDXVOICE,",
         "ULTHORAFINAL=:ULTHORAFINAL, HEADERFONTNAME=:HEADERFONTNAME, HEADERFONTCOLOR=:HEADERFONTCOLOR, "
         "HEADERFONTSIZE=:HEADERFONTSIZE, CONTENTFONTNAME=:CONTENTFONTNAME, CONTENTFONTCOLOR=:CONTENTFONTCOLOR, "
         "CONTENTFONTSIZE=:CONTENTFONTSIZE, SALON_=:SALON_",
         "WHERE CODMON_ = :CODMON_"},
        Parametros());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return filas;
}

// Looks the definition up by name or by code and, when found, takes over the stored code alone;
// the other fields need a separate read. When nothing matches, the object is unchanged. If several
// rows share a name, the first one returned wins.
bool TZeltora::Buscar(db::Query &q, bool porNombre)
{
    if (porNombre)
        framework::SetSql(q, {"SELECT CODMON_ FROM ZELTORA", "WHERE DESCMON = :DESCMON"},
                          {{"DESCMON", db::Value(Nombre)}});
    else
        framework::SetSql(q, {"SELECT CODMON_ FROM ZELTORA", "WHERE CODMON_ = :CODMON_"},
                          {{"CODMON_", db::Value(Codigo)}});
    q.open();
    const bool encontrado = q.recordCount() > 0;
    if (encontrado) {
        q.first();
        Codigo = q.field("CODMON_").asString();
    }
    q.close();
    return encontrado;
}

TZeltora &TZeltora::Assign(const TZeltora &otro)
{
    // Without this test, assigning an object to itself would reach ClearArticulos and lose its
    // articles.
    if (this == &otro) return *this;
    Codigo = otro.Codigo;
    Nombre = otro.Nombre;
    MODO = otro.MODO;
    ANCHOCOMANDA = otro.ANCHOCOMANDA;
    TIPOAVISO = otro.TIPOAVISO;
    PATHSONIDOAVISO = otro.PATHSONIDOAVISO;
    TEXTOTTSAVISO = otro.TEXTOTTSAVISO;
    ULTHORAFINAL = otro.ULTHORAFINAL;
    HeaderFont = otro.HeaderFont;
    ContentFont = otro.ContentFont;
    SALON_ = otro.SALON_;
    ClearArticulos();
    return *this;
}

void TZeltora::Avisar(const std::string &)
{
    // The text argument is dropped: sound and speech get an empty string and so use
    // PATHSONIDOAVISO and TEXTOTTSAVISO, and speech uses voice 0. A TIPOAVISO outside 1 to 3 is
    // silent.
    switch (TIPOAVISO) {
    case AvisoPitidos:
        AvisoPitido();
        break;
    case AvisoFicheroSonido:
        AvisoSonido("");
        break;
    case AvisoTexto:
        AvisoVoz("", 0);
        break;
    default:
        break;
    }
}

void TZeltora::AvisoPitido()
{
    TReproductorAvisos &reproductor = reproductor_ ? *reproductor_ : GetReproductorAvisos();
    reproductor.Pitidos(2500, 250, 3);
}

void TZeltora::AvisoSonido(const std::string &fichero)
{
    if (!reproductor_) return;
    std::string ruta = fichero.empty() ? PATHSONIDOAVISO : fichero;
    // A path stored with quotes around it would not be found as a file, so each double quote is
    // removed, wherever it stands.
    ruta.erase(std::remove(ruta.begin(), ruta.end(), '"'), ruta.end());
    std::error_code ec;
    // The error_code form gives false for a path that cannot be checked and does not throw, so a
    // missing or unreachable file is skipped without a message.
    if (ruta.empty() || !std::filesystem::is_regular_file(ruta, ec)) return;
    try {
        reproductor_->ReproducirSonido(ruta);
    } catch (const std::exception &e) {
        // A std::exception from the player ends here as a message, so the caller carries on;
        // AvisoVoz has no such handler and lets errors through.
        ShowCustomMessage(std::string("Error reproduciendo sonido de aviso:\n\n") + e.what(), "Aviso acústico",
                          mb::IconError, 0, true, false);
    }
}

void TZeltora::AvisoVoz(const std::string &texto, int indiceVoz)
{
    if (!reproductor_) return;
    const std::string &decir = texto.empty() ? TEXTOTTSAVISO : texto;
    if (decir.empty()) return;
    reproductor_->Hablar(decir, indiceVoz);
}

// Reads the whole table without a filter; the order by code is what fixes the positions IndexOf
// returns.
int TConjuntoMonitores::Cargar(db::Query &q)
{
    return LoadRows(q, {"SELECT *", "FROM ZELTORA", "ORDER BY CODMON_ ASC"});
}

int TConjuntoMonitores::IndexOf(const std::string &codigo) const
{
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i]->Codigo == codigo) return static_cast<int>(i);
    return -1;
}
