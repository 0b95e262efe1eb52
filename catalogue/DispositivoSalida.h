#pragma once
// Base of the things articles are routed to: kitchen monitors, printers and
// allergens. Each device names its table, its key column and the link table
// (ARTMONITOR, ARTIMPRE, ARTALER) whose rows the article writes.
#include "catalogue/Articulo.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>
#include <vector>

class TDispositivoSalida : public TObjetoGestion {
public:
    TDispositivoSalida();
    ~TDispositivoSalida() override;

    void Init() override;
    int Consultar(db::Query &q) override;  // by code, bound; errors reach the caller
    int Eliminar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(Codigo); }
    void SetKeyValue(const db::Value &value) override { Codigo = value.toString(); }
    std::string GetDescripcion() const override { return Nombre; }
    // Looks the device's row up by name (porNombre) or by code and takes its code.
    virtual bool Buscar(db::Query &q, bool porNombre) = 0;

    // Deletes every routed article together with the subfamily, family, unit,
    // VAT type and supplier it holds; returns how many articles there were.
    int ClearArticulos();
    TArticulo *GetArticulo(int index) const;  // throws std::out_of_range
    int GetNumArticulos() const { return static_cast<int>(Articulos.size()); }
    // The device owns the article and the five parts it holds.
    void AddArticulo(std::unique_ptr<TArticulo> articulo);

    std::string Codigo;         // at most 8 characters
    std::string Nombre;
    std::string TablaRelacion;  // article-to-device link table
    // The row the device was read from: a save writes back what it did not change.
    framework::TFilaLeida Fila;

private:
    std::vector<ArticuloSuelto> Articulos;
};
