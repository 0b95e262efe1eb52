/*
 * Keeps one bar or table place as an object and moves it to and from its row in LOCALIZADOR.
 * Consultar selects the row joined with its room and picture under the column names that SetDatos
 * reads, and SetDatos also hands the row to Fila, through which Actualizar later writes. Insertar
 * and Actualizar share the values built by Parametros and add the position and the room
 * themselves. The loaded, new and modified flags are set last in the load and in each write, so an
 * exception before that leaves them as they were.
 */
#include "tickets/Localizador.h"

#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/StrUtils.h"
#include "tickets/ConjuntoDocsVenta.h"

#include <algorithm>
#include <exception>
#include <set>

TLocalizador::TLocalizador() : Documentos(std::make_unique<TConjuntoDocsVenta>()) {
    NombreObjeto = "Localizador";
    TipoObjeto = "LOCAL";
    NombreTabla = "LOCALIZADOR";
    CamposClave = "LOCALIZADOR_";
    // Same length as the codes GetPrimerCodigoLibre builds: one letter and two digits.
    LongitudCodigo = 3;
}

// Defined here, where ConjuntoDocsVenta.h is included, because destroying the owned Documentos
// needs the complete type.
TLocalizador::~TLocalizador() = default;

// Returns the object to a blank, new state but leaves LOCALIZADOR_ and TIPO alone, so a code or
// type set beforehand survives. The room link is dropped too: until Salon is set again, SetDatos
// skips the room columns and both writes send a NULL room.
void TLocalizador::Init() {
    TARIFA = "1";
    NCOMENSALES = 0;
    LOCVISIBLE = true;
    LOCANGLE = 0;
    DESCLOC.clear();
    PIXELS_LEFT = PIXELS_TOP = PIXELS_WIDTH = PIXELS_HEIGHT = 0;
    Documentos->Clear();
    Font = TFont();
    Imagen.Clear();
    CODIMAGEN_ = 0;
    Salon = nullptr;
    Fila.Olvidar();
    SetCargado(false);
    SetNuevo(true);
    SetModificado(false);
}

// A negative stored style means there is none to save, and it goes to the column as NULL rather
// than as a number.
db::Value TLocalizador::EstiloAColumna(const TFont &font) {
    const int estilo = StoredFontStyle(font);
    return estilo < 0 ? db::Value() : db::Value(estilo);
}

std::uint8_t TLocalizador::ColumnaAEstilo(int value) { return FontStyleFromStored(value); }

// Under rule 1 the base class chooses the code. Otherwise the result is the lowest unused number
// after the letter for TIPO: with B01, B02 and B04 taken, a BARRA gets B03. An empty string means
// that the type has no letter or that all 99 numbers are used.
db::Value TLocalizador::GetPrimerCodigoLibre(db::Query &q) {
    if (ReglaCodigo == 1) return TObjetoGestion::GetPrimerCodigoLibre(q);
    std::string letra;
    if (TIPO == "BARRA")
        letra = "B";
    else if (TIPO == "MESA")
        letra = "M";
    if (letra.empty()) {
        q.close();
        return db::Value(std::string());
    }
    // The length and digit conditions keep out codes that merely share the letter, such as BAR,
    // which could never clash with a candidate.
    framework::SetSql(q,
                      {"SELECT LOCALIZADOR_", "FROM LOCALIZADOR",
                       "WHERE LOCALIZADOR_ LIKE :CODPREFIXLIKE AND STRLEN(LOCALIZADOR_)=3 AND "
                       "SUBSTR(LOCALIZADOR_,2,2) SIMILAR TO '[0-9]*'",
                       "ORDER BY LOCALIZADOR_ ASC"},
                      {{"CODPREFIXLIKE", letra + "%"}});
    q.open();
    std::set<std::string> tomados;
    for (q.first(); !q.eof(); q.next()) tomados.insert(Trim(q.field("LOCALIZADOR_").asString()));
    q.close();
    // Places held by the room in memory may not be in the table yet, so their codes count as taken
    // as well; otherwise two new places could be offered the same one.
    if (Salon)
        for (const TLocalizador *l : Salon->Localizadores)
            if (l) tomados.insert(l->LOCALIZADOR_);
    // Codes are the letter and two digits: past 99 nothing fits the key.
    for (int n = 1; n <= 99; ++n) {
        // Padding keeps the key at three characters: M and 7 give M07.
        std::string candidato = letra + PadZeros(std::to_string(n), 2);
        if (!tomados.count(candidato)) return db::Value(candidato);
    }
    return db::Value(std::string());
}

void TLocalizador::SetDatos(const db::Query &ds) {
    LOCALIZADOR_ = ds.field("localizador_").asString();
    // Optional column: a query without it leaves CODIMAGEN_ as it was.
    if (ds.hasField("IMAGENLOC")) CODIMAGEN_ = ds.field("IMAGENLOC").asInteger();
    TIPO = ds.field("tipo").asString();
    DESCLOC = ds.field("DESCLOC").asString();
    TARIFA = ds.field("tarifa").asString();
    NCOMENSALES = ds.field("ncomensales").asInteger();
    PIXELS_LEFT = ds.field("pixels_left").asInteger();
    PIXELS_TOP = ds.field("pixels_top").asInteger();
    PIXELS_WIDTH = ds.field("PIXELS_WIDTH").asInteger();
    PIXELS_HEIGHT = ds.field("PIXELS_HEIGHT").asInteger();
    Font.Name = ds.field("font_name").asString();
    Font.Color = ds.field("font_color").asInteger();
    Font.Size = ds.field("font_size").asInteger();
    Font.Style = ColumnaAEstilo(ds.field("font_style").asInteger());
    LOCVISIBLE = ds.field("LOCVISIBLE").asInteger() != 0;
    LOCANGLE = static_cast<std::int16_t>(ds.field("LOCANGLE").asInteger());
    if (ds.hasField("imagen")) {
        db::Field imagen = ds.field("imagen");
        if (!imagen.isNull()) {
            // A picture that cannot be decoded is reported and the load goes on, so the rest of
            // the place stays usable.
            try {
                Imagen = LoadPictureFromBytes(imagen.asBlob());
            } catch (const std::exception &e) {
                ShowCustomMessage(e.what(), "Error cargando imagen localizador", mb::IconError);
            }
        }
    }
    // Room data is copied only into a room already attached; none is created here.
    if (Salon) {
        Salon->SALON_ = ds.field("salon").asInteger();
        Salon->NOMBRE = ds.field("NOMBRESALON").asString();
        Salon->CODIMAGEN_ = ds.field("IMAGENSALON").asInteger();
    }
    // Must follow the assignments above, room included, because ParametrosActualizacion reads the
    // current fields. The pairs link parameter names to the differing column names of the query,
    // such as WIDTH to PIXELS_WIDTH.
    Fila.Leer(ds, ParametrosActualizacion(), {"LOCALIZADOR_"},
              {{"CODIMAGEN_", "IMAGENLOC"}, {"WIDTH", "PIXELS_WIDTH"}, {"HEIGHT", "PIXELS_HEIGHT"}});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

bool TLocalizador::Existe(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM LOCALIZADOR WHERE localizador_ = :localizador_"},
                      {{"localizador_", LOCALIZADOR_}});
    q.open();
    bool found = q.recordCount() > 0;
    q.close();
    return found;
}

// The outer joins still return a place that has no room or no picture. Both L and S have a
// CODIMAGEN_, hence the aliases IMAGENLOC and IMAGENSALON.
int TLocalizador::Consultar(db::Query &q) {
    return RunRead(q,
                   {"SELECT L.LOCALIZADOR_, L.CODIMAGEN_ AS IMAGENLOC, L.TIPO, L.SALON, L.TARIFA,\tL.NCOMENSALES, "
                    "L.PIXELS_LEFT, L.PIXELS_TOP, L.PIXELS_WIDTH, L.PIXELS_HEIGHT, ",
                    "L.DESCLOC, L.FONT_NAME, L.FONT_COLOR, L.FONT_SIZE, L.FONT_STYLE, L.LOCVISIBLE, L.LOCANGLE, "
                    "S.NOMBRE AS NOMBRESALON, S.CODIMAGEN_ AS IMAGENSALON, i.imagen",
                    "FROM LOCALIZADOR L LEFT OUTER JOIN SALON S ON L.SALON=S.SALON_",
                    "LEFT OUTER JOIN IMAGENES_SALON I ON I.CODIMAGEN_=L.CODIMAGEN_",
                    "WHERE L.LOCALIZADOR_ = :LOCALIZADOR_"},
                   {{"LOCALIZADOR_", LOCALIZADOR_}});
}

// Holds only the values whose parameter names are the same in the INSERT and the UPDATE; position
// is named differently in each, so the callers add it.
SqlParams TLocalizador::Parametros() const {
    return {{"localizador_", LOCALIZADOR_},
            {"CODIMAGEN_", CODIMAGEN_},
            {"tipo", TIPO},
            {"DESCLOC", DESCLOC},
            {"tarifa", TARIFA},
            {"ncomensales", NCOMENSALES},
            {"width", PIXELS_WIDTH},
            {"height", PIXELS_HEIGHT},
            {"font_name", Font.Name},
            {"font_color", Font.Color},
            {"font_size", Font.Size},
            {"font_style", EstiloAColumna(Font)},
            {"LOCVISIBLE", LOCVISIBLE ? 1 : 0},
            {"LOCANGLE", static_cast<int>(LOCANGLE)}};
}

// Used both when the row is read and when it is updated, so the two lists have the same names and
// conversions. A room id of 0 or less becomes NULL.
SqlParams TLocalizador::ParametrosActualizacion() const {
    SqlParams params = Parametros();
    params.emplace_back("pixels_left", PIXELS_LEFT);
    params.emplace_back("pixels_top", PIXELS_TOP);
    params.emplace_back("salon", Salon && Salon->SALON_ > 0 ? db::Value(Salon->SALON_) : db::Value());
    return params;
}

int TLocalizador::Insertar(db::Statement &s) {
    SqlParams params = Parametros();
    params.emplace_back("salon", Salon ? db::Value(Salon->SALON_) : db::Value());
    params.emplace_back("left", PIXELS_LEFT);
    params.emplace_back("top", PIXELS_TOP);
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO LOCALIZADOR (localizador_, CODIMAGEN_, tipo, DESCLOC, salon, tarifa, ncomensales, "
         "pixels_left, pixels_top, pixels_width, pixels_height, font_name, font_color, font_size, "
         "font_style,LOCVISIBLE,LOCANGLE) ",
         "VALUES (UPPER(:localizador_), :CODIMAGEN_, :tipo, :DESCLOC, :salon, :tarifa, :ncomensales, "
         ":left, :top, :width, :height, :font_name, :font_color, :font_size, "
         ":font_style,:LOCVISIBLE,:LOCANGLE)"},
        params);
    // Whatever row was read before is not the one just inserted, so it must not serve a later
    // update.
    Fila.Olvidar();
    // The row is keyed by the upper-case code: keep the object on it.
    LOCALIZADOR_ = UpperCase(LOCALIZADOR_);
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// The code appears only in the WHERE, so this cannot rename a place. The flags change whatever the
// row count, even 0; callers must check the result.
int TLocalizador::Actualizar(db::Statement &s) {
    // Nothing here links a room to a place read: its room is the one it was
    // read with (given back with the row), which the kitchen board shows its
    // orders by.
    const int rows = Fila.Actualizar(s, NombreRegistro(),
                        {"UPDATE LOCALIZADOR SET tipo = :tipo, CODIMAGEN_=:CODIMAGEN_, DESCLOC=:DESCLOC, salon = :salon, "
                         "tarifa = :tarifa, ncomensales = :ncomensales, pixels_left = :pixels_left, pixels_top = "
                         ":pixels_top, pixels_width=:width, pixels_height=:height, font_name=:font_name, "
                         "font_color=:font_color, font_size=:font_size, font_style=:font_style,LOCVISIBLE=:LOCVISIBLE,"
                         "LOCANGLE=:LOCANGLE WHERE localizador_ = :localizador_"},
                        ParametrosActualizacion());
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// Returns the count from EliminarFilaEntera unchanged; the flags are set even when it is 0.
int TLocalizador::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return rows;
}
