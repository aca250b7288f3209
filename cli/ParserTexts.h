#pragma once

#include <QTranslator>

// QCommandLineParser's texts in Portuguese (as Qt's own translation words
// them), for when that translation is missing.
class ParserTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};
