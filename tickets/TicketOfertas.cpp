// The ticket's offers: applying the catalogue's offers in force to the lines
// and taking them off again.
//
// An applied offer stays on its line (written with the line's OFERTA_) and
// keeps the line out of further offers until LimpiarOfertas. X-for-Y offers
// may split a line in two: the remainder is inserted right after it, which
// moves every later line one position on. A line's position is also the
// identity of its kitchen rows, so offers belong on a ticket before its first
// sending to the kitchen.
#include "catalogue/Marca.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/SubFamilia.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Converted to an integer toward zero, as the offers count quantities.
int Truncar(double value) { return static_cast<int>(std::trunc(value)); }

bool LibreParaOfertas(const TLineaVenta &l) {
    return !l.OfertaUsada && l.DTO == 0 && l.TFIDE_PUNTOS_CANJEADOS == 0;
}

const std::string &CodigoArticulo(const TLineaVenta &l) { return l.Articulo.ARTICULO_; }
const std::string &CodigoMarca(const TLineaVenta &l) { return l.Articulo.Marca->MARCA_; }
const std::string &CodigoSubFamilia(const TLineaVenta &l) { return l.Articulo.GetSubFamilia().SUBFAMILIA_; }

// Where the offer reaches the line: 'A' article, 'M' brand, 'S' subfamily,
// or ' ' when none of its lists holds it.
char Ambito(const TOferta &f, const TLineaVenta &l) {
    if (f.ContieneArticulo(CodigoArticulo(l))) return 'A';
    if (f.ContieneMarca(CodigoMarca(l))) return 'M';
    if (f.ContieneSubFamilia(CodigoSubFamilia(l))) return 'S';
    return ' ';
}

// The line carries a fresh offer of f's kind with f's code, kind and
// promotion code, and takes no other.
template <class T>
void Marcar(TLineaVenta &l, const T &f) {
    auto oferta = std::make_unique<T>();
    oferta->SetCodigo(f.OFERTA_);
    oferta->SetTipo(f.TIPO_);
    oferta->SetCodigoPromocion(f.CODIGO_PROMOCION);
    l.Oferta = std::move(oferta);
    l.OfertaUsada = true;
}

// The unit price an X-for-Y offer gives its gift units instead of a full
// discount: the INCOFER of the line's article entry, else of its subfamily's,
// else of its brand's; 0 without an entry.
double IncrementoOferta(const TOferta &f, const TLineaVenta &l) {
    if (const TArticulo *a = f.BuscarArticulo(CodigoArticulo(l))) return a->INCPRECIO;
    if (const TSubFamilia *s = f.BuscarSubFamilia(CodigoSubFamilia(l))) return s->INCOFER;
    if (const TMarca *m = f.BuscarMarca(CodigoMarca(l))) return m->INCOFER;
    return 0.0;
}

// Applies the offers to one ticket's line list.
class AplicadorOfertas {
public:
    explicit AplicadorOfertas(TListaLineasVenta &lineas) : lineas_(lineas) {}

    // Tries the offers in force for l's article in their order until one marks l.
    void Aplicar(TLineaVenta &l, const std::vector<std::unique_ptr<TOferta>> &ofertas) {
        for (const auto &oferta : ofertas) {
            if (!LibreParaOfertas(l)) break;
            const TOferta &f = *oferta;
            if (!f.EnHorario(l.HORA)) continue;
            const char ambito = Ambito(f, l);
            if (const auto *xy = dynamic_cast<const TOfertaXY *>(&f))
                AplicarXY(*xy, l, ambito);
            else if (const auto *vol = dynamic_cast<const TOfertaVol *>(&f))
                AplicarVolumen(*vol, l, ambito);
            else if (const auto *dto = dynamic_cast<const TOfertaDto *>(&f))
                AplicarDescuento(*dto, l, ambito);
        }
    }

private:
    // A fixed price (when it is not above the line's) or a percentage off;
    // for an article offer, the same to every other free line of the article
    // that is not on the house.
    void AplicarDescuento(const TOfertaDto &f, TLineaVenta &l, char ambito) {
        auto otras = [&](auto &&cambio) {
            if (ambito != 'A') return;
            for (auto &p : lineas_) {
                TLineaVenta *k = p.get();
                if (!k || k == &l || CodigoArticulo(*k) != CodigoArticulo(l)) continue;
                if (!LibreParaOfertas(*k) || k->INVITACION) continue;
                cambio(*k);
                k->CalcularImportes();
                Marcar(*k, f);
            }
        };
        if (f.PRECIO > 0) {
            if (f.PRECIO > l.PRECIO) return;
            l.PRECIO = f.PRECIO;
            l.CalcularImportes();
            Marcar(l, f);
            otras([&](TLineaVenta &k) { k.PRECIO = f.PRECIO; });
        } else if (f.DTO > 0) {
            auto descuento = [&](TLineaVenta &k) {
                k.DTO = f.DTO;
                k.IMPDTO = k.PRECIO * f.DTO / 100;
            };
            descuento(l);
            l.CalcularImportes();
            Marcar(l, f);
            otras(descuento);
        }
    }

    // X units of the group for the price of Y: the cheapest units become
    // gifts, the next ones pay for them; a line covering only part of the
    // units is split.
    void AplicarXY(const TOfertaXY &f, TLineaVenta &l, char ambito) {
        if (f.X <= 0) return;  // no group of zero units
        const bool t = f.TIPO2X1DTOARTCHECKED;
        auto pertenece = [&](const TLineaVenta &k) {
            if (f.ACUMULA_POR_ART) return CodigoArticulo(k) == CodigoArticulo(l);
            switch (ambito) {
            case 'A': return f.ContieneArticulo(CodigoArticulo(k), false);
            case 'M': return f.ContieneMarca(CodigoMarca(k), false);
            case 'S': return f.ContieneSubFamilia(CodigoSubFamilia(k), false);
            default: return false;
            }
        };
        auto descontable = [&](const TLineaVenta &k) {
            return f.ContieneSubFamilia(CodigoSubFamilia(k), true) || f.ContieneMarca(CodigoMarca(k), true) ||
                   f.ContieneArticulo(CodigoArticulo(k), true);
        };

        // The group, cheapest first (equal prices in list order).
        std::vector<TLineaVenta *> grupo;
        double j = 0, d = 0, p = 0;
        for (auto &ptr : lineas_) {
            TLineaVenta *k = ptr.get();
            if (!k || !LibreParaOfertas(*k) || k->INVITACION || !pertenece(*k)) continue;
            j += k->CANTIDAD;
            if (t) (descontable(*k) ? d : p) += k->CANTIDAD;
            auto pos = std::find_if(grupo.begin(), grupo.end(),
                                    [k](const TLineaVenta *m) { return m->PRECIO > k->PRECIO; });
            grupo.insert(pos, k);
        }
        const bool todas = std::all_of(grupo.begin(), grupo.end(), [&](const TLineaVenta *m) {
            return descontable(*m) && !m->MarcaOfertaXY;
        });
        if ((todas && t) || f.X > j) return;

        int veces;
        if (t) {
            // One time per unit paid while discountable units remain.
            const int pasos = p > 0 ? static_cast<int>(std::ceil(p)) : 0;
            const int regalos = d > 0 ? static_cast<int>(std::ceil(d)) : 0;
            veces = std::min(pasos, regalos);
        } else {
            veces = Truncar(j / f.X);
        }
        int g = (f.X - f.Y) * veces;
        int c = f.X * veces;

        auto regalar = [&](TLineaVenta &n) {
            const double v = IncrementoOferta(f, n);
            if (v > 0) {
                n.PRECIO_TAR = n.PRECIO;
                n.PRECIO = v;
            } else {
                n.DTO = f.DTO;
                n.IMPDTO = n.PRECIO;
            }
        };

        for (std::size_t i = 0; i < grupo.size() && g > 0; ++i) {
            TLineaVenta &n = *grupo[i];
            if (t && !descontable(n)) continue;
            const double q = n.CANTIDAD;
            if (g >= q) {
                regalar(n);
                g = Truncar(g - q);
                n.CalcularImportes();
                Marcar(n, f);
                n.MarcaOfertaXY = true;
                c = Truncar(c - q);
            } else {
                TLineaVenta &resto = Partir(n);
                regalar(n);
                n.CANTIDAD = g;
                n.CalcularImportes();
                Marcar(n, f);
                resto.CANTIDAD = q - g;
                resto.CalcularImportes();
                grupo.push_back(&resto);
                c = Truncar(c - g);
                g = 0;
            }
        }

        // The units that pay for the gifts keep their price.
        for (std::size_t i = 0; i < grupo.size() && c > 0; ++i) {
            TLineaVenta &n = *grupo[i];
            if (n.OfertaUsada || (t && descontable(n))) continue;
            const double q = n.CANTIDAD;
            if (c >= q) {
                Marcar(n, f);
                n.MarcaOfertaXY = true;
                c = Truncar(c - q);
            } else {
                TLineaVenta &resto = Partir(n);
                n.CANTIDAD = c;
                n.CalcularImportes();
                Marcar(n, f);
                resto.CANTIDAD = q - c;
                resto.CalcularImportes();
                c = 0;
            }
        }
    }

    // A price or a discount for every matching line once the truncated units
    // of the scope reach the offer's minimum (and stay within its maximum).
    void AplicarVolumen(const TOfertaVol &f, TLineaVenta &l, char ambito) {
        auto coincide = [&](const TLineaVenta &k) {
            if (f.ACUMULA_POR_ART) return CodigoArticulo(k) == CodigoArticulo(l);
            return (ambito == 'A' && CodigoArticulo(k) == CodigoArticulo(l)) ||
                   (ambito == 'M' && CodigoMarca(k) == CodigoMarca(l)) ||
                   (ambito == 'S' && CodigoSubFamilia(k) == CodigoSubFamilia(l));
        };
        int v = 0;
        for (auto &ptr : lineas_) {
            const TLineaVenta *k = ptr.get();
            if (k && LibreParaOfertas(*k) && !k->INVITACION && coincide(*k)) v = Truncar(v + k->CANTIDAD);
        }
        if (v < f.VOLVENTAMIN || (f.VOLVENTAMAX > 0 && v > f.VOLVENTAMAX)) return;
        if (f.PRECIO <= 0 && f.DTO <= 0) return;

        for (auto &ptr : lineas_) {
            TLineaVenta *k = ptr.get();
            if (!k || !LibreParaOfertas(*k) || !coincide(*k)) continue;
            if (f.PRECIO > 0) {
                if (k->PRECIO < f.PRECIO) continue;
                k->PRECIO = f.PRECIO;
            } else {
                k->DTO = f.DTO;
                k->IMPDTO = k->PRECIO * f.DTO / 100;
            }
            k->CalcularImportes();
            Marcar(*k, f);
        }
    }

    // A copy of n, as n stands now, inserted right after it in the list.
    TLineaVenta &Partir(const TLineaVenta &n) {
        auto copia = std::make_unique<TLineaVenta>();
        copia->Assign(n);
        auto pos = std::find_if(lineas_.begin(), lineas_.end(), [&n](const auto &p) { return p.get() == &n; });
        return **lineas_.insert(std::next(pos), std::move(copia));
    }

    TListaLineasVenta &lineas_;
};

}  // namespace

int TTicket::LimpiarOfertas() {
    int limpias = 0;
    for (auto &p : *Lineas) {
        TLineaVenta *l = p.get();
        if (!l || (!l->OfertaUsada && !l->Oferta)) continue;
        l->Oferta.reset();
        if (!l->INVITACION) l->DTO = 0;
        l->IMPDTO = 0;
        l->CUANTIADTO = 0;
        if (l->PRECIO_TAR > 0) l->PRECIO = l->PRECIO_TAR;
        l->CalcularImportes();
        l->OfertaUsada = false;
        ++limpias;
    }
    return limpias;
}

void TTicket::AplicarOfertas(db::Query &q) {
    // Offers in force at the shift's opening: its date at its time of day.
    const db::DateTime momento(Turno.FECHA_APERTURA.date().days() + Turno.HoraApertura.timeOfDay());
    AplicadorOfertas aplicador(*Lineas);
    // The offers in force depend only on the article's code, brand and
    // subfamily: each is read once, into the first line's article that names
    // it (lines are only ever added here, so that article stays).
    std::map<std::tuple<std::string, std::string, std::string>, const TArticulo *> leidas;
    // By position: the remainders of split lines take their turn too.
    for (std::size_t i = 0; i < Lineas->size(); ++i) {
        TLineaVenta *l = (*Lineas)[i].get();
        if (!l || !LibreParaOfertas(*l)) continue;
        auto [it, nueva] = leidas.try_emplace({CodigoArticulo(*l), CodigoMarca(*l), CodigoSubFamilia(*l)}, &l->Articulo);
        if (nueva) l->Articulo.CargarOfertasVigentes(q, momento);
        aplicador.Aplicar(*l, it->second->Ofertas);
    }
}
