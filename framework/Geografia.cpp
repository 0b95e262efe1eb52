// The country and the province: each owns the other kind (a country its
// provinces, a province its own copy of the country).
#include "framework/Pais.h"
#include "framework/Provincia.h"

#include <stdexcept>

namespace {
// Fills only the country's own four fields; the provinces are left to the caller.
void SetSpain(TPais &p) {
    p.PAIS_ = 724;
    p.PAIS = "España";
    p.ISO3166_2 = "ES";
    p.ISO3166_3 = "ESP";
}
}  // namespace

// ---- TPais -----------------------------------------------------------------

TPais::TPais() { Init(); }

// Defined here, where TProvincia is a complete type, as deleting the owned provinces requires.
TPais::~TPais() = default;

// Creates no province. A TProvincia builds a TPais of its own, so making one here would have the
// two constructors call each other without end.
void TPais::Init() {
    SetSpain(*this);
    ClearProvincias();
}

// Destroys the provinces and answers how many there were. Pointers taken from GetProvincia dangle
// afterwards, also when Init or SetDatos does the clearing.
int TPais::ClearProvincias() {
    int n = static_cast<int>(Provincias.size());
    Provincias.clear();
    return n;
}

// The country keeps ownership of what it returns.
TProvincia *TPais::GetProvincia(int index) const {
    if (index < 0 || index >= GetNumProvincias()) throw std::out_of_range("TPais::GetProvincia");
    return Provincias[static_cast<std::size_t>(index)].get();
}

// Copies the four fields of the country; the provinces of both objects stay as they were.
TPais &TPais::Assign(const TPais &other) {
    PAIS_ = other.PAIS_;
    PAIS = other.PAIS;
    ISO3166_2 = other.ISO3166_2;
    ISO3166_3 = other.ISO3166_3;
    return *this;
}

// Starts at the current row and stops at the end or at the first row of another country, where it
// leaves the data set. The rows of one country must therefore stand together.
void TPais::SetDatos(const db::Query &ds) {
    Init();
    PAIS_ = ds.field("pais_").asInteger();
    PAIS = ds.field("pais").asString();
    ISO3166_2 = ds.field("iso3166_2").asString();
    ISO3166_3 = ds.field("iso3166_3").asString();
    // The country's rows come one per province: walking them moves the
    // caller's data set, which is why it is taken as given, not as a copy.
    auto &rows = const_cast<db::Query &>(ds);
    while (!rows.eof() && rows.field("pais_").asInteger() == PAIS_) {
        // A country without provinces still has one row from the outer join, with PROVINCIA_ null.
        if (!rows.field("PROVINCIA_").isNull()) {
            auto provincia = std::make_unique<TProvincia>();
            provincia->SetDatos(rows);
            Provincias.push_back(std::move(provincia));
        }
        rows.next();
    }
}

// Searches by the PAIS_ the object holds. The answer is the number of rows, 0 when the country is
// not found, and 1 both for a single province and for none.
int TPais::Consultar(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT P.PAIS_, P.ISO3166_3, P.ISO3166_2, PAIS, R.PROVINCIA_, R.PROVINCIA, R.AUTONOMIA_, "
                       "R.NUT_III, A.AUTONOMIA",
                       "FROM PAIS P ", "LEFT OUTER JOIN PROVINCIA R ON P.PAIS_=R.PAIS_",
                       "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=R.AUTONOMIA_", "WHERE P.PAIS_=:PAIS_",
                       "ORDER BY P.PAIS ASC, R.PROVINCIA_ ASC;"},
                      {{"PAIS_", PAIS_}});
    q.open();
    if (q.recordCount() == 0) {
        SetSpain(*this);
    } else {
        q.first();
        SetDatos(q);  // every row holds the same country
    }
    // Counted before close(), while the result is still open.
    int count = q.recordCount();
    q.close();
    return count;
}

// ---- TProvincia ------------------------------------------------------------

TProvincia::TProvincia() : Pais(std::make_unique<TPais>()) { Init(); }

TProvincia::~TProvincia() = default;

// Needs Pais to exist, so the constructor creates it before calling this. The country goes back to
// Spain; Municipios is not touched.
void TProvincia::Init() {
    PROVINCIA_ = 0;
    PROVINCIA.clear();
    NUT_III.clear();
    AUTONOMIA_ = 0;
    AUTONOMIA.clear();
    Pais->Init();
}

int TProvincia::ClearMunicipios() {
    int n = static_cast<int>(Municipios.size());
    Municipios.clear();
    return n;
}

// Copies the province's own fields, leaving Pais and Municipios as they are.
TProvincia &TProvincia::Assign(const TProvincia &other) {
    PROVINCIA_ = other.PROVINCIA_;
    PROVINCIA = other.PROVINCIA;
    AUTONOMIA_ = other.AUTONOMIA_;
    NUT_III = other.NUT_III;
    AUTONOMIA = other.AUTONOMIA;
    return *this;
}

// Reads the current row without moving the data set: TPais::SetDatos passes its own rows here and
// advances them itself.
void TProvincia::SetDatos(const db::Query &ds) {
    Init();
    PROVINCIA_ = ds.field("PROVINCIA_").asInteger();
    PROVINCIA = ds.field("PROVINCIA").asString();
    NUT_III = ds.field("NUT_III").asString();
    AUTONOMIA_ = ds.field("AUTONOMIA_").asInteger();
    Pais->PAIS_ = ds.field("PAIS_").asInteger();
    Pais->PAIS = ds.field("PAIS").asString();
    AUTONOMIA = ds.field("AUTONOMIA").asString();
}

// The key is the province number together with the number of the country held in Pais, so both
// must be set before the call.
int TProvincia::Consultar(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT PR.PROVINCIA_, PR.PROVINCIA, A.AUTONOMIA_, A.AUTONOMIA, P.PAIS_, P.PAIS, PR.NUT_III",
                       "FROM PROVINCIA PR LEFT OUTER JOIN AUTONOMIA A ON PR.AUTONOMIA_=A.AUTONOMIA_ LEFT OUTER JOIN "
                       "PAIS P ON P.PAIS_=A.PAIS_",
                       "WHERE PR.PROVINCIA_=:PROVINCIA_ AND PR.PAIS_=:PAIS_", "ORDER BY PR.PROVINCIA_ ASC"},
                      {{"PROVINCIA_", PROVINCIA_}, {"PAIS_", Pais->PAIS_}});
    q.open();
    if (q.recordCount() == 0) {
        // Init() is not used here because it would reset the country; Pais keeps the one that was
        // searched.
        PROVINCIA_ = 0;
        PROVINCIA.clear();
        NUT_III.clear();
        AUTONOMIA_ = 0;
        AUTONOMIA.clear();
    } else {
        q.first();
        SetDatos(q);
    }
    int count = q.recordCount();
    q.close();
    return count;
}
