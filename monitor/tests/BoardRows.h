#pragma once
// Board rows made by hand, for tests of the board that need no database: a
// dish of an order at a place, sent half an hour before a fixed now.
#include "monitor/board/BoardRow.h"

#include <functional>
#include <string>

namespace boardrows {

inline const db::DateTime kNow = db::DateTime::fromParts(2026, 3, 10, 13, 0, 0);
inline db::DateTime SecondsAgo(double s) { return kNow.addSeconds(-s); }
inline db::DateTime MinutesAgo(double m) { return SecondsAgo(60 * m); }

inline BoardRow Dish(const std::string &order, const std::string &concepto, int course = 0,
                     const std::string &place = "M01")
{
    static int nextLine = 1;
    BoardRow r;
    r.IdComandaAlt = order;
    r.IdComanda = static_cast<int>(std::hash<std::string>()(order) % 10000);
    r.NumComanda = 7;
    r.Localizador = place;
    r.DescLoc = "Mesa " + place;
    r.Salon = "1";
    r.NomSalon = "Comedor";
    r.LOrdArt = course;
    r.OrdenArt = course;
    r.Concepto = concepto;
    r.Cantidad = 1;
    r.CantidadTotal = 1;
    r.CantidadMaxima = 1;
    r.CantidadMinima = 1;
    r.CodigoMenu = "0";
    r.Grupo = "";
    r.ParteDeMenu = "N";
    r.EstadoPrep = "0";
    r.Hora = r.HoraEnvio = r.FechaHoraEnvio = r.LastUpdate = MinutesAgo(30);
    r.IdLinComanda = nextLine;
    r.NumLin = nextLine;
    r.NumLinComanda = nextLine;
    r.IdEnvioComanda = 1;
    r.NComensales = 4;
    r.NomVendedor = "Ana";
    ++nextLine;
    return r;
}

// A dish of the set menu "Menú del día" (code MD) in a menu group.
inline BoardRow MenuDish(const std::string &order, const std::string &concepto, int idLin, int position,
                         const std::string &grupo = "G1", int course = 0)
{
    BoardRow r = Dish(order, concepto, course);
    r.ParteDeMenu = "S";
    r.CodigoMenu = "MD";
    r.ConceptoMenu = "Menú del día";
    r.Grupo = grupo;
    r.IdLinComanda = idLin;
    r.NumLin = idLin;
    r.NumLinMenu = position;
    return r;
}

}  // namespace boardrows
