#pragma once
// Base of the articles made of other articles: combined articles, set menus,
// packs and prepaid vouchers. A kit owns an article of its own under the same
// code (the one the point of sale prices and sells) and, except set menus, a
// list of component articles whose FACTOR is their quantity in one kit. The
// own article and the components are bare articles (ArticuloSuelto).
//
// Each kind names its own table (COMBINADO, MENU, PACK, BONO) and reads,
// writes and deletes its rows. Every save first recomputes the own
// article's cost price from the components as they stand
// (CalcularPrecioCoste), so an unchanged save rewrites it too (over a NULL
// the row held: components that make 0 store 0), and stores the own article
// through the own-article step below: that cost and the kit's name with it
// (a set menu's article, and that of a kit another program left without a
// name, keep the name they read), the rest of the article's row as it was
// read. No kit deletes its own article's row. A save is all or nothing
// inside the caller's transaction: a row refused (the own article's among
// them) undoes every row the save wrote, and the error says in Spanish which
// kit and why.
//
// Read and saved again, a kit stores its rows as they were but for what
// changed: its header row, and each component's line with the
// classification other terminals write in it; a component of an article no
// longer in the catalogue keeps its code.
#include "catalogue/Articulo.h"
#include "framework/TObjetoGestion.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A kind's table of component lines: the table, its column of the kit's code
// and that column's alias in the kind's joined read, the prefix of the line
// columns' aliases there, and whether the table has the classification
// columns (MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_) that other
// terminals write.
struct TTablaLineas {
    const char *tabla;
    const char *clave;
    const char *aliasClave;
    const char *prefijo;
    bool clasificacion;
};

// What a decrement of available quantities did.
struct TResultadoDescuento {
    int Descontados = 0;  // articles whose decrement was committed
    bool Fallo = false;   // at least one decrement failed and was rolled back
};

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
    // Whether the kind's table holds a row under the kit's code.
    bool Existe(db::Query &q) override;
    // Beside the root's: its own article's, which every save stores.
    void Recordar(framework::TRecuerdo &r) override;

    // The light load of the components before a decrement: code, name,
    // factor and stock flags only. Nothing here (a set menu has no list).
    virtual void CargarComponentes(db::Query &q);
    // The plain header columns of a row of the kind's own table.
    virtual void SetDatosCabecera(const db::Query &ds) = 0;
    // Decrements the available quantity of every component that tracks it
    // (DISPONIBILIDAD), by the kit's units times the component's factor; each
    // decrement commits or rolls back the statement's transaction by itself
    // (TArticulo::DescontarCantDisponible). A failure does not stop the
    // others. Without a component list nothing is written.
    virtual TResultadoDescuento DescontarCantDisponible(db::Statement &s, double unidades);
    // Σ PRECIOCOSTE × FACTOR of the components, stored as the own article's
    // cost price and returned.
    virtual double CalcularPrecioCoste();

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
    // Frees the own article with its parts; only a destructor calls it.
    void LiberarArticulo();
    // The component article's columns of the kinds' joined reads (A the
    // article, I its sale VAT type), from A.ARTICULO_ to A.MARGENFIJO.
    static const std::string &ColumnasArticulo();

    std::string CODIGO;
    std::string NOMBRE;
    double PRECIO = 0;
    ArticuloSuelto Articulo;  // the own article
    // Created by the kinds that have components; set menus have none.
    std::unique_ptr<std::vector<ArticuloSuelto>> Componentes;
    // The kind's own row as read: a save writes back what it did not change.
    framework::TFilaLeida Fila;

protected:
    // Code, name, price, own article and copies of the other's components:
    // the copy of combined articles and packs.
    void AssignKit(const TKit &otro);
    // The own article's preset codes of each kind.
    void PresetArticulo(const std::string &familia, const std::string &subfamilia, int iva,
                        const std::string &magnitud);
    // The rows of the kind's lines table (none: no such table), then the
    // kind's own row, whose count is returned; the components are freed.
    // The own article's row stays.
    int EliminarKit(db::Statement &s, const std::string &tablaLineas);
    // The joined read of the kinds with a component list: the components
    // freed, the own article and its stock rows read by its current code,
    // then `sql`: the header from the first row (SetDatos) and a bare
    // component from every row whose `columnaArticulo` is not NULL, reading
    // the row, with FACTOR from `columnaFactor`; `porFila`, when given, takes
    // each component with its row. Returns the record count.
    // With `lineas`, each component also remembers its line as read; a
    // component whose article is no longer in the catalogue takes its line's code.
    int ConsultarConComponentes(db::Query &q, const std::vector<std::string> &sql, const SqlParams &params,
                                const std::string &columnaArticulo, const std::string &columnaFactor,
                                const std::function<void(TArticulo &, const db::Query &)> &porFila = {},
                                const TTablaLineas *lineas = nullptr);
    // A bare component from a row of a light load: code (articulo_), name
    // (the `columnaNombre` column), factor and the stock flags.
    void AddComponenteLigero(const db::Query &q, const std::string &columnaNombre);
    // One row per component, in list order, into the kind's lines table:
    // (<clave>, articulo_, factor) with the kit's code, the component's code
    // and FACTOR, and the classification NULL for a new line; a line read
    // takes back what it did not change.
    void InsertarLineas(db::Statement &s, const TTablaLineas &lineas);
    // The flags after a save or a delete: not new, not modified, loaded as given.
    void Guardado(bool cargado);
    // A new bare component appended to the list (created when missing).
    TArticulo &AddComponente();

    // The own-article step of a save: whether ARTICULO holds the own
    // article's code, asked on a query of the statement's transaction, which
    // `paso` then uses. The query is freed on every path; errors reach the caller.
    void PasoArticuloPropio(db::Statement &s, const std::function<void(bool existe, db::Query &q)> &paso);
    // The usual step: the own article inserted when its row is missing, and
    // on an update rewritten (without stock values) when it is there.
    void GuardarArticuloPropio(db::Statement &s, bool actualizar);
};
