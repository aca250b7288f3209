#include "PixelFont.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Ascent and descent per pixel of size. Qt rounds each of them on its own
// to make the line height, so a single ratio misjudges sizes near a step.
struct Proportions {
    qreal ascent = 0;
    qreal descent = 0;
};

// A sans-serif face as most systems ship it (DejaVu Sans), used to guess
// where to take the first measurement of a family.
constexpr Proportions kTypical{0.928, 0.236};

// How far from a rounding step a prediction must lie to be trusted without
// loading the size: a measurement is exact to 1/64 px at the size it was
// taken at, and scaling it up carries that error along.
constexpr qreal kMargin = 0.05;

int predictedHeight(const Proportions& p, int pixels)
{
    return qRound(p.ascent * pixels) + qRound(p.descent * pixels);
}

bool nearStep(const Proportions& p, int pixels)
{
    const auto near = [](qreal v) { return std::abs(v - std::floor(v) - 0.5) < kMargin; };
    return near(p.ascent * pixels) || near(p.descent * pixels);
}

// The largest size that the proportions say fits.
int predictedSize(const Proportions& p, int lineHeight)
{
    int pixels = std::max(1, int(lineHeight / std::max(p.ascent + p.descent, 0.5)));
    while (pixels < lineHeight && predictedHeight(p, pixels + 1) <= lineHeight)
        ++pixels;
    while (pixels > 1 && predictedHeight(p, pixels) > lineHeight)
        --pixels;
    return pixels;
}

int heightAt(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    return QFontMetrics(font).height();
}

} // namespace

int FittingPixelSize(const QFont& font, int lineHeight)
{
    // Every size asked about loads a font, which start-up waits for. The
    // family's proportions, taken from the first size loaded, predict the
    // answer, so mostly the size chosen is the only one loaded; sizes are
    // measured only where the prediction could be wrong.
    static QHash<QString, Proportions> known;
    if (lineHeight < 2)
        return 1;
    auto found = known.constFind(font.family());
    if (found == known.constEnd()) {
        const int first = predictedSize(kTypical, lineHeight);
        QFont measured = font;
        measured.setPixelSize(first);
        const QFontMetricsF metrics(measured);
        found = known.insert(font.family(), {metrics.ascent() / first, metrics.descent() / first});
    }
    int pixels = predictedSize(*found, lineHeight);
    if (pixels < lineHeight && nearStep(*found, pixels + 1)
        && heightAt(font, pixels + 1) <= lineHeight)
        ++pixels;
    while (pixels > 1 && heightAt(font, pixels) > lineHeight)
        --pixels;
    return pixels;
}
