#pragma once
// A combined article (table COMBINADO, components in ARTCOMBINADO): a kit
// sold as one article, made of a fixed set of components, optionally tied to
// one value of a property. Its own (base) article is normally under the
// combined article's code; a blank base code means none, and a base article
// under another code is read but never rewritten by the combined article.
#include "catalogue/Kit.h"
#include "catalogue/Propiedad.h"

#include <memory>

class TCombinado : public TKit {
public:
    TCombinado();
    ~TCombinado() override;

    // The own article reset and preset again, the property value emptied,
    // the components freed, then the kit's own reset.
    void Init() override;
    // Code (ccombinado_, else combinado_), name (cnombre, else nombre), and
    // when present CODARTBASE (the own article's code), propiedad_ and valor_prop.
    void SetDatos(const db::Query &ds) override;
    // combinado_ and nombre into the kit's fields only.
    void SetDatosCabecera(const db::Query &ds) override;
    // The own article and its stock rows by its current code, then the
    // header and the components in one joined read. Returns its rows.
    int Consultar(db::Query &q) override;
    // Cost price, the own article inserted when its (non-blank) code has no
    // row, the COMBINADO row, then one ARTCOMBINADO row per component.
    // Returns the rows of the COMBINADO insert.
    int Insertar(db::Statement &s) override;
    // As Insertar, but the own article is rewritten when it is there and
    // carries the combined article's code; the components are written anew.
    int Actualizar(db::Statement &s) override;
    // The ARTCOMBINADO rows, then the COMBINADO row (its count); the own
    // article's row stays.
    int Eliminar(db::Statement &s) override;
    // Beside the kit's: the marks the save sets on its own article (not
    // sent, the registration date of one it stores).
    void Recordar(framework::TRecuerdo &r) override;
    // The components with code, name, factor and stock flags, the own
    // article's code (CODARTBASE) and the name; returns 0.
    void CargarComponentes(db::Query &q) override;

    // Code, name, price, own article, copies of the components, property value.
    virtual TCombinado &Assign(const TCombinado &otro);

    std::unique_ptr<TPropiedad> Propiedad;     // the property of the value
    std::unique_ptr<TValorPropiedad> Valor;    // its property is Propiedad

private:
    SqlParams Cabecera() const;
};
