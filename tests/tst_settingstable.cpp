// The settings' table against every part that reads it: the board's texts,
// settings files, the command line's options and the window's controls must
// all agree with it, row by row.
#include "DeviceTexts.h"
#include "SettingControls.h"
#include "SettingsFile.h"
#include "WindowControls.h"
#include "WindowRig.h"
#include "WriteOptions.h"

#include <QTest>

namespace {

// Values a row can take at its edges, as the board's number (Text rows: none).
QList<int> edgeNumbers(const SettingDescription& row)
{
    // The numbers are in the board's own form, so a Choice row yields positions in its list and
    // not the listed values: four choices give 0 and 3. A Text row yields an empty list, which
    // leaves it without a test case in everyConsumerAgrees.
    switch (row.kind) {
    case SettingKind::Number:
        return {row.low, row.high};
    case SettingKind::OnOff:
        return {0, 1};
    case SettingKind::Choice:
        return {0, int(row.choices.size()) - 1};
    case SettingKind::Text:
        break;
    }
    return {};
}

// Turns a board number into the word or value that is typed for the command line's option.
// ShownValue's result is dereferenced unchecked, so the number has to be one the row accepts, as
// those from edgeNumbers are meant to be.
QString shown(const SettingDescription& row, int number)
{
    if (row.kind == SettingKind::OnOff)
        return QString::fromUtf8(number ? row.onWord : row.offWord);
    return QString::number(*Settings::ShownValue(row, number));
}

} // namespace

class TstSettingsTable : public QObject {
    Q_OBJECT
private slots:
    void rowsTileTheTexts();
    void everyConsumerAgrees_data();
    void everyConsumerAgrees();
    void optionsRefuseJustOutside();
    void windowControlsSpanTheRanges();
};

void TstSettingsTable::rowsTileTheTexts()
{
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        // Running end of the rows seen so far in this text. Rows of widths 1, 3 and 2 must sit at
        // offsets 0, 1 and 4 and give a length of 6, so a gap, an overlap or rows out of order in
        // the table fails.
        int next = 0;
        for (const SettingDescription& row : Settings::kSettings) {
            if (row.text != text)
                continue;
            QVERIFY2(row.offset == next, row.fileKey);
            next += row.width;
        }
        QCOMPARE(Settings::TextLength(text), next);
    }
    // The loop only proves the table consistent with itself. These fixed lengths also catch a row
    // that was added or widened with all later offsets moved to match.
    QCOMPARE(Settings::TextLength(BoardText::Settings), 13);
    QCOMPARE(Settings::TextLength(BoardText::Identifier), 8);
}

void TstSettingsTable::everyConsumerAgrees_data()
{
    // The column holds an index into kSettings, and everyConsumerAgrees looks the row up again
    // from it.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("number");
    for (int r = 0; r < int(Settings::kSettings.size()); ++r) {
        for (int n : edgeNumbers(Settings::kSettings[std::size_t(r)]))
            QTest::addRow("%s %d", Settings::kSettings[std::size_t(r)].fileKey, n) << r << n;
    }
}

void TstSettingsTable::everyConsumerAgrees()
{
    QFETCH(int, row);
    QFETCH(int, number);
    const SettingDescription& d = Settings::kSettings[std::size_t(row)];
    BoardSettings value;
    d.setNumber(value, number);

    // The board's text carries it at the row's place, and reads back.
    const QByteArray text = DeviceTexts::BuildText(d.text, value);
    QCOMPARE(text.size(), Settings::TextLength(d.text));
    // Numbers are padded with zeros on the left to the row's full width: 7 in a row of width 3
    // reads "007".
    QCOMPARE(text.mid(d.offset, d.width), QByteArray::number(number).rightJustified(d.width, '0'));
    BoardSettings parsed;
    DeviceTexts::ParseText(d.text, text, parsed);
    QCOMPARE(d.getNumber(parsed), number);

    // A settings file keeps it.
    SettingsFileData data;
    data.settings = value.settings;
    data.identifier = value.identifier;
    QCOMPARE(LoadSettingsFile(SaveSettingsFile(data)), data);

    // The command line's option gives it.
    GivenSettings given;
    // An empty result means the option was accepted; otherwise it holds the message, which becomes
    // the failure text.
    const auto error =
        ParseSettingOptions({{QString::fromLatin1(d.option), shown(d, number)}}, given);
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
    WriteChoice choice;
    given.applyTo(choice);
    QCOMPARE(d.getNumber(choice), number);
}

void TstSettingsTable::optionsRefuseJustOutside()
{
    for (const SettingDescription& d : Settings::kSettings) {
        // Stays empty for OnOff and Text rows, so the inner loop skips them. Choice rows are tried
        // by listed value, not position: a list from 10 to 30 tries 9 and 31, which lie outside
        // only while the list is in ascending order.
        QStringList outside;
        if (d.kind == SettingKind::Number)
            outside = {QString::number(d.low - 1), QString::number(d.high + 1)};
        else if (d.kind == SettingKind::Choice)
            outside = {QString::number(d.choices.front() - 1),
                       QString::number(d.choices.back() + 1)};
        for (const QString& v : outside) {
            GivenSettings given;
            const auto error = ParseSettingOptions({{QString::fromLatin1(d.option), v}}, given);
            // Being refused is not enough: the message must also tell the user what the row
            // allows.
            QVERIFY2(error && error->contains(Settings::AllowedText(d)),
                     qPrintable(d.option + (u' ' + v)));
        }
    }
}

void TstSettingsTable::windowControlsSpanTheRanges()
{
    WindowRig rig;
    MainWindow& f = rig.make();
    // Every control of the table, found by its object name.
    for (const SettingControl& control : SettingControls::kControls) {
        const SettingDescription& d = Settings::Row(control.id);
        auto* widget = f.findChild<QWidget*>(QString::fromLatin1(control.name));
        // A control marked inPanel may be missing here, but that only helps check boxes and
        // radios. The other kinds cast the null pointer to null and fail their own check.
        QVERIFY2(widget || control.inPanel, control.name);
        switch (control.kind) {
        case ControlKind::TrackBar: {
            auto* slider = qobject_cast<QSlider*>(widget);
            QVERIFY2(slider, control.name);
            QCOMPARE(slider->minimum(), d.low);
            QCOMPARE(slider->maximum(), d.high);
            break;
        }
        case ControlKind::List: {
            auto* combo = qobject_cast<QComboBox*>(widget);
            QVERIFY2(combo, control.name);
            QCOMPARE(combo->count(), qsizetype(d.choices.size()));
            // Each item selects its digit in the text the window would send.
            for (int i = 0; i < combo->count(); ++i) {
                combo->setCurrentIndex(i);
                // The item's index is compared without padding, so a List row has to be one
                // character wide.
                const QByteArray text =
                    d.text == BoardText::Settings ? f.settingsText() : f.identifierText();
                QCOMPARE(text.mid(d.offset, d.width), QByteArray::number(i));
            }
            break;
        }
        case ControlKind::CallSign: {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            QVERIFY2(edit, control.name);
            QCOMPARE(edit->maxLength(), d.width);
            break;
        }
        // For these kinds the lookup above is the whole test; their states are not compared with
        // the row.
        case ControlKind::CheckBox:
        case ControlKind::Radios:
            break;
        }
    }
}

// The Q_OBJECT class is defined in a source file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TstSettingsTable)
#include "tst_settingstable.moc"
