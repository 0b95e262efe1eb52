#pragma once
// VAT type (table IVA, numeric key): a rate and an equivalence surcharge, in
// percent. Articles hold a sale and a purchase VAT type, fees one of each;
// the article's and the fee's joined rows carry several VAT types at once,
// which the aliased loaders read (the query layer names the repeated IVA and
// REC columns IVA, IVA1, IVA2, IVA3 and REC … REC3).
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TIva : public TObjetoGestion {
public:
    TIva();
    ~TIva() override;

    void Init() override;
    // The smallest code from 1 to 98 not in use; 99 when all of those are.
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // IVA_ (required), IVA and REC when the row has them.
    void SetDatos(const db::Query &ds) override;
    // The writes throw their refusal as a db::Error naming the VAT type in
    // Spanish ("No se ha guardado Tipo de Iva 7 «10%»: …"), the engine's
    // codes kept; the update writes back what the object did not change.
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(IVA_); }
    void SetKeyValue(const db::Value &value) override { IVA_ = value.toInt(); }
    // The rate as "#0.##%" with the locale's decimal separator: "21%", "10,5%".
    std::string GetDescripcion() const override;
    std::string GetDescripcionAux() const override { return {}; }

    // The purchase VAT type of an article's row: IVACOMPRA_ (required), IVA1, REC1.
    void SetDatosCompra(const db::Query &ds);
    // The purchase VAT type of a fee: IVACOMPRA_TASA_, IVA2, REC2, each when present.
    void SetDatosCompraTasa(const db::Query &ds);
    // The sale VAT type of a fee: IVAVENTA_TASA_, IVA3, REC3, each when present.
    void SetDatosVentaTasa(const db::Query &ds);

    TIva &Assign(const TIva &otro);
    void SetCodigo(int codigo) { IVA_ = codigo; }
    void SetIva(double iva) { IVA = iva; }
    void SetRecargo(double recargo) { REC = recargo; }

    int IVA_ = -1;     // -1: no VAT type
    double IVA = 0;    // rate
    double REC = 0;    // equivalence surcharge
    // The row it was read from: a save writes back what the object did not change.
    framework::TFilaLeida Fila;

private:
    SqlParams Parametros() const;
    void Leer(const db::Query &ds, const char *codigo, bool codigoObligatorio, const char *iva, const char *rec);
};
