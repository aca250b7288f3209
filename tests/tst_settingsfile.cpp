// Settings files: the bytes written, the round trip, and every way a file is
// refused, each with the message the user reads.
#include "BoardTextFixture.h"
#include "BoardTextGate.h"
#include "Errors.h"
#include "SettingsFile.h"

#include "Backups.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <vector>

Q_DECLARE_METATYPE(SettingsFileData)

namespace {

// The report the board prints in the worked example: every setting away from
// its default, and the notes a backup carries.
SettingsFileData example()
{
    SettingsFileData d;
    d.settings = {25, 1500, 50, true, 9, true, true};
    d.identifier = {true, "PY2XX", 3};
    d.origin = {QStringLiteral("2024-05-01T14:03:22"), QStringLiteral("backup antes da gravação"),
                QStringLiteral("/dev/ttyUSB0"), QStringLiteral("Quelmaro 1.4.0")};
    return d;
}

const QByteArray kExampleFile = R"({
    "configuracoes": {
        "anti_loop_ms": 50,
        "bip": 10,
        "debug": true,
        "onda_completa": true,
        "relaxamento_ms": 1500,
        "roger_bip": true,
        "sensibilidade": 25
    },
    "formato": "quelmaro-configuracoes",
    "identificador": {
        "indicativo": "PY2XX",
        "intervalo_min": 60,
        "ligado": true
    },
    "origem": {
        "data_hora": "2024-05-01T14:03:22",
        "descricao": "backup antes da gravação",
        "porta": "/dev/ttyUSB0",
        "programa": "Quelmaro 1.4.0"
    },
    "textos": {
        "configuracao": "2515000501911",
        "identificador": "1 PY2XX3"
    },
    "versao": 1
}
)";

// The example file with one field changed (or removed, without a value).
QByteArray edited(const QString& group, const QString& key, std::optional<QJsonValue> value)
{
    QJsonObject top = QJsonDocument::fromJson(kExampleFile).object();
    QJsonObject inner = group.isEmpty() ? top : top.value(group).toObject();
    if (value)
        inner[key] = *value;
    else
        inner.remove(key);
    if (group.isEmpty())
        top = inner;
    else
        top[group] = inner;
    return QJsonDocument(top).toJson();
}

QByteArray setting(const QString& key, const QJsonValue& value)
{
    return edited(QStringLiteral("configuracoes"), key, value);
}

QByteArray identifier(const QString& key, const QJsonValue& value)
{
    return edited(QStringLiteral("identificador"), key, value);
}

// Out of range, each kind of field at both ends where it has two: refused
// on opening and on saving alike.
struct Range {
    const char* field;
    double value;
    const char* allowed;
};
const Range kRanges[] = {
    {"sensibilidade", 4, "5 a 25"},
    {"sensibilidade", 26, "5 a 25"},
    {"relaxamento_ms", 99, "100 a 2000"},
    {"relaxamento_ms", 2001, "100 a 2000"},
    {"anti_loop_ms", -1, "0 a 500"},
    {"anti_loop_ms", 501, "0 a 500"},
    {"bip", 0, "1 a 10"},
    {"bip", 11, "1 a 10"},
    {"sensibilidade", 1e20, "5 a 25"},
};

QString rangeMessage(const Range& r)
{
    return QStringLiteral("O campo \"%1\" vale %2; o permitido é de %3.")
        .arg(QLatin1String(r.field), QString::number(r.value), QLatin1String(r.allowed));
}

// A Quelmaro one format version ahead: today's rows and one more at the end
// of the settings text, which today's files do not have. Not a real setting:
// its value lives here.
int g_echo = -1;

std::vector<SettingDescription> tableWithOneMoreRow()
{
    std::vector<SettingDescription> rows(Settings::kSettings.begin(), Settings::kSettings.end());
    rows.push_back({.id = static_cast<Settings::Id>(rows.size()),
                    .fileKey = "eco_ms",
                    .option = "eco",
                    .label = "Eco",
                    .caption = "Eco",
                    .unit = "ms",
                    .text = BoardText::Settings,
                    .offset = Settings::TextLength(BoardText::Settings),
                    .width = 1,
                    .kind = SettingKind::Number,
                    .low = 0,
                    .high = 9,
                    .byDefault = 7,
                    .since = Settings::FormatVersion() + 1,
                    .getNumber = [](const BoardSettings&) { return g_echo; },
                    .setNumber = [](BoardSettings&, int n) { g_echo = n; }});
    return rows;
}

// Today's file with the version and the settings group's "eco_ms" changed
// (left out without a value), and without "textos".
QByteArray withEcho(int version, std::optional<int> echo)
{
    QJsonObject top = QJsonDocument::fromJson(SaveSettingsFile(example())).object();
    top[QStringLiteral("versao")] = version;
    top.remove(QStringLiteral("textos"));
    QJsonObject settings = top.value(QStringLiteral("configuracoes")).toObject();
    if (echo)
        settings[QStringLiteral("eco_ms")] = *echo;
    top[QStringLiteral("configuracoes")] = settings;
    return QJsonDocument(top).toJson();
}

} // namespace

class TstSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void exampleFileBytes();
    void roundTrip_data();
    void roundTrip();
    void handEditedFilesOpen_data();
    void handEditedFilesOpen();
    void fieldsDecideOverTexts_data();
    void fieldsDecideOverTexts();
    void refusedFiles_data();
    void refusedFiles();
    void saveRefusesWhatOpeningRefuses();
    void saveRefusesWhatCannotBeOpened_data();
    void saveRefusesWhatCannotBeOpened();
    void boardCopiesKeepWhatTheBoardHeld_data();
    void boardCopiesKeepWhatTheBoardHeld();
    void editedBoardCopyIsHeldToTheLimits();
    void olderVersionOpensWithDefaults_data();
    void olderVersionOpensWithDefaults();
    void todaysFilesReachTheNextBoard_data();
    void todaysFilesReachTheNextBoard();
    void backupsKeepWhatCannotGoBack_data();
    void backupsKeepWhatCannotGoBack();
    void unreadableReportIsKeptAlone();
};

void TstSettingsFile::exampleFileBytes()
{
    QCOMPARE(SaveSettingsFile(example()), kExampleFile);
    QCOMPARE(LoadSettingsFile(kExampleFile), example());
}

void TstSettingsFile::roundTrip_data()
{
    QTest::addColumn<SettingsFileData>("data");
    QTest::newRow("defaults, no notes") << SettingsFileData{};
    QTest::newRow("worked example with notes") << example();

    SettingsFileData low;
    low.settings = {5, 100, 0, false, 0, false, false};
    low.identifier = {false, R"(A"\/ ~)", 0}; // quote and backslash need escaping in JSON
    low.origin.port = QStringLiteral("COM3");
    QTest::newRow("lowest values, six odd characters") << low;

    SettingsFileData high;
    high.settings = {25, 2000, 500, true, 9, true, true};
    high.identifier = {true, " PY 2 ", 4}; // blanks are the window's to allow
    QTest::newRow("highest values, blanks in the call sign") << high;
}

void TstSettingsFile::roundTrip()
{
    QFETCH(SettingsFileData, data);
    const QByteArray bytes = SaveSettingsFile(data);
    QVERIFY2(bytes.endsWith("}\n"), bytes.constData());
    QCOMPARE(LoadSettingsFile(bytes), data);
    QCOMPARE(SaveSettingsFile(LoadSettingsFile(bytes)), bytes);
}

void TstSettingsFile::handEditedFilesOpen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray crlf = kExampleFile;
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + kExampleFile;
    QTest::newRow("CR LF line ends") << crlf.replace("\n", "\r\n");
    QTest::newRow("one line")
        << QJsonDocument::fromJson(kExampleFile).toJson(QJsonDocument::Compact);
    QTest::newRow("integer written with a point")
        << QByteArray(kExampleFile).replace("\"sensibilidade\": 25", "\"sensibilidade\": 25.0");
    // Up to the size bound, exactly.
    QTest::newRow("64 KiB") << kExampleFile
            + QByteArray(SettingsFile::kMaxFileSize - kExampleFile.size(), ' ');
    QTest::newRow("keys in another order")
        << QByteArray(kExampleFile)
               .replace("\"formato\": \"quelmaro-configuracoes\",\n", "")
               .replace("\"versao\": 1\n",
                        "\"versao\": 1,\n\"formato\": \"quelmaro-configuracoes\"\n");
}

void TstSettingsFile::handEditedFilesOpen()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(LoadSettingsFile(bytes), example());
}

void TstSettingsFile::fieldsDecideOverTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("settingsText");
    QTest::addColumn<QByteArray>("identifierText");
    QTest::addColumn<QString>("stale"); // part of the note; empty: none
    QTest::newRow("sensitivity changed by hand")
        << setting(QStringLiteral("sensibilidade"), 12) << QByteArray("1215000501911")
        << QByteArray("1 PY2XX3") << "difere em \"sensibilidade\"";
    QTest::newRow("call sign changed by hand")
        << identifier(QStringLiteral("indicativo"), QStringLiteral("PU2ABC"))
        << QByteArray("2515000501911") << QByteArray("1PU2ABC3") << "difere em \"indicativo\"";
    QTest::newRow("texts edited, fields not")
        << edited(QStringLiteral("textos"), QStringLiteral("configuracao"),
                  QStringLiteral("2515000501811"))
        << QByteArray("2515000501911") << QByteArray("1 PY2XX3") << "difere em \"bip\"";
    QTest::newRow("texts left out") << edited({}, QStringLiteral("textos"), std::nullopt)
                                    << QByteArray("2515000501911") << QByteArray("1 PY2XX3") << "";
}

void TstSettingsFile::fieldsDecideOverTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, settingsText);
    QFETCH(QByteArray, identifierText);
    QFETCH(QString, stale);
    const SettingsFileData data = LoadSettingsFile(bytes);
    QCOMPARE(DeviceTexts::BuildSettingsText(data.settings), settingsText);
    QCOMPARE(DeviceTexts::BuildIdentifierText(*data.identifier), identifierText);
    QVERIFY2(stale.isEmpty() ? data.staleTexts.isEmpty() : data.staleTexts.contains(stale),
             qPrintable(data.staleTexts));
    // Saved again, the texts are the fields' own.
    const QByteArray again = SaveSettingsFile(data);
    QVERIFY(again.contains("\"configuracao\": \"" + settingsText + '"'));
    QVERIFY(LoadSettingsFile(again).staleTexts.isEmpty());
}

void TstSettingsFile::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notOurs = QStringLiteral("O arquivo não é um arquivo de configurações do "
                                           "Quelmaro: ");
    const QString settings = QStringLiteral("configuracoes");
    const QString texts = QStringLiteral("textos");

    // Not a file of ours at all.
    QTest::newRow("empty") << QByteArray("\n") << QStringLiteral("O arquivo está vazio.");
    QTest::newRow("not JSON") << QByteArray("{\n    \"versao\": 1,,\n}\n")
                              << QStringLiteral("O arquivo não é um texto JSON válido: erro perto "
                                                "da linha 2, coluna 18.");
    QTest::newRow("truncated") << kExampleFile.left(300)
                               << QStringLiteral("O arquivo termina antes da hora (o texto acaba "
                                                 "na linha 13, coluna 16): parece cortado.");
    QTest::newRow("not JSON after an accent")
        << QByteArray(kExampleFile).replace("gravação\",", "gravação\" x,")
        << QStringLiteral(
               "O arquivo não é um texto JSON válido: erro perto da linha 19, coluna 50.");
    QTest::newRow("truncated inside a text")
        << kExampleFile.left(kExampleFile.indexOf("PY2XX"))
        << QStringLiteral("O arquivo termina antes da hora (o texto acaba na linha 13, "
                          "coluna 23): parece cortado.");
    QTest::newRow("a list, not a group")
        << QByteArray("[1, 2]\n") << notOurs + QStringLiteral("o texto não começa por \"{\".");
    // The JSON reader keeps the last of two equal keys: neither is taken.
    QTest::newRow("key given twice")
        << QByteArray(kExampleFile)
               .replace("\"sensibilidade\": 25", "\"sensibilidade\": 5,\n\"sensibilidade\": 25")
        << QStringLiteral("O campo \"sensibilidade\" aparece duas vezes no grupo "
                          "\"configuracoes\"; deixe só um.");
    QTest::newRow("key given twice, once with an escape")
        << QByteArray(kExampleFile)
               .replace("\"indicativo\": \"PY2XX\"",
                        "\"indicativo\": \"PY2XX\", \"indicativ\\u006f\": \"PU2ABC\"")
        << QStringLiteral("O campo \"indicativo\" aparece duas vezes no grupo "
                          "\"identificador\"; deixe só um.");
    QTest::newRow("top-level key given twice")
        << QByteArray(kExampleFile).replace("\"versao\": 1", "\"versao\": 1, \"versao\": 1")
        << QStringLiteral("O campo \"versao\" aparece duas vezes no arquivo; deixe só um.");
    // Texts go to the board as they are: only the board's form is taken.
    QTest::newRow("settings text of 15 characters")
        << edited(texts, QStringLiteral("configuracao"), QStringLiteral("251500050191199"))
        << QStringLiteral("O campo \"textos.configuracao\" não pode ir para a placa. O texto de "
                          "configuração \"251500050191199\" tem 15 caracteres; a placa usa 13.");
    QTest::newRow("identifier text with a line end")
        << edited(texts, QStringLiteral("identificador"), QStringLiteral("1\nPY2XX3"))
        << QStringLiteral("O campo \"textos.identificador\" não pode ir para a placa. O texto do "
                          "identificador \"1\\nPY2XX3\" tem o caractere de controle \\n no "
                          "campo \"indicativo\" (posição 2): ali a placa guarda só caracteres "
                          "ASCII visíveis e o espaço, sem \"*\".");
    QTest::newRow("one byte over 64 KiB")
        << kExampleFile + QByteArray(SettingsFile::kMaxFileSize + 1 - kExampleFile.size(), ' ')
        << QStringLiteral("O arquivo tem %1 bytes; um arquivo de configurações tem no máximo 64 "
                          "KiB. Verifique se é o arquivo certo.")
               .arg(SettingsFile::kMaxFileSize + 1);
    QTest::newRow("far too large")
        << kExampleFile + QByteArray(SettingsFile::kMaxFileSize, ' ')
        << QStringLiteral("O arquivo tem %1 bytes; um arquivo de configurações tem no máximo 64 "
                          "KiB. Verifique se é o arquivo certo.")
               .arg(kExampleFile.size() + SettingsFile::kMaxFileSize);
    QTest::newRow("no format name") << edited({}, QStringLiteral("formato"), std::nullopt)
                                    << notOurs + QStringLiteral("falta o campo \"formato\".");
    QTest::newRow("other format name")
        << edited({}, QStringLiteral("formato"), QStringLiteral("quelmaro-outro"))
        << notOurs
            + QStringLiteral("o campo \"formato\" vale \"quelmaro-outro\", e não "
                             "\"quelmaro-configuracoes\".");

    // Versions.
    QTest::newRow("newer version")
        << edited({}, QStringLiteral("versao"), 2)
        << QStringLiteral("Este arquivo vem de um Quelmaro mais novo (formato versão 2); esta "
                          "versão do Quelmaro lê até a versão 1. Atualize o Quelmaro para "
                          "abri-lo.");
    QTest::newRow("version zero") << edited({}, QStringLiteral("versao"), 0)
                                  << QStringLiteral("O campo \"versao\" vale 0; as versões "
                                                    "começam em 1.");
    QTest::newRow("version as text")
        << edited({}, QStringLiteral("versao"), QStringLiteral("1"))
        << QStringLiteral("O campo \"versao\" deve ser um número inteiro, mas vale \"1\".");
    QTest::newRow("no version") << edited({}, QStringLiteral("versao"), std::nullopt)
                                << QStringLiteral("Falta o campo \"versao\" no arquivo.");

    // Missing or unknown parts.
    QTest::newRow("no settings group") << edited({}, settings, std::nullopt)
                                       << QStringLiteral("Falta o grupo \"configuracoes\" no "
                                                         "arquivo.");
    QTest::newRow("settings group is a list")
        << edited({}, settings, QJsonArray{})
        << QStringLiteral("O campo \"configuracoes\" deve ser um grupo { }, mas vale uma lista.");
    QTest::newRow("missing setting")
        << edited(settings, QStringLiteral("sensibilidade"), std::nullopt)
        << QStringLiteral("Falta o campo \"sensibilidade\" no grupo \"configuracoes\".");
    QTest::newRow("unknown field at the top")
        << edited({}, QStringLiteral("comentario"), QStringLiteral("x"))
        << QStringLiteral("O campo \"comentario\" não faz parte do formato (versão 1).");
    QTest::newRow("misspelt setting")
        << setting(QStringLiteral("sensibilidad"), 20)
        << QStringLiteral("O campo \"sensibilidad\" em \"configuracoes\" não faz parte do formato "
                          "(versão 1).");

    // Wrong types.
    QTest::newRow("number as text")
        << setting(QStringLiteral("sensibilidade"), QStringLiteral("25"))
        << QStringLiteral("O campo \"sensibilidade\" deve ser um número inteiro, mas vale \"25\".");
    QTest::newRow("fraction") << setting(QStringLiteral("relaxamento_ms"), 1200.5)
                              << QStringLiteral("O campo \"relaxamento_ms\" deve ser um número "
                                                "inteiro, mas vale 1200.5.");
    QTest::newRow("flag as number") << setting(QStringLiteral("roger_bip"), 1)
                                    << QStringLiteral("O campo \"roger_bip\" deve ser true ou "
                                                      "false, mas vale 1.");
    QTest::newRow("flag as null") << identifier(QStringLiteral("ligado"), QJsonValue::Null)
                                  << QStringLiteral("O campo \"ligado\" deve ser true ou false, "
                                                    "mas vale null.");
    QTest::newRow("call sign as number")
        << identifier(QStringLiteral("indicativo"), 12345)
        << QStringLiteral("O campo \"indicativo\" deve ser um texto entre aspas, mas vale 12345.");
    QTest::newRow("note as number") << edited(QStringLiteral("origem"), QStringLiteral("porta"), 3)
                                    << QStringLiteral("O campo \"origem.porta\" deve ser um texto "
                                                      "entre aspas, mas vale 3.");

    for (const Range& r : kRanges) {
        const QString value = QString::number(r.value);
        QTest::addRow("%s %s", r.field, qPrintable(value))
            << setting(QLatin1String(r.field), r.value) << rangeMessage(r);
    }
    QTest::newRow("interval not in the list")
        << identifier(QStringLiteral("intervalo_min"), 40)
        << QStringLiteral("O campo \"intervalo_min\" vale 40; os valores permitidos são 10, 20, "
                          "30, 60 e 80.");
    QTest::newRow("interval as the board's digit")
        << identifier(QStringLiteral("intervalo_min"), 3)
        << QStringLiteral("O campo \"intervalo_min\" vale 3; os valores permitidos são 10, 20, "
                          "30, 60 e 80.");
    QTest::newRow("call sign of seven")
        << identifier(QStringLiteral("indicativo"), QStringLiteral("PY2XXXX"))
        << QStringLiteral("O campo \"indicativo\" tem 7 caracteres (\"PY2XXXX\"); o máximo é 6.");
    QTest::newRow("call sign in lower case")
        << identifier(QStringLiteral("indicativo"), QStringLiteral("py2xx"))
        << QStringLiteral("O campo \"indicativo\" tem a letra minúscula \"p\"; o indicativo usa "
                          "letras maiúsculas (como \"PY2XX\").");
    QTest::newRow("accented call sign")
        << identifier(QStringLiteral("indicativo"), QStringLiteral("PYÉ"))
        << QStringLiteral("O campo \"indicativo\" tem o caractere \"É\", que o indicativo não "
                          "aceita: só letras de A a Z, algarismos, o espaço e sinais ASCII "
                          "visíveis.");
    QTest::newRow("tab in the call sign")
        << identifier(QStringLiteral("indicativo"), QStringLiteral("PY\t2"))
        << QStringLiteral("O campo \"indicativo\" tem o caractere de código 9, que o indicativo "
                          "não aceita: só letras de A a Z, algarismos, o espaço e sinais ASCII "
                          "visíveis.");

    // The board's report, kept beside the fields: only in its escaped form,
    // and it vouches only for the texts it holds.
    const QString report = QStringLiteral("relatorio");
    const QString escapes =
        QStringLiteral("O campo \"relatorio\" deve ser o relatório da placa num texto entre "
                       "aspas, com %HH para cada byte que não for ASCII visível e para o "
                       "próprio \"%\", mas vale %1.");
    QTest::newRow("report with a bare percent sign")
        << edited(QString(), report, QStringLiteral("%C2%A7%Q1"))
        << escapes.arg(QStringLiteral("\"%C2%A7%Q1\""));
    QTest::newRow("report with half a byte") << edited(QString(), report, QStringLiteral("%C2%A"))
                                             << escapes.arg(QStringLiteral("\"%C2%A\""));
    QTest::newRow("report with a raw line end")
        << edited(QString(), report, QStringLiteral("CW=\n"))
        << escapes.arg(QStringLiteral("\"CW=\n\""));
    QTest::newRow("report as a number") << edited(QString(), report, 7) << escapes.arg(7);
    QTest::newRow("call sign the report does not hold")
        << edited(QString(), report, QStringLiteral("%C2%A72515000501911%0D%0ACW=1 PY2XX3"))
               .replace("\"PY2XX\"", "\"PY*XX\"")
        << QStringLiteral("O campo \"indicativo\" tem o caractere \"*\", que a placa toma como "
                          "pedido de configuração: o indicativo não pode tê-lo.");
}

void TstSettingsFile::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        const SettingsFileData data = LoadSettingsFile(bytes);
        QFAIL(qPrintable(QStringLiteral("Opened:\n") + QString::fromUtf8(bytes)));
    } catch (const QuelmaroError& e) {
        QCOMPARE(e.message(), message);
    }
}

void TstSettingsFile::saveRefusesWhatCannotBeOpened_data()
{
    // A board's report can hold values the window never makes.
    QTest::addColumn<SettingsFileData>("data");
    QTest::addColumn<QString>("message");
    SettingsFileData d = example();
    d.settings.sensitivity = 99;
    QTest::newRow("sensitivity 99")
        << d << QStringLiteral("O campo \"sensibilidade\" vale 99; o permitido é de 5 a 25.");
    d = example();
    d.settings.relaxation = 9999;
    QTest::newRow("relaxation 9999")
        << d
        << QStringLiteral("O campo \"relaxamento_ms\" vale 9999; o permitido é de 100 a 2000.");
    d = example();
    d.identifier->interval = 7;
    QTest::newRow("interval digit 7")
        << d
        << QStringLiteral("O campo \"intervalo_min\" tem o dígito 7 da placa, que não corresponde "
                          "a nenhum valor; os valores permitidos são 10, 20, 30, 60 e 80.");
    d = example();
    d.identifier->callsign = "py2xx";
    QTest::newRow("lower-case call sign")
        << d
        << QStringLiteral("O campo \"indicativo\" tem a letra minúscula \"p\"; o indicativo usa "
                          "letras maiúsculas (como \"PY2XX\").");
    d = example();
    d.identifier->callsign = "PY\xE9";
    QTest::newRow("byte beyond ASCII")
        << d
        << QStringLiteral("O campo \"indicativo\" tem o caractere \"é\", que o indicativo não "
                          "aceita: só letras de A a Z, algarismos, o espaço e sinais ASCII "
                          "visíveis.");
}

void TstSettingsFile::saveRefusesWhatOpeningRefuses()
{
    // A board's report can hold any of these (anti-loop 501..999 too); a
    // file saved from it could not be opened again, so it is not saved.
    for (const Range& r : kRanges) {
        if (r.value > 1e9)
            continue; // not a number a board's text can hold
        SettingsFileData data = example();
        BoardSettings value{data.settings, *data.identifier};
        for (const SettingDescription& row : Settings::kSettings) {
            if (QLatin1String(row.fileKey) == QLatin1String(r.field))
                row.setNumber(value,
                              row.kind == SettingKind::Choice ? int(r.value) - row.choices.front()
                                                              : int(r.value));
        }
        data.settings = value.settings;
        QCOMPARE(SettingsFile::Problem(data), rangeMessage(r));
        QVERIFY_THROWS_EXCEPTION(QuelmaroError, SaveSettingsFile(data));
    }
}

void TstSettingsFile::saveRefusesWhatCannotBeOpened()
{
    QFETCH(SettingsFileData, data);
    QFETCH(QString, message);
    QCOMPARE(SettingsFile::Problem(data), message);
    QVERIFY_THROWS_EXCEPTION(QuelmaroError, SaveSettingsFile(data));
    QVERIFY(SettingsFile::Problem(example()).isEmpty());
}

void TstSettingsFile::boardCopiesKeepWhatTheBoardHeld_data()
{
    // What a board reported (its two texts), and the values a file of it
    // says the window cannot show, by field.
    QTest::addColumn<QByteArray>("settingsText");
    QTest::addColumn<QByteArray>("identifierText");
    QTest::addColumn<QStringList>("notShown");
    QTest::newRow("within the limits")
        << QByteArray("2515000501911") << QByteArray("1 PY2XX3") << QStringList();
    QTest::newRow("sensitivity 30, anti-loop 999")
        << QByteArray("3015009991911") << QByteArray("1 PY2XX3")
        << QStringList{"sensibilidade", "anti_loop_ms"};
    QTest::newRow("lower-case call sign, interval digit 9")
        << QByteArray("2515000501911") << QByteArray("1 py2xx9")
        << QStringList{"indicativo", "intervalo_min"};
    QTest::newRow("flag digit 2, call sign left-aligned")
        << QByteArray("2515000501912") << QByteArray("1PY2XX 3")
        << QStringList{"debug", "indicativo"};
}

void TstSettingsFile::boardCopiesKeepWhatTheBoardHeld()
{
    QFETCH(QByteArray, settingsText);
    QFETCH(QByteArray, identifierText);
    QFETCH(QStringList, notShown);
    const DeviceReport report = DeviceTexts::ParseDeviceReport(
        "\xC2\xA7" + settingsText + "\r\nCW=" + identifierText + "\r\n");
    const SettingsFileData data = SettingsFile::FromReport(report, example().origin);
    QVERIFY(SettingsFile::Problem(data).isEmpty());

    // Saved and opened again, it gives the board back its texts byte for byte.
    const QByteArray bytes = SaveSettingsFile(data);
    const SettingsFileData opened = LoadSettingsFile(bytes);
    QCOMPARE(opened, data);
    QCOMPARE(SettingsFile::TextToSend(opened, BoardText::Settings), settingsText);
    QCOMPARE(SettingsFile::TextToSend(opened, BoardText::Identifier), identifierText);
    QCOMPARE(SaveSettingsFile(opened), bytes);
    QVERIFY(opened.staleTexts.isEmpty());

    // Each value the fields cannot show is named once.
    const QStringList said = SettingsFile::ValuesNotShown(opened);
    QCOMPARE(said.size(), notShown.size());
    for (qsizetype i = 0; i < said.size(); ++i)
        QVERIFY2(said.at(i).contains(u'"' + notShown.at(i) + u'"'), qPrintable(said.at(i)));
    // A digit with no minutes is stored as no value at all.
    if (identifierText.endsWith('9'))
        QVERIFY(bytes.contains("\"intervalo_min\": null"));
}

void TstSettingsFile::editedBoardCopyIsHeldToTheLimits()
{
    const DeviceReport report = DeviceTexts::ParseDeviceReport("\xC2\xA7"
                                                               "3015000501911\r\nCW=1 py2xx3\r\n");
    const QByteArray bytes = SaveSettingsFile(SettingsFile::FromReport(report, {}));

    // A person changing a field of the settings: the group is no longer the
    // board's text, so its limits hold again.
    QByteArray edited = bytes;
    edited.replace("\"relaxamento_ms\": 1500", "\"relaxamento_ms\": 1600");
    try {
        LoadSettingsFile(edited);
        QFAIL("opened");
    } catch (const QuelmaroError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("O campo \"sensibilidade\" vale 30; o permitido é de 5 a 25."));
    }

    // Changing the identifier's fields into good ones leaves the settings the
    // board's: the identifier is then the person's, its text rebuilt.
    edited = bytes;
    edited.replace("\"py2xx\"", "\"PY2XX\"");
    const SettingsFileData opened = LoadSettingsFile(edited);
    QCOMPARE(SettingsFile::TextToSend(opened, BoardText::Settings), QByteArray("3015000501911"));
    QCOMPARE(SettingsFile::TextToSend(opened, BoardText::Identifier), QByteArray("1 PY2XX3"));
    QVERIFY(opened.staleTexts.contains(QStringLiteral("textos.identificador")));
}

void TstSettingsFile::olderVersionOpensWithDefaults_data()
{
    const int today = Settings::FormatVersion();
    const int next = today + 1;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("echo");     // -1: refused
    QTest::addColumn<QString>("said"); // in the note, or the refusal
    // What this version writes, textos and all, opened by the next one.
    QTest::newRow("today's file") << SaveSettingsFile(example()) << 7
                                  << QStringLiteral("O arquivo é do formato versão %1, e este "
                                                    "Quelmaro grava a versão %2: o que o arquivo "
                                                    "não tinha ficou com o valor padrão "
                                                    "(\"eco_ms\" = 7).")
                                         .arg(today)
                                         .arg(next);
    QTest::newRow("the next version's own file") << withEcho(next, 3) << 3 << QString();
    QTest::newRow("today's file naming the later setting")
        << withEcho(today, 3) << -1
        << QStringLiteral("O campo \"eco_ms\" em \"configuracoes\" não faz parte do formato "
                          "(versão %1).")
               .arg(today);
    QTest::newRow("the next version's file without it")
        << withEcho(next, std::nullopt) << -1
        << QStringLiteral("Falta o campo \"eco_ms\" no grupo \"configuracoes\".");
}

// The day a setting is added, the files and backups people kept still open.
void TstSettingsFile::olderVersionOpensWithDefaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, echo);
    QFETCH(QString, said);
    const std::vector<SettingDescription> table = tableWithOneMoreRow();
    g_echo = -1;
    try {
        const SettingsFileData data = LoadSettingsFile(bytes, table);
        QCOMPARE(g_echo, echo);
        QCOMPARE(data.settings, example().settings);
        QCOMPARE(data.identifier, example().identifier);
        QCOMPARE(data.olderFormat, said);
        // Its texts were made by the older layout: not taken for edits.
        QCOMPARE(data.staleTexts, QString());
    } catch (const QuelmaroError& e) {
        QVERIFY2(echo == -1, qPrintable(e.message()));
        QCOMPARE(e.message(), said);
    }
    // Today's program opens today's files as they are, and says nothing.
    if (echo == 7)
        QCOMPARE(LoadSettingsFile(bytes).olderFormat, QString());
}

// The day a setting is added, every file and backup written before it is
// taken along the whole way a write takes it: opened, its texts through the
// gate of the board they go to, and sent with the new setting's default.
void TstSettingsFile::todaysFilesReachTheNextBoard_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("settingsSent");
    QTest::addColumn<QByteArray>("identifierSent");
    QTest::addColumn<QStringList>("notShown");
    // "eco_ms" is the next version's last character, its default 7.
    QTest::newRow("a window's file, textos and all") << SaveSettingsFile(example())
                                                     << QByteArray("2515000501911"
                                                                   "7")
                                                     << QByteArray("1 PY2XX3") << QStringList();
    const auto backup = [](const QByteArray& settings, const QByteArray& identifier) {
        return SaveSettingsFile(SettingsFile::FromReport(
            DeviceTexts::ParseDeviceReport("\xC2\xA7" + settings + "\r\nCW=" + identifier + "\r\n"),
            example().origin));
    };
    const QByteArray sensitivity30 = SettingsWith({{Settings::Id::Sensitivity, "30"}});
    QTest::newRow("a backup keeping sensitivity 30")
        << backup(sensitivity30, "1 PY2XX3") << sensitivity30 + '7' << QByteArray("1 PY2XX3")
        << QStringList{"sensibilidade"};
    const QByteArray debug2 = SettingsWith({{Settings::Id::Debug, "2"}});
    const QByteArray lowerCase = IdentifierWith({{Settings::Id::Callsign, " py2xx"}}, "1 PY2XX3");
    QTest::newRow("a backup keeping a flag digit 2 and a lower-case call sign")
        << backup(debug2, lowerCase) << debug2 + '7' << lowerCase
        << QStringList{"debug", "indicativo"};
    // Kept by its report alone: it opens, and cannot go back (the gate says
    // so in the next version's layout too).
    const QByteArray wakeUp = IdentifierWith({{Settings::Id::Callsign, " PY*XX"}}, "1 PY2XX3");
    QTest::newRow("a backup keeping a call sign with the wake-up character")
        << backup(sensitivity30, wakeUp) << sensitivity30 + '7' << wakeUp
        << QStringList{"sensibilidade", "indicativo", "indicativo"};
}

void TstSettingsFile::todaysFilesReachTheNextBoard()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, settingsSent);
    QFETCH(QByteArray, identifierSent);
    QFETCH(QStringList, notShown);
    const std::vector<SettingDescription> table = tableWithOneMoreRow();
    g_echo = -1;
    const SettingsFileData opened = LoadSettingsFile(bytes, table);
    QCOMPARE(g_echo, 7);
    QVERIFY2(opened.olderFormat.contains(QStringLiteral("\"eco_ms\" = 7")),
             qPrintable(opened.olderFormat));
    QCOMPARE(opened.staleTexts, QString());

    const QByteArray settings = SettingsFile::TextToSend(opened, BoardText::Settings, table);
    const QByteArray identifier = SettingsFile::TextToSend(opened, BoardText::Identifier, table);
    QCOMPARE(settings, settingsSent);
    QCOMPARE(identifier, identifierSent);
    QCOMPARE(BoardTextGate::Pass(BoardText::Settings, settings, table).bytes(), settingsSent);
    if (identifier.contains('*'))
        QVERIFY(BoardTextGate::Problem(BoardText::Identifier, identifier, table).contains(u'*'));
    else
        QCOMPARE(BoardTextGate::Pass(BoardText::Identifier, identifier, table).bytes(),
                 identifierSent);

    // The values the window cannot show are the same ones, the new
    // setting's default not among them.
    const QStringList said = SettingsFile::ValuesNotShown(opened, table);
    QCOMPARE(said.size(), notShown.size());
    for (qsizetype i = 0; i < said.size(); ++i)
        QVERIFY2(said.at(i).contains(u'"' + notShown.at(i) + u'"'), qPrintable(said.at(i)));
}

void TstSettingsFile::backupsKeepWhatCannotGoBack_data()
{
    // The board's report; the settings' and identifier's texts a restore
    // sends, each with what its refusal names (empty: it passes the gate).
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QByteArray>("settingsSent");
    QTest::addColumn<QByteArray>("identifierSent");
    QTest::addColumn<QString>("refused");
    const QByteArray mark = "\xC2\xA7";
    const QByteArray settings = "2515000501911";
    QTest::newRow("call sign with the wake-up character")
        << "VOX\r\n" + mark + settings + "\r\nCW=1 PY*XX3\r\n"
        << QStringLiteral("VOX%0D%0A%C2%A72515000501911%0D%0ACW=1 PY*XX3%0D%0A") << settings
        << QByteArray("1 PY*XX3") << QStringLiteral("\"*\" no campo \"indicativo\"");
    QTest::newRow("a byte outside UTF-8 in the call sign")
        << mark + settings + "\r\nCW=1 PY\xE9XX3\r\n"
        << QStringLiteral("%C2%A72515000501911%0D%0ACW=1 PY%E9XX3%0D%0A") << settings
        << QByteArray("1 PY\xE9XX3") << QStringLiteral("0xE9 no campo \"indicativo\"");
    // The same values in plain digits go back: the board's settings do not
    // change (the report keeps its own spelling).
    QTest::newRow("numbers another program spelt in hex")
        << mark + "$A$7D0x1F1910\r\nCW=1 PY2XX3\r\n"
        << QStringLiteral("%C2%A7$A$7D0x1F1910%0D%0ACW=1 PY2XX3%0D%0A")
        << QByteArray("1020000311910") << QByteArray("1 PY2XX3") << QString();
    QTest::newRow("hex beyond the limits; %, \\ and \" after the report")
        << mark + "05$FFF3000010\r\nCW=1 PY2XX3\r\n%\\\""
        << QStringLiteral("%C2%A705$FFF3000010%0D%0ACW=1 PY2XX3%0D%0A%25\\\"")
        << SettingsWith({{Settings::Id::Relaxation, "4095"}}) << QByteArray("1 PY2XX3")
        << QString();
    QTest::newRow("a sign no plain digits can give back")
        << mark + "-512003000010\r\nCW=1 PY2XX3\r\n"
        << QStringLiteral("%C2%A7-512003000010%0D%0ACW=1 PY2XX3%0D%0A")
        << QByteArray("-512003000010") << QByteArray("1 PY2XX3")
        << QStringLiteral("\"-\" no campo \"sensibilidade\"");
}

// Whatever a board holds, the write's backup keeps it, opens again, and a
// restore sends what can go back and names what cannot.
void TstSettingsFile::backupsKeepWhatCannotGoBack()
{
    QFETCH(QByteArray, report);
    QFETCH(QString, escaped);
    QFETCH(QByteArray, settingsSent);
    QFETCH(QByteArray, identifierSent);
    QFETCH(QString, refused);
    QTemporaryDir dir;
    const QStringList lines = BackUpBoardReply(report, QStringLiteral("/dev/ttyUSB0"), dir.path());
    const QString saved = QStringLiteral("Cópia de segurança das configurações anteriores: ");
    QVERIFY2(lines.value(0).startsWith(saved), qPrintable(lines.join(u'\n')));
    QFile file(lines.value(0).mid(saved.size()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // The report itself, byte for byte, in a form JSON keeps.
    QCOMPARE(QJsonDocument::fromJson(bytes).object().value(QStringLiteral("relatorio")).toString(),
             escaped);
    const SettingsFileData opened = LoadSettingsFile(bytes);
    QCOMPARE(SaveSettingsFile(opened), bytes);

    const QByteArray settings = SettingsFile::TextToSend(opened, BoardText::Settings);
    const QByteArray identifier = SettingsFile::TextToSend(opened, BoardText::Identifier);
    QCOMPARE(settings, settingsSent);
    QCOMPARE(identifier, identifierSent);
    const QString problem = BoardTextGate::Problem(BoardText::Settings, settings)
        + BoardTextGate::Problem(BoardText::Identifier, identifier);
    if (refused.isEmpty()) {
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        return;
    }
    QVERIFY2(problem.contains(refused), qPrintable(problem));
    // Opening says so, and the log of the write that kept it did too.
    const QString said = SettingsFile::ValuesNotShown(opened).join(u' ');
    QVERIFY2(said.contains(refused) && said.contains(QStringLiteral("não pode voltar")),
             qPrintable(said));
    QVERIFY2(lines.join(u' ').contains(refused), qPrintable(lines.join(u' ')));

    // What can go back does, once the field that cannot is given anew.
    BoardSettings value{opened.settings, opened.identifier.value_or(CwIdentifier{})};
    const bool inSettings = !BoardTextGate::Problem(BoardText::Settings, settings).isEmpty();
    const Settings::Id field = inSettings ? Settings::Id::Sensitivity : Settings::Id::Callsign;
    if (inSettings)
        value.settings.sensitivity = 10;
    else
        value.identifier.callsign = "PY2XX";
    const BoardText text = inSettings ? BoardText::Settings : BoardText::Identifier;
    const QByteArray given =
        DeviceTexts::RebuildText(text, inSettings ? settings : identifier, value,
                                 [&](const SettingDescription& row) { return row.id == field; });
    QCOMPARE(given,
             inSettings ? SettingsWith({{field, "10"}}, settings)
                        : IdentifierWith({{field, " PY2XX"}}, identifier));
    QCOMPARE(BoardTextGate::Problem(text, given), QString());
}

// A report no setting reads from is still what the board held: kept, listed,
// and refused on opening with the reason, never lost or hidden.
void TstSettingsFile::unreadableReportIsKeptAlone()
{
    QTemporaryDir dir;
    const QByteArray report = "VOX\r\n\xC2\xA7Z512003000010\r\nCW=1 PY2XX3\r\n";
    const QStringList lines = BackUpBoardReply(report, QStringLiteral("/dev/ttyUSB0"), dir.path());
    const QString saved = QStringLiteral("Cópia de segurança do relatório da placa: ");
    QVERIFY2(lines.value(0).startsWith(saved), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.value(1).contains(QStringLiteral("\"Z5\" is an invalid integer")),
             qPrintable(lines.join(u'\n')));
    QFile file(lines.value(0).mid(saved.size()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(QJsonDocument::fromJson(bytes).object().value(QStringLiteral("relatorio")).toString(),
             QStringLiteral("VOX%0D%0A%C2%A7Z512003000010%0D%0ACW=1 PY2XX3%0D%0A"));
    const QString refusal = QStringLiteral("O arquivo guarda só o relatório da placa, que não pôde "
                                           "ser lido (\"Z5\" is an invalid integer): não há "
                                           "configurações para restaurar. O relatório está no "
                                           "campo \"relatorio\", como a placa o enviou.");
    QVERIFY_THROWS_EXCEPTION(QuelmaroError, LoadSettingsFile(bytes));
    try {
        LoadSettingsFile(bytes);
    } catch (const QuelmaroError& e) {
        QCOMPARE(e.message(), refusal);
    }
    const QList<BackupEntry> listed = ListBackups(dir.path());
    QCOMPARE(listed.size(), 1);
    QVERIFY(!listed.at(0).readable);
    QCOMPARE(listed.at(0).settings, refusal);

    // A reply with no report at all has nothing of the board to keep.
    QCOMPARE(BackUpBoardReply("VOX\r\n", QStringLiteral("/dev/ttyUSB0"), dir.path()).value(0),
             QStringLiteral("Sem cópia de segurança: a resposta da placa não trouxe o relatório "
                            "das configurações."));
}

QTEST_GUILESS_MAIN(TstSettingsFile)
#include "tst_settingsfile.moc"
