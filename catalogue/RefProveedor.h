#pragma once
// A supplier's own reference for an article (table REFSPROVEEDOR, keyed by
// article, supplier and reference).
#include <string>

class TArticulo;

class TRefProveedor {
public:
    void SetArticulo(TArticulo *articulo) { Articulo = articulo; }

    std::string ARTICULO_;
    std::string PROVEEDOR_;
    std::string REFARTICULO_;
    TArticulo *Articulo = nullptr;  // not owned
};
