#pragma once

#include "AccessibleControls.h"

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>

// The port selector keeps its designed width. Closed, it shows the port's
// path, its start elided when longer than that ("…ttyUSB1"), so that its
// end, which tells one adapter from another, stays readable ("/dev/" tells
// nothing). The list opens as wide as the longest name (path and adapter)
// and the tooltip holds the whole one.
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
        // Closed, the selector shows the path alone (the item's data); the
        // list and the tooltip name the adapter too.
        const QString path = currentData().toString();
        // The style draws the label a pixel in from each side.
        return fontMetrics().elidedText(path.isEmpty() ? opt.currentText : path, Qt::ElideLeft,
                                        room.width() - 2);
    }
};
