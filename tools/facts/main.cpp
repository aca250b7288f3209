// quelmaro-facts: the facts the man pages and the bash completion state
// (options, their values, text lengths, the write's seconds, the commands),
// taken from the tables that the programs themselves read, so that the
// files written by hand around them cannot drift.
//   quelmaro-facts fill TEMPLATE OUTPUT   each {{NAME}} replaced
//   quelmaro-facts values OPTION          the values bash offers after --OPTION
//   quelmaro-facts commands               the commands
//   quelmaro-facts options COMMAND        the command's options
#include "CommandLine.h"
#include "Commands.h"
#include "Settings.h"
#include "Timings.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <functional>

namespace {

const SettingDescription* row(const QString& option)
{
    for (const SettingDescription& r : Settings::kSettings) {
        if (option == QLatin1String(r.option))
            return &r;
    }
    return nullptr;
}

// The values a setting takes from a short list (words, or a list of numbers
// with gaps); empty for one typed freely (a range, a text).
QStringList fixedValues(const SettingDescription& r)
{
    if (r.kind == SettingKind::OnOff)
        return {QString::fromUtf8(r.onWord), QString::fromUtf8(r.offWord)};
    QStringList values;
    if (r.kind == SettingKind::Choice && !Settings::ChoicesAreRange(r)) {
        for (int v : r.choices)
            values << QString::number(v);
    }
    return values;
}

QString dashes(const QCommandLineOption& o)
{
    return DashedNames(o).join(QStringLiteral(" | "));
}

// "--sensibilidade" and the others, in the table's order; only the rows
// `keep` takes, when given.
QStringList settingOptions(const std::function<bool(const SettingDescription&)>& keep = {})
{
    QStringList options;
    for (const SettingDescription& r : Settings::kSettings) {
        if (!keep || keep(r))
            options << QStringLiteral("--") + QString::fromLatin1(r.option);
    }
    return options;
}

QStringList commandOptions(const Command& c)
{
    QStringList options;
    for (const QString& o : QString::fromLatin1(c.options).split(u' ', Qt::SkipEmptyParts))
        options << QStringLiteral("--") + o;
    if (c.settingOptions)
        options << settingOptions();
    return options;
}

QString roff(QString text)
{
    return text.replace(u'-', QStringLiteral("\\-"));
}

// A setting option's line in the man page: its name and what it takes.
QString manOption(const SettingDescription& r)
{
    const QString name = QStringLiteral("\\-\\-") + roff(QString::fromLatin1(r.option));
    if (const QStringList fixed = fixedValues(r); !fixed.isEmpty())
        return QStringLiteral(".BR %1 \" \" %2").arg(name, fixed.join(QStringLiteral(" | ")));
    if (r.kind == SettingKind::Text)
        return QStringLiteral(".BI %1 \" texto\"").arg(name);
    const int low = r.kind == SettingKind::Choice ? r.choices.front() : r.low;
    const int high = r.kind == SettingKind::Choice ? r.choices.back() : r.high;
    return QStringLiteral(".BI %1 \" %2\\-%3\"").arg(name).arg(low).arg(high);
}

QString fact(const QString& name, const CommandLine& args)
{
    if (name == u"SETTINGS_LENGTH")
        return QString::number(Settings::TextLength(BoardText::Settings));
    if (name == u"IDENTIFIER_LENGTH")
        return QString::number(Settings::TextLength(BoardText::Identifier));
    if (name == u"CALLSIGN_LENGTH")
        return QString::number(Settings::kCallsignLength);
    if (name == u"WRITE_SECONDS")
        return QString::number(Timings::kWriteSeconds);
    if (name.startsWith(QStringLiteral("OPTION:"))) {
        if (const SettingDescription* r = row(name.mid(7)))
            return manOption(*r);
        return {};
    }
    if (name == u"COMMANDS") {
        QStringList names;
        for (const Command& c : Commands())
            names << QString::fromLatin1(c.name);
        return names.join(u' ');
    }
    if (name == u"SETTING_OPTIONS")
        return settingOptions().join(u' ');
    // Bash: every option that takes a value, as a case pattern.
    if (name == u"VALUE_OPTIONS") {
        QStringList options;
        for (const QCommandLineOption* o : args.options()) {
            if (!o->valueName().isEmpty())
                options << dashes(*o);
        }
        return options.join(QStringLiteral(" | "));
    }
    // Bash: the settings typed freely, and the whole texts.
    if (name == u"FREE_VALUE_OPTIONS") {
        QStringList options =
            settingOptions([](const SettingDescription& r) { return fixedValues(r).isEmpty(); });
        options << dashes(args.settingsText) << dashes(args.identifierText);
        return options.join(QStringLiteral(" | "));
    }
    // Bash: one case for each setting taken from a short list.
    if (name == u"VALUE_CASES") {
        QString cases;
        for (const SettingDescription& r : Settings::kSettings) {
            if (const QStringList fixed = fixedValues(r); !fixed.isEmpty())
                cases += QStringLiteral("        --%1)\n"
                                        "            COMPREPLY=($(compgen -W '%2' -- \"$cur\"))\n"
                                        "            return\n"
                                        "            ;;\n")
                             .arg(QString::fromLatin1(r.option), fixed.join(u' '));
        }
        cases.chop(1);
        return cases;
    }
    // Bash: one case for each command, its options.
    if (name == u"COMMAND_OPTIONS") {
        QString cases;
        for (const Command& c : Commands())
            cases += QStringLiteral("        %1) options='%2' ;;\n")
                         .arg(QString::fromLatin1(c.name), commandOptions(c).join(u' '));
        cases.chop(1);
        return cases;
    }
    return {};
}

int fill(const QString& from, const QString& to, const CommandLine& args)
{
    QTextStream err(stderr);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        err << from << ": " << in.errorString() << '\n';
        return 1;
    }
    QString text = QString::fromUtf8(in.readAll());
    // A page that names one setting option must name them all: a new row
    // of the table cannot go without its words.
    if (text.contains(QStringLiteral("{{OPTION:"))) {
        for (const SettingDescription& r : Settings::kSettings) {
            if (!text.contains(QStringLiteral("{{OPTION:%1}}").arg(QLatin1String(r.option)))) {
                err << from << ": falta {{OPTION:" << r.option << "}}\n";
                return 1;
            }
        }
    }
    static const QRegularExpression token(QStringLiteral("\\{\\{([A-Z_]+(:[a-z-]+)?)\\}\\}"));
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& m : token.globalMatch(text)) {
        const QString value = fact(m.captured(1), args);
        if (value.isEmpty()) {
            err << from << ": " << m.captured(0) << " não é um fato conhecido\n";
            return 1;
        }
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += value;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    QFile file(to);
    if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) != out.toUtf8().size()) {
        err << to << ": " << file.errorString() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    const CommandLine args;
    QTextStream out(stdout);
    if (a.size() == 4 && a[1] == u"fill")
        return fill(a[2], a[3], args);
    if (a.size() == 3 && a[1] == u"values") {
        const SettingDescription* r = row(a[2]);
        out << (r ? fixedValues(*r).join(u' ') : QString()) << '\n';
        return r ? 0 : 1;
    }
    if (a.size() == 2 && a[1] == u"commands") {
        out << fact(QStringLiteral("COMMANDS"), args) << '\n';
        return 0;
    }
    if (a.size() == 3 && a[1] == u"options") {
        const Command* c = FindCommand(a[2]);
        out << (c ? commandOptions(*c).join(u' ') : QString()) << '\n';
        return c ? 0 : 1;
    }
    QTextStream(stderr) << "uso: quelmaro-facts fill MODELO SAÍDA | values OPÇÃO | commands | "
                           "options COMANDO\n";
    return 2;
}
