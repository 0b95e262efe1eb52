#pragma once
// The rectifying sales invoice (document type 29): a sales invoice that
// corrects another sales invoice of the same database. Its FACTURA row names
// the rectified invoice (SERIEFRA_RECTIFICADA_, NUMFRA_RECTIFICADA_); it is
// saved only while that invoice exists, and deleting it deletes its delivery
// notes with their stock undone.
#include "invoices/FacturaSalidaAlmacen.h"

#include <memory>
#include <string>

class TFacturaSalidaRectificativa : public TFacturaSalidaAlmacen {
public:
    // A sales invoice of type 29, marked rectifying, rectifying none yet.
    TFacturaSalidaRectificativa();
    ~TFacturaSalidaRectificativa() override;

    // Saves as the sales invoice does, but only while the rectified invoice
    // is stored: otherwise (also with none set) the error "¡La factura a
    // rectificar no existe!" is shown, nothing is written and the result is
    // 0. After the sales invoice's save the row gets the rectified invoice's
    // key and, without due dates, the rectified invoice's paid state. The
    // rows the last of those UPDATEs affected. Errors reach the caller.
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    // The sales invoice's loading, then a new rectified invoice carrying
    // only SERIEFRA_RECTIFICADA_ and NUMFRA_RECTIFICADA_ as its series and
    // number (a NULL reads as 0).
    void SetDatos(const db::Query &ds) override;
    int SetDatosBasicos(const db::Query &ds) override;
    bool EliminaSusAlbaranes() const override { return true; }

    // The invoice this one rectifies, owned; none when not known. Only its
    // series and number are used.
    std::unique_ptr<TFacturaSalidaAlmacen> Rectificada;

protected:
    int EscribirNueva(db::Statement &s) override;
    int EscribirGuardada(db::Statement &s) override;

private:
    void LeerRectificada(const db::Query &ds);
    // Whether the rectified invoice is stored; when not, the error box with
    // that caption.
    bool ComprobarRectificada(db::Statement &s, const std::string &titulo);
    // The rectified key and, without due dates, the paid state; the rows the
    // last UPDATE affected.
    int GuardarRectificada(db::Statement &s);
};
