/*
 * Builds the Spanish names that refusals use, takes and puts back a line's state around a save,
 * and runs the write of a header row.
 */
#include "stockdocs/GuardadoDocumento.h"

#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"

namespace stockdocs {

std::string NombreDocumento(const std::string &clase, const TDocumento &doc) {
    // A document without a series counts as series 0, which the name of an unnumbered one leaves
    // out.
    const int serie = doc.Serie ? doc.Serie->SERIE_ : 0;
    if (doc.Numero > 0) return "el " + clase + " " + std::to_string(serie) + "/" + std::to_string(doc.Numero);
    return "el nuevo " + clase + (serie > 0 ? " de la serie " + std::to_string(serie) : std::string());
}

std::string DelDocumento(const TDocumento &doc) {
    const std::string nombre = doc.NombreDocumento();
    // The search is held to position 0, so only a leading article is contracted.
    return nombre.rfind("el ", 0) == 0 ? "del " + nombre.substr(3) : "de " + nombre;
}

// Keeps a pointer to the line, which must outlive this object. The breakdown is taken before its
// flag, which is read through it.
TLineaAntesDeGuardar::TLineaAntesDeGuardar(TLineaAlmacen &l)
    : linea_(&l), numLin_(l.NUM_LIN), memoria_(l.Memoria), tomado_(l.Tomado()),
      desglose_(l.Articulo.Desgloses->GetSeleccionado()), desgloseNuevo_(desglose_ && desglose_->Nuevo) {}

void TLineaAntesDeGuardar::Restaurar() const {
    linea_->NUM_LIN = numLin_;
    linea_->Memoria = memoria_;
    linea_->SetTomado(tomado_);
    // Acts on the breakdown selected when the copy was taken, even if the selection has changed
    // since.
    if (desglose_) desglose_->SetNuevo(desgloseNuevo_);
}

framework::TFilaLeida::Tomadas TomadasCabecera(bool compra) {
    if (compra) return {"ENTRADAALMACEN", {"NUMEROENTRADA_", "SERIE_", "TIPO_"}, {"STOCK"}};
    return {"SALIDAALMACEN", {"NUMEROSALIDA_", "SERIE_", "TIPO_"}, {"STOCK"}};
}

int EscribirCabecera(TDocumento &doc, db::Statement &s, const std::vector<std::string> &sql, const SqlParams &valores,
                     const std::string &firma, const std::string &fechaFirma) {
    framework::SetSql(s, sql, valores);
    // The signature goes into the statement once its text is set and before it runs.
    doc.GuardarFirma(s, firma, fechaFirma);
    s.execute();
    const int filas = static_cast<int>(s.rowsAffected());
    s.close();
    return filas;
}

}  // namespace stockdocs
