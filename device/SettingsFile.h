#pragma once

// Settings files: the board's settings kept on disk, for backups before a
// write and for files a person saves, shares and opens again.
//
// The file is JSON, UTF-8, keys sorted, indented by four blanks, ending with a
// line end, so that two files diff line by line and open-then-save gives the
// same bytes. Every setting is stored by name; the two texts the board
// exchanges are stored beside them so that the exact bytes are visible too.
// Example (defaults except the identifier):
//
//   {
//       "configuracoes": {
//           "anti_loop_ms": 300,
//           "bip": 1,
//           "debug": false,
//           "onda_completa": true,
//           "relaxamento_ms": 1200,
//           "roger_bip": false,
//           "sensibilidade": 5
//       },
//       "formato": "quelmaro-configuracoes",
//       "identificador": {
//           "indicativo": "PY2XX",
//           "intervalo_min": 60,
//           "ligado": true
//       },
//       "origem": {
//           "data_hora": "2024-05-01T14:03:22",
//           "descricao": "backup antes da gravação",
//           "porta": "/dev/ttyUSB0",
//           "programa": "Quelmaro 1.4.0"
//       },
//       "textos": {
//           "configuracao": "0512003000110",
//           "identificador": "1 PY2XX3"
//       },
//       "versao": 1
//   }
//
// Fields (all required except "origem", "textos", "identificador", and the
// settings a file's older version did not have):
//   formato                      always "quelmaro-configuracoes"
//   versao                       the newest "since" of the settings' rows
//                                (Settings::FormatVersion); a higher number is
//                                refused (written by a newer Quelmaro), so old
//                                programs never half-read; a lower one opens
//                                with the rows' defaults for the fields that
//                                came later, and says so
//   configuracoes.*, identificador.*
//                                one field per setting, by its fileKey in
//                                Settings::kSettings, which gives its limits:
//                                numbers in their units, flags as true/false,
//                                choices by the value people see (bip 1..10,
//                                intervalo_min in minutes), the call sign as text
//   textos.configuracao          the 13-character settings text these fields make
//   textos.identificador         the 8-character identifier text these fields make
//   origem                       optional notes that never change the settings:
//                                data_hora, descricao, porta, programa (texts,
//                                each optional; empty ones are left out)
//   relatorio                    optional: the board's report as it came,
//                                percent-encoded ("%HH" for every byte outside
//                                the visible ASCII and for "%" itself)
//
// The fields are what a person edits. A file whose texts disagree with its
// fields (a field changed by hand) opens with the fields, says so, and has
// its texts rewritten from them on the next save.
// "identificador" may be missing when the board's report had no identifier;
// such a file carries the settings only.
//
// A board can hold what the fields cannot say: a value outside the limits
// (sensitivity 30, a lower-case call sign, an interval digit with no minutes,
// which is stored as null), or a text the value would not give back (a flag
// digit other than 0 or 1). A backup of such a board keeps the board's text
// in "textos" exactly as it came, with the fields as that text reads. A text
// that reads into exactly its group's fields is the board's own: it is kept
// and sent as it is, so the backup restores the board byte for byte, and a
// group outside the limits is accepted only with such a text. A group a
// person edited no longer matches its text and is held to the limits again.
// A board text the gate refuses is kept as its values in plain digits when
// they make one it takes ("$4B0" as "1200"); otherwise it is left out of
// "textos" and the report keeps it: the file opens, and says that it cannot
// go back (a call sign with "*").
//
// A file of an older format version is read in the layout of its version
// (the rows not newer than it): its texts and report are checked there, and
// a kept board text is widened to today's layout with the newer rows'
// defaults.
//
// Opening checks the whole file before anything is returned: a file that is
// not JSON, not of this format, of a newer version, lacks a field, has an
// unknown one, a wrong type or a value out of range is refused as a whole,
// with a message naming what is wrong.

#include "DeviceTexts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct SettingsFileOrigin {
    QString savedAt;     // "data_hora", ISO 8601 local time by convention
    QString description; // "descricao", e.g. "backup antes da gravação"
    QString port;        // "porta"
    QString program;     // "programa", name and version of the writer

    bool operator==(const SettingsFileOrigin&) const = default;
};

struct SettingsFileData {
    VoxSettings settings;
    std::optional<CwIdentifier> identifier; // absent: the file holds the settings only
    SettingsFileOrigin origin;
    // Not stored: set on opening when "textos" disagreed with the fields,
    // saying how (the fields were taken).
    QString staleTexts;
    // Not stored: set on opening a file of an older format version, naming
    // the settings it did not have and the defaults they took.
    QString olderFormat;
    // The board's own texts, kept as they came where the fields alone would
    // not give them back; empty where the fields say it all. A write sends
    // them as they are (see SettingsFile::TextToSend).
    QByteArray boardSettingsText;
    QByteArray boardIdentifierText;
    // What the board printed (a backup's report, or a read saved), byte for
    // byte, even what no field can say or the board could never be sent
    // back: a kept text the gate refuses is found again only here. Empty
    // for settings that came from no board.
    QByteArray boardReport;

    bool operator==(const SettingsFileData&) const = default;
};

namespace SettingsFile {

inline constexpr const char* kFormatName = "quelmaro-configuracoes";

// A real file is well under 1 KiB; anything far larger was picked by mistake
// and is refused before it is parsed.
inline constexpr qsizetype kMaxFileSize = 64 * 1024;
// Why a file of `size` bytes is refused: "<what> tem <size> bytes; ...".
QString TooLarge(const QString& what, const QString& size);

// Empty when the data can be stored and opened again; otherwise the message
// (Brazilian Portuguese) naming the first field out of range. Values kept
// with the board's own text are not judged: the text is what is stored.
QString Problem(const SettingsFileData& data);

// What a board reported, as a file keeps it: the report itself; its texts
// kept whole wherever the fields could not give them back (in plain digits
// where the board's own form cannot go back but its values can); otherwise
// the fields as the text reads.
SettingsFileData FromReport(const DeviceReport& report, const SettingsFileOrigin& origin);

// The board's own text for `text` when the file keeps one, else the text
// the fields make, in the layout of `table` (the one the file was opened
// with: its kept texts are widened to it).
QByteArray TextToSend(const SettingsFileData& data, BoardText text,
                      Settings::Table table = Settings::kSettings);
// The file's kept board text for `text`, or empty.
const QByteArray& BoardTextOf(const SettingsFileData& data, BoardText text);

// One sentence per value the fields (and so the window) cannot show as
// the board holds it, and per kept text that cannot go back to the board;
// empty when there is none.
QStringList ValuesNotShown(const SettingsFileData& data,
                           Settings::Table table = Settings::kSettings);

} // namespace SettingsFile

// The file's bytes; the same data always gives the same bytes. Throws
// QuelmaroError with SettingsFile::Problem(data) when that is not empty, so
// that no file is written that could not be opened.
QByteArray SaveSettingsFile(const SettingsFileData& data);

// A file keeping only a board's report that could not be read (a field no
// number reads from): what the board held is not lost, and opening the file
// says why it restores nothing.
QByteArray SaveReportOnlyFile(const QByteArray& reply, const SettingsFileOrigin& origin);

// The whole file checked, then returned whole; throws QuelmaroError with a
// Brazilian Portuguese message naming the problem otherwise. A leading UTF-8
// byte order mark (left by some editors) is allowed. `table` is the rows
// this program knows (a test gives one with a row the program lacks).
SettingsFileData LoadSettingsFile(const QByteArray& bytes,
                                  Settings::Table table = Settings::kSettings);
