#include "SettingsBinder.h"

#include "AccessibleControls.h"
#include "BoardTextGate.h"
#include "DeviceTexts.h"
#include "PlainLabel.h"
#include "TextTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>

#include <algorithm>

namespace {

QString valueCaption(const SettingControl& control, int value)
{
    const SettingDescription& row = Settings::Row(control.id);
    return QString::fromUtf8(row.caption) + QString(control.captionBlanks, u' ')
        + QStringLiteral("( ") + QString::number(value) + QString::fromUtf8(row.unit)
        + QStringLiteral(" )");
}

// A choice's items as the window lists them ("Bip 1", "10M").
QStringList choiceItems(Settings::Id id)
{
    const SettingDescription& row = Settings::Row(id);
    QStringList items;
    for (int value : row.choices)
        items << QString::fromUtf8(row.itemFormat).arg(value);
    return items;
}

// The call sign in capitals as it is typed or pasted, the caret and the
// selection left where the user put them.
class CallSignValidator final : public QRegularExpressionValidator {
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    State validate(QString& input, int& pos) const override
    {
        input = TextTools::UpperCaseAscii(input);
        return QRegularExpressionValidator::validate(input, pos);
    }
};

// What a screen reader says of a setting's control besides its name and
// value: the unit and what is allowed ("Em ms, de 100 a 2000").
QString settingHint(Settings::Id id)
{
    const SettingDescription& row = Settings::Row(id);
    QString allowed = Settings::AllowedText(row);
    if (*row.unit)
        return QStringLiteral("Em %1, %2").arg(QString::fromUtf8(row.unit), allowed);
    if (!allowed.isEmpty())
        allowed[0] = allowed[0].toUpper();
    return allowed;
}

// Where a row's place lies in the window: a panel row's is relative to the
// panel's client area, which starts below its caption line.
Design::Place windowPlace(const SettingControl& control, const Design::Place& p)
{
    if (!control.inPanel)
        return p;
    return {p.left + Design::kGroupClientLeft, p.top + Design::kGroupClientTop, p.width, p.height};
}

// What the controls can show of a value: numbers within their ranges, a
// choice the list has (else the one shown before), the call sign in
// capitals within its length. The names of what had to change.
BoardSettings fitted(const BoardSettings& value, const BoardSettings& before, QStringList& changed)
{
    BoardSettings out = value;
    for (const SettingDescription& row : Settings::kSettings) {
        switch (row.kind) {
        case SettingKind::Number:
            row.setNumber(out, std::clamp(row.getNumber(value), row.low, row.high));
            break;
        case SettingKind::Choice:
            if (!Settings::ShownValue(row, row.getNumber(value)))
                row.setNumber(out, row.getNumber(before));
            break;
        case SettingKind::OnOff:
            break;
        case SettingKind::Text:
            row.setText(out,
                        TextTools::UpperCaseAscii(QString::fromLatin1(row.getText(value)))
                            .left(row.width)
                            .toLatin1());
            break;
        }
        const bool same = row.kind == SettingKind::Text
            ? row.getText(out) == row.getText(value)
            : row.getNumber(out) == row.getNumber(value);
        if (!same)
            changed << QString::fromUtf8(row.label);
    }
    return out;
}

} // namespace

SettingsBinder::SettingsBinder(Placer place, QObject* parent)
    : QObject(parent)
    , m_place(std::move(place))
{
    setObjectName(QStringLiteral("settingsBinder"));
}

void SettingsBinder::build(bool inPanel, QWidget* parent)
{
    for (const SettingControl& control : SettingControls::kControls) {
        if (control.inPanel != inPanel)
            continue;
        create(control, parent);
        show(control);
        connectControl(control);
        describe(control);
    }
    showCaptions();
    updateEnabled();
}

void SettingsBinder::create(const SettingControl& control, QWidget* parent)
{
    const SettingDescription& row = Settings::Row(control.id);
    const QString caption = QString::fromUtf8(row.caption);
    QLabel* label = nullptr;
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::TrackBar: {
        label = NewPlainLabel(QString(), parent);
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(row.low, row.high);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(control.tick);
        // Placed holding a value, so that it starts at its size.
        label->setText(valueCaption(control, slider->value()));
        widget = slider;
        break;
    }
    case ControlKind::CheckBox:
        if (control.captionName) {
            label = NewPlainLabel(caption, parent);
            widget = new QCheckBox(parent);
        } else {
            widget = new QCheckBox(caption, parent);
        }
        break;
    case ControlKind::List: {
        auto* list = new NamedList(parent);
        list->addItems(choiceItems(control.id));
        widget = list;
        break;
    }
    case ControlKind::CallSign: {
        auto* edit = new QLineEdit(parent);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(row.width);
        // Printable ASCII only: the identifier text counts one byte per character.
        edit->setValidator(new CallSignValidator(
            QRegularExpression(QStringLiteral("[ -~]{0,%1}").arg(row.width)), edit));
        widget = edit;
        break;
    }
    case ControlKind::Radios: {
        widget = new QRadioButton(caption, parent);
        auto* off = new QRadioButton(QString::fromUtf8(control.offCaption), parent);
        m_place(off, windowPlace(control, control.offPlace));
        off->setVisible(!control.hidden);
        m_offRadios[index(control.id)] = off;
        break;
    }
    }
    m_place(widget, windowPlace(control, control.place));
    if (label)
        m_place(label, windowPlace(control, control.captionPlace));
    if (control.kind == ControlKind::CallSign)
        fitCallsignFont(static_cast<QLineEdit*>(widget), row.width);
    if (control.hidden)
        widget->hide();
    m_controls[index(control.id)] = widget;
    m_captions[index(control.id)] = label;
}

void SettingsBinder::connectControl(const SettingControl& control)
{
    const Settings::Id id = control.id;
    QWidget* widget = this->control(id);
    const auto edits = [this, id](auto* sender, auto signal) {
        connect(sender, signal, this, [this, id](auto value) { numberEdited(id, int(value)); });
    };
    switch (control.kind) {
    case ControlKind::TrackBar:
        edits(static_cast<QSlider*>(widget), &QSlider::valueChanged);
        break;
    case ControlKind::CheckBox:
        edits(static_cast<QCheckBox*>(widget), &QCheckBox::toggled);
        break;
    case ControlKind::List:
        edits(static_cast<QComboBox*>(widget), &QComboBox::currentIndexChanged);
        break;
    case ControlKind::CallSign:
        connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, this,
                [this, id](const QString& text) { callsignEdited(id, text); });
        break;
    case ControlKind::Radios:
        edits(static_cast<QRadioButton*>(widget), &QRadioButton::toggled);
        break;
    }
}

void SettingsBinder::describe(const SettingControl& control)
{
    // What a screen reader says of a control: the setting's name from the
    // settings table (never the caption's padding or the current item), and
    // the unit and limits as its description; the value it reads from the
    // control.
    const SettingDescription& row = Settings::Row(control.id);
    QWidget* widget = this->control(control.id);
    if (control.hidden)
        return;
    widget->setAccessibleName(QString::fromUtf8(row.label));
    if (row.kind != SettingKind::OnOff)
        widget->setAccessibleDescription(settingHint(control.id));
    if (control.kind == ControlKind::CheckBox && caption(control.id))
        caption(control.id)->setBuddy(widget);
}

void SettingsBinder::nameControls()
{
    for (const SettingControl& control : SettingControls::kControls) {
        const std::pair<QObject*, const char*> own[] = {
            {m_controls[index(control.id)], control.name},
            {m_captions[index(control.id)], control.captionName},
            {m_offRadios[index(control.id)], control.offName}};
        for (const auto& [object, name] : own) {
            if (object)
                object->setObjectName(QString::fromLatin1(name));
        }
    }
}

void SettingsBinder::fitCallsignFont(QLineEdit* edit, int width)
{
    // The row's width in wide characters ("WWWWWW") fits the designed field:
    // the font is narrowed, then made smaller, only as far as needed.
    const QString widest(width, u'W');
    const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int room = edit->width() - frame - 2 * 2 - 1; // QLineEdit keeps 2 px each side
    QFont font = edit->font();
    if (QFontMetrics(font).horizontalAdvance(widest) > room)
        font.setStretch(QFont::Condensed);
    while (QFontMetrics(font).horizontalAdvance(widest) > room && font.pixelSize() > 6)
        font.setPixelSize(font.pixelSize() - 1);
    edit->setFont(font);
}

void SettingsBinder::show(const SettingControl& control)
{
    QWidget* widget = this->control(control.id);
    if (!widget) // in the panel, not built yet: shown as it is built
        return;
    // The value put in the controls is no edit of the person's: the edit
    // handlers do not hear of it.
    QRadioButton* off = m_offRadios[index(control.id)];
    const QSignalBlocker blockControl(widget);
    const QSignalBlocker blockOff(off);
    const SettingDescription& row = Settings::Row(control.id);
    const BoardSettings& value = m_settings.value;
    switch (control.kind) {
    case ControlKind::TrackBar:
        static_cast<QSlider*>(widget)->setValue(row.getNumber(value));
        break;
    case ControlKind::CheckBox:
        static_cast<QCheckBox*>(widget)->setChecked(row.getNumber(value) != 0);
        break;
    case ControlKind::List:
        static_cast<QComboBox*>(widget)->setCurrentIndex(row.getNumber(value));
        break;
    case ControlKind::CallSign:
        static_cast<QLineEdit*>(widget)->setText(QString::fromLatin1(row.getText(value)));
        break;
    case ControlKind::Radios:
        (row.getNumber(value) ? static_cast<QRadioButton*>(widget) : off)->setChecked(true);
        break;
    }
}

void SettingsBinder::showAll()
{
    for (const SettingControl& control : SettingControls::kControls)
        show(control);
    showCaptions();
    updateEnabled();
}

void SettingsBinder::showCaptions()
{
    for (const SettingControl& control : SettingControls::kControls) {
        QLabel* label = caption(control.id);
        if (control.kind != ControlKind::TrackBar || !label)
            continue;
        const SettingDescription& row = Settings::Row(control.id);
        const int number = static_cast<QSlider*>(this->control(control.id))->value();
        label->setText(valueCaption(control, number));
        // Read as the table shows the value, without the padding that lines
        // the values up on screen.
        BoardSettings shown;
        row.setNumber(shown, number);
        label->setAccessibleName(QString::fromUtf8(row.label) + QStringLiteral(": ")
                                 + Settings::ShownText(row, shown));
    }
}

void SettingsBinder::updateEnabled()
{
    // From the value: a control follows the setting that turns it on, not
    // another control.
    for (const SettingControl& control : SettingControls::kControls) {
        QWidget* widget = this->control(control.id);
        if (control.enabledBy && widget)
            widget->setEnabled(Settings::Row(*control.enabledBy).getNumber(m_settings.value) != 0);
    }
}

void SettingsBinder::setWriting(bool writing)
{
    for (const SettingControl& control : SettingControls::kControls) {
        QWidget* widget = this->control(control.id);
        // Those that follow another setting are set from the value below.
        if (widget && !control.hidden && (writing || !control.enabledBy))
            widget->setEnabled(!writing);
    }
    if (!writing)
        updateEnabled();
}

void SettingsBinder::markEdited(const SettingDescription& row)
{
    if (!m_settings.edited.contains(&row))
        m_settings.edited << &row;
    (row.text == BoardText::Settings ? m_settings.origin.settingsEdited
                                     : m_settings.origin.identifierEdited) = true;
    emit edited(row.id);
}

void SettingsBinder::numberEdited(Settings::Id id, int number)
{
    const SettingDescription& row = Settings::Row(id);
    row.setNumber(m_settings.value, number);
    showCaptions();
    updateEnabled();
    markEdited(row);
}

void SettingsBinder::callsignEdited(Settings::Id id, const QString& text)
{
    // Typing is upper-cased as it happens (CallSignValidator); this
    // catches text set by code. Touching the text, and so the caret,
    // only when something changes lets the user edit at any speed.
    const QString upper = TextTools::UpperCaseAscii(text);
    if (upper != text) {
        auto* edit = static_cast<QLineEdit*>(control(id));
        edit->setText(upper);
        edit->setCursorPosition(static_cast<int>(upper.size()));
        return; // the new text comes back here
    }
    const SettingDescription& row = Settings::Row(id);
    row.setText(m_settings.value, upper.toLatin1());
    markEdited(row);
}

QStringList SettingsBinder::take(const BoardSettings& value, const SettingsOrigin& origin,
                                 const std::optional<DeviceReport>& board)
{
    QStringList changed;
    m_settings = {fitted(value, m_settings.value, changed), origin, board, {}, {}, {}};
    showAll();
    if (!board) {
        if (changed.isEmpty())
            return {};
        return {QStringLiteral("Valores fora do que a janela mostra (ajustados): %1.")
                    .arg(changed.join(QStringLiteral(", ")))};
    }
    // Every row whose characters the controls cannot show as the board has
    // them (a flag digit 2 too), named with what the board sent.
    QStringList said;
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        if (text == BoardText::Identifier && !board->identifier)
            continue;
        const QByteArray& held =
            text == BoardText::Settings ? board->settingsText : board->identifierText;
        for (const SettingDescription* row :
             DeviceTexts::RowsNotCarried(text, held, m_settings.value)) {
            m_settings.notShown << row;
            said << QStringLiteral("%1 \"%2\" (a janela mostra %3)")
                        .arg(QString::fromUtf8(row->label),
                             DeviceTexts::Visible(held.mid(row->offset, row->width)),
                             Settings::ShownText(*row, m_settings.value));
        }
    }
    if (said.isEmpty())
        return {};
    return {QStringLiteral("A placa tem valores que a janela não mostra como estão: %1. Uma "
                           "gravação os devolve como a placa os tem, a menos que sejam alterados "
                           "na janela.")
                .arg(said.join(QStringLiteral("; ")))};
}

void SettingsBinder::boardWritten(const DeviceReport& report, const QString& port)
{
    // Another board written on purpose (another port) says nothing of the
    // one the value was read from.
    if (m_settings.board && port == m_settings.origin.port)
        m_settings.boardSinceWrite = report;
}
