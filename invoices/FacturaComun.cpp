/*
 * Carries out the steps shared by sales and purchase invoices when they are saved or deleted:
 * binding the account, writing the header row and checking whether the stored data allow the
 * change. Table names and statements come from the caller, so the same code serves both sides. The
 * checks query within the caller's transaction and close the query before they warn or refuse.
 * Those that return a bool leave it to the caller to stop, while ExigirAlbaranLibre refuses
 * through ExigirOrigen. No function here commits or rolls back, so that remains with the caller.
 */
#include "invoices/FacturaComun.h"

#include "documents/Documento.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "treasury/Banco.h"
#include "treasury/CuentaBancaria.h"

namespace facturas {

void ParametrosCuenta(SqlParams &p, const std::string &entidad, const std::string &sucursal,
                      const std::string &cuenta, const TBanco &banco, const TCuentaBancaria &numero) {
    // Zero stands for "no code" in memory, and a default-built value binds as NULL.
    const auto entero = [](int v) { return v == 0 ? db::Value() : db::Value(v); };
    p.emplace_back(entidad, entero(banco.ENTIDAD));
    p.emplace_back(sucursal, entero(banco.SUCURSAL));
    p.emplace_back(cuenta, numero.GetCuenta() == 0 ? db::Value() : db::Value(numero.GetCuenta()));
}

int EscribirCabecera(TDocumento &factura, db::Statement &s, const std::vector<std::string> &sql,
                     const SqlParams &valores, const std::string &firma, const std::string &fechaFirma) {
    // The order matters: the text must be set before the signature's parameters can be bound, and
    // both come before running it. The row count is read before the statement is closed.
    framework::Preparar(s, sql, valores);
    factura.GuardarFirma(s, firma, fechaFirma);
    s.execute();
    const int filas = static_cast<int>(s.rowsAffected());
    s.close();
    return filas;
}

std::string NombreFactura(const std::string &clase, const TDocumento &factura) {
    // An invoice without a series counts as series 0, so a numbered one still gets a name, such as
    // "0/103".
    const int serie = factura.Serie ? factura.Serie->SERIE_ : 0;
    if (factura.Numero > 0) return "la " + clase + " " + std::to_string(serie) + "/" + std::to_string(factura.Numero);
    return "la nueva " + clase + (serie > 0 ? " de la serie " + std::to_string(serie) : std::string());
}

bool EliminarAlbaranAsociado(const TDocumento &factura) {
    // Returns before any question is shown unless both conditions hold.
    if (factura.Interruptor != 0 || factura.FDIRECTA != 1) return false;
    // Only an explicit Yes deletes the note. The second button, No, is the default, so pressing
    // Enter keeps it.
    return ShowCustomMessage("¿Eliminar albarán asociado?", "Eliminar factura directa",
                             mb::YesNo | mb::IconQuestion | mb::DefButton2) == mb::IdYes;
}

bool ComprobarSinLiquidar(db::Statement &s, const TDocumento &factura, const std::vector<std::string> &vencimientos,
                          const std::string &liquidados, const std::string &accion, const std::string &titulo) {
    db::Query q(s.transaction());
    // The series is used without a check here, so the invoice must have one.
    framework::SetSql(q, vencimientos, {{"SERIE_", factura.Serie->SERIE_}, {"FACTURA_", factura.GetNumero()}});
    q.open();
    // One row is enough to block the change; which due date it is does not matter.
    const bool liquidada = !q.eof();
    // Closed before the message, so no cursor stays open while the user reads it.
    q.close();
    if (liquidada)
        ShowCustomMessage("No se puede " + accion +
                              Format(" la factura %0.4d/%0.7d ya que tiene vencimientos ", factura.Serie->SERIE_,
                                     factura.GetNumero()) +
                              liquidados + " y/o remesados",
                          titulo, mb::Ok | mb::IconWarning);
    return !liquidada;
}

void ExigirAlbaranLibre(db::Transaction &tr, const TDocumento &factura, const TDocumento &nota,
                        const VinculoAlbaranes &v, bool guardada) {
    const std::string registro = factura.NombreDocumento();
    db::Query q(tr);
    // The lock lasts until the transaction ends, not just until the query is closed, so the answer
    // still holds when the caller writes the link.
    framework::SetSql(q,
                      {std::string("SELECT SERIEFAC_, ") + v.numeroFactura + " AS NUMEROFAC FROM " + v.notas,
                       std::string("WHERE ") + v.numeroNota + "=:NUMERO AND SERIE_=:SERIE_ AND TIPO_=:TIPO_ WITH LOCK"},
                      {{"NUMERO", nota.GetNumero()}, {"SERIE_", nota.Serie->SERIE_}, {"TIPO_", nota.GetTipo()}});
    q.open();
    const bool sigue = !q.eof();
    // A missing row leaves both at 0 and is refused just below, before the numbers are used.
    const int serie = sigue ? q.field("SERIEFAC_").asInteger() : 0;
    const int numero = sigue ? q.field("NUMEROFAC").asInteger() : 0;
    q.close();
    framework::ExigirOrigen(sigue, registro, "otro terminal ha eliminado " + nota.NombreDocumento() + ".");
    // With a note linked to 3/103, saving 3/103 passes here if its row is already stored. If it is
    // not, the link goes on to the count below, where a stored 3/103 belongs to someone else and
    // refuses the save.
    if (numero == 0 || (guardada && serie == factura.Serie->SERIE_ && numero == factura.GetNumero())) return;
    framework::SetSql(q,
                      {std::string("SELECT COUNT(*) FROM ") + v.facturas + " WHERE " + v.serieEnFacturas +
                       "=:SERIE_ AND FACTURA_=:FACTURA_"},
                      {{"SERIE_", serie}, {"FACTURA_", numero}});
    q.open();
    // A COUNT returns one row even when nothing matches, so the field can be read without testing
    // for the end. A count of 0 means the link leads to no stored invoice, and the note is free.
    const bool otra = q.field(0).asInteger() > 0;
    q.close();
    framework::ExigirOrigen(!otra, registro,
                            "otro terminal ya ha facturado " + nota.NombreDocumento() + " en la factura " +
                                std::to_string(serie) + "/" + std::to_string(numero) + ".");
}

bool ComprobarUnSoloAlbaran(db::Statement &s, const TDocumento &factura, const std::vector<std::string> &albaranes) {
    db::Query q(s.transaction());
    framework::SetSql(q, albaranes, {{"SERIE_", factura.Serie->SERIE_}, {"FACTURA_", factura.GetNumero()}});
    q.open();
    // None or one passes; the refusal starts at two.
    const bool varios = q.field(0).asInteger() > 1;
    q.close();
    if (varios)
        ShowCustomMessage(Format("La factura %0.4d/%0.7d reúne varios albaranes: modifíquela como factura de albaranes.",
                                 factura.Serie->SERIE_, factura.GetNumero()),
                          "Modificar factura", mb::Ok | mb::IconWarning);
    return !varios;
}

bool ComprobarEliminable(db::Statement &s, const TDocumento &factura, const std::vector<std::string> &vencimientos,
                         const std::string &liquidados) {
    // Passes the query's answer through, with the wording for a delete, so both checks follow one
    // rule.
    return ComprobarSinLiquidar(s, factura, vencimientos, liquidados, "eliminar", "Eliminar factura");
}

}  // namespace facturas
