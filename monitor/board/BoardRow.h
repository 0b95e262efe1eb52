#pragma once
// One row of the board query: what the order panels and the line layout read.
#include "db/DateTime.h"
#include "db/Query.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct BoardRow {
    int RecNo = 0;  // 1-based position in the board query

    // Order (COMANDA) and its place.
    int LOrdArt = 0;   // course group: the line's course in mode 0, 0 in modes 1 to 3
    int OrdenArt = 0;  // mode 3: the line's own course
    std::string IdComandaAlt;  // register/series/ticket of the parked ticket
    std::string Localizador, TipoLocalizador, DescLoc, Salon, NomSalon;
    std::optional<std::string> LocalizadorOld;  // place the order was moved from (not in mode 1)
    std::string DescLocOld, SalonOld, NomSalonOld;
    db::DateTime FechaHoraEnvio;
    int NumComanda = 0;
    int NComensales = 0;
    std::string Referencia;
    int MaxOrdenEnviado = 0;
    db::DateTime HoraEnvOrden;   // day 0 when null
    db::DateTime HoraCambioLoc;  // day 0 when null
    std::string NomVendedor;
    db::DateTime MinFechaHoraEnvioLin;  // modes 2 and 3

    // Computed per line.
    int TodaComandaFinalizada = 0;
    int LinCancelada = 0;  // LIN_ANULADA of the line cancelling this one, 0 when none
    db::DateTime LastUpdate;
    double CantidadTotal = 0, CantidadMaxima = 0, CantidadMinima = 0;

    // The line (LINEACOMANDA).
    int IdComanda = 0, IdLinComanda = 0, IdEnvioComanda = 0;
    int NumLin = 0, NumLinMenu = 0, NumLinComanda = 0;
    // IDENVIO_COMANDA or NUM_LIN_COMANDA is NULL: no write can name the row.
    bool KeyNull = false;
    std::string Articulo;  // ARTICULO_
    int TicketAparcado = 0, SerieAparcado = 0, CajaAparcado = 0;
    std::string ParteDeMenu;          // "S" for a set-menu dish
    std::optional<std::string> Grupo;  // menu group; null matters to the layout
    std::string CodigoMenu;           // "0" outside set menus
    std::string ConceptoMenu, ComentarioMenu;
    std::string Comentario;
    bool EsExtra = false;
    db::DateTime Hora, HoraEnvio;
    double Cantidad = 0;
    bool CantidadNull = false;  // no quantity written: it reads 0, but cancels no line
    std::string Concepto;
    std::string EstadoPrep;
    bool Finalizado = false;
    std::string DescIncidencia;
    int PosComensal = 0;
    int TiempoPrepPlato = 0;
    std::string CodMon;

    bool operator==(const BoardRow &) const = default;

    // The current row of an open board query.
    static BoardRow Read(const db::Query &q);
    // Every row of an open board query, in its order; leaves it on the first row.
    static std::vector<BoardRow> ReadAll(db::Query &q);
};

// The rows of one read of the board, shared by whoever keeps them (the
// board's data, a build under way, the board on screen) instead of each
// keeping a copy: a thousand open lines are about a megabyte of rows. Never
// changed once made; a change makes new rows (Changed).
class BoardRows {
public:
    BoardRows() = default;
    BoardRows(std::vector<BoardRow> rows)  // NOLINT: rows read become shared rows
        : rows_(std::make_shared<const std::vector<BoardRow>>(std::move(rows)))
    {
    }
    const std::vector<BoardRow> &Get() const { return rows_ ? *rows_ : None(); }
    operator const std::vector<BoardRow> &() const { return Get(); }  // NOLINT
    std::size_t size() const { return Get().size(); }
    bool empty() const { return Get().empty(); }
    const BoardRow &operator[](std::size_t i) const { return Get()[i]; }
    std::vector<BoardRow>::const_iterator begin() const { return Get().begin(); }
    std::vector<BoardRow>::const_iterator end() const { return Get().end(); }
    // These rows with `change` made to each, as new rows: those who keep
    // the old ones keep them as they were.
    template <class Change>
    BoardRows Changed(Change change) const
    {
        std::vector<BoardRow> rows = Get();
        for (BoardRow &row : rows) change(row);
        return BoardRows(std::move(rows));
    }

private:
    static const std::vector<BoardRow> &None()
    {
        static const std::vector<BoardRow> none;
        return none;
    }
    std::shared_ptr<const std::vector<BoardRow>> rows_;
};

// Reads rows of one board result: finds its columns once. A column the result
// lacks reads as empty, 0 or null.
class BoardRowReader {
public:
    explicit BoardRowReader(const db::Query &q);
    ~BoardRowReader();
    BoardRowReader(const BoardRowReader &) = delete;
    BoardRowReader &operator=(const BoardRowReader &) = delete;
    // The current row; RecNo is the query's record number.
    BoardRow Read(const db::Query &q) const;

private:
    struct Index;
    std::unique_ptr<Index> index_;
};
