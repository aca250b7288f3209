#pragma once

#include <QComboBox>
#include <QLabel>

// Classes of their own for the controls whose accessible interface the
// window gives (MainWindow.cpp): Qt asks interface factories by class name, most
// derived first, so only a class name of ours reaches the window's factory
// before Qt's own.

// A drop-down list a screen reader names by what it chooses; the item is
// its value (Qt names a list by its current item on Linux).
class NamedList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

// The maker's label, a link to a screen reader.
class LinkLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// The outcome line: a status line whose name (the outcome's whole sentence)
// changes after every read, write, save and open.
class OutcomeLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};
