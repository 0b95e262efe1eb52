#pragma once
// Stock lines against the engine: line rows written as plain SQL, and line
// objects of either side that carry a document key (type, series, number).
#include "framework/Serie.h"
#include "stockdocs/LineaAlmacen.h"
#include "stockdocs/tests/DocumentosPrueba.h"
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class Lado { Venta, Compra };

using testsupport::Columnas;
using testsupport::InsertarFila;

struct ClaveLinea {
    Lado lado;
    int tipo, serie, numero, numLin;
};

class LineaAlmacenDbTest : public MasterDbTest<> {
protected:
    static const char *Tabla(Lado lado) { return lado == Lado::Compra ? "LINEAENTRADA" : "LINEASALIDA"; }

    // The row of a line with its article, text and quantities.
    void Fila(const ClaveLinea &c, const std::string &articulo = "A1", const std::string &concepto = "",
              double cantidad = 1, double servida = 0) {
        Exec(std::string("INSERT INTO ") + Tabla(c.lado) +
             " (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, CANT_SERVIDA, CANT_PEDIDA) VALUES (" +
             std::to_string(c.tipo) + ", " + std::to_string(c.serie) + ", " + std::to_string(c.numero) + ", " +
             std::to_string(c.numLin) + ", '" + articulo + "', '" + concepto + "', " + std::to_string(cantidad) +
             ", " + std::to_string(servida) + ", 0)");
    }

    // A line object of that key; its document belongs to the fixture.
    TLineaAlmacen &Linea(const ClaveLinea &c) {
        auto linea = std::make_unique<TLineaAlmacen>();
        if (c.lado == Lado::Venta) {
            auto d = Salida(c.tipo);
            linea->DocumentoVenta = d.get();
            Guardar(std::move(d), c);
        } else {
            auto d = Entrada(c.tipo);
            linea->DocumentoCompra = d.get();
            Guardar(std::move(d), c);
        }
        linea->SetNumLinArt(c.numLin);
        lineas_.push_back(std::move(linea));
        return *lineas_.back();
    }

    // The row and its line object.
    TLineaAlmacen &Guardada(const ClaveLinea &c, const std::string &articulo = "A1", const std::string &concepto = "",
                            double cantidad = 1, double servida = 0) {
        Fila(c, articulo, concepto, cantidad, servida);
        return Linea(c);
    }

    // One column of the line's row.
    db::Value Columna(const ClaveLinea &c, const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM " + Tabla(c.lado) + " WHERE TIPO_=" + std::to_string(c.tipo) +
                      " AND SERIE_=" + std::to_string(c.serie) + " AND NUMERO_=" + std::to_string(c.numero) +
                      " AND NUM_LIN=" + std::to_string(c.numLin));
    }

private:
    void Guardar(std::unique_ptr<TDocumento> d, const ClaveLinea &c) {
        d->Serie->SetSerie(c.serie);
        d->SetNumero(c.numero);
        documentos_.push_back(std::move(d));
    }

    std::vector<std::unique_ptr<TDocumento>> documentos_;
    std::vector<std::unique_ptr<TLineaAlmacen>> lineas_;
};
