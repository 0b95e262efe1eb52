#pragma once
// A bar code of an article, or of one of its breakdowns (table CODIGOBARRAS,
// DESGLOSE_ 0 for the article's own codes).
#include <cstdint>
#include <string>

class TArticulo;
class TDesglose;

class TCodigoBarras {
public:
    void SetCodigo(const std::string &codigo) { CODIGO_ = codigo; }
    void SetTipo(const std::string &tipo) { TIPO = tipo; }

    std::string TIPO;
    std::string ArticuloEncontrado;   // article code found by a look-up
    std::int32_t DesgloseEncontrado = 0;  // breakdown code found by a look-up
    TDesglose *Desglose = nullptr;    // breakdown the code belongs to; not owned
    TArticulo *Articulo = nullptr;    // article, for its own codes; not owned
    std::string CODIGO_;
};
