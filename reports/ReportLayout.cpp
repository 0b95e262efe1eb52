/*
 * Turns layout text into a TReportLayout, or throws EReportError with a message for the user, and
 * renders numbers by pattern. LoadFromFile hands the bytes to Parse, which turns away unsuitable
 * input before the local Parser sees it. The parser applies settings and parameters as it meets
 * them but holds query and slip lines back until the whole text is read, so sections may come in
 * any order; a last check then compares the names used with what was declared. The number helpers
 * keep no state and get their separators as arguments.
 */
#include "reports/ReportLayout.h"
#include "framework/StrUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// An empty string is refused here, and that is what rejects a bare ":" or an empty "{}" in a
// layout.
bool isIdentifier(const std::string &s) {
    if (s.empty()) return false;
    auto first = static_cast<unsigned char>(s[0]);
    if (!std::isalpha(first) && first != '_') return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || u == '_' || u == '$';
    });
}

// The lead byte tells how many continuation bytes must follow, each of the form 10xxxxxx. For "é"
// (C3 A9) the lead C3 asks for one more byte, A9 passes, and i moves on by two. A sequence cut off
// by the end of the text gives false; empty text gives true.
bool validUtf8(const std::string &s) {
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char b = p[i];
        int extra = b < 0x80 ? 0 : (b >= 0xC2 && b <= 0xDF) ? 1 : (b >= 0xE0 && b <= 0xEF) ? 2 : (b >= 0xF0 && b <= 0xF4) ? 3 : -1;
        if (extra < 0) return false;
        for (int k = 1; k <= extra; ++k)
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return false;
        i += 1 + extra;
    }
    return true;
}

bool endsWithNoCase(const std::string &s, const std::string &suffix) {
    return s.size() >= suffix.size() && UpperCase(s.substr(s.size() - suffix.size())) == UpperCase(suffix);
}

class Parser {
public:
    Parser(const std::string &origin) : origin_(origin) {}

    [[noreturn]] void fail(int line, const std::string &what) const {
        throw EReportError("Error en el formato de informe «" + origin_ + "», línea " + std::to_string(line) + ": " +
                           what);
    }

    TReportLayout parse(const std::string &text) {
        TReportLayout layout;
        layout.Origin = origin_;
        std::vector<std::string> lines;
        {
            std::string cur;
            for (char c : text) {
                if (c == '\n') {
                    if (!cur.empty() && cur.back() == '\r') cur.pop_back();
                    lines.push_back(cur);
                    cur.clear();
                } else {
                    cur += c;
                }
            }
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            if (!cur.empty()) lines.push_back(cur);
        }

        enum class Sec { None, Report, Parameters, Query, Header, Detail, Footer };
        Sec sec = Sec::None;
        std::vector<std::string> seen;
        std::vector<std::string> queryLines;
        std::vector<std::pair<int, std::string>> body[3];  // header, detail, footer raw lines

        for (std::size_t i = 1; i < lines.size(); ++i) {
            const int no = static_cast<int>(i) + 1;
            const std::string &raw = lines[i];
            const std::string t = Trim(raw);
            // Only a "#" in the very first column makes a comment, in the query and slip sections
            // too; after a space it is content.
            if (!raw.empty() && raw[0] == '#') continue;
            if (t.size() > 2 && t.front() == '[' && t.back() == ']') {
                const std::string name = UpperCase(t.substr(1, t.size() - 2));
                Sec next = name == "REPORT"       ? Sec::Report
                           : name == "PARAMETERS" ? Sec::Parameters
                           : name == "QUERY"      ? Sec::Query
                           : name == "HEADER"     ? Sec::Header
                           : name == "DETAIL"     ? Sec::Detail
                           : name == "FOOTER"     ? Sec::Footer
                                                  : Sec::None;
                // A bracketed line with an unknown name falls through to the current section:
                // "[Total]" inside [Detail] is printed as text, while in [Report] it fails for
                // want of a "=".
                if (next != Sec::None) {
                    if (std::find(seen.begin(), seen.end(), name) != seen.end())
                        fail(no, "la sección " + t + " aparece dos veces");
                    seen.push_back(name);
                    sec = next;
                    continue;
                }
            }
            switch (sec) {
            case Sec::None:
                if (!t.empty()) fail(no, "texto fuera de una sección; las secciones son [Report], [Parameters], "
                                         "[Query], [Header], [Detail] y [Footer]");
                break;
            case Sec::Report:
                if (!t.empty()) setting(layout, no, t);
                break;
            case Sec::Parameters:
                if (!t.empty()) parameter(layout, no, t);
                break;
            case Sec::Query:
                queryLines.push_back(raw);
                break;
            // Slip lines stay untrimmed because their leading spaces are printed, and keep their
            // line number so that later errors can name it.
            case Sec::Header: body[0].emplace_back(no, raw); break;
            case Sec::Detail: body[1].emplace_back(no, raw); break;
            case Sec::Footer: body[2].emplace_back(no, raw); break;
            }
        }

        std::string query;
        // The line breaks are put back so that an SQL "--" comment ends with its line and does not
        // swallow the rest of the query.
        for (const auto &l : queryLines) query += l + "\n";
        layout.Query = Trim(query);

        std::vector<TLayoutLine> *targets[3] = {&layout.Header, &layout.Detail, &layout.Footer};
        for (int s = 0; s < 3; ++s) {
            auto &raw = body[s];
            // Blank lines before the next section are spacing in the file, not on paper.
            while (!raw.empty() && Trim(raw.back().second).empty()) raw.pop_back();
            for (const auto &[no, text] : raw) targets[s]->push_back(line(no, text));
        }
        // Has to wait until every section is in, since [Parameters] and [Query] may stand below
        // the lines that use them.
        check(layout);
        return layout;
    }

private:
    // The split is at the first "=", so a value may contain another. A key that never appears
    // leaves the default of the class.
    void setting(TReportLayout &layout, int no, const std::string &t) {
        auto eq = t.find('=');
        if (eq == std::string::npos) fail(no, "se esperaba clave=valor en [Report]");
        const std::string key = UpperCase(Trim(t.substr(0, eq)));
        const std::string value = Trim(t.substr(eq + 1));
        // Accepts a number from lo to hi, both included. The used count refuses trailing text:
        // "80mm" yields 80 with two of four characters used, and fails. What stod throws for an
        // empty or non-numeric value is caught so that it ends in the same message.
        auto number = [&](double lo, double hi) {
            try {
                std::size_t used = 0;
                double v = std::stod(value, &used);
                if (used == value.size() && v >= lo && v <= hi) return v;
            } catch (const std::exception &) {
            }
            std::ostringstream os;
            os << "el valor de " << Trim(t.substr(0, eq)) << " debe ser un número entre " << lo << " y " << hi;
            fail(no, os.str());
        };
        if (key == "TITLE") layout.Title = value;
        else if (key == "SUBJECT") layout.Subject = value;
        else if (key == "AUTHOR") layout.Author = value;
        else if (key == "COMMENTS") layout.Comments = value;
        else if (key == "KEYWORDS") layout.Keywords = value;
        else if (key == "PAPERWIDTH") layout.PaperWidthMm = number(20, 400);
        else if (key == "MARGIN") layout.MarginMm = number(0, 50);
        else if (key == "COLUMNS") layout.Columns = static_cast<int>(number(8, 300));
        else if (key == "FONT") layout.FontFamily = value;
        else if (key == "DECIMALSEPARATOR") layout.DecimalSeparator = value;
        else if (key == "THOUSANDSEPARATOR") layout.ThousandSeparator = value;
        else fail(no, "clave desconocida en [Report]: «" + Trim(t.substr(0, eq)) + "»");
    }

    // Takes "name" or "name=default" and drops a leading ":". "mesa" leaves defaultValue unset
    // while "mesa=" stores an empty string, so the two stay distinguishable.
    void parameter(TReportLayout &layout, int no, const std::string &t) {
        auto eq = t.find('=');
        TLayoutParameter p;
        p.name = Trim(t.substr(0, eq));
        if (!p.name.empty() && p.name[0] == ':') p.name.erase(0, 1);
        if (eq != std::string::npos) p.defaultValue = Trim(t.substr(eq + 1));
        if (!isIdentifier(p.name)) fail(no, "nombre de parámetro no válido: «" + p.name + "»");
        if (layout.FindParameter(p.name)) fail(no, "el parámetro «" + p.name + "» está declarado dos veces");
        layout.Parameters.push_back(std::move(p));
    }

    // Checks a name used by a field or a condition: ":param", "@builtin" or a column.
    TLayoutField reference(int no, const std::string &spec) {
        // The first character chooses the kind: ":MESA" becomes parameter MESA, "@now" the builtin
        // NOW, anything else a column. Whether a parameter is declared is left to check().
        TLayoutField f;
        if (!spec.empty() && spec[0] == ':') {
            f.kind = TLayoutField::Kind::Parameter;
            f.name = spec.substr(1);
        } else if (!spec.empty() && spec[0] == '@') {
            f.kind = TLayoutField::Kind::Builtin;
            f.name = UpperCase(spec.substr(1));
            if (f.name != "NOW" && f.name != "COPY" && f.name != "COPIES" && f.name != "TITLE")
                fail(no, "campo especial desconocido «" + spec + "»; los hay @NOW, @COPY, @COPIES y @TITLE");
            return f;
        } else {
            f.name = spec;
        }
        if (!isIdentifier(f.name)) fail(no, "nombre de campo no válido: «" + spec + "»");
        return f;
    }

    // Splits a slip line into an optional style and its pieces. "<bold>Total: {TOTAL,>10|0.00}"
    // gives bold = true, the literal "Total: " and a field TOTAL with align '>', width 10 and
    // format "0.00".
    TLayoutLine line(int no, const std::string &raw) {
        TLayoutLine out;
        out.sourceLine = no;
        std::string text = raw;
        // Text that should itself begin with "<" needs an empty style before it: "<><b>" leaves
        // "<b>" as the text.
        if (!text.empty() && text[0] == '<') {
            auto close = text.find('>');
            if (close == std::string::npos) fail(no, "falta «>» al final del estilo de la línea");
            std::istringstream words(text.substr(1, close - 1));
            text.erase(0, close + 1);
            for (std::string w; words >> w;) {
                // Keywords are matched in lower case, but condition names are cut from the
                // unchanged word and keep their spelling.
                std::string lw = w;
                for (auto &c : lw) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (lw == "left") out.align = TLayoutLine::Align::Left;
                else if (lw == "center" || lw == "centre") out.align = TLayoutLine::Align::Center;
                else if (lw == "right") out.align = TLayoutLine::Align::Right;
                else if (lw == "bold") out.bold = true;
                else if (lw == "large") out.large = true;
                else if (lw == "cut") out.cut = true;
                else if (lw.rfind("if=", 0) == 0) out.ifFields.push_back(checkedCondition(no, w.substr(3)));
                else if (lw.rfind("ifnot=", 0) == 0) out.ifNotFields.push_back(checkedCondition(no, w.substr(6)));
                else fail(no, "estilo desconocido «" + w + "»; los hay left, center, right, bold, large, cut, "
                                                         "if=CAMPO e ifnot=CAMPO");
            }
        }

        std::string literal;
        // Closes the literal text gathered so far as a piece of its own. It must run before a
        // field is added, to keep the pieces in print order, and once more at the end for trailing
        // text.
        auto flush = [&] {
            if (!literal.empty()) out.pieces.push_back({literal, std::nullopt});
            literal.clear();
        };
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            // Doubled braces stand for one printed brace and must be tested before the single "{",
            // or "{{" would open a field.
            if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
                literal += '{';
                ++i;
            } else if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
                literal += '}';
                ++i;
            } else if (c == '{') {
                auto close = text.find('}', i);
                if (close == std::string::npos) fail(no, "falta «}» al final de un campo");
                flush();
                out.pieces.push_back({"", field(no, text.substr(i + 1, close - i - 1))});
                i = close;
            } else {
                literal += c;
            }
        }
        flush();
        return out;
    }

    // Calls reference() just for its errors. The condition is stored as written, with its ":" or
    // "@", by which check() tells the kinds apart.
    std::string checkedCondition(int no, const std::string &name) {
        reference(no, name);
        return name;
    }

    TLayoutField field(int no, const std::string &spec) {
        std::string left = spec, format;
        // The bar is looked for first because a format may contain commas: in "TOTAL,>12|#,##0.00"
        // the width must come from "TOTAL,>12" alone.
        auto bar = spec.find('|');
        if (bar != std::string::npos) {
            left = spec.substr(0, bar);
            format = spec.substr(bar + 1);
        }
        std::string name = Trim(left), width;
        auto comma = left.find(',');
        if (comma != std::string::npos) {
            name = Trim(left.substr(0, comma));
            width = Trim(left.substr(comma + 1));
        }
        TLayoutField f = reference(no, name);
        f.format = format;
        if (!width.empty()) {
            if (width[0] == '<' || width[0] == '>' || width[0] == '^') {
                f.align = width[0];
                width.erase(0, 1);
            }
            // The alignment sign is gone by now, so "{X,>}" fails for lack of digits. The limit of
            // three digits keeps stoi from overflowing; 1 to 999 pass.
            if (width.empty() || !std::all_of(width.begin(), width.end(), ::isdigit) || width.size() > 3 ||
                std::stoi(width) < 1)
                fail(no, "ancho de campo no válido en «{" + spec + "}»; se escribe {CAMPO,10}, {CAMPO,>10} o {CAMPO,^10}");
            f.width = std::stoi(width);
            if (!f.align) f.align = '<';
        }
        return f;
    }

    // Column names are not matched against the query's columns here; a layout that uses one must
    // just have a query.
    void check(const TReportLayout &layout) {
        for (const auto *sec : {&layout.Header, &layout.Detail, &layout.Footer}) {
            for (const auto &l : *sec) {
                std::vector<std::string> names = l.ifFields;
                names.insert(names.end(), l.ifNotFields.begin(), l.ifNotFields.end());
                for (const auto &p : l.pieces)
                    if (p.field && p.field->kind != TLayoutField::Kind::Builtin)
                        names.push_back((p.field->kind == TLayoutField::Kind::Parameter ? ":" : "") + p.field->name);
                for (const auto &n : names) {
                    // n[0] needs no test for an empty name, since reference() has already refused
                    // those.
                    if (n[0] == ':' && !layout.FindParameter(n.substr(1)))
                        fail(l.sourceLine, "el parámetro «" + n.substr(1) + "» no está declarado en [Parameters]");
                    if (n[0] != ':' && n[0] != '@' && layout.Query.empty())
                        fail(l.sourceLine, "el campo «" + n + "» necesita una consulta en [Query]");
                }
            }
        }
    }

    std::string origin_;
};

}  // namespace

// Returns a pointer into Parameters, or null for an unknown name. Adding a parameter may move the
// vector's storage, so the pointer must not be kept across that.
const TLayoutParameter *TReportLayout::FindParameter(const std::string &name) const {
    const std::string u = UpperCase(name);
    for (const auto &p : Parameters)
        if (UpperCase(p.name) == u) return &p;
    return nullptr;
}

// The tests are ordered to give the most fitting message: another program's report, then anything
// that is no layout, then another version. "ZRL 2" passes the second test and is refused by the
// third.
TReportLayout TReportLayout::Parse(const std::string &input, const std::string &origin) {
    std::string text = input;
    // A byte order mark would otherwise become part of the first line and spoil the comparison
    // with "ZRL 1".
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

    // Either sign is enough, so a renamed report is still recognised by its leading bytes. This
    // must precede the binary test, whose general message would otherwise win.
    const bool compoundFile = text.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0;
    if (compoundFile || endsWithNoCase(origin, ".rpt"))
        throw EReportError("No se puede abrir «" + origin +
                           "»: es un informe de Crystal Reports (.rpt). Este programa imprime con formatos de "
                           "informe propios (.zrl); cree el formato equivalente y selecciónelo en configuración.");

    const std::string head = text.substr(0, text.find('\n'));
    const std::string magic = Trim(head);
    const bool binary = text.find('\0') != std::string::npos || !validUtf8(text);
    if (binary || magic.rfind("ZRL", 0) != 0)
        throw EReportError("No se puede abrir «" + origin +
                           "»: no es un formato de informe de Zeltora (la primera línea de un formato es «ZRL 1»).");
    if (magic != "ZRL 1")
        throw EReportError("No se puede abrir «" + origin + "»: la versión «" + magic +
                           "» del formato de informe no está soportada; este programa lee «ZRL 1».");
    return Parser(origin).parse(text);
}

TReportLayout TReportLayout::LoadFromFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EReportError("No se encuentra el fichero de formato " + path + ".");
    std::ostringstream os;
    os << in.rdbuf();
    if (in.bad()) throw EReportError("No se puede leer el fichero de formato " + path + ".");
    return Parse(os.str(), path);
}

namespace reportformat {

namespace {
// Sizes the first group to take the remainder: "1234567" has 7 % 3 = 1 leading digit and gives
// 1.234.567 with ".". For "123456" the remainder is 0, and without the change to 3 the result
// would start with a separator.
std::string group(const std::string &digits, const std::string &sep) {
    if (sep.empty() || digits.size() <= 3) return digits;
    std::string out;
    std::size_t lead = digits.size() % 3;
    if (lead == 0) lead = 3;
    out = digits.substr(0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) out += sep + digits.substr(i, 3);
    return out;
}
}  // namespace

// Cuts the pattern into prefix, number core and suffix. For 1234.5 with "#,##0.00 €", "," and ".",
// the core "#,##0.00" asks for two decimals, snprintf gives "1234.50", grouping makes 1234 into
// 1.234, and the result is "1.234,50 €".
std::string FormatNumber(double value, const std::string &pattern, const std::string &decimalSep,
                         const std::string &thousandSep) {
    auto start = pattern.find_first_of("0#");
    if (start == std::string::npos) return pattern;
    auto end = pattern.find_first_not_of("0#,.", start);
    if (end == std::string::npos) end = pattern.size();
    const std::string prefix = pattern.substr(0, start), suffix = pattern.substr(end);
    const std::string core = pattern.substr(start, end - start);
    const auto dot = core.find('.');
    const std::string intPat = core.substr(0, dot);
    const std::string fracPat = dot == std::string::npos ? "" : core.substr(dot + 1);
    const bool grouping = intPat.find(',') != std::string::npos;
    const int minInt = static_cast<int>(std::count(intPat.begin(), intPat.end(), '0'));
    const int maxFrac = static_cast<int>(std::count_if(fracPat.begin(), fracPat.end(), [](char c) {
        return c == '0' || c == '#';
    }));
    int minFrac = 0;
    for (char c : fracPat) {  // zeros count up to the first "#"
        if (c == '0') ++minFrac;
        else if (c == '#') break;
    }

    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", maxFrac, std::fabs(value));
    std::string s = buf;
    std::string intDigits = s.substr(0, s.find('.'));
    std::string frac = s.find('.') == std::string::npos ? "" : s.substr(s.find('.') + 1);
    while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0') frac.pop_back();
    // With no "0" before the point a lone zero is dropped: 0.5 by "#.##" gives ",5".
    if (intDigits == "0" && minInt == 0) intDigits.clear();
    while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, "0");
    // Judged on the rounded digits, so that -0.004 by "0.00" prints 0,00 without a minus sign.
    const bool zero = std::all_of(s.begin(), s.end(), [](char c) { return c == '0' || c == '.'; });

    std::string out = prefix;
    if (value < 0 && !zero) out += "-";
    out += grouping ? group(intDigits, thousandSep) : intDigits;
    if (!frac.empty()) out += decimalSep + frac;
    return out + suffix;
}

std::string PlainNumber(double value, const std::string &decimalSep) {
    // Infinity and not-a-number have no digits to show and become empty text.
    if (std::isnan(value) || std::isinf(value)) return "";
    return FormatNumber(value, "0.##########", decimalSep, "");
}

}  // namespace reportformat
