#pragma once

#include "Design.h"
#include "DeviceTexts.h"
#include "Dialogs.h"
#include "Errors.h"
#include "ExchangeEngine.h"
#include "PortChoice.h"
#include "PortList.h"
#include "SerialLink.h"
#include "SettingsBinder.h"
#include "SettingsFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LinkLabel;
class LogView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class WriteInterruption;

// What the window talks to; each defaults to the real thing.
struct MainWindowServices {
    std::unique_ptr<SerialLink> serial;
    std::unique_ptr<PortEnumerator> ports;
    std::unique_ptr<Dialogs> dialogs;
    // Where the adapter a board last answered on is remembered.
    std::unique_ptr<AdapterMemory> adapters;
    // The time the outcome line and the log give (the clock's, unless a
    // picture needs a time of its own).
    std::function<QDateTime()> now;
};

// The program's one window. Its state is one settings value that knows
// where it came from; the settings' controls show it and edit it (the
// binder's), the write sends it, files save and open it. The conversation
// with the board is the engine's; the window maps controls to it and back.
// No handler lets an exception reach Qt.
class MainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowServices services = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    const WindowSettings& settings() const { return m_binder->settings(); }
    // The board's two texts as a write would send them: the board's own
    // characters for every row the person did not edit.
    QByteArray settingsText() const;
    QByteArray identifierText() const;
    // A board's report put into the window (checked whole first), as a read does.
    void applyReport(const QByteArray& report);
    // The port list text of the last refill of the selector.
    const QString& portListText() const { return m_portListText; }
    // Refills the selector when the system's list changed (the timer's tick).
    void pollPorts();
    // The error box of an unexpected error.
    void showError(const QString& message);
    // Where the writes keep their backups and the restore list looks
    // (the user's application data unless set).
    void setBackupFolder(const QString& folder);
    // Shows the troubleshooting panel, as its menu item does.
    void showTroubleshooting();
    // The troubleshooting panel is built, hidden, on its first use (opened,
    // written to), not with the window: until then it holds nothing a user
    // could see, and the window comes up sooner.
    void ensurePanel();

signals:
    // A signal (SIGTERM, SIGHUP, SIGINT) stopped a write, which the window
    // saw to a safe point and logged: the program ends with this status.
    void quitRequested(int status);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void createPanel();
    void connectControls();
    void connectEngine();
    void nameControls();
    void describeControls();
    void keepOnScreen();
    void fitToControls();
    // The panel's log takes what the window has beyond its designed size.
    void layoutPanel();
    LogView* panelLog();
    void fitLabels();
    void fitPortList();
    void showSelectedPortTip();
    QRect scaled(const Design::Place& place) const;
    int scaled(int designPixels) const;
    void place(QWidget* widget, const Design::Place& p) const;

    // A new settings value, shown (SettingsBinder::take); what the controls
    // could not show as it came is said in the log. board: the report the
    // value was read from, whose texts a write gives back.
    void takeSettings(const BoardSettings& value, const SettingsOrigin& origin,
                      const std::optional<DeviceReport>& board = std::nullopt);
    void takeReport(const DeviceReport& report, const QString& port);

    // Actions.
    void readClicked();
    void writeClicked();
    // Before a write that changes a value the window could not show: a
    // backup of what was read, or the person's yes. False: nothing is sent.
    bool keepBeforeChangingUnshown(const QString& port);
    void monitorToggled(bool on);
    void saveSettingsTriggered();
    void openSettingsTriggered();
    void restoreBackupTriggered();
    // Opens a settings file (a backup too) into the window, checked whole.
    void openSettingsFile(const QString& path);
    void notOpened(const QString& path);
    void makerLinkClicked();
    void refillPortList();
    QString refreshPortList();
    // Selects what the selector should show when nothing the person picked
    // is there: the port the settings were read from, the remembered
    // adapter, else the first port.
    void choosePort();
    void rememberAdapter(const QString& port);
    // The path of the port the selector shows; empty when none is selected.
    QString selectedPort() const;
    // The selector's port went away (unplugged): the line says so.
    void portGone(const QString& port);

    // The engine's side.
    void updateExchangeControls();
    void exchangeFinished(ExchangeEngine::Exchange exchange, ExchangeEngine::Outcome outcome);
    void showWriteProgress(int done, int total);
    void showExchangeOutcome(ExchangeEngine::Exchange exchange, ExchangeEngine::Outcome outcome);
    void logRead(const QString& port, bool identifierCame);
    // A line of the log that belongs to the exchange running (the details
    // of its boxes).
    void logExchangeLine(const QString& line);
    // Starts an exchange: its boxes wait until the window shows its verdict.
    bool startExchange(const std::function<bool()>& start);
    void showHeldBoxes();
    // Keyboard focus is not handed on to the next control while an exchange
    // disables the one that had it: it comes back when the exchange ends.
    void keepFocusDuringExchange(QWidget* had);
    QDateTime now() const;

    // The outcome line: what the last action did, said until the next one.
    enum class Outcome { Busy, Done, Failed };
    // brief: "Lido"; whole: "Lido de /dev/ttyUSB0"; both get the time but a
    // busy one; why follows the whole one.
    void showOutcome(Outcome kind, const QString& brief, const QString& whole,
                     const QString& why = {});
    void placeOutcomeLine();
    // The outcome line's room: its own row at the window's bottom edge.
    QRect outcomeRoom() const;

    // Runs a handler's body; whatever it throws goes to the error box.
    template <typename Body>
    void guarded(Body&& body);

    // Controls, by role. The names they carry as objects, which tests and
    // tools address them by, are given once, in nameControls (the legend);
    // the settings' controls are the binder's, named by SettingControls' rows.
    QLabel* titleLabel = nullptr;
    QLabel* serialLabel = nullptr;
    QLabel* portPlaceholder = nullptr;
    QComboBox* portSelector = nullptr;
    QPushButton* readButton = nullptr;
    QPushButton* writeButton = nullptr;
    QProgressBar* exchangeBar = nullptr;
    QTimer* exchangeBarLinger = nullptr;
    QLabel* outcomeLine = nullptr;
    QToolButton* menuButton = nullptr;
    QLabel* versionLabel = nullptr;
    LinkLabel* makerLink = nullptr;
    QGroupBox* troubleshootingPanel = nullptr;
    QLineEdit* settingsTextView = nullptr;
    QLabel* settingsTextCaption = nullptr;
    QPushButton* monitorToggle = nullptr;
    LogView* logView = nullptr;
    QCheckBox* showRepliesCheck = nullptr;
    QMenu* buttonMenu = nullptr;
    QAction* troubleshootingAction = nullptr;
    QAction* saveSettingsAction = nullptr;
    QAction* openSettingsAction = nullptr;
    QAction* restoreBackupAction = nullptr;
    QTimer* portListTimer = nullptr;
    SerialLink* serialLink = nullptr;
    // The settings' controls and the value they show.
    SettingsBinder* m_binder = nullptr;

    std::unique_ptr<SerialLink> m_serial;
    std::unique_ptr<PortEnumerator> m_ports;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<AdapterMemory> m_adapters;
    ExchangeEngine* m_engine = nullptr;
    // What the system told of the selector's ports, in its order.
    QList<PortDetails> m_portDetails;
    WriteInterruption* m_interruption = nullptr;
    // Why the selector shows its port, for its tooltip.
    QString m_portChoiceText;
    // The person chose the selector's port since the window last chose it.
    bool m_portPickedByPerson = false;
    // The system's list came while an exchange held the port: the window
    // chooses from it once the port is free.
    bool m_choosePending = false;

    // The settings text of the last write, as the panel shows it.
    QByteArray m_writtenSettingsText;
    // The port list text of the last refill of the selector.
    QString m_portListText;
    quint64 m_portDetailsGeneration = 0; // of what the system told of them
    QString m_backupFolder;
    // What the outcome line may show, longest first (see showOutcome).
    QStringList m_outcomeForms;
    // The last outcome shown: an exchange that lost its line, on which port
    // (an unplug then says the adapter is gone in the same sentence), or the
    // line says only that the adapter is gone.
    QString m_lostOnPort;
    ExchangeEngine::Exchange m_lostExchange = ExchangeEngine::Exchange::None;
    bool m_outcomeIsPortGone = false;
    // The lines of the exchange running, for its boxes' details.
    QStringList m_exchangeLog;
    // Boxes of the exchange running, shown once the window shows its verdict.
    std::vector<std::function<void()>> m_heldBoxes;
    bool m_holdBoxes = false;
    // The line lost during a step is said after what that step received.
    QString m_heldLoss;
    // The engine's last line announced a reply ("Resposta:"): its bytes come next.
    bool m_replyFollows = false;
    // Where the keyboard focus goes back to after an exchange.
    QPointer<QWidget> m_focusReturn;
    // The window's size as designed (with the panel); it may grow from there.
    QSize m_designedSize;
    std::function<QDateTime()> m_now;
    // "2.Gravar" may be used: after a good read, after any write, after a
    // file was opened, and once the monitor lets go of the port.
    bool m_writeArmed = false;
    double m_scale = 1.0;
    bool m_errorBoxOpen = false;
};

template <typename Body>
void MainWindow::guarded(Body&& body)
{
    try {
        body();
    } catch (const QuelmaroError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Erro desconhecido"));
    }
}
