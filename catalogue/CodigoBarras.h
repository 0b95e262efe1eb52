#pragma once
// A bar code of an article, or of one of its breakdowns (table CODIGOBARRAS,
// DESGLOSE_ 0 for the article's own codes). Each row repeats the owning
// article's unit, sale VAT type, subfamily and family codes; the same code
// may be stored for two articles.
//
// The owning article is the breakdown's article when a breakdown is set,
// else the article. Statements and queries are the caller's; database errors
// reach the caller.
#include "db/Query.h"

#include <cstdint>
#include <string>

class TArticulo;
class TDesglose;

class TCodigoBarras {
public:
    // Nothing, and 0, when the code or the owning article's code is empty
    // (or there is no owner).
    int Insertar(db::Statement &s);
    // Classification, type and breakdown of the row of the owner and code.
    int Actualizar(db::Statement &s);
    // Whether the row (owner, code, breakdown) is stored.
    bool Existe(db::Query &q);
    // True when exactly one row holds the code; its article and breakdown are
    // then ArticuloEncontrado and DesgloseEncontrado, else empty and 0.
    bool Buscar(db::Query &q, const std::string &codigo);

    void SetCodigo(const std::string &codigo) { CODIGO_ = codigo; }
    void SetTipo(const std::string &tipo) { TIPO = tipo; }

    std::string TIPO;
    std::string ArticuloEncontrado;   // article code found by a look-up
    std::int32_t DesgloseEncontrado = 0;  // breakdown code found by a look-up
    TDesglose *Desglose = nullptr;    // breakdown the code belongs to; not owned
    TArticulo *Articulo = nullptr;    // article, for its own codes; not owned
    std::string CODIGO_;

private:
    TArticulo *Propietario() const;
    // ARTICULO_ and DESGLOSE_ of the row.
    void Clave(db::Command &c, const TArticulo &propietario) const;
    // The insert or the update, bound from the code and its owner.
    int Escribir(db::Statement &s, const std::string &sql, const TArticulo &propietario) const;
};
