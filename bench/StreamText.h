#pragma once

#include <QByteArray>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

// Lines the board's debug output might hold, with every kind of line end; the
// writer cuts the stream anywhere, so ends and UTF-8 characters get split
// between reads too.
inline constexpr char kStreamText[] = "VOX v1.3\r\n"
                                      "\xC2\xA7"
                                      "0512003000010CW=0      0\r\n"
                                      "nivel de audio: 12  ptt: 0\r\n"
                                      "debug: tempo relaxamento 1200 ms\n"
                                      "linha terminada so com CR\r"
                                      "ptt ligado, bip 3\r\n"
                                      "acentua\xC3\xA7\xC3\xA3o: \xC3\xA9 \xC3\xA3 \xC3\xA7\r\n";

// Long lines, 72 to 77 characters each, as a board's debug output or another
// device on the same adapter prints them: each wraps into three or four rows
// of the narrow log.
inline constexpr char kLongText[] =
    "debug: nivel de audio 12 limiar 30 ptt 0 tempo de relaxamento 1200 ms bip 3\r\n"
    "[   12.345678] usb 1-1.2: ch341-uart converter now attached to /dev/ttyUSB0\r\n"
    "config: /tmp/quelmaro/backup-2026-12-16/configura\xC3\xA7\xC3\xA3o-anterior.txt gravada\r\n"
    "VOX=1;CW=0;DELAY=1200;LEVEL=30;TONE=3;ID=PY2XYZ;ROGER=1;BEEP=3;TX=0;RX=1;OK\r\n"
    "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF01234567\n"
    "aten\xC3\xA7\xC3\xA3o: n\xC3\xADvel de \xC3\xA1udio acima do limiar h\xC3\xA1 "
    "mais de tr\xC3\xAAs segundos, ptt mantido\r\n";

// A stream without line ends of characters that take no room: zero-width
// spaces (U+200B) and combining acute accents (U+0301), which never fill a
// row by width.
inline constexpr char kZeroWidthText[] = "\xE2\x80\x8B\xCC\x81\xE2\x80\x8B\xE2\x80\x8B\xCC\x81"
                                         "\xCC\x81\xE2\x80\x8B\xCC\x81";

// What the bench feeds at 960 bytes a second (a 9600 baud line busy all the
// time).
enum class Stream {
    Short,     // the short lines above, a few bytes every 10 ms
    LongBytes, // the long lines, a few bytes every 10 ms
    LongLines, // the long lines, one whole line at a time (every 75 to 85 ms)
    Garbage,   // 0xAA and no line end: a board at the wrong baud rate
    ZeroWidth, // characters of no width and no line end, a few bytes every 10 ms
};

inline bool streamNamed(std::string_view name, Stream* stream)
{
    static constexpr std::pair<std::string_view, Stream> names[] = {
        {"short", Stream::Short},          {"long", Stream::LongBytes},
        {"long-lines", Stream::LongLines}, {"aa", Stream::Garbage},
        {"zero-width", Stream::ZeroWidth},
    };
    for (const auto& [n, s] : names)
        if (n == name) {
            *stream = s;
            return true;
        }
    return false;
}

// The bytes owed since the start, in the pieces the stream delivers them:
// call every 10 ms with the seconds since the start.
class StreamFeed {
public:
    explicit StreamFeed(Stream stream)
        : m_stream(stream)
        , m_garbage(64, '\xAA')
    {
        switch (stream) {
        case Stream::Short:
            m_text = {kStreamText, sizeof kStreamText - 1};
            break;
        case Stream::LongBytes:
        case Stream::LongLines:
            m_text = {kLongText, sizeof kLongText - 1};
            break;
        case Stream::Garbage:
            m_text = m_garbage;
            break;
        case Stream::ZeroWidth:
            m_text = {kZeroWidthText, sizeof kZeroWidthText - 1};
            break;
        }
    }

    QByteArray due(double seconds)
    {
        QByteArray out;
        long long owed = static_cast<long long>(seconds * 960.0) - m_sent;
        while (owed > 0) {
            size_t n = std::min<size_t>(size_t(owed), m_text.size() - m_at);
            if (m_stream == Stream::LongLines) {
                // Only whole lines: the rest waits until it is owed in full.
                const size_t end = m_text.find('\n', m_at) + 1;
                if (end - m_at > size_t(owed))
                    break;
                n = end - m_at;
            }
            out.append(m_text.data() + m_at, qsizetype(n));
            m_at = (m_at + n) % m_text.size();
            m_sent += qint64(n);
            owed -= qint64(n);
        }
        return out;
    }

private:
    Stream m_stream;
    std::string m_garbage;
    std::string_view m_text;
    size_t m_at = 0;
    long long m_sent = 0;
};
