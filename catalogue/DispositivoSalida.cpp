/*
 * Keeps the list of articles routed to a device and reads or deletes the device's own row.
 * Consultar builds its SQL from NombreTabla and CamposClave, so a derived constructor must set
 * both before any read; the code itself travels as a bound parameter.
 */
#include "catalogue/DispositivoSalida.h"

#include <stdexcept>

TDispositivoSalida::TDispositivoSalida() { LongitudCodigo = 8; }

TDispositivoSalida::~TDispositivoSalida() { ClearArticulos(); }

void TDispositivoSalida::Init() {
    Fila.Olvidar();
    Codigo.clear();
    Nombre.clear();
    ClearArticulos();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

int TDispositivoSalida::ClearArticulos() {
    const int n = GetNumArticulos();
    Articulos.clear();
    return n;
}

TArticulo *TDispositivoSalida::GetArticulo(int index) const {
    if (index < 0 || index >= GetNumArticulos()) throw std::out_of_range("TDispositivoSalida::GetArticulo");
    return Articulos[static_cast<std::size_t>(index)].get();
}

void TDispositivoSalida::AddArticulo(std::unique_ptr<TArticulo> articulo) {
    // The raw pointer passes to an ArticuloSuelto, whose deletion covers the article's parts too;
    // the caller's pointer ends up empty.
    Articulos.emplace_back(articulo.release());
}

int TDispositivoSalida::Consultar(db::Query &q) {
    ClearArticulos();
    int count = RunRead(q, {"SELECT *", "FROM " + NombreTabla, "WHERE " + CamposClave + " = :COD_"},
                        {{"COD_", db::Value(Codigo)}});
    if (count > 0) {
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

int TDispositivoSalida::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}
