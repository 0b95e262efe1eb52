/*
 * Turns a start time and the injected clock into whole elapsed minutes, shown on an order header
 * or a dish line. Both classes start a repeating timer on construction, but Start and the other
 * public fields are filled in afterwards, so the board calls UpdateElapsed itself for the first
 * text. Later ticks, and boards that keep the panel, go through the same method.
 */
#include "monitor/widgets/LabelTimer.h"

#include "catalogue/Zeltora.h"
#include "framework/StrUtils.h"
#include "monitor/widgets/BalloonHint.h"
#include "monitor/board/BoardLayout.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/widgets/LabelComanda.h"

#include <QFont>
#include <QTimer>

TLabelTimer::TLabelTimer(TOrderHeader *host, TBoardClock clock) : Host(host), clock_(std::move(clock))
{
    if (!Host->Has(TOrderHeader::Elapsed)) {
        TPaintedText label;
        QFont f("Arial");
        f.setPointSize(11);
        label.Font = f;
        label.Color = Qt::black;
        label.Rect = QRect(10, Host->height() - 20, 0, QFontMetrics(f).height());
        Host->SetLabel(TOrderHeader::Elapsed, label);
    }
    Timer = new QTimer(Host);
    Timer->setInterval(IntervalMs);
    // The tick uses this object while the timer belongs to the header, so the object must not go
    // while the header still runs events.
    QObject::connect(Timer, &QTimer::timeout, Host, [this] { TimerTimer(); });
    Timer->start();
}

void TLabelTimer::UpdateElapsed()
{
    Elapsed = WholeMinutesBetween(Start, clock_());
    // The grey of a just-arrived order ends after its first minute.
    if (Elapsed >= 1 && Host->OrderPanel()) Host->OrderPanel()->SetColor(BoardColor::Panel);
    Host->SetLabelText(TOrderHeader::Elapsed, QString::fromStdString(OrderElapsedText(Elapsed, Start)));
    // Zero means no limit, and the limit itself is still in time: with 15, the header turns late
    // at 16.
    if (Monitor && Monitor->MAXTIEMPOPREPARACION > 0 && Monitor->MAXTIEMPOPREPARACION < Elapsed)
        Host->SetColor(BoardColor::HeaderLate);
}

TLineaComandaTimer::TLineaComandaTimer(TLineLabel *label, TBoardClock clock) : Label(label), clock_(std::move(clock))
{
    Timer = new QTimer(Label);
    Timer->setInterval(IntervalMs);
    QObject::connect(Timer, &QTimer::timeout, Label, [this] { TimerTimer(); });
    Timer->start();
}

void TLineaComandaTimer::UpdateElapsed()
{
    Elapsed = WholeMinutesBetween(Start, clock_());
    if (TimerKind == Kind::ElapsedLabel) {
        Label->SetTimeText(QString::fromStdString(LineElapsedText(Elapsed)));
        if (Allowance > 0 && Allowance < Elapsed) Label->SetTimeOverdue(true);
        return;
    }
    // A kept panel calls this again after the highlight has ended, when Timer is already null.
    if (!Timer || Elapsed < MinsComandaHL) return;
    // The highlight of a recently changed dish ends; the timer goes, the
    // object stays with its label.
    Label->SetLabelColor(Monitor ? Monitor->ContentFont.Color : (Widget ? Widget->BaseColor : clWindowText));
    Timer->stop();
    // Deferred, since this may run inside the timer's own timeout signal.
    Timer->deleteLater();
    Timer = nullptr;
}

void TLineaComandaTimer::LabelClick()
{
    if (!BalloonHint) return;
    const std::string text = Label->Text().toStdString();
    // mapToGlobal takes a point local to the label, so its position is subtracted first.
    const QPoint at = Label->mapToGlobal(Label->TimeGeometry().topLeft() - Label->pos());
    BalloonHint->ShowBalloon("Tiempo de Preparación Excedido",
                             Format("Se ha superado el tiempo de preparación de %s en %i minutos", text,
                                    Elapsed - Allowance),
                             19, at);
}
