/*
 * Stores and looks up the bar codes of CODIGOBARRAS. Insertar and Actualizar find the owning
 * article through Propietario and hand their SQL to Escribir, which binds the article's
 * classification, the code and its type, and then the key from Clave. Existe tests one full key;
 * Buscar goes the other way, from a code to its owner, and leaves the answer in ArticuloEncontrado
 * and DesgloseEncontrado. Without an owning article the writes and Existe return before touching
 * the database.
 */
#include "catalogue/CodigoBarras.h"

#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/Magnitud.h"
#include "framework/TObjetoGestion.h"

namespace {

// The owner's classification as every row repeats it.
SqlParams Clasificacion(const TArticulo &a) {
    // A value of 0 or less means no VAT type and is bound as NULL: 4 gives 4, 0 gives NULL.
    const int iva = a.GetIva().IVA_;
    return {{"magnitud_", framework::VacioONulo(a.GetMagnitud().MAGNITUD_)},
            {"iva_", iva > 0 ? db::Value(iva) : db::Value()},
            {"subfamilia_", framework::VacioONulo(a.GetSubFamilia().SUBFAMILIA_)},
            {"familia_", framework::VacioONulo(a.GetFamiliaSubFamilia().FAMILIA_)}};
}

}  // namespace

TArticulo *TCodigoBarras::Propietario() const { return Desglose ? Desglose->Articulo : Articulo; }

void TCodigoBarras::Clave(db::Command &c, const TArticulo &propietario) const {
    c.param("articulo_").setString(propietario.ARTICULO_);
    c.param("desglose_").setInteger(Desglose ? Desglose->DESGLOSE_ : 0);
}

int TCodigoBarras::Escribir(db::Statement &s, const std::string &sql, const TArticulo &propietario) const {
    SqlParams params = Clasificacion(propietario);
    params.emplace_back("codigo_", CODIGO_);
    params.emplace_back("tipo", TIPO);
    framework::SetSql(s, {sql}, params);
    // Clave sets parameters by name, so it comes after SetSql has given the command the text that
    // declares them; Existe keeps the same order.
    Clave(s, propietario);
    s.execute();
    const int rows = static_cast<int>(s.rowsAffected());
    s.close();
    return rows;
}

int TCodigoBarras::Insertar(db::Statement &s) {
    const TArticulo *propietario = Propietario();
    if (CODIGO_.empty() || !propietario || propietario->ARTICULO_.empty()) return 0;
    // The INSERT names no columns, so the order of its values has to be the column order of the
    // table.
    return Escribir(s,
                    "INSERT INTO CODIGOBARRAS VALUES (:codigo_, :tipo, :articulo_, :subfamilia_, :familia_, :iva_, "
                    ":magnitud_, :desglose_)",
                    *propietario);
}

int TCodigoBarras::Actualizar(db::Statement &s) {
    const TArticulo *propietario = Propietario();
    if (!propietario) return 0;
    return Escribir(s,
                    "UPDATE CODIGOBARRAS SET magnitud_ = :magnitud_, iva_ = :iva_, subfamilia_ = :subfamilia_, "
                    "familia_ = :familia_, tipo = :tipo, desglose_ = :desglose_ WHERE articulo_ = :articulo_ AND "
                    "codigo_ = :codigo_",
                    *propietario);
}

bool TCodigoBarras::Existe(db::Query &q) {
    const TArticulo *propietario = Propietario();
    if (!propietario) return false;
    framework::SetSql(q,
                      {"SELECT * FROM CODIGOBARRAS WHERE articulo_ = :articulo_ AND codigo_ = :codigo_  AND "
                       "desglose_ = :desglose_"},
                      {{"codigo_", CODIGO_}});
    Clave(q, *propietario);
    q.open();
    const bool existe = !q.isEmpty();
    q.close();
    return existe;
}

bool TCodigoBarras::Buscar(db::Query &q, const std::string &codigo) {
    // Cleared first, so that a failed look-up does not leave the answer of an earlier one.
    ArticuloEncontrado.clear();
    DesgloseEncontrado = 0;
    framework::SetSql(q, {"SELECT articulo_, desglose_ FROM CODIGOBARRAS WHERE codigo_ = :codigo"},
                      {{"codigo", codigo}});
    q.open();
    const bool uno = q.recordCount() == 1;
    if (uno) {
        q.first();
        ArticuloEncontrado = q.field("articulo_").asString();
        DesgloseEncontrado = q.field("desglose_").asInteger();
    }
    q.close();
    return uno;
}
