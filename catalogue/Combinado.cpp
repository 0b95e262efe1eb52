#include "catalogue/Combinado.h"

TCombinado::TCombinado()
    : Propiedad(std::make_unique<TPropiedad>()), Valor(std::make_unique<TValorPropiedad>()) {
    NombreTabla = "COMBINADO";
    CamposClave = "COMBINADO_";
    NombreObjeto = "Combinado";
    TipoObjeto = "COMBI";
    LongitudCodigo = 14;
    Componentes = std::make_unique<std::vector<ArticuloSuelto>>();
    PresetArticulo("COM", "COMB", 10, "U");
    Valor->Propiedad = Propiedad.get();
}

TCombinado::~TCombinado() = default;

void TCombinado::Init() {
    Articulo->Init();
    PresetArticulo("COM", "COMB", 10, "U");
    Propiedad->Init();
    Valor->VALOR.clear();
    LimpiarComponentes();
    TKit::Init();
}

void TCombinado::SetDatos(const db::Query &ds) {
    SetCodigo(ds.field(ds.hasField("ccombinado_") ? "ccombinado_" : "combinado_").asString());
    SetNombre(ds.field(ds.hasField("cnombre") ? "cnombre" : "nombre").asString());
    if (ds.hasField("CODARTBASE")) Articulo->SetCodigo(ds.field("CODARTBASE").asString());
    if (ds.hasField("propiedad_")) Propiedad->SetCodigo(ds.field("propiedad_").asString());
    if (ds.hasField("valor_prop")) Valor->SetValor(ds.field("valor_prop").asString());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

TCombinado &TCombinado::Assign(const TCombinado &otro) {
    AssignKit(otro);
    Valor->Assign(*otro.Valor);
    Propiedad->Assign(*otro.Propiedad);
    return *this;
}
