/*
 * Reads and writes text by code point and builds the trimming, case, number, code and date helpers
 * around that. Decode and AppendUtf8 are the two halves of a case change: MapText decodes a
 * character, maps it and appends it, while the length and cutting helpers only decode.
 * NormaliseCode chains RemoveSpaces, StripLeadingChar and PadZeros. ISO8601ToDateTime tries
 * TryISO8601ToDateTime first and rewrites the offset only when that fails. Two values last for the
 * whole run: the locale facet and the mouse handler.
 */
#include "framework/StrUtils.h"

#include "db/Value.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <locale>
#include <stdexcept>

// ---- UTF-8 ----------------------------------------------------------------
namespace {

// Decodes one character at s[i], advancing i; an invalid byte reads as itself.
char32_t Decode(const std::string &s, std::size_t &i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // The lead byte tells how many bytes follow: 0xC3 gives 1, 0xE2 gives 2, 0xF0 gives 3. ASCII
    // and stray continuation bytes give 0.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC0 && c < 0xE0 ? 1 : 0;
    // A sequence cut off by the end of the text is read as a single byte. Each path advances i,
    // which is what ends the callers' loops.
    if (extra == 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return c;
    }
    // Keeps the lead byte's own bits: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. Ñ
    // is C3 91: 3 from the lead, then 3 << 6 | 0x11 = 0xD1.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        // A byte without the 10xxxxxx pattern breaks the sequence. Only the lead byte is consumed,
        // so the next call starts at the byte after it.
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

// Uses the shortest form for the range: one byte below 0x80, two below 0x800, three below 0x10000,
// else four. A lone byte 0xF1 that Decode returned as itself is written here as the two bytes C3
// B1.
void AppendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// Case mapping by Unicode rules (C.UTF-8), ASCII when that locale is missing.
const std::ctype<wchar_t> *UnicodeCType() {
    // The locale is built once, at the first character outside ASCII, and a failure is kept as
    // null instead of being tried again. The locale is static as well because the facet belongs to
    // it and must not outlive it.
    static const std::ctype<wchar_t> *facet = []() -> const std::ctype<wchar_t> * {
        try {
            static const std::locale utf8("C.UTF-8");
            return &std::use_facet<std::ctype<wchar_t>>(utf8);
        } catch (const std::exception &) {
            return nullptr;
        }
    }();
    return facet;
}

char32_t MapCase(char32_t cp, bool upper) {
    // ASCII never needs the locale, so plain letters change case even where it is missing; other
    // characters then stay as they are.
    if (cp < 0x80) {
        if (upper && cp >= 'a' && cp <= 'z') return cp - 32;
        if (!upper && cp >= 'A' && cp <= 'Z') return cp + 32;
        return cp;
    }
    const std::ctype<wchar_t> *f = UnicodeCType();
    if (!f) return cp;
    wchar_t w = static_cast<wchar_t>(cp);
    return static_cast<char32_t>(upper ? f->toupper(w) : f->tolower(w));
}

std::string MapText(const std::string &s, bool upper) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) AppendUtf8(out, MapCase(Decode(s, i), upper));
    return out;
}

// Without the cast, where char is signed, bytes from 0x80 up would be negative and count as blank,
// and trimming would eat accented letters.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// ---- Text -----------------------------------------------------------------

std::string TrimLeft(const std::string &s) {
    std::size_t b = 0;
    while (b < s.size() && Blank(s[b])) ++b;
    return s.substr(b);
}

std::string TrimRight(const std::string &s) {
    std::size_t e = s.size();
    while (e > 0 && Blank(s[e - 1])) --e;
    return s.substr(0, e);
}

std::string Trim(const std::string &s) { return TrimRight(TrimLeft(s)); }
std::string UpperCase(const std::string &s) { return MapText(s, true); }
std::string LowerCase(const std::string &s) { return MapText(s, false); }
bool SameText(const std::string &a, const std::string &b) { return LowerCase(a) == LowerCase(b); }

std::size_t Utf8Length(const std::string &s) {
    std::size_t n = 0;
    // Decode moves i and the loop header counts: "Ñu" takes three bytes and gives 2.
    for (std::size_t i = 0; i < s.size(); ++n) Decode(s, i);
    return n;
}

std::string Utf8Left(const std::string &s, std::size_t characters) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < characters && i < s.size(); ++n) Decode(s, i);
    // Decode leaves i between characters, so the cut never splits a sequence that is whole.
    return s.substr(0, i);
}

// ---- Integers ---------------------------------------------------------------

bool TryStrToInt(const std::string &s, int &value) {
    // `value` is written only on success; after a false return it still holds what the caller had
    // there.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
        if (d < 0) return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Tested at each digit, so v cannot overflow its 64 bits however long the text is.
        if (v > 0xFFFFFFFFull) return false;
    }
    if (base == 10) {
        // The negative side reaches one further: -2147483648 is read, 2147483648 is refused.
        if (v > (negative ? 2147483648ull : 2147483647ull)) return false;
        long long r = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
        value = static_cast<int>(r);
    } else {
        // Hexadecimal fills the 32 bits: $FFFFFFFF is -1.
        std::uint32_t bits = static_cast<std::uint32_t>(v);
        // Two's complement negation within 32 bits: "-$1" gives the bits 0xFFFFFFFF, which is -1.
        if (negative) bits = ~bits + 1;
        value = static_cast<int>(bits);
    }
    return true;
}

int StrToIntDef(const std::string &s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

std::string IntToStr(long long value) { return std::to_string(value); }

// ---- The suite's helpers ------------------------------------------------------

double RoundDecimals(double value, int decimals) {
    double factor = std::pow(10.0, decimals);
    bool negative = value < 0.0;
    // Rounding the magnitude sends halves away from zero: -2.5 at 0 decimals gives floor(3.0) = 3,
    // then -3. With -2 decimals the factor is 0.01, and 1250 becomes 13 / 0.01 = 1300.
    double r = std::floor(std::fabs(value) * factor + 0.5) / factor;
    return negative ? r * -1.0 : r;
}

std::string StripLeadingChar(const std::string &text, char c) {
    std::string s = text;
    while (!s.empty() && s[0] == c) {
        // Blanking the character lets TrimLeft drop it together with the blanks behind it: "0 07"
        // without '0' becomes "07", then "7".
        s[0] = ' ';
        s = TrimLeft(s);
    }
    return s;
}

std::string RemoveChar(const std::string &text, char c) {
    std::string out;
    for (char ch : text)
        if (ch != c) out += ch;
    return out;
}

// Trim also takes control characters off the ends; inside the text only the space goes, so a tab
// there stays.
std::string RemoveSpaces(const std::string &text) { return RemoveChar(Trim(text), ' '); }

std::string NormaliseCode(const std::string &code, int length) {
    // Blanks go first because a leading one would hide the zeros behind it. " 00 12" at length 5
    // passes through "0012" and "12" to "00012"; a code of zeros alone becomes empty and is filled
    // up again.
    return PadZeros(StripLeadingChar(RemoveSpaces(code), '0'), length);
}

bool MarcaSi(const std::string &marca) { return db::TextoSi(marca); }

bool MarcaSi(char marca) { return marca == 'S'; }

std::string SqlMarcaSi(const std::string &columna) { return "(COALESCE(" + columna + ", '') = 'S')"; }

std::string PadZeros(const std::string &text, int length) {
    long long missing = static_cast<long long>(length) - static_cast<long long>(Utf8Length(text));
    // The shortfall is counted in characters: "Ñ1" padded to 4 receives two zeros, although it
    // holds three bytes.
    return missing > 0 ? std::string(static_cast<std::size_t>(missing), '0') + text : text;
}

std::string Capitalize(const std::string &text) {
    std::string lower = LowerCase(text);
    if (lower.empty()) return lower;
    std::size_t i = 0;
    char32_t first = Decode(lower, i);
    std::string out;
    // Decode has left i after the first character, so an accented initial of two bytes is replaced
    // whole.
    AppendUtf8(out, MapCase(first, true));
    return out + lower.substr(i);
}

std::string NumberFormatMask(int decimals, bool fixed) {
    int n = decimals < 0 ? 2 : decimals;
    std::string d(static_cast<std::size_t>(n), fixed ? '0' : '#');
    return "#,##0." + d + ";-#,##0." + d;
}

double StrToFloatAnySep(const std::string &text) {
    double v;
    // The comma is tried first; the point gets its turn only when that reading fails.
    if (TryStrToFloat(text, v, ',')) return v;
    if (TryStrToFloat(text, v, '.')) return v;
    return 0.0;
}

// ---- ISO 8601 -----------------------------------------------------------------

namespace {

// A cursor over the text. A read that fails leaves i where it was, so the caller can try another
// form from the same place. It keeps a reference: the text must outlive it.
struct Reader {
    const std::string &s;
    std::size_t i = 0;
    bool digits(int n, int &out) {
        if (i + static_cast<std::size_t>(n) > s.size()) return false;
        out = 0;
        for (int k = 0; k < n; ++k) {
            char c = s[i + static_cast<std::size_t>(k)];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        i += static_cast<std::size_t>(n);
        return true;
    }
    bool accept(char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool atEnd() const { return i == s.size(); }
};

}  // namespace

bool TryISO8601ToDateTime(const std::string &text, db::DateTime &value) {
    Reader r{text};
    db::DateParts p;
    if (!r.digits(4, p.year) || !r.accept('-') || !r.digits(2, p.month) || !r.accept('-') || !r.digits(2, p.day))
        return false;
    if (!db::DateTime::isValidDate(p.year, p.month, p.day)) return false;
    bool zoned = false;
    int offsetMinutes = 0;
    if (r.accept('T')) {
        if (!r.digits(2, p.hour) || !r.accept(':') || !r.digits(2, p.minute)) return false;
        if (r.accept(':')) {
            if (!r.digits(2, p.second)) return false;
            if (r.accept('.') || r.accept(',')) {
                // The first digit counts hundreds of milliseconds: ".5" gives 500 and ".1239"
                // gives 100 + 20 + 3 = 123. From the fourth digit the scale is 0, so further
                // digits are read but add nothing.
                int scale = 100, ms = 0, n = 0;
                while (r.i < text.size() && text[r.i] >= '0' && text[r.i] <= '9') {
                    ms += (text[r.i] - '0') * scale;
                    scale /= 10;
                    ++r.i;
                    ++n;
                }
                if (n == 0) return false;
                p.msec = ms;
            }
        }
        if (p.hour > 23 || p.minute > 59 || p.second > 59) return false;
        if (r.accept('Z')) {
            zoned = true;
        } else if (r.i < text.size() && (text[r.i] == '+' || text[r.i] == '-')) {
            int sign = text[r.i++] == '-' ? -1 : 1;
            int h, m;
            if (!r.digits(2, h) || !r.accept(':') || !r.digits(2, m) || h > 23 || m > 59) return false;
            zoned = true;
            offsetMinutes = sign * (h * 60 + m);
        }
    }
    if (!r.atEnd()) return false;
    // A text without a zone is taken as local time already and kept as written.
    if (!zoned) {
        value = db::DateTime::fromParts(p);
        return true;
    }
    // From the given zone to local time.
    std::tm utc{};
    utc.tm_year = p.year - 1900;
    utc.tm_mon = p.month - 1;
    utc.tm_mday = p.day;
    utc.tm_hour = p.hour;
    utc.tm_min = p.minute;
    utc.tm_sec = p.second;
    // The offset says how far the zone is ahead of UTC, so it is subtracted: 10:20+01:00 is 09:20
    // UTC. timegm reads the fields as UTC and localtime_r turns the result into local time; the
    // milliseconds, which std::tm cannot hold, are passed on from p.
    std::time_t t = timegm(&utc) - static_cast<std::time_t>(offsetMinutes) * 60;
    std::tm local{};
    if (!localtime_r(&t, &local)) return false;
    value = db::DateTime::fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                    local.tm_sec, p.msec);
    return true;
}

db::DateTime ISO8601ToDateTime(const std::string &text) {
    db::DateTime value;
    if (TryISO8601ToDateTime(text, value)) return value;
    std::size_t plus = text.find('+');
    // A text without '+' ends here, whatever made the first reading fail.
    if (plus == std::string::npos) throw std::runtime_error("No se puede convertir Offset inexistente.");
    std::string offset = text.substr(plus + 1);
    if (Utf8Length(offset) != 4) throw std::runtime_error("No se puede convertir Offset incorrecto.");
    // "+0100" -> "+01:00"
    std::size_t split = plus + 1;
    // Steps over the two hour characters with Decode because the length check above counted
    // characters, not bytes.
    for (int k = 0; k < 2; ++k) Decode(text, split);
    std::string rewritten = text.substr(0, split) + ":" + text.substr(split);
    if (TryISO8601ToDateTime(rewritten, value)) return value;
    throw std::runtime_error(Format("'%s' no es una fecha y hora ISO 8601 válida", rewritten));
}

// ---- Mouse input --------------------------------------------------------------

namespace {
std::function<void()> &FlushHandler() {
    // Being local to the function, the handler is constructed at first use, so it can be installed
    // during static initialisation in whatever order that runs.
    static std::function<void()> handler;
    return handler;
}
}  // namespace

void SetFlushMouseMessagesHandler(std::function<void()> handler) { FlushHandler() = std::move(handler); }

void FlushMouseMessages() {
    if (FlushHandler()) FlushHandler()();
}
