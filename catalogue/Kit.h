#pragma once
// Base of the articles made of other articles: combined articles, set menus,
// packs and prepaid vouchers. A kit owns an article of its own under the same
// code (the one the point of sale prices and sells) and, except set menus, a
// list of component articles whose FACTOR is their quantity in one kit. The
// own article and the components are bare articles (ArticuloSuelto).
//
// Each kind names its own table (COMBINADO, MENU, PACK, BONO) and reads its
// header row; so far the kits are built, copied and freed here, and read only
// from a data set row.
#include "catalogue/Articulo.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>
#include <vector>

class TKit : public TObjetoGestion {
public:
    TKit();
    ~TKit() override;

    // Code, name, price and flags; the own article and the components stay
    // (each kind resets them first).
    void Init() override;
    db::Value GetKeyValue() const override { return db::Value(CODIGO); }
    // The kit's code only; the own article keeps its code.
    void SetKeyValue(const db::Value &value) override { CODIGO = value.toString(); }
    std::string GetDescripcion() const override { return NOMBRE; }

    // Code and name go to the own article too; the price is its TARIFA1.
    void SetCodigo(const std::string &codigo);
    void SetNombre(const std::string &nombre);
    void SetPrecio(double precio);
    double GetPrecio() const;  // the own article's TARIFA1
    // The component at that index (std::out_of_range outside the list, or
    // for a kit without one).
    TArticulo *GetComponente(int index) const;
    int GetNumComponentes() const { return Componentes ? static_cast<int>(Componentes->size()) : 0; }
    // Frees every component with its parts and empties the list.
    void LimpiarComponentes();

    std::string CODIGO;
    std::string NOMBRE;
    double PRECIO = 0;
    ArticuloSuelto Articulo;  // the own article
    // Created by the kinds that have components; set menus have none.
    std::unique_ptr<std::vector<ArticuloSuelto>> Componentes;

protected:
    // Code, name, price, own article and copies of the other's components:
    // the copy of combined articles and packs.
    void AssignKit(const TKit &otro);
    // The own article's preset codes of each kind.
    void PresetArticulo(const std::string &familia, const std::string &subfamilia, int iva,
                        const std::string &magnitud);
};
