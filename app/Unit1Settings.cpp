// The settings between the window's controls and the board's texts.
#include "Unit1.h"

#include "DeviceTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

namespace {

// An index the list does not have leaves the selection as it was.
void selectIfListed(QComboBox* combo, int index)
{
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

} // namespace

QByteArray Tfrm::BuildSettingsText() const
{
    return DeviceTexts::BuildSettingsText(currentSettings());
}

QByteArray Tfrm::BuildIdentifierText() const
{
    return DeviceTexts::BuildIdentifierText(currentIdentifier());
}

VoxSettings Tfrm::currentSettings() const
{
    VoxSettings s;
    s.sensitivity = sensibilidade->value();
    s.relaxation = relaxamento->value();
    s.antiloop = antiloop->value();
    s.rogerBeep = CheckBox1->isChecked();
    s.beepIndex = ComboBox1->currentIndex();
    s.fullWave = RadioButton1->isChecked();
    s.debug = debug && debug->isChecked();
    return s;
}

CwIdentifier Tfrm::currentIdentifier() const
{
    CwIdentifier id;
    id.on = chkbeacon->isChecked();
    // Latin-1 keeps one byte per character; typing allows ASCII only.
    id.callsign = edtcallsign->text().toLatin1();
    id.interval = cmbIntervalo->currentIndex();
    return id;
}

void Tfrm::ApplyDeviceReport(const QByteArray& report)
{
    // Checked whole first: a report that fails half way must not leave the
    // window holding a mix of the board's values and old ones.
    applyReport(DeviceTexts::ParseDeviceReport(report));
}

void Tfrm::applyReport(const DeviceReport& r)
{
    sensibilidade->setValue(r.settings.sensitivity);
    relaxamento->setValue(r.settings.relaxation);
    antiloop->setValue(r.settings.antiloop);
    CheckBox1->setChecked(r.settings.rogerBeep);
    selectIfListed(ComboBox1, r.settings.beepIndex);
    (r.settings.fullWave ? RadioButton1 : RadioButton2)->setChecked(true);
    ensurePanel();
    debug->setChecked(r.settings.debug);
    if (r.identifier) {
        chkbeacon->setChecked(r.identifier->on);
        edtcallsign->setText(QString::fromLatin1(r.identifier->callsign));
        selectIfListed(cmbIntervalo, r.identifier->interval);
    }
}
