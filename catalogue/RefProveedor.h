#pragma once
// A supplier's own reference for an article (table REFSPROVEEDOR, keyed by
// article, supplier and reference). The stored row copies the linked
// article's unit, sale VAT type, subfamily, that subfamily's family and usual
// supplier at the time of saving. Database errors reach the caller.
#include "db/Query.h"

#include <string>

class TArticulo;

class TRefProveedor {
public:
    void SetArticulo(TArticulo *articulo) { Articulo = articulo; }

    // Nothing, and 0, without reference text or linked article. An article
    // lacking its unit, VAT type, subfamily, subfamily's family or supplier
    // is refused (std::runtime_error naming it) before anything is written.
    int Insertar(db::Statement &s);
    // Whether the row of article, supplier and reference is stored.
    bool Existe(db::Query &q);

    std::string ARTICULO_;
    std::string PROVEEDOR_;
    std::string REFARTICULO_;
    TArticulo *Articulo = nullptr;  // not owned
};
