#pragma once
// Breakdowns of an article: its variants by property values (a size, a
// colour), each with its own code and factors, and the one a sale or stock
// line has chosen.
#include "framework/TObjetoGestion.h"

#include <cstdint>
#include <memory>
#include <vector>

class TArticulo;

class TDesglose : public TObjetoGestion {
public:
    TDesglose();
    ~TDesglose() override;

    void Init() override;  // flags only: code, factors and selection stay
    // DESGLOSE_, FACTOR and FACTORCOMPRA, each when the row has it.
    void SetDatos(const db::Query &ds) override;

    // Code, factors, selection and article link.
    TDesglose &Assign(const TDesglose &otro);
    void SetCodigo(std::int32_t codigo) { DESGLOSE_ = codigo; }
    void SetFactor(double v) { FACTOR = v; }
    void SetFactorCompra(double v) { FACTORCOMPRA = v; }
    // Stock units per sold unit: 1.0 when the owning article has no stock
    // formula. A formula is not evaluated yet: it raises std::logic_error.
    double CalcularFormulaStock() const;

    std::int32_t DESGLOSE_ = 1;
    double FACTOR = 1.0;
    double FACTORCOMPRA = 1.0;
    bool Seleccionado = false;      // chosen for a line
    TArticulo *Articulo = nullptr;  // not owned
};

// The breakdowns of one article, owned.
class TConjuntoDesgloses {
public:
    TConjuntoDesgloses();
    TConjuntoDesgloses(const TConjuntoDesgloses &) = delete;
    TConjuntoDesgloses &operator=(const TConjuntoDesgloses &) = delete;
    ~TConjuntoDesgloses();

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

    // Replaces the breakdowns by copies of the other's and takes its owning article.
    TConjuntoDesgloses &Assign(const TConjuntoDesgloses &otro);

    TArticulo *Articulo = nullptr;  // the owning article, not owned
    bool Generado = false;          // filled by combining property values

private:
    std::vector<std::unique_ptr<TDesglose>> Desgloses;
};
