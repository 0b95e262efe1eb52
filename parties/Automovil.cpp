#include "parties/Automovil.h"

#include "parties/Cliente.h"
#include "parties/Subcuenta.h"

#include <stdexcept>

namespace {

constexpr std::string TAutomovil::*kTextos[] = {
    &TAutomovil::MATRICULA_, &TAutomovil::MODELO,    &TAutomovil::BASTIDOR,  &TAutomovil::TEXTO_GARANTIA,
    &TAutomovil::ASEGURADORA, &TAutomovil::AGENTE_SEG, &TAutomovil::TLF_SEG,  &TAutomovil::FAX_SEG,
    &TAutomovil::EMAIL_SEG,  &TAutomovil::MARCA,     &TAutomovil::CILINDRADA, &TAutomovil::COLOR,
    &TAutomovil::OBSERVACIONES};

constexpr db::DateTime TAutomovil::*kFechas[] = {&TAutomovil::FECHACOMPRA, &TAutomovil::FECHA_INI_GARANTIA,
                                                 &TAutomovil::FECHA_FIN_GARANTIA};

}  // namespace

TAutomovil::TAutomovil() : Cliente(std::make_unique<TCliente>()) {
    NombreObjeto = "Automóvil";
    TipoObjeto = "AUTOM";
    NombreTabla = "AUTOMOVIL";
    CamposClave = "MATRICULA_";
    LongitudCodigo = 18;
}

TAutomovil::~TAutomovil() {
    Subcuenta.reset();
    Cliente.reset();
}

void TAutomovil::Init() {
    for (auto texto : kTextos) (this->*texto).clear();
    for (auto fecha : kFechas) this->*fecha = db::DateTime();
    Cliente->Init();
    Subcuenta.reset();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TAutomovil::SetDatos(const db::Query &) {
    throw std::logic_error("TAutomovil::SetDatos: la lectura de vehículos aún no está disponible");
}

void TAutomovil::Assign(const TAutomovil &other) {
    for (auto texto : kTextos) this->*texto = other.*texto;
    for (auto fecha : kFechas) this->*fecha = other.*fecha;
    Cliente->SetCodigo(other.Cliente->CLIENTE_);
    if (other.Subcuenta) {
        auto copia = std::make_unique<TSubcuenta>();
        copia->Cliente->SetCodigo(other.Subcuenta->Cliente->CLIENTE_);
        copia->SetNumero(other.Subcuenta->NUMERO);
        Subcuenta = std::move(copia);
    }
}
