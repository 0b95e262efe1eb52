/*
 * Fills a list with five "Name=value" lines about a report, by one route for each storage format.
 * For compound files, ReadSummaryProperties opens the container through libgsf, loads the property
 * stream into memory and hands it to PropertySet, which has to find its section before it is asked
 * for texts. For ZIP packages, ReadCoreProperties loads one entry through libzip and cuts the
 * values out of its text, while ReadLayoutProperties takes them from a loaded TReportLayout. The
 * three share kNames for the names and order of the lines.
 */
#include "reports/DocumentProperties.h"

#include "framework/StrUtils.h"
#include "reports/ReportLayout.h"

#include <QString>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-utils.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// Far beyond any real property set or core.xml; a larger one is damage.
constexpr std::size_t kMaxPartSize = 16u * 1024u * 1024u;

// The arrays of ids, tags and values in the three readers are matched to these names by index, so
// a change of order here has to be made in each of them.
const char *const kNames[] = {"Title", "Subject", "Author", "Comments", "KeyWords"};

// libgsf has to be initialised before its first use; call_once keeps that to a single run even
// when several threads read reports.
void gsfInit() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

struct GObjectUnref {
    void operator()(void *object) const {
        if (object) g_object_unref(object);
    }
};
template <class T>
using GsfPtr = std::unique_ptr<T, GObjectUnref>;

// Takes ownership of the error and frees it, so the caller must not touch the pointer afterwards.
// The message is copied first, because it belongs to the GError.
std::string takeError(GError *error, const std::string &fallback) {
    std::string text = error && error->message ? error->message : fallback;
    if (error) g_error_free(error);
    return text;
}

// ---- OLE property sets ----------------------------------------------------

// FMTID_SummaryInformation {F29F85E0-4FF9-1068-AB91-08002B27B3D9} as stored.
const unsigned char kSummaryFmtId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                         0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};

enum : std::uint16_t { VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_BSTR = 8, VT_LPSTR = 30, VT_LPWSTR = 31 };
// With this code page even the strings typed as narrow hold UTF-16, so Text sends them to utf16()
// and not through iconv.
constexpr int kCodePageUtf16 = 1200;
constexpr int kCodePageAnsi = 1252;  // what a set without a code page was written in

// Parses a copy of the stream held in memory. Locate must come first: until it succeeds count_ is
// 0 and Text finds nothing. Offsets from the file are checked before the bytes behind them are
// read.
class PropertySet {
public:
    PropertySet(std::string bytes, std::string path) : b_(std::move(bytes)), path_(std::move(path)) {}

    // The section of the summary set; false when the stream holds none.
    bool Locate() {
        need(0, 28);
        if (u16(0) != 0xFFFE) damaged("orden de bytes desconocido");
        const std::uint32_t sets = u32(24);
        if (sets > 64) damaged("número de conjuntos de propiedades");
        for (std::uint32_t i = 0; i < sets; ++i) {
            // The header takes 28 bytes and each directory entry 20: a 16-byte format id and a
            // 4-byte section offset. The second entry (i = 1) thus starts at 48 and its offset
            // lies at 64.
            const std::size_t at = 28 + 20 * static_cast<std::size_t>(i);
            need(at, 20);
            if (std::memcmp(b_.data() + at, kSummaryFmtId, 16) != 0) continue;
            section_ = u32(at + 16);
            need(section_, 8);
            const std::uint32_t size = u32(section_);
            count_ = u32(section_ + 4);
            // The section starts with its size and property count, followed by 8-byte pairs of id
            // and offset. A size of 48 leaves room for (48 - 8) / 8 = 5 pairs at most. This check
            // is what lets offsetOf read the pairs without further range tests.
            if (size < 8 || size > b_.size() - section_ || count_ > (size - 8) / 8) damaged("sección de propiedades");
            codePage_ = kCodePageAnsi;
            if (const auto at1 = offsetOf(1)) {
                need(*at1, 6);
                // Read as unsigned on purpose: UTF-8, code page 65001, does not fit a signed
                // 16-bit value and is stored as -535, bytes E9 FD, which gives 0xFDE9 = 65001
                // here.
                if (u16(*at1) == VT_I2) codePage_ = u16(*at1 + 4);
            }
            return true;
        }
        return false;
    }

    std::string Text(std::uint32_t id) {
        const auto at = offsetOf(id);
        if (!at) return {};
        need(*at, 4);
        const std::uint16_t type = u16(*at);
        switch (type) {
        case VT_EMPTY:
        case VT_NULL:
            return {};
        case VT_LPSTR:
        case VT_BSTR: {
            need(*at + 4, 4);
            const std::uint32_t size = u32(*at + 4);
            need(*at + 8, size);
            std::string raw = b_.substr(*at + 8, size);
            if (codePage_ == kCodePageUtf16) return utf16(raw);
            // The stored size may include the terminator and padding, so the text ends at the
            // first NUL: 8 bytes holding "Hola" and four NULs give "Hola".
            if (auto nul = raw.find('\0'); nul != std::string::npos) raw.resize(nul);
            return narrow(raw);
        }
        case VT_LPWSTR: {
            need(*at + 4, 4);
            const std::uint32_t length = u32(*at + 4);
            // Here the length counts 16-bit units, not bytes: 5 units take 10 bytes. The limit
            // also keeps the doubling below from overflowing a 32-bit size_t.
            if (length > kMaxPartSize / 2) damaged("longitud de texto");
            need(*at + 8, 2 * static_cast<std::size_t>(length));
            return utf16(b_.substr(*at + 8, 2 * static_cast<std::size_t>(length)));
        }
        default:
            throw EDocumentProperties("La propiedad " + std::to_string(id) + " del resumen de «" + path_ +
                                      "» no es un texto (tipo " + std::to_string(type) + ")");
        }
    }

private:
    // Looks an id up in the pairs and returns its position in the whole stream; the first match
    // wins. Stored offsets count from the section start, so offset 56 in a section at 48 gives
    // 104. Only the start is checked here; callers still need() the bytes they read.
    std::optional<std::size_t> offsetOf(std::uint32_t id) {
        for (std::uint32_t i = 0; i < count_; ++i) {
            const std::size_t entry = section_ + 8 + 8 * static_cast<std::size_t>(i);
            if (u32(entry) == id) {
                const std::size_t at = section_ + static_cast<std::size_t>(u32(entry + 4));
                if (at < section_ || at >= b_.size()) damaged("posición de la propiedad " + std::to_string(id));
                return at;
            }
        }
        return std::nullopt;
    }

    std::string utf16(const std::string &raw) const {
        std::u16string units(raw.size() / 2, u'\0');
        // Units are built from byte pairs, low byte first, whatever the byte order of the machine:
        // E9 00 gives U+00E9.
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                             (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
        if (auto nul = units.find(u'\0'); nul != std::u16string::npos) units.resize(nul);
        return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdString();
    }

    std::string narrow(const std::string &raw) const {
        // An empty text returns before the converter is opened, so an unknown code page matters
        // only when there is something to convert.
        if (raw.empty()) return {};
        GIConv conv = gsf_msole_iconv_open_codepage_for_import("UTF-8", codePage_);
        if (conv == reinterpret_cast<GIConv>(-1) || !conv)
            throw EDocumentProperties("Página de códigos " + std::to_string(codePage_) + " desconocida en «" + path_ +
                                      "»");
        gsize written = 0;
        GError *error = nullptr;
        gchar *out = g_convert_with_iconv(raw.data(), static_cast<gssize>(raw.size()), conv, nullptr, &written, &error);
        // Closed before the result is tested, so that the throw below does not leak the converter.
        g_iconv_close(conv);
        if (!out)
            throw EDocumentProperties("Texto no válido en la página de códigos " + std::to_string(codePage_) +
                                      " en «" + path_ + "»: " + takeError(error, "conversión fallida"));
        std::string text(out, written);
        g_free(out);
        return text;
    }

    void need(std::size_t at, std::size_t n) const {
        // Written as a subtraction because at + n could wrap around. With 100 bytes, at = 96 and n
        // = 8 fails, since only 4 remain.
        if (at > b_.size() || n > b_.size() - at) damaged("datos cortados");
    }
    [[noreturn]] void damaged(const std::string &what) const {
        throw EDocumentProperties("Resumen de propiedades dañado en «" + path_ + "»: " + what);
    }
    // Neither u16 nor u32 checks the range; the caller must have done so.
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(b_[at]) |
                                          (static_cast<unsigned char>(b_[at + 1]) << 8));
    }
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }

    std::string b_, path_;
    std::size_t section_ = 0;
    std::uint32_t count_ = 0;
    int codePage_ = kCodePageAnsi;
};

std::string readAll(GsfInput *input, const std::string &path) {
    const gsf_off_t size = gsf_input_size(input);
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxPartSize)
        throw EDocumentProperties("Resumen de propiedades de tamaño no válido en «" + path + "»");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Given a buffer, gsf_input_read fills it and returns null on failure. An empty stream skips
    // the read and is then rejected by Locate, which needs 28 bytes.
    if (size > 0 && !gsf_input_read(input, static_cast<std::size_t>(size), reinterpret_cast<guint8 *>(bytes.data())))
        throw EDocumentProperties("No se puede leer el resumen de propiedades de «" + path + "»");
    return bytes;
}

// ---- OOXML packages --------------------------------------------------------

std::string readZipEntry(const std::string &path, const char *entry) {
    int code = 0;
    zip_t *archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw EDocumentProperties("No se puede abrir «" + path + "» como paquete ZIP: " + text);
    }
    // The archive is only read, so it is discarded rather than closed with zip_close; the guard
    // does this on each exit, including the throws below.
    std::unique_ptr<zip_t, void (*)(zip_t *)> guard(archive, [](zip_t *z) { zip_discard(z); });
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, entry, 0, &st) != 0)
        throw EDocumentProperties("«" + path + "» no contiene " + entry + ": " + zip_strerror(archive));
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
        throw EDocumentProperties(std::string(entry) + " de «" + path + "» es demasiado grande");
    zip_file_t *file = zip_fopen(archive, entry, 0);
    if (!file) throw EDocumentProperties("No se puede leer " + std::string(entry) + " de «" + path + "»: " +
                                         zip_strerror(archive));
    std::string bytes(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
    // Fetched before zip_fclose, because the text belongs to the open file.
    const std::string fileError = got < 0 ? zip_file_strerror(file) : "";
    zip_fclose(file);
    // A short read counts as a failure too, so a truncated entry never passes for a complete one.
    if (got < 0 || static_cast<std::size_t>(got) != bytes.size())
        throw EDocumentProperties("No se puede leer " + std::string(entry) + " de «" + path + "»: " +
                                  (fileError.empty() ? "datos incompletos" : fileError));
    return bytes;
}

// What lies between the first start tag and the first end tag, by the letters.
QString cutBetween(const QString &text, const QString &startTag, const QString &endTag) {
    // The end tag is searched first and the start tag only before it:
    // "<dc:title>Ventas</dc:title>" gives "Ventas". Without an end tag the value runs to the end
    // of the text; without a start tag it is empty.
    const qsizetype end = text.indexOf(endTag, 0, Qt::CaseInsensitive);
    const QString piece = end < 0 ? text : text.left(end);
    const qsizetype start = piece.indexOf(startTag, 0, Qt::CaseInsensitive);
    return start < 0 ? QString() : piece.mid(start + startTag.size());
}

}  // namespace

std::string PropertyValue(const TPropertyList &list, const std::string &name) {
    for (const auto &line : list) {
        // Only the first "=" separates, so "Title=A=B" has the value "A=B". Lines without one are
        // skipped.
        const auto eq = line.find('=');
        if (eq != std::string::npos && SameText(line.substr(0, eq), name)) return line.substr(eq + 1);
    }
    return {};
}

void ReadSummaryProperties(const std::string &path, TPropertyList &list) {
    gsfInit();
    GError *error = nullptr;
    GsfPtr<GsfInput> input(gsf_input_stdio_new(path.c_str(), &error));
    if (!input) throw EDocumentProperties("No se puede abrir «" + path + "»: " + takeError(error, "error de lectura"));
    GsfPtr<GsfInfile> storage(gsf_infile_msole_new(input.get(), &error));
    if (!storage)
        throw EDocumentProperties("«" + path + "» no es un documento de almacenamiento estructurado: " +
                                  takeError(error, "formato desconocido"));
    list.clear();
    GsfPtr<GsfInput> stream(gsf_infile_child_by_name(storage.get(), "\005SummaryInformation"));
    if (!stream) return;
    PropertySet set(readAll(stream.get(), path), path);
    if (!set.Locate()) return;
    // Comments is property 6 and keywords is 5; the swap follows the order of kNames.
    const std::uint32_t ids[] = {2, 3, 4, 6, 5};
    TPropertyList lines;
    // Collected apart, so that a property that fails to convert leaves the caller's list empty and
    // not half filled.
    for (int i = 0; i < 5; ++i) lines.push_back(std::string(kNames[i]) + "=" + set.Text(ids[i]));
    list = std::move(lines);
}

void ReadCoreProperties(const std::string &path, TPropertyList &list) {
    list.clear();
    const std::string bytes = readZipEntry(path, "docProps/core.xml");
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // In kNames order: the creator becomes Author and the description Comments.
    const char *const tags[] = {"dc:title", "dc:subject", "dc:creator", "dc:description", "cp:keywords"};
    for (int i = 0; i < 5; ++i) {
        const QString tag = QString::fromLatin1(tags[i]);
        const QString value = cutBetween(text, "<" + tag + ">", "</" + tag + ">");
        list.push_back(std::string(kNames[i]) + "=" + value.toStdString());
    }
}

void ReadLayoutProperties(const std::string &path, TPropertyList &list) {
    list.clear();
    try {
        const TReportLayout layout = TReportLayout::LoadFromFile(path);
        const std::string *values[] = {&layout.Title, &layout.Subject, &layout.Author, &layout.Comments,
                                       &layout.Keywords};
        for (int i = 0; i < 5; ++i) list.push_back(std::string(kNames[i]) + "=" + *values[i]);
    } catch (const EReportError &e) {
        // Rethrown so that callers can handle a bad layout with the same catch as the other two
        // formats.
        throw EDocumentProperties(e.what());
    }
}
