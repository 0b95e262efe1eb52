#pragma once
// A row read and written again keeps the NULLs another terminal or an older
// write left in it. The object reads a NULL as an empty text, 0, false, the
// zero date or a default (the default country, a risk mode), and its write
// would store that value instead. What the write of the record just read
// binds for each column that held NULL is remembered; a value that is still
// that at the write goes back as NULL, and one changed since is stored.
#include "db/Query.h"
#include "framework/TObjetoGestion.h"

#include <map>
#include <set>
#include <string>

namespace framework {

// The columns of the data set's current row that hold NULL (upper case).
std::set<std::string> ColumnasNulas(const db::Query &ds);

// A parameter's column: `columnas` names those whose parameter is named
// otherwise (upper case, parameter to column).
using ColumnasDeParametros = std::map<std::string, std::string>;
std::string ColumnaDe(const std::string &parametro, const ColumnasDeParametros &columnas);

// The NULLs of the one row a record was read from, under that row's key:
// only a write of the same row gives them back. A record read under one key
// and written under another (a copy) writes as a first write does.
class NulosDeRegistro {
public:
    // `nulas`: the columns the row held NULL; `escritos`: what a write of the
    // record as just read binds, by parameter.
    void Leer(const std::set<std::string> &nulas, const db::Value &clave, const SqlParams &escritos,
              const ColumnasDeParametros &columnas = {});
    void Olvidar();
    // Each value still as the NULL was read goes back as NULL, when `clave`
    // is the key of the row read.
    void Aplicar(SqlParams &valores, const db::Value &clave) const;

private:
    std::map<std::string, db::Value> leidos_;  // parameter (upper case): the value its NULL read as
    std::string clave_;
    bool leido_ = false;
};

}  // namespace framework
