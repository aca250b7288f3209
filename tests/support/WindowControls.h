/*
 * Looks up the main window's child objects by type and object name, so that tests can drive them
 * through typed pointers without the window exposing them. A call to ui() builds a WindowControls,
 * whose first initializer has the troubleshooting panel built before the remaining lookups run.
 * The struct keeps plain pointers and owns nothing, so a copy is good only while the window and
 * those children exist.
 */
#pragma once

#include "LogView.h"
#include "MainWindow.h"
#include "SerialLink.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QWidget>

// The window's controls, found by their object names (the window keeps them
// to itself).
template <typename T>
T* findControl(const QObject& window, const char* name)
{
    // The search covers children at any depth and needs both the name and the type to match: a
    // QLabel asked for as a QPushButton comes back null, just as a missing name does.
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    // Stops a debug build with the control's name in the message; where Qt's assertions are
    // compiled out, the caller gets the null pointer.
    Q_ASSERT_X(found, "findControl", name);
    return found;
}

// The troubleshooting panel is built on first use; tests and tools reach
// its controls as a user would find them, so it is built here.
inline const QObject& withPanel(const QObject& window)
{
    // The cast drops const because ensurePanel() changes the window, while callers pass a const
    // reference. For an object that is not a MainWindow the result is null and nothing is built.
    if (auto* mainWindow = qobject_cast<MainWindow*>(const_cast<QObject*>(&window)))
        mainWindow->ensurePanel();
    return window;
}

struct WindowControls {
    explicit WindowControls(const QObject& w)
        : Label2(findControl<QLabel>(withPanel(w), "Label2"))
        , Label1(findControl<QLabel>(w, "Label1"))
        , Label9(findControl<QLabel>(w, "Label9"))
        , cmbSerial(findControl<QComboBox>(w, "cmbSerial"))
        , Button2(findControl<QPushButton>(w, "Button2"))
        , Button1(findControl<QPushButton>(w, "Button1"))
        , Label3(findControl<QLabel>(w, "Label3"))
        , sensibilidade(findControl<QSlider>(w, "sensibilidade"))
        , Label4(findControl<QLabel>(w, "Label4"))
        , relaxamento(findControl<QSlider>(w, "relaxamento"))
        , Label5(findControl<QLabel>(w, "Label5"))
        , antiloop(findControl<QSlider>(w, "antiloop"))
        , CheckBox1(findControl<QCheckBox>(w, "CheckBox1"))
        , ComboBox1(findControl<QComboBox>(w, "ComboBox1"))
        , Label7(findControl<QLabel>(w, "Label7"))
        , chkbeacon(findControl<QCheckBox>(w, "chkbeacon"))
        , edtcallsign(findControl<QLineEdit>(w, "edtcallsign"))
        , cmbIntervalo(findControl<QComboBox>(w, "cmbIntervalo"))
        , Label10(findControl<QLabel>(w, "Label10"))
        , Label6(findControl<QLabel>(w, "Label6"))
        , RadioButton1(findControl<QRadioButton>(w, "RadioButton1"))
        , RadioButton2(findControl<QRadioButton>(w, "RadioButton2"))
        , GroupBox1(findControl<QGroupBox>(w, "GroupBox1"))
        , dadosconf(findControl<QLineEdit>(w, "dadosconf"))
        , dadosconfLabel(findControl<QLabel>(w, "dadosconfLabel"))
        , ToggleBox1(findControl<QPushButton>(w, "ToggleBox1"))
        , Memo1(findControl<LogView>(w, "Memo1"))
        , debug(findControl<QCheckBox>(w, "debug"))
        , CheckBox2(findControl<QCheckBox>(w, "CheckBox2"))
        , PopupMenu1(findControl<QMenu>(w, "PopupMenu1"))
        , MenuItem1(findControl<QAction>(w, "MenuItem1"))
        , MenuItem2(findControl<QAction>(w, "MenuItem2"))
        , MenuItem3(findControl<QAction>(w, "MenuItem3"))
        , atualizaportas(findControl<QTimer>(w, "atualizaportas"))
        , LazSerial(findControl<SerialLink>(w, "LazSerial"))
    {
    }
    // Must stay the first member: initializers run in declaration order, and this one's goes
    // through withPanel(), so the panel exists before its controls are looked up.
    QLabel* Label2;
    QLabel* Label1;
    QLabel* Label9;
    QComboBox* cmbSerial;
    QPushButton* Button2;
    QPushButton* Button1;
    QLabel* Label3;
    QSlider* sensibilidade;
    QLabel* Label4;
    QSlider* relaxamento;
    QLabel* Label5;
    QSlider* antiloop;
    QCheckBox* CheckBox1;
    QComboBox* ComboBox1;
    QLabel* Label7;
    QCheckBox* chkbeacon;
    QLineEdit* edtcallsign;
    QComboBox* cmbIntervalo;
    QLabel* Label10;
    QLabel* Label6;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QGroupBox* GroupBox1;
    QLineEdit* dadosconf;
    QLabel* dadosconfLabel;
    QPushButton* ToggleBox1;
    LogView* Memo1;
    QCheckBox* debug;
    QCheckBox* CheckBox2;
    QMenu* PopupMenu1;
    QAction* MenuItem1;
    QAction* MenuItem2;
    QAction* MenuItem3;
    QTimer* atualizaportas;
    // Looked up by the base type, so a FakeSerialLink or another SerialLink subclass matches
    // equally.
    SerialLink* LazSerial;
};

// Every call repeats all the lookups, so ui(w).Button2 also requires every other control to be
// present.
inline WindowControls ui(const QObject& window)
{
    return WindowControls(window);
}
