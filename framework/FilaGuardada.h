#pragma once
// The stored row a record was read from, so that saving the record again
// writes back what the row held wherever the record still holds what it
// read. A record turns its row into fields and its fields into parameters,
// and that round is not always exact: a NULL reads as an empty text or 0, a
// flag "s" or an ACTIVO of 5 reads as a plain yes, a value the record cannot
// use (an unknown country, a damaged logo) reads as a default. Saved
// unchanged, such a record would still change the row other terminals read.
//
//     void TCaja::SetDatos(const db::Query &ds) { …; fila_.Leer(ds); fila_.Escritos(Parametros(*this)); }
//     int TCaja::Actualizar(db::Statement &s) {
//         SqlParams p = Parametros(*this);
//         fila_.ComoSeLeyo(p, {"CAJA_"});
//         …
//     }
#include "framework/TObjetoGestion.h"

#include <map>
#include <string>
#include <vector>

namespace framework {

class FilaGuardada {
public:
    // Keeps every column of the data set's current row (the first column of
    // each name, as the record's reads take them) and forgets what was
    // written after an earlier read.
    void Leer(const db::Query &ds);
    // What the record writes right after the read: the values its save
    // binds, by parameter name. A read that goes on after its SetDatos (a
    // country, a split) gives them again at its end.
    void Escritos(const SqlParams &valores);
    // Both at once, for a record whose read ends with its SetDatos.
    void Recordar(const db::Query &ds, const SqlParams &escritos) {
        Leer(ds);
        Escritos(escritos);
    }
    void Olvidar();
    bool Leida() const { return leida_; }

    // Each value of `valores` (an UPDATE of the row read) that is still the
    // one Escritos saw becomes the value the row stored, so that what the
    // record did not change is written as it was. Nothing changes when the
    // key values (`clave`, parameter names) are not the ones read: another
    // row is written as any save writes it. `marcas` are columns a save sets
    // for any change (SINCRONIZADO 'N' to send the row again): they keep
    // their stored value only when nothing else changed. `columnas` names
    // the column of a parameter named otherwise (parameter to column).
    void ComoSeLeyo(SqlParams &valores, const std::vector<std::string> &clave,
                    const std::vector<std::string> &marcas = {},
                    const std::map<std::string, std::string> &columnas = {}) const;

    // The one UPDATE of the row read (`sql`), its values as ComoSeLeyo leaves
    // them, run inside framework::GuardarEntero: a refusal throws a db::Error
    // naming `registro` in Spanish. The rows affected.
    int Actualizar(db::Statement &s, const std::string &registro, const std::vector<std::string> &sql,
                   SqlParams valores, const std::vector<std::string> &clave,
                   const std::map<std::string, std::string> &columnas = {}) const;

    // Whether the parameter still holds what Escritos saw (false before a read).
    bool SinCambios(const SqlParams &valores, const std::string &parametro) const;
    // The column's stored value (NULL when the row did not have it).
    db::Value Almacenado(const std::string &columna) const;

private:
    bool leida_ = false;
    std::map<std::string, db::Value> fila_;       // by upper-case column
    std::map<std::string, db::Value> escritos_;   // by upper-case parameter
    bool hayEscritos_ = false;
};

}  // namespace framework
