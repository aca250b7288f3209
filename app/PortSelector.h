#pragma once

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>

// The port selector keeps its designed width; a name longer than that is
// shown elided in the middle, so that its end ("ttyUSB1", "pts/12"), which
// tells one adapter from another, stays readable. The list opens as wide as
// the longest name and the tooltip holds the whole one.
class PortSelector final : public QComboBox {
public:
    using QComboBox::QComboBox;

    // The current name as the closed selector shows it.
    QString shownText() const
    {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        return shownText(opt);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // As QComboBox paints itself, with the name elided to its room.
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        opt.currentText = shownText(opt);
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }

private:
    QString shownText(const QStyleOptionComboBox& opt) const
    {
        const QRect room =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // The style draws the label a pixel in from each side.
        return fontMetrics().elidedText(opt.currentText, Qt::ElideMiddle, room.width() - 2);
    }
};
