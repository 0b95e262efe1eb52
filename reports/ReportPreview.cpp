/*
 * Shows the image its engine renders in a scrolling window and lets the user draw it again or
 * print it. The constructor builds the window and draws once, letting errors out to the caller;
 * from then on the button handlers catch them and show a message box. Drawing and printing share
 * one engine, so the printer chosen in the print dialog is remembered for the next time.
 */
#include "reports/ReportPreview.h"

#include "framework/MessageHook.h"
#include "reports/ReportEngine.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <filesystem>

// The engine must not be null: its layout is read at once for the window title.
TReportPreview::TReportPreview(std::unique_ptr<TReportEngine> engine, QWidget *parent)
    : QDialog(parent), engine_(std::move(engine)) {
    // Closing deletes the object, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setObjectName(QStringLiteral("ReportPreview"));
    const TReportLayout &layout = engine_->Layout();
    // Without a title the file name serves, less folder and extension: "/r/diario.zrl" gives
    // "diario".
    const std::string title =
        layout.Title.empty() ? std::filesystem::path(engine_->ReportName()).stem().string() : layout.Title;
    setWindowTitle(QString::fromStdString(title));

    auto *scroll = new QScrollArea(this);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    pageLabel_ = new QLabel;
    pageLabel_->setObjectName(QStringLiteral("Page"));
    // The scroll area takes ownership of the label, which was created without a parent.
    scroll->setWidget(pageLabel_);
    scroll->setWidgetResizable(false);

    auto *buttons = new QHBoxLayout;
    auto *refresh = new QPushButton(QStringLiteral("Actualizar"), this);
    auto *print = new QPushButton(QStringLiteral("Imprimir"), this);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    refresh->setObjectName(QStringLiteral("btnActualizar"));
    print->setObjectName(QStringLiteral("btnImprimir"));
    close->setObjectName(QStringLiteral("btnCerrar"));
    buttons->addWidget(refresh);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    connect(refresh, &QPushButton::clicked, this, &TReportPreview::Refresh);
    connect(print, &QPushButton::clicked, this, &TReportPreview::PrintReport);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *box = new QVBoxLayout(this);
    box->addWidget(scroll, 1);
    box->addLayout(buttons);
    resize(640, 800);

    Show();  // errors reach the caller before the window exists for the user
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::Show() {
    // Drawn at a thermal printer's resolution, as the slip comes out.
    page_ = engine_->RenderImage(203.0);
    pageLabel_->setPixmap(QPixmap::fromImage(page_));
    // The scroll area does not resize the label, so it must take the size of the new image itself.
    pageLabel_->adjustSize();
}

void TReportPreview::Refresh() {
    try {
        Show();
    } catch (const std::exception &e) {
        ShowCustomMessage(e.what(), windowTitle().toStdString(), mb::IconError);
    }
}

void TReportPreview::PrintReport() {
    QPrinter printer;
    if (!engine_->PrinterName.empty()) printer.setPrinterName(QString::fromStdString(engine_->PrinterName));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    try {
        // The engine's settings change only after the dialog is accepted; cancelling leaves them
        // as they were.
        engine_->PrinterName = printer.printerName().toStdString();
        // Cleared for anything but PDF, or the path of an earlier PDF would stay set when printing
        // on paper.
        engine_->OutputFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName().toStdString()
                                                                             : std::string();
        engine_->Print();
    } catch (const std::exception &e) {
        ShowCustomMessage(e.what(), windowTitle().toStdString(), mb::IconError);
    }
}
