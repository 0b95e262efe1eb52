#pragma once
// Building the lines of a ticket in tests: set menus with their courses and
// dishes.
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/MenuTPV.h"

#include <memory>
#include <string>
#include <vector>

namespace prueba {

// A dish of a course, with its extras' article codes.
inline void Plato(TGrupo &grupo, const std::string &codigo, const std::vector<std::string> &extras = {}) {
    auto plato = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    plato->SetCodigo(codigo);
    plato->SetNombre("Plato " + codigo);
    plato->SetFactor(2);
    plato->INCPRECIO = 1.5;
    plato->Grupo = &grupo;
    for (const auto &e : extras) {
        TExtraArticulo &extra = plato->AddExtraArticulo();
        extra.Articulo->SetCodigo(e);
        extra.Articulo->SetNombre("Extra " + e);
    }
    grupo.Articulos.push_back(std::move(plato));
}

inline TGrupo &Grupo(TMenuTPV &menu, const std::string &nombre) {
    auto grupo = std::make_unique<TGrupo>();
    grupo->SetNombre(nombre);
    grupo->SetOrdGrupo(menu.GetNumGrupos());
    grupo->Menu = &menu;
    menu.Grupos.push_back(std::move(grupo));
    return *menu.Grupos.back();
}

}  // namespace prueba
