#include "catalogue/Kit.h"

#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/Magnitud.h"

#include <stdexcept>

TKit::TKit() : Articulo(CrearArticuloSuelto(TFamiliaSubFamilia::Compartida)) {
    Articulo->SetPtp(0);
    Articulo->SetTarifa1(0);
    Articulo->SetTarifa2(0);
    Articulo->SetTarifa3(0);
    Articulo->SetPuntoVerde(0);
}

TKit::~TKit() = default;

void TKit::Init() {
    CODIGO.clear();
    NOMBRE.clear();
    PRECIO = 0;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TKit::SetCodigo(const std::string &codigo) {
    CODIGO = codigo;
    Articulo->SetCodigo(codigo);
}

void TKit::SetNombre(const std::string &nombre) {
    NOMBRE = nombre;
    Articulo->SetNombre(nombre);
}

void TKit::SetPrecio(double precio) {
    PRECIO = precio;
    Articulo->SetTarifa1(precio);
}

double TKit::GetPrecio() const { return Articulo->TARIFA1; }

TArticulo *TKit::GetComponente(int index) const {
    if (!Componentes) throw std::out_of_range("El artículo compuesto no tiene componentes");
    return Componentes->at(static_cast<std::size_t>(index)).get();
}

void TKit::LimpiarComponentes() {
    if (Componentes) Componentes->clear();
}

void TKit::AssignKit(const TKit &otro) {
    SetCodigo(otro.CODIGO);
    SetNombre(otro.NOMBRE);
    SetPrecio(otro.GetPrecio());
    Articulo->Assign(*otro.Articulo);
    LimpiarComponentes();
    if (!otro.Componentes) return;
    if (!Componentes) Componentes = std::make_unique<std::vector<ArticuloSuelto>>();
    for (const auto &componente : *otro.Componentes) {
        auto copia = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        copia->Assign(*componente);
        Componentes->push_back(std::move(copia));
    }
}

void TKit::PresetArticulo(const std::string &familia, const std::string &subfamilia, int iva,
                          const std::string &magnitud) {
    Articulo->SetCodigo("");
    Articulo->SetNombre("");
    Articulo->GetFamilia().SetCodigo(familia);
    Articulo->GetSubFamilia().SetCodigo(subfamilia);
    Articulo->GetIva().SetCodigo(iva);
    Articulo->IvaCompra->SetCodigo(iva);
    Articulo->GetMagnitud().SetCodigo(magnitud);
}
