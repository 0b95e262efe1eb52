#pragma once
// The rows a record owns in a table keyed by the record and a number (its
// contacts, addresses, lines), written from the record's list so that each
// row keeps its number: documents and other terminals name a row by it.
#include "db/Query.h"
#include "db/Value.h"

#include <string>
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

// Gives each new item (and each item whose number an earlier one holds) the
// number after the highest stored or held, and deletes the stored rows whose
// number no item holds. The caller then writes each item under its number.
void NumerarFilas(db::Statement &c, const FilasNumeradas &filas, const std::vector<NumeroDeFila> &items);

}  // namespace framework
