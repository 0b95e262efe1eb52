// The purchase invoice's delivery notes: reading them, attaching one, and
// the invoice's totals computed from them.
#include "invoices/FacturaEntradaAlmacen.h"

#include "catalogue/Iva.h"
#include "db/StatementPool.h"
#include "framework/Redondeo.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaComun.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/EntradaAlmacen.h"
#include "stockdocs/LineaAlmacen.h"

#include <cmath>
#include <utility>

void TFacturaEntradaAlmacen::Init() {
    for (auto &a : Albaranes) {
        if (!a) continue;
        // The note's pointer back is cleared before the note is freed, so its destruction cannot
        // reach an invoice that may itself be in its destructor.
        a->Factura = nullptr;
        a.reset();
    }
    Albaranes.clear();
}

int TFacturaEntradaAlmacen::ConsultarLineas(db::Query &q) {
    // The old notes and their remembered rows go first, so a second read replaces the list instead
    // of doubling it.
    Init();
    FilasAlbaranes.Olvidar();
    framework::SetSql(q,
                      {"select * from ENTRADAALMACEN where FACTURA_=:FACTURA_ AND SERIEFAC_ = :SERIEFAC_ order by "
                       "TIPO_,SERIE_,NUMEROENTRADA_"},
                      {{"FACTURA_", Numero}, {"SERIEFAC_", Serie->SERIE_}});
    q.open();
    const int n = q.recordCount();
    if (n > 0) {
        db::Query aux(q.transaction());
        // Every note reads its masters through the same short-lived
        // queries: each text is prepared once for all the notes.
        db::KeptStatementsScope preparadas(q.database(), facturas::kSentenciasLecturaAlbaran);
        for (; !q.eof(); q.next()) {
            const int tipo = q.field("TIPO_").asInteger();
            std::unique_ptr<TEntradaAlmacen> a;
            if (tipo == 10)
                a = std::make_unique<TAlbaranCompra>();
            else
                a = std::make_unique<TEntradaAlmacen>();
            a->Factura = this;
            a->SetTipo(tipo);
            a->Serie->SetSerie(q.field("SERIE_").asInteger());
            a->SetNumero(q.field("NUMEROENTRADA_").asInteger());
            // Taken before the move: push_back moves the pointer, not the note, so this reference
            // still names the same object afterwards.
            TEntradaAlmacen &albaran = *a;
            Albaranes.push_back(std::move(a));
            SqlParams fila;
            for (const char *c : {"NUMEROENTRADA_", "SERIE_", "TIPO_", "SERIEFAC_", "FACTURA_", "FECHAFAC", "FACTURADO",
                                  "PAGADO"})
                fila.emplace_back(c, q.field(c).value());
            // Comes before ParametrosVinculo, which takes PAGADO partly from the note's own paid
            // flag and so needs the note loaded.
            albaran.Consultar(aux);
            // A save links the note again: what it leaves as read stays.
            FilasAlbaranes.Leer(fila, ParametrosVinculo(albaran), {"NUMEROENTRADA_", "SERIE_", "TIPO_"});
        }
    }
    q.close();
    return n;
}

int TFacturaEntradaAlmacen::AgregarAlbaran(TAlbaranCompra *albaran, db::Query &) {
    if (!albaran || albaran->GetFacturado()) return 0;
    if (Albaranes.empty()) {
        SetNuevo(true);
        SetModificado(true);
        Serie->SetSerie(albaran->Serie->SERIE_);
        // The invoice is dated at the moment of attaching, not on the note's date.
        SetFecha(db::DateTime::now());
        Vendedor.Assign(*albaran->Vendedor);
        Proveedor->Assign(*albaran->Proveedor);
        NOMPROVEEDOR = albaran->Proveedor->NOMBRE;
    } else if (albaran->Serie->SERIE_ != Serie->SERIE_ || albaran->Proveedor->PROVEEDOR_ != Proveedor->PROVEEDOR_ ||
               (IvaPortes->IVA_ >= 0 && IvaPortes->IVA_ != albaran->IvaPortes->IVA_)) {
        // While the invoice's carriage code is negative, any note's code passes. Once it is 1, a
        // note with code 2 is refused.
        return 0;
    }

    facturas::AdjuntarCopia(*this, Albaranes, *albaran);
    // The next note's check compares against the carriage code set here. IvaImpEspecial is not
    // compared and takes the latest note's.
    IvaPortes->Assign(*albaran->IvaPortes);
    IvaImpEspecial->Assign(*albaran->IvaImpEspecial);
    return 1;
}

namespace {

// Cents, halves away from zero, with the step 10^-2 held in extended
// precision; the arithmetic runs under the direction in force.
double Centimos(double x) {
    // volatile makes the division happen at run time, under the rounding direction in force,
    // instead of being worked out beforehand by the compiler.
    volatile long double paso = 1.0L;
    paso = paso / 100.0L;
    const long double q = x / paso;
    // 12.344 gives 1234.4, then 1234.9, cut to 1234, so 12.34. For -12.346 the half is subtracted:
    // -1234.6, then -1235.1, cut to -1235, so -12.35.
    return static_cast<double>(std::trunc(x < 0 ? q - 0.5L : q + 0.5L) * paso);
}

}  // namespace

void TFacturaEntradaAlmacen::CalcularTotales(db::Query &) {
    framework::TRedondeoDirigido guarda;
    framework::TRedondeoDirigido::Arriba();
    // The handler runs with upward rounding already set and before the reset below, so it still
    // sees the previous totals.
    if (OnAntesCalcular) OnAntesCalcular(nullptr);

    // The loop adds onto these members, so without the reset a second calculation would double the
    // amounts.
    TOTALBASE = 0;
    PORTES = 0;
    Total = 0;
    PORDTO = 0;
    IMPORTEDTO = 0;
    PorRecFinanciero = 0;
    ImporteRecFinanciero = 0;
    SUBTOTAL = 0;
    TOTALIVA = 0;
    TOTALRECARGO = 0;
    BASE1 = BASE2 = BASE3 = BASEEXENTA = 0;
    IVA1 = IVA2 = IVA3 = 0;
    RECARGO1 = RECARGO2 = RECARGO3 = 0;
    IMPRETENCION = 0;
    TOTALTASAS = 0;
    TOTALIVA_TASAS = 0;
    TOTALRECARGO_TASAS = 0;
    TOTALIMPESPECIAL = 0;
    IMPIVAIMPESPECIAL = 0;
    RECIMPESPECIAL = 0;

    for (const auto &a : Albaranes) {
        if (!a) continue;
        double base = 0, iva = 0, recargo = 0, retencion = 0, tasas = 0;
        for (const auto &l : a->Lineas) {
            if (!l) continue;
            // Amounts are rounded line by line: three lines of 0.004 add 0, not 0.01. VAT and
            // surcharge are added as they are and rounded later.
            base += Centimos(l->IMPORTETOTAL);
            iva += l->CUANTIAIVA;
            recargo += l->RECARGO;
            retencion += l->IMPRETENCION;
            tasas += l->IMPORTETASAS;
        }
        base = base + retencion - tasas;
        SUBTOTAL += base;
        // SUBTOTAL loses the note's discount amount, while the base below is reduced by the
        // percentage, so the two need not agree to the cent.
        SUBTOTAL -= a->IMPORTEDTO;
        // The percentage lowers base, VAT and surcharge alike, each discount rounded to cents. A
        // base of 200 with VAT 42 and PORDTO 5 loses 10 and 2.10, leaving 190 and 39.90.
        base -= Centimos(base * a->PORDTO / 100);
        iva -= Centimos(iva * a->PORDTO / 100);
        recargo -= Centimos(recargo * a->PORDTO / 100);
        IMPORTEDTO += Centimos(a->IMPORTEDTO);
        ImporteRecFinanciero += Centimos(a->GetImporteRecFinanciero());
        TOTALBASE += base;
        TOTALIVA += iva;
        TOTALRECARGO += recargo;
        PORTES += Centimos(a->PORTES);
        // Carriage joins the base after the discount, so PORDTO does not reduce it.
        TOTALBASE += Centimos(a->PORTES);
        TOTALIVA += Centimos(a->IVAPORTES);
        TOTALRECARGO += Centimos(a->RECPORTES);
    }

    // Sums of doubles under upward rounding can end a hair above the cent; they are brought back
    // to cents before the total is formed.
    TOTALBASE = Centimos(TOTALBASE);
    TOTALIVA = Centimos(TOTALIVA);
    TOTALRECARGO = Centimos(TOTALRECARGO);
    ImporteRecFinanciero = Centimos(ImporteRecFinanciero);
    IMPRETENCION = Centimos(IMPRETENCION);
    TOTALTASAS = Centimos(TOTALTASAS);
    TOTALIVA_TASAS = Centimos(TOTALIVA_TASAS);
    TOTALRECARGO_TASAS = Centimos(TOTALRECARGO_TASAS);

    if (MarcaSi(Proveedor->CEE) || Proveedor->TIPOOPER == "04") {
        // A Community supplier or an exempt operation: no VAT on the invoice.
        Total = TOTALBASE + ImporteRecFinanciero;
        // The base becomes the total itself: 100 with an ImporteRecFinanciero of 3 gives 103 in
        // both.
        TOTALBASE = Total;
        TOTALIVA = 0;
        TOTALRECARGO = 0;
    } else {
        Total = TOTALBASE + TOTALIVA + TOTALRECARGO + ImporteRecFinanciero - IMPRETENCION + TOTALTASAS +
                TOTALIVA_TASAS + TOTALRECARGO_TASAS + TOTALIMPESPECIAL + IMPIVAIMPESPECIAL + RECIMPESPECIAL;
        // VAT is worked back from the total, then the surcharge from the total and this new VAT,
        // so the parts add up to the total. Base 100, VAT 21 and surcharge 5.20 give 126.20, and
        // back 21 and 5.20. The order matters, as the second step uses the first.
        TOTALIVA = Total - TOTALBASE - TOTALRECARGO - ImporteRecFinanciero + IMPRETENCION - TOTALTASAS -
                   TOTALIVA_TASAS - TOTALRECARGO_TASAS - TOTALIMPESPECIAL - IMPIVAIMPESPECIAL - RECIMPESPECIAL;
        TOTALRECARGO = Total - TOTALBASE - TOTALIVA - ImporteRecFinanciero + IMPRETENCION - TOTALTASAS -
                       TOTALIVA_TASAS - TOTALRECARGO_TASAS - TOTALIMPESPECIAL - IMPIVAIMPESPECIAL - RECIMPESPECIAL;
    }

    // Fires once the totals are complete, with guarda still alive, so the handler also runs before
    // the caller's rounding mode is back.
    if (OnCambio) OnCambio(nullptr);
}
