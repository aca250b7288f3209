// The window: its controls, their layout and the rules that keep them in step.
#include "MainWindow.h"

#include "AccessibleControls.h"
#include "ExchangeEngine.h"
#include "LinkLabel.h"
#include "LogView.h"
#include "MenuKey.h"
#include "PixelFont.h"
#include "PlainLabel.h"
#include "PortList.h"
#include "PortSelector.h"
#include "SerialPort.h"
#include "SettingsBinder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

const QString kMakerUrl = QStringLiteral(QUELMARO_MAKER_URL);

// Labels placed without a width grow and shrink with their captions, which
// change after the layout was made (track bar values, the config length).
const char kAutoSized[] = "quelmaroAutoSized";

// The design gives font sizes as the height of a line of text; the largest
// font whose lines fit that height keeps captions inside their controls
// whatever font the system provides.
void setPixelFont(QWidget* widget, int lineHeight)
{
    QFont font = widget->font();
    font.setPixelSize(FittingPixelSize(font, lineHeight));
    widget->setFont(font);
}

} // namespace

MainWindow::MainWindow(MainWindowServices services, QWidget* parent)
    : QWidget(parent)
    , m_serial(services.serial ? std::move(services.serial) : std::make_unique<SerialPort>())
    , m_ports(services.ports ? std::move(services.ports) : std::make_unique<SystemPortEnumerator>())
    , m_dialogs(services.dialogs ? std::move(services.dialogs)
                                 : std::make_unique<MessageBoxDialogs>(this))
    , m_adapters(services.adapters ? std::move(services.adapters)
                                   : std::make_unique<SettingsAdapterMemory>())
    , m_now(services.now ? std::move(services.now) : [] { return QDateTime::currentDateTime(); })
{
    serialLink = m_serial.get();
    serialLink->setObjectName(QStringLiteral("LazSerial"));
    serialLink->setParent(this); // findable; still owned (and deleted first) by m_serial
    m_engine = new ExchangeEngine(*serialLink, {}, this);
    m_engine->setObjectName(QStringLiteral("engine"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_scale = (screen ? screen->logicalDotsPerInch() : 96.0) / Design::kPixelsPerInch;

    setWindowTitle(QStringLiteral("Quelmaro"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    move(scaled(Design::kWindowPosition.left), scaled(Design::kWindowPosition.top));
    setPixelFont(this, scaled(Design::kFontHeight));

    m_binder = new SettingsBinder(
        [this](QWidget* widget, const Design::Place& p) { place(widget, p); }, this);
    createControls();
    portListTimer = new QTimer(this);
    portListTimer->setInterval(100);
    portListTimer->start();
    connectControls();
    connectEngine();
    describeControls();
    fitToControls();
    // "Mostrar detalhes…" of an exchange's box: what that exchange did.
    m_dialogs->setLogSource([this] { return m_exchangeLog.join(u'\n'); });
    nameControls();

    // The system's list may come a few milliseconds after the window is up.
    m_ports->whenListed([this] {
        // An exchange holds the port the selector showed: the new list waits
        // for it to end (pollPorts).
        if (serialLink->active()) {
            m_choosePending = true;
            return;
        }
        refillPortList();
        // The selector comes up on the adapter a board last answered on,
        // else on its first port, as the window was designed; a port the
        // person picked meanwhile stays.
        if (!m_portPickedByPerson || selectedPort().isEmpty())
            choosePort();
    });
    // Meanwhile the ports known at once (the extra ones) are listed and one
    // is chosen: from the first paint, the port the selector shows is the
    // one an exchange opens, and without one the buttons that need it are
    // disabled.
    refillPortList();
    choosePort();
    updateExchangeControls();
}

MainWindow::~MainWindow()
{
    // Stop the timers and the engine before the port goes, so no tick sees
    // it half gone.
    for (QTimer* t : findChildren<QTimer*>())
        t->stop();
    m_engine->abandon();
}

int MainWindow::scaled(int designPixels) const
{
    return qRound(designPixels * m_scale);
}

QRect MainWindow::scaled(const Design::Place& p) const
{
    return {scaled(p.left), scaled(p.top), scaled(p.width), scaled(p.height)};
}

void MainWindow::place(QWidget* widget, const Design::Place& p) const
{
    const QRect r = scaled(p);
    // A size hint lays the text out: asked only where the design leaves the
    // size to the control.
    const QSize natural = p.width && p.height ? QSize() : widget->sizeHint();
    widget->setGeometry(r.left(), r.top(), p.width ? r.width() : natural.width(),
                        p.height ? r.height() : natural.height());
    if (!p.width && !p.height && qobject_cast<QLabel*>(widget))
        widget->setProperty(kAutoSized, true);
}

void MainWindow::fitLabels()
{
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->property(kAutoSized).toBool() && label->size() != label->sizeHint())
            label->resize(label->sizeHint());
    }
    // The outcome line keeps clear of the sensitivity caption as it grows.
    if (outcomeLine && outcomeLine->isVisibleTo(this))
        placeOutcomeLine();
}

bool MainWindow::event(QEvent* event)
{
    // A label whose text changed asks its parent for a new layout (when
    // shown); a window shown after changes while hidden fits them here.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        fitLabels();
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show)
        keepOnScreen();
    return handled;
}

void MainWindow::createControls()
{
    InstallAccessibleControls();
    titleLabel = NewPlainLabel(QStringLiteral("Quelmaro"), this);
    titleLabel->setAlignment(Qt::AlignCenter);
    setPixelFont(titleLabel, scaled(Design::kHeadingFontHeight));
    place(titleLabel, Design::kTitle);

    serialLabel = NewPlainLabel(QStringLiteral("Serial:"), this);
    place(serialLabel, Design::kSerialLabel);

    // Created before the selector so that it lies behind it.
    portPlaceholder = NewPlainLabel(QStringLiteral("........."), this);
    place(portPlaceholder, Design::kPortPlaceholder);

    portSelector = new PortSelector(this);
    portSelector->addItem(QStringLiteral(" "));
    place(portSelector, Design::kPortSelector);

    readButton = new QPushButton(QStringLiteral("1.Ler"), this);
    setPixelFont(readButton, scaled(Design::kButtonFontHeight));
    place(readButton, Design::kReadButton);

    writeButton = new QPushButton(QStringLiteral("2.Gravar"), this);
    setPixelFont(writeButton, scaled(Design::kButtonFontHeight));
    writeButton->setEnabled(false);
    place(writeButton, Design::kWriteButton);

    // Shown while an exchange runs, and a moment after one went well: a
    // read of the values already on screen changes nothing else one sees.
    exchangeBar = new QProgressBar(this);
    exchangeBar->setTextVisible(false);
    place(exchangeBar, Design::kExchangeBar);
    exchangeBar->hide();
    exchangeBarLinger = new QTimer(this);
    exchangeBarLinger->setSingleShot(true);
    exchangeBarLinger->setInterval(3000);

    outcomeLine = new OutcomeLabel(this);
    outcomeLine->setTextFormat(Qt::PlainText); // paths and device names
    outcomeLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outcomeLine->setWordWrap(true);
    setPixelFont(outcomeLine, scaled(Design::kOutcomeFontHeight));
    outcomeLine->hide();

    m_binder->build(false, this);

    versionLabel = NewPlainLabel(QStringLiteral("V" QUELMARO_VERSION), this);
    place(versionLabel, Design::kVersionLabel);

    makerLink = new LinkLabel(kMakerUrl.toUpper(), this);
    makerLink->setAlignment(Qt::AlignCenter);
    place(makerLink, Design::kMakerLink);

    buttonMenu = new QMenu(this);
    troubleshootingAction = buttonMenu->addAction(QStringLiteral("Troubleshooting"));
    saveSettingsAction = buttonMenu->addAction(QStringLiteral("Salvar configurações…"));
    saveSettingsAction->setShortcut(QKeySequence::Save);
    openSettingsAction = buttonMenu->addAction(QStringLiteral("Abrir configurações…"));
    openSettingsAction->setShortcut(QKeySequence::Open);
    restoreBackupAction = buttonMenu->addAction(QStringLiteral("Restaurar cópia de segurança…"));
    // The shortcuts work anywhere in the window, not only in the open menu.
    addActions({saveSettingsAction, openSettingsAction});
    // The same menu, seen: nothing else on the window tells that save,
    // open, restore and the log are behind a right-click.
    menuButton = new QToolButton(this);
    menuButton->setText(QStringLiteral("Menu"));
    menuButton->setMenu(buttonMenu);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    place(menuButton, Design::kMenuButton);
    // Through an event filter: a disabled button (during every exchange, and
    // "2.Gravar" before the first read) gets no context menu of its own, and
    // the panel must stay reachable then.
    for (QPushButton* button : {readButton, writeButton})
        button->installEventFilter(this);
}

void MainWindow::ensurePanel()
{
    if (troubleshootingPanel)
        return;
    createPanel();
    nameControls();
}

LogView* MainWindow::panelLog()
{
    ensurePanel();
    return logView;
}

void MainWindow::createPanel()
{
    troubleshootingPanel = new QGroupBox(QStringLiteral(" Troubleshooting "), this);
    place(troubleshootingPanel, Design::kPanel);
    const auto inPanel = [](Design::Place p) {
        return Design::Place{p.left + Design::kGroupClientLeft, p.top + Design::kGroupClientTop,
                             p.width, p.height};
    };

    settingsTextView = new QLineEdit(troubleshootingPanel);
    place(settingsTextView, inPanel(Design::kSettingsTextView));
    settingsTextView->setText(QString::fromLatin1(m_writtenSettingsText));
    settingsTextCaption =
        NewPlainLabel(QStringLiteral("Dados de Config: (%1)").arg(m_writtenSettingsText.size()),
                      troubleshootingPanel);
    settingsTextCaption->adjustSize();
    settingsTextCaption->move(settingsTextView->x(),
                              settingsTextView->y() - settingsTextCaption->height()
                                  - scaled(Design::kEditLabelGap));
    settingsTextCaption->setBuddy(settingsTextView);
    settingsTextCaption->setProperty(kAutoSized, true);
    troubleshootingPanel->installEventFilter(this);

    monitorToggle = new QPushButton(QStringLiteral("Monitor Serial"), troubleshootingPanel);
    monitorToggle->setCheckable(true);
    place(monitorToggle, inPanel(Design::kMonitorToggle));
    connect(monitorToggle, &QPushButton::toggled, this, &MainWindow::monitorToggled);

    logView = new LogView(troubleshootingPanel);
    place(logView, inPanel(Design::kLogView));

    m_binder->build(true, troubleshootingPanel);

    showRepliesCheck = new QCheckBox(QStringLiteral("SHWMSG"), troubleshootingPanel);
    place(showRepliesCheck, inPanel(Design::kShowRepliesCheck));

    troubleshootingPanel->setAccessibleName(QStringLiteral("Troubleshooting"));
    logView->setAccessibleName(QStringLiteral("Registro da porta serial"));
    showRepliesCheck->setAccessibleDescription(
        QStringLiteral("Mostra numa caixa cada resposta da placa"));
    troubleshootingPanel->hide();
    updateExchangeControls();

    // Tab order of the window's design: the port and the buttons, the VOX
    // settings, the panel (its settings after its log), then the CW
    // identifier's; each group's settings in the table's order.
    const auto settings = [this](bool inPanel, std::optional<BoardText> text) {
        QList<QWidget*> widgets;
        for (const SettingControl& control : SettingControls::kControls) {
            if (control.hidden || control.inPanel != inPanel
                || (text && Settings::Row(control.id).text != *text))
                continue;
            widgets << m_binder->control(control.id);
        }
        return widgets;
    };
    const QList<QWidget*> order = QList<QWidget*>{portSelector, readButton, writeButton}
        + settings(false, BoardText::Settings)
        + QList<QWidget*>{settingsTextView, monitorToggle, logView} + settings(true, std::nullopt)
        + QList<QWidget*>{showRepliesCheck} + settings(false, BoardText::Identifier);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainWindow::nameControls()
{
    // Tests and tools find the controls by these names.
    const std::pair<QObject*, const char*> named[] = {
        {this, "frm"},
        {titleLabel, "Label2"},
        {serialLabel, "Label1"},
        {portPlaceholder, "Label9"},
        {portSelector, "cmbSerial"},
        {readButton, "Button2"},
        {writeButton, "Button1"},
        {exchangeBar, "progresso"},
        {exchangeBarLinger, "progressoFim"},
        {outcomeLine, "resultado"},
        {menuButton, "menuJanela"},
        {versionLabel, "Label10"},
        {makerLink, "Label6"},
        {troubleshootingPanel, "GroupBox1"},
        {settingsTextView, "dadosconf"},
        {settingsTextCaption, "dadosconfLabel"},
        {monitorToggle, "ToggleBox1"},
        {logView, "Memo1"},
        {showRepliesCheck, "CheckBox2"},
        {buttonMenu, "PopupMenu1"},
        {troubleshootingAction, "MenuItem1"},
        {saveSettingsAction, "MenuItem2"},
        {openSettingsAction, "MenuItem3"},
        {restoreBackupAction, "restaurarCopia"},
        {portListTimer, "atualizaportas"},
    };
    for (const auto& [object, name] : named) {
        if (object) // the panel's controls once it is built
            object->setObjectName(QString::fromLatin1(name));
    }
    m_binder->nameControls();
}

void MainWindow::connectControls()
{
    connect(makerLink, &LinkLabel::activated, this, &MainWindow::makerLinkClicked);
    connect(troubleshootingAction, &QAction::triggered, this, &MainWindow::showTroubleshooting);
    connect(saveSettingsAction, &QAction::triggered, this, &MainWindow::saveSettingsTriggered);
    connect(openSettingsAction, &QAction::triggered, this, &MainWindow::openSettingsTriggered);
    connect(restoreBackupAction, &QAction::triggered, this, &MainWindow::restoreBackupTriggered);
    connect(portSelector, &QComboBox::currentIndexChanged, this, &MainWindow::showSelectedPortTip);
    // The buttons that need a port follow the selector.
    connect(portSelector, &QComboBox::currentIndexChanged, this,
            [this] { updateExchangeControls(); });
    connect(portSelector, &QComboBox::activated, this, [this] { m_portPickedByPerson = true; });
    connect(readButton, &QPushButton::clicked, this, &MainWindow::readClicked);
    connect(writeButton, &QPushButton::clicked, this, &MainWindow::writeClicked);
    connect(portListTimer, &QTimer::timeout, this, &MainWindow::pollPorts);
}

void MainWindow::fitToControls()
{
    // The controls as designed (the panel at its designed size, whatever
    // the window grew to), and the outcome line's row under them.
    QRect extent;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child->isHidden() || child == outcomeLine
            || child == troubleshootingPanel)
            continue;
        extent = extent.united(child->geometry());
    }
    if (troubleshootingPanel && !troubleshootingPanel->isHidden())
        extent = extent.united(scaled(Design::kPanel));
    const int margin = scaled(Design::kClientMargin);
    const int bottom = scaled(Design::kOutcomeTop) + outcomeRoom().height();
    m_designedSize =
        QSize(extent.right() + 1 + margin, std::max(extent.bottom() + 1, bottom) + margin);
    if (troubleshootingPanel && !troubleshootingPanel->isHidden()) {
        // With the panel open the window may grow, and the log with it; its
        // designed size is the least it takes.
        setMinimumSize(m_designedSize);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size().expandedTo(m_designedSize));
    } else {
        setFixedSize(m_designedSize);
    }
    layoutPanel();
    placeOutcomeLine();
    keepOnScreen();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
    placeOutcomeLine();
}

void MainWindow::layoutPanel()
{
    if (!troubleshootingPanel || m_designedSize.isEmpty())
        return;
    // What the window has beyond its designed size goes to the panel and,
    // inside it, to the log; the control under the log keeps to its bottom.
    const QSize extra = (size() - m_designedSize).expandedTo(QSize(0, 0));
    const auto inPanel = [this](const Design::Place& p) {
        return scaled(Design::Place{p.left + Design::kGroupClientLeft,
                                    p.top + Design::kGroupClientTop, p.width, p.height});
    };
    troubleshootingPanel->setGeometry(
        scaled(Design::kPanel).adjusted(0, 0, extra.width(), extra.height()));
    logView->setGeometry(inPanel(Design::kLogView).adjusted(0, 0, extra.width(), extra.height()));
    const SettingControl& below = SettingControls::Of(Settings::Id::Debug);
    if (QWidget* debug = m_binder->control(below.id))
        debug->move(inPanel(below.place).topLeft() + QPoint(0, extra.height()));
}

void MainWindow::keepOnScreen()
{
    // The designed position where the window fits; inside the screen's
    // available area where it does not (a large scale on a small screen).
    const QScreen* where = screen();
    if (!where)
        return;
    QRect frame = frameGeometry();
    if (!isVisible()) // the frame is not known yet: the client area stands for it
        frame = QRect(pos(), size());
    const QPoint to = Design::placeWithin(frame, where->availableGeometry());
    if (to != frame.topLeft())
        move(pos() + (to - frame.topLeft()));
}

void MainWindow::describeControls()
{
    portSelector->setAccessibleName(QStringLiteral("Porta serial"));
    portSelector->setAccessibleDescription(
        QStringLiteral("A porta do adaptador USB ligado à placa"));
    serialLabel->setBuddy(portSelector);
    // The dots only ever lie behind the selector: nothing to read there.
    portPlaceholder->hide();

    // Keys for the two exchanges; the captions stay as designed, so the
    // keys are told in the tooltips (and to screen readers, by the buttons).
    readButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    writeButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    const auto keyTip = [](QPushButton* button, const QString& what) {
        button->setToolTip(QStringLiteral("%1 (%2)").arg(
            what, button->shortcut().toString(QKeySequence::NativeText)));
        button->setAccessibleDescription(what);
    };
    keyTip(readButton, QStringLiteral("Lê as configurações da placa na porta escolhida"));
    keyTip(writeButton, QStringLiteral("Grava na placa as configurações mostradas na janela"));

    menuButton->setAccessibleName(QStringLiteral("Menu"));
    const QString menuTip = QStringLiteral(
        "Salvar e abrir configurações, restaurar uma cópia de segurança e o registro "
        "(Troubleshooting); o mesmo menu abre com o botão direito em 1.Ler ou 2.Gravar");
    menuButton->setToolTip(menuTip);
    menuButton->setAccessibleDescription(menuTip);

    exchangeBar->setAccessibleName(QStringLiteral("Andamento da troca com a placa"));
    versionLabel->setAccessibleName(QStringLiteral("Versão " QUELMARO_VERSION));
    makerLink->setAccessibleName(QStringLiteral("Site do fabricante"));
    makerLink->setAccessibleDescription(kMakerUrl);
    makerLink->setToolTip(kMakerUrl);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == troubleshootingPanel
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        fitLabels();
    else if ((watched == writeButton || watched == readButton) && event->type() == QEvent::KeyPress
             && OpenMenuOnShiftF10(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    else if ((watched == writeButton || watched == readButton)
             && event->type() == QEvent::ContextMenu) {
        buttonMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::showTroubleshooting()
{
    ensurePanel();
    troubleshootingPanel->show();
    fitLabels();
    fitToControls();
}

void MainWindow::makerLinkClicked()
{
    QDesktopServices::openUrl(QUrl(kMakerUrl));
}

void MainWindow::showError(const QString& message)
{
    // A second error while the box is up stays in the log instead of
    // stacking boxes or ending the program.
    if (m_errorBoxOpen) {
        panelLog()->addLine(message);
        return;
    }
    QString text = message;
    // "Resposta incompleta do dispositivo!" stays as it is.
    if (!text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?'))
        text += u'.';
    m_errorBoxOpen = true;
    const Dialogs::ErrorChoice choice = m_dialogs->error(text);
    m_errorBoxOpen = false;
    if (choice == Dialogs::ErrorChoice::EndProgram)
        QCoreApplication::exit(1);
}
