/*
 * Reads programs and their updates from "name=value" lines or a database row, turns them back into
 * lines, and downloads an update's installer. Both FromStrings methods go through ValueOf and
 * requireInt, so a malformed number surfaces as std::invalid_argument. Descargar is the long path:
 * it checks the address, derives a local file name from address and version, fetches the body into
 * memory, verifies it and only then touches the final file. abort_ and Cancelado are the state it
 * shares with CancelarDescarga. Programa should be set before Descargar runs, since its Label
 * picks the folder.
 */
#include "update/Actualizacion.h"
#include "framework/StrUtils.h"

#include "db/Query.h"
#include "framework/FormatSettings.h"
#include "framework/VistaPaths.h"
#include "update/UpdateNetwork.h"
#include "update/Version.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// The whole text must be consumed: "12" gives 12, while "12a" stops stoi after two characters and
// falls through to the throw. A missing name yields an empty text, which stoi rejects, so missing
// and malformed values end in the same exception. The catch also covers numbers too large for int.
int requireInt(const TStrings &lines, const std::string &name)
{
    const std::string text = ValueOf(lines, name);
    try {
        std::size_t used = 0;
        const int v = std::stoi(text, &used);
        if (used == text.size()) return v;
    } catch (const std::exception &) {
    }
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
}

db::DateTime parseLocalDateTime(const std::string &text)
{
    db::DateTime value;
    if (!TryStrToDateTime(text, value)) throw std::invalid_argument("'" + text + "' is not a valid date and time");
    return value;
}

// A value whose day part is zero, such as 0.5, is written as a time alone; from 1.0 upwards, and
// below zero, the date is written too.
std::string formatLocalDateTime(const db::DateTime &t)
{
    if (t.days() < 1.0 && t.days() >= 0.0) return TimeToStr(t);
    return DateTimeToStr(t);
}

// Works as an allow-list of ASCII letters, digits and a few signs. Slashes and control characters
// fail it, and the test on the first character also rules out "..", so an accepted name stays
// inside the folder it is joined to.
bool usableFileName(const std::string &name)
{
    if (name.empty() || name.front() == '.' || name.front() == ' ') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '.' || c == '_' || c == '-' || c == '(' ||
               c == ')' || c == '+';
    });
}

}  // namespace

std::string ValueOf(const TStrings &lines, const std::string &name, bool *found)
{
    const std::string key = LowerCase(name);
    for (const auto &line : lines) {
        const auto eq = line.find('=');
        if (eq != std::string::npos && LowerCase(line.substr(0, eq)) == key) {
            if (found) *found = true;
            return line.substr(eq + 1);
        }
    }
    // Lets a caller that passes found tell a missing name from one with an empty value; the
    // returned string is empty in both cases.
    if (found) *found = false;
    return {};
}

// ---------------------------------------------------------------------------

TPrograma::TPrograma() = default;
// Defined here rather than in the header because destroying the unique_ptr vectors needs the
// complete TVersion, which the header only declares.
TPrograma::~TPrograma() = default;

void TPrograma::FromStrings(const TStrings &lines)
{
    // Read first, so a bad "codigo" throws before any field has changed. Missing names below
    // merely give empty strings.
    Identificador = static_cast<short>(requireInt(lines, "codigo"));
    Nombre = ValueOf(lines, "nombre");
    Descripcion = ValueOf(lines, "descripcion");
}

TStrings TPrograma::ToStrings() const
{
    return {"codigo=" + std::to_string(Identificador), "nombre=" + Nombre, "descripcion=" + Descripcion};
}

// Resets the record to a new, unloaded one, the reverse of the flags SetDatos leaves. OnStatus
// stays attached.
void TPrograma::Init()
{
    Identificador = 0;
    Label.clear();
    Nombre.clear();
    Descripcion.clear();
    Nuevo = true;
    Cargado = false;
    ClearVersiones();
    ClearActualizaciones();
}

void TPrograma::SetDatos(const db::Query &ds)
{
    Identificador = static_cast<short>(ds.field("id").asInteger());
    Label = ds.field("label").asString();
    Nombre = ds.field("nombre").asString();
    Descripcion = ds.field("descripcion").asString();
    Cargado = true;
    Nuevo = false;
}

// Compares the objects, not the pointers, and returns the index of the first equal version, or -1.
// The index holds only until Versiones changes.
int TPrograma::ExisteVersion(const TVersion &v) const
{
    for (std::size_t i = 0; i < Versiones.size(); ++i)
        if (*Versiones[i] == v) return static_cast<int>(i);
    return -1;
}

void TPrograma::ClearVersiones() { Versiones.clear(); }
void TPrograma::ClearActualizaciones() { Actualizaciones.clear(); }

void TPrograma::GuardarActualizaciones()
{
    // Only versions without an owner get this back pointer; one that already points to a program
    // keeps it.
    for (auto &v : Versiones)
        if (!v->Programa) v->Programa = this;
}

// ---------------------------------------------------------------------------

TActualizacion::TActualizacion() : Fecha(db::DateTime::now()) {}

TActualizacion::~TActualizacion()
{
    if (abort_) abort_();
}

void TActualizacion::FromStrings(const TStrings &lines)
{
    Fecha = parseLocalDateTime(ValueOf(lines, "fecha"));
    UrlActualizacion = ValueOf(lines, "urlActualizacion");
    UrlInstruccionesActualizacion = ValueOf(lines, "urlInstruccionesActualizacion");
    UrlInstalacion = ValueOf(lines, "urlInstalacion");
    UrlInstruccionesInstalacion = ValueOf(lines, "urlInstruccionesInstalacion");
    Major = requireInt(lines, "major");
    Minor = requireInt(lines, "minor");
    Release = requireInt(lines, "release");
    Build = requireInt(lines, "build");
    // Lower case is needed because Descargar compares this text exactly with the output of toHex,
    // which is lower case. A missing line gives an empty text, and then no digest is compared.
    Sha256 = LowerCase(ValueOf(lines, "sha256"));
}

TStrings TActualizacion::ToStrings() const
{
    TStrings out = {"fecha=" + formatLocalDateTime(Fecha),
                    "urlActualizacion=" + UrlActualizacion,
                    "urlInstruccionesActualizacion=" + UrlInstruccionesActualizacion,
                    "urlInstalacion=" + UrlInstalacion,
                    "urlInstruccionesInstalacion=" + UrlInstruccionesInstalacion,
                    "major=" + std::to_string(Major),
                    "minor=" + std::to_string(Minor),
                    "release=" + std::to_string(Release),
                    "build=" + std::to_string(Build)};
    if (!Sha256.empty()) out.push_back("sha256=" + Sha256);
    return out;
}

std::string TActualizacion::VersionText() const
{
    return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Release) + "." +
           std::to_string(Build);
}

std::string TActualizacion::NombreFichero(const std::string &url, const std::string &version)
{
    std::string path = url;
    // Query and fragment go first, since a slash or dot inside them would otherwise be taken for
    // part of the file name.
    const auto query = path.find_first_of("?#");
    if (query != std::string::npos) path.erase(query);
    std::replace(path.begin(), path.end(), '\\', '/');
    const auto cut = path.find_last_of("/:");
    // Decoding follows the cut, so an encoded slash ("%2F") cannot move the cut; it turns up
    // inside the name, where usableFileName rejects it.
    std::string name = QUrl::fromPercentEncoding(QByteArray::fromStdString(cut == std::string::npos ? path : path.substr(cut + 1)))
                           .toStdString();
    const auto dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string base = name;
    // For "a.exe.exe" the extension is ".exe", both occurrences go and base is "a", giving "a
    // 2.1.3.0.exe". The search restarts from the beginning each time because an erasure can join
    // characters into a new match.
    if (!ext.empty())
        for (auto at = base.find(ext); at != std::string::npos; at = base.find(ext)) base.erase(at, ext.size());
    // The "x" in front lets the extension pass the rule against a leading dot, so only its
    // characters are judged.
    if (!usableFileName(base) || !usableFileName("x" + ext)) return {};
    return base + " " + version + ext;
}

std::string TActualizacion::CarpetaDescargas(const std::string &label)
{
    return GetVistaPaths().AppDataPath() + kMakerFolder + "/KXUpdates/" + label;
}

void TActualizacion::report(const std::string &text, int image) const
{
    if (OnStatus) OnStatus(text, image);
}

bool TActualizacion::Descargar(std::string &savedPath)
{
    // Stays empty until the target is known; the catch block uses that to decide whether there is
    // a partial file to remove.
    std::string partPath;
    try {
        const QUrl url(QString::fromStdString(UrlInstalacion), QUrl::TolerantMode);
        if (url.scheme().compare("https", Qt::CaseInsensitive) != 0 || url.host().isEmpty())
            throw std::runtime_error("Solo se descargan instaladores por HTTPS: " + UrlInstalacion);
        const std::string name = NombreFichero(UrlInstalacion, VersionText());
        if (name.empty()) throw std::runtime_error("Nombre de instalador no válido: " + UrlInstalacion);
        const std::string folder = CarpetaDescargas(Programa ? Programa->Label : std::string());
        std::filesystem::create_directories(folder);
        const std::string target = folder + "/" + name;
        partPath = target + ".part";

        // Clears a cancellation left from an earlier call, which would otherwise make this
        // download end as cancelled.
        Cancelado = false;
        std::unique_ptr<QNetworkAccessManager> own;
        QNetworkAccessManager *net = Cliente;
        if (!net) {
            own = std::make_unique<QNetworkAccessManager>();
            net = own.get();
        }
        update::HttpOptions options;
        // The HTTPS test above covers only the first address; following a redirect would lead to
        // one it has not seen.
        options.followRedirects = false;
        options.progress = [this](qint64 received, qint64 total) {
            if (OnProgress) OnProgress(received, total);
        };
        options.abortHook = [this](std::function<void()> abort) { abort_ = std::move(abort); };
        const auto answer = update::httpGet(*net, url, options);

        // Tested before answer.ok so that a cancelled request is reported as such and not as an
        // error. Nothing has been written to disk yet.
        if (Cancelado) {
            report("Descarga cancelada", 1);
            return false;
        }
        if (!answer.ok) throw std::runtime_error(answer.error.toStdString());
        // A negative expectedSize skips this comparison.
        if (answer.expectedSize >= 0 && answer.expectedSize != answer.body.size())
            throw std::runtime_error("Descarga incompleta: " + std::to_string(answer.body.size()) + " de " +
                                     std::to_string(answer.expectedSize) + " bytes");
        if (!Sha256.empty()) {
            const std::string digest =
                QCryptographicHash::hash(answer.body, QCryptographicHash::Sha256).toHex().toStdString();
            if (digest != Sha256) throw std::runtime_error("La suma SHA-256 del instalador no coincide");
        }
        report("Descarga completa", 0);
        {
            std::ofstream out(partPath, std::ios::binary | std::ios::trunc);
            out.write(answer.body.constData(), answer.body.size());
            // Closing flushes the buffer, so a write that fails late, on a full disk for instance,
            // still shows in the stream state tested next.
            out.close();
            if (!out) throw std::runtime_error("No se puede escribir " + partPath);
        }
        // Both names lie in the same folder, so the file is renamed rather than copied, and a
        // failure before this step leaves an earlier installer untouched.
        std::filesystem::rename(partPath, target);  // replaces an older copy only now
        savedPath = target;
        return true;
    } catch (const std::exception &e) {
        if (!partPath.empty()) {
            std::error_code ignored;
            std::filesystem::remove(partPath, ignored);
        }
        report("Error descargando actualización:", 1);
        report(e.what(), -1);
        return false;
    }
}

void TActualizacion::CancelarDescarga()
{
    if (abort_) abort_();
    // Descargar reads this flag once httpGet has returned. Setting it with no download running has
    // no lasting effect, because the next Descargar clears it.
    Cancelado = true;
}
