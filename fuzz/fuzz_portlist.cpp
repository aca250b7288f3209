// The port list text tells one list of names from another, so reading it
// back must give the names again. Input: the names as UTF-8, separated by
// the byte 0xFF (which UTF-8 never holds), so names may hold any character.
#include "PortList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QStringList& names, const QString& text)
{
    std::fprintf(stderr, "%s\nnames: %s\ntext: %s\n", what,
                 names.join(QStringLiteral(" | ")).toUtf8().toHex(' ').constData(),
                 text.toUtf8().toHex(' ').constData());
    std::abort();
}

// Comma-separated; a field that starts with a quote runs to the next lone
// quote, a doubled quote inside standing for one.
std::optional<QStringList> readBack(const QString& text)
{
    QStringList names;
    if (text.isEmpty())
        return names;
    qsizetype i = 0;
    for (;;) {
        QString name;
        if (i < text.size() && text[i] == u'"') {
            ++i;
            for (;;) {
                if (i >= text.size())
                    return std::nullopt; // unterminated quote
                if (text[i] == u'"') {
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        name += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != u',') {
                if (text[i] == u'"')
                    return std::nullopt; // a quote inside an unquoted name
                name += text[i++];
            }
        }
        names.append(name);
        if (i == text.size())
            return names;
        if (text[i] != u',')
            return std::nullopt; // something after a closing quote
        ++i;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList names;
    if (!input.isEmpty()) {
        for (const QByteArray& piece : input.split('\xFF'))
            names.append(QString::fromUtf8(piece));
    }
    const QString text = PortListText(names);
    // No list and a list of one empty name both give "": a known ambiguity
    // of the format (reported), and no system lists a port without a name.
    if (names == QStringList{QString()})
        return 0;
    const std::optional<QStringList> back = readBack(text);
    if (!back)
        fail("the port list text cannot be read back", names, text);
    if (*back != names)
        fail("the port list text reads back as other names", names, text);
    return 0;
}
