/*
 * Recognises an image by its leading bytes and wraps the bytes with their format in a TPicture; no
 * pixel is decoded. A stream is read whole and handed to LoadPictureFromBytes, which detects the
 * format, checks the chunk structure of a PNG and only then moves the bytes in. Unknown bytes come
 * back as an empty picture, while a damaged PNG throws.
 */
#include "framework/Picture.h"

#include <cstring>
#include <iterator>
#include <stdexcept>

namespace {

bool StartsWith(const db::Bytes &b, std::initializer_list<std::uint8_t> sig, std::size_t at = 0) {
    // Data shorter than the offset plus the signature is no match, so callers may probe an empty
    // or tiny buffer.
    if (b.size() < at + sig.size()) return false;
    return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// The caller must have checked that four bytes follow `at`. Each byte is widened to unsigned
// before the shift, so a high byte of 0x80 or more cannot overflow a signed int.
std::uint32_t BigEndian32(const db::Bytes &b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           std::uint32_t(b[at + 3]);
}

// A PNG's signature and chunk chain must be whole, from IHDR to IEND: what a
// decoder needs before it reads a pixel.
void CheckPng(const db::Bytes &b) {
    auto damaged = [] { throw std::runtime_error("La imagen PNG no es válida: sus datos están dañados"); };
    if (!StartsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) damaged();
    std::size_t at = 8;
    bool first = true;
    while (true) {
        // A chunk takes 12 bytes besides its data: length, type and CRC, four each. This check
        // also covers the reads of length and type below.
        if (at + 12 > b.size()) damaged();
        std::uint32_t length = BigEndian32(b, at);
        std::string type(reinterpret_cast<const char *>(&b[at + 4]), 4);
        if (first && (type != "IHDR" || length != 13)) damaged();
        first = false;
        // Comparing length alone first keeps the sum from wrapping where std::size_t has 32 bits.
        if (length > b.size() || at + 12 + length > b.size()) damaged();
        if (type == "IEND") return;
        // IHDR starts at 8 with 13 data bytes, so the next chunk starts at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
}

}  // namespace

const char *TPicture::Extension() const {
    switch (Format) {
        case PictureFormat::Png: return "png";
        case PictureFormat::Jpeg: return "jpg";
        case PictureFormat::Bmp: return "bmp";
        case PictureFormat::Gif: return "gif";
        case PictureFormat::Icon: return "ico";
        case PictureFormat::Wmf: return "wmf";
        case PictureFormat::Emf: return "emf";
        case PictureFormat::Tiff: return "tif";
        case PictureFormat::None: break;
    }
    return "";
}

PictureFormat DetectPictureFormat(const db::Bytes &b) {
    // The first byte is not tested here, so data with "PNG" at offset 1 but another first byte
    // counts as PNG and is then refused by CheckPng.
    if (StartsWith(b, {'P', 'N', 'G'}, 1)) return PictureFormat::Png;
    if (StartsWith(b, {0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
    if (StartsWith(b, {'B', 'M'})) return PictureFormat::Bmp;
    if (StartsWith(b, {'G', 'I', 'F', '8'})) return PictureFormat::Gif;
    if (StartsWith(b, {0x00, 0x00, 0x01, 0x00})) return PictureFormat::Icon;
    if (StartsWith(b, {0xD7, 0xCD, 0xC6, 0x9A})) return PictureFormat::Wmf;
    if (StartsWith(b, {0x01, 0x00, 0x00, 0x00}) && StartsWith(b, {' ', 'E', 'M', 'F'}, 40)) return PictureFormat::Emf;
    if (StartsWith(b, {'I', 'I', 0x2A, 0x00}) || StartsWith(b, {'M', 'M', 0x00, 0x2A})) return PictureFormat::Tiff;
    return PictureFormat::None;
}

TPicture LoadPictureFromBytes(db::Bytes bytes) {
    TPicture p;
    PictureFormat f = DetectPictureFormat(bytes);
    if (f == PictureFormat::None) return p;
    if (f == PictureFormat::Png) CheckPng(bytes);
    p.Format = f;
    p.Transparent = f != PictureFormat::Png;
    p.Data = std::move(bytes);
    return p;
}

TPicture LoadPictureFromStream(std::istream &in) {
    // A stream already read to its end carries failbit, which would make the seek fail.
    in.clear();
    in.seekg(0, std::ios::beg);
    if (!in) throw std::runtime_error("No se puede leer la imagen: el flujo no admite posicionarse");
    db::Bytes bytes;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) bytes.insert(bytes.end(), buf, buf + in.gcount());
    if (in.bad()) throw std::runtime_error("No se puede leer la imagen");
    return LoadPictureFromBytes(std::move(bytes));
}
