#pragma once
// The touch report browser: scans a report folder for report files (our
// layouts ".zrl", ".rpt" and the workbooks ".xls", ".xlsx", ".xlsm"), groups
// them into categories by their Subject document property and shows two paged
// grids of touch buttons: the categories on one panel, the reports of the
// selected category on another. The categories file of the folder
// ("categorias.xml") gives the categories their captions, order, pictures and
// colours. A second folder may hold customised copies: a copy takes the place
// of the report of the same file name and is captioned with " (*)".
//
// Workbooks are handed to the desktop; any other report is opened or edited by
// the program through OnReportClick and OnReportEdit with its full path.
//
//   TReportCatalog catalog(form);
//   catalog.OwnerPanelCategories = top; catalog.OwnerPanelReports = body;
//   catalog.OnReportClick = [](QObject *, const std::string &path) { … };
//   catalog._SetCustomReportPath(custom);  // optional
//   catalog._SetReportPath(folder);        // loads the categories file
//   catalog.GetReports();
#include "framework/Color.h"
#include "reports/DocumentProperties.h"
#include "reports/ReportCategories.h"

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class TBitBtnWithColor;
class TImageList;
class TSetTouchBtn;

class TReportCatalog : public QObject {
    Q_OBJECT
public:
    // ReportName is the report file's full path.
    using TOnSelectReport = std::function<void(QObject *sender, const std::string &reportName)>;

    // A category as the scan found it: the Subject met first and the paths of its reports.
    struct TCategoryReports {
        std::string Key;
        std::vector<std::string> Paths;
    };

    explicit TReportCatalog(QObject *owner = nullptr);
    ~TReportCatalog() override;

    // ---- settings ----
    std::uint16_t CategoriesCols() const { return categoriesCols_; }
    std::uint16_t CategoriesRows() const { return categoriesRows_; }
    std::uint16_t ReportsCols() const { return reportsCols_; }
    std::uint16_t ReportsRows() const { return reportsRows_; }
    void _SetCategoriesCols(std::uint16_t value) { categoriesCols_ = value ? value : 1; }
    void _SetCategoriesRows(std::uint16_t value) { categoriesRows_ = value ? value : 1; }
    void _SetReportsCols(std::uint16_t value) { reportsCols_ = value ? value : 1; }
    void _SetReportsRows(std::uint16_t value) { reportsRows_ = value ? value : 1; }

    std::string CategoriesFileName = "categorias.xml";
    std::string Caption = "INFORMES DISPONIBLES:";
    QPointer<QLabel> CaptionLabel;  // shows Caption, a blank and the report count
    QPointer<QWidget> OwnerPanelCategories;
    QPointer<QWidget> OwnerPanelReports;
    TColor ReportBtnColor = clBtnFace;
    TColor CategoriesDefBtnColor = clBtnFace;  // also the category grid's page buttons
    const QFont &CategoryBtnFont() const { return categoryBtnFont_; }
    const QFont &ReportBtnFont() const { return reportBtnFont_; }
    void _SetCategoryBtnFont(const QFont &font) { categoryBtnFont_ = font; }
    void _SetReportBtnFont(const QFont &font) { reportBtnFont_ = font; }
    const TImageList *Iconos16 = nullptr;  // image 0 marks workbook buttons
    TOnSelectReport OnReportClick;
    TOnSelectReport OnReportEdit;

    // The folders are stored with a trailing "/"; each setter throws
    // std::runtime_error "Directorio … no existente" for a missing folder.
    const std::string &ReportPath() const { return reportPath_; }
    const std::string &CustomReportPath() const { return customReportPath_; }
    const std::string &SearchCriteria() const { return searchCriteria_; }
    // Stores the folder and loads its categories file (which must exist);
    // does not scan.
    void _SetReportPath(const std::string &folder);
    void _SetCustomReportPath(const std::string &folder);
    // Stores the text trimmed and rescans when it changed.
    void _SetSearchCriteria(const std::string &text);
    bool SearchSubfolders = false;
    QPointer<QLabel> StatusPanel;  // "Mostrando … informe(s) de la categoría '…'"
    QObject *EventSender = nullptr;

    // How a workbook goes to the desktop's program for it (tests replace it).
    std::function<void(const std::string &path)> ShellOpen;

    // ---- operations ----
    // Scans the folders and rebuilds both grids. Errors of the listing, of a
    // property reader or of a category entry reach the caller.
    void GetReports();
    bool _ReportFitsCriteria(const TPropertyList &properties) const;
    // The picture shown on a report's button: the path without its last four
    // characters followed by ".png", ".ico", ".jpg" or ".bmp", the first that exists.
    std::string _GetReportIcon(const std::string &path) const;
    void FClearReportList();
    void FBuildActions();
    void FBtnCategClick(QWidget *sender);
    void FReportClick(QWidget *sender);
    void FEditReportExecute(QObject *sender);
    void FOpenReportExecute(QObject *sender);
    void FOpenSourceReportExecute(QObject *sender);
    void FOpenSourceReportUpdate(QObject *sender);
    void FRefreshExecute(QObject *sender);

    // Opens the report buttons' popup menu at a screen point; its commands act
    // on the report button under that point. A right click or a press-and-hold
    // on a report button opens it there.
    void PopupAt(const QPoint &globalPos);

    // ---- state ----
    TSetTouchBtn &CategoryGrid() { return *categoryGrid_; }
    const std::vector<TCategoryReports> &Categories() const { return categories_; }
    int ReportCount() const { return reportCount_; }
    QMenu *PopupMenu() const { return popupMenu_.get(); }
    QAction *FindAction(const QString &name) const;
    // The set this browser loaded, and the one every browser of the process
    // sorts and decorates with (the last one loaded by any browser).
    const IXMLRptCategoriesType &CategorySet() const { return categorySet_; }
    static IXMLRptCategoriesType &SharedCategorySet();

private:
    void attachRefreshShortcut();
    TBitBtnWithColor *buttonAtPopupPoint() const;
    TBitBtnWithColor *commandButton(QObject *sender, const char *actionName, const TOnSelectReport &handler) const;
    // Workbooks go to the desktop, any other report to the handler.
    void openReport(const std::string &path, const TOnSelectReport &handler);
    std::string caption(const std::string &path);
    std::string folderOf(const std::string &path) const;

    std::uint16_t categoriesCols_ = 5, categoriesRows_ = 1, reportsCols_ = 5, reportsRows_ = 8;
    QFont categoryBtnFont_, reportBtnFont_;
    std::string reportPath_, customReportPath_, searchCriteria_;
    std::unique_ptr<TSetTouchBtn> categoryGrid_;
    std::vector<TCategoryReports> categories_;
    int reportCount_ = 0;
    std::unique_ptr<QObject> actionList_;
    std::unique_ptr<QMenu> popupMenu_;
    std::optional<QPoint> popupPoint_;
    bool busy_ = false;
    IXMLRptCategoriesType categorySet_;
};
