#pragma once
// Writes kitchen orders the way a point-of-sale terminal does: the order
// header COMANDA of a parked ticket, then per sale line and
// kitchen monitor its LINEACOMANDA rows (a plain dish row, one row per dish of
// a set menu, the extras after their dish), and the events of the monitors
// that got rows.
//
// The line values come in plain records, so that the ticket's sale line can
// later hand its own values to the same row statements. Every write runs on
// the caller's transaction; nothing commits: the caller commits once per
// sending, and the engine delivers the posted events at that commit. A
// sending (and a change of place) is whole or nothing: a row another
// terminal holds undoes every row of it, and the refusal is thrown as a
// db::Error that names the order in Spanish ("No se ha guardado la comanda
// del ticket aparcado 3/700: …"), the engine's codes kept.
#include "db/DateTime.h"
#include "db/Query.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the rows take from an article (a dish, a menu, an extra's article).
struct KitchenArticle {
    std::string Codigo;                  // ARTICULO_
    std::string Nombre;
    double Factor = 1;                   // FACTOR
    std::string Magnitud = "UD";         // MAGNITUD_
    int Iva = 1;                         // IVA_, the VAT type
    std::string SubFamilia, Familia;     // SUBFAMILIA_, FAMILIA_
    double PrecioCoste = 0;
    int OrdArt = 1;                      // dish order (course number), LORDART
    int PosComensal = 0;
    int TiempoPreparacion = 0;           // minutes, TIEMPOPREPLATO
    std::vector<std::string> Monitores;  // the monitors it is routed to (ARTMONITOR)

    bool TieneMonitor(const std::string &codMon) const;
};

// An extra or modifier of a dish: an article, or only a comment.
struct KitchenExtra {
    std::optional<KitchenArticle> Articulo;  // none: a comment extra
    std::string Comentario;
    double Factor = 1;
    double IncExtra = 0;      // price increment
    std::string GrupoExtra;   // GRUPOEXTRA_

    // The article's name, else the comment, else empty.
    std::string GetTexto() const;
};

// One value of a dish's selected breakdown (VAL_PROP_LINEACOMANDA).
struct KitchenPropertyValue {
    std::string Propiedad;  // PROPIEDAD_
    int Desglose = 0;       // DESGLOSE_: the breakdown's code, 0 when a value is variable
    std::string Valor;      // VALOR_
    std::string Descripcion;  // VALOR_LIN
};

// A dish of a set menu as chosen on one sale line.
struct KitchenMenuDish {
    KitchenArticle Articulo;
    std::vector<KitchenExtra> Extras;
    double Cantidad = 1;       // units of the dish in one menu
    double IncExtra = 0;       // price increment within the menu
    std::string Comentario;
    int NumLinComanda = -1;    // kitchen-order line number; given at the first sending and kept
    bool ComandaImpresa = false;
    bool ActCom = false;       // marked for update: written again although printed
    std::vector<KitchenPropertyValue> Propiedades;  // of the dish's selected breakdown
};

// A course of a set menu (PRIMEROS, SEGUNDOS…).
struct KitchenCourse {
    std::string Nombre;
    std::vector<KitchenMenuDish> Platos;

    // The first kitchen-order line number of the form <position, 4 digits>
    // <1000 × (course + 1) + i> that no dish of the course carries.
    int GetNumLinComandaLibre(int indiceCurso, int posicion) const;
};

// A sale line, with what its kitchen rows need.
struct KitchenLine {
    int Posicion = 0;            // index in the ticket's lines: NUM_LIN, NUM_LIN_ART
    db::DateTime Hora;
    KitchenArticle Articulo;     // the dish, or the menu for a menu line
    std::vector<KitchenExtra> Extras;  // extras of the line's article
    std::string Concepto;
    double Cantidad = 1;
    std::string Vendedor;        // VENDEDOR_
    bool ParteDeMenu = false;
    std::optional<std::string> Combinado;  // code of a combined-article kit
    std::string Comentario;
    bool Invitacion = false;
    bool EnOferta = false;
    double Dto = 0, CuantiaDto = 0, Precio = 0, Base = 0, PorcentajeIva = 0, CuantiaIva = 0, Recargo = 0;
    double Comision = 0, PorComision = 0;
    std::string CodBarras;
    double Cajas = 0;
    bool LinAnulada = false;                // this line cancels another one
    std::optional<int> NumLinAnulada;       // position of the line it cancels
    std::string IdTerminal;
    std::optional<int> Oferta;
    bool ActCom = false;
    std::vector<KitchenCourse> Menu;        // empty: not a menu line
    std::vector<KitchenPropertyValue> Propiedades;  // of the article's selected breakdown

    bool EsMenu() const { return !Menu.empty(); }
};

// One kitchen order: the parked ticket it belongs to, its header and lines.
struct KitchenOrder {
    int IdComanda = 0;           // the parked number: TICKET_ of TICKET_APARCADO
    int SerieAparcado = 1;
    int CajaAparcado = 1;
    int NumComanda = 0;
    std::string Localizador;     // empty: no place (fast food)
    std::string TipoLocalizador; // "MESA", "BARRA"
    int NComensales = 0;
    std::string Referencia;
    std::string Vendedor;
    std::string IdTerminal;
    // The ticket the property rows belong to: register, series and number.
    int CajaTicket = 0, SerieTicket = 0, NumTicket = 0;
    std::vector<KitchenLine> Lineas;
};

class TArticulo;
class TTicket;

class KitchenOrderWriter {
public:
    explicit KitchenOrderWriter(db::Transaction &tr);

    // A new sending identifier (generator IDENVIO_COMANDA).
    int NuevoIdEnvio();

    // One sending: draws the sending identifier, writes the order header
    // (inserted when new, else its place and diners updated), then the rows of the given lines
    // (indexes into order.Lineas) for every monitor, and posts the event of
    // every monitor that got a row. Returns the sending identifier and the
    // monitors concerned.
    struct Envio {
        int IdEnvio = 0;
        std::vector<std::string> Monitores;
    };
    Envio Enviar(KitchenOrder &order, const std::vector<int> &lineas, const std::vector<std::string> &monitores);

    // The same for a parked ticket: the header from the ticket (IDCOMANDA its
    // parked number), then every given line (positions in the ticket's list,
    // which become their NUM_LIN_ART) through TLineaVenta::GuardarLineaComanda
    // for each monitor its article, or one of its menu's dishes, is routed
    // to. The monitors of the lines' articles and dishes are read from
    // ARTMONITOR first, into articles that hold none.
    Envio Enviar(TTicket &ticket, const std::vector<int> &lineas, const std::vector<std::string> &monitores);

    // The order of the parked ticket moves to the ticket's place: the header
    // keeps where it was and when it moved; the monitors are told. The
    // caller rewrites the parked ticket itself.
    void CambiarLocalizador(const TTicket &ticket, const std::vector<std::string> &monitores);

    // The order header, inserted when new, else its place and diners
    // updated. The parked ticket it belongs to is the caller's: the
    // point-of-sale side parks the ticket before it sends.
    void GuardarComanda(db::Statement &s, const KitchenOrder &order);

    // The rows of one line for one monitor and one sending; the affected-row
    // count of the dish row (of the last statement for a menu line).
    static int GuardarLineaComanda(db::Statement &s, const KitchenOrder &order, KitchenLine &line,
                                   const std::string &codMon, int idEnvio);
    static int GuardarLineaComandaMenu(db::Statement &s, const KitchenOrder &order, KitchenLine &line,
                                const std::string &codMon, int idEnvio);
    // The extras of one dish (the line's own article, or a menu dish with its
    // menu quantity): `idLinComanda`, `numLinComanda` and `numLinMenu`
    // (negative: none) of the parent row, `grupo` the course name (empty for
    // a plain line). The affected-row count of the last insert.
    static int GuardarExtrasComanda(db::Statement &s, const KitchenOrder &order, const KitchenLine &line,
                             const std::string &codMon, int idEnvio, int idLinComanda,
                             const std::vector<KitchenExtra> &extras,
                             const KitchenArticle &articulo, double cantidadPlato, int numLinComanda,
                             const std::string &grupo, int numLinMenu);

    // The property rows of one dish of the line (its own article or a menu
    // dish), keyed by the ticket, the line position and the dish's article.
    static void GuardarPropiedades(db::Statement &s, const KitchenOrder &order, const KitchenLine &line,
                                   const std::string &articulo, const std::vector<KitchenPropertyValue> &valores);

    // A dish row's IDLIN_COMANDA, drawn once and bound to the dish row and
    // to each of its extras, so that no other connection's draw in between
    // gives the extras another dish's identifier.
    static int NuevoIdLinComanda(db::Statement &s);

    // POST_EVENT of each monitor code, delivered when the transaction commits.
    void AvisarMonitores(db::Statement &s, const std::vector<std::string> &monitores);

private:
    // Draws the sending identifier, writes the header, lets `escribir` write
    // the rows of each monitor (true when it wrote some), posts the events of
    // the monitors that got rows.
    Envio EnviarLineas(const KitchenOrder &order, const std::vector<std::string> &monitores,
                       const std::function<bool(db::Statement &, const std::string &, int)> &escribir);
    // Fills an article's monitors from ARTMONITOR unless it holds some; the
    // codes read are kept for the writer's later sendings.
    void CargarMonitores(TArticulo &articulo);

    db::Transaction &tr_;
    std::map<std::string, std::vector<std::string>> monitoresArticulo_;
};
