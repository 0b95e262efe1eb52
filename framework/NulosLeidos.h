#pragma once
// The NULL columns of a row read, for the ticket memories that still keep
// them this way; every other record keeps its row with framework::TFilaLeida.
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

}  // namespace framework
