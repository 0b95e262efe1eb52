#pragma once
// Extras an article offers at the point of sale: groups (table GRUPOEXTRA)
// of extras (table EXTRAART), each extra another article sold with it, with a
// factor and a price increment, or a free comment. Groups and extras carry
// the colour and font of their buttons. A group read and saved again stores
// its rows as they were but for what changed: an extra whose DESCEXTRA is
// NULL goes on showing its article's name, whatever that becomes. A group's
// save is all or nothing inside the caller's transaction, its refusal said
// in Spanish.
#include "catalogue/Articulo.h"
#include "framework/Color.h"
#include "framework/Font.h"
#include "framework/TObjetoGestion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TComentario {
public:
    TComentario &Assign(const TComentario &otro);

    std::string Texto;
};

class TExtraArticulo {
public:
    TExtraArticulo();
    TExtraArticulo(const TExtraArticulo &) = delete;
    TExtraArticulo &operator=(const TExtraArticulo &) = delete;
    ~TExtraArticulo();

    // "Arial", white, 10, bold.
    static TFont FuenteDefecto();

    // Factor, increment, order, the first value, group code, colour and font;
    // the article (a new bare article) and the comment are copied too.
    TExtraArticulo &Assign(const TExtraArticulo &otro);
    // The article's name, else the comment's text, else empty.
    std::string GetTexto() const;
    void SetOrden(std::int32_t orden) { ORDENEXTRA = orden; }

    double FACTOREXTRA = 1.0;
    double INCEXTRA = 0;  // price increment
    std::int32_t ORDENEXTRA = 1;
    std::string GRUPOEXTRA_;
    TColor COLORBOTON = clNone;
    TFont Fuente = FuenteDefecto();
    ArticuloSuelto Articulo;                  // or none
    std::unique_ptr<TComentario> Comentario;  // or none
    std::int32_t Valor1 = 0, Valor2 = 0;      // not stored
    framework::TFilaLeida Fila;               // its EXTRAART row as its group read it
};

class TGrupoExtraArticulo : public TObjetoGestion {
public:
    TGrupoExtraArticulo();
    ~TGrupoExtraArticulo() override;

    // "Arial", white, 11, bold.
    static TFont FuenteDefecto();

    // Code, description, order 1, no limits, no extras; colour and font stay.
    void Init() override;
    // GRUPOEXTRA_, DESCGRUPOEXTRA, COLORBOTON and the font are required;
    // ORDENEXTRA, MINIMO and MAXIMO when present, then an article's own
    // MINEXTRAS and MAXEXTRAS override the group's limits.
    void SetDatos(const db::Query &ds) override;
    // The group's row and its extras; 0, and no extras, when it is not stored.
    int Consultar(db::Query &q) override;
    // The group's row (limits of 0 and no colour as NULL), then its extras.
    int Insertar(db::Statement &s) override;
    // The group's row, then its extras deleted and written again.
    int Actualizar(db::Statement &s) override;
    // The group's row only: its EXTRAART rows stay.
    int Eliminar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(GRUPOEXTRA_); }
    void SetKeyValue(const db::Value &value) override { GRUPOEXTRA_ = value.toString(); }
    std::string GetDescripcion() const override { return DESCGRUPOEXTRA; }

    // Code, description, limits, colour, font and copies of the extras; the
    // order stays.
    TGrupoExtraArticulo &Assign(const TGrupoExtraArticulo &otro);
    // Replaces the extras by the group's EXTRAART rows in their order: an
    // article (read with its VAT and unit, DESCEXTRA as its name when
    // stored), a comment, or neither. The extras' group code stays empty.
    int CargarExtras(db::Query &q);
    // One EXTRAART row per extra in list order, with its own order number;
    // returns the number of extras.
    int InsertarExtras(db::Statement &s);
    int EliminarExtras(db::Statement &s);
    int LimpiarExtras();
    TExtraArticulo *GetExtra(int index) const;  // throws std::out_of_range
    TArticulo *GetArticulo(int index) const;    // throws std::out_of_range

    std::string GRUPOEXTRA_;
    std::string DESCGRUPOEXTRA;
    std::int32_t ORDENEXTRA = 1;  // among an article's groups
    std::int32_t MINIMO = 0;      // 0: no minimum
    std::int32_t MAXIMO = 0;      // 0: no maximum
    TColor COLORBOTON = clNone;
    TFont Fuente = FuenteDefecto();
    std::vector<std::unique_ptr<TExtraArticulo>> Extras;  // in ORDENEXTRA order
    std::vector<ArticuloSuelto> Articulos;
    std::int32_t Valor = 0;  // not stored
    framework::TFilaLeida Fila;  // the GRUPOEXTRA row read
};
