/*
 * Adds to the sales invoice a link to the invoice it rectifies. Loading runs the base class's
 * reading and then takes the link's key from the same row. Saving first checks that the linked
 * invoice is stored, and the two writing steps let the base class write its row before
 * GuardarRectificada completes it.
 */
#include "invoices/FacturaSalidaRectificativa.h"

#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"

TFacturaSalidaRectificativa::TFacturaSalidaRectificativa() {
    NombreClase = "TFacturaSalidaRectificativa";
    SetFraRectificativa(true);
    SetTipo(29);
}

TFacturaSalidaRectificativa::~TFacturaSalidaRectificativa() = default;

void TFacturaSalidaRectificativa::SetDatos(const db::Query &ds) {
    TFacturaSalidaAlmacen::SetDatos(ds);
    LeerRectificada(ds);
}

int TFacturaSalidaRectificativa::SetDatosBasicos(const db::Query &ds) {
    TFacturaSalidaAlmacen::SetDatosBasicos(ds);
    LeerRectificada(ds);
    return 1;
}

// Rectificada is never null after this, even for a row without a link: it then carries the key
// 0/0, and the save's check has to look that key up.
void TFacturaSalidaRectificativa::LeerRectificada(const db::Query &ds) {
    // A NULL reads as 0.
    Rectificada = std::make_unique<TFacturaSalidaAlmacen>();
    Rectificada->Serie->SetSerie(ds.field("SERIEFRA_RECTIFICADA_").asInteger());
    Rectificada->SetNumero(ds.field("NUMFRA_RECTIFICADA_").asInteger());
}

bool TFacturaSalidaRectificativa::ComprobarRectificada(db::Statement &s, const std::string &titulo) {
    db::Query q(s.transaction());
    // The null test comes first, so Existe is called only on a real object. GuardarRectificada
    // relies on this check when it uses Rectificada without a test.
    if (Rectificada && Rectificada->Existe(q)) return true;
    ShowCustomMessage("¡La factura a rectificar no existe!", titulo, mb::Ok | mb::IconError);
    return false;
}

int TFacturaSalidaRectificativa::GuardarRectificada(db::Statement &s) {
    const SqlParams clave = {{"SERIE_", Serie->SERIE_}, {"FACTURA_", GetNumero()}};
    // The key is kept apart from the longer list because the second UPDATE names only these two
    // parameters.
    SqlParams p = clave;
    p.insert(p.end(), {{"SERIEFRA_RECTIFICADA", Rectificada->Serie->SERIE_},
                       {"NUMFRA_RECTIFICADA", Rectificada->GetNumero()}});
    // This UPDATE must come first: the subquery of the next one finds the rectified invoice
    // through the columns written here.
    int filas = framework::Ejecutar(
        s,
        {"UPDATE FACTURA SET ",
         "NUMFRA_RECTIFICADA_=:NUMFRA_RECTIFICADA, SERIEFRA_RECTIFICADA_=:SERIEFRA_RECTIFICADA",
         "WHERE SERIE_=:SERIE_ AND FACTURA_=:FACTURA_"},
        p);
    // Without due dates of its own it is paid exactly when the rectified
    // invoice is.
    if (Vencimientos.empty())
        filas = framework::Ejecutar(
            s,
            {"UPDATE FACTURA FR SET FR.COBRADO=",
             "(SELECT FO.COBRADO FROM FACTURA FO WHERE FO.SERIE_=FR.SERIEFRA_RECTIFICADA_ AND "
             "FO.FACTURA_=FR.NUMFRA_RECTIFICADA_)",
             "WHERE FR.SERIE_=:SERIE_ AND FR.FACTURA_=:FACTURA_"},
            clave);
    return filas;
}

int TFacturaSalidaRectificativa::Insertar(db::Statement &s) {
    if (!ComprobarRectificada(s, "Guardar Factura Rectificativa")) return 0;
    return TFacturaSalidaAlmacen::Insertar(s);
}

int TFacturaSalidaRectificativa::Actualizar(db::Statement &s) {
    if (!ComprobarRectificada(s, "Actualizar Factura Rectificativa")) return 0;
    return TFacturaSalidaAlmacen::Actualizar(s);
}

// The rectified invoice's key goes in the same save as the invoice's rows.
int TFacturaSalidaRectificativa::EscribirNueva(db::Statement &s) {
    // The row has to exist before GuardarRectificada, which only updates and would otherwise
    // affect nothing.
    TFacturaSalidaAlmacen::EscribirNueva(s);
    return GuardarRectificada(s);
}

int TFacturaSalidaRectificativa::EscribirGuardada(db::Statement &s) {
    if (TFacturaSalidaAlmacen::EscribirGuardada(s) == 0) return 0;  // no row: nothing written
    return GuardarRectificada(s);
}
