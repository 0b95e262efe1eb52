#include "framework/GuardadoEntero.h"

#include "framework/MessageHook.h"

namespace framework {

namespace {

const db::Error *ComoErrorMotor(const std::exception &e)
{
    const auto *error = dynamic_cast<const db::Error *>(&e);
    return error && error->code() != 0 ? error : nullptr;
}

}  // namespace

std::string TextoRechazo(const std::exception &e, const std::string &registro, Escritura escritura)
{
    const db::Error *error = ComoErrorMotor(e);
    if (!error || dynamic_cast<const ERechazo *>(&e))
        return e.what();
    const bool eliminar = escritura == Escritura::Eliminar;
    const std::string que = (eliminar ? "No se ha eliminado " : "No se ha guardado ") + registro + ": ";
    if (error->updateConflict() || error->lockDenied())
        return que + "otro terminal está cambiando ahora estos datos. Vuelva a intentarlo en unos segundos.";
    if (error->hasCode(db::isc::unique_key_violation))
        return que + "otro terminal acaba de guardar un registro con la misma clave. Vuelva a leerlo antes de "
                     "guardarlo.";
    if (error->hasCode(db::isc::foreign_key)) {
        // A delete is refused while another record still names this one.
        if (eliminar)
            return que + "lo usa otro registro, y no se puede eliminar mientras lo use.";
        return que + "otro terminal ha borrado un dato al que hace referencia. Vuelva a leerlo antes de guardarlo.";
    }
    if (error->connectionLost())
        return que + "se ha perdido la conexión con la base de datos.\n\n" + e.what();
    return que + "la base de datos lo ha rechazado.\n\n" + e.what();
}

ERechazo ErrorRechazo(const std::exception &e, const std::string &registro, Escritura escritura)
{
    if (const auto *rechazo = dynamic_cast<const ERechazo *>(&e))
        return *rechazo;
    const db::Error *error = ComoErrorMotor(e);
    if (!error)
        return ERechazo(e.what());
    ERechazo out(TextoRechazo(e, registro, escritura), error->code(), error->sqlCode());
    for (long c : error->codes())
        out.addCode(c);
    return out;
}

void ExigirOrigen(bool sigue, const std::string &registro, const std::string &motivo)
{
    if (!sigue) throw ERechazo("No se ha guardado " + registro + ": " + motivo);
}

void MostrarRechazo(const std::exception &e)
{
    ShowCustomMessage(e.what(), "Error", mb::IconError);
}

}  // namespace framework
