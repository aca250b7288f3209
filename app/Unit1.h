#pragma once

#include "Design.h"
#include "DeviceTexts.h"
#include "Dialogs.h"
#include "Errors.h"
#include "PortList.h"
#include "SerialLink.h"
#include "SettingsFile.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class LogMemo;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

// The settings text of the last write.
extern QByteArray ConfigText;
// The port list text of the last refill of the port selector.
extern QString LastPortList;

// What the window talks to; each defaults to the real thing.
struct TfrmServices {
    std::unique_ptr<SerialLink> serial;
    std::unique_ptr<PortEnumerator> ports;
    std::unique_ptr<Dialogs> dialogs;
};

class ExchangeEngine;

// The program's one window. Controls keep the names the board's users and
// its firmware notes know them by; each handler is named after its control
// and event, and none lets an exception reach Qt. The conversation with the
// board is the engine's; the window maps controls to it and back.
class Tfrm final : public QWidget {
    Q_OBJECT
public:
    explicit Tfrm(TfrmServices services = {}, QWidget* parent = nullptr);
    ~Tfrm() override;

    // Handlers.
    void FormCreate();
    void sensibilidadeChange();
    void relaxamentoChange();
    void antiloopChange();
    void Timer3Timer();
    void MenuItem1Click();
    void Label6Click();
    void Button2Click();
    void Button1Click();
    void ToggleBox1Change();
    void atualizaportasTimer();

    // Settings between the controls and the board's texts.
    QByteArray BuildSettingsText() const;
    QByteArray BuildIdentifierText() const;
    void ApplyDeviceReport(const QByteArray& report);
    QString RefreshPortList();

    // The error box of an unexpected error.
    void ShowException(const QString& message);

    // The troubleshooting panel is built, hidden, on its first use (opened,
    // written to, or set from the board), not with the window: until then
    // it holds nothing a user could see, and the window comes up sooner.
    void ensurePanel();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createPanel();
    void createTimers();
    void connectHandlers();
    void connectEngine();
    void nameControls();
    void fitToControls();
    // The log, building the panel that holds it if need be.
    LogMemo* panelLog();
    void fitLabels();
    void fitPortList();
    void showSelectedPortTip();
    void linkMouseEvent(QEvent* event);
    QRect scaled(const Design::Place& place) const;
    int scaled(int designPixels) const;
    void place(QWidget* widget, const Design::Place& p) const;
    void updateExchangeControls();
    void exchangeFinished(int exchange, int outcome);
    void applyReport(const DeviceReport& report);
    VoxSettings currentSettings() const;
    CwIdentifier currentIdentifier() const;
    void MenuItem2Click();
    void MenuItem3Click();
    QString reportText(const QByteArray& bytes) const;

    // Runs a handler's body; whatever it throws goes to the error box.
    template <typename Body>
    void guarded(Body&& body);

    // Controls.
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label9 = nullptr;
    QComboBox* cmbSerial = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label3 = nullptr;
    QSlider* sensibilidade = nullptr;
    QLabel* Label4 = nullptr;
    QSlider* relaxamento = nullptr;
    QLabel* Label5 = nullptr;
    QSlider* antiloop = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label7 = nullptr;
    QCheckBox* chkbeacon = nullptr;
    QLineEdit* edtcallsign = nullptr;
    QComboBox* cmbIntervalo = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label6 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* dadosconf = nullptr;
    QLabel* dadosconfLabel = nullptr;
    QPushButton* ToggleBox1 = nullptr;
    LogMemo* Memo1 = nullptr;
    QCheckBox* debug = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* MenuItem2 = nullptr; // save the settings to a file
    QAction* MenuItem3 = nullptr; // open a settings file

    QTimer* Timer3 = nullptr;
    QTimer* atualizaportas = nullptr;

    SerialLink* LazSerial = nullptr;

    std::unique_ptr<SerialLink> m_serial;
    std::unique_ptr<PortEnumerator> m_ports;
    std::unique_ptr<Dialogs> m_dialogs;
    ExchangeEngine* m_engine = nullptr;
    // "2.Gravar" may be used: after a good read, after any write, and once
    // the monitor lets go of the port.
    bool m_writeArmed = false;
    std::optional<SettingsFileData> m_openedFile; // the settings file last opened
    double m_scale = 1.0;
    bool m_errorBoxOpen = false;
    bool m_linkPressed = false;
};

template <typename Body>
void Tfrm::guarded(Body&& body)
{
    try {
        body();
    } catch (const QuelmaroError& e) {
        ShowException(e.message());
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Erro desconhecido"));
    }
}
