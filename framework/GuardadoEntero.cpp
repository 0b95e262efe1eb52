/*
 * Words a refused write for the user and carries it as an ERechazo. The engine's error is
 * recognised by its code, its cause is turned into a Spanish reason, and the codes are copied so
 * that callers can still test them. A refusal from an inner save keeps its reason and only changes
 * the record it names on the way out.
 */
#include "framework/GuardadoEntero.h"

#include "framework/MessageHook.h"

namespace framework {

namespace {

// Null for an error that is not the database's or has no code; its text is then used as it stands.
const db::Error *ComoErrorMotor(const std::exception &e)
{
    const auto *error = dynamic_cast<const db::Error *>(&e);
    return error && error->code() != 0 ? error : nullptr;
}

std::string Encabezado(const std::string &registro, Escritura escritura)
{
    return (escritura == Escritura::Eliminar ? "No se ha eliminado " : "No se ha guardado ") + registro + ": ";
}

// Why the engine refused a write, as the user reads it.
std::string Motivo(const db::Error &error, Escritura escritura)
{
    if (error.updateConflict() || error.lockDenied())
        return "otro terminal está cambiando ahora estos datos. Vuelva a intentarlo en unos segundos.";
    if (error.hasCode(db::isc::unique_key_violation))
        return "otro terminal acaba de guardar un registro con la misma clave. Vuelva a leerlo antes de guardarlo.";
    // The same engine code has two causes, told apart by what was being written.
    if (error.hasCode(db::isc::foreign_key)) {
        // A delete is refused while another record still names this one.
        if (escritura == Escritura::Eliminar)
            return "lo usa otro registro, y no se puede eliminar mientras lo use.";
        return "otro terminal ha borrado un dato al que hace referencia. Vuelva a leerlo antes de guardarlo.";
    }
    if (error.connectionLost())
        return std::string("se ha perdido la conexión con la base de datos.\n\n") + error.what();
    return std::string("la base de datos lo ha rechazado.\n\n") + error.what();
}

// The constructor takes a single code, so the full list is copied separately for hasCode and
// similar tests.
void CopiarCodigos(const db::Error &de, db::Error &a)
{
    for (long c : de.codes())
        a.addCode(c);
}

}  // namespace

ERechazo::ERechazo(const std::string &registro, Escritura escritura, const std::string &motivo, long code,
                   int sqlCode)
    : db::Error(Encabezado(registro, escritura) + motivo, code, sqlCode), registro_(registro), motivo_(motivo),
      escritura_(escritura)
{
}

ERechazo ERechazo::De(const std::string &registro, Escritura escritura) const
{
    // A refusal that names no record has a text of its own, with no heading to replace.
    if (registro_.empty() || registro.empty() || (registro == registro_ && escritura == escritura_))
        return *this;
    ERechazo out(registro, escritura, motivo_, code(), sqlCode());
    CopiarCodigos(*this, out);
    return out;
}

std::string TextoRechazo(const std::exception &e, const std::string &registro, Escritura escritura)
{
    const db::Error *error = ComoErrorMotor(e);
    // An ERechazo already has its heading; going on would put a second one in front.
    if (!error || dynamic_cast<const ERechazo *>(&e))
        return e.what();
    return Encabezado(registro, escritura) + Motivo(*error, escritura);
}

ERechazo ErrorRechazo(const std::exception &e, const std::string &registro, Escritura escritura)
{
    // Tested before the engine's code, since an ERechazo is a db::Error too and may carry one, and
    // its reason would be worded again.
    if (const auto *rechazo = dynamic_cast<const ERechazo *>(&e))
        return rechazo->De(registro, escritura);
    const db::Error *error = ComoErrorMotor(e);
    // Built from the text alone, it names no record, so outer saves pass it on unchanged.
    if (!error)
        return ERechazo(e.what());
    ERechazo out(registro, escritura, Motivo(*error, escritura), error->code(), error->sqlCode());
    CopiarCodigos(*error, out);
    return out;
}

void ExigirOrigen(bool sigue, const std::string &registro, const std::string &motivo)
{
    if (!sigue) throw ERechazo(registro, Escritura::Guardar, motivo);
}

void MostrarRechazo(const std::exception &e)
{
    ShowCustomMessage(e.what(), "Error", mb::IconError);
}

}  // namespace framework
