// Steel labels on any text: each line resolved against the built-in
// catalogue with its canonical form and numbers, and the words of the text
// laid out as a drawing page's words for the label search.
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/labeltext.h"
#include "domains/kol/steel/resolve.h"
#include "domains/kol/steellabels.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    const kol::steel::Catalog &catalog = kol::steel::Catalog::builtIn();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<kol::Word> words;
    for (int l = 0; l < lines.size() && l < 64; ++l) {
        const QString &line = lines.at(l);
        (void)kol::steel::resolve(line, catalog);
        (void)kol::steel::numbers(kol::steel::normalize(line));
        (void)kol::steel::compact(line);
        if (l > 0)
            (void)kol::steel::naturalCompare(lines.at(l - 1), line);
        const QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int w = 0; w < pieces.size() && words.size() < 256; ++w)
            words.append(kol::Word{pieces.at(w), QRectF(40.0 * w, 12.0 * l, 36, 10), 0, 10});
    }
    (void)kol::findSteelLabels(words, QRectF());
    return 0;
}
