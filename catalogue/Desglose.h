#pragma once
// Breakdowns of an article: its variants by property values (a size, a
// colour), each with its own tariffs, factors, margins, fee values, expiry
// date, stock per warehouse and bar codes, and the one a sale or stock line
// has chosen.
//
// A breakdown whose values are all fixed is stored in DESGLOSE (its values in
// DESG_PROP_VAL, its stock per warehouse in DESG_ALMACEN, its bar codes in
// CODIGOBARRAS). A breakdown with a value of a property with variable values
// (a length typed at sale time) lives in memory only: its stock is the
// article's own (ARTALMACEN), moved by the article's stock formula evaluated
// on the breakdown's values.
//
// Reads take the caller's query, writes the caller's statement; the existence
// tests they need run on queries of their own on the same transaction.
// Database errors reach the caller.
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAlmacen;
class TArticulo;
class TCodigoBarras;
class TConjuntoPropiedades;
class TDesglose;
class TPropiedad;
class TValorPropiedad;

// Stock, minimum and maximum of one breakdown in one warehouse (DESG_ALMACEN).
class TStock {
public:
    TStock();
    ~TStock();
    TStock(const TStock &) = delete;
    TStock &operator=(const TStock &) = delete;

    // Values, the warehouse (into this row's own), the breakdown link and the row read.
    TStock &Assign(const TStock &otro);
    // Remembers the data set's current row (ALMACEN_, EXMIN, EXMAX; the
    // breakdown's key from the breakdown) as this row read: a later
    // Actualizar gives back the limits the user did not change. Needs the
    // breakdown link and its article.
    void Leido(const db::Query &ds);
    // The row, registered now when it has no date. 0, and nothing run, without a breakdown.
    int Insertar(db::Statement &s);
    // Minimum and maximum: STOCK changes only through Insertar and
    // DescontarStock. A limit still as read is written as the row held it
    // (a NULL stays NULL).
    int Actualizar(db::Statement &s);
    // Subtracts the quantity from STOCK (a negative one adds).
    int DescontarStock(db::Statement &s, double cantidad);

    void SetStock(double v) { STOCK = v; }
    void SetExMin(double v) { EXMIN = v; }
    void SetExMax(double v) { EXMAX = v; }

    const std::unique_ptr<TAlmacen> Almacen;  // only its code is used
    double STOCK = 0;
    double EXMIN = 0;
    double EXMAX = 0;
    db::DateTime DESGFECHAALTA;      // day 0: not set
    TDesglose *Desglose = nullptr;   // not owned
    // The DESG_ALMACEN row it was read from.
    framework::TFilaLeida Fila;

private:
    SqlParams Clave() const;
    SqlParams Limites() const;
};

class TDesglose : public TObjetoGestion {
public:
    TDesglose();
    ~TDesglose() override;

    // Frees the bar codes; margins 0, no expiry date, visible, new. Prices,
    // factors, values and stock rows stay.
    void Init() override;
    // The rows of one breakdown, the data set on its first row (the grouped
    // load of TConjuntoDesgloses::Cargar): the columns from the first row,
    // one value per property from the rows of the first warehouse, one stock
    // row per warehouse. Leaves the data set on the next breakdown's first row.
    // With its article set, the breakdown and its stock rows remember the
    // rows read: the margins the load took from the article (the row's
    // D<margin> columns hold the breakdown's own, NULL where it keeps none)
    // are written back as the row held them while the user leaves them.
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;
    // The DESGLOSE row, then its values, stock rows and bar codes. A breakdown
    // with a variable value writes nothing and gives 0.
    int Insertar(db::Statement &s) override;
    int Eliminar(db::Statement &s) override;  // deletes nothing
    // The DESGLOSE row, then the stock rows' limits and the bar codes
    // re-synchronised. The values are not rewritten. What is still as read
    // is written as the row held it.
    int Actualizar(db::Statement &s) override;
    // Beside the root's: its row as read and what a save links to it (its
    // stock rows and bar codes).
    void Recordar(framework::TRecuerdo &r) override;
    // The tariffs alone, those still as read written as the row held them.
    // A refusal throws in Spanish, naming the article and the breakdown's
    // values ("Artículo A3 «Camiseta», desglose 1 «Talla: Mediana»").
    virtual int ActualizarTarifas(db::Statement &s);

    // Copies every field and the row read, and replaces values and stock
    // rows by copies; values get no property object. Bar codes are not copied.
    TDesglose &Assign(const TDesglose &otro);

    // Replaces the stock rows by those of DESG_ALMACEN; returns the rows read.
    int CargarStock(db::Query &q);
    bool ExisteEnAlmacen(db::Query &q, const TAlmacen &almacen);
    // Position of the stock row of that warehouse (by code), -1 when none.
    int IndiceAlmacen(const TAlmacen &almacen) const;
    // No value's property has variable values (a value without property counts as fixed).
    bool SinValoresVariables() const;
    // Moves the stock of a sale (negative quantities add): with fixed values
    // this breakdown's row of the warehouse, false when it has none; with a
    // variable value the article's own row (ARTALMACEN) by the quantity times
    // CalcularFormulaStock, false when the article has no row there. True and
    // nothing moved when the article does not move stock.
    bool DescontarStock(db::Statement &s, TAlmacen &almacen, double cantidad);
    // Stock units per sold unit: 1 without a stock formula, else the formula
    // over p1, p2, … (one per property of the article) with the values'
    // descriptions as numbers (0 when one is not a number). A formula that
    // does not parse or gives no finite number throws std::runtime_error.
    double CalcularFormulaStock() const;
    // "Talla: M, Color: Rojo", with " dd/mm/yyyy" of the expiry date when set.
    std::string GetTextoValores() const;
    // "M, Rojo", with the expiry date likewise.
    std::string GetTextoDescripciones() const;

    // The satellite writes of Insertar and Actualizar.
    int InsertarValores(db::Statement &s);
    int InsertarStock(db::Statement &s);
    int InsertarCodigosBarras(db::Statement &s);
    int ActualizarStock(db::Statement &s);
    int EliminarStockSobrante(db::Statement &s);
    int ActualizarCodigosBarras(db::Statement &s);
    int EliminarCodigosBarrasSobrantes(db::Statement &s);

    // Each frees the items of one list and empties it.
    void LimpiarValores();
    void LimpiarStock();
    void LimpiarCodigosBarras();

    // Values, in property order. Each value points back to this breakdown and
    // to its property object, which this breakdown owns with it (none: a value
    // of a property that is not known).
    TValorPropiedad &AddValor(std::unique_ptr<TValorPropiedad> valor, std::unique_ptr<TPropiedad> propiedad = nullptr);
    // The value of a line's property row (PROPIEDAD_, VALOR_ and VALOR_LIN),
    // with a property object of its own that takes the name, description and
    // variable-values flag of the same property in `conocidas` when it is there.
    TValorPropiedad &AddValorDeLinea(const db::Query &ds, TConjuntoPropiedades &conocidas);
    int GetNumValores() const { return static_cast<int>(Valores.size()); }
    TValorPropiedad *GetValor(int index) const;  // throws std::out_of_range
    // Gives value i a property object of its own, replacing the one it had.
    void SetPropiedadValor(int index, std::unique_ptr<TPropiedad> propiedad);
    // Appends a stock row or a bar code and points it to this breakdown.
    TStock &AddStock(std::unique_ptr<TStock> stock);
    TCodigoBarras &AddCodigoBarras(std::unique_ptr<TCodigoBarras> codigo);

    void SetCodigo(std::int32_t codigo) { DESGLOSE_ = codigo; }
    void SetFactor(double v) { FACTOR = v; }
    void SetFactorCompra(double v) { FACTORCOMPRA = v; }
    void SetImpTasa(double v) { IMPTASA = v; }
    void SetPorTasa(double v) { PORTASA = v; }
    void SetDtoCompra(double v) { DTO_COMPRA = v; }
    void SetCosteBruto(double v) { COSTE_BRUTO = v; }

    // Fields, in this order.
    std::int32_t DESGLOSE_ = 1;
    double TARIFA1 = 0, TARIFA2 = 0, TARIFA3 = 0;
    double TARIFA1S = 0, TARIFA2S = 0, TARIFA3S = 0;
    // Margins of tariffs 1 to 3, as the article's.
    std::array<double, 3> MARGENT{}, MARGENTS{}, MARGENCOMT{}, MARGENCOMTS{};
    double FACTOR = 1.0;
    double FACTORCOMPRA = 1.0;
    bool Generado = false;          // made by the combination generator
    TArticulo *Articulo = nullptr;  // not owned
    bool Seleccionado = false;      // chosen for a line
    std::string IMAGEN;
    double Cantidad = 0;            // quantity entered for it on a line
    double PRECIOCOSTE = 0;
    double IMPTASA = 0;
    double PORTASA = 0;
    double DTO_COMPRA = 0;
    double COSTE_BRUTO = 0;
    db::DateTime FECHACAD;          // expiry; day 0: none
    bool VISIBLE = true;
    std::vector<std::unique_ptr<TStock>> Stocks;  // per warehouse
    std::vector<std::unique_ptr<TCodigoBarras>> CodigosBarras;
    // The DESGLOSE row it was read from.
    framework::TFilaLeida Fila;

private:
    struct Valor {
        std::unique_ptr<TValorPropiedad> valor;
        std::unique_ptr<TPropiedad> propiedad;
    };
    SqlParams Parametros() const;
    SqlParams Clave() const;
    std::string ConFecha(std::string texto) const;
    std::vector<Valor> Valores;
};

// The breakdowns of one article, owned.
class TConjuntoDesgloses {
public:
    TConjuntoDesgloses();
    TConjuntoDesgloses(const TConjuntoDesgloses &) = delete;
    TConjuntoDesgloses &operator=(const TConjuntoDesgloses &) = delete;
    ~TConjuntoDesgloses();

    // Loads the owning article's breakdowns with one query (values, stock
    // rows, margins falling back to the article's), sorted by code. Unless
    // plain, the combinations of the article's property values that are not
    // stored yet are added (each under the first free code, the article then
    // marked modified) and the bar codes attached. Returns the rows read plus
    // the combinations added; 0 without an article or properties.
    int Cargar(db::Query &q, bool plano);
    // Attaches the article's breakdown bar codes to the breakdown at the
    // position of their DESGLOSE_; returns the rows read.
    int CargarCodigosBarras(db::Query &q);
    // Replaces the set by every combination of the article's property values,
    // the first property varying slowest, coded 1..n. None when a property
    // has variable values. Returns the number made.
    int GenerarCombinaciones();
    // Position of the first breakdown with the same values (trimmed texts and
    // property codes, in order), -1 when none; the search stops at the first
    // breakdown with another number of values.
    int BuscarIgual(const TDesglose *desglose) const;
    // Every breakdown, when the article is not marked new.
    int Insertar(db::Statement &s);
    // Breakdowns marked new and modified are inserted, others marked modified updated.
    int Actualizar(db::Statement &s);
    // Copies of the other's breakdowns, each value with a property object of
    // its own; the owning article is taken from the other.
    TConjuntoDesgloses &Assign(const TConjuntoDesgloses &otro);

    // Deletes every breakdown.
    void Clear();
    // Appends the breakdown and links it to the owning article.
    TDesglose &Add(std::unique_ptr<TDesglose> desglose);
    int GetCount() const { return static_cast<int>(Desgloses.size()); }
    TDesglose *GetItem(int index) const;  // throws std::out_of_range

    TDesglose *GetSeleccionado() const;  // the first selected breakdown, or none
    std::int32_t GetIdSeleccionado() const;  // its code; 0 when none is selected
    // Selects every breakdown with that code, and only those.
    void SeleccionarPorCodigo(std::int32_t codigo);
    // Clears every selection, and with conCantidad every line quantity.
    void ClearSeleccion(bool conCantidad);

    TArticulo *Articulo = nullptr;  // the owning article, not owned
    bool Generado = false;          // filled by combining property values

private:
    std::vector<std::unique_ptr<TDesglose>> Desgloses;
};
