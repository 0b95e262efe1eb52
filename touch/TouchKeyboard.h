#pragma once
// Our on-screen keyboard with the standard Spanish layout. Its keys never take
// the focus: they type into Target, or into the focused widget when no target is set.
//
// As on the Spanish keyboard: Shift and AltGr act on the next key only; the
// AltGr layer holds \ | @ # ~ € ¬ [ ] { }; the accents ´ ` and (with Shift)
// ¨ ^ are dead keys: they type nothing until the next key, which takes the
// accent when it can (´ then e gives é), or follows the accent (´ then x
// gives ´x; ´ then Space gives ´ alone). Backspace, Enter and Esc forget a
// pending accent and act as usual.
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
    bool AltGr() const { return altGr_; }
    // The accent waiting for the next key ("´", "`", "¨", "^"), or empty.
    QString PendingAccent() const { return dead_; }
    // The caption a key shows now (for tests and pictures), by its label as
    // PressKey takes it.
    QString Caption(const QString &label) const;

    // Presses the key whose label (as shown unshifted) is the text; the
    // special keys are "Backspace", "Enter", "Shift", "AltGr", "Space", "Esc".
    // For tests and scripted input. Returns false when there is no such key.
    bool PressKey(const QString &label);

    // What a pending accent and the next character give: the accented letter,
    // or the accent followed by the character.
    static QString Compose(const QString &accent, const QString &next);
    static bool IsDeadKey(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Key {
        QString normal, shifted, altGr;
        int special = 0;  // Qt key code of a non-character key, else 0
        double units = 1.0;
        QPushButton *button = nullptr;
    };
    void press(const Key &key);
    void sendKey(int qtKey, const QString &text);
    void typeText(const QString &text);
    QString captionOf(const Key &key) const;
    const Key *find(const QString &label) const;
    void refreshCaptions();
    std::vector<std::vector<Key>> rows_;
    QPointer<QWidget> target_;
    QColor from_, to_;
    bool shift_ = false, altGr_ = false;
    QString dead_;
};
