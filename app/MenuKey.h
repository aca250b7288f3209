#pragma once

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

// Shift+F10 opens a context menu as the Menu key does (the desktops'
// keyboard convention; Qt turns only the Menu key into a context menu).
// Returns whether the key was that one and the menu was asked for.
inline bool OpenMenuOnShiftF10(QWidget* widget, const QKeyEvent* key)
{
    if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return false;
    // Where the Menu key puts it: the widget's middle.
    const QPoint at = widget->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &menu);
    return true;
}
