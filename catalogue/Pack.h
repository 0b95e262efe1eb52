#pragma once
// A pack (table PACK, components in ARTPACK): a kit that sells several
// articles together as one article at one price. Prepaid vouchers are packs.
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
    // The own article and its stock rows, then the header and the
    // components (FACTOR from APFACTOR) in one joined read. Returns its rows.
    int Consultar(db::Query &q) override;
    // Cost price, the own article inserted when missing, the PACK row (its
    // count), then one ARTPACK row per component in list order.
    int Insertar(db::Statement &s) override;
    // As Insertar, the own article rewritten when present and the ARTPACK
    // rows replaced by the current components.
    int Actualizar(db::Statement &s) override;
    // The ARTPACK rows, then the PACK row (its count); the own article stays.
    int Eliminar(db::Statement &s) override;
    // Code, name, factor and stock flags of the components, ordered by
    // article; the pack's own code and name are left alone.
    void CargarComponentes(db::Query &q) override;

    // Code, name, price, own article and copies of the components; nothing
    // of a voucher's own fields.
    virtual TPack &Assign(const TPack &otro);

protected:
    virtual void PresetPack();
    // The save of packs and vouchers: cost price, own-article step, the
    // header statement (its count), then on an update the lines deleted,
    // and the lines written in list order.
    int GuardarPack(db::Statement &s, bool actualizar, const std::string &cabecera, const SqlParams &params,
                    const TTablaLineas &lineas);
};
