/*
 * Builds a touch browser of report files: it scans the report folder, groups the files by Subject
 * and turns the groups into a grid of category buttons, each owning the grid of its reports.
 * GetReports does all of that and runs again on refresh or on a changed search text; it finds no
 * reports until _SetReportPath has stored a folder. A report button carries its file's path in its
 * tool tip, which is how clicks and popup commands get back to the file. Popup commands start from
 * a stored screen point, and one busy flag drops any open or edit command that arrives while
 * another is running.
 */
#include "reports/ReportCatalog.h"

#include "framework/StrUtils.h"
#include "framework/VistaPaths.h"
#include "reports/ReportLayout.h"
#include "touch/BitBtnWithColor.h"
#include "touch/ImageList.h"
#include "touch/PressAndHold.h"
#include "touch/SetTouchBtn.h"
#include "touch/VclColor.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Kinds in the order they are processed, each with its reader.
enum class Reader { Summary, Core, Layout };
struct Kind {
    const char *extension;
    Reader reader;
};
// The scan makes one pass per row, so within a category b.rpt comes before a.xls whatever their
// names. A file matches one row at most, because the whole suffix must fit: a.xlsx does not end in
// .xls.
const Kind kKinds[] = {
    {".rpt", Reader::Summary},  {".zrl", Reader::Layout}, {".xls", Reader::Summary},
    {".xlsm", Reader::Core}, {".xlsx", Reader::Core},
};

void readProperties(Reader reader, const std::string &path, TPropertyList &list) {
    switch (reader) {
    case Reader::Summary: ReadSummaryProperties(path, list); break;
    case Reader::Core: ReadCoreProperties(path, list); break;
    case Reader::Layout: ReadLayoutProperties(path, list); break;
    }
}

bool endsWithNoCase(const std::string &name, const std::string &suffix) {
    // The name must be longer than the suffix, so a file called just ".rpt" is not taken for a
    // report.
    return name.size() > suffix.size() && SameText(name.substr(name.size() - suffix.size()), suffix);
}

// The extension with its dot, from the last dot of the file name; empty when none.
std::string extensionOf(const std::string &path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/inf.v2/lista" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::string fileNameOf(const std::string &path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isWorkbook(const std::string &path) {
    const std::string ext = extensionOf(path);
    return ext == ".xlsx" || ext == ".xlsm" || ext == ".xls";
}

// Full paths of the files of the folder whose whole name ends in the
// extension (any letter case), in name order; subfolders are entered where
// the listing meets them.
void listReports(const fs::path &folder, const std::string &extension, bool subfolders, std::vector<std::string> &out) {
    // The folder is read in full first, because directory_iterator gives its entries in no defined
    // order.
    std::vector<fs::directory_entry> entries;
    try {
        for (const fs::directory_entry &entry : fs::directory_iterator(folder)) entries.push_back(entry);
    } catch (const fs::filesystem_error &e) {
        // The folder's name goes into the message; thrown from a subfolder, it ends the whole
        // listing.
        throw std::runtime_error("No se puede leer la carpeta de informes " + folder.string() + ": " +
                                 e.code().message());
    }
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry &a, const fs::directory_entry &b) {
        return QString::compare(QString::fromStdString(a.path().filename().string()),
                                QString::fromStdString(b.path().filename().string()), Qt::CaseInsensitive) < 0;
    });
    for (const fs::directory_entry &entry : entries) {
        std::error_code ec;
        // Linked folders are not entered, so a link back to a parent cannot make the recursion
        // endless; a link to a report file still counts, since is_regular_file follows it. With an
        // error_code these tests answer false instead of throwing, so an entry that cannot be
        // examined is passed over.
        if (subfolders && entry.is_directory(ec) && !entry.is_symlink(ec)) {
            listReports(entry.path(), extension, subfolders, out);
        } else if (entry.is_regular_file(ec) && endsWithNoCase(entry.path().filename().string(), extension)) {
            out.push_back(entry.path().string());
        }
    }
}

// The closing slash lets other methods append a file name directly and compare the stored folder
// with the result of folderOf.
std::string withSlash(const std::string &folder) {
    return (!folder.empty() && folder.back() == '/') ? folder : folder + "/";
}

void checkFolder(const std::string &folder) {
    std::error_code ec;
    // An error while testing the folder also gives false, so an unreachable folder is reported
    // like a missing one.
    if (folder.empty() || !fs::is_directory(folder, ec))
        throw std::runtime_error("Directorio " + folder + " no existente");
}

// The first entry of the set whose ID is the key exactly; none without a set.
IXMLCategoryType findEntry(const IXMLRptCategoriesType &set, const std::string &key) {
    if (!set) return nullptr;
    const int count = set->GetCount();
    for (int i = 0; i < count; ++i) {
        // Rising indexes let GetCategory continue from its last position, so the search is a
        // single walk. GetID throws on an entry without a usable ID, so such an entry ahead of the
        // match ends the search with an exception.
        IXMLCategoryType entry = set->GetCategory(i);
        if (entry->GetID() == key) return entry;
    }
    return nullptr;
}

std::string quoted(const std::string &text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        // A quote inside the text is doubled: it's becomes 'it''s'.
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// Holds the flag true for one scope. The destructor clears it also when a report handler throws,
// without which every later command would be ignored.
class BusyMark {
public:
    explicit BusyMark(bool &mark) : mark_(mark) { mark_ = true; }
    ~BusyMark() { mark_ = false; }
    BusyMark(const BusyMark &) = delete;
    BusyMark &operator=(const BusyMark &) = delete;

private:
    bool &mark_;
};

// Shows the wait cursor for one scope, exceptions included. Override cursors form a stack, so
// active_ makes sure that only a cursor set here is taken off again; under a plain
// QCoreApplication nothing is set.
class HourGlass {
public:
    HourGlass() {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            active_ = true;
        }
    }
    ~HourGlass() {
        if (active_) QGuiApplication::restoreOverrideCursor();
    }
    HourGlass(const HourGlass &) = delete;
    HourGlass &operator=(const HourGlass &) = delete;

private:
    bool active_ = false;
};

// The workbook mark: shown while the pointer is over the button, as a hot image.
class HotGlyph : public QObject {
public:
    // Being a child of the button, the filter is deleted with it, so button_ stays valid for as
    // long as events arrive.
    HotGlyph(TBitBtnWithColor *button, QImage image) : QObject(button), button_(button), image_(std::move(image)) {
        button->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Enter) {
            // The normal picture is taken at each entry and not in the constructor, so leaving
            // restores whatever the button showed just before.
            saved_ = button_->GlyphImage();
            button_->SetGlyph(image_);
        } else if (event->type() == QEvent::Leave) {
            button_->SetGlyph(saved_);
        }
        // The event goes on to the button, which still does its own enter and leave handling.
        return false;
    }

private:
    TBitBtnWithColor *button_;
    QImage image_, saved_;
};

}  // namespace

IXMLRptCategoriesType &TReportCatalog::SharedCategorySet() {
    // Created on first use and empty until some browser loads a categories file; findEntry answers
    // an empty set with no entry.
    static IXMLRptCategoriesType slot;
    return slot;
}

TReportCatalog::TReportCatalog(QObject *owner)
    : QObject(owner), categoryGrid_(std::make_unique<TSetTouchBtn>()), actionList_(std::make_unique<QObject>()),
      popupMenu_(std::make_unique<QMenu>()) {
    actionList_->setObjectName(QStringLiteral("ReportCatalogActions"));
    ShellOpen = [](const std::string &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))); };
    // Needs actionList_ and popupMenu_, which the initialiser list has already made.
    FBuildActions();
}

TReportCatalog::~TReportCatalog() {
    // The grids go first, while the menu and the actions still exist; in the members' reverse
    // order of declaration they would go after them.
    categoryGrid_.reset();
    FClearReportList();
}

QAction *TReportCatalog::FindAction(const QString &name) const {
    // Actions are known by object name, so an unknown name gives null.
    return actionList_->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

void TReportCatalog::FBuildActions() {
    struct Def {
        const char *name, *caption;
        void (TReportCatalog::*execute)(QObject *);
    };
    const Def defs[] = {
        {"acEditReport", "Editar Informe", &TReportCatalog::FEditReportExecute},
        {"acOpenReport", "Abrir Informe", &TReportCatalog::FOpenReportExecute},
        {"acOpenSourceReport", "Abrir Informe Original", &TReportCatalog::FOpenSourceReportExecute},
        {"acRefresh", "Recargar", &TReportCatalog::FRefreshExecute},
    };
    for (const Def &def : defs) {
        auto *action = new QAction(QString::fromUtf8(def.caption), actionList_.get());
        action->setObjectName(QString::fromLatin1(def.name));
        // A copy, because the lambda outlives both def and the local table. The action itself is
        // passed as sender, so that the handlers can check its name.
        auto execute = def.execute;
        connect(action, &QAction::triggered, this, [this, action, execute] { (this->*execute)(action); });
    }
    QAction *refresh = FindAction(QStringLiteral("acRefresh"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    // With this context the key works while a widget holding the action is in the active window,
    // hence the addition to the owner form here and to the panels in attachRefreshShortcut.
    refresh->setShortcutContext(Qt::WindowShortcut);
    if (auto *form = qobject_cast<QWidget *>(parent())) form->addAction(refresh);

    for (const char *name : {"acEditReport", "acOpenReport", "acOpenSourceReport"})
        popupMenu_->addAction(FindAction(QString::fromLatin1(name)));
    // The menu is built once, so the state of this command is worked out each time it opens, for
    // the button then under the popup point.
    connect(popupMenu_.get(), &QMenu::aboutToShow, this,
            [this] { FOpenSourceReportUpdate(FindAction(QStringLiteral("acOpenSourceReport"))); });
}

void TReportCatalog::_SetReportPath(const std::string &folder) {
    checkFolder(folder);
    reportPath_ = withSlash(folder);
    const std::string file = reportPath_ + CategoriesFileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) throw std::runtime_error("Fichero de categorías " + file + " no existente");
    // Loaded into a local first: if this throws, both the browser's own set and the shared one
    // keep their former contents.
    IXMLRptCategoriesType set = LoadReportCategories(file);
    categorySet_ = set;
    SharedCategorySet() = set;
}

void TReportCatalog::_SetCustomReportPath(const std::string &folder) {
    checkFolder(folder);
    // Takes effect at the next GetReports, which looks here for copies; nothing is rescanned now.
    customReportPath_ = withSlash(folder);
}

void TReportCatalog::_SetSearchCriteria(const std::string &text) {
    const std::string trimmed = Trim(text);
    // Text that differs only in outer blanks does not cause a rescan.
    if (trimmed == searchCriteria_) return;
    // Must be stored before the scan, since _ReportFitsCriteria reads it from here.
    searchCriteria_ = trimmed;
    GetReports();
}

bool TReportCatalog::_ReportFitsCriteria(const TPropertyList &properties) const {
    // Both sides are put in upper case and compared as substrings, so "vent" finds a report titled
    // "Ventas"; a match in one property is enough.
    const std::string filter = Trim(UpperCase(searchCriteria_));
    if (filter.empty()) return true;
    for (const char *name : {"Subject", "Title", "Author", "Comments", "KeyWords"})
        if (UpperCase(PropertyValue(properties, name)).find(filter) != std::string::npos) return true;
    return false;
}

std::string TReportCatalog::_GetReportIcon(const std::string &path) const {
    // "/inf/ventas.rpt" gives the base "/inf/ventas" and the first candidate "/inf/ventas.png".
    const std::string base = path.size() > 4 ? path.substr(0, path.size() - 4) : std::string();
    for (const char *ext : {".png", ".ico", ".jpg", ".bmp"}) {
        std::error_code ec;
        const std::string candidate = base + ext;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

void TReportCatalog::FClearReportList() { categories_.clear(); }

std::string TReportCatalog::folderOf(const std::string &path) const {
    const auto slash = path.find_last_of('/');
    // The slash stays on, "/c/a.rpt" giving "/c/", so the result can be compared directly with
    // customReportPath_.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TReportCatalog::caption(const std::string &path) {
    try {
        TPropertyList properties;
        const std::string ext = extensionOf(path);
        readProperties(ext == ".xlsx" || ext == ".xlsm" ? Reader::Core
                       : ext == kReportLayoutExtension  ? Reader::Layout
                                                        : Reader::Summary,
                       path, properties);
        const std::string comments = PropertyValue(properties, "Comments");
        // The title, two line breaks and the comments in quotes; blank comments add no quotes, so
        // an empty pair never shows.
        std::string text = PropertyValue(properties, "Title") + "\n\r" + "\n\r" +
                           (Trim(comments).empty() ? std::string() : quoted(comments));
        // Without title and comments just the line breaks are left, which Trim removes, and the
        // file name stands in.
        if (Trim(text).empty()) text = fileNameOf(path);
        if (folderOf(path) == customReportPath_) text += " (*)";
        return text;
    } catch (const std::exception &) {
        // A read that fails here costs the report its caption, not its button.
        return "***\r\n" + path;
    }
}

// F5 reaches the refresh from any window that shows the browser's panels,
// whatever object owns the browser (a widget owner gets it at construction).
void TReportCatalog::attachRefreshShortcut() {
    QAction *refresh = FindAction(QStringLiteral("acRefresh"));
    for (QWidget *panel : {OwnerPanelCategories.data(), OwnerPanelReports.data()})
        if (panel) panel->addAction(refresh);  // adding it twice keeps one
}

// The old count, list and buttons are dropped before the scan, so an exception on the way never
// leaves the previous result on show. The later steps depend on the earlier ones: categories_ must
// be complete before it is sorted, and sorted before the buttons are added.
void TReportCatalog::GetReports() {
    attachRefreshShortcut();
    reportCount_ = 0;
    FClearReportList();
    categoryGrid_->Clear();
    HourGlass hourGlass;

    // 1. Scan: every report that passes the filter joins the category of its
    // Subject (compared without regard to case; the first form met is the key).
    TPropertyList properties;
    // Without a folder the scan is skipped and the rest runs on an empty list, leaving a count of
    // 0.
    if (!reportPath_.empty()) {
        for (const Kind &kind : kKinds) {
            std::vector<std::string> files;
            listReports(reportPath_, kind.extension, SearchSubfolders, files);
            // A copy of the path, because a customised file may replace it below; from there on
            // the button, its caption and its icon all use the replacement.
            for (std::string path : files) {
                // Without a custom folder there is nothing to look up: a bare
                // file name would be found in the process's current folder.
                if (!customReportPath_.empty()) {
                    // The lookup goes by bare file name, so a report from a subfolder is also
                    // matched by a copy directly in the custom folder. The copy's own Subject then
                    // decides the category.
                    const std::string candidate = customReportPath_ + fileNameOf(path);
                    std::error_code ec;
                    if (fs::is_regular_file(candidate, ec)) path = candidate;
                }
                readProperties(kind.reader, path, properties);
                const std::string key = PropertyValue(properties, "Subject");
                if (!_ReportFitsCriteria(properties)) continue;
                // With "Ventas" met first, "VENTAS" joins it. findEntry later compares this first
                // spelling with the entry's ID letter for letter.
                auto it = std::find_if(categories_.begin(), categories_.end(),
                                       [&](const TCategoryReports &c) { return SameText(c.Key, key); });
                if (it != categories_.end()) it->Paths.push_back(path);
                else categories_.push_back({key, {path}});
            }
        }
    }

    // 2. The category grid.
    TSetTouchBtn &grid = *categoryGrid_;
    grid.Parent = OwnerPanelCategories;
    grid.Columns = categoriesCols_;
    grid.Rows = categoriesRows_;
    grid.Margin = 3;
    grid.ShowCaptions = true;
    grid.NavColor = touch::VclColor(CategoriesDefBtnColor);

    // 3. Order of the categories file; a category without an entry sorts as 0.
    const IXMLRptCategoriesType set = SharedCategorySet();
    // order[i] belongs to categories_[i], so the sort moves indexes and leaves the pairs intact:
    // orders 2, 0, 1 give the index list 1, 2, 0.
    std::vector<int> order;
    for (const TCategoryReports &c : categories_) {
        const IXMLCategoryType entry = findEntry(set, c.Key);
        order.push_back(entry ? entry->GetOrder() : 0);
    }
    std::vector<std::size_t> index(categories_.size());
    std::iota(index.begin(), index.end(), std::size_t{0});
    // Stable, so categories with equal order, among them those without an entry, stay as the scan
    // met them. A negative order goes ahead of the ones without an entry.
    std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) { return order[a] < order[b]; });
    std::vector<TCategoryReports> sorted;
    for (std::size_t i : index) sorted.push_back(std::move(categories_[i]));
    categories_ = std::move(sorted);

    // 4. One button per category, with the grid of its reports.
    const QColor defaultColor = touch::VclColor(CategoriesDefBtnColor);
    for (const TCategoryReports &category : categories_) {
        TTouchBtn *button = grid.Add();
        button->Key = category.Key;
        if (const IXMLCategoryType entry = findEntry(set, category.Key)) {
            button->Caption = entry->GetDescription();
            const TVistaPaths &paths = GetVistaPaths();
            // An entry without Icon or Description throws here or above and ends the rebuild; the
            // try below covers just the colour.
            button->SetPicturePath(paths.CommonAppDataPath() + paths.AppFolder2 + "/Informes/" + entry->GetIcon());
            try {
                // A text that StringToColor accepts can still give an invalid colour, which is
                // replaced by the default as well.
                const QColor color = touch::VclColor(StringToColor(entry->GetColor()));
                button->Color = color.isValid() ? color : defaultColor;
            } catch (const std::exception &) {
                button->Color = defaultColor;  // a colour costs the category only its colour
            }
        } else {
            // A blank Subject is a category of its own and needs a visible caption.
            const std::string trimmed = Trim(category.Key);
            button->Caption = trimmed.empty() ? "SIN CATEGORÍA" : trimmed;
            button->Color = defaultColor;
        }
        button->Font = categoryBtnFont_;
        button->SetOnClick([this](QWidget *sender) { FBtnCategClick(sender); });

        // The category button owns its report grid, although the report buttons are shown on the
        // other panel.
        button->ChildGrid = std::make_unique<TSetTouchBtn>(button);
        TSetTouchBtn &reports = *button->ChildGrid;
        reports.Parent = OwnerPanelReports;
        reports.Columns = reportsCols_;
        reports.Rows = reportsRows_;
        reports.Margin = 3;
        reports.ShowCaptions = true;

        for (const std::string &path : category.Paths) {
            TTouchBtn *report = reports.Add();
            report->Key = path;
            report->Caption = caption(path);
            // The picture is optional: if looking it up or setting it fails, the button stays
            // without one.
            try {
                report->SetPicturePath(_GetReportIcon(path));
            } catch (const std::exception &) {
            }
            report->Font = reportBtnFont_;
            report->Color = touch::VclColor(ReportBtnColor);
            report->Tag = path;  // the control's hint: the click handlers read the path there
            TBitBtnWithColor *control = report->Control;
            control->setContextMenuPolicy(Qt::CustomContextMenu);
            // The position arrives relative to the button, while PopupAt and the later widget
            // lookup work in screen coordinates.
            connect(control, &QWidget::customContextMenuRequested, this,
                    [this, control](const QPoint &pos) { PopupAt(control->mapToGlobal(pos)); });
            touch::MapPressAndHold(control);  // the touch terminals' right click
            if (isWorkbook(path) && Iconos16) {
                // Not leaked: the filter makes itself a child of the control.
                new HotGlyph(control, Iconos16->Get(0));
                control->SetGlyphMargin(3);
            }
            report->SetOnClick([this](QWidget *sender) { FReportClick(sender); });
            ++reportCount_;
        }
    }

    if (CaptionLabel) CaptionLabel->setText(QString::fromStdString(Caption + " " + std::to_string(reportCount_)));

    // 5. Lay out and show the first page, with the preset or the first category.
    grid.Layout();
    // The report grids are separate from the category grid, so each needs its own layout before a
    // page of it can be shown.
    for (int i = 0; i < grid.Count; ++i)
        if (TTouchBtn *b = grid.GetItem(i); b && b->ChildGrid) b->ChildGrid->Layout();
    grid.ShowPage(0);
    if (grid.GetItemCount() > 0) {
        // A negative index means no preset: the first category's reports are then shown without
        // selecting the category.
        const int preset = grid.LastIndex;
        TTouchBtn *shown = grid.GetItem(preset >= 0 ? preset : 0);
        if (shown && shown->ChildGrid) shown->ChildGrid->ShowPage(0);
        if (preset >= 0) grid.SetSelected(preset);
    }
    // Refreshes the status text for the new contents; the sender is not used, so null will do.
    FBtnCategClick(nullptr);
}

void TReportCatalog::FBtnCategClick(QWidget *) {
    // The category comes from the grid's selection and not from the sender, so the text also
    // follows a selection made by GetReports.
    const TTouchBtn *selected = categoryGrid_->Selected;
    if (!StatusPanel || !selected) return;
    const int count = selected->ChildGrid ? selected->ChildGrid->GetItemCount() : 0;
    StatusPanel->setText(QString::fromStdString(
        Format("Mostrando %i informe(s) de la categoría '%s'", count, selected->Caption)));
}

// The handler is called without a test, so callers must have checked that it is set; calling an
// empty std::function throws.
void TReportCatalog::openReport(const std::string &path, const TOnSelectReport &handler) {
    if (isWorkbook(path)) {
        if (ShellOpen) ShellOpen(path);
    } else {
        handler(EventSender, path);
    }
}

void TReportCatalog::FReportClick(QWidget *sender) {
    // A handler may run its own event loop, for example a dialog, and further clicks delivered
    // meanwhile are dropped here.
    if (busy_) return;
    BusyMark mark(busy_);
    auto *button = qobject_cast<TBitBtnWithColor *>(sender);
    if (!button || !OnReportClick) return;
    openReport(button->toolTip().toStdString(), OnReportClick);
}

// Looks the button up afresh at each call and keeps no pointer, so a rebuild of the grids cannot
// leave a stale one. Null before the first popup, over a disabled widget or over anything that is
// not such a button.
TBitBtnWithColor *TReportCatalog::buttonAtPopupPoint() const {
    if (!popupPoint_) return nullptr;
    QWidget *widget = QApplication::widgetAt(*popupPoint_);
    if (!widget || !widget->isEnabled()) return nullptr;
    return qobject_cast<TBitBtnWithColor *>(widget);
}

void TReportCatalog::PopupAt(const QPoint &globalPos) {
    // Stored before the menu opens, because aboutToShow already looks up the button at this point.
    popupPoint_ = globalPos;
    popupMenu_->popup(globalPos);
}

// The report button a popup command acts on: the one under the popup point,
// when the sender is the named action (if a name is given) and the handler is set.
TBitBtnWithColor *TReportCatalog::commandButton(QObject *sender, const char *actionName,
                                                const TOnSelectReport &handler) const {
    if (actionName) {
        auto *action = qobject_cast<QAction *>(sender);
        if (!action || action->objectName() != QLatin1String(actionName)) return nullptr;
    }
    TBitBtnWithColor *button = buttonAtPopupPoint();
    return button && handler ? button : nullptr;
}

void TReportCatalog::FEditReportExecute(QObject *sender) {
    if (busy_) return;
    BusyMark mark(busy_);
    // No action name is given, so any sender is accepted here.
    if (TBitBtnWithColor *button = commandButton(sender, nullptr, OnReportEdit))
        openReport(button->toolTip().toStdString(), OnReportEdit);
}

void TReportCatalog::FOpenReportExecute(QObject *sender) {
    if (busy_) return;
    BusyMark mark(busy_);
    if (TBitBtnWithColor *button = commandButton(sender, "acOpenReport", OnReportClick))
        openReport(button->toolTip().toStdString(), OnReportClick);
}

void TReportCatalog::FOpenSourceReportExecute(QObject *sender) {
    if (busy_) return;
    BusyMark mark(busy_);
    TBitBtnWithColor *button = commandButton(sender, "acOpenSourceReport", OnReportClick);
    if (!button) return;
    std::string path = button->toolTip().toStdString();
    // A customised copy is traced back by file name: with the folders "/c/" and "/r/", "/c/a.rpt"
    // opens "/r/a.rpt". Other reports are originals already and keep their path.
    if (folderOf(path) == customReportPath_) path = reportPath_ + fileNameOf(path);
    OnReportClick(EventSender, path);
}

void TReportCatalog::FOpenSourceReportUpdate(QObject *sender) {
    auto *action = qobject_cast<QAction *>(sender);
    if (!action || action->objectName() != QLatin1String("acOpenSourceReport")) return;
    // Nothing under the pointer: nothing to open.
    const TBitBtnWithColor *button = buttonAtPopupPoint();
    // Enabled for customised copies alone, since for other reports the original is what the normal
    // command opens.
    action->setEnabled(button && folderOf(button->toolTip().toStdString()) == customReportPath_);
}

void TReportCatalog::FRefreshExecute(QObject *) { GetReports(); }
