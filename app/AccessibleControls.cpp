#include "AccessibleControls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// The maker's label is a link to a screen reader: its role, and a press
// action that opens it as Enter does.
class LinkAccessible final : public QAccessibleWidget {
public:
    explicit LinkAccessible(QWidget* w)
        : QAccessibleWidget(w, QAccessible::Link)
    {
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action != pressAction())
            return;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &enter);
    }
};

// Qt names a drop-down list by its current item on Linux (leaving the name
// to a label relation); the window's lists say what they choose, and the
// item is their value.
class NamedListAccessible final : public QAccessibleWidget {
public:
    explicit NamedListAccessible(QComboBox* w)
        : QAccessibleWidget(w, QAccessible::ComboBox)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<QComboBox*>(widget())->currentText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return {showMenuAction(), pressAction(), setFocusAction()};
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            static_cast<QComboBox*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// The outcome line is a status bar to a screen reader: its name is the
// outcome's whole sentence (the tooltip; the line may show it shortened),
// and each change of it is announced as a name change.
class OutcomeAccessible final : public QAccessibleWidget {
public:
    explicit OutcomeAccessible(QWidget* w)
        : QAccessibleWidget(w, QAccessible::StatusBar)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* windowFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("OutcomeLabel"))
        return new OutcomeAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("LinkLabel"))
        return new LinkAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("NamedList"))
        return new NamedListAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleControls()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
