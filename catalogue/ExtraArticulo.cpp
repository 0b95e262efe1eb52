#include "catalogue/ExtraArticulo.h"

#include "catalogue/FuenteBoton.h"

#include <stdexcept>

namespace {
TFont FuenteBlancaNegrita(int tamano) {
    TFont f;
    f.Name = "Arial";
    f.Color = clWhite;
    f.Size = tamano;
    f.Style = 0;
    f.Include(fsBold);
    return f;
}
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
    if (ds.hasField("ORDENEXTRA")) ORDENEXTRA = ds.field("ORDENEXTRA").asInteger();
    if (ds.hasField("MINIMO")) MINIMO = ds.field("MINIMO").asInteger();
    if (ds.hasField("MAXIMO")) MAXIMO = ds.field("MAXIMO").asInteger();
    if (ds.hasField("MINEXTRAS")) MINIMO = ds.field("MINEXTRAS").asInteger();
    if (ds.hasField("MAXEXTRAS")) MAXIMO = ds.field("MAXEXTRAS").asInteger();
    const db::Field color = ds.field("COLORBOTON");
    COLORBOTON = color.isNull() ? clNone : color.asInteger();
    if (!LeerFuenteBoton(ds, Fuente)) Fuente = FuenteDefecto();
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

TGrupoExtraArticulo &TGrupoExtraArticulo::Assign(const TGrupoExtraArticulo &otro) {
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

TExtraArticulo *TGrupoExtraArticulo::GetExtra(int index) const {
    if (index < 0 || index >= static_cast<int>(Extras.size())) throw std::out_of_range("TGrupoExtraArticulo::GetExtra");
    return Extras[static_cast<std::size_t>(index)].get();
}

TArticulo *TGrupoExtraArticulo::GetArticulo(int index) const {
    if (index < 0 || index >= static_cast<int>(Articulos.size()))
        throw std::out_of_range("TGrupoExtraArticulo::GetArticulo");
    return Articulos[static_cast<std::size_t>(index)].get();
}
