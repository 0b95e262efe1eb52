#pragma once
// The report viewer: the slip as it will print, with refresh, print and
// close. Not modal; it frees itself when closed and owns the engine it shows.
#include <QDialog>
#include <memory>

class QLabel;
class TReportEngine;

class TReportPreview : public QDialog {
    Q_OBJECT
public:
    // Renders at once; throws EReportError when the report cannot be shown.
    TReportPreview(std::unique_ptr<TReportEngine> engine, QWidget *parent = nullptr);
    ~TReportPreview() override;

    TReportEngine &Engine() { return *engine_; }
    const QImage &Page() const { return page_; }

public slots:
    void Refresh();
    void PrintReport();

private:
    void Show();
    std::unique_ptr<TReportEngine> engine_;
    QLabel *pageLabel_ = nullptr;
    QImage page_;
};
