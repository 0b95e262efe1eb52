#pragma once
// A pack (table PACK): a kit that sells several articles together as one
// article at one price. Prepaid vouchers are packs.
#include "catalogue/Kit.h"

class TPack : public TKit {
public:
    TPack();
    ~TPack() override;

    // The own article reset and preset again, the components freed, then
    // the kit's own reset.
    void Init() override;
    // Code (ppack_, else pack_) and name (pnombre, else nombre).
    void SetDatos(const db::Query &ds) override;
    // pack_ and nombre into the kit's fields only; the flags stay.
    void SetDatosCabecera(const db::Query &ds) override;

    // Code, name, price, own article and copies of the components; nothing
    // of a voucher's own fields.
    virtual TPack &Assign(const TPack &otro);

protected:
    virtual void PresetPack();
};
