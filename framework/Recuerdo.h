#pragma once
// What a save may change in an object's memory, taken just before the save so
// that a refused save puts it back (framework::GuardarEntero does it after the
// rollback): the object then stands as the user left it, and saving it again
// is the same save, not one that believes its rows are already stored.
//
//     framework::TRecuerdo r;
//     r.Copia(Nuevo, Modificado, Fila);              // copied now, assigned back
//     r.Y([&, n = Lineas.size()] { Lineas.resize(n); });  // anything not copied whole
#include <functional>
#include <utility>
#include <vector>

namespace framework {

class TRecuerdo {
public:
    // Remembers each object as it is now, by copy: Restaurar assigns the copy
    // back to it. The objects must outlive the TRecuerdo.
    template <class... T>
    TRecuerdo &Copia(T &...objetos) {
        (Una(objetos), ...);
        return *this;
    }
    // How to put back what is not copied whole, as taken now (a snapshot's
    // Restaurar, a list's length).
    TRecuerdo &Y(std::function<void()> restaurar) {
        if (restaurar) restaurar_.push_back(std::move(restaurar));
        return *this;
    }
    // Puts back everything, the last taken first.
    void Restaurar() const {
        for (auto it = restaurar_.rbegin(); it != restaurar_.rend(); ++it) (*it)();
    }

private:
    template <class T>
    void Una(T &objeto) {
        restaurar_.emplace_back([&objeto, copia = objeto] { objeto = copia; });
    }

    std::vector<std::function<void()>> restaurar_;
};

}  // namespace framework
