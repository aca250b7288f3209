/*
 * Supplies Portuguese for the command line parser's own messages through a fixed table, looked up
 * by the exact English source text.
 */
#include "ParserTexts.h"

#include <cstring>

namespace {

struct Text {
    const char* source;
    const char* portuguese;
};

constexpr Text kTexts[] = {
    {"Displays help on commandline options.", "Mostra a ajuda nas opções da linha de comando."},
    {"Displays help including Qt specific options.",
     "Mostra a ajuda com inclusão das opções específicas do Qt."},
    {"Displays version information.", "Mostra informações sobre a versão."},
    {"Unknown option '%1'.", "Opção desconhecida '%1'."},
    {"Unknown options: %1.", "Opções desconhecidas: %1."},
    {"Missing value after '%1'.", "Faltando valor após '%1'."},
    {"Unexpected value after '%1'.", "Valor inesperado após '%1'."},
    {"[options]", "[opções]"},
    {"Usage: %1", "Uso: %1"},
    {"Options:", "Opções:"},
    {"Arguments:", "Argumentos:"},
};

} // namespace

QString ParserTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    // Other contexts get a null string, which tells Qt to go on to the next translator and finally
    // to the source text.
    if (!context || !sourceText || std::strcmp(context, "QCommandLineParser") != 0)
        return {};
    for (const Text& t : kTexts) {
        // The %1 marks must survive in each translation, because Qt fills them in afterwards.
        if (std::strcmp(t.source, sourceText) == 0)
            return QString::fromUtf8(t.portuguese);
    }
    return {};
}
