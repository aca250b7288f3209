// The outcome line: the last read, write, save or open said in words in the
// main window (the log that says it in full is in the hidden panel), kept
// until the next one, and told to screen readers as it changes.
#include "MainWindow.h"

#include "AccessibleControls.h"

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QTime>

#include <algorithm>

namespace {

QString now()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm"));
}

} // namespace

void MainWindow::showOutcome(Outcome kind, const QString& brief, const QString& whole,
                             const QString& why)
{
    // The brief words fit the room beside the sensitivity caption; the
    // whole sentence (where, and why a failure failed) is the tooltip and
    // what screen readers say, and shows in the line itself when it fits.
    QString fullText = whole;
    m_outcomeForms.clear();
    if (kind != Outcome::Busy) {
        const QString time = now();
        fullText += QStringLiteral(" às ") + time;
        if (!why.isEmpty())
            fullText += QStringLiteral(": ") + why;
        m_outcomeForms = {fullText, QStringLiteral("%1 às %2").arg(brief, time),
                          QStringLiteral("%1 %2").arg(brief, time)};
    } else {
        m_outcomeForms = {fullText, brief};
    }
    QPalette palette = outcomeLine->palette();
    palette.setColor(QPalette::WindowText,
                     kind == Outcome::Failed ? QColor(0xB0, 0x00, 0x20)
                                             : this->palette().color(QPalette::WindowText));
    outcomeLine->setPalette(palette);
    outcomeLine->setToolTip(fullText);
    placeOutcomeLine();
    outcomeLine->show();
    // What a screen reader says (its name is the whole sentence, the
    // tooltip), told as it changes.
    QAccessibleEvent changed(outcomeLine, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void MainWindow::placeOutcomeLine()
{
    if (!outcomeLine)
        return;
    // Under the buttons' right end, just below the exchange bar and beside
    // the sensitivity caption, whose text it never covers; the window keeps
    // its size.
    const QRect bar = scaled(Design::kExchangeBar);
    const int gap = scaled(Design::kOutcomeGap);
    const int left = std::max(
        bar.left(),
        m_settingCaptions[static_cast<std::size_t>(Settings::Id::Sensitivity)]->geometry().right()
            + 1 + gap);
    const int height = outcomeLine->fontMetrics().height();
    outcomeLine->setGeometry(left, bar.bottom() + 1, bar.right() + 1 - left, height);
    const int room = outcomeLine->contentsRect().width();
    const QFontMetrics metrics = outcomeLine->fontMetrics();
    // The whole sentence when it fits, else the brief one ("Lido às 10:42",
    // "Lido 10:42"), elided only if even that does not (a very large font).
    QString shown = m_outcomeForms.value(0);
    for (const QString& form : std::as_const(m_outcomeForms)) {
        shown = form;
        if (metrics.horizontalAdvance(form) <= room)
            break;
    }
    outcomeLine->setText(metrics.elidedText(shown, Qt::ElideRight, room));
}
