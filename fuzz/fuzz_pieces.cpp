// The piece rule every board reply goes through, against a plain reading of
// it: split at every delimiter, then drop an empty last piece; a zero byte
// ends the text. Input: first byte = delimiter length (0..4), the delimiter,
// then the text.
#include "TextTools.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Prints the bytes in hex, as they may be unprintable, then aborts, which the fuzzer records as a
// crash.
[[noreturn]] void fail(const char* what, const QByteArray& text, const QByteArray& delimiter)
{
    std::fprintf(stderr, "%s; text: %s; delimiter: %s\n", what, text.toHex(' ').constData(),
                 delimiter.toHex(' ').constData());
    std::abort();
}

// Splits first and drops an empty last piece afterwards, where Pieces never makes one, so the two
// reach the same list by different steps.
QByteArrayList referencePieces(std::string_view text, std::string_view delimiter)
{
    text = text.substr(0, text.find('\0'));
    QByteArrayList all;
    if (delimiter.empty()) {
        all.append(QByteArray(text.data(), qsizetype(text.size())));
    } else {
        for (;;) {
            const size_t at = text.find(delimiter);
            // With no delimiter left, at is npos and min takes the whole remainder.
            all.append(QByteArray(text.data(), qsizetype(std::min(at, text.size()))));
            if (at == std::string_view::npos)
                break;
            text.remove_prefix(at + delimiter.size());
        }
    }
    // Both branches append at least once, so back() has a piece even for empty text. Only one is
    // dropped: "a,," cut at "," gives "a" and "".
    if (all.back().isEmpty())
        all.removeLast();
    return all;
}

void checkTrim(const QByteArray& text)
{
    const QByteArray t = TextTools::TrimControls(text);
    const auto low = [](char c) { return static_cast<unsigned char>(c) < 33; };
    if (!t.isEmpty() && (low(t.front()) || low(t.back())))
        fail("TrimControls left a control at an end", text, {});
    // The first match is the trimmed place: a t that is not empty begins with a byte of 33 or
    // more, so it cannot match inside the leading run that was cut. An empty t matches at 0 and is
    // judged by the last loop.
    const qsizetype at = text.indexOf(t);
    if (at < 0)
        fail("TrimControls did not return a part of its text", text, {});
    for (qsizetype i = 0; i < text.size(); ++i) {
        if ((i < at || i >= at + t.size()) && !low(text[i]) && !t.isEmpty())
            fail("TrimControls removed a printable byte", text, {});
    }
    if (t.isEmpty()) {
        for (char c : text) {
            if (!low(c))
                fail("TrimControls emptied a text holding a printable byte", text, {});
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte gives 0 to 4, cut to the bytes that follow it: a size of 3 with first byte 9
    // asks for 4 and gets 2, leaving the text empty.
    const size_t delimiterLength = std::min<size_t>(data[0] % 5, size - 1);
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const QByteArray delimiter(bytes, qsizetype(delimiterLength));
    const QByteArray text(bytes + delimiterLength, qsizetype(size - 1 - delimiterLength));

    // The default zero byte rule, EndsText, is the one the reference follows.
    const QByteArrayList got = TextTools::Pieces(text, delimiter);
    const QByteArrayList want =
        referencePieces(std::string_view(text.constData(), size_t(text.size())),
                        std::string_view(delimiter.constData(), size_t(delimiter.size())));
    if (got != want)
        fail("Pieces disagrees with the reference split", text, delimiter);
    for (const QByteArray& piece : got) {
        if (!delimiter.isEmpty() && piece.contains(delimiter))
            fail("a piece still holds the delimiter", text, delimiter);
        if (piece.contains('\0'))
            fail("a piece holds a zero byte", text, delimiter);
    }
    checkTrim(text);
    return 0;
}
