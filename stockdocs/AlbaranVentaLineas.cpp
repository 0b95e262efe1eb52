// The lines of a goods-out document from one joined query walked once: each
// line with its article and the article's unit, VAT type and satellites, its
// fee, offer, pack, property values and breakdown, and its e-invoice
// extension. Only the article's properties, the offers, the packs and a new
// breakdown's stock are read on the side.
#include "stockdocs/AlbaranVenta.h"

#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Tasa.h"
#include "framework/Magnitud.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TOferta> OfertaDeTipo(int tipo) {
    switch (tipo) {
    case 1: return std::make_unique<TOfertaDto>();
    case 2: return std::make_unique<TOfertaXY>();
    case 3: return std::make_unique<TOfertaVol>();
    default: return nullptr;
    }
}

// TEXTO_AMP one entry a line; CR LF or LF ends a line, a last line break
// makes no empty entry.
std::vector<std::string> LineasTexto(const std::string &texto) {
    std::vector<std::string> lineas;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        std::size_t corte = fin;
        if (corte > inicio && texto[corte - 1] == '\r') --corte;
        lineas.push_back(texto.substr(inicio, corte - inicio));
        inicio = fin + 1;
    }
    return lineas;
}

// The candidate holds the read values position by position, blanks around
// the texts ignored; a candidate with fewer values never does.
bool MismosValores(const TDesglose &candidato, const TDesglose &leido) {
    if (candidato.GetNumValores() < leido.GetNumValores()) return false;
    for (int i = 0; i < leido.GetNumValores(); ++i)
        if (Trim(candidato.GetValor(i)->VALOR) != Trim(leido.GetValor(i)->VALOR)) return false;
    return true;
}

// The breakdown of the line from its property rows (the walk stands on the
// first, and is left on the last): found again among the article's, else
// added to them as a stored one.
void LeerDesglose(db::Query &q, db::Query &aux, TArticulo &articulo) {
    auto leido = std::make_unique<TDesglose>();
    leido->SetCodigo(q.field("DESGLOSE_").asInteger());
    leido->SetFactor(q.field("FACTORV").asFloat());
    leido->SetFactorCompra(q.field("FACTOR_DESG_C").asFloat());
    leido->SetPorTasa(q.field("PORTASA_DESG").asFloat());
    leido->SetImpTasa(q.field("IMPTASA_DESG").asFloat());
    const int numLin = q.field("NUM_LIN").asInteger();
    while (!q.eof() && q.field("NUM_LIN").asInteger() == numLin) {
        auto propiedad = std::make_unique<TPropiedad>();
        propiedad->SetCodigo(q.field("PROPIEDAD_").asString());
        const int i = articulo.Propiedades->IndexOf(*propiedad);
        if (i >= 0) {
            const TPropiedad &conocida = *articulo.Propiedades->GetItem(i);
            propiedad->SetNombre(conocida.NOMBRE);
            propiedad->SetDescripcion(conocida.DESCRIPCION);
            propiedad->SetValoresVariables(conocida.VALORESVARIABLES);
        }
        auto valor = std::make_unique<TValorPropiedad>();
        valor->SetValor(q.field("VALOR_").asString());
        valor->SetDescripcion(q.field("VALOR_LIN").asString());
        leido->AddValor(std::move(valor), std::move(propiedad));
        q.next();
    }
    TConjuntoDesgloses &desgloses = *articulo.Desgloses;
    TDesglose *igual = nullptr;
    for (int d = 0; d < desgloses.GetCount() && !igual; ++d)
        if (MismosValores(*desgloses.GetItem(d), *leido)) igual = desgloses.GetItem(d);
    if (igual) {
        igual->Seleccionado = true;
    } else {
        leido->Seleccionado = true;
        leido->SetCargado(true);
        leido->SetNuevo(false);
        leido->Articulo = &articulo;
        if (articulo.AFECTA_STOCK) leido->CargarStock(aux);
        desgloses.Add(std::move(leido));
    }
    if (!q.eof()) q.prior();
}

}  // namespace

int TAlbaranVenta::ConsultarLineas(db::Query &q) {
    Init();
    framework::SetSql(
        q,
        {"SELECT L.*, A.*,I.*,IC.*,IVT.*,ICT.*,M.*,V.*,D.FACTOR AS FACTOR_DESG_V,D.FACTORCOMPRA AS FACTOR_DESG_C, "
         "D.PORTASA AS PORTASA_DESG, D.IMPTASA AS IMPTASA_DESG,F.*, O.TIPO_ AS TIPO_OFERTA",
         "FROM LINEASALIDA L JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_", "LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_ ",
         "LEFT OUTER JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ ", "LEFT OUTER JOIN IVA IVT ON A.IVAVENTATASAS_=IVT.IVA_ ",
         "LEFT OUTER JOIN IVA ICT ON A.IVACOMPRATASAS_=ICT.IVA_ ",
         "LEFT OUTER JOIN MAGNITUD M ON A.MAGNITUD_=M.MAGNITUD_ LEFT OUTER JOIN VAL_PROP_LIN_SAL V ON "
         "(L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND "
         "L.ARTICULO_=V.ARTICULO_)",
         "LEFT OUTER JOIN DESGLOSE D ON (V.DESGLOSE_=D.DESGLOSE_ AND L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND "
         "L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=D.ARTICULO_)",
         "LEFT OUTER JOIN FACE_AMP_LIN_FAC F ON (L.TIPO_=F.TIPO_ AND L.SERIE_=F.SERIE_ AND L.NUMERO_=F.NUMERO_ AND "
         "L.NUM_LIN=F.NUM_LIN)",
         "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_",
         "WHERE L.NUMERO_ = :NUMERO_ AND L.SERIE_ = :SERIE_ AND L.TIPO_ = :TIPO_ ",
         "ORDER BY L.NUM_LIN ASC, V.PROPIEDAD_ ASC;"},
        {{"NUMERO_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}});
    q.open();

    if (!q.isEmpty()) {
        db::Query aux(q.transaction());
        const auto f = [&q](const char *nombre) { return q.field(nombre); };
        const auto real = [&q](const char *nombre) { return q.field(nombre).asFloat(); };
        const auto texto = [&q](const char *nombre) { return q.field(nombre).asString(); };
        const auto fecha = [&q](const char *nombre) {
            return q.field(nombre).isNull() ? db::DateTime() : q.field(nombre).asDateTime();
        };
        for (q.first(); !q.eof(); q.next()) {
            Lineas.push_back(std::make_unique<TLineaAlmacen>());
            TLineaAlmacen &l = *Lineas.back();
            TArticulo &a = l.Articulo;
            l.DocumentoVenta = this;
            l.NUM_LIN_ART = l.NUM_LIN = f("NUM_LIN").asInteger();
            a.SetCodigo(texto("ARTICULO_"));
            if (a.Familia && a.SubFamilia && !a.SubFamilia->Familia) a.SubFamilia->Familia = a.Familia;

            l.SetImporteTasas(real("IMPORTETASAS"));
            l.SetIvaTasas(real("IVA_TASAS"));
            l.SetImpIvaTasas(real("IMPIVA_TASAS"));
            l.SetRecargoTasas(real("RECARGO_TASAS"));
            l.SetImpRecargoTasas(real("IMPRECARGO_TASAS"));
            l.Tasa.reset();
            if (!f("tasa_").isNull()) {
                l.Tasa = std::make_unique<TTasa>();
                l.Tasa->SetCodigo(f("tasa_").asInteger());
            }
            l.SetDescripcionTasa(texto("descripcion_tasa"));
            l.SetPorcentajeTasa(real("porcentaje_tasa"));
            l.SetImporteTasa(real("importe_tasa"));
            l.SetConcepto(texto("CONCEPTO"));

            if (a.Magnitud) {
                a.Magnitud->SetCodigo(texto("MAGNITUD_"));
                a.Magnitud->SetPorCajas(texto("PORCAJAS") == "S");
            }
            if (a.SubFamilia) a.SubFamilia->SetCodigo(texto("SUBFAMILIA_"));
            if (a.Familia) a.Familia->SetCodigo(texto("FAMILIA_"));
            if (a.Proveedor) a.Proveedor->SetCodigo(texto("PROVEEDOR_"));
            try {
                a.SetDatos(q);
            } catch (const std::exception &) {
                // The line keeps what the row's own columns gave it.
            }
            if (a.Iva) {
                a.Iva->SetCodigo(f("IVA_").asInteger());
                a.Iva->SetIva(real("IVA"));
                a.Iva->SetRecargo(real("RECARGO"));
            }
            a.SetFactor(real("factorv"));

            l.Vendedor.SetVendedor(Vendedor->VENDEDOR_);
            l.Almacen->SetCodigo(texto("ALMACEN_"));
            l.Almacen->Assign(*Almacen);
            l.SetComentario(texto("COMENTARIO"));

            l.SetDto(real("DTO"));
            l.SetImpDto(real("IMPDTO"));
            l.SetCuantiaDto(real("IMPORTEDTO"));
            l.SetDto2(real("DTO2"));
            l.SetImpDto2(real("IMPDTO2"));
            l.SetDto3(real("DTO3"));
            l.SetImpDto3(real("IMPDTO3"));
            l.SetDto4(real("DTO4"));
            l.SetImpDto4(real("IMPDTO4"));
            l.SetPorComision(real("PORCOMI"));
            l.SetPorRetencion(real("PORRETENCION"));
            l.SetImpRetencion(real("IMPRETENCION"));

            switch (Tipo) {
            case 8: l.SetCantidad(real("CANTIDAD")); break;
            case 9: l.SetCantidad(real("CANT_PEDIDA") > 0 ? real("CANT_PEDIDA") : real("CANTIDAD")); break;
            case 10: l.SetCantidad(real("CANT_SERVIDA") > 0 ? real("CANT_SERVIDA") : real("CANTIDAD")); break;
            default: break;
            }
            l.SetCantServida(real("CANT_SERVIDA"));
            l.SetCantPedida(real("CANT_PEDIDA"));

            l.SetPrecio(real("PRECIO"));
            a.SetPrecioCoste(real("PRECIOCOSTE"));
            l.SetBase(real("BASE"));
            l.SetIva(real("IVA"));
            l.SetCuantiaIva(real("IMPORTEIVA"));
            l.SetHora(fecha("HORA"));
            l.SetPorRecargo(real("RECARGO"));
            l.SetRecargo(real("IMPORTERECARGO"));
            l.SetImporteTotal(real("IMPORTETOTAL"));
            l.SetServido(f("SERVIDO").asInteger());
            l.SetPedido(Tipo == 8 ? f("PEDIDO").asInteger() : 1);
            l.SetComprado(f("COMPRADO").asInteger());

            l.Oferta.reset();
            if (!f("oferta_").isNull() && !f("tipo_oferta").isNull()) {
                l.Oferta = OfertaDeTipo(f("tipo_oferta").asInteger());
                if (l.Oferta) {
                    l.Oferta->SetCodigo(f("oferta_").asInteger());
                    l.Oferta->Consultar(aux);
                }
            }

            l.SetPuntosCanjeados(f("tfide_puntos_canjeados").asInteger());
            {
                auto pack = std::make_unique<TPack>();
                pack->SetCodigo(texto("ARTICULO_"));
                if (pack->Existe(aux)) {
                    pack->Consultar(aux);
                    l.Kit = std::move(pack);
                    l.EsKit = true;
                }
            }
            l.SetCajas(real("CAJAS"));
            l.SetBultosLin(f("BULTOSLIN").asInteger());
            l.TextoAmpliacion = LineasTexto(texto("TEXTO_AMP"));

            // The extension is the same on every row of the line: read before the
            // breakdown's rows are walked.
            l.SetInfoAdicional(texto("INFO_ADICIONAL"));
            l.SetRefContratoEmi(texto("REF_CONTRATO_EMI"));
            l.SetRefOpeEmi(texto("REF_OPE_EMI"));
            l.SetRefContratoRec(texto("REF_CONTRATO_REC"));
            l.SetRefOpeRec(texto("REF_OPE_REC"));
            l.SetRefExpediente(texto("REF_EXPEDIENTE"));
            l.SetFechaContratoEmi(fecha("FECHA_CONTRATO_EMI"));
            l.SetFechaOpeEmi(fecha("FECHA_OPE_EMI"));
            l.SetFechaContratoRec(fecha("FECHA_CONTRATO_REC"));
            l.SetFechaOpeRec(fecha("FECHA_OPE_REC"));
            l.SetFechaExpediente(fecha("FECHA_EXPEDIENTE"));
            l.SetNumLinPedido(real("num_lin_pedido"));
            l.SetIndicarSerNumAlb(!f("indicar_sernum_alb").isNull());
            l.SetIndicarNumAlb(!f("indicar_num_alb").isNull());
            l.SetIndicarRefAlb(!f("indicar_ref_alb").isNull());
            l.SetPeriodIni(fecha("PERIOD_INI"));
            l.SetPeriodFin(fecha("PERIOD_FIN"));
            l.SetTarifa(texto("tarifa"));
            l.SetRetoTipoPer(texto("RETO_TIPOPER"));

            a.CargarPropiedades(aux);
            if (a.Propiedades->GetCount() > 0 &&
                (f("DESGLOSE_").asInteger() > 0 || !Trim(texto("PROPIEDAD_")).empty())) {
                // The article's stored breakdowns, among which the line's is found again.
                if (a.Desgloses->GetCount() == 0) a.Desgloses->Cargar(aux, true);
                LeerDesglose(q, aux, a);
            }
        }
    }

    const int filas = q.recordCount();
    if (Tipo != 9) q.close();
    SetEstadoServido(CalcularEstadoServido());
    return filas;
}
