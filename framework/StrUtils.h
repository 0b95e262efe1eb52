#pragma once
// Number, text and date helpers shared by the business objects and the touch
// screens. Text is UTF-8; lengths count characters, not bytes. Functions named
// after the Delphi run-time library behave as those do.
#include "db/DateTime.h"
#include "framework/FormatSettings.h"

#include <fmt/printf.h>

#include <functional>
#include <string>

// printf-style formatting as the suite's texts are written: %s (std::string or
// text), %d / %i, %0.4d (at least 4 digits), %.2f (C decimal point).
template <class... Args>
std::string Format(const std::string &pattern, const Args &...args) {
    return fmt::sprintf(pattern, args...);
}

// ---- Text ---------------------------------------------------------------
std::string Trim(const std::string &s);  // drops characters of code 32 or less at both ends
std::string TrimLeft(const std::string &s);
std::string TrimRight(const std::string &s);
std::string UpperCase(const std::string &s);  // every letter, accented ones included
std::string LowerCase(const std::string &s);
bool SameText(const std::string &a, const std::string &b);  // equal without regard to case
std::size_t Utf8Length(const std::string &s);               // characters
// The first `characters` characters (the whole text when it is shorter).
std::string Utf8Left(const std::string &s, std::size_t characters);
void AppendUtf8(std::string &out, char32_t codePoint);

// ---- Integers -------------------------------------------------------------
// Optional blanks, then an optional sign, then decimal digits, or hexadecimal
// digits after "$", "x" or "0x"; the whole text must be read and fit in 32 bits.
bool TryStrToInt(const std::string &s, int &value);
int StrToIntDef(const std::string &s, int def);
std::string IntToStr(long long value);

// ---- The suite's helpers --------------------------------------------------
// Half away from zero at that many decimals (negative: tens, hundreds…);
// a negative value that rounds to zero gives negative zero.
double RoundDecimals(double value, int decimals);
// Drops the leading run of c, and the blanks and control characters after each one.
std::string StripLeadingChar(const std::string &text, char c);
std::string RemoveChar(const std::string &text, char c);
std::string RemoveSpaces(const std::string &text);  // trimmed, without any blank inside
// Without blanks and leading zeros, then padded with zeros to the length (never cut).
std::string NormaliseCode(const std::string &code, int length);
std::string PadZeros(const std::string &text, int length);
std::string Capitalize(const std::string &text);  // "pLATO" -> "Plato"; "" stays ""
// Whether a yes/no column holds yes: an upper-case "S", as the engine
// compares it ('S' = 'S ': blanks after it are not compared). Anything else
// is no: a lower-case 's', 'N', a blank before it, "" and NULL (read as "").
// The one reading of every S/N flag of the suite's tables, in memory and in
// SQL (SqlMarcaSi) alike, so that every reader of a column gives the same
// answer; what is written back is left to the row's memory, and a flag the
// user changed is written 'S' or 'N'.
bool MarcaSi(const std::string &marca);
bool MarcaSi(char marca);
// The same inside a statement: the SQL condition that the column holds yes.
// It is never NULL (a NULL column is no), so "NOT " + SqlMarcaSi(c) is the
// condition that it holds no, NULL included.
std::string SqlMarcaSi(const std::string &columna);
// "#,##0.00;-#,##0.00" for (2, true), "#,##0.###;-#,##0.###" for (3, false);
// a negative count means 2. For FormatFloat.
std::string NumberFormatMask(int decimals, bool fixed);
// Decimal text with "," or "." as separator; 0.0 when neither reads.
double StrToFloatAnySep(const std::string &text);
// ISO 8601 ("2024-03-05", "2024-03-05T10:20:30.5", with "Z" or "+01:00"/"-05:00")
// to local time. A four-digit offset without colon ("+0100") is read too.
// Throws std::runtime_error: "No se puede convertir Offset inexistente.",
// "No se puede convertir Offset incorrecto." or the reader's own message.
db::DateTime ISO8601ToDateTime(const std::string &text);
bool TryISO8601ToDateTime(const std::string &text, db::DateTime &value);  // the reader alone
// Discards the mouse input waiting for the GUI thread: the touch kit installs
// the handler that does it; without one nothing is waiting.
void FlushMouseMessages();
void SetFlushMouseMessagesHandler(std::function<void()> handler);
