#pragma once
// A four-part version number major.minor.release.build.
#include <memory>
#include <string>
#include <vector>

class TPrograma;
class TActualizacion;

class TVersion {
public:
    TVersion();
    TVersion(int major, int minor, int release, int build);
    TVersion(const TVersion &other);
    ~TVersion();
    // Copies the numbers and the first text; the owner program stays.
    TVersion &operator=(const TVersion &other);

    unsigned short Identificador = 0;
    int Major = 1;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    int Numero = 1;
    std::string Texto1, Texto2;
    TPrograma *Programa = nullptr;  // not owned
    std::vector<std::unique_ptr<TActualizacion>> Actualizaciones;

    bool operator==(const TVersion &o) const;
    bool operator!=(const TVersion &o) const { return !(*this == o); }
    // Ordering compares major, minor, release and build in turn. (The packed
    // integer of ToInt overflows or reorders once a part outgrows its digit
    // group; comparing the parts gives the same answer inside those limits.)
    bool operator<(const TVersion &o) const;
    bool operator>(const TVersion &o) const { return o < *this; }
    bool operator<=(const TVersion &o) const { return !(o < *this); }
    bool operator>=(const TVersion &o) const { return !(*this < o); }

    // Major, minor and release as at least two digits and the build as at least
    // buildWidth digits, joined and read as a 32-bit integer; -1 when it does not fit.
    int ToInt(unsigned short buildWidth) const;
    std::string _AsString() const;    // "2.1.2.2"
    std::string _AsString3d() const;  // "002.001.002.002"
    std::string GetCommaText() const;  // "2,1,2,2"
    // Items 0..3 of a comma list; all four parts 0 when any is missing or not an integer.
    void SetCommaText(const std::string &text);
    void SetString3d(const std::string &text);  // "." read as ","

    void ClearActualizaciones();
    int GetActualizaciones() { return 0; }
    int GuardarActualizaciones() { return 0; }
    int EliminarActualizaciones() { return 0; }
};

// The platform's comma-text split: items separated by commas or, outside double
// quotes, by blanks; double quotes group an item ("" inside is one quote).
std::vector<std::string> SplitCommaText(const std::string &text);
