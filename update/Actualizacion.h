#pragma once
// What the update service tells about a program and its updates, and the
// download of an update's installer.
#include "db/DateTime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {
class Query;
}
class QNetworkAccessManager;
class TVersion;
class TActualizacion;

// Status report of the update check: text and image index (0 information, 1 error, -1 continues the row before).
using TStatusCallback = std::function<void(const std::string &text, int imageIndex)>;

// "name=value" lines; the service's comma text split into items.
using TStrings = std::vector<std::string>;
// The value of the first "name=…" line, names compared without regard to case.
std::string ValueOf(const TStrings &lines, const std::string &name, bool *found = nullptr);

class TPrograma {
public:
    TPrograma();
    ~TPrograma();
    TPrograma(const TPrograma &) = delete;
    TPrograma &operator=(const TPrograma &) = delete;

    short Identificador = 0;
    std::string Label;  // the code the service knows the program by ("ZELT")
    std::string Nombre;
    std::string Descripcion;
    bool Nuevo = false;
    bool Cargado = false;
    TStatusCallback OnStatus;
    std::vector<std::unique_ptr<TVersion>> Versiones;
    std::vector<std::unique_ptr<TActualizacion>> Actualizaciones;

    // "codigo" (throws std::invalid_argument when missing or not a number), "nombre", "descripcion".
    void FromStrings(const TStrings &lines);
    TStrings ToStrings() const;
    void Init();
    void SetDatos(const db::Query &ds);
    int ExisteVersion(const TVersion &v) const;
    void ClearVersiones();
    void ClearActualizaciones();
    void GetVersiones() { ClearVersiones(); }
    void GuardarActualizaciones();
};

class TActualizacion {
public:
    TActualizacion();
    ~TActualizacion();
    TActualizacion(const TActualizacion &) = delete;
    TActualizacion &operator=(const TActualizacion &) = delete;

    std::string UrlActualizacion = "0";
    std::string UrlInstruccionesActualizacion = "0";
    std::string UrlInstalacion = "0";
    std::string UrlInstruccionesInstalacion = "0";
    int Major = 1, Minor = 0, Release = 0, Build = 0;
    db::DateTime Fecha;
    // The installer's SHA-256 (hex) when the service gives one ("sha256"); checked after the download.
    std::string Sha256;
    QNetworkAccessManager *Cliente = nullptr;  // download client, not owned; a private one when none
    bool Cancelado = false;
    TStatusCallback OnStatus;
    std::function<void(long long received, long long total)> OnProgress;
    TPrograma *Programa = nullptr;  // not owned

    // "fecha" first, then the addresses, then the four numbers; a missing or
    // unreadable date or number throws std::invalid_argument and leaves the
    // fields after it as they were.
    void FromStrings(const TStrings &lines);
    TStrings ToStrings() const;
    std::string VersionText() const;  // "2.1.3.0"

    // Downloads the installer into the program's updates folder. Only HTTPS
    // addresses are fetched; the data goes to a ".part" file that takes the
    // final name only once complete (size and SHA-256 checked). Reports through
    // OnStatus; never throws. Returns true with the saved path in savedPath.
    bool Descargar(std::string &savedPath);
    void CancelarDescarga();
    bool Descargando() const { return static_cast<bool>(abort_); }

    // Installer file name for the address and version: the address's last part
    // with every occurrence of its extension removed, a blank, the version, the
    // extension ("Zeltora_Setup 2.1.3.0.exe"). Empty when the address names no
    // usable file.
    static std::string NombreFichero(const std::string &url, const std::string &version);
    // Folder the updates of a program are downloaded to:
    // per-user data + "/Tolvar Roruverizoz/KXUpdates/" + label.
    static std::string CarpetaDescargas(const std::string &label);

private:
    void report(const std::string &text, int image) const;
    std::function<void()> abort_;
};
