#pragma once
// The rows a record owns in a table keyed by the record and a number (its
// contacts, addresses, lines), written from the record's list so that each
// row keeps its number: documents and other terminals name a row by it.
#include "db/Query.h"
#include "db/Value.h"
#include "framework/InsercionNumerada.h"

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace framework {

struct FilasNumeradas {
    std::string tabla;          // CONTACTOCLI
    std::string columnaDueno;   // CLIENTE_
    std::string columnaNumero;  // NUMEROCONT_
    db::Value dueno;            // the owner's key
    int primero = 1;            // the number of a first row
};

// One item of the list: its number, and whether it was never stored.
struct NumeroDeFila {
    int *numero;
    bool nuevo;
};

// What NumerarFilas gave: the items it numbered anew and the highest number
// stored or held once it had.
struct NumeracionDeFilas {
    std::vector<const int *> nuevas;
    int mayor = 0;
};

// Gives each new item (and each item whose number an earlier one holds) the
// number after the highest stored or held, and deletes the stored rows whose
// number no item holds. The caller then writes each item under its number
// (EscribirNumerada).
NumeracionDeFilas NumerarFilas(db::Statement &c, const FilasNumeradas &filas, const std::vector<NumeroDeFila> &items);

// Writes an item under its number (`escribir`, its insert or UPDATE OR
// INSERT). An item numbered anew that meets a row of the same owner and
// number another terminal is storing at that moment takes the number after
// the highest and is written again (framework::InsertarNumerado); an item
// that keeps its number is written once.
template <class F>
std::invoke_result_t<F> EscribirNumerada(db::Command &c, const FilasNumeradas &filas, NumeracionDeFilas &numeracion,
                                         int &numero, F &&escribir) {
    if (std::find(numeracion.nuevas.begin(), numeracion.nuevas.end(), &numero) == numeracion.nuevas.end())
        return escribir();
    return InsertarNumerado(c, filas.tabla, numero, [&](int) { return std::optional<int>(++numeracion.mayor); },
                            std::forward<F>(escribir));
}

}  // namespace framework
