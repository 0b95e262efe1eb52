#pragma once
// A prepaid voucher (table BONO): a pack sold in advance, valid for some
// days. Selling one issues a customer voucher (CLIBONO) with the issuing
// document; the fields below hold what the next issue writes, or what a
// customer voucher read back holds.
#include "catalogue/Pack.h"
#include "db/DateTime.h"

#include <string>

class TBono : public TPack {
public:
    TBono();
    ~TBono() override;

    // Every voucher field but the observations and the branch, then the pack's reset.
    void Init() override;
    // Code (bbono_, else bono_), name (bnombre, else nombre) and validity
    // (bdiascaducidad, else diascaducidad) when present.
    void SetDatos(const db::Query &ds) override;
    // bono_, nombre and DIASCADUCIDAD into the voucher's fields only; the flags stay.
    void SetDatosCabecera(const db::Query &ds) override;

    // The pack's copy of the other voucher, then its validity in days.
    TBono &operator=(const TBono &otro);

    void SetDiasCaducidad(int value) { DIASCADUCIDAD = value; }
    void SetIdCliBono(int value) { IDCLIBONO_ = value; }
    void SetFechaCaducidad(db::DateTime value) { FECHACADUCIDAD = value; }
    void SetDocField(const std::string &value) { DocField = value; }
    void SetSerie(int value) { SERIE_ = value; }
    void SetNDoc(int value) { NDOC = value; }
    void SetObservaciones(const std::string &value) { OBSERVACIONES = value; }
    void SetDelegacion(int value) { DELEGACION = value; }

    int DIASCADUCIDAD = 0;        // validity in days
    int IDCLIBONO_ = 0;           // customer voucher number
    db::DateTime FECHACADUCIDAD;  // day 0: none
    db::DateTime FECHA;           // issue date
    bool CONSUMIDO = false;       // read only
    std::string DocField;         // on issue the CLIBONO column of the document; on read DOCVENTA
    int SERIE_ = 0;
    int NDOC = 0;                 // the issuing document's number
    std::string OBSERVACIONES;
    int DELEGACION = 0;           // branch

protected:
    void PresetPack() override;
};
