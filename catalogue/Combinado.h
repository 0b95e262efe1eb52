#pragma once
// A combined article (table COMBINADO): a kit sold as one article, made of a
// fixed set of components, optionally tied to one value of a property.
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

    // Code, name, price, own article, copies of the components, property value.
    virtual TCombinado &Assign(const TCombinado &otro);

    std::unique_ptr<TPropiedad> Propiedad;     // the property of the value
    std::unique_ptr<TValorPropiedad> Valor;    // its property is Propiedad
};
