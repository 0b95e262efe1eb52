#pragma once
// Made-up kitchen orders for the demo and the benchmarks: new orders of a
// small restaurant menu (plain dishes, set menus with their courses, extras,
// comments) at the places and by the sellers of the business database, and
// now and then a change to an order already sent: a dish cancelled, a dish
// added or the order moved to another place.
//
// Each order is a parked ticket, handled as a terminal handles it: a new one
// draws its parked number, has its header stored and its lines parked, is sent
// to the kitchen and marked printed; a change reads the parked ticket back
// (with what the kitchen renumbered meanwhile), changes it, parks it again and
// sends what changed. The caller commits each sending. The same seed gives the
// same orders.
#include "tickets/KitchenOrderWriter.h"

#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

class TArticulo;
class TLineaVenta;
class TTicket;

class KitchenOrderGenerator {
public:
    explicit KitchenOrderGenerator(db::Transaction &tr, unsigned seed = 1);

    // Reads the places, the active sellers, the customer the orders are for
    // (the lowest code), the monitor definitions and whether any offer is
    // defined (new orders then take the offers in force). Throws
    // std::runtime_error when the database defines no monitor or no customer.
    void Cargar();
    // Sends to these monitors only (codes as in ZELTORA); empty: every one.
    // Throws std::runtime_error for a code that is not defined.
    void SetMonitores(const std::vector<std::string> &codigos);
    const std::vector<std::string> &Monitores() const { return monitores_; }

    // Share of sendings, in percent, that change an earlier order (0 to 100).
    void SetPorcentajeCambios(int porcentaje) { cambios_ = porcentaje; }

    struct Envio {
        std::string Texto;  // a line for the log, in Spanish
        int IdComanda = 0;  // the parked number
        int IdEnvio = 0;    // 0 for a place change (no rows written)
        int Lineas = 0;     // sale lines sent in this sending
        bool Nueva = false; // a new order (not a change)
        std::vector<std::string> Monitores;
    };

    // One sending: a change with the configured share, else a new order.
    Envio Siguiente();
    // A new order of `lineas` sale lines (0: between 2 and 6 by chance);
    // about one order in four has set menus among them.
    Envio NuevaComanda(int lineas = 0);
    // A change of an order sent earlier that is still open; a new order when
    // there is none.
    Envio Cambio();

    // An article of the demo's menu: a dish, a set menu or an extra's article.
    struct ArticuloCarta {
        std::string Codigo, Nombre, Familia;
        int OrdArt = 0;             // course order of a dish
        int TiempoPreparacion = 0;  // minutes
        double PrecioCoste = 0;
    };
    // Every article the orders name, for a catalogue that should hold them.
    static std::vector<ArticuloCarta> Articulos();
    // The set menus the orders name (codes and names).
    static std::vector<std::pair<std::string, std::string>> MenusCarta();

private:
    struct Sitio {
        std::string Codigo, Tipo;
    };
    struct Abierta {
        int Numero = 0;                      // the parked number
        std::vector<std::string> Monitores;  // the monitors that got its rows
    };

    int Azar(int desde, int hasta);  // inclusive
    bool Probabilidad(int porcentaje);
    template <class T>
    const T &Uno(const std::vector<T> &v) { return v[static_cast<std::size_t>(Azar(0, static_cast<int>(v.size()) - 1))]; }

    // The article of the menu's code, routed to the monitors sent to.
    void Articulo(TArticulo &a, const ArticuloCarta &c) const;
    TLineaVenta &NuevaLinea(TTicket &t);
    void LineaPlato(TTicket &t, const ArticuloCarta &plato);
    void LineaMenu(TTicket &t);
    bool SigueAbierta(int idComanda);
    // Stores the parked ticket, sends the lines at these positions and marks
    // the kitchen order printed.
    Envio Enviar(TTicket &t, Abierta &a, const std::vector<int> &posiciones);
    Envio Anular(TTicket &t, Abierta &a);
    Envio Anadir(TTicket &t, Abierta &a);
    Envio Mover(TTicket &t, Abierta &a);

    db::Transaction &tr_;
    KitchenOrderWriter writer_;
    std::mt19937 azar_;
    int cambios_ = 20;
    std::vector<Sitio> sitios_;
    std::vector<std::pair<std::string, std::string>> vendedores_;  // code, name
    int cliente_ = 0;
    bool hayOfertas_ = false;  // the catalogue defines offers
    std::string nombreCliente_;
    std::vector<std::string> definidos_;
    std::vector<std::string> monitores_;
    std::vector<ArticuloCarta> carta_;  // the dishes
    std::deque<Abierta> abiertas_;      // the latest orders, oldest first
};
