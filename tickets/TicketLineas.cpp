// Reading a sales document's lines back from their rows: one query walked row
// by row, a line's property, dish and extra rows following its own row. The
// closed (LINEAVENTA), parked (LINEAVENTA_APARCADO) and reserved
// (LINEAVENTA_RESERVADO) tickets and the point-of-sale invoice (LINEAFACTURA)
// share the walk; each reads the columns its table keeps.
#include "tickets/LecturaLineasVenta.h"

#include "tickets/Ticket.h"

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
#include "framework/Magnitud.h"
#include "framework/StrUtils.h"
#include "parties/Proveedor.h"
#include "tickets/LineaVenta.h"
#include "treasury/Caja.h"

#include <cmath>
#include <map>
#include <utility>
#include <stdexcept>

namespace {

std::unique_ptr<TOferta> OfertaDeTipo(int tipo) {
    switch (tipo) {
    case 1: return std::make_unique<TOfertaDto>();
    case 2: return std::make_unique<TOfertaXY>();
    case 3: return std::make_unique<TOfertaVol>();
    default: return nullptr;
    }
}

// What one reading looks up once: VAT types, article properties and whether
// a kit exists, by code (a ticket repeats its articles).
struct Consultas {
    explicit Consultas(db::Query &aux) : aux(aux) {}
    db::Query &aux;
    std::map<int, std::unique_ptr<TIva>> ivas;
    std::map<std::string, std::unique_ptr<TConjuntoPropiedades>> propiedades;
    std::map<std::pair<int, std::string>, bool> kits;

    void Iva(TIva &iva) {
        auto &leida = ivas[iva.IVA_];
        if (!leida) {
            leida = std::make_unique<TIva>();
            leida->SetCodigo(iva.IVA_);
            leida->Consultar(aux);
        }
        iva.Assign(*leida);
    }
    void Propiedades(TArticulo &articulo) {
        auto &leidas = propiedades[articulo.ARTICULO_];
        if (!leidas) {
            articulo.CargarPropiedades(aux);
            leidas = std::make_unique<TConjuntoPropiedades>();
            leidas->Assign(*articulo.Propiedades);
        } else {
            articulo.Propiedades->Assign(*leidas);
        }
    }
    bool Existe(int clase, TKit &kit) {
        const auto clave = std::make_pair(clase, kit.CODIGO);
        const auto it = kits.find(clave);
        if (it != kits.end()) return it->second;
        return kits[clave] = kit.Existe(aux);
    }
};

// The first kit of the line among a combined article (COMBINADO_), a pack and
// (when `conBono`) a voucher (ARTICULO_) that exists, read.
std::unique_ptr<TKit> KitDeLinea(const db::Query &q, Consultas &c, bool conBono) {
    auto leer = [&c](int clase, std::unique_ptr<TKit> kit, const std::string &codigo) -> std::unique_ptr<TKit> {
        if (codigo.empty()) return nullptr;
        kit->SetCodigo(codigo);
        if (!c.Existe(clase, *kit)) return nullptr;
        kit->Consultar(c.aux);
        return kit;
    };
    const std::string articulo = q.field("ARTICULO_").asString();
    if (auto kit = leer(0, std::make_unique<TCombinado>(), q.field("COMBINADO_").asString())) return kit;
    if (auto kit = leer(1, std::make_unique<TPack>(), articulo)) return kit;
    if (!conBono) return nullptr;
    return leer(2, std::make_unique<TBono>(), articulo);
}

// The breakdown of `articulo` from its rows (the walk on the first one, which
// shares NUM_LIN with the following ones): matched against the article's
// breakdowns by trimmed values (taking the row's factor, `conFactor`), else
// added to them as a stored one. The
// article's stored breakdowns are loaded when it holds none, or always when
// `recargar`. Leaves the walk on the last row of those.
void LeerDesglose(db::Query &q, db::Query &aux, TArticulo &articulo, bool conFactor, bool recargar = false) {
    auto leido = std::make_unique<TDesglose>();
    leido->DESGLOSE_ = q.field("DESGLOSE_").asInteger();
    if (conFactor) leido->SetFactor(q.field("FACTORV").asFloat());
    const int numLin = q.field("NUM_LIN").asInteger();
    while (!q.eof() && q.field("NUM_LIN").asInteger() == numLin) {
        leido->AddValorDeLinea(q, *articulo.Propiedades);
        q.next();
    }
    // The stored breakdown with the same values, property by property, blanks
    // ignored (the rows of one line come in no set order).
    if (recargar || articulo.Desgloses->GetCount() == 0) articulo.Desgloses->Cargar(aux, true);
    TDesglose *igual = nullptr;
    for (int d = 0; d < articulo.Desgloses->GetCount() && !igual; ++d) {
        TDesglose &candidato = *articulo.Desgloses->GetItem(d);
        bool mismo = candidato.GetNumValores() == leido->GetNumValores();
        for (int v = 0; mismo && v < leido->GetNumValores(); ++v) {
            const TValorPropiedad &buscado = *leido->GetValor(v);
            bool hallado = false;
            for (int w = 0; !hallado && w < candidato.GetNumValores(); ++w) {
                const TValorPropiedad &valor = *candidato.GetValor(w);
                hallado = valor.Propiedad && buscado.Propiedad &&
                          Trim(valor.Propiedad->PROPIEDAD_) == Trim(buscado.Propiedad->PROPIEDAD_) &&
                          !(valor != buscado);
            }
            mismo = hallado;
        }
        if (mismo) igual = &candidato;
    }
    if (igual) {
        igual->Seleccionado = true;
        // The line keeps the factor it was sold with (FACTORV): the
        // catalogue's may have changed since.
        if (conFactor) igual->SetFactor(leido->FACTOR);
    } else {
        leido->Seleccionado = true;
        leido->SetNuevo(false);
        leido->SetCargado(true);
        leido->Articulo = &articulo;
        leido->CargarStock(aux);
        articulo.Desgloses->Add(std::move(leido));
    }
    if (!q.eof()) q.prior();
}

// A dish of the menu line `l` from its row.
TArticulo &LeerPlato(db::Query &q, Consultas &c, TLineaVenta &l, TGrupo &grupo, TTicket::Lectura lectura) {
    db::Query &aux = c.aux;
    ArticuloSuelto nuevo = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    TArticulo &plato = *nuevo;
    plato.Grupo = &grupo;
    grupo.Articulos.push_back(std::move(nuevo));
    const auto f = [&q](const char *n) { return q.field(n); };
    plato.SetCodigo(f("ARTICULO_").asString());
    plato.SetNombre(f("CONCEPTO").asString());
    plato.Magnitud->SetCodigo(f("MAGNITUD_").asString());
    plato.Iva->SetIva(f("IVA_").asFloat());
    plato.SubFamilia->SetCodigo(f("SUBFAMILIA_").asString());
    plato.Familia->SetCodigo(f("FAMILIA_").asString());
    plato.Proveedor->SetCodigo(f("PROVEEDOR_").asString());
    plato.SetPrecioCoste(f("PRECIOCOSTE").asFloat());
    plato.SetComentario(f("COMENTARIO").asString());
    plato.SetOrdArt(static_cast<std::int16_t>(f("LORDART").asInteger()));
    if (lectura != TTicket::Lectura::Reservado) plato.SetPosComensal(f("POSCOMENSAL").asInteger());
    plato.INCPRECIO = f("INCEXTRA").asFloat();
    // The row keeps the dish's factor and, signed by the menu line's
    // quantity, how many of the dish one menu holds (none stored: one).
    plato.SetFactor(f("FACTORV").asFloat());
    const double cantidad = f("CANTIDAD").asFloat();
    plato.CantidadComponente = cantidad == 0 ? 1 : std::fabs(cantidad);
    plato.SetAfectaStock(MarcaSi(f("AFECTA_STOCK").asString()));
    if (lectura != TTicket::Lectura::Reservado) {
        plato.SetDisponibilidad(f("DISPONIBILIDAD").asInteger() != 0);
        plato.CANTDISPONIBLE = f("CANTDISPONIBLE").asFloat();
    }
    if (lectura == TTicket::Lectura::Aparcado) {
        // What the kitchen has of the dish; a dish never numbered reads -1.
        plato.SetOrdEnviado(f("ORDENVIADO").asInteger() != 0);
        plato.SetComandaImpresa(MarcaSi(f("COMANDAIMPRESA").asString()));
        plato.SetActCom(f("ACTCOM").asInteger() != 0);
        const int numLinComanda = f("NUM_LIN_COMANDA").asInteger();
        plato.SetNumLinComanda(numLinComanda == 0 ? -1 : numLinComanda);
        plato.CargarGruposExtra(aux);
    }
    l.RecordarFila(&plato, q, plato.ComandaImpresa);
    c.Propiedades(plato);
    if (plato.Propiedades->GetCount() > 0 && !f("PROPIEDAD_").isNull()) LeerDesglose(q, aux, plato, false);
    return plato;
}

// Moves past the current row and the following ones of the same NUM_LIN
// (the property rows of one line or dish).
void SaltarFila(db::Query &q) {
    const int numLin = q.field("NUM_LIN").asInteger();
    do q.next();
    while (!q.eof() && q.field("NUM_LIN").asInteger() == numLin);
}

// The extra rows from the current one on that share its NUM_LIN_REF and its
// course, loaded as extras of `padre`.
void LeerExtras(db::Query &q, TLineaVenta &l, TArticulo &padre) {
    const int ref = q.field("NUM_LIN_REF").asInteger();
    const std::string grupo = q.field("GRUPO").asString();
    do {
        const std::size_t antes = padre.Extras.size();
        l.CargarExtra(q, padre);
        if (padre.Extras.size() > antes) l.RecordarFila(padre.Extras.back().get(), q, padre.ComandaImpresa);
        q.next();
    } while (!q.eof() && !q.field("NUM_LIN_REF").isNull() && q.field("NUM_LIN_REF").asInteger() == ref &&
             q.field("ESEXTRA").asInteger() != 0 && q.field("GRUPO").asString() == grupo);
}

// Whether the extra row under the walk, among a menu's rows, is an extra of
// the menu's own article rather than of a dish: it names the menu line's row
// (NUM_LIN_REF, as this program writes it), or it belongs to no course while
// the course being read has a name (other terminals point it at the row
// written last, which may be a dish's).
bool EsExtraDelMenu(const db::Query &q, int numLinMenu, const TGrupo *grupo) {
    const db::Field ref = q.field("NUM_LIN_REF");
    if (!ref.isNull() && ref.asInteger() == numLinMenu) return true;
    return q.field("GRUPO").asString().empty() && !(grupo && grupo->NOMBRE.empty());
}

}  // namespace

int TTicket::ConsultarLineas(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT DISTINCT L.*, V.*, A.*, M.*, AGE.ARTICULO_ AS TIENEEXTRAS, EMP.NOMBRE AS NOMVENDEDOR, "
                       "O.TIPO_ AS TIPO_OFERTA, V.ARTICULO_ AS ARTICULO_VALOR",
                       "FROM LINEAVENTA L ", "LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ ",
                       "LEFT OUTER JOIN MAGNITUD M ON M.MAGNITUD_=A.MAGNITUD_ ",
                       "LEFT OUTER JOIN ARTGRUPOEXTRA AGE ON AGE.ARTICULO_=A.ARTICULO_ ",
                       "LEFT OUTER JOIN VAL_PROP_LINEAVENTA V ON (L.CAJA_=V.CAJA_ AND L.SERIE_=V.SERIE_ AND "
                       "L.TICKET_=V.TICKET_ AND L.NUM_LIN=V.NUM_LIN)",
                       "LEFT OUTER JOIN VENDEDOR EMP ON L.VENDEDOR_=EMP.VENDEDOR_",
                       "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_", "WHERE L.TICKET_ = :TICKET_ AND L.SERIE_ = :SERIE_",
                       "ORDER BY L.NUM_LIN ASC;"},
                      {{"TICKET_", Numero}, {"SERIE_", GetSerie()}});
    return LeerLineasVenta(q, *this, Lectura::Cerrado);
}

int TTicket::ConsultarLineasAparcado(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT DISTINCT L.*, V.*, A.*, AGE.ARTICULO_ AS TIENEEXTRAS, EMP.NOMBRE AS NOMVENDEDORLIN, "
                       "O.TIPO_ AS TIPO_OFERTA, M.FIJO AS MENUFIJO, V.ARTICULO_ AS ARTICULO_VALOR",
                       "FROM LINEAVENTA_APARCADO L LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_",
                       "LEFT OUTER JOIN MENU M ON M.MENU_=L.ARTICULO_",
                       "LEFT OUTER JOIN VENDEDOR EMP ON EMP.VENDEDOR_=L.VENDEDOR_",
                       "LEFT OUTER JOIN ARTGRUPOEXTRA AGE ON AGE.ARTICULO_=A.ARTICULO_",
                       "LEFT OUTER JOIN VAL_PROP_LINEAVENTA_APARCADO V ON (L.SERIE_=V.SERIE_ AND L.TICKET_=V.TICKET_ "
                       "AND L.NUM_LIN=V.NUM_LIN)",
                       "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_",
                       "WHERE L.TICKET_ = :TICKET_ AND L.SERIE_ = :SERIE_",
                       "ORDER BY L.NUM_LIN_ART ASC, L.NUM_LIN_COMANDA ASC, L.NUM_LIN ASC;"},
                      {{"TICKET_", Numero}, {"SERIE_", GetSerie()}});
    return LeerLineasVenta(q, *this, Lectura::Aparcado);
}

int TTicket::ConsultarLineasReservado(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT DISTINCT L.*, V.*, A.*, AGE.ARTICULO_ AS TIENEEXTRAS, O.TIPO_ AS TIPO_OFERTA, "
                       "V.ARTICULO_ AS ARTICULO_VALOR, V.SERIE_ AS SERIE_VALOR",
                       "FROM LINEAVENTA_RESERVADO L LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ LEFT OUTER "
                       "JOIN ARTGRUPOEXTRA AGE ON AGE.ARTICULO_=A.ARTICULO_ LEFT OUTER JOIN "
                       "VAL_PROP_LINEAVENTA_RESERVADO V ON (L.TICKET_=V.TICKET_ AND L.NUM_LIN=V.NUM_LIN)",
                       "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_",
                       "WHERE L.TICKET_ = :TICKET_", "ORDER BY L.NUM_LIN ASC;"},
                      {{"TICKET_", Numero}});
    return LeerLineasVenta(q, *this, Lectura::Reservado);
}

int LeerLineasVenta(db::Query &q, TDocumentoVenta &doc, LecturaLineas lectura) {
    const bool factura = lectura == LecturaLineas::Factura;
    const bool cerrado = lectura == LecturaLineas::Cerrado || factura;
    const bool aparcado = lectura == LecturaLineas::Aparcado;
    const bool reservado = lectura == LecturaLineas::Reservado;
    const char *const tabla = factura    ? "LINEAFACTURA"
                              : aparcado  ? "LINEAVENTA_APARCADO"
                              : reservado ? "LINEAVENTA_RESERVADO"
                                          : "LINEAVENTA";
    q.open();
    const int total = q.recordCount();
    if (total == 0) {
        q.close();
        return 0;
    }
    db::Query aux(q.transaction());
    Consultas consultas(aux);
    const auto f = [&q](const char *n) { return q.field(n); };
    if (!doc.Lineas) doc.Lineas = std::make_unique<TListaLineasVenta>();
    TListaLineasVenta &lineas = *doc.Lineas;
    const std::size_t primera = lineas.size();
    q.first();
    while (!q.eof()) {
        lineas.push_back(std::make_unique<TLineaVenta>());
        TLineaVenta &l = *lineas.back();
        l.SetNumLinArt(static_cast<int>(lineas.size()) - 1);
        l.Documento = &doc;
        // The rows are those of the document's key the reading was given.
        l.TablaLeida = tabla;
        l.NumeroLeido = doc.GetNumero();
        l.SerieLeida = doc.Turno.Caja ? doc.Turno.Caja->Serie.SERIE_ : 0;
        TArticulo &articulo = l.Articulo;
        articulo.SetDatos(q);

        l.NUM_LIN = f("NUM_LIN").asInteger();
        if (q.hasField("ID_TERMINAL_LIN")) l.SetIdTerminalLin(f("ID_TERMINAL_LIN").asString());
        l.SetConcepto(f("CONCEPTO").asString());
        articulo.SetFactor(f("FACTORV").asFloat());
        articulo.Iva->SetCodigo(f("IVA_").asInteger());
        consultas.Iva(*articulo.Iva);
        l.Vendedor.SetVendedor(f("VENDEDOR_").asString());
        if (!reservado) l.Vendedor.SetNombre(f(aparcado ? "NOMVENDEDORLIN" : "NOMVENDEDOR").asString());
        l.SetComentario(f("COMENTARIO").asString());
        l.SetDto(f("DTO").asFloat());
        l.SetCuantiaDto(f("CUANTIADTO").asFloat());
        if (aparcado) {
            const double cantidad = f("CANTIDAD").asFloat();
            l.SetImpDto(cantidad != 0 ? l.CUANTIADTO / cantidad : 0);
        }
        l.SetCantidad(f("CANTIDAD").asFloat());
        l.SetInvitacion(MarcaSi(f("INVITACION").asString()));
        l.SetPrecio(f("PRECIO").asFloat());
        if (aparcado) l.PRECIO_TAR = f("PRECIO_TAR").asFloat();
        l.SetEnOferta(MarcaSi(f("ENOFERTA").asString()));
        articulo.SetPrecioCoste(f("PRECIOCOSTE").asFloat());
        l.SetBase(f("BASE").asFloat());
        l.SetIva(f("IVA").asFloat());
        l.SetCuantiaIva(f("CUANTIAIVA").asFloat());
        l.SetHora(f("HORA").asDateTime());
        l.SetRecargo(f("RECARGO").asFloat());
        if (cerrado) {
            if (l.BASE != 0) l.SetPorRecargo(std::fabs(l.RECARGO / l.BASE) * 100);
            l.SetImporteTotal(l.CANTIDAD * l.PRECIO - l.CUANTIADTO);
            // A closed sale was taxed at the rates its line stored: computed
            // again, its amounts stay those, whatever its VAT type's rates
            // or its customer's exemption and surcharge became since (or
            // whether the type is still there).
            articulo.Iva->SetIva(l.IVA);
            articulo.Iva->SetRecargo(l.PORRECARGO);
            l.GravadaComoSeVendio = true;
        }
        l.SetPorComision(f("PORCOMISION").asFloat());
        if (!f("CODBARRAS").isNull()) l.SetCodBarras(f("CODBARRAS").asString());
        l.SetCajas(f("CAJAS").asFloat());
        articulo.SetOrdArt(static_cast<std::int16_t>(f("LORDART").asInteger()));
        if (!reservado) {
            articulo.SetPosComensal(f("POSCOMENSAL").asInteger());
            l.ESTADO_ART = f("ESTADO_ART").asInteger();
        }
        if (cerrado) {
            l.SetRapelGenerado(f("RAPEL_GENERADO").asFloat());
            l.SetRapelCodigo(f("RAPEL_CODIGO").asInteger());
        }
        l.SetLinAnulada(f("LIN_ANULADA").asInteger() != 0);
        if (!f("NUM_LIN_ANULADA").isNull()) {
            const int anulada = f("NUM_LIN_ANULADA").asInteger();
            // Only a line already read can be cancelled.
            if (anulada >= 0 && anulada < l.NUM_LIN_ART)
                l.LineaAnulada = lineas[anulada].get();
            else if (!factura)
                throw std::out_of_range("La línea " + std::to_string(l.NUM_LIN_ART) + " anula la línea " +
                                        std::to_string(anulada) + ", que el ticket no tiene");
        }
        // Printed for the kitchen sends the whole quantity; the stored units
        // sent, read next, have the last word.
        if (aparcado) l.SetComandaImpresa(MarcaSi(f("COMANDAIMPRESA").asString()));
        if (!reservado) l.SetUdsComanda(f("UDS_COMANDA").asFloat());
        if (aparcado) {
            if (f("ORDENVIADO").asInteger() != 0) l.SetOrdEnviado(true);
            if (f("ACTCOM").asInteger() != 0) l.SetActCom(true);
        }
        if (cerrado) l.SetPuntosCanjeados(f("TFIDE_PUNTOS_CANJEADOS").asInteger());
        l.SetArtCargAuto(f("ARTCARGAUTO").asInteger() > 0);
        l.SetCodTarifa(f("CODTARIFA").asString());
        l.RecordarFila(&articulo, q, l.COMANDAIMPRESA);
        if (factura) {
            // The ticket the line came from, when it names one.
            l.ConTicket = !f("SERIE_TICKET").isNull() && !f("NUM_TICKET").isNull();
            l.SERIE_TICKET = l.ConTicket ? f("SERIE_TICKET").asInteger() : 0;
            l.NUM_TICKET = l.ConTicket ? f("NUM_TICKET").asInteger() : 0;
        }

        // The offer, by its kind.
        l.Oferta.reset();
        if (!f("OFERTA_").isNull() && !f("TIPO_OFERTA").isNull()) {
            l.Oferta = OfertaDeTipo(f("TIPO_OFERTA").asInteger());
            if (l.Oferta) {
                l.Oferta->SetCodigo(f("OFERTA_").asInteger());
                l.Oferta->Consultar(aux);
            }
        }
        const bool tieneExtras = !f("TIENEEXTRAS").isNull();

        const std::string codigoMenu = f("CODIGOMENU").asString();
        const bool esMenu = !codigoMenu.empty() && codigoMenu != "0";
        if (esMenu) {
            l.Menu = std::make_unique<TMenuTPV>();
            l.EsMenu = true;
            l.Menu->SetCodigo(codigoMenu);
            l.Menu->SetNombre(f("CONCEPTO").asString());
            l.Menu->SetPrecio(f("PRECIO").asFloat());
            if (aparcado && f("MENUFIJO").asInteger() != 0) l.Menu->SetFijo(true);
        } else {
            l.Kit = KitDeLinea(q, consultas, !reservado);
            l.EsKit = l.Kit != nullptr;
        }

        consultas.Propiedades(articulo);
        if (articulo.Propiedades->GetCount() > 0 && !f("PROPIEDAD_").isNull())
            LeerDesglose(q, aux, articulo, true, reservado);

        SaltarFila(q);
        bool extrasPropios = false;
        if (esMenu) {
            TGrupo *grupo = nullptr;
            TArticulo *plato = nullptr;
            while (!q.eof() && f("CODIGOMENU").asString() == codigoMenu && !f("GRUPO").isNull()) {
                const std::string nombreGrupo = f("GRUPO").asString();
                if (f("ESEXTRA").asInteger() != 0 && EsExtraDelMenu(q, l.NUM_LIN, grupo)) {
                    LeerExtras(q, l, articulo);
                    extrasPropios = true;
                    continue;
                }
                if (!grupo || nombreGrupo != grupo->NOMBRE) {
                    auto nuevo = std::make_unique<TGrupo>();
                    grupo = nuevo.get();
                    grupo->Menu = l.Menu.get();
                    grupo->SetOrdGrupo(l.Menu->GetNumGrupos());
                    grupo->SetNombre(nombreGrupo);
                    l.Menu->Grupos.push_back(std::move(nuevo));
                    plato = nullptr;
                }
                if (f("ESEXTRA").asInteger() == 0) {
                    plato = &LeerPlato(q, consultas, l, *grupo, lectura);
                    SaltarFila(q);
                    continue;
                }
                // Extras of the course's last dish (an extra before any dish
                // of its course has no other place: the menu's article).
                LeerExtras(q, l, plato ? *plato : articulo);
            }
        }

        if (tieneExtras) articulo.CargarGruposExtra(aux);
        if (!q.eof() && f("ESEXTRA").asInteger() != 0) {
            LeerExtras(q, l, articulo);
            extrasPropios = true;
        }
        if (extrasPropios) articulo.SetIncExtras(articulo.GetIncExtras());
    }
    q.close();
    // Each line read whole: what writing it again binds, for its rows to
    // give back what it did not change.
    for (std::size_t i = primera; i < lineas.size(); ++i)
        if (lineas[i]) lineas[i]->RecordarEscritos(q.transaction());
    return total;
}
