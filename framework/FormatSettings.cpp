/*
 * Writes numbers and dates as text for people and reads such text back, by the separators and date
 * order of one shared setting. A number is read by rewriting it in C syntax for strtod, and
 * written by mask by splitting the mask into sections, parsing the one the sign picks and laying
 * the decimal digits into it. Dates go out through db::DateTime and come back as runs of digits,
 * placed by the order of d, m and y in the short format. The setting is looked up during each
 * conversion, so a change counts from the next one.
 */
#include "framework/FormatSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

// Built on the first call, so code that runs during static initialisation already finds it filled.
// Callers get the object itself, and what they assign through the reference changes it for the
// whole process.
TFormatSettings &FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

// Copies the text piece by piece into s, with sep turned into '.', so "-3,5" with ',' becomes
// "-3.5". value is written only on success.
bool TryStrToFloat(const std::string &text, double &value, char sep) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    std::string s;
    std::size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) s += text[i++];
    int digits = 0;
    bool point = false;
    for (; i < e; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            s += c;
            ++digits;
        } else if (c == sep && !point) {
            s += '.';
            point = true;
        } else {
            break;
        }
    }
    // Refuses an empty text, a lone sign and a lone separator; ",5" and "5," pass, as one digit on
    // either side is enough.
    if (digits == 0) return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        s += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) s += text[i++];
        int expDigits = 0;
        for (; i < e && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) s += text[i];
        // An exponent mark needs digits after it: "1E" and "1E-" are refused.
        if (expDigits == 0) return false;
    }
    // Anything left over refuses the whole text. With ',' as separator "1.234" stops at the '.',
    // so a grouped number is not misread as 1.
    if (i != e) return false;
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);  // s holds only C-locale syntax
    // A number too large for a double, such as "1E999", comes back from strtod as infinity and is
    // refused here.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool TryStrToFloat(const std::string &text, double &value) {
    return TryStrToFloat(text, value, FormatSettings().DecimalSeparator);
}

double StrToFloatDef(const std::string &text, double def) {
    double v;
    return TryStrToFloat(text, v) ? v : def;
}

std::string FloatToStr(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, r.ptr);  // "3.5", "1e+20", "1.5e-07"
    std::string exponent;
    if (std::size_t e = s.find('e'); e != std::string::npos) {
        // atoi drops the plus sign and the leading zeros: "e+20" becomes "E20" and "e-07" becomes
        // "E-7", a form TryStrToFloat reads back.
        exponent = "E" + std::to_string(std::atoi(s.c_str() + e + 1));
        s.erase(e);
    }
    if (std::size_t dot = s.find('.'); dot != std::string::npos) s[dot] = FormatSettings().DecimalSeparator;
    return s + exponent;
}

namespace {

// |value| as decimal digits, rounded half away from zero at `decimals`
// places: the integer digits (at least "0") and exactly `decimals` fraction digits.
std::pair<std::string, std::string> DecimalDigits(double value, int decimals) {
    char buf[64];
    // Rounding works on the shortest decimal text, not on the binary value. 1.005 is stored
    // slightly below that, yet its text gives the digits "1005", so two decimals give 1.01.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string s(buf, r.ptr);  // shortest round trip: d.ddde±xx
    std::size_t epos = s.find('e');
    int exp10 = std::atoi(s.c_str() + epos + 1);
    std::string mant;
    for (std::size_t i = 0; i < epos; ++i)
        if (s[i] != '.') mant += s[i];
    // digits of value = mant with the decimal point after (exp10 + 1) digits
    int pointAt = exp10 + 1;
    std::string all = mant;
    // A value below 1 gets leading zeros until one digit stands before the point: 0.05 is "5" with
    // exp10 -2, so two zeros make it "005" with the point after the first.
    if (pointAt <= 0) {
        all.insert(0, static_cast<std::size_t>(-pointAt + 1), '0');
        pointAt = 1;
    }
    // Pads so that the digit after the last one kept exists, since the rounding below reads it.
    if (static_cast<int>(all.size()) < pointAt + decimals + 1)
        all.append(static_cast<std::size_t>(pointAt + decimals + 1 - static_cast<int>(all.size())), '0');
    std::string kept = all.substr(0, static_cast<std::size_t>(pointAt + decimals));
    if (all[static_cast<std::size_t>(pointAt + decimals)] >= '5') {
        // The carry runs left over the nines. 9.995 at two decimals keeps "999", which turns to
        // "000"; with no digit left to raise, a "1" goes in front and the point moves one place:
        // "10" and "00".
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++kept[static_cast<std::size_t>(i)];
        } else {
            kept.insert(0, "1");
            ++pointAt;
        }
    }
    std::string intPart = kept.substr(0, static_cast<std::size_t>(pointAt));
    std::string frac = kept.substr(static_cast<std::size_t>(pointAt));
    std::size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    return {intPart, frac};
}

// One section of a mask, taken apart. Fraction digits past minFrac are dropped while they are
// trailing zeros; maxFrac is where the value is rounded.
struct MaskSection {
    std::string prefix, suffix;  // literal text around the number
    int minInt = 0;              // "0" places before the point
    int minFrac = 0, maxFrac = 0;
    bool grouping = false;
};

// Text before the first digit place is the prefix; the first literal after it ends the number, and
// from there even '0' or '#' is plain suffix. "#,##0.00 kg" gives grouping, minInt 1, two fixed
// decimals and the suffix " kg".
MaskSection ParseSection(const std::string &m) {
    MaskSection sec;
    bool inNumber = false, afterNumber = false, afterPoint = false;
    for (std::size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        if (c == '"' || c == '\'') {
            std::size_t end = m.find(c, i + 1);
            // A quote that is never closed takes the rest of the section as literal text.
            if (end == std::string::npos) end = m.size();
            if (inNumber) afterNumber = true;
            (afterNumber ? sec.suffix : sec.prefix) += m.substr(i + 1, end - i - 1);
            i = end;
        } else if ((c == '0' || c == '#' || c == ',' || c == '.') && !afterNumber) {
            inNumber = true;
            if (c == '.') {
                afterPoint = true;
            } else if (c == ',') {
                if (!afterPoint) sec.grouping = true;
            } else if (afterPoint) {
                ++sec.maxFrac;
                // A '0' makes the '#' places before it obligatory too: "0.0#" has minFrac 1 and
                // maxFrac 2, "0.#0" has 2 and 2.
                if (c == '0') sec.minFrac = sec.maxFrac;
            } else if (c == '0') {
                ++sec.minInt;
            }
        } else {
            if (inNumber) afterNumber = true;
            (afterNumber ? sec.suffix : sec.prefix) += c;
        }
    }
    return sec;
}

// A ';' inside quotes does not split. The quotes stay in the pieces for ParseSection to remove,
// and there is at least one piece, even for an empty mask.
std::vector<std::string> SplitSections(const std::string &mask) {
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : mask) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

}  // namespace

std::string FormatFloat(const std::string &mask, double value) {
    std::vector<std::string> sections = SplitSections(mask);
    // A section that is missing or empty falls back to the first one.
    auto section = [&](std::size_t i) { return ParseSection(i < sections.size() && !sections[i].empty() ? sections[i] : sections[0]); };
    bool negative = value < 0;
    // A negative section of its own carries its own sign or brackets, so no "-" is added for it at
    // the end.
    bool ownNegative = negative && sections.size() > 1 && !sections[1].empty();
    MaskSection sec = section(negative ? 1 : 0);
    auto [intPart, frac] = DecimalDigits(value, sec.maxFrac);
    // Tested after rounding: -0.001 under "0.00" has the digits "0" and "00" and is written
    // "0,00", not "-0,00".
    if (intPart == "0" && frac.find_first_not_of('0') == std::string::npos) {
        // A value that rounds to zero takes the zero section, or the first, without a sign.
        sec = section(2);
        std::tie(intPart, frac) = DecimalDigits(0.0, sec.maxFrac);
        negative = false;
    }
    while (static_cast<int>(frac.size()) > sec.minFrac && frac.back() == '0') frac.pop_back();
    // Without a '0' place before the point the lone zero goes: 0.5 under "#.00" is ",50".
    if (intPart == "0" && sec.minInt == 0) intPart.clear();
    if (static_cast<int>(intPart.size()) < sec.minInt)
        intPart.insert(0, static_cast<std::size_t>(sec.minInt - static_cast<int>(intPart.size())), '0');
    if (sec.grouping) {
        std::string grouped;
        int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            // A separator goes in wherever the digits still to come are a multiple of three:
            // 1234567 gives "1.234.567". Zeros added for minInt are already there and are grouped
            // too.
            if (i > 0 && (n - i) % 3 == 0) grouped += FormatSettings().ThousandSeparator;
            grouped += intPart[static_cast<std::size_t>(i)];
        }
        intPart = grouped;
    }
    std::string number = intPart;
    if (!frac.empty()) number += FormatSettings().DecimalSeparator + frac;
    if (number.empty()) number = "0";  // "#" alone still writes a zero
    std::string out = sec.prefix + number + sec.suffix;
    // The sign stands before the prefix, not between prefix and digits.
    if (negative && !ownNegative) out.insert(0, "-");
    return out;
}

std::string DateToStr(db::DateTime d) { return d.format(FormatSettings().ShortDateFormat); }
std::string TimeToStr(db::DateTime d) { return d.format(FormatSettings().LongTimeFormat); }
std::string DateTimeToStr(db::DateTime d) {
    std::string s = DateToStr(d);
    if (d.timeOfDay() != 0.0) s += " " + TimeToStr(d);
    return s;
}

namespace {
// Runs of digits of a text, split at any other character; false when a
// character other than a digit, a blank, '/', '-', '.' or ':' turns up.
bool numberGroups(const std::string &text, std::vector<int> &groups, std::vector<char> &separators) {
    std::string digits;
    // The added blank closes the last run of digits, which would otherwise never be stored.
    for (char c : text + " ") {
        if (c >= '0' && c <= '9') {
            digits += c;
            continue;
        }
        if (c != ' ' && c != '/' && c != '-' && c != '.' && c != ':') return false;
        if (!digits.empty()) {
            // The limit of four digits also keeps stoi within the range of int.
            if (digits.size() > 4) return false;
            groups.push_back(std::stoi(digits));
            // separators[i] is the character that ended groups[i]; "10:30" gives ':' and the added
            // blank.
            separators.push_back(c);
            digits.clear();
        }
    }
    return true;
}
}  // namespace

bool TryStrToDateTime(const std::string &text, db::DateTime &value) {
    std::vector<int> g;
    std::vector<char> sep;
    if (!numberGroups(text, g, sep) || g.empty()) return false;
    // 30/12/1899 is day 0, the date of a time given alone.
    int y = 1899, m = 12, d = 30;
    std::size_t next = 0;
    // A time alone: its first group ends in ':'.
    if (sep[0] != ':') {
        if (g.size() < 3) return false;
        // The order of d, m and y in the short date format.
        const std::string &f = FormatSettings().ShortDateFormat;
        const auto posD = f.find('d'), posM = f.find('m'), posY = f.find('y');
        if (posD == std::string::npos || posM == std::string::npos || posY == std::string::npos) return false;
        // Each rank counts the letters that stand before its own in the format, which is the index
        // of its group: "dd/mm/yyyy" gives 0, 1, 2 and "yyyy-mm-dd" gives day 2, month 1, year 0.
        const std::size_t rankD = (posD > posM) + (posD > posY), rankM = (posM > posD) + (posM > posY),
                          rankY = (posY > posD) + (posY > posM);
        d = g[rankD];
        m = g[rankM];
        y = g[rankY];
        // A year below 100 is taken in this century: 24 is 2024 and 99 is 2099.
        if (y < 100) y += 2000;
        next = 3;
    }
    int h = 0, n = 0, s = 0;
    const std::size_t timeGroups = g.size() - next;
    // No group at all after a date means midnight; a single one would be an hour without minutes
    // and is refused.
    if (timeGroups == 1 || timeGroups > 3) return false;
    if (timeGroups >= 2) {
        h = g[next];
        n = g[next + 1];
        if (timeGroups == 3) s = g[next + 2];
    }
    // Only upper limits are tested for the time, since groups made of digits cannot be negative.
    if (!db::DateTime::isValidDate(y, m, d) || h > 23 || n > 59 || s > 59) return false;
    value = db::DateTime::fromParts(y, m, d, h, n, s);
    return true;
}
