#include "catalogue/Desglose.h"

#include "catalogue/Articulo.h"

#include <stdexcept>

TDesglose::TDesglose() = default;
TDesglose::~TDesglose() = default;

void TDesglose::Init() {
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TDesglose::SetDatos(const db::Query &ds) {
    if (ds.hasField("DESGLOSE_")) DESGLOSE_ = ds.field("DESGLOSE_").asInteger();
    if (ds.hasField("FACTOR")) FACTOR = ds.field("FACTOR").asFloat();
    if (ds.hasField("FACTORCOMPRA")) FACTORCOMPRA = ds.field("FACTORCOMPRA").asFloat();
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

TDesglose &TDesglose::Assign(const TDesglose &otro) {
    if (this == &otro) return *this;
    DESGLOSE_ = otro.DESGLOSE_;
    FACTOR = otro.FACTOR;
    FACTORCOMPRA = otro.FACTORCOMPRA;
    Seleccionado = otro.Seleccionado;
    Nuevo = otro.Nuevo;
    Modificado = otro.Modificado;
    Cargado = otro.Cargado;
    Articulo = otro.Articulo;
    return *this;
}

double TDesglose::CalcularFormulaStock() const {
    if (!Articulo || Articulo->FORMULASTOCK.empty()) return 1.0;
    throw std::logic_error("La fórmula de stock de " + Articulo->ARTICULO_ + " (" + Articulo->FORMULASTOCK +
                           ") no se puede evaluar: no hay evaluador de fórmulas");
}

TConjuntoDesgloses::TConjuntoDesgloses() = default;
TConjuntoDesgloses::~TConjuntoDesgloses() = default;

void TConjuntoDesgloses::Clear() {
    Desgloses.clear();
    Generado = false;
}

TDesglose &TConjuntoDesgloses::Add(std::unique_ptr<TDesglose> desglose) {
    desglose->Articulo = Articulo;
    Desgloses.push_back(std::move(desglose));
    return *Desgloses.back();
}

TDesglose *TConjuntoDesgloses::GetItem(int index) const {
    if (index < 0 || index >= GetCount()) throw std::out_of_range("TConjuntoDesgloses::GetItem");
    return Desgloses[static_cast<std::size_t>(index)].get();
}

TDesglose *TConjuntoDesgloses::GetSeleccionado() const {
    for (const auto &d : Desgloses)
        if (d->Seleccionado) return d.get();
    return nullptr;
}

std::int32_t TConjuntoDesgloses::GetIdSeleccionado() const {
    const TDesglose *d = GetSeleccionado();
    return d ? d->DESGLOSE_ : 0;
}

void TConjuntoDesgloses::SeleccionarPorCodigo(std::int32_t codigo) {
    for (auto &d : Desgloses) d->Seleccionado = d->DESGLOSE_ == codigo;
}

TConjuntoDesgloses &TConjuntoDesgloses::Assign(const TConjuntoDesgloses &otro) {
    if (this == &otro) return *this;
    Clear();
    for (const auto &d : otro.Desgloses) {
        auto copia = std::make_unique<TDesglose>();
        copia->Assign(*d);
        Desgloses.push_back(std::move(copia));
    }
    Articulo = otro.Articulo;
    return *this;
}
