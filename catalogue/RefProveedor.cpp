/*
 * Writes and looks up a supplier's reference for an article. The three key texts come from the
 * object itself, while the insert copies the other five values from the linked article, which must
 * therefore be linked and filled before saving. The lookup needs only the key texts.
 */
#include "catalogue/RefProveedor.h"

#include "catalogue/Articulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/Magnitud.h"
#include "framework/TObjetoGestion.h"
#include "parties/Proveedor.h"

int TRefProveedor::Insertar(db::Statement &s) {
    if (REFARTICULO_.empty() || !Articulo) return 0;
    // Every part first: nothing is written for an article that lacks one.
    const std::string magnitud = Articulo->GetMagnitud().MAGNITUD_;
    // A code of 0 or less means no VAT type and is bound as an empty value; 3 is bound as 3.
    const int iva = Articulo->GetIva().IVA_;
    const std::string subfamilia = Articulo->GetSubFamilia().SUBFAMILIA_;
    const std::string familia = Articulo->GetFamiliaSubFamilia().FAMILIA_;
    const std::string habitual = Articulo->GetProveedor().PROVEEDOR_;
    // The INSERT names no columns, so the values must stay in the table's own column order.
    return framework::Ejecutar(
        s,
        {"INSERT INTO REFSPROVEEDOR VALUES (:articulo_, :proveedor_, :refarticulo_, :magnitud_, :iva_, "
         ":subfamilia_, :familia_, :proveedorhabitual_)"},
        {{"articulo_", ARTICULO_},
         {"proveedor_", PROVEEDOR_},
         {"refarticulo_", REFARTICULO_},
         {"magnitud_", framework::VacioONulo(magnitud)},
         {"iva_", iva > 0 ? db::Value(iva) : db::Value()},
         {"subfamilia_", framework::VacioONulo(subfamilia)},
         {"familia_", framework::VacioONulo(familia)},
         {"proveedorhabitual_", habitual}});
}

bool TRefProveedor::Existe(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT * FROM REFSPROVEEDOR WHERE (articulo_ = :articulo_ AND proveedor_ = :proveedor_ AND "
                       "refarticulo_= :refarticulo_);"},
                      {{"articulo_", ARTICULO_}, {"proveedor_", PROVEEDOR_}, {"refarticulo_", REFARTICULO_}});
    q.open();
    // Read before the close, while the result is still open.
    const bool existe = !q.isEmpty();
    q.close();
    return existe;
}
