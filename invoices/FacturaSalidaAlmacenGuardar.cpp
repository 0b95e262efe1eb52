// The sales invoice's totals, the links of its delivery notes, its validated and e-mailed flags and its
// public-sector e-invoice header extension.
#include "framework/Redondeo.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "stockdocs/LineaAlmacen.h"
#include "stockdocs/SalidaAlmacen.h"
#include "tickets/TicketSql.h"

#include <cmath>

using framework::RedondeoSimple;

namespace {

// A date that rounds to day 0 was never set: NULL; a date goes without its time.
bool HayFecha(db::DateTime fecha) { return std::round(fecha.days()) != 0; }
db::Value FechaONula(db::DateTime fecha) { return HayFecha(fecha) ? db::Value(fecha.date()) : db::Value(); }
db::Value TextoONulo(const std::string &texto) { return texto.empty() ? db::Value() : db::Value(texto); }

}  // namespace

void TFacturaSalidaAlmacen::CalcularTotales(db::Query &) {
    framework::TRedondeoDirigido guarda;
    framework::TRedondeoDirigido::Arriba();
    if (OnAntesCalcular) OnAntesCalcular(nullptr);

    BaseImponible = 0;
    Portes = 0;
    Total = 0;
    PORDTO = 0;
    IMPORTEDTO = 0;
    PorRecFinanciero = 0;
    ImporteRecFinanciero = 0;
    BASE = 0;  // SUBTOTAL
    CUANTIAIVA = 0;
    CUANTIARECARGO = 0;
    BASE1 = BASE2 = BASE3 = BASEEXENTA = 0;
    IMPORTEIVA1 = IMPORTEIVA2 = IMPORTEIVA3 = 0;
    RECARGO1 = RECARGO2 = RECARGO3 = 0;
    ImpRetencion = 0;
    TotalTasas = 0;
    TotalIvaTasas = 0;
    TotalRecargoTasas = 0;

    for (const auto &a : Albaranes) {
        if (!a) continue;
        double importe = 0, iva = 0, recargo = 0, retencion = 0, tasas = 0;
        for (const auto &l : a->Lineas) {
            if (!l) continue;
            l->CalcularImportes();
            importe += RedondeoSimple(l->IMPORTETOTAL);
            iva += l->CUANTIAIVA;
            recargo += l->RECARGO;
            retencion += l->IMPRETENCION;
            tasas += l->IMPORTETASAS;
        }
        const double subtotal = (retencion + importe) - tasas;
        BASE += subtotal;
        const double dtoBase = RedondeoSimple(subtotal * a->PORDTO / 100);
        const double dtoIva = RedondeoSimple(iva * a->PORDTO / 100);
        const double dtoRecargo = RedondeoSimple(recargo * a->PORDTO / 100);
        IMPORTEDTO += RedondeoSimple(a->IMPORTEDTO);
        ImporteRecFinanciero += RedondeoSimple(a->GetImporteRecFinanciero());
        BaseImponible += subtotal - dtoBase;
        CUANTIAIVA += iva - dtoIva;
        CUANTIARECARGO += recargo - dtoRecargo;
        Portes += RedondeoSimple(a->PORTES);
        BaseImponible += RedondeoSimple(a->PORTES);
        BASE -= a->IMPORTEDTO;
        CUANTIAIVA += RedondeoSimple(a->IVAPORTES);
        CUANTIARECARGO += RedondeoSimple(a->RECPORTES);
    }

    BaseImponible = RoundDecimals(BaseImponible, 2);
    CUANTIAIVA = RoundDecimals(CUANTIAIVA, 2);
    CUANTIARECARGO = RoundDecimals(CUANTIARECARGO, 2);
    ImporteRecFinanciero = RoundDecimals(ImporteRecFinanciero, 2);

    Total = BaseImponible + CUANTIAIVA + CUANTIARECARGO + ImporteRecFinanciero;
    CUANTIAIVA = Total - BaseImponible - CUANTIARECARGO - ImporteRecFinanciero;
    CUANTIARECARGO = Total - BaseImponible - CUANTIAIVA - ImporteRecFinanciero;

    if (OnCambio) OnCambio(nullptr);
}

int TFacturaSalidaAlmacen::EliminarLineas(db::Statement &s) {
    return tickets::Ejecutar(s,
                             {"update SALIDAALMACEN set SERIEFAC_=NULL, NUMEROFAC_=NULL, FECHAFAC=NULL, "
                              "FACTURADO=:FACTURADO, FINALIZADO='N'",
                              " where NUMEROFAC_=:NUMEROFAC_ and SERIEFAC_=:SERIEFAC_"},
                             {{"FACTURADO", "N"}, {"NUMEROFAC_", Numero}, {"SERIEFAC_", Serie->SERIE_}});
}

int TFacturaSalidaAlmacen::VincularAlbaranes(db::Statement &s) {
    int filas = 0;
    for (const auto &a : Albaranes) {
        if (!a) continue;
        filas += tickets::Ejecutar(s,
                                   {"update SALIDAALMACEN set SERIEFAC_=:SERIEFAC_, NUMEROFAC_=:NUMEROFAC_, "
                                    "FECHAFAC=:FECHAFAC, FACTURADO=:FACTURADO, COBRADO=:COBRADO, fecha=:fecha",
                                    " where NUMEROSALIDA_=:NUMEROSALIDA_ and SERIE_=:SERIE_ and TIPO_=:TIPO_"},
                                   {{"SERIEFAC_", Serie->SERIE_},
                                    {"NUMEROFAC_", Numero},
                                    {"FECHAFAC", Fecha},
                                    {"FACTURADO", "S"},
                                    {"COBRADO", tickets::SN(GetCobrado() || a->GetCobrado())},
                                    {"fecha", a->GetFecha()},
                                    {"NUMEROSALIDA_", a->GetNumero()},
                                    {"SERIE_", a->Serie->SERIE_},
                                    {"TIPO_", a->GetTipo()}});
    }
    return filas;
}

int TFacturaSalidaAlmacen::ActualizarValidado(db::Statement &s) {
    SqlParams p = Clave();
    p.emplace_back("VALIDADO", tickets::SN(GetValidado()));
    return tickets::Ejecutar(s, {"UPDATE FACTURA SET VALIDADO = :VALIDADO WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"},
                             p);
}

int TFacturaSalidaAlmacen::ActualizarEnviadoEmail(db::Statement &s) {
    SqlParams p = Clave();
    p.emplace_back("ENVIADO_EMAIL", tickets::SN(GetEnviadoEmail()));
    return tickets::Ejecutar(
        s, {"UPDATE FACTURA SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE FACTURA_=:FACTURA_ AND SERIE_=:SERIE_"}, p);
}

int TFacturaSalidaAlmacen::GuardarAmpliacionFace(db::Statement &s) {
    tickets::Ejecutar(s, {"DELETE FROM FACE_AMP_CABE_FAC WHERE SERIE_=:SERIE_ AND FACTURA_=:FACTURA_"}, Clave());
    if (!HayFecha(FechaOperacion) && !HayFecha(PeriodoFacIni) && !HayFecha(PeriodoFacFin) && LiteralLegal.empty() &&
        OpCodigo.empty() && SubvenImp == 0 && SubvenDesc.empty())
        return 0;
    SqlParams p = Clave();
    p.insert(p.end(), {{"FECHA_OPERACION", FechaONula(FechaOperacion)},
                       {"PERIODO_FAC_INI", FechaONula(PeriodoFacIni)},
                       {"PERIODO_FAC_FIN", FechaONula(PeriodoFacFin)},
                       {"LITERAL_LEGAL", TextoONulo(LiteralLegal)},
                       {"OP_CODIGO", TextoONulo(OpCodigo)},
                       {"SUBVEN_DESC", TextoONulo(SubvenDesc)},
                       {"SUBVEN_IMP", SubvenImp != 0 ? db::Value(SubvenImp) : db::Value()}});
    return tickets::Ejecutar(s,
                             {"INSERT INTO FACE_AMP_CABE_FAC (SERIE_, FACTURA_, FECHA_OPERACION, PERIODO_FAC_INI, "
                              "PERIODO_FAC_FIN, LITERAL_LEGAL, OP_CODIGO, SUBVEN_DESC, SUBVEN_IMP)",
                              "VALUES (:SERIE_, :FACTURA_, :FECHA_OPERACION, :PERIODO_FAC_INI, :PERIODO_FAC_FIN, "
                              ":LITERAL_LEGAL, :OP_CODIGO, :SUBVEN_DESC, :SUBVEN_IMP)"},
                             p);
}
