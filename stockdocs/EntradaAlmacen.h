#pragma once
// Base of the goods-in documents (table ENTRADAALMACEN): purchase quotes (8),
// purchase orders (9) and purchase delivery notes (10). Its lines are stock
// lines of LINEAENTRADA.
//
// The persistence operations do nothing yet: a goods-in document built here
// carries a document key (type, series, number), its supplier and its lines.
#include "documents/Documento.h"
#include "stockdocs/LineaAlmacen.h"

#include <memory>
#include <string>
#include <vector>

class TAlmacen;
class TProveedor;

class TEntradaAlmacen : public TDocumento {
public:
    // Moves stock, a stock document, not paid; dated now.
    TEntradaAlmacen();
    ~TEntradaAlmacen() override;

    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    void Init() override;
    void Reservado13() override;
    std::string GetDescripcion() const override;  // "Albarán de Compra : 0001/0000023"

    std::unique_ptr<TProveedor> Proveedor;  // always present
    std::unique_ptr<TAlmacen> Almacen;      // the goods enter it
    int NUMBULTOS = 1;
    std::vector<std::unique_ptr<TLineaAlmacen>> Lineas;  // in order; an entry may be empty
};
