#pragma once
// The busy animation shown while a long task runs: a turning ring of dots.
#include <QTimer>
#include <QWidget>

class TBusyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TBusyAnimation(QWidget *parent = nullptr);
    void Start();
    void Stop();
    bool Active() const { return timer_.isActive(); }
    int Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer timer_;
    int frame_ = 0;
};
