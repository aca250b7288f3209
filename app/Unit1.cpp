// The window: its controls, their layout and the rules that keep them in step.
#include "Unit1.h"

#include "ExchangeEngine.h"
#include "LogMemo.h"
#include "PixelFont.h"
#include "PortList.h"
#include "RUtils.h"
#include "SerialPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QUrl>

QByteArray ConfigText;
QString LastPortList;

namespace {

const QString kMakerUrl = QStringLiteral(QUELMARO_MAKER_URL);

QString valueCaption(const char* name, int blanks, int value, const char* unit)
{
    return QString::fromUtf8(name) + QString(blanks, u' ') + QStringLiteral("( ")
        + QString::number(value) + QString::fromUtf8(unit) + QStringLiteral(" )");
}

// Labels placed without a width grow and shrink with their captions, which
// change after the layout was made (track bar values, the config length).
const char kAutoSized[] = "quelmaroAutoSized";

// The call sign in capitals as it is typed or pasted, the caret and the
// selection left where the user put them.
class CallSignValidator final : public QRegularExpressionValidator {
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    State validate(QString& input, int& pos) const override
    {
        input = RUtils::UpperCaseAscii(input);
        return QRegularExpressionValidator::validate(input, pos);
    }
};

QLabel* newLabel(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    // Board replies and device names end up in labels too: never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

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

Tfrm::Tfrm(TfrmServices services, QWidget* parent)
    : QWidget(parent)
    , m_serial(services.serial ? std::move(services.serial) : std::make_unique<SerialPort>())
    , m_ports(services.ports ? std::move(services.ports) : std::make_unique<SystemPortEnumerator>())
    , m_dialogs(services.dialogs ? std::move(services.dialogs)
                                 : std::make_unique<MessageBoxDialogs>(this))
{
    LazSerial = m_serial.get();
    LazSerial->setObjectName(QStringLiteral("LazSerial"));
    LazSerial->setParent(this); // findable; still owned (and deleted first) by m_serial
    m_engine = new ExchangeEngine(*LazSerial, {}, this);
    m_engine->setObjectName(QStringLiteral("engine"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_scale = (screen ? screen->logicalDotsPerInch() : 96.0) / Design::kPixelsPerInch;

    setWindowTitle(QStringLiteral("Quelmaro"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    move(scaled(Design::kWindowPosition.left), scaled(Design::kWindowPosition.top));
    setPixelFont(this, scaled(Design::kFontHeight));

    createControls();
    createTimers();
    connectHandlers();
    connectEngine();
    fitToControls();
    if (auto* boxes = dynamic_cast<MessageBoxDialogs*>(m_dialogs.get()))
        boxes->setLogSource([this] { return Memo1 ? Memo1->toPlainText() : QString(); });
    nameControls();

    // The system's list may come a few milliseconds after the window is up.
    m_ports->whenListed([this] {
        FormCreate();
        // The selector comes up on its first port, as the window was designed.
        if (cmbSerial->count() > 0)
            cmbSerial->setCurrentIndex(0);
    });
}

Tfrm::~Tfrm()
{
    // Stop the timers and the engine before the port goes, so no tick sees
    // it half gone.
    for (QTimer* t : findChildren<QTimer*>())
        t->stop();
    m_engine->abandon();
}

int Tfrm::scaled(int designPixels) const
{
    return qRound(designPixels * m_scale);
}

QRect Tfrm::scaled(const Design::Place& p) const
{
    return {scaled(p.left), scaled(p.top), scaled(p.width), scaled(p.height)};
}

void Tfrm::place(QWidget* widget, const Design::Place& p) const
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

void Tfrm::fitLabels()
{
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->property(kAutoSized).toBool() && label->size() != label->sizeHint())
            label->resize(label->sizeHint());
    }
}

bool Tfrm::event(QEvent* event)
{
    // A label whose text changed asks its parent for a new layout (when
    // shown); a window shown after changes while hidden fits them here.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        fitLabels();
    return QWidget::event(event);
}

void Tfrm::createControls()
{
    Label2 = newLabel(QStringLiteral("Quelmaro"), this);
    Label2->setAlignment(Qt::AlignCenter);
    setPixelFont(Label2, scaled(Design::kHeadingFontHeight));
    place(Label2, Design::Label2);

    Label1 = newLabel(QStringLiteral("Serial:"), this);
    place(Label1, Design::Label1);

    // Created before the selector so that it lies behind it.
    Label9 = newLabel(QStringLiteral("........."), this);
    place(Label9, Design::Label9);

    cmbSerial = new QComboBox(this);
    cmbSerial->addItem(QStringLiteral(" "));
    place(cmbSerial, Design::cmbSerial);

    Button2 = new QPushButton(QStringLiteral("1.Ler"), this);
    setPixelFont(Button2, scaled(Design::kButtonFontHeight));
    place(Button2, Design::Button2);

    Button1 = new QPushButton(QStringLiteral("2.Gravar"), this);
    setPixelFont(Button1, scaled(Design::kButtonFontHeight));
    Button1->setEnabled(false);
    place(Button1, Design::Button1);

    const auto trackBar = [this](int minimum, int maximum, int tick, int position,
                                 const Design::Place& at) {
        auto* bar = new QSlider(Qt::Horizontal, this);
        bar->setRange(minimum, maximum);
        bar->setTickPosition(QSlider::TicksBelow);
        bar->setTickInterval(tick);
        bar->setValue(position);
        place(bar, at);
        return bar;
    };
    Label3 = newLabel(QString(), this);
    sensibilidade =
        trackBar(Limits::kSensitivity.low, Limits::kSensitivity.high, 1, 5, Design::sensibilidade);
    Label4 = newLabel(QString(), this);
    relaxamento =
        trackBar(Limits::kRelaxation.low, Limits::kRelaxation.high, 100, 1200, Design::relaxamento);
    Label5 = newLabel(QString(), this);
    antiloop = trackBar(Limits::kAntiloop.low, Limits::kAntiloop.high, 50, 300, Design::antiloop);

    // The captions come from the handlers, so start and change read alike.
    sensibilidadeChange();
    relaxamentoChange();
    antiloopChange();
    place(Label3, Design::Label3);
    place(Label4, Design::Label4);
    place(Label5, Design::Label5);

    CheckBox1 = new QCheckBox(QStringLiteral("Roger Bip"), this);
    place(CheckBox1, Design::CheckBox1);

    ComboBox1 = new QComboBox(this);
    for (int i = Limits::kBeep.low; i <= Limits::kBeep.high; ++i)
        ComboBox1->addItem(QStringLiteral("Bip %1").arg(i));
    ComboBox1->setEnabled(false);
    place(ComboBox1, Design::ComboBox1);

    Label7 = newLabel(QStringLiteral("Identificador CW:"), this);
    place(Label7, Design::Label7);

    chkbeacon = new QCheckBox(this);
    place(chkbeacon, Design::chkbeacon);

    edtcallsign = new QLineEdit(this);
    edtcallsign->setAlignment(Qt::AlignCenter);
    edtcallsign->setMaxLength(6);
    // Printable ASCII only: the identifier text counts one byte per character.
    edtcallsign->setValidator(
        new CallSignValidator(QRegularExpression(QStringLiteral("[ -~]{0,6}")), edtcallsign));
    place(edtcallsign, Design::edtcallsign);

    cmbIntervalo = new QComboBox(this);
    cmbIntervalo->addItems({QStringLiteral("10M"), QStringLiteral("20M"), QStringLiteral("30M"),
                            QStringLiteral("60M"), QStringLiteral("80M")});
    place(cmbIntervalo, Design::cmbIntervalo);

    Label10 = newLabel(QStringLiteral("V1.3"), this);
    place(Label10, Design::Label10);

    Label6 = newLabel(kMakerUrl.toUpper(), this);
    Label6->setAlignment(Qt::AlignCenter);
    QFont linkFont = Label6->font();
    linkFont.setUnderline(true);
    Label6->setFont(linkFont);
    QPalette linkPalette = Label6->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    Label6->setPalette(linkPalette);
    Label6->setCursor(Qt::PointingHandCursor);
    Label6->installEventFilter(this);
    place(Label6, Design::Label6);

    // The wave mode is a setting the board keeps but the user does not choose.
    RadioButton1 = new QRadioButton(QStringLiteral("Onda Completa"), this);
    RadioButton1->setChecked(true);
    place(RadioButton1, Design::RadioButton1);
    RadioButton1->hide();
    RadioButton2 = new QRadioButton(QStringLiteral("Meia Onda"), this);
    place(RadioButton2, Design::RadioButton2);
    RadioButton2->hide();

    PopupMenu1 = new QMenu(this);
    MenuItem1 = PopupMenu1->addAction(QStringLiteral("Troubleshooting"));
    MenuItem2 = PopupMenu1->addAction(QStringLiteral("Salvar configurações…"));
    MenuItem2->setShortcut(QKeySequence::Save);
    MenuItem3 = PopupMenu1->addAction(QStringLiteral("Abrir configurações…"));
    MenuItem3->setShortcut(QKeySequence::Open);
    // The shortcuts work anywhere in the window, not only in the open menu.
    addActions({MenuItem2, MenuItem3});
    // Through an event filter: a disabled button (during every exchange, and
    // "2.Gravar" before the first read) gets no context menu of its own, and
    // the panel must stay reachable then.
    for (QPushButton* button : {Button2, Button1})
        button->installEventFilter(this);
}

void Tfrm::ensurePanel()
{
    if (GroupBox1)
        return;
    createPanel();
    nameControls();
}

LogMemo* Tfrm::panelLog()
{
    ensurePanel();
    return Memo1;
}

void Tfrm::createPanel()
{
    GroupBox1 = new QGroupBox(QStringLiteral(" Troubleshooting "), this);
    place(GroupBox1, Design::GroupBox1);
    const auto inPanel = [](Design::Place p) {
        return Design::Place{p.left + Design::kGroupClientLeft, p.top + Design::kGroupClientTop,
                             p.width, p.height};
    };

    dadosconf = new QLineEdit(GroupBox1);
    place(dadosconf, inPanel(Design::dadosconf));
    dadosconfLabel = newLabel(QStringLiteral("Dados de Config: (0)"), GroupBox1);
    dadosconfLabel->adjustSize();
    dadosconfLabel->move(dadosconf->x(),
                         dadosconf->y() - dadosconfLabel->height() - scaled(Design::kEditLabelGap));
    dadosconfLabel->setBuddy(dadosconf);
    dadosconfLabel->setProperty(kAutoSized, true);
    GroupBox1->installEventFilter(this);

    ToggleBox1 = new QPushButton(QStringLiteral("Monitor Serial"), GroupBox1);
    ToggleBox1->setCheckable(true);
    place(ToggleBox1, inPanel(Design::ToggleBox1));
    connect(ToggleBox1, &QPushButton::toggled, this, &Tfrm::ToggleBox1Change);

    Memo1 = new LogMemo(GroupBox1);
    place(Memo1, inPanel(Design::Memo1));

    debug = new QCheckBox(QStringLiteral("DEBUG"), GroupBox1);
    place(debug, inPanel(Design::debug));

    CheckBox2 = new QCheckBox(QStringLiteral("SHWMSG"), GroupBox1);
    place(CheckBox2, inPanel(Design::CheckBox2));

    GroupBox1->hide();

    // Tab order of the window's design.
    const QList<QWidget*> order{cmbSerial,   Button2,    Button1,     sensibilidade,
                                relaxamento, antiloop,   CheckBox1,   ComboBox1,
                                dadosconf,   ToggleBox1, Memo1,       debug,
                                CheckBox2,   chkbeacon,  edtcallsign, cmbIntervalo};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Tfrm::createTimers()
{
    const auto timer = [this](int ms, bool running) {
        auto* t = new QTimer(this);
        t->setInterval(ms);
        if (running)
            t->start();
        return t;
    };
    Timer3 = timer(100, true);
    atualizaportas = timer(100, true);
}

void Tfrm::nameControls()
{
    // Tests and tools find the controls by these names.
    const std::pair<QObject*, const char*> named[] = {
        {Label2, "Label2"},
        {Label1, "Label1"},
        {Label9, "Label9"},
        {cmbSerial, "cmbSerial"},
        {Button2, "Button2"},
        {Button1, "Button1"},
        {Label3, "Label3"},
        {sensibilidade, "sensibilidade"},
        {Label4, "Label4"},
        {relaxamento, "relaxamento"},
        {Label5, "Label5"},
        {antiloop, "antiloop"},
        {CheckBox1, "CheckBox1"},
        {ComboBox1, "ComboBox1"},
        {Label7, "Label7"},
        {chkbeacon, "chkbeacon"},
        {edtcallsign, "edtcallsign"},
        {cmbIntervalo, "cmbIntervalo"},
        {Label10, "Label10"},
        {Label6, "Label6"},
        {RadioButton1, "RadioButton1"},
        {RadioButton2, "RadioButton2"},
        {GroupBox1, "GroupBox1"},
        {dadosconf, "dadosconf"},
        {dadosconfLabel, "dadosconfLabel"},
        {ToggleBox1, "ToggleBox1"},
        {Memo1, "Memo1"},
        {debug, "debug"},
        {CheckBox2, "CheckBox2"},
        {PopupMenu1, "PopupMenu1"},
        {MenuItem1, "MenuItem1"},
        {MenuItem2, "MenuItem2"},
        {MenuItem3, "MenuItem3"},
        {Timer3, "Timer3"},
        {atualizaportas, "atualizaportas"},
    };
    for (const auto& [object, name] : named) {
        if (object) // the panel's controls once it is built
            object->setObjectName(QString::fromLatin1(name));
    }
}

void Tfrm::connectHandlers()
{
    connect(sensibilidade, &QSlider::valueChanged, this, &Tfrm::sensibilidadeChange);
    connect(relaxamento, &QSlider::valueChanged, this, &Tfrm::relaxamentoChange);
    connect(antiloop, &QSlider::valueChanged, this, &Tfrm::antiloopChange);
    connect(MenuItem1, &QAction::triggered, this, &Tfrm::MenuItem1Click);
    connect(MenuItem2, &QAction::triggered, this, &Tfrm::MenuItem2Click);
    connect(MenuItem3, &QAction::triggered, this, &Tfrm::MenuItem3Click);
    connect(cmbSerial, &QComboBox::currentIndexChanged, this, &Tfrm::showSelectedPortTip);
    connect(Button2, &QPushButton::clicked, this, &Tfrm::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &Tfrm::Button1Click);
    connect(Timer3, &QTimer::timeout, this, &Tfrm::Timer3Timer);
    connect(atualizaportas, &QTimer::timeout, this, &Tfrm::atualizaportasTimer);
}

void Tfrm::fitToControls()
{
    const QRect extent = childrenRect();
    const int margin = scaled(Design::kClientMargin);
    setFixedSize(extent.right() + 1 + margin, extent.bottom() + 1 + margin);
}

bool Tfrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label6)
        linkMouseEvent(event);
    else if (watched == GroupBox1
             && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        fitLabels();
    else if ((watched == Button1 || watched == Button2) && event->type() == QEvent::ContextMenu) {
        PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrm::linkMouseEvent(QEvent* event)
{
    // A left click as a link takes it: pressed and released on the label.
    // Other buttons, and a release after dragging off, open nothing.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return;
    if (event->type() == QEvent::MouseButtonPress) {
        m_linkPressed = true;
        return;
    }
    const bool click = m_linkPressed && Label6->rect().contains(mouse->position().toPoint());
    m_linkPressed = false;
    if (click)
        Label6Click();
}

void Tfrm::sensibilidadeChange()
{
    Label3->setText(valueCaption("Sensibilidade:", 17, sensibilidade->value(), ""));
}

void Tfrm::relaxamentoChange()
{
    Label4->setText(valueCaption("Tempo Relaxamento - rabicho:", 2, relaxamento->value(), "ms"));
}

void Tfrm::antiloopChange()
{
    Label5->setText(valueCaption("Anti-Loop:", 21, antiloop->value(), "ms"));
}

void Tfrm::Timer3Timer()
{
    guarded([&] {
        ComboBox1->setEnabled(CheckBox1->isChecked());
        edtcallsign->setEnabled(chkbeacon->isChecked());
        cmbIntervalo->setEnabled(chkbeacon->isChecked());
        // Typing is upper-cased as it happens (CallSignValidator); this
        // catches text set by code. Touching the text, and so the caret,
        // only when something changes lets the user edit at any speed.
        const QString upper = RUtils::UpperCaseAscii(edtcallsign->text());
        if (upper != edtcallsign->text()) {
            edtcallsign->setText(upper);
            edtcallsign->setCursorPosition(static_cast<int>(upper.size()));
        }
    });
}

void Tfrm::MenuItem1Click()
{
    ensurePanel();
    GroupBox1->show();
    fitLabels();
    fitToControls();
}

void Tfrm::Label6Click()
{
    QDesktopServices::openUrl(QUrl(kMakerUrl));
}

QString Tfrm::reportText(const QByteArray& bytes) const
{
    return QString::fromUtf8(bytes);
}

void Tfrm::ShowException(const QString& message)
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
