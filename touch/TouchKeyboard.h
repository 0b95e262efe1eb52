#pragma once
// Our on-screen keyboard with the standard Spanish layout. Its keys never take
// the focus: they type into Target, or into the focused widget when no target is set.
#include <QPointer>
#include <QWidget>

#include <vector>

class QPushButton;

class TTouchKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit TTouchKeyboard(QWidget *parent = nullptr);

    void SetTarget(QWidget *target) { target_ = target; }
    QWidget *Target() const { return target_; }
    void SetGradient(const QColor &from, const QColor &to);
    bool Shifted() const { return shift_; }

    // Presses the key whose label (as shown unshifted) is the text; the
    // special keys are "Backspace", "Enter", "Shift", "Space", "Esc".
    // For tests and scripted input. Returns false when there is no such key.
    bool PressKey(const QString &label);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Key {
        QString normal, shifted;
        int special = 0;  // Qt key code of a non-character key, else 0
        double units = 1.0;
        QPushButton *button = nullptr;
    };
    void press(const Key &key);
    void sendKey(int qtKey, const QString &text);
    void refreshCaptions();
    std::vector<std::vector<Key>> rows_;
    QPointer<QWidget> target_;
    QColor from_, to_;
    bool shift_ = false;
};
