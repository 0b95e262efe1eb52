/*
 * Holds a four-part version number and converts it to and from text and a single integer. Reading
 * goes one way: SetString3d turns dots into commas for SetCommaText, which splits the text with
 * SplitCommaText and accepts the parts only together. Comparisons use the four numbers alone, not
 * the other fields.
 */
#include "update/Version.h"

#include "update/Actualizacion.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <tuple>

namespace {

// Pads the digits and puts the sign in front, so 7 at width 2 gives "07" and -5 gives "-05".
// Longer numbers are not cut. The long long parameter lets even the smallest int be negated
// without overflow.
std::string padded(long long value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

bool parseInt(const std::string &s, int &out)
{
    if (s.empty()) return false;
    const char *b = s.data(), *e = s.data() + s.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    // The whole text must be used: "12a" fails although out has already been set to 12. Callers
    // must ignore out after a failure.
    return ec == std::errc() && p == e;
}

}  // namespace

// Splits at commas and also at blanks, so "1 2" gives two items and "1,,2" gives three, the middle
// one empty. Quotes protect both separators, and a doubled quote inside them stands for one: "a
// ""b""" gives a "b". A missing closing quote lets the item run to the end of the text. Empty or
// blank text gives no items.
std::vector<std::string> SplitCommaText(const std::string &text)
{
    std::vector<std::string> items;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Control characters count as blanks too. The test for c > 0 keeps the bytes of accented
    // letters out where char is signed.
    auto blank = [](char c) { return c > 0 && c <= ' '; };
    while (i < n && blank(text[i])) ++i;
    while (i < n) {
        std::string item;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Anything glued to the closing quote belongs to the item.
            while (i < n && text[i] != ',' && !blank(text[i])) item += text[i++];
        } else {
            while (i < n && text[i] != ',' && !blank(text[i])) item += text[i++];
        }
        items.push_back(item);
        while (i < n && blank(text[i])) ++i;
        if (i < n && text[i] == ',') {
            ++i;
            while (i < n && blank(text[i])) ++i;
            if (i == n) items.emplace_back();  // a trailing comma leaves an empty item
        }
    }
    return items;
}

TVersion::TVersion() = default;

TVersion::TVersion(int major, int minor, int release, int build)
    : Major(major), Minor(minor), Release(release), Build(build)
{
}

TVersion::TVersion(const TVersion &other) { *this = other; }

TVersion::~TVersion() { ClearActualizaciones(); }

// The list Actualizaciones is not copied: the target keeps its own. The copy constructor works
// through this operator, so a copy starts with an empty list.
TVersion &TVersion::operator=(const TVersion &other)
{
    if (this == &other) return *this;
    Identificador = other.Identificador;
    Major = other.Major;
    Minor = other.Minor;
    Release = other.Release;
    Build = other.Build;
    Numero = other.Numero;
    Texto1 = other.Texto1;
    return *this;
}

bool TVersion::operator==(const TVersion &o) const
{
    return Major == o.Major && Minor == o.Minor && Release == o.Release && Build == o.Build;
}

bool TVersion::operator<(const TVersion &o) const
{
    return std::tie(Major, Minor, Release, Build) < std::tie(o.Major, o.Minor, o.Release, o.Build);
}

int TVersion::ToInt(unsigned short buildWidth) const
{
    const std::string joined = padded(Major, 2) + padded(Minor, 2) + padded(Release, 2) + padded(Build, buildWidth);
    std::int32_t value = 0;
    auto [p, ec] = std::from_chars(joined.data(), joined.data() + joined.size(), value);
    // Gives -1 when the number exceeds 32 bits, as "2200000000" does, or when a negative later
    // part puts a minus sign among the digits.
    if (ec != std::errc() || p != joined.data() + joined.size()) return -1;
    return value;
}

std::string TVersion::_AsString() const
{
    return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Release) + "." +
           std::to_string(Build);
}

std::string TVersion::_AsString3d() const
{
    // Four numbers of at most 11 characters, three dots and the end mark need 48 bytes, so the
    // text always fits.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3d.%.3d.%.3d.%.3d", Major, Minor, Release, Build);
    return buf;
}

std::string TVersion::GetCommaText() const
{
    return std::to_string(Major) + "," + std::to_string(Minor) + "," + std::to_string(Release) + "," +
           std::to_string(Build);
}

void TVersion::SetCommaText(const std::string &text)
{
    const auto items = SplitCommaText(text);
    int parts[4] = {0, 0, 0, 0};
    bool ok = items.size() >= 4;
    for (int i = 0; ok && i < 4; ++i) ok = parseInt(items[i], parts[i]);
    if (!ok) {
        Major = Minor = Release = Build = 0;
        return;
    }
    Major = parts[0];
    Minor = parts[1];
    Release = parts[2];
    Build = parts[3];
}

void TVersion::SetString3d(const std::string &text)
{
    std::string commas = text;
    for (char &c : commas)
        if (c == '.') c = ',';
    SetCommaText(commas);
}

void TVersion::ClearActualizaciones() { Actualizaciones.clear(); }
