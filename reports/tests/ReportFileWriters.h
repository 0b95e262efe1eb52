#pragma once
// Report files for the browser tests, written the way the programs that make
// them do: OLE2 compound files (workbooks ".xls", Crystal ".rpt") through
// libgsf's OLE2 writer with a SummaryInformation stream, OOXML workbooks as a
// ZIP package through libzip, and our own layouts as text.
#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace reportstest {

struct DocProps {
    std::string title, subject, author, comments, keywords;
};

namespace detail {

inline void gsfCheck(bool ok, const char *what) {
    if (!ok) throw std::runtime_error(std::string("libgsf: ") + what);
}

inline void insertString(GsfDocMetaData *meta, const char *name, const std::string &value) {
    if (value.empty()) return;
    GValue *v = g_new0(GValue, 1);
    g_value_init(v, G_TYPE_STRING);
    g_value_set_string(v, value.c_str());
    gsf_doc_meta_data_insert(meta, g_strdup(name), v);
}

// An OLE2 file with a "Workbook" stream and, when given, the summary stream
// written by `summary` into its child.
template <class WriteSummary>
void writeOle2(const std::string &path, bool withSummary, WriteSummary summary) {
    gsf_init();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    GError *error = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(path.c_str(), &error);
    if (!sink) {
        std::string message = error ? error->message : "sin detalle";
        if (error) g_error_free(error);
        throw std::runtime_error("libgsf: " + message);
    }
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    GsfOutput *book = gsf_outfile_new_child(ole, "Workbook", FALSE);
    const std::string body(600, 'x');  // a stand-in for the workbook's records
    gsfCheck(gsf_output_write(book, body.size(), reinterpret_cast<const guint8 *>(body.data())), "Workbook");
    gsf_output_close(book);
    g_object_unref(book);
    if (withSummary) {
        GsfOutput *child = gsf_outfile_new_child(ole, "\005SummaryInformation", FALSE);
        summary(child);
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsfCheck(gsf_output_close(GSF_OUTPUT(ole)), "close");
    g_object_unref(ole);
}

inline void put16(std::string &b, std::uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
}
inline void put32(std::string &b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(b, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace detail

// An OLE2 document whose SummaryInformation carries the properties, written by
// libgsf's own property-set writer (narrow strings).
inline void WriteOle2Document(const std::string &path, const DocProps &p) {
    detail::writeOle2(path, true, [&](GsfOutput *out) {
        GsfDocMetaData *meta = gsf_doc_meta_data_new();
        detail::insertString(meta, GSF_META_NAME_TITLE, p.title);
        detail::insertString(meta, GSF_META_NAME_SUBJECT, p.subject);
        detail::insertString(meta, GSF_META_NAME_CREATOR, p.author);
        detail::insertString(meta, GSF_META_NAME_DESCRIPTION, p.comments);
        detail::insertString(meta, GSF_META_NAME_KEYWORDS, p.keywords);
        detail::gsfCheck(gsf_doc_meta_data_write_to_msole(meta, out, FALSE), "SummaryInformation");
        g_object_unref(meta);
    });
}

// An OLE2 document without a SummaryInformation stream.
inline void WriteOle2WithoutSummary(const std::string &path) {
    detail::writeOle2(path, false, [](GsfOutput *) {});
}

// One property of a hand-made summary set: its id, type and stored value bytes.
struct RawProperty {
    std::uint32_t id;
    std::uint16_t type;
    std::string value;  // the bytes after the type and padding
};

inline RawProperty NarrowProperty(std::uint32_t id, const std::string &bytes) {
    std::string v;
    detail::put32(v, static_cast<std::uint32_t>(bytes.size() + 1));
    v += bytes;
    v += '\0';
    while (v.size() % 4) v += '\0';
    return {id, 30, v};
}

inline RawProperty WideProperty(std::uint32_t id, const std::u16string &text) {
    std::string v;
    detail::put32(v, static_cast<std::uint32_t>(text.size() + 1));
    for (char16_t c : text) detail::put16(v, static_cast<std::uint16_t>(c));
    detail::put16(v, 0);
    while (v.size() % 4) v += '\0';
    return {id, 31, v};
}

inline RawProperty IntProperty(std::uint32_t id, std::int32_t value) {
    std::string v;
    detail::put32(v, static_cast<std::uint32_t>(value));
    return {id, 3, v};
}

inline RawProperty CodePageProperty(std::uint16_t codePage) {
    std::string v;
    detail::put16(v, codePage);
    detail::put16(v, 0);
    return {1, 2, v};
}

// The SummaryInformation stream of the properties, byte by byte.
inline std::string SummaryStream(const std::vector<RawProperty> &props) {
    using detail::put16;
    using detail::put32;
    std::string section;
    const std::uint32_t headerSize = 8 + 8 * static_cast<std::uint32_t>(props.size());
    std::string values;
    std::string index;
    for (const RawProperty &p : props) {
        put32(index, p.id);
        put32(index, headerSize + static_cast<std::uint32_t>(values.size()));
        put16(values, p.type);
        put16(values, 0);
        values += p.value;
    }
    put32(section, headerSize + static_cast<std::uint32_t>(values.size()));
    put32(section, static_cast<std::uint32_t>(props.size()));
    section += index + values;

    std::string s;
    put16(s, 0xFFFE);
    put16(s, 0);
    put32(s, 0x00020006);
    s += std::string(16, '\0');
    put32(s, 1);
    const unsigned char fmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                     0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    s.append(reinterpret_cast<const char *>(fmtid), 16);
    put32(s, 48);
    return s + section;
}

// An OLE2 document whose SummaryInformation stream holds these bytes.
inline void WriteOle2RawSummary(const std::string &path, const std::string &stream) {
    detail::writeOle2(path, true, [&](GsfOutput *out) {
        detail::gsfCheck(gsf_output_write(out, stream.size(), reinterpret_cast<const guint8 *>(stream.data())),
                         "stream");
    });
}

// docProps/core.xml as a spreadsheet program writes it.
inline std::string CoreXml(const DocProps &p) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    auto add = [&x](const char *tag, const std::string &value) {
        if (!value.empty()) x += std::string("<") + tag + ">" + value + "</" + tag + ">";
    };
    add("dc:title", p.title);
    add("dc:subject", p.subject);
    add("dc:creator", p.author);
    add("cp:keywords", p.keywords);
    add("dc:description", p.comments);
    x += "<cp:lastModifiedBy>Cocina</cp:lastModifiedBy></cp:coreProperties>";
    return x;
}

// A ZIP package with these entries (name, bytes).
inline void WriteZip(const std::string &path, const std::vector<std::pair<std::string, std::string>> &entries) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int code = 0;
    zip_t *archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw std::runtime_error("libzip: no se puede crear " + path);
    for (const auto &[name, bytes] : entries) {
        zip_source_t *source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("libzip: " + name);
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("libzip: no se puede cerrar " + path);
    }
}

// An OOXML workbook whose docProps/core.xml is the text.
inline void WriteOoxmlWithCore(const std::string &path, const std::string &coreXml) {
    WriteZip(path, {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
                    {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook/>"},
                    {"docProps/core.xml", coreXml}});
}

inline void WriteOoxmlDocument(const std::string &path, const DocProps &p) { WriteOoxmlWithCore(path, CoreXml(p)); }

// One of our layouts with the properties in its [Report] section.
inline void WriteLayout(const std::string &path, const DocProps &p) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "ZRL 1\n[Report]\n";
    if (!p.title.empty()) out << "Title=" << p.title << "\n";
    if (!p.subject.empty()) out << "Subject=" << p.subject << "\n";
    if (!p.author.empty()) out << "Author=" << p.author << "\n";
    if (!p.comments.empty()) out << "Comments=" << p.comments << "\n";
    if (!p.keywords.empty()) out << "Keywords=" << p.keywords << "\n";
    out << "[Header]\nPrueba\n";
}

}  // namespace reportstest
