/*
 * Stores an offer that gives away part of the units bought, and rewrites a document's lines to
 * show it. Aplicar picks the target subfamily or article, adds up the quantities of the matching
 * lines, and has LineasFusionadas build the paid and free lines from each total. The new lines are
 * complete before the document's list is touched, and the list is then swapped in one step.
 * Loading and saving go through the helpers of TOferta.
 */
#include "catalogue/OfertaXY.h"

#include "catalogue/Articulo.h"
#include "catalogue/Marca.h"
#include "catalogue/SubFamilia.h"
#include "documents/DocumentoVenta.h"
#include "tickets/LineaVenta.h"

#include <cmath>

TOfertaXY::TOfertaXY() {
    NombreObjeto = "Oferta X por Y";
    TipoObjeto = "OFEXY";
    NombreTabla = "OFERTA_XY";
    TIPO_ = 2;
}

TOfertaXY::~TOfertaXY() = default;

void TOfertaXY::Init() {
    X = 0;
    Y = 0;
    // The reset value is a full discount, not 0, so a benefited unit is free unless a row gives
    // another percentage.
    DTO = 100.0;
    TIPO_ = 2;
    TIPO2X1DTOARTCHECKED = false;
    TOferta::Init();
}

namespace {
SqlParams Valores(const TOfertaXY &o, SqlParams p) {
    p.emplace_back("X", o.X);
    p.emplace_back("Y", o.Y);
    p.emplace_back("DTO", o.DTO);
    p.emplace_back("TIPO2X1DTOARTCHECKED", o.TIPO2X1DTOARTCHECKED ? 1 : 0);
    return p;
}

// A null entry, meaning the code was not found, gives false. Otherwise the entry counts as marked
// when its ReglaCodigo is above 0.
template <class T>
bool Marcada(const T *entrada, bool soloMarcadas) {
    return entrada && (!soloMarcadas || entrada->ReglaCodigo > 0);
}
}  // namespace

void TOfertaXY::SetDatos(const db::Query &ds) {
    TIPO_ = 2;
    SetDatosComunes(ds);
    if (ds.hasField("X")) X = ds.field("X").asInteger();
    if (ds.hasField("Y")) Y = ds.field("Y").asInteger();
    if (ds.hasField("DTO")) DTO = ds.field("DTO").asFloat();
    if (ds.hasField("TIPO2X1DTOARTCHECKED"))
        TIPO2X1DTOARTCHECKED = ds.field("TIPO2X1DTOARTCHECKED").asInteger() != 0;
    // Applied after the columns are read, so the mode wins over them: a row with X 3, Y 2 and the
    // flag set loads as 2 and 1. RecordarFilas below receives the forced numbers.
    if (TIPO2X1DTOARTCHECKED) {
        X = 2;
        Y = 1;
    }
    RecordarFilas(ds, Valores(*this, ParametrosTipo()));
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TOfertaXY::Consultar(db::Query &q) {
    return ConsultarOferta(
        q, "SELECT * FROM OFERTA O LEFT OUTER JOIN OFERTA_XY OXY ON OXY.OFERTA_=O.OFERTA_ WHERE O.OFERTA_=:OFERTA_",
        true);
}


int TOfertaXY::Insertar(db::Statement &s) {
    return InsertarOferta(s,
                          {"INSERT INTO OFERTA_XY (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, X, Y, DTO, "
                           "SINCRONIZADO, TIPO_, TIPO2X1DTOARTCHECKED, DIASEMANA) ",
                           "VALUES (:OFERTA_, :FECHAINI, :HORAINI, :FECHAFIN, :HORAFIN, :X, :Y, :DTO, :SINCRONIZADO, "
                           ":TIPO_, :TIPO2X1DTOARTCHECKED, :DIASEMANA)"},
                          Valores(*this, ParametrosTipo()), true);
}

int TOfertaXY::Actualizar(db::Statement &s) {
    return ActualizarOferta(s,
                            {"UPDATE OFERTA_XY SET TIPO_=:TIPO_, FECHAINI=:FECHAINI, HORAINI=:HORAINI, "
                             "FECHAFIN=:FECHAFIN, HORAFIN=:HORAFIN, X=:X, Y=:Y, DTO=:DTO, SINCRONIZADO=:SINCRONIZADO, "
                             "TIPO2X1DTOARTCHECKED=:TIPO2X1DTOARTCHECKED, DIASEMANA=:DIASEMANA WHERE "
                             "OFERTA_=:OFERTA_"},
                            Valores(*this, ParametrosTipo()));
}

bool TOfertaXY::ContieneArticulo(const std::string &codigo, bool soloMarcadas) const {
    return Marcada(BuscarArticulo(codigo), soloMarcadas);
}

bool TOfertaXY::ContieneSubFamilia(const std::string &codigo, bool soloMarcadas) const {
    return Marcada(BuscarSubFamilia(codigo), soloMarcadas);
}

bool TOfertaXY::ContieneMarca(const std::string &codigo, bool soloMarcadas) const {
    return Marcada(BuscarMarca(codigo), soloMarcadas);
}

double TOfertaXY::GetUnidadesGratis(double cantidad) const {
    // Also keeps the division below from dividing by zero.
    if (X <= 0) return 0;
    // Only whole groups of X count. With 3x2, 7 units make trunc(2.33) = 2 groups and 2 × (3 - 2)
    // = 2 free units; the seventh unit earns nothing. With -7 units the result would be -2, which
    // the last line turns into 0.
    const double n = std::trunc(cantidad / X);
    const double gratis = n * (X - Y);
    return gratis > 0 ? gratis : 0;
}

void TOfertaXY::Aplicar(TDocumentoVenta &documento) {
    try {
        if (SubFamiliaAplicar)
            AplicarPorSubFamilia(documento);
        else if (ArticuloAplicar)
            AplicarPorArticulo(documento);
    } catch (const std::exception &) {
        // The line list is replaced last: a failure leaves it as it was.
    }
}

// Splits a total into its paid and free parts: 7 units of a 3x2 offer give a paid line of 5 and a
// free line of 2. It only appends to resultado and leaves the document's list alone. The paid line
// is added even when its quantity is 0, as for 3 units with X 3 and Y 0.
void TOfertaXY::LineasFusionadas(TDocumentoVenta &documento, const TLineaVenta &origen, double total,
                                 std::vector<std::unique_ptr<TLineaVenta>> &resultado) const {
    const double gratis = GetUnidadesGratis(total);
    auto pagada = std::make_unique<TLineaVenta>();
    pagada->Assign(origen);
    pagada->Documento = &documento;
    pagada->SetCantidad(total - gratis);
    // The amounts depend on the quantity, so they are worked out again after it changes. The free
    // line does the same after its price becomes 0.
    pagada->CalcularImportes();

    std::unique_ptr<TLineaVenta> libre;
    if (gratis > 0) {
        libre = std::make_unique<TLineaVenta>();
        libre->Assign(*pagada);
        libre->Documento = &documento;
        libre->SetCantidad(gratis);
        libre->SetConcepto(libre->CONCEPTO + " " + std::to_string(X) + "x" + std::to_string(Y));
        libre->SetPrecio(0);
        libre->CalcularImportes();
    }
    resultado.push_back(std::move(pagada));
    if (libre) resultado.push_back(std::move(libre));
}

// Adds up the units of the target article over the whole document, then puts the merged lines at
// the end of the list. Without a matching line it returns before changing anything.
void TOfertaXY::AplicarPorArticulo(TDocumentoVenta &documento) {
    if (!ArticuloAplicar || !documento.Lineas) return;
    TListaLineasVenta &lineas = *documento.Lineas;
    const std::string &codigo = ArticuloAplicar->ARTICULO_;

    double total = 0;
    const TLineaVenta *ultima = nullptr;
    for (const auto &l : lineas) {
        if (l && l->Articulo.ARTICULO_ == codigo) {
            total += l->CANTIDAD;
            // A plain pointer into the current list, so the copy has to be made before the swap at
            // the end frees the line.
            ultima = l.get();
        }
    }
    if (!ultima) return;

    std::vector<std::unique_ptr<TLineaVenta>> nuevas;
    LineasFusionadas(documento, *ultima, total, nuevas);

    TListaLineasVenta resultado;
    // Room for all the lines is taken before the first one is moved. From then on the old list has
    // emptied entries, so a failure while growing the new list would lose lines.
    resultado.reserve(lineas.size() + nuevas.size());
    // A null entry does not match the article and is therefore carried over like the other kept
    // lines.
    for (auto &l : lineas)
        if (!(l && l->Articulo.ARTICULO_ == codigo)) resultado.push_back(std::move(l));
    for (auto &l : nuevas) resultado.push_back(std::move(l));
    lineas.swap(resultado);  // the merged lines go with the old list
}

// Units are counted per article and not pooled over the subfamily. With 3x2 and lines of A 2, B 1
// and A 1, article A totals 3 and gets 2 paid and 1 free, while B stays at 1 paid.
void TOfertaXY::AplicarPorSubFamilia(TDocumentoVenta &documento) {
    if (!SubFamiliaAplicar || !documento.Lineas) return;
    TListaLineasVenta &lineas = *documento.Lineas;
    const std::string &subfamilia = SubFamiliaAplicar->SUBFAMILIA_;
    // A line whose article has no subfamily is never part of the group.
    auto enGrupo = [&](const std::unique_ptr<TLineaVenta> &l) {
        return l && l->Articulo.SubFamilia && l->Articulo.SubFamilia->SUBFAMILIA_ == subfamilia;
    };

    // The articles of the group in the order of their first line, each with its total.
    struct Grupo {
        const TLineaVenta *primera;
        double total;
    };
    std::vector<Grupo> grupos;
    for (const auto &l : lineas) {
        if (!enGrupo(l)) continue;
        // A linear search keeps the groups in the order of their first lines, which the new lines
        // then follow.
        auto g = grupos.begin();
        while (g != grupos.end() && g->primera->Articulo.ARTICULO_ != l->Articulo.ARTICULO_) ++g;
        if (g == grupos.end())
            grupos.push_back({l.get(), l->CANTIDAD});
        else
            g->total += l->CANTIDAD;
    }

    // Built while the old list is intact, because each group points to one of its lines.
    std::vector<std::unique_ptr<TLineaVenta>> nuevas;
    for (const Grupo &g : grupos) LineasFusionadas(documento, *g.primera, g.total, nuevas);

    TListaLineasVenta resultado;
    resultado.reserve(lineas.size() + nuevas.size());
    for (auto &l : lineas)
        if (!enGrupo(l)) resultado.push_back(std::move(l));
    for (auto &l : nuevas) resultado.push_back(std::move(l));
    lineas.swap(resultado);
}
