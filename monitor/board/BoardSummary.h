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

// A dish line of the summary before the list is made: name, course,
// quantity, and the extras it was ordered with (joined by "," in ExtrasKey:
// what makes two portions differ).
struct SummaryDish {
    std::string Concepto;
    int Orden = 0;
    double Cantidad = 0;
    std::vector<std::string> Extras;
    std::string ExtrasKey;
    // Takes a dish's extras, and the key of their list (joined with ",").
    void SetExtras(std::vector<std::string> extras)
    {
        Extras = std::move(extras);
        ExtrasKey.clear();
        for (std::size_t i = 0; i < Extras.size(); ++i) ExtrasKey += (i ? "," : "") + Extras[i];
    }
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

    // The list of dishes given in course order: a group per run of one course
    // (none for a course whose dishes all come to 0 or less), an item per dish
    // above 0 with its extras under it.
    static std::vector<SummaryGroup> Group(const std::vector<SummaryDish> &dishes);
    // Dish lines of one course, dish and extras added up, in the order of
    // course, dish name and extras text.
    static std::vector<SummaryDish> AddUp(const std::vector<SummaryDish> &lines);

    // The label of a state in the chart ("Espera" for "0" …, "Otro" for any other value).
    static std::string ChartLabel(const std::string &estado);

    // The chart's slices for a state filter index and a course (0: all).
    // Runs on the given query, which it leaves closed.
    static std::vector<ChartSlice> LoadChart(db::Query &q, const BoardMonitor &m, int stateFilter, int courseFilter);

    // A quantity as the list shows it: no decimals for whole numbers, else a
    // decimal comma ("2", "1,5").
    static std::string QuantityText(double cantidad);
};
