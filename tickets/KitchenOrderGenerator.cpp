#include "tickets/KitchenOrderGenerator.h"

#include "framework/StrUtils.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

KitchenArticle Plato(const std::string &codigo, const std::string &nombre, const std::string &familia, int orden,
                     int minutos, double coste)
{
    KitchenArticle a;
    a.Codigo = codigo;
    a.Nombre = nombre;
    a.Familia = familia;
    a.SubFamilia = familia;
    a.OrdArt = orden;
    a.TiempoPreparacion = minutos;
    a.PrecioCoste = coste;
    return a;
}

KitchenExtra Comentario(const std::string &texto)
{
    KitchenExtra e;
    e.Comentario = texto;
    return e;
}

KitchenExtra ConArticulo(const std::string &codigo, const std::string &nombre, double incremento,
                         const std::string &grupo)
{
    KitchenExtra e;
    KitchenArticle a = Plato(codigo, nombre, "EXT", 0, 0, incremento / 3);
    e.Articulo = a;
    e.IncExtra = incremento;
    e.GrupoExtra = grupo;
    return e;
}

// The extras a dish may be asked with.
const std::map<std::string, std::vector<KitchenExtra>> &ExtrasDeLaCarta()
{
    static const std::map<std::string, std::vector<KitchenExtra>> extras = {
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
    static const std::vector<MenuDef> menus = {
        {"MD01",
         "Menú del día",
         {{"PRIMEROS", {"E01", "E05", "E04"}}, {"SEGUNDOS", {"P02", "P03", "P06"}}, {"POSTRES", {"D01", "D03", "D04"}}}},
        {"ME01", "Menú ejecutivo", {{"PRIMEROS", {"E07", "E06"}}, {"SEGUNDOS", {"P01", "P07"}}}},
    };
    return menus;
}

const std::vector<std::string> kComentarios = {"Sin sal", "Para compartir", "Sin gluten", "Rápido, por favor",
                                               "Alergia a frutos secos"};

}  // namespace

std::vector<KitchenArticle> KitchenOrderGenerator::Carta()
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

KitchenOrderGenerator::KitchenOrderGenerator(db::Transaction &tr, unsigned seed)
    : tr_(tr), writer_(tr), azar_(seed), carta_(Carta())
{
}

void KitchenOrderGenerator::Cargar()
{
    db::Query q(tr_);
    q.sql().add("SELECT LOCALIZADOR_, TIPO FROM LOCALIZADOR WHERE COALESCE(LOCVISIBLE, 1) <> 0 ORDER BY LOCALIZADOR_");
    q.open();
    sitios_.clear();
    for (; !q.eof(); q.next())
        sitios_.push_back({Trim(q.field("LOCALIZADOR_").asString()), Trim(q.field("TIPO").asString())});

    q.close();
    q.sql().clear();
    q.sql().add("SELECT VENDEDOR_ FROM VENDEDOR WHERE FECHABAJA IS NULL OR FECHABAJA > CAST('NOW' AS DATE)");
    q.sql().add("ORDER BY VENDEDOR_");
    q.open();
    vendedores_.clear();
    for (; !q.eof(); q.next()) vendedores_.push_back(q.field("VENDEDOR_").asString());

    q.close();
    q.sql().clear();
    q.sql().add("SELECT CODMON_ FROM ZELTORA ORDER BY CODMON_");
    q.open();
    definidos_.clear();
    for (; !q.eof(); q.next()) definidos_.push_back(Trim(q.field("CODMON_").asString()));
    q.close();
    if (definidos_.empty()) throw std::runtime_error("No existen monitores definidos en la base de datos");
    monitores_ = definidos_;
}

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

int KitchenOrderGenerator::Azar(int desde, int hasta)
{
    return std::uniform_int_distribution<int>(desde, hasta)(azar_);
}

bool KitchenOrderGenerator::Probabilidad(int porcentaje)
{
    return Azar(1, 100) <= porcentaje;
}

KitchenArticle KitchenOrderGenerator::Rutado(KitchenArticle a) const
{
    a.Monitores = monitores_;
    return a;
}

KitchenLine KitchenOrderGenerator::LineaPlato(const KitchenOrder &o, const KitchenArticle &plato)
{
    KitchenLine l;
    l.Posicion = static_cast<int>(o.Lineas.size());
    l.Hora = db::DateTime::now();
    l.Articulo = Rutado(plato);
    l.Concepto = plato.Nombre;
    l.Cantidad = Probabilidad(75) ? 1 : Azar(2, 3);
    l.Vendedor = o.Vendedor;
    l.Precio = 4 + plato.PrecioCoste * 2.5;
    l.Base = l.Precio * l.Cantidad / 1.1;
    l.PorcentajeIva = 10;
    l.CuantiaIva = l.Precio * l.Cantidad - l.Base;
    l.IdTerminal = o.IdTerminal;
    if (Probabilidad(15)) l.Comentario = Uno(kComentarios);
    const auto &extras = ExtrasDeLaCarta();
    if (auto it = extras.find(plato.Codigo); it != extras.end() && Probabilidad(50)) {
        for (const KitchenExtra &e : it->second)
            if (Probabilidad(50)) l.Extras.push_back(e);
    }
    return l;
}

KitchenLine KitchenOrderGenerator::LineaMenu(const KitchenOrder &o)
{
    const MenuDef &def = Uno(Menus());
    KitchenLine l;
    l.Posicion = static_cast<int>(o.Lineas.size());
    l.Hora = db::DateTime::now();
    l.Articulo = Rutado(Plato(def.Codigo, def.Nombre, "MEN", 0, 0, 0));
    l.Concepto = def.Nombre;
    l.Cantidad = 1;
    l.Vendedor = o.Vendedor;
    l.Precio = 14.5;
    l.Base = l.Precio / 1.1;
    l.PorcentajeIva = 10;
    l.CuantiaIva = l.Precio - l.Base;
    l.IdTerminal = o.IdTerminal;
    if (Probabilidad(10)) l.Comentario = "Servir despacio";
    const auto &extras = ExtrasDeLaCarta();
    for (const auto &[nombre, codigos] : def.Cursos) {
        KitchenCourse curso;
        curso.Nombre = nombre;
        const std::string &codigo = Uno(codigos);
        for (const KitchenArticle &a : carta_) {
            if (a.Codigo != codigo) continue;
            KitchenMenuDish p;
            p.Articulo = Rutado(a);
            if (Probabilidad(10)) p.Comentario = Uno(kComentarios);
            if (auto it = extras.find(codigo); it != extras.end() && Probabilidad(30))
                p.Extras.push_back(Uno(it->second));
            curso.Platos.push_back(std::move(p));
        }
        l.Menu.push_back(std::move(curso));
    }
    return l;
}

KitchenOrderGenerator::Envio KitchenOrderGenerator::Siguiente()
{
    if (!abiertas_.empty() && Probabilidad(cambios_)) return Cambio();
    return NuevaComanda();
}

KitchenOrderGenerator::Envio KitchenOrderGenerator::NuevaComanda(int lineas)
{
    Abierta a;
    KitchenOrder &o = a.Orden;
    o.IdComanda = writer_.NuevoIdComanda();
    o.NumComanda = o.IdComanda;
    o.IdTerminal = "TPV1";
    if (!vendedores_.empty()) o.Vendedor = Uno(vendedores_);
    if (!sitios_.empty()) {
        const Sitio &s = Uno(sitios_);
        o.Localizador = s.Codigo;
        o.TipoLocalizador = s.Tipo;
        o.NComensales = s.Tipo == "BARRA" ? 1 : Azar(1, 6);
    } else {
        o.NComensales = 1;
        o.Referencia = "Pedido " + std::to_string(o.IdComanda);
    }

    if (lineas <= 0) lineas = Azar(2, 6);
    const int menus = Probabilidad(25) ? std::min(lineas, std::max(1, o.NComensales / 2)) : 0;
    for (int i = 0; i < menus; ++i) o.Lineas.push_back(LineaMenu(o));
    while (static_cast<int>(o.Lineas.size()) < lineas) o.Lineas.push_back(LineaPlato(o, Uno(carta_)));

    std::vector<int> todas(o.Lineas.size());
    for (std::size_t i = 0; i < todas.size(); ++i) todas[i] = static_cast<int>(i);
    Envio e = Enviar(a, todas);
    e.Nueva = true;
    e.Texto = "Comanda " + std::to_string(o.IdComanda) + (o.Localizador.empty() ? "" : " en " + o.Localizador) +
              ": " + std::to_string(o.Lineas.size()) + " líneas";
    abiertas_.push_back(std::move(a));
    while (abiertas_.size() > 40) abiertas_.pop_front();
    return e;
}

bool KitchenOrderGenerator::SigueAbierta(int idComanda)
{
    db::Query q(tr_);
    q.sql().add("SELECT COUNT(*) AS N FROM LINEACOMANDA WHERE IDCOMANDA=:IDCOMANDA AND FINALIZADO=0");
    q.param("IDCOMANDA").setInteger(idComanda);
    q.open();
    return q.field("N").asInteger() > 0;
}

KitchenOrderGenerator::Envio KitchenOrderGenerator::Cambio()
{
    // Orders the kitchen has finished meanwhile are not changed any more.
    while (!abiertas_.empty()) {
        const std::size_t i = static_cast<std::size_t>(Azar(0, static_cast<int>(abiertas_.size()) - 1));
        if (!SigueAbierta(abiertas_[i].Orden.IdComanda)) {
            abiertas_.erase(abiertas_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Abierta &a = abiertas_[i];
        const int tipo = Azar(1, 100);
        if (tipo <= 40) {
            Envio e = Anular(a);
            if (e.IdComanda != 0) return e;
        }
        if (tipo <= 70 || sitios_.size() < 2) return Anadir(a);
        return Mover(a);
    }
    return NuevaComanda();
}

KitchenOrderGenerator::Envio KitchenOrderGenerator::Enviar(Abierta &a, const std::vector<int> &lineas)
{
    KitchenOrderWriter::Envio w = writer_.Enviar(a.Orden, lineas, monitores_);
    Envio e;
    e.IdComanda = a.Orden.IdComanda;
    e.IdEnvio = w.IdEnvio;
    e.Lineas = static_cast<int>(lineas.size());
    e.Monitores = w.Monitores;
    for (const std::string &m : w.Monitores)
        if (std::find(a.Monitores.begin(), a.Monitores.end(), m) == a.Monitores.end()) a.Monitores.push_back(m);
    return e;
}

KitchenOrderGenerator::Envio KitchenOrderGenerator::Anular(Abierta &a)
{
    std::vector<int> candidatas;
    for (const KitchenLine &l : a.Orden.Lineas)
        if (!l.EsMenu() && !l.LinAnulada && !a.Anuladas.count(l.Posicion)) candidatas.push_back(l.Posicion);
    if (candidatas.empty()) return {};
    const KitchenLine original = a.Orden.Lineas[static_cast<std::size_t>(Uno(candidatas))];

    KitchenLine l = original;
    l.Posicion = static_cast<int>(a.Orden.Lineas.size());
    l.Hora = db::DateTime::now();
    l.Cantidad = -original.Cantidad;
    l.LinAnulada = true;
    l.NumLinAnulada = original.Posicion;
    l.Extras.clear();
    l.Comentario.clear();
    a.Orden.Lineas.push_back(l);
    a.Anuladas.insert(original.Posicion);

    Envio e = Enviar(a, {l.Posicion});
    e.Texto = "Comanda " + std::to_string(a.Orden.IdComanda) + ": anulado " + original.Concepto;
    return e;
}

KitchenOrderGenerator::Envio KitchenOrderGenerator::Anadir(Abierta &a)
{
    std::vector<int> nuevas;
    const int n = Azar(1, 2);
    for (int i = 0; i < n; ++i) {
        a.Orden.Lineas.push_back(LineaPlato(a.Orden, Uno(carta_)));
        nuevas.push_back(a.Orden.Lineas.back().Posicion);
    }
    Envio e = Enviar(a, nuevas);
    e.Texto = "Comanda " + std::to_string(a.Orden.IdComanda) + ": " + std::to_string(n) +
              (n == 1 ? " línea más" : " líneas más");
    return e;
}

KitchenOrderGenerator::Envio KitchenOrderGenerator::Mover(Abierta &a)
{
    std::vector<Sitio> otros;
    for (const Sitio &s : sitios_)
        if (s.Codigo != a.Orden.Localizador) otros.push_back(s);
    const Sitio destino = Uno(otros);
    const std::string origen = a.Orden.Localizador;
    writer_.CambiarLocalizador(a.Orden, destino.Codigo, destino.Tipo, a.Monitores);
    Envio e;
    e.IdComanda = a.Orden.IdComanda;
    e.Monitores = a.Monitores;
    e.Texto = "Comanda " + std::to_string(a.Orden.IdComanda) + ": de " + (origen.empty() ? "-" : origen) + " a " +
              destino.Codigo;
    return e;
}
