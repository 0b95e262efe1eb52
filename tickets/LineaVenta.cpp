/*
 * Works out a sales line's amounts, keeps the rows it was read from, sends it to the kitchen and
 * copies it. CalcularImportes sets BASE, which CalcularComision and the kitchen records then use,
 * so the amounts have to be current before a sending. For the kitchen, PedidoCocina and
 * LineaCocina copy the live line and its ticket into plain records, and the Guardar methods pass
 * these to KitchenOrderWriter's static functions on the caller's statement. Changes the line must
 * keep, such as dish numbers or a stored breakdown, are made on the live objects before that copy
 * is taken.
 */
#include "tickets/LineaVenta.h"

#include "framework/StrUtils.h"

#include "catalogue/Bono.h"
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "documents/DocumentoVenta.h"
#include "framework/Magnitud.h"
#include "parties/Proveedor.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"

#include <stdexcept>

// The line owns the five parts and Articulo only points at them, so a change made through either
// is seen through the other.
TLineaVenta::TLineaVenta()
    : SubFamilia(std::make_unique<TSubFamilia>()),
      Familia(std::make_unique<TFamilia>()),
      Iva(std::make_unique<TIva>()),
      Magnitud(std::make_unique<TMagnitud>()),
      Proveedor(std::make_unique<TProveedor>()) {
    Articulo.SubFamilia = SubFamilia.get();
    Articulo.Familia = Familia.get();
    Articulo.Iva = Iva.get();
    Articulo.Magnitud = Magnitud.get();
    Articulo.Proveedor = Proveedor.get();
    // The line's family is its subfamily's too, as a read of the article makes it.
    SubFamilia->Familia = Familia.get();
}

// The article's parts go first; the article itself, last.
TLineaVenta::~TLineaVenta() {
    // This body runs before any member is destroyed. Clearing the pointers here keeps the article
    // from reaching parts that the line's own members are about to free.
    Articulo.SubFamilia = nullptr;
    Articulo.Familia = nullptr;
    Articulo.Iva = nullptr;
    Articulo.Magnitud = nullptr;
    Articulo.Proveedor = nullptr;
}

// Leaves the query open on its first comment so that the caller can walk the list. An article
// without a family gets the comments of all families.
int TLineaVenta::GetComentariosUsados(db::Query &q) {
    const std::string familia = Articulo.Familia ? Articulo.Familia->FAMILIA_ : std::string();
    std::vector<std::string> sql = {"SELECT DISTINCT cast(COMENTARIO as varchar(500)) AS COMENTARIO",
                                    "FROM LINEAVENTA", "WHERE"};
    SqlParams params;
    if (!familia.empty()) {
        sql.push_back("FAMILIA_=:FAMILIA_ AND");
        params.push_back({"FAMILIA_", familia});
    }
    sql.push_back("(COMENTARIO <> '') AND COMENTARIO IS NOT NULL");
    sql.push_back("ORDER BY COMENTARIO ASC;");
    framework::SetSql(q, sql, params);
    q.open();
    return q.recordCount();
}

// For example, 2 units at 10 with DTO 10 give IMPDTO 1, CUANTIADTO 2 and BASE 18; at 21% VAT,
// CUANTIAIVA is 3.78. With a formula factor of 1.5 the price part is 30 and the discount still 2,
// so BASE is 28. A line without an article code keeps the amounts it had.
void TLineaVenta::CalcularImportes() {
    if (Articulo.ARTICULO_.empty()) return;
    const TIva &iva = Articulo.GetIva();
    // The rates are taken from the article on each call, which also undoes the zeros an earlier
    // calculation may have left for an exempt customer.
    IVA = iva.IVA;
    PORRECARGO = iva.REC;

    const TDesglose *desglose = Articulo.Desgloses->GetSeleccionado();
    const double factorFormula = desglose ? desglose->CalcularFormulaStock() : 1.0;
    double unidades = CANTIDAD;
    // For a unit sold by boxes, CANTIDAD counts boxes: 2 boxes with FACTOR 6 are 12 units. A
    // selected breakdown's own FACTOR takes the place of the article's.
    if (Articulo.GetMagnitud().PORCAJAS) unidades = desglose ? desglose->FACTOR * CANTIDAD : CANTIDAD * Articulo.FACTOR;

    // The formula factor weighs the price only, not the discount.
    BASE = factorFormula * unidades * PRECIO;
    IMPDTO = PRECIO * DTO / 100;
    CUANTIADTO = unidades * IMPDTO;
    BASE -= CUANTIADTO;
    CUANTIAIVA = 0;
    RECARGO = 0;
    // Whether VAT and surcharge apply depends on the document's customer and register, so a line
    // without a document stops here with both amounts at zero and IMPORTETOTAL untouched.
    if (!Documento) return;

    if (GravadaComoSeVendio) {
        // The rates it was sold with already say whether it was exempt and
        // whether the surcharge was charged.
        CUANTIAIVA = BASE * IVA / 100;
        RECARGO = BASE * PORRECARGO / 100;
    } else if (Documento->Cliente.EXENTOIVA) {
        // The rates are cleared along with the amounts, so that the line does not show a
        // percentage that was not charged.
        IVA = 0;
        PORRECARGO = 0;
    } else {
        CUANTIAIVA = BASE * IVA / 100;
        // Either the customer or the register's series is enough to charge the surcharge; with
        // neither, the rate is cleared too.
        if (Documento->Cliente.CONRECARGO || Documento->Turno.Caja->Serie.CONRECARGO)
            RECARGO = BASE * PORRECARGO / 100;
        else
            PORRECARGO = 0;
    }
    // The total is net: discount taken off, VAT and surcharge not added.
    IMPORTETOTAL = BASE;
}

// Keeps what the current row says about one part of the line, keyed by the part's address, so an
// entry means something only while that part stays where it is. Reading the same part again
// replaces its entry.
void TLineaVenta::RecordarFila(const void *parte, db::Query &q, bool impresa) {
    FilaDeParte &fila = FilasLeidas[parte];
    // Every column by its first name in the reading: the line table's own
    // come first.
    fila.fila.Leer(q);
    fila.conUds = q.hasField("UDS_COMANDA");
    fila.udsComanda = fila.conUds ? q.field("UDS_COMANDA").asFloat() : 0;
    fila.impresa = impresa;
    fila.articulo = q.field("ARTICULO_").asString();
    // The entry may come from an earlier reading. Its values are emptied before the early return
    // below, so a query without property columns leaves none behind.
    fila.valores.Olvidar();
    fila.valoresLeidos.clear();
    if (!q.hasField("PROPIEDAD_")) return;
    // Collecting the values moves the cursor over the rows that share this NUM_LIN. The bookmark
    // brings it back, so the caller goes on from the row it was on.
    const db::Query::Bookmark aqui = q.bookmark();
    const int numLin = q.field("NUM_LIN").asInteger();
    const bool conArticulo = q.hasField("ARTICULO_VALOR");
    const bool conSerie = q.hasField("SERIE_VALOR");
    // Stops at the first other NUM_LIN, so the query must deliver a line's rows together, and the
    // cursor must stand on the first of those to be collected.
    for (; !q.eof() && q.field("NUM_LIN").asInteger() == numLin; q.next()) {
        // A row without a property carries no breakdown value and is passed over.
        if (q.field("PROPIEDAD_").isNull()) continue;
        // ARTICULO_VALOR, when the query has it, is the article of the value's own row; otherwise
        // the line's ARTICULO_ serves.
        SqlParams valor = {{"PROPIEDAD_", q.field("PROPIEDAD_").asString()},
                           {"DESGLOSE_", q.field("DESGLOSE_").value()},
                           {"ARTICULO_", q.field(conArticulo ? "ARTICULO_VALOR" : "ARTICULO_").value()},
                           {"VALOR_", q.field("VALOR_").value()},
                           {"VALOR_LIN", q.field("VALOR_LIN").value()}};
        if (conSerie) valor.emplace_back("SERIE_", q.field("SERIE_VALOR").value());
        fila.valoresLeidos.push_back(std::move(valor));
    }
    q.gotoBookmark(aqui);
}

// Adds the extra held by the current row: an article extra when ARTICULO_ is set, a comment extra
// when only CONCEPTO is, nothing when both are null. The result is 1 in each case, so it does not
// tell whether an extra was added.
int TLineaVenta::CargarExtra(const db::Query &ds, TArticulo &articulo) {
    const bool conArticulo = !ds.field("ARTICULO_").isNull();
    if (!conArticulo && ds.field("CONCEPTO").isNull()) return 1;
    TExtraArticulo &extra = conArticulo ? articulo.AddExtraArticulo() : articulo.AddExtraComentario();
    extra.FACTOREXTRA = ds.field("FACTORV").asFloat();
    extra.INCEXTRA = ds.field("INCEXTRA").asFloat();
    extra.GRUPOEXTRA_ = ds.field("GRUPOEXTRA_").asString();
    if (conArticulo) {
        // A line row is not an article row: the article keeps what it could read.
        try {
            extra.Articulo->SetDatos(ds);
        } catch (const std::exception &) {
        }
        // Set after SetDatos, so that the name stored in the line's row wins over whatever was
        // read, even if that reading broke off.
        extra.Articulo->SetNombre(ds.field("CONCEPTO").asString());
    } else {
        extra.Comentario->Texto = ds.field("CONCEPTO").asString();
    }
    return 1;
}

namespace {

// What the kitchen rows take of an article; routed to `codMon` when the
// article is (the sender fills the article's monitors).
KitchenArticle DatosCocina(const TArticulo &a, const std::string &codMon) {
    // A missing part gives an empty text or 0, replacing the record's defaults of "UD" and VAT
    // type 1.
    KitchenArticle k;
    k.Codigo = a.ARTICULO_;
    k.Nombre = a.NOMBRE;
    k.Factor = a.GetFactorEfectivo();
    k.Magnitud = a.Magnitud ? a.Magnitud->MAGNITUD_ : std::string();
    k.Iva = a.Iva ? a.Iva->IVA_ : 0;
    k.SubFamilia = a.SubFamilia ? a.SubFamilia->SUBFAMILIA_ : std::string();
    k.Familia = a.Familia ? a.Familia->FAMILIA_ : std::string();
    k.PrecioCoste = a.PRECIOCOSTE;
    k.OrdArt = a.ORDART;
    k.PosComensal = a.POSCOMENSAL;
    k.TiempoPreparacion = a.TIEMPOPREPARACION;
    // The record lists at most this one monitor, so it serves only for `codMon`; another monitor
    // needs a record of its own.
    if (a.TieneMonitor(codMon)) k.Monitores.push_back(codMon);
    return k;
}

// The values of the article's selected breakdown; none without one.
std::vector<KitchenPropertyValue> PropiedadesCocina(const TArticulo &a) {
    std::vector<KitchenPropertyValue> valores;
    // The pointer belongs to the article's breakdown list and is only read here.
    const TDesglose *d = a.Desgloses ? a.Desgloses->GetSeleccionado() : nullptr;
    if (!d) return valores;
    const int desglose = d->SinValoresVariables() ? d->DESGLOSE_ : 0;
    for (int i = 0; i < d->GetNumValores(); ++i) {
        const TValorPropiedad &v = *d->GetValor(i);
        valores.push_back({v.Propiedad ? v.Propiedad->PROPIEDAD_ : std::string(), desglose, v.VALOR, v.DESCRIPCION});
    }
    return valores;
}

std::vector<KitchenExtra> ExtrasCocina(const TArticulo &a, const std::string &codMon) {
    std::vector<KitchenExtra> extras;
    // Extras are copied in their order and whatever their routing; an article extra's Monitores
    // says whether `codMon` concerns it. One without an article leaves Articulo empty, which marks
    // a comment extra.
    for (const auto &e : a.Extras) {
        KitchenExtra k;
        if (e->Articulo) k.Articulo = DatosCocina(*e->Articulo, codMon);
        if (e->Comentario) k.Comentario = e->Comentario->Texto;
        k.Factor = e->FACTOREXTRA;
        k.IncExtra = e->INCEXTRA;
        k.GrupoExtra = e->GRUPOEXTRA_;
        extras.push_back(std::move(k));
    }
    return extras;
}

}  // namespace

// Fills only what identifies the parked ticket and the ticket. Place, diners and Lineas keep their
// defaults, since the row functions receive the line separately.
KitchenOrder TLineaVenta::PedidoCocina() const {
    // The cast also gives null for a line with no document, so that case throws as well.
    const auto *ticket = dynamic_cast<const TTicket *>(Documento);
    if (!ticket)
        throw std::logic_error("TLineaVenta: la línea " + std::to_string(NUM_LIN_ART) +
                               " no pertenece a un ticket y no se puede enviar a cocina");
    KitchenOrder o;
    o.IdComanda = ticket->TicketAparcado;
    o.SerieAparcado = ticket->SerieAparcado;
    o.CajaAparcado = ticket->CajaAparcado;
    // Without a register both the register and the series are 0, and the ticket is not asked for
    // its series.
    o.CajaTicket = ticket->Turno.Caja ? ticket->Turno.Caja->CAJA_ : 0;
    o.SerieTicket = ticket->Turno.Caja ? ticket->GetSerie() : 0;
    o.NumTicket = ticket->GetNumero();
    return o;
}

// Takes a snapshot for one monitor: later changes to the line do not reach it, nor the reverse. It
// is not const because CalcularComision stores COMISION in the line.
KitchenLine TLineaVenta::LineaCocina(const std::string &codMon) {
    KitchenLine l;
    l.Posicion = NUM_LIN_ART;
    l.Hora = HORA;
    l.Articulo = DatosCocina(Articulo, codMon);
    l.Extras = ExtrasCocina(Articulo, codMon);
    l.Propiedades = PropiedadesCocina(Articulo);
    l.Concepto = CONCEPTO;
    l.Cantidad = CANTIDAD;
    l.Vendedor = Vendedor.VENDEDOR_;
    l.ParteDeMenu = PARTEDEMENU;
    if (const auto *combinado = dynamic_cast<const TCombinado *>(Kit.get())) l.Combinado = combinado->CODIGO;
    l.Comentario = COMENTARIO;
    l.Invitacion = INVITACION;
    l.EnOferta = ENOFERTA;
    l.Dto = DTO;
    l.CuantiaDto = CUANTIADTO;
    l.Precio = PRECIO;
    l.Base = BASE;
    l.PorcentajeIva = IVA;
    l.CuantiaIva = CUANTIAIVA;
    l.Recargo = RECARGO;
    l.Comision = CalcularComision();
    l.PorComision = PORCOMISION;
    l.CodBarras = CODBARRAS;
    l.Cajas = CAJAS;
    l.LinAnulada = LIN_ANULADA;
    // Only the position is copied, so the cancelled line must already have its final NUM_LIN_ART.
    if (LineaAnulada) l.NumLinAnulada = LineaAnulada->NUM_LIN_ART;
    l.IdTerminal = ID_TERMINAL_LIN;
    if (Oferta) l.Oferta = Oferta->OFERTA_;
    l.ActCom = ACTCOM;
    // An empty Menu is how the record says "not a menu line", so courses are added only when the
    // flag and the menu are both there.
    if (EsMenu && Menu) {
        for (const auto &grupo : Menu->Grupos) {
            KitchenCourse curso;
            curso.Nombre = grupo->NOMBRE;
            for (const auto &plato : grupo->Articulos) {
                KitchenMenuDish d;
                d.Articulo = DatosCocina(*plato, codMon);
                d.Extras = ExtrasCocina(*plato, codMon);
                d.Cantidad = plato->CantidadComponente;  // how many of the dish one menu holds
                d.IncExtra = plato->INCPRECIO;
                d.Comentario = plato->Comentario;
                d.NumLinComanda = plato->NUM_LIN_COMANDA;
                d.ComandaImpresa = plato->ComandaImpresa;
                d.ActCom = plato->ACTCOM;
                d.Propiedades = PropiedadesCocina(*plato);
                curso.Platos.push_back(std::move(d));
            }
            l.Menu.push_back(std::move(curso));
        }
    }
    return l;
}

int TLineaVenta::GuardarLineaComanda(db::Statement &s, const std::string &codMon, int idEnvio) {
    if (EsMenu && Menu) return GuardarLineaComandaMenu(s, codMon, idEnvio);
    // Taken first, so that a line outside a ticket throws before a breakdown is stored.
    const KitchenOrder o = PedidoCocina();
    // A breakdown chosen on the terminal and not stored yet is stored first.
    if (TDesglose *d = Articulo.Desgloses ? Articulo.Desgloses->GetSeleccionado() : nullptr; d && d->Nuevo)
    {
        d->Insertar(s);
        // A line is sent once per monitor; clearing the mark keeps the next call from inserting
        // the same breakdown again.
        d->SetNuevo(false);
    }
    KitchenLine l = LineaCocina(codMon);
    return KitchenOrderWriter::GuardarLineaComanda(s, o, l, codMon, idEnvio);
}

int TLineaVenta::GuardarLineaComandaMenu(db::Statement &s, const std::string &codMon, int idEnvio) {
    // Throws for a line outside a ticket before any dish is given a number.
    const KitchenOrder o = PedidoCocina();
    if (!Menu) return 0;
    // The dishes written now get their kitchen line numbers first, in course
    // and dish order, so that each number is free among the course's dishes.
    for (std::size_t r = 0; r < Menu->Grupos.size(); ++r) {
        TGrupo &grupo = *Menu->Grupos[r];
        for (const auto &plato : grupo.Articulos) {
            if (!plato->TieneMonitor(codMon)) continue;
            // A printed dish is skipped unless it, or the whole line, is marked for update.
            if (plato->ComandaImpresa && !plato->ACTCOM && !ACTCOM) continue;
            // Negative means no number yet. One already given is kept, so a later sending uses the
            // same number for the dish.
            if (plato->NUM_LIN_COMANDA < 0)
                plato->SetNumLinComanda(grupo.GetNumLinComandaLibre(static_cast<int>(r), NUM_LIN_ART));
        }
    }
    // Taken after the numbering, because the record copies each dish's NUM_LIN_COMANDA as it is at
    // this moment.
    KitchenLine l = LineaCocina(codMon);
    return KitchenOrderWriter::GuardarLineaComandaMenu(s, o, l, codMon, idEnvio);
}

int TLineaVenta::GuardarExtrasComanda(db::Statement &s, const std::string &codMon, int idEnvio,
                                      const TArticulo &articulo, int idLinComanda, int numLinComanda,
                                      const std::string &grupo, int numLinMenu) {
    const KitchenOrder o = PedidoCocina();
    const KitchenLine l = LineaCocina(codMon);
    // In a menu this is the dish's units in one menu; the number of menus travels in the line
    // record's own quantity.
    const double cantidadPlato = EsMenu ? articulo.CantidadComponente : CANTIDAD;
    return KitchenOrderWriter::GuardarExtrasComanda(s, o, l, codMon, idEnvio, idLinComanda,
                                                    ExtrasCocina(articulo, codMon), DatosCocina(articulo, codMon),
                                                    cantidadPlato, numLinComanda, grupo, numLinMenu);
}

namespace {

// A new kit of the other's kind holding a copy of it. A voucher is a pack:
// it is asked first.
std::unique_ptr<TKit> CopiaKit(const TKit &otro) {
    if (const auto *combinado = dynamic_cast<const TCombinado *>(&otro)) {
        auto kit = std::make_unique<TCombinado>();
        kit->Assign(*combinado);
        return kit;
    }
    if (const auto *bono = dynamic_cast<const TBono *>(&otro)) {
        auto kit = std::make_unique<TBono>();
        *kit = *bono;
        return kit;
    }
    if (const auto *pack = dynamic_cast<const TPack *>(&otro)) {
        auto kit = std::make_unique<TPack>();
        kit->Assign(*pack);
        return kit;
    }
    // Raised while Assign is still preparing its copies, so the receiving line keeps its contents.
    throw std::invalid_argument("La línea lleva un artículo compuesto de una clase que no se sabe copiar");
}

// A light offer of the other's kind with its code and promotion code only.
std::unique_ptr<TOferta> CopiaOferta(const TOferta &otra) {
    std::unique_ptr<TOferta> oferta;
    // TIPO_ picks the class to create; an unknown type throws, which also stops Assign before it
    // changes the line.
    switch (otra.TIPO_) {
    case 1: oferta = std::make_unique<TOfertaDto>(); break;
    case 2: oferta = std::make_unique<TOfertaXY>(); break;
    case 3: oferta = std::make_unique<TOfertaVol>(); break;
    default:
        throw std::invalid_argument("Tipo de oferta desconocido: " + std::to_string(otra.TIPO_));
    }
    oferta->SetCodigo(otra.OFERTA_);
    oferta->SetCodigoPromocion(otra.CODIGO_PROMOCION);
    return oferta;
}

}  // namespace

// Copies everything the kitchen rows and the amounts need, but not FilasLeidas: its entries are
// keyed by the addresses of the other line's parts and would match nothing here.
TLineaVenta &TLineaVenta::Assign(const TLineaVenta &otra) {
    if (this == &otra) return *this;
    // The copies that may fail come first, so a failure changes nothing.
    std::unique_ptr<TMenuTPV> menu;
    if (otra.Menu) {
        menu = std::make_unique<TMenuTPV>();
        menu->Assign(*otra.Menu);
    }
    std::unique_ptr<TKit> kit = otra.Kit ? CopiaKit(*otra.Kit) : nullptr;
    std::unique_ptr<TOferta> oferta = otra.Oferta ? CopiaOferta(*otra.Oferta) : nullptr;

    Articulo.Assign(otra.Articulo);
    NUM_LIN_ART = otra.NUM_LIN_ART;
    Menu = std::move(menu);  // a menu this line held goes
    // Derived from the menu itself, not from the other line's flag, so that flag and pointer agree
    // in the copy.
    EsMenu = otra.Menu != nullptr;
    PARTEDEMENU = otra.PARTEDEMENU;
    Kit = std::move(kit);
    EsKit = otra.EsKit;
    Vendedor.Assign(otra.Vendedor);
    CONCEPTO = otra.CONCEPTO;
    CANTIDAD = otra.CANTIDAD;
    PRECIO = otra.PRECIO;
    BASE = otra.BASE;
    COMENTARIO = otra.COMENTARIO;
    IMPORTETOTAL = otra.IMPORTETOTAL;
    DTO = otra.DTO;
    IMPDTO = otra.IMPDTO;
    CUANTIADTO = otra.CUANTIADTO;
    HORA = otra.HORA;
    IVA = otra.IVA;
    CUANTIAIVA = otra.CUANTIAIVA;
    PORRECARGO = otra.PORRECARGO;
    RECARGO = otra.RECARGO;
    ENOFERTA = otra.ENOFERTA;
    INVITACION = otra.INVITACION;
    PORCOMISION = otra.PORCOMISION;
    COMISION = otra.COMISION;
    BULTOSLIN = otra.BULTOSLIN;
    COMANDAIMPRESA = otra.COMANDAIMPRESA;
    UDS_COMANDA = otra.UDS_COMANDA;
    ACTCOM = otra.ACTCOM;
    // The copy refers to the same document but is not added to its list of lines; that is left to
    // the caller.
    Documento = otra.Documento;
    DocumentoAlmacen = otra.DocumentoAlmacen;
    CODBARRAS = otra.CODBARRAS;
    GravadaComoSeVendio = otra.GravadaComoSeVendio;
    CAJAS = otra.CAJAS;
    ORDENVIADO = otra.ORDENVIADO;
    SERIE_TICKET = otra.SERIE_TICKET;
    NUM_TICKET = otra.NUM_TICKET;
    ConTicket = otra.ConTicket;
    LIN_ANULADA = otra.LIN_ANULADA;
    // Still refers to the line that `otra` cancels. A caller copying a whole document has to point
    // it at the matching copy.
    LineaAnulada = otra.LineaAnulada;
    ID_TERMINAL_LIN = otra.ID_TERMINAL_LIN;

    Oferta = std::move(oferta);

    TFIDE_PUNTOS_CANJEADOS = otra.TFIDE_PUNTOS_CANJEADOS;
    CITA_ = otra.CITA_;
    ARTCARGAUTO = otra.ARTCARGAUTO;
    ESTADO_ART = otra.ESTADO_ART;
    CODTARIFA = otra.CODTARIFA;
    PRECIO_TAR = otra.PRECIO_TAR;
    MarcaOfertaXY = otra.MarcaOfertaXY;
    return *this;
}

// Stores the result in COMISION as well as returning it, always from the current BASE: 18 at 5%
// gives 0.9.
double TLineaVenta::CalcularComision() {
    COMISION = BASE * PORCOMISION / 100;
    return COMISION;
}
