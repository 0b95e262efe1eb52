/*
 * Gives record objects their shared reading, browsing, deleting and code numbering, with SQL built
 * from NombreTabla and CamposClave. A derived class supplies its key, its loading of columns and
 * its own insert and update; the defaults here write nothing. Guarded writes go through
 * GuardarEntero or EliminarEntero together with a memory of the state flags and key taken before
 * the write. Existe and Consultar show their errors instead of throwing, while RunRead lets them
 * reach the caller. Browsing takes just the key from DataSet, except in FindFirst, which loads the
 * record.
 */
#include "framework/TObjetoGestion.h"

#include "framework/CodigoLibre.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/StrUtils.h"

#include <cctype>
#include <climits>
#include <exception>

namespace {

void ShowError(const std::string &text) { ShowCustomMessage(text, "Error", mb::IconError); }

// The number written with at least `width` digits, zero-padded on the left.
std::string PaddedNumber(long long n, std::size_t width) {
    // The sign is not part of the width: -7 at width 3 gives "-007".
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

}  // namespace

TObjetoGestion::TObjetoGestion() = default;
TObjetoGestion::~TObjetoGestion() = default;

int TObjetoGestion::RunRead(db::Query &q, const std::vector<std::string> &sql, const SqlParams &params) {
    // Loads the first row only, though the count returned covers the whole result. With no rows
    // SetDatos is not called and the object stays as it was.
    framework::SetSql(q, sql, params);
    q.open();
    if (q.recordCount() > 0) {
        q.first();
        SetDatos(q);
    }
    int count = q.recordCount();
    q.close();
    return count;
}

int TObjetoGestion::GuardarFilaEntera(db::Statement &s, const std::vector<std::string> &sql,
                                      const SqlParams &params) {
    // Memoria() is evaluated before the other overload starts, so it holds the state from before
    // the write.
    return GuardarFilaEntera(s, sql, params, Memoria());
}

int TObjetoGestion::GuardarFilaEntera(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &params,
                                      const framework::TRecuerdo &memoria) {
    return framework::GuardarEntero(s, NombreRegistro(), memoria, [&] { return framework::Ejecutar(s, sql, params); });
}

int TObjetoGestion::EliminarFilaEntera(db::Statement &s, const std::vector<std::string> &sql,
                                       const SqlParams &params) {
    return framework::EliminarEntero(s, NombreRegistro(), Memoria(),
                                     [&] { return framework::Ejecutar(s, sql, params); });
}

int TObjetoGestion::EliminarFilaEntera(db::Statement &s) {
    return framework::EliminarEntero(s, NombreRegistro(), Memoria(), [&] { return EliminarFila(s); });
}

db::Value TObjetoGestion::KeyParam() const {
    db::Value key = GetKeyValue();
    // A null key is bound as an empty text, because in SQL a comparison with NULL is never true.
    return key.isNull() ? db::Value(std::string()) : key;
}

// ---- Browse navigation -------------------------------------------------

void TObjetoGestion::GotoKey() {
    // Brings the data set back to this object's key, so that Next and Prior step from the object's
    // own record and not from wherever the data set was left.
    if (DataSet && !DataSet->isEmpty()) DataSet->locate(CamposClave, {GetKeyValue()});
}

bool TObjetoGestion::FindFirst() {
    if (!DataSet || DataSet->isEmpty()) return false;
    DataSet->first();
    // Loads the record's fields from the data set, where First passes on only the key.
    SetDatos(*DataSet);
    return true;
}

// The key of the data set's current record, as text (an empty data set has none).
void TObjetoGestion::TakeKeyFromDataSet() {
    // The key travels as text even when the column is numeric; the class's SetKeyValue converts
    // it, as TSerie does with toInt.
    SetKeyValue(db::Value(DataSet->isEmpty() ? std::string() : DataSet->field(CamposClave).asString()));
}

bool TObjetoGestion::Next() {
    // True means only that there is a data set: an empty one, or one already at its end, gives
    // true as well. The same holds for Prior.
    if (!DataSet) return false;
    GotoKey();
    DataSet->next();
    TakeKeyFromDataSet();
    return true;
}

bool TObjetoGestion::Prior() {
    if (!DataSet) return false;
    GotoKey();
    DataSet->prior();
    TakeKeyFromDataSet();
    return true;
}

bool TObjetoGestion::First() {
    // Unlike in Next and Prior, an empty data set gives false here and leaves the key alone.
    if (!DataSet || DataSet->isEmpty()) return false;
    DataSet->first();
    TakeKeyFromDataSet();
    return true;
}

bool TObjetoGestion::Last() {
    if (!DataSet || DataSet->isEmpty()) return false;
    DataSet->last();
    TakeKeyFromDataSet();
    return true;
}

// ---- Generic reads and writes ------------------------------------------
// The key travels as a bound parameter; table and column names come from the
// class's own metadata only.

bool TObjetoGestion::Existe(db::Query &q) {
    bool found = false;
    try {
        framework::SetSql(q, {"SELECT " + CamposClave + " FROM " + NombreTabla + " WHERE " + CamposClave + "=:CODIGO"},
                          {{"CODIGO", KeyParam()}});
        q.open();
        found = q.recordCount() > 0;
        if (found) {
            q.first();
            SetKeyValue(q.field(CamposClave).value());  // the key exactly as stored
        }
        q.close();
    } catch (const std::exception &) {
        // The error is shown, not thrown. The result is then false, unless the failure came after
        // a row had been counted.
        ShowError(Format("Existe - %s\n\n", NombreObjeto));
    }
    return found;
}

int TObjetoGestion::Consultar(db::Query &q) {
    int count = 0;
    try {
        framework::SetSql(q, {"SELECT * FROM " + NombreTabla + " WHERE " + CamposClave + "=:CODIGO"},
                          {{"CODIGO", KeyParam()}});
        q.open();
        if (q.recordCount() > 0) {
            q.first();
            SetDatos(q);
            // The flags are reset only after a row was loaded; when none matches, fields and flags
            // stay as they were and the result is 0.
            SetNuevo(false);
            SetModificado(false);
        }
        count = q.recordCount();
        q.close();
    } catch (const std::exception &) {
        ShowError(Format("Consulta - %s\n\n", NombreObjeto));
    }
    return count;
}

// Gives 0 both when no row matched and when the deletion was refused. EliminarFilas keeps the two
// apart: 0 rows against nullopt.
int TObjetoGestion::Eliminar(db::Statement &s) { return EliminarFilas(s).value_or(0); }

std::optional<int> TObjetoGestion::EliminarFilas(db::Statement &s) {
    try {
        // Inside a savepoint: what a trigger of the row wrote goes with a refusal too.
        const int rows = EliminarFilaEntera(s);
        // Reached only when nothing was thrown, so a refused deletion never gets here; a deletion
        // that matched 0 rows does, and resets the flags too.
        SetNuevo(false);
        SetModificado(false);
        SetCargado(false);
        return rows;
    } catch (const db::Error &e) {
        // Only database errors are shown and turned into nullopt; other exceptions reach the
        // caller.
        ShowError(e.what());
        return std::nullopt;
    }
}

int TObjetoGestion::EliminarFila(db::Statement &s) {
    return framework::Ejecutar(s, {"DELETE FROM " + NombreTabla + " WHERE " + CamposClave + "=:CODIGO"},
                               {{"CODIGO", KeyParam()}});
}

// Defaults for a class that does not write its own row: 0 rows, the statement untouched.
int TObjetoGestion::Insertar(db::Statement &) { return 0; }
int TObjetoGestion::Actualizar(db::Statement &) { return 0; }
db::Value TObjetoGestion::GetKeyValue() const { return {}; }
void TObjetoGestion::SetKeyValue(const db::Value &) {}
std::string TObjetoGestion::GetDescripcion() const { return {}; }
std::string TObjetoGestion::GetDescripcionAux() const { return {}; }

std::string TObjetoGestion::NombreRegistro() const {
    // Builds the name that refusals show, leaving out the parts that are empty: an object "Serie"
    // with key 3 and description "General" gives "Serie 3 «General»".
    std::string out = NombreObjeto.empty() ? NombreTabla : NombreObjeto;
    const db::Value key = GetKeyValue();
    if (!key.isNull() && !key.toString().empty()) out += " " + key.toString();
    const std::string descripcion = GetDescripcion();
    if (!descripcion.empty()) out += " «" + descripcion + "»";
    return out;
}

// ---- What a refused save puts back ------------------------------------

framework::TRecuerdo TObjetoGestion::Memoria() {
    framework::TRecuerdo r;
    Recordar(r);
    return r;
}

void TObjetoGestion::Recordar(framework::TRecuerdo &r) {
    // The step added below captures `this` and a copy of the present key, so the object must
    // outlive the memory, and the call must come before the key is changed.
    r.Copia(Nuevo, Modificado, Cargado);
    // Through the key's own operations, and only when the save changed it: a
    // class whose key is several members writes them back its own way.
    r.Y([this, clave = GetKeyValue()] {
        if (!(GetKeyValue() == clave)) SetKeyValue(clave);
    });
}

// ---- Next free code ----------------------------------------------------

db::Value TObjetoGestion::GetPrimerCodigoLibre(db::Query &q) {
    // A key of several columns, joined by ';', has no single next code: the answer is null.
    if (CamposClave.find(';') != std::string::npos) return {};

    std::string K = CamposClave, T = NombreTabla;
    if (T == "MENU" || T == "PACK" || T == "BONO") {  // menus, packs and vouchers share the article codes
        T = "ARTICULO";
        K = "ARTICULO_";
    }

    if (ClaveNumerica) {
        // No further than the key column can store (a SMALLINT ends at
        // 32767): with every number up to there taken, none is free.
        const int tope = framework::TopeColumna(q, UpperCase(T), UpperCase(K));
        framework::SetSql(q, {"SELECT " + K + " FROM " + T + " WHERE " + K + " > 0 ORDER BY 1 ASC;"});
        q.open();
        const db::Value codigo = framework::CodigoLibre(q, tope);
        q.close();
        return codigo;
    }

    // A code longer than the object allows, or than the key column holds,
    // cannot be stored: past it none is free.
    std::size_t longitudMaxima = LongitudCodigo;
    if (const std::optional<int> columna = framework::LongitudColumna(q, UpperCase(T), UpperCase(K)))
        if (longitudMaxima == 0 || static_cast<std::size_t>(*columna) < longitudMaxima) longitudMaxima = *columna;
    const auto cabe = [longitudMaxima](const std::string &candidato) {
        return longitudMaxima == 0 || Utf8Length(candidato) <= longitudMaxima;
    };

    // The current key is the model for the new one: its prefix, number of digits and value decide
    // which codes are looked at.
    std::string base = Trim(GetKeyValue().toString());
    std::string result;
    bool found = false;
    int tries = 0;
    // Only the prefix branch comes round again, after finding its candidate taken, and at most
    // four times; then the result stays empty. The numeric branch always ends in its first pass.
    while (!found && tries < 4) {
        q.close();
        q.sql().clear();
        bool hasX = base.find_first_of("xX") != std::string::npos;
        // A code containing x is kept out because StrToIntDef could read it as hexadecimal. Digits
        // too large for 32 bits fail that reading as well and go to the prefix branch with an
        // empty prefix.
        bool numeric = base.empty() || (!hasX && StrToIntDef(base, -1) != -1);

        if (!numeric) {
            std::size_t digitsFrom = base.size();
            while (digitsFrom > 0 && std::isdigit(static_cast<unsigned char>(base[digitsFrom - 1]))) --digitsFrom;
            // Splits off the trailing digits: "AB007" gives prefix "AB" and width 3, while "AB"
            // alone gives width 0.
            std::string prefix = base.substr(0, digitsFrom);
            std::size_t width = base.size() - prefix.size();  // ASCII digits: bytes are characters
            // Lengths in characters, as the database counts them (Ñ and accents are two bytes).
            const std::size_t prefixLength = Utf8Length(prefix);
            // Such a prefix leaves no room for a digit. An empty base counts as numeric, so the
            // loop still ends although `tries` is not raised.
            if (prefixLength >= LongitudCodigo) {
                base.clear();  // the next pass takes the lowest free number
                continue;
            }
            // Reads the codes with this prefix, this total length and only digits after the
            // prefix. Equal length is what makes text order agree with numeric order, which the
            // walk below relies on.
            framework::SetSql(q,
                              {Format("SELECT TRIM(%s) AS %s FROM %s WHERE TRIM(%s) LIKE :CODPREFIXLIKE AND "
                                      "STRLEN(TRIM(%s))=:LENCOD AND SUBSTR(TRIM(%s),:START,:COUNT) SIMILAR TO "
                                      "'[0-9]*' AND TRIM(%s)>:CODPREFIX ORDER BY 1 ASC",
                                      K, K, T, K, K, K, K)},
                              {{"LENCOD", static_cast<int>(prefixLength + width)},
                               {"CODPREFIXLIKE", prefix + "%"},
                               {"CODPREFIX", prefix},
                               {"START", static_cast<int>(prefixLength + 1)},
                               {"COUNT", static_cast<int>(width)}});
            q.open();
            long long counter = 1;
            std::string candidate = prefix + PaddedNumber(counter, width);
            if (!q.isEmpty()) {
                q.first();
                // Codes and counter advance together until they differ: AB001, AB002, AB004 stop
                // at AB003. Counting starts at 1, not at the current code, so earlier gaps are
                // filled.
                while (q.field(K).asString() == candidate && !q.eof()) {
                    candidate = prefix + PaddedNumber(++counter, width);
                    q.next();
                }
            }
            // The number can outgrow its width: after AB999 comes AB1000, one character longer.
            if (!cabe(candidate)) {
                q.close();
                return {};
            }
            // The walk saw only codes of one length, so the candidate is looked up by itself. If
            // AB1000 is taken, it becomes the model for the next pass, with width 4.
            framework::SetSql(q, {"SELECT " + K + " FROM " + T, "WHERE " + K + "=:CODIGO"}, {{"CODIGO", candidate}});
            q.open();
            if (q.isEmpty()) {
                result = candidate;
                found = true;
            } else {
                base = candidate;
                ++tries;
            }
            q.close();
            continue;
        }

        std::string number = base.empty() ? "0" : base;
        // The ORDER BY clauses below name these columns by position: 1 the value, 2 the trimmed
        // code, 3 its length. Moving one changes the order the walk depends on.
        std::vector<std::string> sql = {"SELECT CAST(" + K + " AS DOUBLE PRECISION) AS CODNUM, TRIM(" + K + ") AS " + K +
                                            ", STRLEN(TRIM(" + K + "))",
                                        "FROM " + T};
        SqlParams params;
        std::string L = std::to_string(LongitudCodigo);
        // A leading zero fixes the length: from "007", only three-digit codes above it are read,
        // and the first candidate is "008".
        if (number.size() > 1 && number[0] == '0') {
            sql.push_back("WHERE TRIM(" + K + ") SIMILAR TO '[0-9]*' AND STRLEN(TRIM(" + K + "))=:LENCOD AND TRIM(" +
                          K + ")>:CODIGO");
            sql.push_back("ORDER BY 1 ASC");
            params = {{"LENCOD", static_cast<int>(base.size())}, {"CODIGO", base}};
        } else if (number == "0") {
            // With no number to start from, the lowest free one is sought from 1. Codes with a
            // leading zero are left out, since "001" would never equal the candidate "1".
            sql.push_back("WHERE TRIM(" + K + ") <> '' AND SUBSTRING(TRIM(" + K + ") FROM 1 FOR 1)<>'0' AND TRIM(" + K +
                          ") SIMILAR TO '[0-9]*' AND STRLEN(TRIM(" + K + "))<=:LENCOD AND CAST(" + K + " AS DECIMAL(" +
                          L + ",0))>:CODIGO");
            sql.push_back("ORDER BY 1 ASC, 2 ASC");
            params = {{"LENCOD", static_cast<int>(LongitudCodigo)}, {"CODIGO", 0.0}};
        } else {
            // The comparison is by value and not by text, so from 12 the code 9 is left out
            // although "9" sorts after "12".
            sql.push_back("WHERE TRIM(" + K + ")<>'' AND TRIM(" + K + ") SIMILAR TO '[0-9]*' AND STRLEN(TRIM(" + K +
                          "))<=:LENCOD AND CAST(" + K + " AS DECIMAL(" + L + ",0))>:CODIGO");
            sql.push_back("ORDER BY 3 ASC, 1 ASC");  // shorter codes first, then by value
            params = {{"LENCOD", static_cast<int>(LongitudCodigo)},
                      {"CODIGO", static_cast<double>(StrToIntDef(number, 0))}};
        }
        framework::SetSql(q, sql, params);
        q.open();
        long long start = StrToIntDef(number, 0);
        long long counter = 1;
        // Starts one past the base and keeps at least its number of digits: "007" gives "008", "9"
        // gives "10".
        std::string candidate = PaddedNumber(start + counter, number.size());
        bool taken = false;
        if (q.isEmpty()) {
            result = candidate;
            taken = true;
        } else {
            q.first();
            while (!q.eof()) {
                // The first row that differs from the expected code marks a gap: from 12, with 13,
                // 14 and 16 in use, 15 is free.
                if (q.field(K).asString() != candidate) {
                    result = candidate;
                    taken = true;
                    break;
                }
                candidate = PaddedNumber(start + ++counter, number.size());
                q.next();
            }
            // With no gap among the rows, the candidate is already one past the last code read:
            // from 12, with 13 and 14 in use, it is 15.
            if (!taken && q.field(K).asString() != candidate) result = candidate;
        }
        found = true;
        q.close();
    }
    // A code that is too long gives null and is not cut: with a limit of 3, the candidate after
    // 999 is 1000 and none is offered.
    if (!cabe(result)) return {};
    return db::Value(result);
}
