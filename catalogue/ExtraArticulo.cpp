/*
 * Loads, copies and saves groups of extras together with the colour and font of their buttons. On
 * the way in, Consultar fills the group through SetDatos and then hands the same query to
 * CargarExtras for the extras. On the way out, ParametrosGrupo and ParametrosExtra turn the
 * objects into bound values, with the Fila of a row deciding what an update writes back. The
 * extras in memory count as the full list: load a group before updating it, since Actualizar
 * replaces the stored extras with those it holds.
 */
#include "catalogue/ExtraArticulo.h"

#include "catalogue/FuenteBoton.h"
#include "framework/GuardadoEntero.h"
#include "framework/StrUtils.h"

#include <stdexcept>

namespace {
// Style is emptied before bold is included, so bold is the one style set whatever TFont starts
// with.
TFont FuenteBlancaNegrita(int tamano) {
    TFont f;
    f.Name = "Arial";
    f.Color = clWhite;
    f.Size = tamano;
    f.Style = 0;
    f.Include(fsBold);
    return f;
}

// No colour goes out as NULL, the reverse of SetDatos and CargarExtras, which read a NULL colour
// as clNone.
db::Value ColorONulo(TColor color) { return color == clNone ? db::Value() : db::Value(static_cast<int>(color)); }
// A limit of 0 means no limit: MINIMO 0 and MAXIMO 3 are bound as NULL and 3.
db::Value EnteroONulo(int valor) { return valor != 0 ? db::Value(valor) : db::Value(); }
}  // namespace

TComentario &TComentario::Assign(const TComentario &otro) {
    Texto = otro.Texto;
    return *this;
}

// ---- TExtraArticulo -----------------------------------------------------------

TExtraArticulo::TExtraArticulo() = default;
TExtraArticulo::~TExtraArticulo() = default;

TFont TExtraArticulo::FuenteDefecto() { return FuenteBlancaNegrita(10); }

TExtraArticulo &TExtraArticulo::Assign(const TExtraArticulo &otro) {
    // Without this check, copying an extra onto itself would reset the very article and comment
    // about to be copied.
    if (this == &otro) return *this;
    FACTOREXTRA = otro.FACTOREXTRA;
    INCEXTRA = otro.INCEXTRA;
    ORDENEXTRA = otro.ORDENEXTRA;
    Valor1 = otro.Valor1;
    GRUPOEXTRA_ = otro.GRUPOEXTRA_;
    COLORBOTON = otro.COLORBOTON;
    Fuente = otro.Fuente;
    Articulo.reset();
    Comentario.reset();
    if (otro.Articulo) {
        // The copy gets an article of its own, so renaming or destroying one extra leaves the
        // other intact. Fila is not copied: the new extra does not carry the row its source was
        // read from.
        Articulo = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        Articulo->Assign(*otro.Articulo);
    }
    if (otro.Comentario) {
        Comentario = std::make_unique<TComentario>();
        Comentario->Assign(*otro.Comentario);
    }
    return *this;
}

std::string TExtraArticulo::GetTexto() const {
    if (Articulo) return Articulo->NOMBRE;
    if (Comentario) return Comentario->Texto;
    return {};
}

// ---- TGrupoExtraArticulo --------------------------------------------------------

TGrupoExtraArticulo::TGrupoExtraArticulo() {
    NombreObjeto = "Grupo Extras";
    TipoObjeto = "GREXTR";
    NombreTabla = "GRUPOEXTRA";
    CamposClave = "GRUPOEXTRA_";
    LongitudCodigo = 8;
}

TGrupoExtraArticulo::~TGrupoExtraArticulo() = default;

TFont TGrupoExtraArticulo::FuenteDefecto() { return FuenteBlancaNegrita(11); }

void TGrupoExtraArticulo::Init() {
    // Drops the row read earlier, so that its values cannot find their way into the save of a new
    // group.
    Fila.Olvidar();
    GRUPOEXTRA_.clear();
    DESCGRUPOEXTRA.clear();
    ORDENEXTRA = 1;
    MINIMO = MAXIMO = 0;
    LimpiarExtras();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TGrupoExtraArticulo::SetDatos(const db::Query &ds) {
    GRUPOEXTRA_ = ds.field("GRUPOEXTRA_").asString();
    DESCGRUPOEXTRA = ds.field("DESCGRUPOEXTRA").asString();
    // A missing column leaves the member as it was. The SELECT in Consultar has no ORDENEXTRA, for
    // instance, so the order set beforehand survives the read.
    if (ds.hasField("ORDENEXTRA")) ORDENEXTRA = ds.field("ORDENEXTRA").asInteger();
    if (ds.hasField("MINIMO")) MINIMO = ds.field("MINIMO").asInteger();
    if (ds.hasField("MAXIMO")) MAXIMO = ds.field("MAXIMO").asInteger();
    // These two must come after MINIMO and MAXIMO to win over them: a row with MINIMO 1 and
    // MINEXTRAS 2 ends with MINIMO at 2.
    if (ds.hasField("MINEXTRAS")) MINIMO = ds.field("MINEXTRAS").asInteger();
    if (ds.hasField("MAXEXTRAS")) MAXIMO = ds.field("MAXEXTRAS").asInteger();
    const db::Field color = ds.field("COLORBOTON");
    COLORBOTON = color.isNull() ? clNone : color.asInteger();
    // LeerFuenteBoton leaves the font untouched when it returns false, so without the default a
    // reused group would keep the font of the row before.
    if (!LeerFuenteBoton(ds, Fuente)) Fuente = FuenteDefecto();
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

TGrupoExtraArticulo &TGrupoExtraArticulo::Assign(const TGrupoExtraArticulo &otro) {
    // LimpiarExtras below would otherwise empty the source as well when a group is assigned to
    // itself.
    if (this == &otro) return *this;
    LimpiarExtras();
    GRUPOEXTRA_ = otro.GRUPOEXTRA_;
    DESCGRUPOEXTRA = otro.DESCGRUPOEXTRA;
    MINIMO = otro.MINIMO;
    MAXIMO = otro.MAXIMO;
    COLORBOTON = otro.COLORBOTON;
    Fuente = otro.Fuente;
    for (const auto &extra : otro.Extras) {
        auto copia = std::make_unique<TExtraArticulo>();
        copia->Assign(*extra);
        Extras.push_back(std::move(copia));
    }
    return *this;
}

int TGrupoExtraArticulo::LimpiarExtras() {
    const int n = static_cast<int>(Extras.size());
    Extras.clear();
    return n;
}

// The group keeps ownership. The pointer dies when the extras are cleared, which Init, Assign,
// Consultar and CargarExtras all do.
TExtraArticulo *TGrupoExtraArticulo::GetExtra(int index) const {
    if (index < 0 || index >= static_cast<int>(Extras.size())) throw std::out_of_range("TGrupoExtraArticulo::GetExtra");
    return Extras[static_cast<std::size_t>(index)].get();
}

TArticulo *TGrupoExtraArticulo::GetArticulo(int index) const {
    if (index < 0 || index >= static_cast<int>(Articulos.size()))
        throw std::out_of_range("TGrupoExtraArticulo::GetArticulo");
    return Articulos[static_cast<std::size_t>(index)].get();
}

namespace {
// Serves the INSERT, the UPDATE and Fila.Leer alike, so each name must match both a placeholder
// and a column of the row read.
SqlParams ParametrosGrupo(const TGrupoExtraArticulo &g) {
    SqlParams p = {{"GRUPOEXTRA_", g.GRUPOEXTRA_},
                   {"DESCGRUPOEXTRA", g.DESCGRUPOEXTRA},
                   {"MINIMO", EnteroONulo(g.MINIMO)},
                   {"MAXIMO", EnteroONulo(g.MAXIMO)},
                   {"COLORBOTON", ColorONulo(g.COLORBOTON)}};
    ParametrosFuenteBoton(p, g.Fuente);
    return p;
}

// An extra's EXTRAART row in the group.
SqlParams ParametrosExtra(const std::string &grupo, const TExtraArticulo &extra) {
    // An article with a blank code counts as no article: ARTICULO_ and DESCEXTRA both go out as
    // NULL. A comment of spaces is stored as NULL too, so an extra holding nothing else reads back
    // with neither article nor comment.
    const bool conArticulo = extra.Articulo && !Trim(extra.Articulo->ARTICULO_).empty();
    const bool conComentario = extra.Comentario && !Trim(extra.GetTexto()).empty();
    SqlParams p = {{"GRUPOEXTRA_", grupo},
                   {"ORDENEXTRA", std::to_string(extra.ORDENEXTRA)},
                   {"FACTOREXTRA", extra.FACTOREXTRA},
                   {"INCEXTRA", extra.INCEXTRA},
                   {"ARTICULO_", conArticulo ? db::Value(extra.Articulo->ARTICULO_) : db::Value()},
                   {"DESCEXTRA", conArticulo ? db::Value(extra.Articulo->NOMBRE) : db::Value()},
                   {"COMENTARIO", conComentario ? db::Value(extra.GetTexto()) : db::Value()},
                   {"COLORBOTON", ColorONulo(extra.COLORBOTON)}};
    ParametrosFuenteBoton(p, extra.Fuente);
    return p;
}
}  // namespace

// ---- Group rows and their extras ---------------------------------------------------

int TGrupoExtraArticulo::Consultar(db::Query &q) {
    // Cleared before the query runs, so a code that is not stored leaves no extras of an earlier
    // group behind.
    LimpiarExtras();
    framework::SetSql(q,
                      {"SELECT G.GRUPOEXTRA_, G.DESCGRUPOEXTRA, G.MINIMO, G.MAXIMO, G.COLORBOTON, G.FONTNAME, "
                       "G.FONTCOLOR, G.FONTSIZE, G.FONTSTYLE",
                       "FROM GRUPOEXTRA G", "WHERE G.GRUPOEXTRA_ = :GRUPOEXTRA_"},
                      {{"GRUPOEXTRA_", GRUPOEXTRA_}});
    q.open();
    const int count = q.recordCount();
    if (count > 0) {
        q.first();
        SetDatos(q);
        // The order matters: SetDatos fills the members that ParametrosGrupo reads here, and both
        // need the group's row, which is gone once CargarExtras puts its own SELECT into the same
        // query.
        Fila.Leer(q, ParametrosGrupo(*this), {"GRUPOEXTRA_"});
        CargarExtras(q);
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

int TGrupoExtraArticulo::Insertar(db::Statement &s) {
    // The result is the count for the group's row alone; the extras are written but not counted.
    // If the save throws, the state flags below keep their old values.
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(
            s,
            {"INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA, MINIMO, MAXIMO, COLORBOTON, "
             "fontname, fontcolor, fontsize, fontstyle) VALUES (:GRUPOEXTRA_, :DESCGRUPOEXTRA, "
             ":MINIMO, :MAXIMO, :COLORBOTON,  :fontname, :fontcolor, :fontsize, :fontstyle)"},
            ParametrosGrupo(*this));
        InsertarExtras(s);
        return n;
    });
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TGrupoExtraArticulo::Actualizar(db::Statement &s) {
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(
            s,
            {"UPDATE GRUPOEXTRA SET DESCGRUPOEXTRA=:DESCGRUPOEXTRA, MINIMO=:MINIMO, MAXIMO=:MAXIMO, "
             "COLORBOTON=:COLORBOTON, fontname=:fontname, fontcolor=:fontcolor, "
             "fontsize=:fontsize, fontstyle=:fontstyle WHERE GRUPOEXTRA_=:GRUPOEXTRA_"},
            Fila.Escritura(ParametrosGrupo(*this)));
        // Deleting first is essential, as the DELETE goes by group code and would take freshly
        // inserted rows with it. With three extras stored and two in memory, three rows go and two
        // are written; with none in memory, the group ends up without extras.
        EliminarExtras(s);
        InsertarExtras(s);
        return n;
    });
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TGrupoExtraArticulo::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TGrupoExtraArticulo::CargarExtras(db::Query &q) {
    LimpiarExtras();
    // The outer joins keep extras that have no article, whose joined columns come back NULL. The
    // extra's colour and font are aliased because A.* brings the article's own font columns under
    // the same names.
    framework::SetSql(q,
                      {"SELECT E.ARTICULO_, E.DESCEXTRA, E.COMENTARIO, E.FACTOREXTRA, E.INCEXTRA, E.ORDENEXTRA, "
                       "E.COLORBOTON AS EXTRACOLOR, E.FONTNAME AS EXTRAFONTNAME, E.FONTCOLOR AS EXTRAFONTCOLOR, "
                       "E.FONTSIZE AS EXTRAFONTSIZE, E.FONTSTYLE AS EXTRAFONTSTYLE, A.*,I.*,IC.*,M.*,ICT.*,IVT.*",
                       "FROM EXTRAART E", "LEFT OUTER JOIN ARTICULO A ON E.ARTICULO_=A.ARTICULO_ ",
                       "LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_ ", "LEFT OUTER JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ ",
                       "LEFT OUTER JOIN magnitud m on a.magnitud_ = m. magnitud_ ",
                       "LEFT OUTER JOIN IVA ICT ON A.IVACOMPRATASAS_=ICT.IVA_ ",
                       "LEFT OUTER JOIN IVA IVT ON A.IVAVENTATASAS_=IVT.IVA_ ", "WHERE E.GRUPOEXTRA_ = :GRUPOEXTRA_",
                       "ORDER BY E.ORDENEXTRA ASC;"},
                      {{"GRUPOEXTRA_", GRUPOEXTRA_}});
    static const TColumnasFuente columnas{"EXTRAFONTNAME", "EXTRAFONTCOLOR", "EXTRAFONTSIZE", "EXTRAFONTSTYLE"};
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        auto extra = std::make_unique<TExtraArticulo>();
        extra->ORDENEXTRA = q.field("ORDENEXTRA").asInteger();
        extra->FACTOREXTRA = q.field("FACTOREXTRA").asFloat();
        extra->INCEXTRA = q.field("INCEXTRA").asFloat();
        const db::Field color = q.field("EXTRACOLOR");
        extra->COLORBOTON = color.isNull() ? clNone : color.asInteger();
        if (!LeerFuenteBoton(q, extra->Fuente, columnas)) extra->Fuente = TExtraArticulo::FuenteDefecto();
        // A NULL article code makes the row a comment, or an empty extra when COMENTARIO is NULL
        // as well. Such an extra is still added, so that a later update writes its row again.
        if (q.field("ARTICULO_").isNull()) {
            if (!q.field("COMENTARIO").isNull()) {
                extra->Comentario = std::make_unique<TComentario>();
                extra->Comentario->Texto = q.field("COMENTARIO").asString();
            }
        } else {
            extra->Articulo = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
            extra->Articulo->SetDatos(q);
            // The name stored with the extra wins over the article's own.
            if (!q.field("DESCEXTRA").isNull()) extra->Articulo->SetNombre(q.field("DESCEXTRA").asString());
        }
        // Comes last because ParametrosExtra must see the finished extra. With DESCEXTRA NULL the
        // row is paired with the article's own name, which is how an unchanged name can go back as
        // NULL. The pairs lead from a parameter name to the alias that holds its column here.
        extra->Fila.Leer(q, ParametrosExtra(GRUPOEXTRA_, *extra), {"GRUPOEXTRA_"},
                         {{"COLORBOTON", "EXTRACOLOR"},
                          {"FONTNAME", "EXTRAFONTNAME"},
                          {"FONTCOLOR", "EXTRAFONTCOLOR"},
                          {"FONTSIZE", "EXTRAFONTSIZE"},
                          {"FONTSTYLE", "EXTRAFONTSTYLE"}});
        Extras.push_back(std::move(extra));
    }
    const int count = q.recordCount();
    q.close();
    return count;
}

int TGrupoExtraArticulo::InsertarExtras(db::Statement &s) {
    // Rows are keyed by the group's code, not by the GRUPOEXTRA_ of the extra, which CargarExtras
    // leaves empty. A list without extras writes nothing and returns 0.
    for (const auto &extra : Extras) {
        framework::Ejecutar(
            s,
            {"INSERT INTO EXTRAART (GRUPOEXTRA_,ORDENEXTRA,FACTOREXTRA,INCEXTRA,ARTICULO_,DESCEXTRA,COMENTARIO,"
             "COLORBOTON,FONTNAME,FONTCOLOR,FONTSIZE,FONTSTYLE) VALUES (:GRUPOEXTRA_,:ORDENEXTRA,:FACTOREXTRA,"
             ":INCEXTRA,:ARTICULO_,:DESCEXTRA,:COMENTARIO,:COLORBOTON,:FONTNAME,:FONTCOLOR,:FONTSIZE,:FONTSTYLE)"},
            extra->Fila.Escritura(ParametrosExtra(GRUPOEXTRA_, *extra)));
    }
    return static_cast<int>(Extras.size());
}

int TGrupoExtraArticulo::EliminarExtras(db::Statement &s) {
    return framework::Ejecutar(
        s, {"DELETE FROM EXTRAART WHERE GRUPOEXTRA_ = :GRUPOEXTRA_"}, {{"GRUPOEXTRA_", GRUPOEXTRA_}});
}
