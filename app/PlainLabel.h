#pragma once

#include <QLabel>

// A label that shows its text as it is: board replies and device names end
// up in labels too, never as markup.
inline QLabel* NewPlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
