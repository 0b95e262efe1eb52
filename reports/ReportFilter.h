#pragma once
// The settings of a report parameter panel: the engine and viewer it works
// with, the panel that would receive one label and edit box per parameter,
// their fonts and margins, and the event that supplies a parameter's value.
// Nothing builds the panel yet: the component only holds the settings.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <string>

class QWidget;
class TReportEngine;
class TReportPreview;

class TReportFilter : public QObject {
    Q_OBJECT
public:
    // The value of a named parameter, asked of the program.
    using TOnSearchParamValue = std::function<QVariant(QObject *sender, const std::string &paramName)>;

    explicit TReportFilter(QObject *owner = nullptr);
    ~TReportFilter() override;

    TReportEngine *CRPE = nullptr;                    // report engine to work with
    QObject *CrystalApplication = nullptr;            // an outside report server, when a program has one
    QPointer<TReportPreview> CrystalActiveXReportViewer;  // viewer to work with
    TOnSearchParamValue OnSearchParamValue;
    QPointer<QWidget> OwnerPanel;  // would receive the parameter controls

    const QFont &LabelFont() const { return labelFont_; }
    const QFont &EditFont() const { return editFont_; }
    void SetLabelFont(const QFont &font) { labelFont_ = font; }  // copies the font
    void SetEditFont(const QFont &font) { editFont_ = font; }

    int TopMargin = 30;    // pixels
    int LeftMargin = 15;   // pixels
    int LabelWidth = 150;  // pixels
    int EditMargin = 10;   // pixels between a label and its edit box

private:
    QFont labelFont_, editFont_;
};
