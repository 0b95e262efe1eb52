/*
 * Holds the report catalogue in memory, reads and writes it as an INI file and turns it into a
 * menu. A section is a category, and a key with its value is a report's description and path.
 * LoadFromStrings and GetStrings convert between reports and "description=path" lines, which the
 * file methods use in between. File errors are swallowed both ways, so a caller gets no sign of a
 * failed load or save.
 */
#include "reports/CatalogoCR.h"

#include "framework/IniFile.h"
#include "framework/StrUtils.h"

#include <algorithm>

#include <QAction>
#include <QMenu>

void TCategoriaCR::LoadFromStrings(const std::vector<std::string> &lines) {
    ClearInformes();
    for (const auto &line : lines) {
        auto informe = std::make_unique<TInformeCR>();
        auto eq = line.find('=');
        // Only the first '=' separates, so a path may contain more of them. A line without one
        // still adds a report, with both fields empty.
        if (eq != std::string::npos) {
            informe->Descripcion = line.substr(0, eq);
            informe->Ruta = line.substr(eq + 1);
        }
        Informes.push_back(std::move(informe));
    }
}

std::vector<std::string> TCategoriaCR::GetStrings() const {
    std::vector<std::string> lines;
    for (const auto &i : Informes) lines.push_back(i->Descripcion + "=" + i->Ruta);
    return lines;
}

void TCatalogoCR::LoadFromFile(const std::string &fileName) {
    ClearCategorias();
    try {
        framework::IniFile ini(fileName);
        std::vector<std::string> seen;
        for (const auto &section : ini.sections()) {
            // A name repeated in another case is the same section (its keys are merged).
            if (std::any_of(seen.begin(), seen.end(), [&](const std::string &s) { return SameText(s, section); }))
                continue;
            seen.push_back(section);
            auto categoria = std::make_unique<TCategoriaCR>();
            categoria->Nombre = section;
            std::vector<std::string> lines;
            for (const auto &[key, value] : ini.sectionValues(section)) lines.push_back(key + "=" + value);
            categoria->LoadFromStrings(lines);
            Categorias.push_back(std::move(categoria));
        }
    } catch (const std::exception &) {
        // Also drops the categories read before the failure, so a half-read catalogue is never
        // left.
        ClearCategorias();  // an unreadable file reads as an empty catalogue
    }
}

void TCatalogoCR::SaveToFile(const std::string &fileName) const {
    try {
        framework::IniFile ini(fileName);
        // Old sections go first; otherwise deleted or renamed categories and reports would stay in
        // the file.
        for (const auto &section : ini.sections()) ini.eraseSection(section);
        for (const auto &categoria : Categorias) {
            for (const auto &line : categoria->GetStrings()) {
                // GetStrings puts an '=' in each line, so the search always succeeds.
                auto eq = line.find('=');
                ini.writeString(categoria->Nombre, line.substr(0, eq), line.substr(eq + 1));
            }
        }
        ini.save();
    } catch (const std::exception &) {
        // The catalogue reports no error of its own.
    }
}

// The menu belongs to owner, and its submenus and actions to the menu, so deleting the root frees
// them all. The caller still has to insert it somewhere.
QMenu *TCatalogoCR::GetMenuItem(QWidget *owner) const {
    auto *root = new QMenu(QStringLiteral("Listados CR"), owner);
    root->setObjectName(QStringLiteral("MnuListados"));
    QString categoryName = QStringLiteral("MnuCategoria");
    QString reportName = QStringLiteral("MnuListado");
    for (std::size_t i = 0; i < Categorias.size(); ++i) {
        const TCategoriaCR &categoria = *Categorias[i];
        // Both names grow and are never reset: categories become MnuCategoria0, MnuCategoria01,
        // and with two reports in the first category and one in the second, the reports become
        // MnuListado0, MnuListado01, MnuListado010.
        categoryName += QString::number(i);
        auto *item = new QMenu(QString::fromStdString(categoria.Nombre), root);
        item->setObjectName(categoryName);
        item->menuAction()->setObjectName(categoryName);
        for (std::size_t j = 0; j < categoria.Informes.size(); ++j) {
            const TInformeCR &informe = *categoria.Informes[j];
            reportName += QString::number(j);
            auto *action = new QAction(QString::fromStdString(informe.Descripcion), item);
            action->setObjectName(reportName);
            action->setStatusTip(QString::fromStdString(informe.Ruta));
            action->setToolTip(QString::fromStdString(informe.Ruta));
            if (OnInformeClick) {
                // The action keeps its own copy, so replacing OnInformeClick later affects only
                // menus built afterwards.
                auto handler = OnInformeClick;
                QObject::connect(action, &QAction::triggered, action, [handler, action] { handler(action); });
            }
            item->addAction(action);
        }
        root->addMenu(item);
    }
    return root;
}
