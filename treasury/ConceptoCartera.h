#pragma once
// A portfolio concept (table CONCEPTOCARTERA): the kind of a portfolio
// movement and the side of the ledger its amount books on, 'D' debit or 'H'
// credit. Customer concepts (TIPO_ 'C') and supplier concepts (TIPO_ 'P')
// are two code ranges of one table; the side classes treat (CONCEPTO_, TIPO_)
// as the key. The root's Existe still asks by code alone: a concept of that
// code on either side answers true.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TConceptoCartera : public TObjetoGestion {
public:
    TConceptoCartera();
    ~TConceptoCartera() override;

    db::Value GetKeyValue() const override { return db::Value(CONCEPTO_); }
    void SetKeyValue(const db::Value &value) override { CONCEPTO_ = value.toInt(); }
    std::string GetDescripcion() const override { return DESCRIPCION; }

    void SetConcepto(int value) { CONCEPTO_ = value; }
    void SetDescripcion(const std::string &value) { DESCRIPCION = value; }
    void SetPartida(char value) { PARTIDA = value; }

    int CONCEPTO_ = 0;
    std::string DESCRIPCION;
    std::string CONTRAPARTIDA;
    char PARTIDA = '\0';  // 'D', 'H', or NUL when the row left it empty
};

// What both sides do, told apart by their TIPO_ letter and default side.
class TConceptoCarteraLado : public TConceptoCartera {
public:
    // Code 0, empty texts, the side's default side; marked new.
    void Init() override;
    // concepto_, descripcion, partida (NUL when empty), contrapartida, each
    // only when the row has it (a missing column leaves its field as it was);
    // TIPO_ is not read. Marked loaded.
    void SetDatos(const db::Query &ds) override;
    // The first free code of this side from 1, at most 9999 (the other side's
    // codes do not count); NULL when 1 to 9999 are all taken. The query is
    // left open on the codes.
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // By code and side. Nothing found: 0, and the object stays as it was.
    int Consultar(db::Query &q) override;
    // The writes refuse with a db::Error that names the concept in Spanish;
    // the update writes what the concept still holds as read as the row held
    // it (a NULL, a side in lower case).
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    // Checks nothing: a concept that movements still use goes all the same.
    int Eliminar(db::Statement &s) override;

    char GetTipo() const { return Tipo; }
    char GetPartidaDefecto() const { return PartidaDefecto; }

protected:
    TConceptoCarteraLado(char tipo, char partidaDefecto);

private:
    SqlParams Parametros() const;
    framework::TFilaLeida fila_;
    const char Tipo;
    const char PartidaDefecto;
};

// Customer concepts: book on the credit side unless the row says otherwise.
class TConceptoCarteraCliente : public TConceptoCarteraLado {
public:
    TConceptoCarteraCliente();
};

// Supplier concepts: book on the debit side unless the row says otherwise.
class TConceptoCarteraProveedor : public TConceptoCarteraLado {
public:
    TConceptoCarteraProveedor();
};
