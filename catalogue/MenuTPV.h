#pragma once
// A set menu (table MENU, dishes in ARTMENU): a fixed-price kit made of
// courses, each listing the dishes a customer may choose from. A menu read
// from the database carries every dish on offer; the menu of a sale line
// carries the chosen dishes with the line's quantities, and numbers their
// kitchen-order lines (TGrupo::GetNumLinComandaLibre).
//
// A menu read and saved again keeps the dish rows it does not offer (a dish
// withdrawn, also from a future date, comes back with its article) in their
// course and place, and every dish row keeps what it did not change (the
// classification other terminals write in it).
#include "catalogue/Kit.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TDesglose;
class TMenuTPV;

// One course of a set menu (PRIMEROS, SEGUNDOS…) with its dishes, which are
// bare articles. A dish's CantidadComponente is how many of it one menu holds
// (ARTMENU.CANTIDAD, one when the row states none, and that row then written
// back as it was while the dish holds one; CANTIDAD of its sale-line and
// kitchen rows); its FACTOR
// stays the article's sale factor (FACTORV of those rows), so that a menu
// takes FACTOR × CantidadComponente of the dish's stock.
class TGrupo {
public:
    TGrupo();
    TGrupo(const TGrupo &) = delete;
    TGrupo &operator=(const TGrupo &) = delete;
    virtual ~TGrupo();

    // Reloads the course's dishes from ARTMENU by its menu's code and its
    // course order (name and limits from the first row); nothing without a
    // menu. Dishes keep the rows' order, discontinued ones included, and get
    // no course reference. Returns the rows read.
    virtual int Cargar(db::Query &q);
    // Name, order and limits, and copies of the dishes, which keep the other
    // dishes' INCPRECIO, FACTOR, menu quantity (and what their rows held),
    // ORDART and ORDENVIADO and
    // belong to this course. The menu is not copied.
    TGrupo &Assign(const TGrupo &otro);
    // Frees every dish with its parts and empties the list.
    void LimpiarArticulos();
    TArticulo *GetArticulo(int index) const;  // std::out_of_range outside the list
    int GetNumArticulos() const { return static_cast<int>(Articulos.size()); }
    // The first dish whose NUM_LIN_COMANDA is that number; -1 when none.
    int IndexOfNumLinComanda(int numero) const;
    // The kitchen-order line number for a dish of this course, the course at
    // position `posicionGrupo` of a menu sold on the line numbered `numLin`:
    // the first of numLin ("0000") followed by 1000 × (posicionGrupo + 1) + i,
    // i = 0 … dishes − 1, that no dish of the course holds. Terminals number
    // menu dishes this way, so the numbers are kept as they are: with every
    // candidate taken (never the case while the dish being numbered has none)
    // it gives 1000 × posicionGrupo + dishes + 999; from the eleventh course
    // on, candidates may repeat another course's. A candidate beyond 32 bits
    // throws std::out_of_range.
    int GetNumLinComandaLibre(int posicionGrupo, int numLin) const;

    void SetOrdGrupo(int value) { ORDGRUPO = value; }
    void SetNombre(const std::string &value) { NOMBRE = value; }

    int ORDGRUPO = 0;           // position of the course in its menu; a new course is the first
    std::string NOMBRE;         // ARTMENU.DESCRIPCION of its dishes
    int MINPLATOS = 0;
    int MAXPLATOS = 1;
    TMenuTPV *Menu = nullptr;   // not owned
    std::vector<ArticuloSuelto> Articulos;

    // A dish row of the course that the menu's read did not offer (its
    // article withdrawn): its row as read, and how many offered dishes
    // stood before it.
    struct TPlatoNoOfrecido {
        SqlParams Fila;
        std::size_t Tras = 0;
    };
    std::vector<TPlatoNoOfrecido> NoOfrecidos;
    // The name and limits the course was read with: the rows of its dishes
    // not offered take them only once they change.
    struct TCursoLeido {
        std::string NOMBRE;
        int MINPLATOS = 0;
        int MAXPLATOS = 0;
    };
    std::optional<TCursoLeido> Leido;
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
    // menu_, nombre and NPLATOS into the menu's fields (not the own article).
    void SetDatosCabecera(const db::Query &ds) override;
    // The header with its courses and dishes in course and dish order
    // (discontinued dishes left out), each dish with its menu values and its
    // chosen breakdown, then the own article and its stock rows; the rows of
    // the dishes it does not offer are kept to be written again. Returns the
    // rows of the joined read; 0 reads nothing.
    int Consultar(db::Query &q) override;
    // Cost price, the own article inserted when missing, the MENU row (its
    // count), then the dish rows with the courses renumbered from 0.
    int Insertar(db::Statement &s) override;
    // As Insertar, the own article rewritten when present, the dish rows
    // deleted and written anew: those the read did not offer as they were,
    // in their course and place.
    int Actualizar(db::Statement &s) override;
    // The ARTMENU rows, then the MENU row (its count); the courses are freed
    // and the own article's row stays.
    int Eliminar(db::Statement &s) override;
    // The sum over the courses of each course's mean PRECIOCOSTE × menu
    // quantity, stored as the own article's cost price.
    double CalcularPrecioCoste() override;

    // Every dish loads its extras groups; returns the dishes visited.
    virtual int CargarGruposExtra(db::Query &q);
    // Decrements the available quantity of every tracked dish by its
    // component quantity × units, and for a dish that is a combined article
    // the tracked components of that article (by component quantity × dish
    // FACTOR × units). Descontados counts the tracked dishes whose decrement
    // committed; Fallo tells that one decrement, of a dish or of a
    // component, failed and was rolled back. The others go on.
    virtual TResultadoDescuento DescontarCantDisponibleMenu(db::Statement &s, db::Query &q, int unidades);
    // Whether the menu may be added for those units: true when no tracked
    // dish is short of its menu quantity × units (what the decrement takes),
    // else the user's answer (No by default) to the list of short dishes.
    virtual bool ComprobarDisponibilidad(double unidades);

    // Code, name, price, own article, number of dishes and flags, then copies
    // of the other's courses, which belong to this menu.
    TMenuTPV &Assign(const TMenuTPV &otro);
    TGrupo *GetGrupo(int index) const;  // std::out_of_range outside the list
    int GetNumGrupos() const { return static_cast<int>(Grupos.size()); }
    void LimpiarGrupos();

    // The breakdown a dish was read with (code and values of its ARTMENU
    // rows) becomes the dish's selected one: the first of the dish's
    // breakdowns whose values have the same trimmed descriptions, in order,
    // else the read one itself, added to the dish as stored, with its stock
    // rows (read on `stock`) when the dish's sales move stock.
    static TDesglose &SeleccionarDesglose(TArticulo &plato, std::unique_ptr<TDesglose> leido, db::Query &stock);

    void SetNPlatos(int value) { NPLATOS = value; }
    void SetFijo(bool value) { FIJO = value; }
    void SetArtIndividual(bool value) { ARTINDIVIDUAL = value; }

    int NPLATOS = 0;
    bool FIJO = false;
    bool ARTINDIVIDUAL = false;
    std::vector<std::unique_ptr<TGrupo>> Grupos;

    // A course the read did not show, every dish of it withdrawn: its rows as
    // read, and how many shown courses stood before it.
    struct TCursoNoOfrecido {
        std::vector<SqlParams> Filas;
        std::size_t Tras = 0;
    };
    std::vector<TCursoNoOfrecido> CursosNoOfrecidos;

private:
    SqlParams Cabecera() const;  // the MENU row
    // The dish rows the save writes, in order, each with its dish (none for
    // a row not offered): the courses and dishes numbered from 0 in list
    // order, the rows not offered where they stood.
    // `numerar` gives each course the order it is written with.
    std::vector<std::pair<TArticulo *, SqlParams>> FilasPlatos(bool numerar);
    // The rows of the menu's dishes as stored, each kept with its dish or
    // among the rows not offered.
    void LeerFilasPlatos(db::Query &q);
    void InsertarPlatos(db::Statement &s);
};
