/*
 * Converts a Value, a variant over the database's column types, to the C++ type a caller asks for.
 * Each conversion switches on the stored type. Null gives the target's empty or zero value, while
 * text that cannot be read as a number or date throws Error, as does a blob asked for as either.
 * Text goes through the parsers at the top, which demand that the whole text be used; integers
 * narrow through toInt64() and its rounding.
 */
#include "db/Value.h"

#include "db/Error.h"
#include "db/SqlScan.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace db {

namespace {

using detail::trim;

[[noreturn]] void badText(const std::string &s, const char *what)
{
    throw Error(fmt::format("No se puede convertir '{}' a {}", s, what));
}

bool parseInt64(const std::string &t, std::int64_t &out)
{
    const char *b = t.data(), *e = t.data() + t.size();
    // from_chars() does not accept a leading plus sign, so it is stepped over here.
    if (b != e && *b == '+')
        ++b;
    auto [ptr, ec] = std::from_chars(b, e, out);
    // Without the test on ptr, "12a" would pass as 12.
    return ec == std::errc() && ptr == e && b != e;
}

bool parseDouble(const std::string &t, double &out)
{
    const char *b = t.data(), *e = t.data() + t.size();
    if (b != e && *b == '+')
        ++b;
    // Only a point works as the decimal mark, whatever the locale: "1.5" and "1e3" are read, "1,5"
    // is refused.
    auto [ptr, ec] = std::from_chars(b, e, out, std::chars_format::general);
    return ec == std::errc() && ptr == e && b != e;
}

// Text to a number as a variant does: an integer stays exact, anything else goes through double.
double textToDouble(const std::string &s)
{
    const std::string t = trim(s);
    double d = 0;
    // Blank text fails too and throws, unlike Null, which converts to 0.
    if (!parseDouble(t, d))
        badText(s, "número");
    return d;
}

std::int64_t roundToInt64(double d)
{
    // Checked before the cast, which is undefined out of range. The upper bound is 2^63 itself and
    // excluded, because the largest int64 has no exact double; -2^63 does fit and is allowed.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        throw Error(fmt::format("Valor fuera de rango: {}", d));
    // With the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<std::int64_t>(std::nearbyint(d));  // banker's rounding, as a variant does
}

// Reads digits from pos on and leaves pos after them; digits is the most to take, 0 meaning no
// limit. False when there is not one digit.
bool parseFixed(const std::string &s, std::size_t &pos, int digits, int &out)
{
    out = 0;
    int n = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && (digits == 0 || n < digits)) {
        out = out * 10 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    return n > 0;
}

// Accepts "yyyy-mm-dd[ |T]hh:mm[:ss[.zzz]]", "dd/mm/yyyy[ hh:mm[:ss]]" and "hh:mm[:ss]".
bool parseDateTime(const std::string &text, DateTime &out)
{
    const std::string s = trim(text);
    DateParts p;
    std::size_t pos = 0;
    int a = 0, b = 0, c = 0;
    bool haveDate = false;
    // The character after the first number decides: in "10:30" it is a colon, so the 10 is dropped
    // and the text is read again as a time.
    if (parseFixed(s, pos, 0, a) && pos < s.size() && (s[pos] == '-' || s[pos] == '/' || s[pos] == '.')) {
        const char sep = s[pos++];
        if (!parseFixed(s, pos, 0, b) || pos >= s.size() || s[pos] != sep)
            return false;
        ++pos;
        if (!parseFixed(s, pos, 0, c))
            return false;
        if (sep == '-') {
            p.year = a;
            p.month = b;
            p.day = c;
        } else {
            p.day = a;
            p.month = b;
            // A year below 100 falls in the 2000s, so 05/03/24 is 5 March 2024. The form with
            // dashes has no such rule.
            p.year = c < 100 ? 2000 + c : c;
        }
        haveDate = true;
        if (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T'))
            ++pos;
    } else {
        pos = 0;  // no date: a time of day alone
        p = DateParts{};
    }
    if (pos < s.size()) {
        if (!parseFixed(s, pos, 2, p.hour) || pos >= s.size() || s[pos] != ':')
            return false;
        ++pos;
        if (!parseFixed(s, pos, 2, p.minute))
            return false;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!parseFixed(s, pos, 2, p.second))
                return false;
            if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
                ++pos;
                const std::size_t start = pos;
                int frac = 0;
                if (!parseFixed(s, pos, 0, frac))
                    return false;
                std::string digits = s.substr(start, pos - start);
                // Pads or cuts to three digits, because the fraction is decimal: ".5" becomes
                // "500", 500 ms, and ".1234" becomes "123".
                digits.resize(3, '0');
                p.msec = std::stoi(digits.substr(0, 3));
            }
        }
        if (pos != s.size())
            return false;
    } else if (!haveDate) {
        return false;
    }
    if (haveDate && !DateTime::isValidDate(p.year, p.month, p.day))
        return false;
    // Lower bounds need no test, since parseFixed() reads no sign.
    if (p.hour > 23 || p.minute > 59 || p.second > 59)
        return false;
    // The only write to out, so a refused text leaves it untouched.
    out = DateTime::fromParts(p);
    return true;
}

}  // namespace

std::int32_t Value::toInt() const
{
    const std::int64_t v = toInt64();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw Error(fmt::format("Valor fuera de rango para un entero: {}", v));
    return static_cast<std::int32_t>(v);
}

std::int64_t Value::toInt64() const
{
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Int:
        return std::get<std::int32_t>(v_);
    case Type::Int64:
        return std::get<std::int64_t>(v_);
    case Type::Double:
        return roundToInt64(std::get<double>(v_));
    case Type::Text: {
        const std::string t = trim(std::get<std::string>(v_));
        std::int64_t i = 0;
        // Tried first to keep large integers exact: 9007199254740993 would lose its last unit in a
        // double. Text such as "12.7" falls through and rounds to 13.
        if (parseInt64(t, i))
            return i;
        return roundToInt64(textToDouble(t));
    }
    case Type::DateTime:
        // Rounds rather than truncates: 45000.75 days gives 45001.
        return roundToInt64(std::get<DateTime>(v_).days());
    case Type::Blob:
        break;
    }
    throw Error("No se puede convertir un blob a entero");
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Null:
        return 0.0;
    case Type::Int:
        return std::get<std::int32_t>(v_);
    case Type::Int64:
        return static_cast<double>(std::get<std::int64_t>(v_));
    case Type::Double:
        return std::get<double>(v_);
    case Type::Text:
        return textToDouble(std::get<std::string>(v_));
    case Type::DateTime:
        return std::get<DateTime>(v_).days();
    case Type::Blob:
        break;
    }
    throw Error("No se puede convertir un blob a número");
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Null:
        return false;
    case Type::Int:
        return std::get<std::int32_t>(v_) != 0;
    case Type::Int64:
        return std::get<std::int64_t>(v_) != 0;
    case Type::Double:
        return std::get<double>(v_) != 0.0;
    case Type::Text:
        // Text is not read as a number here, so "1" is false.
        return TextoSi(std::get<std::string>(v_));
    case Type::DateTime:
        return std::get<DateTime>(v_).days() != 0.0;
    case Type::Blob:
        // A blob has a truth value, though the numeric conversions refuse it.
        return !std::get<Bytes>(v_).empty();
    }
    return false;
}

std::string Value::toString() const
{
    switch (type()) {
    case Type::Null:
        return {};
    case Type::Int:
        return std::to_string(std::get<std::int32_t>(v_));
    case Type::Int64:
        return std::to_string(std::get<std::int64_t>(v_));
    case Type::Double: {
        char buf[64];
        // Gives the shortest text that reads back as the same double, with a point in any locale,
        // so parseDouble() can take it again.
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v_));
        return ec == std::errc() ? std::string(buf, ptr) : std::string();
    }
    case Type::Text:
        return std::get<std::string>(v_);
    case Type::DateTime:
        return std::get<DateTime>(v_).toIso();
    case Type::Blob: {
        const Bytes &b = std::get<Bytes>(v_);
        return std::string(b.begin(), b.end());
    }
    }
    return {};
}

DateTime Value::toDateTime() const
{
    switch (type()) {
    case Type::Null:
        return DateTime();
    case Type::Int:
    case Type::Int64:
    case Type::Double:
        return DateTime(toDouble());
    case Type::Text: {
        DateTime d;
        // A day count held as text is not accepted: "45000" throws, while the integer 45000
        // converts.
        if (!parseDateTime(std::get<std::string>(v_), d))
            badText(std::get<std::string>(v_), "fecha");
        return d;
    }
    case Type::DateTime:
        return std::get<DateTime>(v_);
    case Type::Blob:
        break;
    }
    throw Error("No se puede convertir un blob a fecha");
}

Bytes Value::toBytes() const
{
    if (type() == Type::Blob)
        return std::get<Bytes>(v_);
    if (isNull())
        return {};
    // Other types give the bytes of their text, not their binary form: the integer 12 becomes the
    // two characters 1 and 2.
    const std::string s = toString();
    return Bytes(s.begin(), s.end());
}

bool TextoSi(const std::string &texto)
{
    // True just for a capital S with nothing but spaces after it: "S" and "S  " pass, while "SI",
    // "s" and " S" do not. Empty text gives npos, so the first test already fails.
    return texto.find_last_not_of(' ') == 0 && texto[0] == 'S';
}

}  // namespace db
