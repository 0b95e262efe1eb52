#pragma once
// The SQL scripts of schema/, compiled in. Each returns its folder's .sql files
// joined in name order; run them with db::Script.
#include <string>

namespace schema {
std::string businessScript();  // the business database (orders, masters, CONFIG)
std::string suiteScript();     // the suite system database "KORVANE.SISTEMA.FDB"
std::string monitorScript();   // the kitchen program's own system database "ZELT.SISTEMA.FDB"
}  // namespace schema
