#pragma once
// The main window's pictures, drawn rather than shipped: the action images
// (ImageList32, indexed as the actions name them), their greyed copies, the
// minimise picture of the bottom bar and the maker's logo of the side menu.
#include "touch/ImageList.h"

#include <QImage>

#include <memory>

namespace mainimages {

// Indexes of ImageList32.
enum Index {
    Minimizar = 0,
    Preparacion = 1,
    Listo = 2,
    Incidencia = 3,
    Finalizado = 4,
    MostLeft = 5,
    Left = 6,
    Right = 7,
    MostRight = 8,
    Config = 9,
    Exit = 10,
    About = 11,
    User = 12,
    RemoteHelp = 13,
    Refrescar = 14,
    Imprimir = 15,
    BaseDatos = 16,
    Funcionamiento = 17,
    Aplicacion = 18,
    Personalizacion = 19,
    Video = 20,
    Servido = 21,
    Count = 22
};

// One action picture of the given size.
QImage Draw(int index, int size = 32);
// ImageList32: every index above, 32 x 32.
std::unique_ptr<TImageList> MakeImageList32();
// ImageList42x25: the bottom bar's minimise picture.
std::unique_ptr<TImageList> MakeImageList42x25();
// The maker's logo at the top of the side menu.
QImage Logo(int width, int height);

}  // namespace mainimages
