/*
 * Checks for tests that save stored records, and helpers that first rewrite those rows into
 * unusual but storable contents. The checks share one pattern: photograph the database, run the
 * test's own read and save callbacks, photograph it again, and gather each discrepancy as text, so
 * one failed assertion reports several problems at once. A second terminal can hold the rows so
 * that the save is refused. The rewriting half reads the table's columns and indexes from the
 * system tables, sets aside those that identify or link a row, and updates the rest one column at
 * a time in the caller's transaction, which it leaves uncommitted.
 */
#include "testsupport/GuardadoDeNuevo.h"

#include "db/Error.h"
#include "testsupport/Filas.h"
#include "testsupport/Instantanea.h"
#include "testsupport/MessageRecorder.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <set>

namespace testsupport {

namespace {

// The engine's own words that a user must never read for a refusal.
const char *const kIngles[] = {"deadlock", "violation", "update conflicts", "lock conflict", "concurrent"};

// One indented line per recorded box, ready to be appended below a sentence of a failure text;
// empty when nothing was shown.
std::string Mensajes(const MessageRecorder &mensajes) {
    std::string texto;
    for (const auto &m : mensajes.messages()) texto += "  box «" + m.message + "»\n";
    return texto;
}

void Ejecutar(db::Transaction &tr, const std::string &sql) {
    db::Statement s(tr);
    s.sql().add(sql);
    s.execute();
    s.close();
}

}  // namespace

// Only a save that throws is checked here: when guardar returns normally, memoria is not called
// again. The text memoria returns must therefore cover whatever the caller wants to see restored.
void MemoriaDevuelta(const std::function<std::string()> &memoria, const std::function<void()> &guardar) {
    const std::string antes = memoria();
    try {
        guardar();
    } catch (...) {
        // EXPECT rather than ASSERT, because the exception must still be rethrown after a
        // mismatch: callers such as RechazoSinRastro judge the refusal by catching it.
        EXPECT_EQ(memoria(), antes) << "the refused save left the object's memory changed";
        throw;
    }
}

// The returned callback builds a new object on each call, so the second pass of GuardadoDeNuevo
// works from what the database holds and not from memory left by the first.
LeerYGuardar Maestro(std::function<std::unique_ptr<TObjetoGestion>()> nuevo, int filas) {
    return [nuevo = std::move(nuevo), filas](db::Query &q, db::Statement &s) {
        std::unique_ptr<TObjetoGestion> o = nuevo();
        // A failing ASSERT only leaves this lambda, not the test. GuardadoDeNuevo finds out
        // through HasFatalFailure and stops there.
        ASSERT_GT(o->Consultar(q), 0);
        ASSERT_FALSE(o->Nuevo) << "a record read is stored: saving it updates its row";
        EXPECT_EQ(o->Actualizar(s), filas);
    };
}

::testing::AssertionResult GuardadoDeNuevo(db::Transaction &tr, const LeerYGuardar &pasada,
                                           const std::vector<std::string> &excluir) {
    // Both passes are compared with this one snapshot, so a change made by the first save is
    // reported after the second as well, unless the second undoes it.
    const Instantanea antes = TomarInstantanea(tr, excluir);
    std::string fallos;
    // The second pass reads what the first one wrote, which catches a save that is harmless on the
    // original row but alters a row it has saved itself.
    for (const char *vez : {"first", "second"}) {
        // A recorder per pass, so that each box is attributed to the save that showed it.
        MessageRecorder mensajes;
        {
            // The query and the statement live only for the pass and are gone before the next
            // snapshot is taken on the same transaction.
            db::Query q(tr);
            db::Statement s(tr);
            try {
                pasada(q, s);
            } catch (const std::exception &e) {
                fallos += std::string("the ") + vez + " save threw: " + e.what() + "\n";
            }
        }
        // A fatal assertion in the callback means the save may never have run, so an unchanged
        // database would prove nothing. The flag belongs to the whole test: a fatal failure from
        // before this call ends the check here too.
        if (::testing::Test::HasFatalFailure())
            return ::testing::AssertionFailure() << "the " << vez << " read failed\n" << fallos;
        const std::string cambios = Diferencias(antes, TomarInstantanea(tr, excluir));
        if (!cambios.empty()) fallos += std::string("after the ") + vez + " save:\n" + cambios;
        if (!mensajes.empty()) fallos += std::string("the ") + vez + " save showed:\n" + Mensajes(mensajes);
    }
    if (fallos.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fallos;
}

::testing::AssertionResult RechazoSinRastro(TestDatabase &base, const Rechazo &rechazo) {
    // The table is created once per database and kept; later calls find it in RDB$RELATIONS and
    // only add and delete its row.
    if (base.scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ZZ_PROPIA'").toInt() == 0)
        base.exec("CREATE TABLE ZZ_PROPIA (N INTEGER)");
    // Optional because some refusals come from the data alone and need no lock. When retenida is
    // given, the other terminal must have its statement executed before the save runs, or nothing
    // would stand in the save's way.
    std::optional<OtraTerminal> otra;
    if (!rechazo.retenida.empty()) otra.emplace(base, rechazo.retenida);

    std::string fallos;
    db::Transaction tr(base.db());
    // Pending work of the caller, done before the snapshot so that it belongs to the state to be
    // preserved. A save that rolled the transaction back, even if it started a new one afterwards,
    // would lose this row.
    Ejecutar(tr, "INSERT INTO ZZ_PROPIA (N) VALUES (1)");
    const Instantanea antes = TomarInstantanea(tr);
    std::string texto;
    {
        MessageRecorder mensajes;
        db::Query q(tr);
        db::Statement s(tr);
        try {
            rechazo.guardar(q, s);
            // A save that returns normally must have shown exactly one box. With none it was not
            // refused, and with two or more the user was told twice; in both cases texto stays
            // empty and the wording checks below are skipped.
            if (mensajes.messages().size() == 1) {
                texto = mensajes.last().message;
                if (rechazo.aviso == Aviso::Lanzado) fallos += "the refusal was shown in a box, not thrown\n";
            } else {
                fallos += "the save was not refused with one box or a throw:\n" + Mensajes(mensajes);
            }
        } catch (const db::Error &e) {
            texto = e.what();
            if (rechazo.aviso == Aviso::EnCaja) fallos += "the refusal was thrown, not shown in its box\n";
            // For a refusal that comes from the engine, the exception must still carry a non-zero
            // code after its text has been reworded, so that callers can tell the cause.
            if (rechazo.delMotor && e.code() == 0) fallos += "the refusal lost the engine's codes\n";
            if (!mensajes.empty()) fallos += "the thrown refusal was shown too:\n" + Mensajes(mensajes);
        } catch (const std::exception &e) {
            // Another exception type leaves texto empty, so only this sentence is reported about
            // its message; the database is still compared below.
            fallos += std::string("the refusal is not a database error: ") + e.what() + "\n";
        }
    }
    // The read never got as far as a save. Rolling back also removes the ZZ_PROPIA row, so the
    // next call starts with the table as it was.
    if (::testing::Test::HasFatalFailure()) {
        tr.rollback();
        return ::testing::AssertionFailure() << "the read before the save failed";
    }
    if (!texto.empty()) {
        // Insertions and updates share the second wording. With registro "X 7", a refused deletion
        // must contain "No se ha eliminado X 7: ", colon and space included.
        const std::string que = rechazo.accion == Accion::Eliminar ? "No se ha eliminado " : "No se ha guardado ";
        if (texto.find(que + rechazo.registro + ": ") == std::string::npos)
            fallos += "the message does not name «" + rechazo.registro + "»: «" + texto + "»\n";
        if (texto.find(rechazo.motivo) == std::string::npos)
            fallos += "the message does not say «" + rechazo.motivo + "»: «" + texto + "»\n";
        // The search is case-sensitive and covers the whole message, so an engine word is found
        // even when it follows a correct Spanish sentence.
        for (const char *palabra : kIngles)
            if (texto.find(palabra) != std::string::npos)
                fallos += std::string("the message carries the engine's «") + palabra + "»: «" + texto + "»\n";
    }
    // Without an active transaction there is nothing to compare from inside or to commit, but the
    // check from a new transaction still runs.
    if (!tr.inTransaction()) {
        fallos += "the save ended the caller's transaction\n";
    } else {
        const std::string dentro = Diferencias(antes, TomarInstantanea(tr));
        if (!dentro.empty()) fallos += "in the caller's transaction the save left:\n" + dentro;
        // The caller commits in spite of the refusal, as a program with other work pending would.
        // Anything the refused save left half done becomes permanent and shows up in the
        // comparison below.
        tr.commit();
    }
    // Its destructor rolls the held statement back, so none of the other terminal's work can reach
    // the committed state compared next.
    otra.reset();
    db::Transaction despues(base.db());
    const std::string guardado = Diferencias(antes, TomarInstantanea(despues));
    if (!guardado.empty()) fallos += "once the caller committed the database held:\n" + guardado;
    // Empties the table for the next call, whose snapshot would otherwise start with this row in
    // it.
    Ejecutar(despues, "DELETE FROM ZZ_PROPIA");
    despues.commit();
    if (fallos.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fallos;
}

::testing::AssertionResult GuardadoTrasRechazo(TestDatabase &base, const Reintento &reintento) {
    std::string fallos;
    {
        // First attempt: read, let the other terminal take the rows, save and be refused. The
        // record stays in the test's callbacks, outside this block, because the second attempt
        // saves that same memory.
        db::Transaction tr(base.db());
        db::Query q(tr);
        db::Statement s(tr);
        reintento.leer(q);
        if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure() << "the read failed";
        // Opened after the read and destroyed at the end of this block, so the rows are held
        // during the first save and free again for the second.
        OtraTerminal otra(base, reintento.retenida);
        MessageRecorder mensajes;
        try {
            reintento.guardar(s);
            // A box or a db::Error counts as the refusal. If neither comes, the failure is noted
            // and the second half still runs, so its findings are reported too.
            if (mensajes.messages().empty()) fallos += "the first save was not refused\n";
        } catch (const db::Error &) {
        }
        if (tr.inTransaction()) tr.rollback();
    }
    {
        // The second attempt does not read again. An object that already took its changes as
        // stored during the refused save would now write nothing, and the comparison with esperado
        // would reveal it.
        db::Transaction tr(base.db());
        db::Statement s(tr);
        MessageRecorder mensajes;
        try {
            reintento.guardar(s);
            if (!mensajes.empty()) fallos += "the save made again was shown a box:\n" + Mensajes(mensajes);
            tr.commit();
        } catch (const db::Error &e) {
            fallos += std::string("the save made again was refused: ") + e.what() + "\n";
            tr.rollback();
        }
    }
    // Read after the commit and compared as text. A NULL becomes "<NULL>", so it cannot be
    // mistaken for an empty string; a test expecting NULL must write it that way.
    const db::Value leido = base.scalar(reintento.guardado);
    const std::string guardado = leido.isNull() ? "<NULL>" : leido.toString();
    if (guardado != reintento.esperado)
        fallos += "what the user changed was not stored: «" + reintento.guardado + "» reads «" + guardado +
                  "», not «" + reintento.esperado + "»\n";
    if (fallos.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fallos;
}

// The switch lists the enumerators without a default, so "?" is returned only for a value that is
// none of them.
std::string Nombre(Dejadas como) {
    switch (como) {
    case Dejadas::Nulos: return "Nulos";
    case Dejadas::Minusculas: return "Minusculas";
    case Dejadas::Blancos: return "Blancos";
    case Dejadas::FechasConHora: return "FechasConHora";
    case Dejadas::Sincronizadas: return "Sincronizadas";
    case Dejadas::CodigosSinFila: return "CodigosSinFila";
    case Dejadas::Extremos: return "Extremos";
    }
    return "?";
}

std::string Nombre(Accion accion) {
    switch (accion) {
    case Accion::Actualizar: return "Actualizar";
    case Accion::Eliminar: return "Eliminar";
    case Accion::Insertar: return "Insertar";
    }
    return "?";
}

// The list is written by hand. A new enumerator has to be added here as well, or LasDemas and the
// checks built on it will not see it.
const std::vector<Dejadas> &TodasLasDejadas() {
    static const std::vector<Dejadas> todas = {Dejadas::Nulos,         Dejadas::Minusculas,     Dejadas::Blancos,
                                               Dejadas::FechasConHora, Dejadas::Sincronizadas, Dejadas::CodigosSinFila,
                                               Dejadas::Extremos};
    return todas;
}

namespace {

// The engine's field types (RDB$FIELDS.RDB$FIELD_TYPE).
enum Tipo { kSmallint = 7, kInteger = 8, kFloat = 10, kDate = 12, kTime = 13, kChar = 14, kBigint = 16, kDouble = 27,
            kTimestamp = 35, kVarchar = 37 };

// ColumnasDe fills this by position, so the order of the fields must match the order of the
// columns in its SELECT.
struct Columna {
    std::string nombre;
    // The raw RDB$FIELD_TYPE number; it may be one that Tipo does not list, and such a column
    // matches none of the type tests below.
    int tipo = 0;
    int escala = 0;     // negative for NUMERIC/DECIMAL
    int precision = 0;  // declared digits of NUMERIC/DECIMAL (0 for plain integers)
    int largo = 0;      // characters of a text
    bool nula = true;   // may hold NULL
};

// The name is compared with the system tables as it is given, so an unquoted table must be passed
// in upper case, the way Firebird stores it. Computed columns are left out because an UPDATE
// cannot write them.
std::vector<Columna> ColumnasDe(db::Transaction &tr, const std::string &tabla) {
    db::Query q(tr);
    // TRIM removes the padding of the system tables' CHAR names, which would spoil later
    // comparisons. NOT NULL may be declared on the column or on its domain, so both flags are
    // consulted, the column's first.
    q.sql().add("SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0), "
                "COALESCE(F.RDB$FIELD_PRECISION, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
                "COALESCE(R.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
                "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = :TABLA AND F.RDB$COMPUTED_BLR "
                "IS NULL ORDER BY R.RDB$FIELD_POSITION");
    q.param("TABLA").setString(tabla);
    q.open();
    std::vector<Columna> columnas;
    for (q.first(); !q.eof(); q.next())
        columnas.push_back({q.field(0).asString(), q.field(1).asInteger(), q.field(2).asInteger(),
                            q.field(3).asInteger(), q.field(4).asInteger(), q.field(5).asInteger() == 0});
    q.close();
    // A misspelt table would otherwise look like one with no columns to change, and
    // LasDemasNoCambian would pass without having tested anything.
    if (columnas.empty()) throw std::runtime_error("DejarComoOtros: no table " + tabla);
    return columnas;
}

// The columns that say which row it is and whose it is, which no way
// rewrites: the table's primary and unique keys and unique indexes (they
// name the row), the columns of its declared foreign keys and those the
// condition names (they link it to its owner: the record's rows are the
// ones the condition selects). A table without a declared key is named by
// what places it under its owner: the columns of an index that begins with
// those links, but for codes ("…_", which may name no row), such as a line's
// number or a course's order; its codes are never written NULL, as a row
// they no longer named would be no row of the record.
struct Vinculos {
    // Ordinary columns and links alike end up in this one set, and DejarComoOtros skips each
    // column found in it.
    std::set<std::string> columnas;
    bool sinClave = true;  // no primary or unique key, no unique index
};

bool EsCodigoDe(const std::string &nombre) { return !nombre.empty() && nombre.back() == '_'; }

// The table's columns the condition names, outside its quoted texts.
std::set<std::string> NombradasEn(const std::string &condicion, const std::vector<Columna> &columnas) {
    // A small scanner collects the words of the condition in upper case, to match the stored
    // column names. From "Serie = 'N' and num > 1e5" it takes SERIE, AND and NUM; the quoted N and
    // the e of the number are not words.
    std::set<std::string> palabras;
    for (std::size_t i = 0; i < condicion.size();) {
        const char c = condicion[i];
        if (c == '\'' || c == '"') {
            // A doubled quote needs no special case: 'a''b' is skipped as two texts side by side.
            // Without a closing quote the rest of the condition is skipped.
            const std::size_t fin = condicion.find(c, i + 1);
            i = fin == std::string::npos ? condicion.size() : fin + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t fin = i;
            while (fin < condicion.size() &&
                   (std::isalnum(static_cast<unsigned char>(condicion[fin])) || condicion[fin] == '_' ||
                    condicion[fin] == '$'))
                ++fin;
            std::string palabra = condicion.substr(i, fin - i);
            for (char &l : palabra) l = static_cast<char>(std::toupper(static_cast<unsigned char>(l)));
            palabras.insert(palabra);
            i = fin;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters and points that follow a digit belong to the number, so 1e5 does not yield a
            // word E5.
            while (i < condicion.size() && (std::isalnum(static_cast<unsigned char>(condicion[i])) || condicion[i] == '.'))
                ++i;
        } else {
            ++i;
        }
    }
    // Keywords, functions and aliases drop out here, because only words that are also columns of
    // this table are kept.
    std::set<std::string> nombradas;
    for (const Columna &c : columnas)
        if (palabras.count(c.nombre)) nombradas.insert(c.nombre);
    return nombradas;
}

// Starts from the columns the condition names, adds those of unique and foreign key indexes, and
// only when no index is unique looks at what the ordinary indexes place under those links.
Vinculos VinculosDe(db::Transaction &tr, const std::string &tabla, const std::string &condicion,
                    const std::vector<Columna> &columnas) {
    Vinculos v;
    const std::set<std::string> nombradas = NombradasEn(condicion, columnas);
    v.columnas.insert(nombradas.begin(), nombradas.end());
    // Every index of the table, its columns in order: a primary or unique
    // key's (a unique index) names the row, a foreign key's links it.
    db::Query q(tr);
    // One row per index segment. The order by index name and then position is required: the loop
    // starts a new index whenever the name changes and relies on the segments arriving in
    // sequence.
    q.sql().add("SELECT TRIM(I.RDB$INDEX_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), IIF(I.RDB$FOREIGN_KEY IS NULL, 0, 1), "
                "TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = "
                "I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = :TABLA ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION");
    q.param("TABLA").setString(tabla);
    q.open();
    std::vector<std::vector<std::string>> indices;
    std::string nombre;
    for (q.first(); !q.eof(); q.next()) {
        if (q.field(0).asString() != nombre) {
            nombre = q.field(0).asString();
            indices.emplace_back();
        }
        const std::string columna = q.field(3).asString();
        indices.back().push_back(columna);
        const bool unica = q.field(1).asInteger() != 0;
        if (unica) v.sinClave = false;
        if (unica || q.field(2).asInteger() != 0) v.columnas.insert(columna);
    }
    q.close();
    if (v.sinClave) {
        // A copy, because v.columnas grows inside the loop. Comparing with the growing set would
        // let a column added by one index count as a link for the next, and the result would
        // depend on the index names.
        const std::set<std::string> enlaces = v.columnas;
        for (const auto &indice : indices) {
            // Counts the leading segments that are links. With A_ as the only link, the index (A_,
            // N, B_) gives i = 1, so N is protected and the code B_ is not; the index (N, A_)
            // gives 0 and is passed over.
            std::size_t i = 0;
            while (i < indice.size() && enlaces.count(indice[i])) ++i;
            if (i == 0) continue;
            for (; i < indice.size(); ++i)
                if (!EsCodigoDe(indice[i])) v.columnas.insert(indice[i]);
        }
    }
    return v;
}

bool EsTexto(const Columna &c) { return c.tipo == kChar || c.tipo == kVarchar; }
// NUMERIC and DECIMAL columns stored in these integer types also answer true, so a caller that
// needs whole numbers must check escala as well.
bool EsEntero(const Columna &c) { return c.tipo == kSmallint || c.tipo == kInteger || c.tipo == kBigint; }
bool EsCodigo(const Columna &c) { return EsCodigoDe(c.nombre); }

// The largest value the column holds, as SQL.
std::string Maximo(const Columna &c) {
    // For NUMERIC(9, 2), digitos is 9 and escala is -2: seven nines, a point and two nines,
    // 9999999.99. When no precision is recorded, the digits are those that fit the storage type
    // whatever their value: 4, 9 or 18.
    if (c.escala < 0) {
        // NUMERIC(p, s): p - s nines before the point and s after it.
        const int digitos = c.precision > 0 ? c.precision : (c.tipo == kSmallint ? 4 : c.tipo == kInteger ? 9 : 18);
        return std::string(static_cast<std::size_t>(digitos + c.escala), '9') + "." +
               std::string(static_cast<std::size_t>(-c.escala), '9');
    }
    switch (c.tipo) {
    case kSmallint: return "32767";
    case kInteger: return "2147483647";
    case kBigint: return "9223372036854775807";
    // Rounded slightly below the limit of the type, so the literal itself does not overflow; the
    // default for double precision does the same.
    case kFloat: return "3.4e38";
    default: return "1.7e308";
    }
}

// What the way writes into the column (a SET expression) and the rows it
// touches (a condition), or nothing when the way leaves the column alone.
std::optional<std::pair<std::string, std::string>> Cambio(const Columna &c, Dejadas como, const Vinculos &vinculos) {
    // The second member of each pair keeps out rows the way has nothing to do in, such as those
    // already NULL for Nulos. DejarComoOtros relies on it: the affected row count then tells
    // whether the column really had something to change.
    const std::string &n = c.nombre;
    switch (como) {
    case Dejadas::Nulos:
        if (!c.nula || (vinculos.sinClave && EsCodigo(c))) return std::nullopt;
        return std::make_pair(std::string("NULL"), n + " IS NOT NULL");
    case Dejadas::Minusculas:
        if (!EsTexto(c)) return std::nullopt;
        // Only the flag values S and N are lowered; other texts in the column keep their case.
        return std::make_pair("LOWER(" + n + ")", n + " IN ('S', 'N')");
    case Dejadas::Blancos:
        // CHAR values are padded with blanks anyway, so a trailing blank only means something in a
        // VARCHAR, and a single character leaves no room for one.
        if (c.tipo != kVarchar || c.largo < 2) return std::nullopt;
        // In a VARCHAR(5), 'AB' becomes 'AB ', while 'ABCDE' is left alone because the blank would
        // not fit. Empty texts and those already ending in a blank are skipped, so a repeated run
        // adds no second blank.
        return std::make_pair(n + " || ' '",
                              n + " IS NOT NULL AND CHAR_LENGTH(" + n + ") < " + std::to_string(c.largo) + " AND " + n +
                                  " <> '' AND RIGHT(" + n + ", 1) <> ' '");
    case Dejadas::FechasConHora:
        if (c.tipo != kTimestamp) return std::nullopt;
        // Keeps the day and replaces only the time of day, down to the ten-thousandths of a second
        // that a Firebird TIMESTAMP can hold.
        return std::make_pair("CAST(CAST(" + n + " AS DATE) || ' 13:27:15.1234' AS TIMESTAMP)", n + " IS NOT NULL");
    case Dejadas::Sincronizadas:
        if (n != "SINCRONIZADO" || !EsTexto(c)) return std::nullopt;
        // IS DISTINCT FROM also selects rows where the column is NULL; a plain <> would pass them
        // over.
        return std::make_pair(std::string("'S'"), n + " IS DISTINCT FROM 'S'");
    case Dejadas::CodigosSinFila:
        if (!EsCodigo(c)) return std::nullopt;
        // 9999 fits even a SMALLINT. Codes that are NULL receive it too, and scaled numerics are
        // left out.
        if (EsEntero(c) && c.escala == 0) return std::make_pair(std::string("9999"), n + " IS DISTINCT FROM 9999");
        if (EsTexto(c)) {
            // Cut to the width of the column to avoid a truncation error: a code of two characters
            // gets 'ZZ', one of three 'ZZ9', and four or more the whole text.
            const std::string codigo = std::string("ZZ99").substr(0, static_cast<std::size_t>(std::min(c.largo, 4)));
            return std::make_pair("'" + codigo + "'", n + " IS DISTINCT FROM '" + codigo + "'");
        }
        return std::nullopt;
    case Dejadas::Extremos:
        if (EsCodigo(c)) return std::nullopt;
        if (EsTexto(c)) {
            // A flag's one character has no extreme.
            if (c.largo < 2) return std::nullopt;
            // Fills the text with x up to its declared length, so 'AB' in a column of five becomes
            // 'ABxxx'. Texts already full are not touched.
            return std::make_pair("RPAD(" + n + ", " + std::to_string(c.largo) + ", 'x')",
                                  n + " IS NOT NULL AND CHAR_LENGTH(" + n + ") < " + std::to_string(c.largo));
        }
        if (EsEntero(c) || c.tipo == kFloat || c.tipo == kDouble)
            return std::make_pair(Maximo(c), n + " IS NOT NULL AND " + n + " <> " + Maximo(c));
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// Runs one UPDATE per column and returns the columns in which at least one row changed. The
// columns named in the condition are protected by VinculosDe, so an earlier update does not
// rewrite the values by which later ones select the rows.
std::vector<std::string> DejarComoOtros(db::Transaction &tr, const std::string &tabla, const std::string &condicion,
                                        Dejadas como, const std::vector<std::string> &respetar) {
    const std::vector<Columna> columnas = ColumnasDe(tr, tabla);
    const Vinculos vinculos = VinculosDe(tr, tabla, condicion, columnas);
    std::vector<std::string> cambiadas;
    for (const Columna &c : columnas) {
        if (vinculos.columnas.count(c.nombre) ||
            std::find(respetar.begin(), respetar.end(), c.nombre) != respetar.end())
            continue;
        const auto cambio = Cambio(c, como, vinculos);
        if (!cambio) continue;
        db::Statement s(tr);
        // The parentheses matter when the condition contains OR: in "A = 1 OR B = 2 AND ..." the
        // AND would bind to B = 2 alone, and each row with A = 1 would be updated whatever the
        // second condition says.
        s.sql().add("UPDATE " + tabla + " SET " + c.nombre + " = " + cambio->first + " WHERE (" + condicion + ") AND " +
                    cambio->second);
        s.execute();
        if (s.rowsAffected() > 0) cambiadas.push_back(c.nombre);
        s.close();
    }
    return cambiadas;
}

::testing::AssertionResult DejarComoOtros(db::Transaction &tr, const std::vector<Tabla> &tablas, Dejadas como) {
    std::string cambiadas;
    for (const Tabla &t : tablas)
        for (const std::string &columna : DejarComoOtros(tr, t.nombre, t.condicion, como, t.respetar))
            cambiadas += (cambiadas.empty() ? "" : ", ") + t.nombre + "." + columna;
    // A way that changes nothing would make the test that follows pass on untouched rows, so it is
    // a failure here and not a silent success.
    if (cambiadas.empty())
        return ::testing::AssertionFailure() << "the way " << Nombre(como)
                                             << " changed no column of the record's tables: list it where it applies";
    return ::testing::AssertionSuccess() << "the way " << Nombre(como) << " changed " << cambiadas;
}

// Keeps the order of TodasLasDejadas, whatever the order of aplican.
std::vector<Dejadas> LasDemas(const std::vector<Dejadas> &aplican) {
    std::vector<Dejadas> demas;
    for (Dejadas como : TodasLasDejadas())
        if (std::find(aplican.begin(), aplican.end(), como) == aplican.end()) demas.push_back(como);
    return demas;
}

::testing::AssertionResult LasDemasNoCambian(db::Transaction &tr,
                                             const std::function<std::vector<Tabla>(Dejadas)> &tablas,
                                             const std::vector<Dejadas> &aplican) {
    std::string cambiaron;
    for (Dejadas como : LasDemas(aplican)) {
        // The meaning is reversed here: success from DejarComoOtros says that rows changed, which
        // is the failure this check looks for. Its changes stay in the transaction, so the ways
        // that follow run on the rows as already altered.
        const auto dejada = DejarComoOtros(tr, tablas(como), como);
        if (dejada) cambiaron += std::string(dejada.message()) + "\n";
    }
    if (cambiaron.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ways the kind leaves out change its rows:\n" << cambiaron;
}

::testing::AssertionResult LasDemasNoCambian(db::Transaction &tr, const std::vector<Tabla> &tablas,
                                             const std::vector<Dejadas> &aplican) {
    // Adapts a fixed list of tables to the overload that asks for them per way. The reference
    // capture is sound because the function is used only during this call.
    return LasDemasNoCambian(tr, [&tablas](Dejadas) { return tablas; }, aplican);
}

}  // namespace testsupport
