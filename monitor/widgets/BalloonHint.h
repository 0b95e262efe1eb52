#pragma once
// The balloon the board shows over a dish whose preparation time has run out:
// a title, a description and a picture of the window's large image list, at a
// point of the screen. It hides itself after a few seconds.
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <string>

class TImageList;
class QLabel;
class QTimer;

class TBalloonHint {
public:
    virtual ~TBalloonHint() = default;
    virtual void ShowBalloon(const std::string &title, const std::string &description, int imageIndex,
                             const QPoint &globalPos) = 0;
};

// A small frameless pop-up near the point.
class TQtBalloonHint : public TBalloonHint {
public:
    // images: where imageIndex is taken from; may be null (no picture).
    explicit TQtBalloonHint(const TImageList *images = nullptr, int hideAfterMs = 3000);
    ~TQtBalloonHint() override;
    void ShowBalloon(const std::string &title, const std::string &description, int imageIndex,
                     const QPoint &globalPos) override;
    QWidget *Popup() const { return popup_; }

private:
    const TImageList *images_;
    int hideAfterMs_;
    QPointer<QWidget> popup_;
    QLabel *picture_ = nullptr, *title_ = nullptr, *text_ = nullptr;
    QTimer *hideTimer_ = nullptr;
};
