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

QDateTime MainWindow::now() const
{
    return m_now();
}

void MainWindow::showOutcome(Outcome kind, const QString& brief, const QString& whole,
                             const QString& why)
{
    // The line shows the whole sentence (where, when, and why a failure
    // failed) when it fits its row, else the brief one with when and why
    // ("Leitura falhou às 10:45: a placa não respondeu"), else the brief one
    // with when ("Leitura falhou às 10:45"), which always fits; the whole
    // sentence is the tooltip and what screen readers say.
    QString fullText = whole;
    m_outcomeForms.clear();
    m_outcomeIsPortGone = false;
    if (kind != Outcome::Busy) {
        const QString time = now().toString(QStringLiteral("HH:mm"));
        fullText += QStringLiteral(" às ") + time;
        const QString briefAt = QStringLiteral("%1 às %2").arg(brief, time);
        if (!why.isEmpty()) {
            fullText += QStringLiteral(": ") + why;
            m_outcomeForms = {fullText, briefAt + QStringLiteral(": ") + why, briefAt};
        } else {
            m_outcomeForms = {fullText, briefAt};
        }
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

QRect MainWindow::outcomeRoom() const
{
    // Along the bottom edge, from the version's left to the window's right
    // margin, under everything else; it follows the edge as the window grows.
    const int margin = scaled(Design::kClientMargin);
    const int left = scaled(Design::kVersionLabel.left);
    // As many lines as the design gives it, as Qt lays them out.
    const QStringList lines(Design::kOutcomeLines, QStringLiteral("X"));
    const int height = QFontMetrics(outcomeLine->font())
                           .boundingRect(QRect(0, 0, 1 << 16, 1 << 16), 0, lines.join(u'\n'))
                           .height();
    const int top = m_designedSize.isEmpty()
        ? scaled(Design::kOutcomeTop)
        : scaled(Design::kOutcomeTop) + std::max(0, this->height() - m_designedSize.height());
    return {left, top, std::max(1, width() - margin - left), height};
}

void MainWindow::placeOutcomeLine()
{
    if (!outcomeLine)
        return;
    const QRect room = outcomeRoom();
    outcomeLine->setGeometry(room);
    const QRect text = outcomeLine->contentsRect();
    const QFontMetrics metrics = outcomeLine->fontMetrics();
    const auto fits = [&](const QString& form) {
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, text.width(), 1 << 16), Qt::TextWordWrap, form);
        return needed.width() <= text.width() && needed.height() <= text.height();
    };
    QString shown = m_outcomeForms.value(0);
    for (const QString& form : std::as_const(m_outcomeForms)) {
        shown = form;
        if (fits(form))
            break;
    }
    outcomeLine->setText(shown);
}
