/*
 * Keeps a list of payment entries and a running total in step: adding an entry raises Total, and
 * clearing resets both. Entries made from a stored payment row also remember whether that row had
 * an account of its own, which CuentaDeFila uses when the row is written back.
 */
#include "treasury/ConjuntoImportesFP.h"

#include <stdexcept>

TConjuntoImportesFP::TConjuntoImportesFP() = default;

TConjuntoImportesFP::~TConjuntoImportesFP() { ClearImportes(); }

void TConjuntoImportesFP::AddImporte(const db::Query &q, double importe) {
    auto entrada = std::make_unique<TImporteFP>();
    entrada->FormaPago = std::make_unique<TFormaPago>();
    entrada->FormaPago->SetDatos(q);
    entrada->Importe = importe;
    // The entry joins the list only once it is complete, so an error in SetDatos leaves list and
    // Total alone.
    Importes.push_back(std::move(entrada));
    Total = importe + Total;
}

void TConjuntoImportesFP::AddImporteFila(const db::Query &q) {
    AddImporte(q, q.field("IMPORTE").asFloat());
    TImporteFP &entrada = *Importes.back();
    if (q.field("CUENTAPROPIA").isNull()) entrada.CuentaDelMetodo = entrada.FormaPago->GetCtaContable();
}

std::string TImporteFP::CuentaDeFila() const {
    std::string cuenta = FormaPago->GetCtaContable();
    // An unset CuentaDelMetodo equals no string. If it was set to "570" the result is empty while
    // the method still has "570", and "572" once the method changes to that.
    if (CuentaDelMetodo == cuenta) cuenta.clear();
    return cuenta;
}

int TConjuntoImportesFP::ClearImportes() {
    int count = GetCount();
    Importes.clear();
    Total = 0.0;
    return count;
}

TImporteFP *TConjuntoImportesFP::GetItem(int index) const {
    if (index < 0 || index >= GetCount()) throw std::out_of_range("TConjuntoImportesFP::GetItem: índice fuera de rango");
    return Importes[static_cast<std::size_t>(index)].get();
}
