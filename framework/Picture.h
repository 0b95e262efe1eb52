#pragma once
// A picture as the business objects hold it: its bytes and their format,
// recognised by signature. The touch kit decodes it (QImage); a business object
// never does.
#include "db/Value.h"

#include <istream>
#include <string>

enum class PictureFormat { None, Png, Jpeg, Bmp, Gif, Icon, Wmf, Emf, Tiff };

struct TPicture {
    db::Bytes Data;
    PictureFormat Format = PictureFormat::None;
    // Drawn transparent: a graphic of the general loader (bitmaps and the rest)
    // is drawn without its background colour; a PNG keeps its own alpha channel.
    bool Transparent = false;

    bool Empty() const { return Data.empty(); }
    void Clear() { *this = TPicture(); }
    const char *Extension() const;  // "png", "jpg", "bmp", "gif", "ico", "wmf", "emf", "tif"; "" when empty
    bool operator==(const TPicture &) const = default;
};

// The format of the leading bytes; PNG is recognised by "PNG" at offsets 1 to 3.
PictureFormat DetectPictureFormat(const db::Bytes &bytes);

// The picture in a seekable stream, read whole from its start whatever its
// position. Bytes of no known format give an empty picture. Throws
// std::runtime_error when the stream cannot be read or PNG data are damaged.
TPicture LoadPictureFromStream(std::istream &in);
TPicture LoadPictureFromBytes(db::Bytes bytes);  // a blob
