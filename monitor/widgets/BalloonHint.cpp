/*
 * Shows a title, a text and an optional picture in one pop-up window that is built on the first
 * ShowBalloon call and reused by later ones. Each call refills the labels, moves the window and
 * restarts the hide timer. Labels and timer are children of the pop-up, so deleting it in the
 * destructor frees them too.
 */
#include "monitor/widgets/BalloonHint.h"

#include "touch/ImageList.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

TQtBalloonHint::TQtBalloonHint(const TImageList *images, int hideAfterMs) : images_(images), hideAfterMs_(hideAfterMs)
{
}

TQtBalloonHint::~TQtBalloonHint() { delete popup_; }

void TQtBalloonHint::ShowBalloon(const std::string &title, const std::string &description, int imageIndex,
                                 const QPoint &globalPos)
{
    if (!popup_) {
        popup_ = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        popup_->setAttribute(Qt::WA_ShowWithoutActivating);
        popup_->setStyleSheet("QWidget { background: #FFFFE1; } QLabel { border: none; }");
        auto *grid = new QGridLayout(popup_);
        picture_ = new QLabel(popup_);
        title_ = new QLabel(popup_);
        QFont bold = title_->font();
        bold.setBold(true);
        title_->setFont(bold);
        text_ = new QLabel(popup_);
        text_->setWordWrap(true);
        grid->addWidget(picture_, 0, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(title_, 0, 1);
        grid->addWidget(text_, 1, 1);
        hideTimer_ = new QTimer(popup_);
        hideTimer_->setSingleShot(true);
        QObject::connect(hideTimer_, &QTimer::timeout, popup_, &QWidget::hide);
    }
    const QImage image = images_ ? images_->Get(imageIndex) : QImage();
    picture_->setPixmap(QPixmap::fromImage(image));
    // A hidden label takes no room in the grid, so without a picture the balloon shrinks to its
    // texts; this has to come before adjustSize.
    picture_->setVisible(!image.isNull());
    title_->setText(QString::fromStdString(title));
    text_->setText(QString::fromStdString(description));
    popup_->adjustSize();
    popup_->move(globalPos);
    popup_->show();
    hideTimer_->start(hideAfterMs_);
}
