#pragma once
// A set menu (table MENU): a fixed-price kit made of courses, each listing
// the dishes a customer may choose from. A sale line of a menu holds one with
// the chosen dishes in its courses.
#include "catalogue/Kit.h"

#include <memory>
#include <string>
#include <vector>

class TMenuTPV;

// One course of a set menu (PRIMEROS, SEGUNDOS…) with its dishes, which are
// bare articles whose FACTOR is the dish's quantity in one menu.
class TGrupo {
public:
    TGrupo();
    TGrupo(const TGrupo &) = delete;
    TGrupo &operator=(const TGrupo &) = delete;
    virtual ~TGrupo();

    // Name, order and limits, and copies of the dishes, which keep the other
    // dishes' INCPRECIO, FACTOR, ORDART and ORDENVIADO and belong to this
    // course. The menu is not copied.
    TGrupo &Assign(const TGrupo &otro);
    // Frees every dish with its parts and empties the list.
    void LimpiarArticulos();
    TArticulo *GetArticulo(int index) const;  // std::out_of_range outside the list
    int GetNumArticulos() const { return static_cast<int>(Articulos.size()); }
    // The first dish whose NUM_LIN_COMANDA is that number; -1 when none.
    int IndexOfNumLinComanda(int numero) const;

    void SetOrdGrupo(int value) { ORDGRUPO = value; }
    void SetNombre(const std::string &value) { NOMBRE = value; }

    int ORDGRUPO = 0;           // position of the course in its menu
    std::string NOMBRE;         // ARTMENU.DESCRIPCION of its dishes
    int MINPLATOS = 0;
    int MAXPLATOS = 1;
    TMenuTPV *Menu = nullptr;   // not owned
    std::vector<ArticuloSuelto> Articulos;
};

class TMenuTPV : public TKit {
public:
    TMenuTPV();
    ~TMenuTPV() override;

    // Own article reset and preset, courses freed, number of dishes 0, then
    // the kit's reset; the fixed and individual flags stay.
    void Init() override;
    // Code (MMENU_, else MENU_), name (MNOMBRE, else NOMBRE), number of dishes
    // (MNPLATOS, else NPLATOS), fijo and artindividual (both required).
    void SetDatos(const db::Query &ds) override;

    // Code, name, price, own article, number of dishes and flags, then copies
    // of the other's courses, which belong to this menu.
    TMenuTPV &Assign(const TMenuTPV &otro);
    TGrupo *GetGrupo(int index) const;  // std::out_of_range outside the list
    int GetNumGrupos() const { return static_cast<int>(Grupos.size()); }
    void LimpiarGrupos();

    void SetNPlatos(int value) { NPLATOS = value; }
    void SetFijo(bool value) { FIJO = value; }
    void SetArtIndividual(bool value) { ARTINDIVIDUAL = value; }

    int NPLATOS = 0;
    bool FIJO = false;
    bool ARTINDIVIDUAL = false;
    std::vector<std::unique_ptr<TGrupo>> Grupos;
};
