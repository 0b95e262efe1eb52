/*
 * Loads, saves, prices and checks set menus held as courses of dishes. Consultar builds the
 * courses from a joined query that leaves out withdrawn articles, then LeerFilasPlatos reads the
 * bare ARTMENU rows again and ties each to its dish or keeps it as not offered. FilasPlatos merges
 * dishes and kept rows into one numbered sequence, which InsertarPlatos writes. Actualizar deletes
 * the stored dish rows before that, so the courses and the kept rows must have been loaded first.
 * The sale side works on the same courses to compute cost, check availability and decrement it.
 */
#include "catalogue/MenuTPV.h"

#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/Propiedad.h"
#include "framework/FormatSettings.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/StrUtils.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

// The date filter also passes rows where the outer join found no article, so a menu without dishes
// still gives its header row and a dish whose article is gone still appears. The M and AM aliases
// keep menu and dish columns apart from the article's. Consultar relies on the ordering to find
// the rows of one course together.
const std::vector<std::string> &SqlConsulta() {
    static const std::vector<std::string> sql = {
        "SELECT M.MENU_ AS MMENU_, M.NOMBRE AS MNOMBRE, M.NPLATOS AS MNPLATOS, M.FIJO, M.ARTINDIVIDUAL, AM.ORDGRUPO AS "
        "AMORDGRUPO, AM.ARTICULO_ AS AMARTICULO_, AM.DESGLOSE_, DPV.PROPIEDAD_, DPV.VALOR_, VP.DESCRIPCION AS "
        "VALORDESC, AM.SUBFAMILIA_ AS AMSUBFAMILIA_, AM.FAMILIA_ AS AMFAMILIA_, AM.IVA_ AS AMIVA_, AM.MAGNITUD_ AS "
        "AMMAGNITUD_, AM.PROVEEDOR_ AS AMPROVEEDOR_, AM.CANTIDAD AS AMCANTIDAD, AM.DESCRIPCION AS AMDESCRIPCION, "
        "AM.MINPLATOS AS AMMINPLATOS, AM.MAXPLATOS AS AMMAXPLATOS, AM.INCPRECIO AS AMINCPRECIO, AM.MORDART, "
        "A.AFECTA_STOCK AS AMAFECTA_STOCK, " +
            TKit::ColumnasArticulo() + ", A.TIEMPOPREPARACION, A.DISPONIBILIDAD, "
        "A.CANTDISPONIBLE",
        "FROM MENU M LEFT OUTER JOIN ARTMENU AM ON M.MENU_=AM.MENU_ LEFT OUTER JOIN ARTICULO A ON "
        "A.ARTICULO_=AM.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
        "LEFT OUTER JOIN DESG_PROP_VAL DPV ON AM.ARTICULO_=DPV.ARTICULO_ AND AM.DESGLOSE_=DPV.DESGLOSE_",
        "LEFT OUTER JOIN VALOR_PROP VP ON VP.PROPIEDAD_=DPV.PROPIEDAD_ AND VP.VALOR=DPV.VALOR_",
        "WHERE M.MENU_ = :menu_ AND A.FECHABAJA IS NULL",
        "ORDER BY M.MENU_, AM.ORDGRUPO, AM.GORDART"};
    return sql;
}


// The breakdown of the dish on the current row, from its value rows (one per
// property, consecutive); leaves the query on the first row after them.
std::unique_ptr<TDesglose> LeerDesglose(db::Query &q, const TArticulo &plato) {
    const int codigo = q.field("DESGLOSE_").asInteger();
    const std::string articulo = q.field("AMARTICULO_").asString();
    auto desglose = std::make_unique<TDesglose>();
    desglose->SetCodigo(codigo);
    // Both codes are compared, since either may change first. A breakdown with two properties
    // gives two consecutive rows and so two values here.
    while (!q.eof() && q.field("AMARTICULO_").asString() == articulo && q.field("DESGLOSE_").asInteger() == codigo) {
        auto propiedad = std::make_unique<TPropiedad>();
        propiedad->SetCodigo(q.field("PROPIEDAD_").asString());
        // The row brings only the property's code; name, description and variable values come from
        // the dish's own list, so CargarPropiedades must have run on the dish. A property not
        // found there keeps just its code.
        const int i = plato.Propiedades->IndexOf(*propiedad);
        if (i >= 0) {
            const TPropiedad &suya = *plato.Propiedades->GetItem(i);
            propiedad->SetNombre(suya.NOMBRE);
            propiedad->SetDescripcion(suya.DESCRIPCION);
            propiedad->SetValoresVariables(suya.VALORESVARIABLES);
        }
        auto valor = std::make_unique<TValorPropiedad>();
        valor->SetValor(q.field("VALOR_").asString());
        valor->SetDescripcion(q.field("VALORDESC").asString());
        desglose->AddValor(std::move(valor), std::move(propiedad));
        q.next();
    }
    return desglose;
}

// How many of a dish one menu holds, from its ARTMENU row: one when the row
// states none (NULL or 0), as the sale-line readers take a dish row back;
// the dish then remembers what the row held.
void LeerCantidadEnMenu(TArticulo &plato, const db::Field &cantidad) {
    // NULL is folded into 0 for the test, but the field's own value is what gets remembered below,
    // so that NULL goes back as NULL and 0 as 0.
    const double n = cantidad.isNull() ? 0 : cantidad.asFloat();
    plato.CantidadComponente = n == 0 ? 1 : n;
    plato.CantidadMenuSinIndicar.reset();
    if (n == 0) plato.CantidadMenuSinIndicar = cantidad.value();
}

// The dish's ARTMENU.CANTIDAD: its quantity, or what its row held while it
// still holds the one that stood for it.
db::Value CantidadEnMenu(const TArticulo &plato) {
    // A row that held NULL is read as 1 and written back as NULL; once the dish is set to 2, 2 is
    // written. Setting it to 1 again brings the NULL back.
    if (plato.CantidadMenuSinIndicar && plato.CantidadComponente == 1) return *plato.CantidadMenuSinIndicar;
    return plato.CantidadComponente;
}

// Gives the named column of a row its value.
void Poner(SqlParams &fila, const std::string &columna, const db::Value &valor) {
    // Only the row's names are upper-cased, so `columna` must come in capitals: "MENU_" finds both
    // "menu_" and "MENU_". A row without that column stays as it is.
    for (auto &[nombre, v] : fila)
        if (UpperCase(nombre) == columna) v = valor;
}

// Compares by position and by text, not by property or value code. The length of `leido` sets how
// far it looks: a candidate with fewer values fails, and further values of the candidate are not
// looked at.
bool MismasDescripciones(const TDesglose &leido, const TDesglose &candidato) {
    for (int i = 0; i < leido.GetNumValores(); ++i) {
        if (i >= candidato.GetNumValores()) return false;
        if (Trim(leido.GetValor(i)->DESCRIPCION) != Trim(candidato.GetValor(i)->DESCRIPCION)) return false;
    }
    return true;
}

}  // namespace

// ---- Courses -------------------------------------------------------------------------

TGrupo::TGrupo() = default;

TGrupo::~TGrupo() {
    LimpiarArticulos();
    Menu = nullptr;
}

int TGrupo::Cargar(db::Query &q) {
    // The list is emptied before the menu is checked, so a course without a menu ends up with no
    // dishes.
    LimpiarArticulos();
    if (!Menu) return 0;
    framework::SetSql(q,
                      {"SELECT AM.MENU_, AM.ORDGRUPO, AM.ARTICULO_, AM.CANTIDAD, AM.DESCRIPCION, AM.INCPRECIO, "
                       "AM.MINPLATOS, AM.MAXPLATOS, MORDART, A.*",
                       "FROM ARTMENU AM JOIN ARTICULO A ON AM.ARTICULO_=A.ARTICULO_",
                       "WHERE AM.menu_ = :menu_ AND AM.ordgrupo = :ordgrupo", "ORDER BY AM.menu_, AM.ordgrupo"},
                      {{"menu_", Menu->CODIGO}, {"ordgrupo", std::to_string(ORDGRUPO)}});
    q.open();
    const int count = q.recordCount();
    // When no row comes back, the name and limits stay as they were and only the dishes are gone.
    if (count > 0) {
        q.first();
        NOMBRE = q.field("descripcion").asString();
        MINPLATOS = q.field("MINPLATOS").asInteger();
        MAXPLATOS = q.field("MAXPLATOS").asInteger();
        for (; !q.eof(); q.next()) {
            ArticuloSuelto plato = CrearArticuloSuelto(TFamiliaSubFamilia::Compartida);
            plato->SetDatos(q);
            LeerCantidadEnMenu(*plato, q.field("cantidad"));
            plato->INCPRECIO = q.field("INCPRECIO").asFloat();
            plato->SetOrdArt(static_cast<std::int16_t>(q.field("MORDART").asInteger()));
            Articulos.push_back(std::move(plato));
        }
    }
    q.close();
    return count;
}

// `otro` must be a different course, because the own dishes are freed before the other's are read.
// NoOfrecidos and Leido are not copied: the withdrawn rows stay with the course that read them.
TGrupo &TGrupo::Assign(const TGrupo &otro) {
    NOMBRE = otro.NOMBRE;
    ORDGRUPO = otro.ORDGRUPO;
    MINPLATOS = otro.MINPLATOS;
    MAXPLATOS = otro.MAXPLATOS;
    LimpiarArticulos();
    for (const auto &plato : otro.Articulos) {
        auto copia = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        copia->Assign(*plato);
        copia->INCPRECIO = plato->INCPRECIO;
        copia->FACTOR = plato->FACTOR;
        copia->CantidadComponente = plato->CantidadComponente;
        copia->CantidadMenuSinIndicar = plato->CantidadMenuSinIndicar;
        copia->ORDART = plato->ORDART;
        copia->ORDENVIADO = plato->ORDENVIADO;
        // The copy points to this course and not to the one it was copied from, whose lifetime is
        // independent.
        copia->Grupo = this;
        Articulos.push_back(std::move(copia));
    }
    return *this;
}

void TGrupo::LimpiarArticulos() { Articulos.clear(); }

// A negative index turns into a huge unsigned one, so at() throws for it as well.
TArticulo *TGrupo::GetArticulo(int index) const { return Articulos.at(static_cast<std::size_t>(index)).get(); }

int TGrupo::IndexOfNumLinComanda(int numero) const {
    for (std::size_t i = 0; i < Articulos.size(); ++i)
        if (Articulos[i]->NUM_LIN_COMANDA == numero) return static_cast<int>(i);
    return -1;
}

int TGrupo::GetNumLinComandaLibre(int posicionGrupo, int numLin) const {
    const int platos = GetNumArticulos();
    for (int i = 0; i < platos; ++i) {
        const std::string texto = FormatFloat("0000", numLin) + std::to_string(1000LL * posicionGrupo + 1000 + i);
        int candidato = 0;
        if (!TryStrToInt(texto, candidato))
            throw std::out_of_range(Format("'%s' no es un valor entero válido", texto));
        if (IndexOfNumLinComanda(candidato) == -1) return candidato;
    }
    // With three dishes in the first course this gives 1002, the last candidate's suffix without
    // the line number. It is returned without checking whether a dish holds it.
    return 1000 * posicionGrupo + platos + 999;
}

// ---- Menus ---------------------------------------------------------------------------

TMenuTPV::TMenuTPV() {
    NombreTabla = "MENU";
    CamposClave = "MENU_";
    NombreObjeto = "Menú";
    TipoObjeto = "MENU";
    LongitudCodigo = 14;
    PresetArticulo("MEN", "MENU", 10, "U");
}

TMenuTPV::~TMenuTPV() {
    LiberarArticulo();
    LimpiarGrupos();
}

void TMenuTPV::Init() {
    Articulo->Init();
    // The same preset as in the constructor, applied again after the article's reset.
    PresetArticulo("MEN", "MENU", 10, "U");
    LimpiarGrupos();
    NPLATOS = 0;
    TKit::Init();
}

void TMenuTPV::SetDatos(const db::Query &ds) {
    // Serves two row shapes: the joined read of Consultar, with its M-prefixed aliases, and a
    // plain MENU row. The alias wins where the query has it.
    SetCodigo(ds.field(ds.hasField("MMENU_") ? "MMENU_" : "MENU_").asString());
    SetNombre(ds.field(ds.hasField("MNOMBRE") ? "MNOMBRE" : "NOMBRE").asString());
    NPLATOS = ds.field(ds.hasField("MNPLATOS") ? "MNPLATOS" : "NPLATOS").asInteger();
    FIJO = ds.field("fijo").asInteger() != 0;
    ARTINDIVIDUAL = ds.field("artindividual").asInteger() != 0;
    // Only the joined read feeds Fila, with the pairs telling which alias stands for which MENU
    // column. A plain row leaves Fila as it was.
    if (ds.hasField("MMENU_"))
        Fila.Leer(ds, Cabecera(), {"menu_"}, {{"MENU_", "MMENU_"}, {"NOMBRE", "MNOMBRE"}, {"NPLATOS", "MNPLATOS"}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

// One list serves the insert, the update and the row kept by Fila, so a column added here must
// also be added to both statements and to the joined read.
SqlParams TMenuTPV::Cabecera() const {
    return {{"menu_", CODIGO},
            {"nombre", NOMBRE},
            {"nplatos", NPLATOS},
            {"fijo", FIJO ? 1 : 0},
            {"artindividual", ARTINDIVIDUAL ? 1 : 0}};
}

// FIJO, ARTINDIVIDUAL and Fila are left untouched, and the courses are not read.
void TMenuTPV::SetDatosCabecera(const db::Query &ds) {
    CODIGO = ds.field("menu_").asString();
    NOMBRE = ds.field("nombre").asString();
    NPLATOS = ds.field("NPLATOS").asInteger();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}


TDesglose &TMenuTPV::SeleccionarDesglose(TArticulo &plato, std::unique_ptr<TDesglose> leido, db::Query &stock) {
    for (int i = 0; i < plato.Desgloses->GetCount(); ++i) {
        TDesglose &candidato = *plato.Desgloses->GetItem(i);
        if (MismasDescripciones(*leido, candidato)) {
            // On a match the breakdown that was read is destroyed on return; callers must go on
            // with the returned reference.
            candidato.Seleccionado = true;
            return candidato;
        }
    }
    leido->Seleccionado = true;
    // Marked as already stored, because InsertarPlatos inserts a selected breakdown that is still
    // new.
    leido->SetNuevo(false);
    leido->SetCargado(true);
    leido->Articulo = &plato;
    if (plato.AFECTA_STOCK) leido->CargarStock(stock);
    return plato.Desgloses->Add(std::move(leido));
}

int TMenuTPV::Consultar(db::Query &q) {
    LimpiarGrupos();
    framework::SetSql(q, SqlConsulta(), {{"menu_", CODIGO}});
    q.open();
    const int count = q.recordCount();
    // An unknown code leaves the menu without courses, while its header fields and own article
    // stay as they were.
    if (count == 0) {
        q.close();
        return 0;
    }
    // A second query is needed because `q` stays open on the joined rows while each dish loads its
    // details.
    db::Query satelites(q.transaction());  // the dishes' properties and stock rows
    q.first();
    SetDatos(q);
    TGrupo *grupo = nullptr;
    int ultimoOrden = -1;
    while (!q.eof()) {
        if (q.field("AMORDGRUPO").isNull()) {  // the one row of a menu without dishes
            q.next();
            continue;
        }
        const int orden = q.field("AMORDGRUPO").asInteger();
        // The rows come sorted by course, so a change of order number starts a new course, which
        // takes its name and limits from its first row. The null test opens the first course
        // whatever its number.
        if (!grupo || orden != ultimoOrden) {
            auto nuevo = std::make_unique<TGrupo>();
            nuevo->SetNombre(q.field("AMDESCRIPCION").asString());
            nuevo->SetOrdGrupo(orden);
            nuevo->MINPLATOS = q.field("AMMINPLATOS").asInteger();
            nuevo->MAXPLATOS = q.field("AMMAXPLATOS").asInteger();
            // Kept so that FilasPlatos can tell later whether the name or a limit has changed.
            nuevo->Leido = TGrupo::TCursoLeido{nuevo->NOMBRE, nuevo->MINPLATOS, nuevo->MAXPLATOS};
            nuevo->Menu = this;
            grupo = nuevo.get();
            Grupos.push_back(std::move(nuevo));
            ultimoOrden = orden;
        }
        ArticuloSuelto plato = CrearArticuloSuelto(TFamiliaSubFamilia::Compartida);
        plato->SetDatos(q);
        // A dish of an article no longer in the catalogue keeps its row's code.
        if (q.field("ARTICULO_").isNull()) plato->SetCodigo(q.field("AMARTICULO_").asString());
        plato->INCPRECIO = q.field("AMINCPRECIO").asFloat();
        LeerCantidadEnMenu(*plato, q.field("AMCANTIDAD"));
        plato->SetOrdArt(static_cast<std::int16_t>(q.field("MORDART").asInteger()));
        plato->SetExtrasAuto(q.field("extrasauto").asInteger() != 0);
        plato->SetAfectaStock(MarcaSi(q.field("AFECTA_STOCK").asString()));
        plato->TIEMPOPREPARACION = q.field("TIEMPOPREPARACION").asInteger();
        plato->Grupo = grupo;

        // The properties must be loaded before LeerDesglose, which looks their names up in the
        // dish. A dish without a positive breakdown code skips that query.
        if (q.field("DESGLOSE_").asInteger() > 0 && plato->CargarPropiedades(satelites) > 0) {
            std::unique_ptr<TDesglose> leido = LeerDesglose(q, *plato);
            SeleccionarDesglose(*plato, std::move(leido), satelites);
            // With dish A on rows 1 and 2 and dish B on row 3, LeerDesglose stops on row 3; this
            // steps back to row 2, and the next() that ends the loop body lands on row 3 again.
            // Without it, B's first row would be skipped.
            if (!q.eof()) q.prior();  // the row that ended the breakdown is the next dish's
        }
        // Only the name in memory grows by the breakdown's text; the dish row is saved with codes
        // and the course's name, so the longer name does not reach ARTMENU.
        if (const TDesglose *elegido = plato->Desgloses->GetSeleccionado())
            plato->SetNombre(plato->NOMBRE + " " + TrimRight(elegido->GetTextoDescripciones()));
        grupo->Articulos.push_back(std::move(plato));
        q.next();
    }
    q.close();
    // Needs the finished courses to match against, and reuses `q`, hence the close before it.
    LeerFilasPlatos(q);
    Articulo->Consultar(q);
    Articulo->CargarAlmacenes(q);
    return count;
}

// Reads the dish rows once more, without the date filter and without the property joins, so that
// each stored row comes exactly once. Rows are matched to the dishes already loaded; the rest are
// filed with their course, or under a course that is not shown.
void TMenuTPV::LeerFilasPlatos(db::Query &q) {
    CursosNoOfrecidos.clear();
    framework::SetSql(q,
                      {"SELECT AM.*, CASE WHEN A.FECHABAJA IS NULL THEN 1 ELSE 0 END AS OFRECIDO",
                       "FROM ARTMENU AM LEFT OUTER JOIN ARTICULO A ON A.ARTICULO_ = AM.ARTICULO_",
                       "WHERE AM.MENU_ = :menu_", "ORDER BY AM.ORDGRUPO, AM.GORDART"},
                      {{"menu_", CODIGO}});
    q.open();
    std::vector<std::string> columnas = q.fieldNames();
    // OFRECIDO is selected last, so dropping the last name leaves just the columns of ARTMENU.
    columnas.pop_back();  // OFRECIDO
    // Also marks which dishes are taken: when a course lists the same article twice, the first row
    // goes to the first dish and the second row to the second.
    std::map<const TArticulo *, SqlParams> filasDePlato;
    std::map<const TGrupo *, std::size_t> ofrecidos;  // per course, the dishes met so far
    std::optional<int> cursoNoOfrecido;                // the course of the last row of no course shown
    for (q.first(); !q.eof(); q.next()) {
        SqlParams fila;
        for (const std::string &c : columnas) fila.emplace_back(c, q.field(c).value());
        const int orden = q.field("ORDGRUPO").asInteger();
        const auto curso =
            std::find_if(Grupos.begin(), Grupos.end(), [&](const auto &g) { return g->ORDGRUPO == orden; });
        TGrupo *grupo = curso == Grupos.end() ? nullptr : curso->get();
        if (grupo && q.field("OFRECIDO").asInteger() == 1) {
            const std::string articulo = q.field("ARTICULO_").asString();
            const auto plato = std::find_if(grupo->Articulos.begin(), grupo->Articulos.end(), [&](const auto &p) {
                return p->ARTICULO_ == articulo && !filasDePlato.count(p.get());
            });
            if (plato != grupo->Articulos.end()) {
                filasDePlato.emplace(plato->get(), std::move(fila));
                ++ofrecidos[grupo];
                continue;
            }
        }
        // Reached by a withdrawn dish of a shown course, and also by an offered row for which no
        // free dish was found, so that such a row is kept too.
        if (grupo) {
            // The running count fixes the place: in the order A, X, B with X withdrawn, X gets 1.
            // A row before the first dish gets 0, since the map starts a missing course at zero.
            grupo->NoOfrecidos.push_back({std::move(fila), ofrecidos[grupo]});
            continue;
        }
        // Rows come sorted by course, so consecutive rows with the same order number belong to one
        // hidden course. With courses 0, 1 and 3 shown, hidden course 2 gets Tras 2.
        if (!cursoNoOfrecido || *cursoNoOfrecido != orden) {
            const auto tras =
                std::count_if(Grupos.begin(), Grupos.end(), [&](const auto &g) { return g->ORDGRUPO < orden; });
            CursosNoOfrecidos.push_back({{}, static_cast<std::size_t>(tras)});
            cursoNoOfrecido = orden;
        }
        CursosNoOfrecidos.back().Filas.push_back(std::move(fila));
    }
    q.close();
    // A dish row takes back what it did not change, but for its place: the
    // save numbers the courses and dishes as they stand.
    for (auto &[plato, fila] : FilasPlatos(false)) {
        // Rows not offered have no dish; they are saved from their kept copy and need no
        // comparison.
        if (!plato || !filasDePlato.count(plato)) continue;
        // The comparison is case-sensitive and matches the lower-case names FilasPlatos gives to
        // dish rows; renaming a column there means changing it here.
        std::erase_if(fila, [](const auto &v) { return v.first == "ordgrupo" || v.first == "gordart"; });
        // Pairs the stored row with what a save would write for the dish as just read. Using
        // FilasPlatos for both moments means that a difference at save time comes from a change in
        // the dish.
        plato->FilaComponente.Leer(filasDePlato[plato], fila, {"menu_"});
    }
}

// Merges two sequences at two levels, hidden courses among the shown ones and withdrawn rows among
// the dishes, placing each kept entry by its Tras count. After a read it is called with `numerar`
// false, so the courses keep their stored order numbers; the save passes true.
std::vector<std::pair<TArticulo *, SqlParams>> TMenuTPV::FilasPlatos(bool numerar) {
    std::vector<std::pair<TArticulo *, SqlParams>> filas;
    int orden = 0;
    // Menu code and both positions are set here on kept rows too, so they follow a changed menu
    // code and the new numbering. `orden` is captured by reference and is the number of the course
    // being written.
    auto fila = [&](TArticulo *plato, SqlParams valores, int posicion) {
        Poner(valores, "MENU_", CODIGO);
        Poner(valores, "ORDGRUPO", orden);
        Poner(valores, "GORDART", posicion);
        filas.emplace_back(plato, std::move(valores));
    };
    std::size_t siguienteCurso = 0;  // of the courses not shown
    // Each hidden course uses up an order number of its own, so this moves `orden` as well as the
    // loop below does.
    auto cursosNoOfrecidos = [&](std::size_t hasta) {
        for (; siguienteCurso < CursosNoOfrecidos.size() && CursosNoOfrecidos[siguienteCurso].Tras <= hasta;
             ++siguienteCurso, ++orden) {
            int posicion = 0;
            for (const SqlParams &f : CursosNoOfrecidos[siguienteCurso].Filas) fila(nullptr, f, posicion++);
        }
    };
    for (std::size_t i = 0; i < Grupos.size(); ++i, ++orden) {
        // Must come before the course takes its number. With hidden course 2 having Tras 2, the
        // first two shown courses get 0 and 1, the hidden one takes 2 here, and the third shown
        // course gets 3.
        cursosNoOfrecidos(i);
        TGrupo &grupo = *Grupos[i];
        if (numerar) grupo.SetOrdGrupo(orden);
        // The rows not offered repeat the course's name and limits as they
        // stood, until the course changes them.
        const bool cursoCambiado = grupo.Leido && (grupo.Leido->NOMBRE != grupo.NOMBRE ||
                                                   grupo.Leido->MINPLATOS != grupo.MINPLATOS ||
                                                   grupo.Leido->MAXPLATOS != grupo.MAXPLATOS);
        int posicion = 0;
        std::size_t siguiente = 0;
        auto noOfrecidos = [&](std::size_t hasta) {
            for (; siguiente < grupo.NoOfrecidos.size() && grupo.NoOfrecidos[siguiente].Tras <= hasta; ++siguiente) {
                // Works on a copy, so the kept row still holds the values as read for a later
                // save.
                SqlParams valores = grupo.NoOfrecidos[siguiente].Fila;
                if (cursoCambiado) {
                    Poner(valores, "DESCRIPCION", grupo.NOMBRE);
                    Poner(valores, "MINPLATOS", grupo.MINPLATOS);
                    Poner(valores, "MAXPLATOS", grupo.MAXPLATOS);
                }
                fila(nullptr, std::move(valores), posicion++);
            }
        };
        for (std::size_t j = 0; j < grupo.Articulos.size(); ++j) {
            // Puts the withdrawn rows back ahead of the dish they preceded: dishes A and B with X
            // at Tras 1 give A 0, X 1 and B 2 as positions.
            noOfrecidos(j);
            TArticulo &plato = *grupo.Articulos[j];
            // Without a selected breakdown, desglose_ is written as NULL. The zeros given below
            // for ordgrupo and gordart are replaced by `fila`.
            const TDesglose *desglose = plato.Desgloses->GetSeleccionado();
            // The classification columns are other terminals': a new dish writes them NULL.
            fila(&plato,
                 {{"menu_", CODIGO},
                  {"ordgrupo", 0},
                  {"articulo_", plato.ARTICULO_},
                  {"desglose_", desglose ? db::Value(desglose->DESGLOSE_) : db::Value()},
                  {"cantidad", CantidadEnMenu(plato)},
                  {"descripcion", grupo.NOMBRE},
                  {"minplatos", grupo.MINPLATOS},
                  {"maxplatos", grupo.MAXPLATOS},
                  {"incprecio", plato.INCPRECIO},
                  {"mordart", static_cast<int>(plato.ORDART)},
                  {"gordart", 0},
                  {"subfamilia_", db::Value()},
                  {"familia_", db::Value()},
                  {"iva_", db::Value()},
                  {"magnitud_", db::Value()},
                  {"proveedor_", db::Value()}},
                 posicion++);
        }
        noOfrecidos(grupo.Articulos.size());
    }
    cursosNoOfrecidos(Grupos.size());
    return filas;
}

void TMenuTPV::InsertarPlatos(db::Statement &s) {
    for (auto &[plato, fila] : FilasPlatos(true)) {
        if (plato) {
            TDesglose *desglose = plato->Desgloses->GetSeleccionado();
            // A breakdown not stored yet is inserted before the dish row that refers to it.
            if (desglose && desglose->Nuevo) desglose->Insertar(s);
            // Puts back what the dish did not change, such as the classification columns that
            // FilasPlatos leaves NULL. Kept rows skip this, as they already hold their stored
            // values.
            plato->FilaComponente.Devolver(fila);
        }
        framework::Ejecutar(
            s,
            {"INSERT INTO ARTMENU (menu_, ordgrupo, articulo_, desglose_, cantidad, descripcion, minplatos, "
             "maxplatos, incprecio, mordart, gordart, subfamilia_, familia_, iva_, magnitud_, proveedor_) VALUES "
             "(:menu_, :ordgrupo, :articulo_, :desglose_, :cantidad, :descripcion, :minplatos, :maxplatos, "
             ":incprecio, :mordart, :gordart, :subfamilia_, :familia_, :iva_, :magnitud_, :proveedor_)"},
            fila);
    }
}

int TMenuTPV::Insertar(db::Statement &s) {
    // Comes first because the cost is set on the own article, which is written within the save
    // below.
    CalcularPrecioCoste();
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        GuardarArticuloPropio(s, false);
        const int n = framework::Ejecutar(
            s,
            {"INSERT INTO MENU (menu_, nombre, nplatos, fijo, artindividual) VALUES (:menu_, "
             ":nombre, :nplatos, :fijo, :artindividual)"},
            Cabecera());
        InsertarPlatos(s);
        return n;
    });
    // Not reached when the save throws, so the object is then not marked as saved here.
    Guardado(false);
    return rows;
}

int TMenuTPV::Actualizar(db::Statement &s) {
    CalcularPrecioCoste();
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        GuardarArticuloPropio(s, true);
        const int n = framework::Ejecutar(s,
                                          {"UPDATE MENU SET nombre = :nombre, nplatos = :nplatos, fijo=:fijo, "
                                           "artindividual=:artindividual WHERE menu_ = :menu_"},
                                          Fila.Escritura(Cabecera()));
        // Clears the whole menu, withdrawn dishes included; InsertarPlatos rebuilds the rows
        // purely from memory. A menu with only its header loaded must therefore not be updated
        // through here.
        framework::Ejecutar(s, {"DELETE FROM ARTMENU WHERE menu_ = :menu_"}, {{"menu_", CODIGO}});
        InsertarPlatos(s);
        return n;
    });
    Guardado(true);
    return rows;
}

int TMenuTPV::Eliminar(db::Statement &s) {
    const int rows = EliminarKit(s, "ARTMENU");
    // The courses are freed only after the deletion returns; if it throws, the menu keeps them.
    LimpiarGrupos();
    return rows;
}

double TMenuTPV::CalcularPrecioCoste() {
    double total = 0;
    for (const auto &grupo : Grupos) {
        // An empty course adds nothing and would otherwise divide by zero. A course with dishes
        // costing 2 and 4, one of each per menu, adds 3; a course with a single dish costing 1.5,
        // taken twice, adds another 3, for a total of 6.
        if (grupo->Articulos.empty()) continue;
        double suma = 0;
        for (const auto &plato : grupo->Articulos)
            if (plato) suma += plato->PRECIOCOSTE * plato->CantidadComponente;
        total += suma / static_cast<double>(grupo->Articulos.size());
    }
    Articulo->SetPrecioCoste(total);
    return total;
}

int TMenuTPV::CargarGruposExtra(db::Query &q) {
    int visitados = 0;
    for (const auto &grupo : Grupos)
        for (const auto &plato : grupo->Articulos) {
            plato->CargarGruposExtra(q);
            ++visitados;
        }
    return visitados;
}

TResultadoDescuento TMenuTPV::DescontarCantDisponibleMenu(db::Statement &s, db::Query &q, int unidades) {
    TResultadoDescuento r;
    for (const auto &grupo : Grupos)
        for (const auto &plato : grupo->Articulos) {
            if (plato->DISPONIBILIDAD) {
                // With 2 of the dish per menu and 3 menus, 6 are taken. FACTOR plays no part here,
                // while the components below are multiplied by it.
                if (plato->DescontarCantDisponible(s, plato->CantidadComponente * unidades))
                    ++r.Descontados;
                else
                    r.Fallo = true;
            }
            // Independent of the test above: a combined dish that is not tracked itself may still
            // have tracked components, and one that is tracked goes through both steps.
            if (plato->EsCombinado(q)) {
                TCombinado combinado;
                combinado.SetCodigo(plato->ARTICULO_);
                combinado.CargarComponentes(q);
                // Only a failure is carried over; component decrements do not add to Descontados.
                // Fallo is never set back to false, so a later success does not hide an earlier
                // failure.
                if (combinado.DescontarCantDisponible(s, plato->CantidadComponente * plato->FACTOR * unidades).Fallo)
                    r.Fallo = true;
            }
        }
    return r;
}

// Compares with the quantities already in memory and changes nothing. With 2 per menu and 3 units,
// a dish with 5.5 left is listed and one with exactly 6 is not.
bool TMenuTPV::ComprobarDisponibilidad(double unidades) {
    std::string cortos;
    for (const auto &grupo : Grupos)
        for (const auto &plato : grupo->Articulos)
            if (plato->DISPONIBILIDAD && plato->CANTDISPONIBLE < plato->CantidadComponente * unidades)
                cortos += Format("%s: %s uds", plato->NOMBRE, FormatFloat("0.00", plato->CANTDISPONIBLE)) + "\n";
    if (cortos.empty()) return true;
    const std::string mensaje = Format(
        "No se pueden añadir los siguientes artículos por falta de disponibilidad:\n\n%s\n\n¿Añadir de todos modos?",
        cortos);
    // Any result other than Yes counts as a refusal.
    return ShowCustomMessage(mensaje, "Disponibilidad de artículo", mb::YesNo | mb::IconQuestion | mb::DefButton2, 0,
                             true, false) == mb::IdYes;
}

// `otro` must be another menu, as the own courses are freed before the copying. Rows not offered
// are not carried over, neither within the courses nor as hidden courses.
TMenuTPV &TMenuTPV::Assign(const TMenuTPV &otro) {
    AssignKit(otro);  // a menu has no components
    NPLATOS = otro.NPLATOS;
    FIJO = otro.FIJO;
    ARTINDIVIDUAL = otro.ARTINDIVIDUAL;
    LimpiarGrupos();
    for (const auto &grupo : otro.Grupos) {
        auto copia = std::make_unique<TGrupo>();
        copia->Assign(*grupo);
        // TGrupo::Assign leaves the menu unset, and without it Cargar on the copied course would
        // read nothing.
        copia->Menu = this;
        Grupos.push_back(std::move(copia));
    }
    return *this;
}

TGrupo *TMenuTPV::GetGrupo(int index) const { return Grupos.at(static_cast<std::size_t>(index)).get(); }

// Both lists go together, because the Tras of a hidden course counts positions in Grupos and means
// nothing against another list.
void TMenuTPV::LimpiarGrupos() {
    Grupos.clear();
    CursosNoOfrecidos.clear();
}
