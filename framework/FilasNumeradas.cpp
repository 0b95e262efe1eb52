/*
 * Brings an owner's stored row numbers into line with a list in memory: reads the stored numbers,
 * gives new ones above the highest known, then deletes the rows that no item holds. Numbers are
 * written through each item's pointer, and `nuevas` keeps those pointers, so the items must stay
 * in place until they are written.
 */
#include "framework/FilasNumeradas.h"

#include "framework/TObjetoGestion.h"

#include <algorithm>
#include <set>

namespace framework {

NumeracionDeFilas NumerarFilas(db::Statement &c, const FilasNumeradas &filas, const std::vector<NumeroDeFila> &items) {
    std::set<int> guardados;
    {
        db::Query q(c.transaction());
        SetSql(q, {"SELECT " + filas.columnaNumero + " FROM " + filas.tabla + " WHERE " + filas.columnaDueno + " = :DUENO"},
               {{"DUENO", filas.dueno}});
        q.open();
        for (q.first(); !q.eof(); q.next()) guardados.insert(q.field(0).asInteger());
        q.close();
    }
    std::set<int> tenidos;
    std::vector<int *> sinNumero;
    // Of two items holding 3, the first keeps it and the second is renumbered.
    for (const NumeroDeFila &item : items)
        if (item.nuevo || !tenidos.insert(*item.numero).second) sinNumero.push_back(item.numero);
    int mayor = filas.primero - 1;
    // Rows about to be deleted count too: with 1, 2 and 5 stored and 1 and 2 held, a new item gets
    // 6, not 5.
    if (!guardados.empty()) mayor = std::max(mayor, *guardados.rbegin());
    if (!tenidos.empty()) mayor = std::max(mayor, *tenidos.rbegin());
    NumeracionDeFilas numeracion;
    for (int *numero : sinNumero) {
        tenidos.insert(*numero = ++mayor);
        numeracion.nuevas.push_back(numero);
    }
    numeracion.mayor = mayor;

    for (int numero : guardados) {
        if (tenidos.count(numero)) continue;
        SetSql(c, {"DELETE FROM " + filas.tabla + " WHERE " + filas.columnaDueno + " = :DUENO AND " +
                       filas.columnaNumero + " = :NUMERO"},
               {{"DUENO", filas.dueno}, {"NUMERO", numero}});
        c.execute();
    }
    c.close();
    return numeracion;
}

}  // namespace framework
