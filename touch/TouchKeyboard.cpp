/*
 * Builds five rows of push buttons and turns each click into key events for target_ or, without
 * one, the focused widget. The constructor fills rows_ once and connects every button to press,
 * the only method that changes shift_, altGr_ and dead_. press hands the new state back to the
 * buttons through refreshCaptions and sends its result through sendKey, characters by way of
 * typeText, which picks the key code. captionOf reads the same state for the buttons and for
 * Caption, and PressKey clicks the real button, so scripted input runs the path of a touch.
 */
#include "touch/TouchKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPushButton>

TTouchKeyboard::TTouchKeyboard(QWidget *parent) : QWidget(parent), from_(Qt::gray), to_(QColor(192, 192, 192)) {
    setFocusPolicy(Qt::NoFocus);
    // The AltGr layer of the Spanish keyboard, by the key's unshifted label.
    static const QMap<QString, QString> altGr{{QStringLiteral("º"), QStringLiteral("\\")}, {QStringLiteral("1"), QStringLiteral("|")},
                                              {QStringLiteral("2"), QStringLiteral("@")},  {QStringLiteral("3"), QStringLiteral("#")},
                                              {QStringLiteral("4"), QStringLiteral("~")},  {QStringLiteral("5"), QStringLiteral("€")},
                                              {QStringLiteral("6"), QStringLiteral("¬")},  {QStringLiteral("e"), QStringLiteral("€")},
                                              {QStringLiteral("`"), QStringLiteral("[")},  {QStringLiteral("+"), QStringLiteral("]")},
                                              {QStringLiteral("´"), QStringLiteral("{")},  {QStringLiteral("ç"), QStringLiteral("}")}};
    // Pairs both strings by position, so they must be equally long and in key order: in the first
    // row, index 2 gives the key 2 with " on Shift, and altGr adds @. A key missing from altGr
    // gets an empty third character.
    auto chars = [](const QString &normal, const QString &shifted) {
        std::vector<Key> row;
        for (int i = 0; i < normal.size(); ++i)
            row.push_back(Key{normal.mid(i, 1), shifted.mid(i, 1), altGr.value(normal.mid(i, 1)), 0, 1.0, nullptr});
        return row;
    };
    std::vector<Key> r1 = chars(QStringLiteral("º1234567890'¡"), QStringLiteral("ª!\"·$%&/()=?¿"));
    // Key widths are relative: 13 characters of 1 unit and Backspace at 2 make 15, the sum that
    // rows two to four also reach.
    r1.push_back(Key{QStringLiteral("Backspace"), {}, {}, Qt::Key_Backspace, 2.0, nullptr});
    std::vector<Key> r2{Key{QStringLiteral("Esc"), {}, {}, Qt::Key_Escape, 3.0, nullptr}};
    for (Key &k : chars(QStringLiteral("qwertyuiop`+"), QStringLiteral("QWERTYUIOP^*")))
        r2.push_back(k);
    std::vector<Key> r3 = chars(QStringLiteral("asdfghjklñ´ç"), QStringLiteral("ASDFGHJKLÑ¨Ç"));
    r3.push_back(Key{QStringLiteral("Enter"), {}, {}, Qt::Key_Return, 3.0, nullptr});
    std::vector<Key> r4 = chars(QStringLiteral("<zxcvbnm,.-"), QStringLiteral(">ZXCVBNM;:_"));
    r4.insert(r4.begin(), Key{QStringLiteral("Shift"), {}, {}, Qt::Key_Shift, 1.5, nullptr});
    r4.push_back(Key{QStringLiteral("Shift"), {}, {}, Qt::Key_Shift, 2.5, nullptr});
    std::vector<Key> r5{Key{QStringLiteral("Space"), QStringLiteral(" "), {}, Qt::Key_Space, 9.0, nullptr},
                        Key{QStringLiteral("AltGr"), {}, {}, Qt::Key_AltGr, 2.0, nullptr}};
    rows_ = {r1, r2, r3, r4, r5};

    QFont f("Arial");
    f.setPixelSize(18);
    f.setBold(true);
    for (auto &row : rows_)
        for (Key &key : row) {
            auto *b = new QPushButton(this);
            b->setFocusPolicy(Qt::NoFocus);
            b->setFont(f);
            // Holding Backspace repeats its click, and press with it; the other keys act once per
            // touch.
            b->setAutoRepeat(key.special == Qt::Key_Backspace);
            b->setStyleSheet(QStringLiteral("QPushButton { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #fbfbfb, stop:1 #dcdcdc);"
                                            " border: 1px solid #7a7a7a; border-radius: 4px; color: #202020; }"
                                            "QPushButton:pressed, QPushButton:checked { background: #b8b8b8; }"));
            key.button = b;
            // The pointer leads into rows_, so rows_ must be complete before this loop and must
            // not grow or be reassigned later, or the connected clicks would read freed keys.
            const Key *kp = &key;
            connect(b, &QPushButton::clicked, this, [this, kp] { press(*kp); });
        }
    refreshCaptions();
}

void TTouchKeyboard::SetGradient(const QColor &from, const QColor &to) {
    from_ = from;
    to_ = to;
    update();
}

QString TTouchKeyboard::captionOf(const Key &key) const {
    switch (key.special) {
    case Qt::Key_Backspace: return QStringLiteral("⌫");
    case Qt::Key_Return: return QStringLiteral("Intro");
    case Qt::Key_Shift: return QStringLiteral("⇧");
    case Qt::Key_AltGr: return QStringLiteral("Alt Gr");
    case Qt::Key_Escape: return QStringLiteral("Esc");
    case Qt::Key_Space: return QString();
    // The key 2 shows 2, " under Shift and @ under AltGr; under AltGr a key without a third
    // character goes blank.
    default: return altGr_ ? key.altGr : shift_ ? key.shifted : key.normal;
    }
}

void TTouchKeyboard::refreshCaptions() {
    for (auto &row : rows_)
        for (Key &key : row) {
            const QString caption = captionOf(key);
            // A button takes a single & as a shortcut marker and hides it; doubling it shows the
            // one that Shift and 6 type.
            key.button->setText(caption == QStringLiteral("&") ? QStringLiteral("&&") : caption);
            const bool toggle = key.special == Qt::Key_Shift || key.special == Qt::Key_AltGr ||
                                (key.special == 0 && (IsDeadKey(key.normal) || IsDeadKey(key.shifted)));
            // A checkable button flips its own state on a click, so the check is set again here
            // from shift_, altGr_ and dead_. An accent key stays down while its accent waits: a
            // pending ^ holds the ` key, whose shifted character it is.
            key.button->setCheckable(toggle);
            if (key.special == Qt::Key_Shift)
                key.button->setChecked(shift_);
            else if (key.special == Qt::Key_AltGr)
                key.button->setChecked(altGr_);
            else if (toggle)
                key.button->setChecked(!dead_.isEmpty() && (dead_ == key.normal || dead_ == key.shifted));
        }
}

QString TTouchKeyboard::Caption(const QString &label) const {
    const Key *key = find(label);
    return key ? captionOf(*key) : QString();
}

void TTouchKeyboard::resizeEvent(QResizeEvent *) {
    const int margin = 4, gap = 3;
    const int rows = static_cast<int>(rows_.size());
    const double rowH = (height() - 2 * margin - gap * (rows - 1)) / static_cast<double>(rows);
    for (int r = 0; r < rows; ++r) {
        double units = 0;
        for (const Key &k : rows_[r])
            units += k.units;
        const int n = static_cast<int>(rows_[r].size());
        // Each row shares out the width by its own units, so the last fills the keyboard with only
        // 11. At 800 pixels the first row has 800 - 8 - 39 = 753 for 15 units, 50.2 each: a digit
        // gets 50 pixels, Backspace 100.
        const double unitW = (width() - 2 * margin - gap * (n - 1)) / units;
        double x = margin;
        const int y = margin + static_cast<int>(r * (rowH + gap));
        for (const Key &k : rows_[r]) {
            const int w = static_cast<int>(k.units * unitW);
            k.button->setGeometry(static_cast<int>(x), y, std::max(1, w), std::max(1, static_cast<int>(rowH)));
            x += k.units * unitW + gap;
        }
    }
}

void TTouchKeyboard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, from_);
    g.setColorAt(1, to_);
    p.fillRect(rect(), g);
}

void TTouchKeyboard::sendKey(int qtKey, const QString &text) {
    // The QPointer empties itself when the target is destroyed, and typing then goes to the
    // focused widget.
    QWidget *target = target_ ? target_.data() : QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    if (!target_ && !QApplication::focusWidget())
        return;
    // The press has already run the receiver's handlers, which may have moved the focus or
    // destroyed the target, so the receiver is looked up again rather than reused.
    QWidget *releaseTarget = target_ ? target_.data() : QApplication::focusWidget();
    if (!releaseTarget)
        return;
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(releaseTarget, &release);
}

bool TTouchKeyboard::IsDeadKey(const QString &text) {
    return text == QStringLiteral("´") || text == QStringLiteral("`") || text == QStringLiteral("¨") || text == QStringLiteral("^");
}

QString TTouchKeyboard::Compose(const QString &accent, const QString &next) {
    static const QMap<QString, std::pair<QString, QString>> letters{
        // accent: the letters it goes on, and what they become
        {QStringLiteral("´"), {QStringLiteral("aeiouyAEIOUY"), QStringLiteral("áéíóúýÁÉÍÓÚÝ")}},
        {QStringLiteral("`"), {QStringLiteral("aeiouAEIOU"), QStringLiteral("àèìòùÀÈÌÒÙ")}},
        {QStringLiteral("^"), {QStringLiteral("aeiouAEIOU"), QStringLiteral("âêîôûÂÊÎÔÛ")}},
        {QStringLiteral("¨"), {QStringLiteral("aeiouyAEIOU"), QStringLiteral("äëïöüÿÄËÏÖÜ")}},
    };
    const auto it = letters.constFind(accent);
    // Letter and result share an index: ´ with o finds position 3 and takes ó from position 3. The
    // length check matters because indexOf finds an empty string at 0, which would give á.
    if (it != letters.constEnd() && next.size() == 1) {
        const int at = it->first.indexOf(next);
        if (at >= 0)
            return it->second.mid(at, 1);
    }
    if (next == QStringLiteral(" "))
        return accent;
    return accent + next;
}

void TTouchKeyboard::typeText(const QString &text) {
    const QChar c = text.size() == 1 ? text[0] : QChar();
    // Qt's codes for ASCII letters and digits equal the upper-case character code: a gives 65,
    // Key_A. Others, such as é (233), punctuation and pairs like ´x, go out as Key_unknown, so the
    // receiver must take them from the text.
    const int qtKey = c.isLetterOrNumber() && c.unicode() < 128 ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown);
    sendKey(qtKey, text);
}

void TTouchKeyboard::press(const Key &key) {
    switch (key.special) {
    case Qt::Key_Shift:
        // A second touch disarms Shift, and the two layers exclude each other. dead_ stays, so ´,
        // Shift, e gives É.
        shift_ = !shift_;
        altGr_ = false;
        refreshCaptions();
        return;
    case Qt::Key_AltGr:
        altGr_ = !altGr_;
        shift_ = false;
        refreshCaptions();
        return;
    case Qt::Key_Space:
        if (!dead_.isEmpty()) {
            const QString accent = dead_;
            // Cleared before sending, since the receiver's handlers run inside typeText and must
            // find no accent pending.
            dead_.clear();
            refreshCaptions();
            typeText(accent);
            return;
        }
        sendKey(Qt::Key_Space, QStringLiteral(" "));
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Escape:
        if (!dead_.isEmpty()) {
            dead_.clear();
            refreshCaptions();
        }
        sendKey(key.special, key.special == Qt::Key_Return ? QStringLiteral("\r")
                             : key.special == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                             : QString());
        return;
    default: break;
    }
    const bool altGr = altGr_;
    const QString text = altGr ? key.altGr : shift_ ? key.shifted : key.normal;
    const bool oneShot = shift_ || altGr_;
    shift_ = altGr_ = false;
    // Only a first accent waits; a second one goes on to Compose, so ´ twice types ´´.
    if (!altGr && IsDeadKey(text) && dead_.isEmpty()) {
        dead_ = text;
        refreshCaptions();
        return;
    }
    QString out = text;
    if (!dead_.isEmpty()) {
        out = text.isEmpty() ? dead_ : Compose(dead_, text);
        dead_.clear();
    }
    if (oneShot || !out.isEmpty())
        refreshCaptions();
    if (!out.isEmpty())
        typeText(out);
}

const TTouchKeyboard::Key *TTouchKeyboard::find(const QString &label) const {
    static const QMap<QString, int> specials{{QStringLiteral("Backspace"), Qt::Key_Backspace}, {QStringLiteral("Enter"), Qt::Key_Return},
                                             {QStringLiteral("Shift"), Qt::Key_Shift},         {QStringLiteral("AltGr"), Qt::Key_AltGr},
                                             {QStringLiteral("Space"), Qt::Key_Space},         {QStringLiteral("Esc"), Qt::Key_Escape}};
    // 0 marks a character label. Those match the unshifted character only, so a is found and A is
    // not. Shift occurs twice, and the left one is returned.
    const int special = specials.value(label, 0);
    for (const auto &row : rows_)
        for (const Key &key : row)
            if ((special && key.special == special) || (!special && key.special == 0 && key.normal == label))
                return &key;
    return nullptr;
}

bool TTouchKeyboard::PressKey(const QString &label) {
    const Key *key = find(label);
    if (!key)
        return false;
    // click() flips checkable buttons and emits clicked as a touch does, so press has run by the
    // return.
    key->button->click();
    return true;
}
