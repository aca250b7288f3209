#pragma once

#include <QComboBox>
#include <QLabel>

// Classes of their own for the controls whose accessible interface the
// window gives (AccessibleControls.cpp): Qt asks interface factories by class
// name, most derived first, so only a class name of ours reaches the
// window's factory before Qt's own. The maker's link is one too (LinkLabel).

// A drop-down list a screen reader names by what it chooses; the item is
// its value (Qt names a list by its current item on Linux).
class NamedList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

// The outcome line: a status line whose name (the outcome's whole sentence)
// changes after every read, write, save and open.
class OutcomeLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// Gives these controls their interfaces; once, before any control exists,
// so that no interface of Qt's is cached first.
void InstallAccessibleControls();
