#pragma once

#include "AccessibleControls.h"

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>

// The port selector keeps its designed width; a name longer than that is
// shown with its start elided ("…ttyUSB1"), so that its end, which tells one
// adapter from another, stays readable ("/dev/" tells nothing). The list opens as wide as
// the longest name and the tooltip holds the whole one.
class PortSelector final : public NamedList {
public:
    using NamedList::NamedList;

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
        return fontMetrics().elidedText(opt.currentText, Qt::ElideLeft, room.width() - 2);
    }
};
