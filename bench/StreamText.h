#pragma once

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
