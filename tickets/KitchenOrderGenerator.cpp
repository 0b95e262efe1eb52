/*
 * Produces made-up restaurant orders for a demo: it parks tickets in the database and sends their
 * lines to the kitchen, or changes orders it sent before. Cargar has to run first, as it fills the
 * places, sellers, customer and monitors that the rest draws from. Siguiente then picks
 * NuevaComanda or Cambio, and Cambio goes on to Anular, Anadir or Mover. New lines leave through
 * Enviar, which updates the parked ticket before the writer gets it; a move goes to the writer
 * directly. The orders that can still change wait in abiertas_.
 */
#include "tickets/KitchenOrderGenerator.h"

#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Zeltora.h"
#include "framework/Magnitud.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

// The register and series the generator parks its tickets under.
constexpr int kCaja = 1;
constexpr int kSerie = 1;

using ArticuloCarta = KitchenOrderGenerator::ArticuloCarta;

ArticuloCarta Plato(const std::string &codigo, const std::string &nombre, const std::string &familia, int orden,
                    int minutos, double coste)
{
    return {codigo, nombre, familia, orden, minutos, coste};
}

// An extra a dish may be asked with: a comment, or an article with its
// price increment and extra group.
struct ExtraCarta {
    // Not what tells the two kinds apart: an empty Articulo.Codigo marks a comment.
    std::string Comentario;
    ArticuloCarta Articulo;
    double Incremento = 0;
    std::string Grupo;
};

ExtraCarta Comentario(const std::string &texto)
{
    return {texto, {}, 0, ""};
}

ExtraCarta ConArticulo(const std::string &codigo, const std::string &nombre, double incremento,
                       const std::string &grupo)
{
    // The cost is taken as a third of the increment: 1.5 gives 0.5.
    return {"", Plato(codigo, nombre, "EXT", 0, 0, incremento / 3), incremento, grupo};
}

// The extras a dish may be asked with.
const std::map<std::string, std::vector<ExtraCarta>> &ExtrasDeLaCarta()
{
    // Keyed by dish code; a dish that is not here is served without extras. Built on the first
    // call and kept, so references into it stay valid.
    static const std::map<std::string, std::vector<ExtraCarta>> extras = {
        {"P01", {Comentario("Poco hecho"), Comentario("Al punto"), ConArticulo("X01", "Patatas fritas", 2.5, "GUARN"),
                 ConArticulo("X02", "Salsa de pimienta", 1.5, "SALSA")}},
        {"P04", {Comentario("Sin cebolla"), ConArticulo("X03", "Bacon", 1.0, "HAMB"),
                 ConArticulo("X04", "Queso cheddar", 1.0, "HAMB")}},
        {"E01", {Comentario("Sin cebolla"), Comentario("Aliño aparte")}},
        {"E02", {ConArticulo("X05", "Alioli", 0.5, "SALSA")}},
        {"P07", {ConArticulo("X06", "Pimientos de padrón", 3.0, "GUARN")}},
        {"D05", {Comentario("Sin nata")}},
    };
    return extras;
}

struct MenuDef {
    std::string Codigo, Nombre;
    std::vector<std::pair<std::string, std::vector<std::string>>> Cursos;  // course name, dish codes
};

const std::vector<MenuDef> &Menus()
{
    // The dish codes have to exist in Carta: LineaMenu looks them up there, and an unknown one
    // adds nothing to its course.
    static const std::vector<MenuDef> menus = {
        {"MD01",
         "Menú del día",
         {{"PRIMEROS", {"E01", "E05", "E04"}}, {"SEGUNDOS", {"P02", "P03", "P06"}}, {"POSTRES", {"D01", "D03", "D04"}}}},
        {"ME01", "Menú ejecutivo", {{"PRIMEROS", {"E07", "E06"}}, {"SEGUNDOS", {"P01", "P07"}}}},
    };
    return menus;
}

// The dishes of the demo's menu.
std::vector<ArticuloCarta> Carta()
{
    return {
        Plato("E01", "Ensalada mixta", "ENT", 1, 5, 1.8),
        Plato("E02", "Croquetas caseras", "ENT", 1, 8, 2.1),
        Plato("E03", "Patatas bravas", "ENT", 1, 8, 1.2),
        Plato("E04", "Gazpacho", "ENT", 1, 2, 1.0),
        Plato("E05", "Sopa de cocido", "ENT", 1, 4, 1.5),
        Plato("E06", "Calamares a la romana", "ENT", 1, 9, 3.2),
        Plato("E07", "Jamón ibérico", "ENT", 1, 3, 6.5),
        Plato("P01", "Entrecot a la brasa", "PRI", 2, 15, 9.0),
        Plato("P02", "Merluza a la plancha", "PRI", 2, 12, 6.0),
        Plato("P03", "Pollo asado", "PRI", 2, 10, 3.5),
        Plato("P04", "Hamburguesa completa", "PRI", 2, 12, 3.8),
        Plato("P05", "Paella mixta", "PRI", 2, 25, 4.5),
        Plato("P06", "Lentejas estofadas", "PRI", 2, 5, 1.6),
        Plato("P07", "Secreto ibérico", "PRI", 2, 14, 5.5),
        Plato("D01", "Flan casero", "POS", 3, 1, 0.8),
        Plato("D02", "Tarta de queso", "POS", 3, 2, 1.4),
        Plato("D03", "Fruta del tiempo", "POS", 3, 2, 0.9),
        Plato("D04", "Arroz con leche", "POS", 3, 1, 0.7),
        Plato("D05", "Helado de vainilla", "POS", 3, 1, 0.9),
    };
}

const std::vector<std::string> kComentarios = {"Sin sal", "Para compartir", "Sin gluten", "Rápido, por favor",
                                               "Alergia a frutos secos"};

}  // namespace

// Dishes first, then the menus as articles of family MEN, then the extras that are articles. An
// extra whose code is already listed is skipped, so one offered with two dishes appears once. The
// extras follow the order of the dish codes in the map: X05, of E02, comes before X01, of P01.
std::vector<ArticuloCarta> KitchenOrderGenerator::Articulos()
{
    std::vector<ArticuloCarta> articulos = Carta();
    for (const MenuDef &m : Menus()) articulos.push_back(Plato(m.Codigo, m.Nombre, "MEN", 0, 0, 0));
    for (const auto &[plato, extras] : ExtrasDeLaCarta())
        for (const ExtraCarta &e : extras)
            if (!e.Articulo.Codigo.empty() &&
                std::none_of(articulos.begin(), articulos.end(),
                             [&e](const ArticuloCarta &a) { return a.Codigo == e.Articulo.Codigo; }))
                articulos.push_back(e.Articulo);
    return articulos;
}

std::vector<std::pair<std::string, std::string>> KitchenOrderGenerator::MenusCarta()
{
    std::vector<std::pair<std::string, std::string>> menus;
    for (const MenuDef &m : Menus()) menus.emplace_back(m.Codigo, m.Nombre);
    return menus;
}

// The seed fixes the sequence of random draws. The lists that come from the database wait for
// Cargar.
KitchenOrderGenerator::KitchenOrderGenerator(db::Transaction &tr, unsigned seed)
    : tr_(tr), writer_(tr), azar_(seed), carta_(Carta())
{
}

// Can be called again: the lists are cleared and read anew, and a choice made with SetMonitores
// goes back to every defined monitor. Places and sellers may be missing, as NuevaComanda copes
// with that; a missing monitor or customer throws, once everything has been read.
void KitchenOrderGenerator::Cargar()
{
    db::Query q(tr_);
    // A place with no value in LOCVISIBLE counts as visible.
    q.sql().add("SELECT LOCALIZADOR_, TIPO FROM LOCALIZADOR WHERE COALESCE(LOCVISIBLE, 1) <> 0 ORDER BY LOCALIZADOR_");
    q.open();
    sitios_.clear();
    for (; !q.eof(); q.next())
        sitios_.push_back({Trim(q.field("LOCALIZADOR_").asString()), Trim(q.field("TIPO").asString())});

    q.close();
    q.sql().clear();
    // Sellers with no leaving date or one after today; a seller whose date is today is left out.
    q.sql().add("SELECT VENDEDOR_, NOMBRE FROM VENDEDOR WHERE FECHABAJA IS NULL OR FECHABAJA > CAST('NOW' AS DATE)");
    q.sql().add("ORDER BY VENDEDOR_");
    q.open();
    vendedores_.clear();
    for (; !q.eof(); q.next()) vendedores_.emplace_back(q.field("VENDEDOR_").asString(), q.field("NOMBRE").asString());

    // The parked tickets are read back joined with their customer.
    q.close();
    q.sql().clear();
    q.sql().add("SELECT FIRST 1 CLIENTE_, NOMBRE FROM CLIENTE ORDER BY CLIENTE_");
    q.open();
    const bool hayCliente = !q.eof();
    if (hayCliente) {
        cliente_ = q.field("CLIENTE_").asInteger();
        nombreCliente_ = q.field("NOMBRE").asString();
    }

    q.close();
    q.sql().clear();
    q.sql().add("SELECT CODMON_ FROM ZELTORA ORDER BY CODMON_");
    q.open();
    definidos_.clear();
    for (; !q.eof(); q.next()) definidos_.push_back(Trim(q.field("CODMON_").asString()));
    q.close();
    // Reading each article's offers costs a few statements per article: a
    // catalogue without offers is not asked.
    q.sql().clear();
    q.sql().add("SELECT FIRST 1 OFERTA_ FROM OFERTA");
    q.open();
    hayOfertas_ = !q.eof();
    q.close();
    if (definidos_.empty()) throw std::runtime_error("No existen monitores definidos en la base de datos");
    if (!hayCliente) throw std::runtime_error("No existe ningún cliente en la base de datos para las comandas");
    monitores_ = definidos_;
}

// Chooses the monitors that new lines go to; an empty list means every defined one. The codes are
// checked against what Cargar read, so call it afterwards. The check ends before the assignment,
// so an unknown code throws and leaves the earlier choice in force.
void KitchenOrderGenerator::SetMonitores(const std::vector<std::string> &codigos)
{
    if (codigos.empty()) {
        monitores_ = definidos_;
        return;
    }
    for (const std::string &c : codigos)
        if (std::find(definidos_.begin(), definidos_.end(), c) == definidos_.end())
            throw std::runtime_error("El monitor " + c + " no está definido");
    monitores_ = codigos;
}

// Both ends are included, and desde must not exceed hasta.
int KitchenOrderGenerator::Azar(int desde, int hasta)
{
    return std::uniform_int_distribution<int>(desde, hasta)(azar_);
}

bool KitchenOrderGenerator::Probabilidad(int porcentaje)
{
    // The draw runs from 1 to 100, so 0 never happens, 100 always does, and 15 holds for 15 of the
    // 100 values.
    return Azar(1, 100) <= porcentaje;
}

// Turns an entry of the menu into the article of a line. The VAT rate has to agree with the 10 %
// that Importes works out.
void KitchenOrderGenerator::Articulo(TArticulo &a, const ArticuloCarta &c) const
{
    a.SetCodigo(c.Codigo);
    a.SetNombre(c.Nombre);
    if (a.Familia) a.Familia->SetCodigo(c.Familia);
    if (a.SubFamilia) a.SubFamilia->SetCodigo(c.Familia);
    if (a.Magnitud) a.Magnitud->SetCodigo("UD");
    if (a.Iva) {
        a.Iva->SetCodigo(1);
        a.Iva->SetIva(10);
    }
    a.SetOrdArt(static_cast<std::int16_t>(c.OrdArt));
    a.TIEMPOPREPARACION = c.TiempoPreparacion;
    a.SetPrecioCoste(c.PrecioCoste);
    a.SetFactor(1);
    // Emptied first, so that filling an article twice does not repeat its monitors. The codes are
    // those chosen at this moment; a later SetMonitores does not alter lines already built.
    a.Monitores.items().clear();
    for (const std::string &m : monitores_) {
        auto monitor = std::make_unique<TZeltora>();
        monitor->Codigo = m;
        a.Monitores.push_back(std::move(monitor));
    }
}

namespace {

void AnadirExtra(TArticulo &a, const ExtraCarta &e)
{
    // A comment carries neither increment nor group, so it ends here.
    if (e.Articulo.Codigo.empty()) {
        a.AddExtraComentario().Comentario->Texto = e.Comentario;
        return;
    }
    TExtraArticulo &extra = a.AddExtraArticulo();
    extra.Articulo->SetCodigo(e.Articulo.Codigo);
    extra.Articulo->SetNombre(e.Articulo.Nombre);
    extra.Articulo->SetPrecioCoste(e.Articulo.PrecioCoste);
    extra.INCEXTRA = e.Incremento;
    extra.GRUPOEXTRA_ = e.Grupo;
}

// Price, base and VAT at 10 %, VAT included in the price.
void Importes(TLineaVenta &l, double precio)
{
    l.SetPrecio(precio);
    // Needs the quantity set beforehand. At price 11 and quantity 2 the base is 22 / 1.1 = 20; the
    // VAT is then the remainder, 2, which is why the base is set first. A negative quantity turns
    // both amounts negative, as a cancelling line needs.
    l.SetBase(precio * l.CANTIDAD / 1.1);
    l.SetIva(10);
    l.SetCuantiaIva(precio * l.CANTIDAD - l.BASE);
}

}  // namespace

// Appends an empty line that takes over the ticket's seller and terminal, so those must be set
// before. The ticket owns the line through a pointer, hence the reference stays good while further
// lines are added.
TLineaVenta &KitchenOrderGenerator::NuevaLinea(TTicket &t)
{
    t.Lineas->push_back(std::make_unique<TLineaVenta>());
    TLineaVenta &l = *t.Lineas->back();
    l.Documento = &t;
    l.SetHora(db::DateTime::now());
    l.Vendedor.SetVendedor(t.Vendedor.VENDEDOR_);
    l.Vendedor.SetNombre(t.Vendedor.NOMBRE);
    l.SetIdTerminalLin(t.IdTerminal);
    return l;
}

void KitchenOrderGenerator::LineaPlato(TTicket &t, const ArticuloCarta &plato)
{
    TLineaVenta &l = NuevaLinea(t);
    Articulo(l.Articulo, plato);
    l.SetConcepto(plato.Nombre);
    // One unit three times out of four, otherwise two or three. It comes before Importes, which
    // multiplies by it.
    l.SetCantidad(Probabilidad(75) ? 1 : Azar(2, 3));
    // The price is derived from the cost: 0.8 for the flan gives 4 + 2 = 6, and 9.0 for the
    // entrecot gives 26.5.
    Importes(l, 4 + plato.PrecioCoste * 2.5);
    if (Probabilidad(15)) l.SetComentario(Uno(kComentarios));
    const auto &extras = ExtrasDeLaCarta();
    // Drawn in two steps: half of the dishes that have extras are considered, then each extra is
    // taken or not by itself, so the line may still end up with none.
    if (auto it = extras.find(plato.Codigo); it != extras.end() && Probabilidad(50)) {
        for (const ExtraCarta &e : it->second)
            if (Probabilidad(50)) AnadirExtra(l.Articulo, e);
    }
}

// Adds one menu as a single line: the line carries the menu's code and fixed price, while the
// dishes chosen for each course hang from l.Menu in groups.
void KitchenOrderGenerator::LineaMenu(TTicket &t)
{
    const MenuDef &def = Uno(Menus());
    TLineaVenta &l = NuevaLinea(t);
    Articulo(l.Articulo, Plato(def.Codigo, def.Nombre, "MEN", 0, 0, 0));
    l.Menu = std::make_unique<TMenuTPV>();
    // Anular passes over lines marked this way, so a menu is not cancelled.
    l.EsMenu = true;
    l.Menu->SetCodigo(def.Codigo);
    l.Menu->SetNombre(def.Nombre);
    l.Menu->SetPrecio(14.5);
    l.SetConcepto(def.Nombre);
    l.SetCantidad(1);
    Importes(l, 14.5);
    if (Probabilidad(10)) l.SetComentario("Servir despacio");
    const auto &extras = ExtrasDeLaCarta();
    for (const auto &[nombre, codigos] : def.Cursos) {
        auto grupo = std::make_unique<TGrupo>();
        grupo->SetNombre(nombre);
        // Read before this group is appended, so the courses are numbered in the order of the
        // definition.
        grupo->SetOrdGrupo(l.Menu->GetNumGrupos());
        grupo->Menu = l.Menu.get();
        // One dish of the course, now and then two (a menu shared at the table).
        std::vector<std::string> elegidos = {Uno(codigos)};
        // The second draw may repeat the first dish; it is then dropped and the course keeps one.
        if (Probabilidad(40)) {
            const std::string &otro = Uno(codigos);
            if (otro != elegidos[0]) elegidos.push_back(otro);
        }
        for (const std::string &codigo : elegidos)
            for (const ArticuloCarta &a : carta_) {
                if (a.Codigo != codigo) continue;
                ArticuloSuelto plato = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                Articulo(*plato, a);
                // Plain back pointers, here to the group and above to the menu. They hold after
                // the move into Grupos, since moving a unique_ptr leaves the object where it is.
                plato->Grupo = grupo.get();
                if (Probabilidad(10)) plato->SetComentario(Uno(kComentarios));
                if (auto it = extras.find(codigo); it != extras.end() && Probabilidad(30))
                    AnadirExtra(*plato, Uno(it->second));
                grupo->Articulos.push_back(std::move(plato));
            }
        l.Menu->Grupos.push_back(std::move(grupo));
    }
}

// Entry point for one step of the demo. cambios_ is the percentage of steps that change an open
// order; with none open the step is a new order.
KitchenOrderGenerator::Envio KitchenOrderGenerator::Siguiente()
{
    if (!abiertas_.empty() && Probabilidad(cambios_)) return Cambio();
    return NuevaComanda();
}

// Parks a new ticket, fills it with lines and sends them all. A lineas of 0 or less asks for a
// random count from 2 to 6.
KitchenOrderGenerator::Envio KitchenOrderGenerator::NuevaComanda(int lineas)
{
    // A new parked ticket: its number, then its header row as the terminal
    // stores it first (key, identifier, customer, terminal).
    TTicket t;
    t.Turno.Caja->SetCodigo(kCaja);
    t.SetSerie(kSerie);
    db::Query q(tr_);
    // This number serves as ticket number, order number and end of the identifier, and
    // SigueAbierta later looks for it as IDCOMANDA.
    const int numero = t.GetSiguienteNumeroAparcado(q);
    t.SetTicketAparcado(numero);
    t.SetSerieAparcado(kSerie);
    t.SetCajaAparcado(kCaja);
    t.SetNumComanda(numero);
    t.SetId("ZG-" + std::to_string(numero));
    t.SetIdTerminal("TPV1");
    t.Cliente.SetCodigo(cliente_);
    t.Cliente.SetNombre(nombreCliente_);
    t.FechaApertura = db::DateTime::now();
    if (!vendedores_.empty()) {
        const auto &[codigo, nombre] = Uno(vendedores_);
        t.Vendedor.SetVendedor(codigo);
        t.Vendedor.SetNombre(nombre);
    }
    if (!sitios_.empty()) {
        const Sitio &s = Uno(sitios_);
        t.Localizador.SetCodigo(s.Codigo);
        t.Localizador.SetTipo(s.Tipo);
        // A bar place seats one, others one to six; the figure limits the menus below.
        t.Localizador.SetNComensales(s.Tipo == "BARRA" ? 1 : Azar(1, 6));
    } else {
        t.Localizador.SetNComensales(1);
        t.SetReferencia("Pedido " + std::to_string(numero));
    }
    // The row has to exist before Enviar, which only updates it and throws when no row is found.
    db::Statement s(tr_);
    framework::Ejecutar(s,
                        {"INSERT INTO TICKET_APARCADO (TICKET_, SERIE_, CAJA_, ID, CLIENTE_, ID_TERMINAL)",
                         "VALUES (:TICKET_, :SERIE_, :CAJA_, :ID, :CLIENTE_, :ID_TERMINAL)"},
                        {{"TICKET_", numero},
                         {"SERIE_", kSerie},
                         {"CAJA_", kCaja},
                         {"ID", t.Id},
                         {"CLIENTE_", cliente_},
                         {"ID_TERMINAL", t.IdTerminal}});

    if (lineas <= 0) lineas = Azar(2, 6);
    // About one order in four has menus, one for every two diners but at least one: 5 diners give
    // 2, a single diner 1. The requested number of lines is the upper limit, and dishes make up
    // the rest.
    const int menus = Probabilidad(25) ? std::min(lineas, std::max(1, t.Localizador.NCOMENSALES / 2)) : 0;
    for (int i = 0; i < menus; ++i) LineaMenu(t);
    while (static_cast<int>(t.Lineas->size()) < lineas) LineaPlato(t, Uno(carta_));

    // Priced as the terminal prices a ticket it has not sent yet, with the
    // offers in force. Only then: an offer may split a line, which moves the
    // later lines on, and a line's position names its kitchen rows.
    t.Turno.SetFechaApertura(t.FechaApertura);
    t.Turno.HoraApertura = t.FechaApertura;
    t.RecalcularLineas(true, false, hayOfertas_, q);

    // Sized after the pricing, because an offer may have split a line. A new order sends every
    // position, from 0 to the last.
    std::vector<int> todas(t.Lineas->size());
    for (std::size_t i = 0; i < todas.size(); ++i) todas[i] = static_cast<int>(i);
    Abierta a;
    a.Numero = numero;
    Envio e = Enviar(t, a, todas);
    // Enviar fills in the identifiers, the count and the monitors; the kind of sending and its
    // text are left to the caller.
    e.Nueva = true;
    e.Texto = "Comanda " + std::to_string(numero) +
              (t.Localizador.LOCALIZADOR_.empty() ? "" : " en " + t.Localizador.LOCALIZADOR_) + ": " +
              std::to_string(t.Lineas->size()) + " líneas";
    // Kept only once the sending has succeeded, so a failed order is never picked for a change.
    // Past 40 the oldest is forgotten here, though its ticket stays parked.
    abiertas_.push_back(std::move(a));
    while (abiertas_.size() > 40) abiertas_.pop_front();
    return e;
}

// True while at least one kitchen row is unfinished. An order without rows counts as closed, like
// a finished one. COUNT gives a row in either case, so there is no test for an empty result.
bool KitchenOrderGenerator::SigueAbierta(int idComanda)
{
    db::Query q(tr_);
    q.sql().add("SELECT COUNT(*) AS N FROM LINEACOMANDA WHERE IDCOMANDA=:IDCOMANDA AND FINALIZADO=0");
    q.param("IDCOMANDA").setInteger(idComanda);
    q.open();
    return q.field("N").asInteger() > 0;
}

// Picks open orders at random until one can be changed. Each turn either returns or removes an
// order from the list, so the loop ends, at worst with a new order instead of a change.
KitchenOrderGenerator::Envio KitchenOrderGenerator::Cambio()
{
    // Orders the kitchen has finished meanwhile, or that are no longer
    // parked, are not changed any more.
    while (!abiertas_.empty()) {
        const std::size_t i = static_cast<std::size_t>(Azar(0, static_cast<int>(abiertas_.size()) - 1));
        TTicket t;
        if (SigueAbierta(abiertas_[i].Numero)) {
            // The ticket as it is parked now, with what the kitchen renumbered.
            t.SetNumero(abiertas_[i].Numero);
            t.SetSerie(kSerie);
            db::Query q(tr_);
            t.ConsultarAparcado(q);
        }
        // A single test for both reasons: a finished order was not read at all, so its fresh
        // ticket is not loaded either.
        if (!t.CargadoAparcado) {
            abiertas_.erase(abiertas_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Refers into abiertas_, so the three kinds of change must not add or remove orders there.
        Abierta &a = abiertas_[i];
        // Up to 40 cancels a line, 41 to 70 adds lines and above 70 moves the order. When there is
        // nothing to cancel, the draw is still at most 70 and the order gets new lines. With fewer
        // than two places a move becomes an addition as well.
        const int tipo = Azar(1, 100);
        if (tipo <= 40) {
            Envio e = Anular(t, a);
            if (e.IdComanda != 0) return e;
        }
        if (tipo <= 70 || sitios_.size() < 2) return Anadir(t, a);
        return Mover(t, a);
    }
    return NuevaComanda();
}

// Stores the ticket and sends the lines at posiciones, which are indexes into t.Lineas. Shared by
// new orders, cancellations and additions.
KitchenOrderGenerator::Envio KitchenOrderGenerator::Enviar(TTicket &t, Abierta &a, const std::vector<int> &posiciones)
{
    db::Statement s(tr_);
    // Comes first: when the ticket is no longer parked this throws before anything is handed to
    // the writer.
    if (t.ActualizarAparcado(s) == 0)
        throw std::runtime_error("La comanda " + std::to_string(t.TicketAparcado) + " ya no está aparcada");
    const KitchenOrderWriter::Envio w = writer_.Enviar(t, posiciones, monitores_);
    // After the writer, so that an exception there leaves the ticket unmarked.
    t.MarcarComandaImpresa(s);
    Envio e;
    e.IdComanda = t.TicketAparcado;
    e.IdEnvio = w.IdEnvio;
    e.Lineas = static_cast<int>(posiciones.size());
    e.Monitores = w.Monitores;
    // Gathers, without repeats, the monitors this order has reached over its sendings. The choice
    // may change between them, and Mover must tell every one that shows the order.
    for (const std::string &m : w.Monitores)
        if (std::find(a.Monitores.begin(), a.Monitores.end(), m) == a.Monitores.end()) a.Monitores.push_back(m);
    return e;
}

// Cancels one line by adding its opposite; the original stays in the ticket. Returns an empty
// Envio, with IdComanda 0, when no line qualifies, and Cambio relies on that to try something
// else.
KitchenOrderGenerator::Envio KitchenOrderGenerator::Anular(TTicket &t, Abierta &a)
{
    // Plain lines that neither cancel nor have been cancelled.
    std::vector<int> candidatas;
    const TListaLineasVenta &lineas = *t.Lineas;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        const TLineaVenta *l = lineas[i].get();
        if (!l || l->EsMenu || l->LIN_ANULADA) continue;
        // Found by address: a cancelling line points to the line object it cancels in this same
        // list.
        const bool anulada = std::any_of(lineas.begin(), lineas.end(),
                                         [l](const auto &otra) { return otra && otra->LineaAnulada == l; });
        if (!anulada) candidatas.push_back(static_cast<int>(i));
    }
    if (candidatas.empty()) return {};
    // Refers to the line itself and not to its slot in the list, so it survives the line that
    // NuevaLinea appends next.
    TLineaVenta &original = *lineas[static_cast<std::size_t>(Uno(candidatas))];

    TLineaVenta &l = NuevaLinea(t);
    const auto enCarta = std::find_if(carta_.begin(), carta_.end(),
                                      [&original](const ArticuloCarta &c) { return c.Codigo == original.Articulo.ARTICULO_; });
    // An article that is not on the menu is rebuilt from the original line's code and concept,
    // with no family, time or cost.
    Articulo(l.Articulo, enCarta != carta_.end() ? *enCarta
                                                 : Plato(original.Articulo.ARTICULO_, original.CONCEPTO, "", 0, 0, 0));
    l.SetConcepto(original.CONCEPTO);
    // Same price and opposite quantity: 2 units at 11 are answered by -2, that is -22, and the two
    // lines add up to zero.
    l.SetCantidad(-original.CANTIDAD);
    Importes(l, original.PRECIO);
    l.SetLinAnulada(true);
    // The flag keeps this line, and the link keeps the original, from being chosen by a later
    // cancellation.
    l.LineaAnulada = &original;

    // The new line is the last one, and it alone is sent.
    Envio e = Enviar(t, a, {static_cast<int>(t.Lineas->size()) - 1});
    e.Texto = "Comanda " + std::to_string(a.Numero) + ": anulado " + original.CONCEPTO;
    return e;
}

// Adds one or two dishes and sends just these, so the kitchen does not get the earlier lines
// again.
KitchenOrderGenerator::Envio KitchenOrderGenerator::Anadir(TTicket &t, Abierta &a)
{
    std::vector<int> nuevas;
    const int n = Azar(1, 2);
    for (int i = 0; i < n; ++i) {
        LineaPlato(t, Uno(carta_));
        // Taken right after each append, when the new line is the last: a ticket with 4 lines
        // gives 4, then 5.
        nuevas.push_back(static_cast<int>(t.Lineas->size()) - 1);
    }
    Envio e = Enviar(t, a, nuevas);
    e.Texto = "Comanda " + std::to_string(a.Numero) + ": " + std::to_string(n) +
              (n == 1 ? " línea más" : " líneas más");
    return e;
}

// Takes the order to another place without sending lines, so IdEnvio and Lineas keep their initial
// values. Needs a place other than the present one, which is why Cambio asks for at least two.
KitchenOrderGenerator::Envio KitchenOrderGenerator::Mover(TTicket &t, Abierta &a)
{
    std::vector<Sitio> otros;
    for (const Sitio &s : sitios_)
        if (s.Codigo != Trim(t.Localizador.LOCALIZADOR_)) otros.push_back(s);
    const Sitio destino = Uno(otros);
    // Copied before the ticket gets its new place, for the text below. Trimmed like the codes in
    // sitios_, so that padding does not make the same place look different.
    const std::string origen = Trim(t.Localizador.LOCALIZADOR_);
    t.Localizador.SetCodigo(destino.Codigo);
    t.Localizador.SetTipo(destino.Tipo);
    db::Statement s(tr_);
    // The parked ticket is moved first; if it has gone, the monitors are not told of a move.
    if (t.ActualizarAparcado(s) == 0)
        throw std::runtime_error("La comanda " + std::to_string(a.Numero) + " ya no está aparcada");
    // Goes to the monitors gathered from the earlier sendings, not to those chosen now.
    writer_.CambiarLocalizador(t, a.Monitores);
    Envio e;
    e.IdComanda = a.Numero;
    e.Monitores = a.Monitores;
    e.Texto = "Comanda " + std::to_string(a.Numero) + ": de " + (origen.empty() ? "-" : origen) + " a " +
              destino.Codigo;
    return e;
}
