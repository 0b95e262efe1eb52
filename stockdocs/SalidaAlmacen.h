#pragma once
// Base of the goods-out documents (table SALIDAALMACEN, keyed by TIPO_,
// SERIE_ and NUMEROSALIDA_): sales quotes (8), customer orders (9) and sales
// delivery notes (10). Its lines are stock lines.
//
// The persistence operations do nothing yet: a goods-out document built here
// carries a document key (type, series, number), its customer and its lines.
#include "documents/Documento.h"
#include "parties/Cliente.h"
#include "stockdocs/LineaAlmacen.h"

#include <memory>
#include <string>
#include <vector>

class TAlmacen;

class TSalidaAlmacen : public TDocumento {
public:
    TSalidaAlmacen();
    ~TSalidaAlmacen() override;

    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    void Init() override;
    void Reservado13() override;
    std::string GetDescripcion() const override { return Leyenda(); }

    std::unique_ptr<TAlmacen> Almacen;  // the goods leave from it
    TCliente Cliente;
    std::vector<std::unique_ptr<TLineaAlmacen>> Lineas;  // in order; an entry may be empty
};
