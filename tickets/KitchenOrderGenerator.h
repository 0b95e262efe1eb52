#pragma once
// Made-up kitchen orders for the demo and the benchmarks: new orders of a
// small restaurant menu (plain dishes, set menus with their courses, extras,
// comments) at the places and by the sellers of the business database, and
// now and then a change to an order already sent: a dish cancelled, a dish
// added or the order moved to another place. Everything is written through
// KitchenOrderWriter, as a terminal writes it; the caller commits each
// sending. The same seed gives the same orders.
#include "tickets/KitchenOrderWriter.h"

#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

class KitchenOrderGenerator {
public:
    explicit KitchenOrderGenerator(db::Transaction &tr, unsigned seed = 1);

    // Reads the places, the active sellers and the monitor definitions.
    // Throws std::runtime_error when the database defines no monitor.
    void Cargar();
    // Sends to these monitors only (codes as in ZELTORA); empty: every one.
    // Throws std::runtime_error for a code that is not defined.
    void SetMonitores(const std::vector<std::string> &codigos);
    const std::vector<std::string> &Monitores() const { return monitores_; }

    // Share of sendings, in percent, that change an earlier order (0 to 100).
    void SetPorcentajeCambios(int porcentaje) { cambios_ = porcentaje; }

    struct Envio {
        std::string Texto;  // a line for the log, in Spanish
        int IdComanda = 0;
        int IdEnvio = 0;    // 0 for a place change (no rows written)
        int Lineas = 0;     // dish lines written in this sending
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

    // The dishes of the demo's menu (the routing is filled by Cargar).
    static std::vector<KitchenArticle> Carta();

private:
    struct Sitio {
        std::string Codigo, Tipo;
    };
    struct Abierta {
        KitchenOrder Orden;
        std::set<int> Anuladas;              // positions of cancelled lines
        std::vector<std::string> Monitores;  // the monitors that got its rows
    };

    int Azar(int desde, int hasta);  // inclusive
    bool Probabilidad(int porcentaje);
    template <class T>
    const T &Uno(const std::vector<T> &v) { return v[static_cast<std::size_t>(Azar(0, static_cast<int>(v.size()) - 1))]; }

    KitchenArticle Rutado(KitchenArticle a) const;
    KitchenLine LineaPlato(const KitchenOrder &o, const KitchenArticle &plato);
    KitchenLine LineaMenu(const KitchenOrder &o);
    bool SigueAbierta(int idComanda);
    Envio Enviar(Abierta &a, const std::vector<int> &lineas);
    Envio Anular(Abierta &a);
    Envio Anadir(Abierta &a);
    Envio Mover(Abierta &a);

    db::Transaction &tr_;
    KitchenOrderWriter writer_;
    std::mt19937 azar_;
    int cambios_ = 20;
    std::vector<Sitio> sitios_;
    std::vector<std::string> vendedores_;
    std::vector<std::string> definidos_;
    std::vector<std::string> monitores_;
    std::vector<KitchenArticle> carta_;
    std::deque<Abierta> abiertas_;  // the latest orders, oldest first
};
