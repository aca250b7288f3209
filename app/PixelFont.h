// Fonts sized by the height of a line of text, as the window's design gives them.
#pragma once

#include <QFont>

// The largest pixel size of `font` whose line height (QFontMetrics::height)
// fits `lineHeight`; 1 when none does.
int FittingPixelSize(const QFont& font, int lineHeight);
