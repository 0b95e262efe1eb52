#include "catalogue/MenuTPV.h"

TGrupo::TGrupo() = default;

TGrupo::~TGrupo() {
    LimpiarArticulos();
    Menu = nullptr;
}

TGrupo &TGrupo::Assign(const TGrupo &otro) {
    NOMBRE = otro.NOMBRE;
    ORDGRUPO = otro.ORDGRUPO;
    MINPLATOS = otro.MINPLATOS;
    MAXPLATOS = otro.MAXPLATOS;
    LimpiarArticulos();
    for (const auto &plato : otro.Articulos) {
        auto copia = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        copia->Assign(*plato);
        copia->INCPRECIO = plato->INCPRECIO;
        copia->FACTOR = plato->FACTOR;
        copia->ORDART = plato->ORDART;
        copia->ORDENVIADO = plato->ORDENVIADO;
        copia->Grupo = this;
        Articulos.push_back(std::move(copia));
    }
    return *this;
}

void TGrupo::LimpiarArticulos() { Articulos.clear(); }

TArticulo *TGrupo::GetArticulo(int index) const { return Articulos.at(static_cast<std::size_t>(index)).get(); }

int TGrupo::IndexOfNumLinComanda(int numero) const {
    for (std::size_t i = 0; i < Articulos.size(); ++i)
        if (Articulos[i]->NUM_LIN_COMANDA == numero) return static_cast<int>(i);
    return -1;
}

TMenuTPV::TMenuTPV() {
    NombreTabla = "MENU";
    CamposClave = "MENU_";
    NombreObjeto = "Menú";
    TipoObjeto = "MENU";
    LongitudCodigo = 14;
    PresetArticulo("MEN", "MENU", 10, "U");
}

TMenuTPV::~TMenuTPV() { LimpiarGrupos(); }

void TMenuTPV::Init() {
    Articulo->Init();
    PresetArticulo("MEN", "MENU", 10, "U");
    LimpiarGrupos();
    NPLATOS = 0;
    TKit::Init();
}

void TMenuTPV::SetDatos(const db::Query &ds) {
    SetCodigo(ds.field(ds.hasField("MMENU_") ? "MMENU_" : "MENU_").asString());
    SetNombre(ds.field(ds.hasField("MNOMBRE") ? "MNOMBRE" : "NOMBRE").asString());
    NPLATOS = ds.field(ds.hasField("MNPLATOS") ? "MNPLATOS" : "NPLATOS").asInteger();
    FIJO = ds.field("fijo").asInteger() != 0;
    ARTINDIVIDUAL = ds.field("artindividual").asInteger() != 0;
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

TMenuTPV &TMenuTPV::Assign(const TMenuTPV &otro) {
    AssignKit(otro);  // a menu has no components
    NPLATOS = otro.NPLATOS;
    FIJO = otro.FIJO;
    ARTINDIVIDUAL = otro.ARTINDIVIDUAL;
    LimpiarGrupos();
    for (const auto &grupo : otro.Grupos) {
        auto copia = std::make_unique<TGrupo>();
        copia->Assign(*grupo);
        copia->Menu = this;
        Grupos.push_back(std::move(copia));
    }
    return *this;
}

TGrupo *TMenuTPV::GetGrupo(int index) const { return Grupos.at(static_cast<std::size_t>(index)).get(); }

void TMenuTPV::LimpiarGrupos() { Grupos.clear(); }
