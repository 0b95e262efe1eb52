#pragma once
// The dish summary beside the board (portions still to prepare per dish,
// grouped by course) and the slices of the state chart, as plain data the
// window puts into its list views and its pie chart.
#include "monitor/board/BoardQuery.h"

#include <string>
#include <vector>

// One list item: a dish (caption = quantity, text = dish name) or an extra
// listed under its dish (empty caption, text = two blanks and the extra).
struct SummaryItem {
    std::string Caption;
    std::string Text;
    double Cantidad = 0;  // the dish's quantity; 0 for an extra
    bool Extra = false;
};

// One course group: header = CourseName of the course, centred; id = course.
struct SummaryGroup {
    int Orden = 0;
    std::string Header;
    std::vector<SummaryItem> Items;
};

struct ChartSlice {
    std::string Label;  // "Espera", "Preparación", "Preparado", "Finalizado", "Incidencia", "No Disponible", "Servido", "Otro"
    double Cantidad = 0;
};

class BoardSummary {
public:
    // Every open dish of the monitor (the board's state and course filters do
    // not apply), menus only / à la carte only as asked; with extras, dishes
    // ordered with the same extras are added up and the extras listed under
    // them. Runs on the given query, which it leaves closed.
    static std::vector<SummaryGroup> Load(db::Query &q, const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly,
                                          bool withExtras);
    // The same, reading the extras through a query of their own.
    static std::vector<SummaryGroup> Load(db::Query &q, db::Query &extrasQuery, const BoardMonitor &m,
                                          bool menusOnly, bool aLaCarteOnly, bool withExtras);

    // The chart's slices for a state filter index and a course (0: all).
    // Runs on the given query, which it leaves closed.
    static std::vector<ChartSlice> LoadChart(db::Query &q, const BoardMonitor &m, int stateFilter, int courseFilter);

    // A quantity as the list shows it: no decimals for whole numbers, else a
    // decimal comma ("2", "1,5").
    static std::string QuantityText(double cantidad);
};
