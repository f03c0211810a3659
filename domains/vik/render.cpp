#include "domains/vik/text.h"

#include "domains/vik/textwords.h"

namespace vik {

QString initialText()
{
    const TextWords &w = textWords();
    return w.title + QStringLiteral("\n\n") + w.emptyBody + QLatin1Char('\n');
}

QString render(const Book &)
{
    return initialText();
}

QString tableHead(const QStringList &)
{
    return {};
}

QString tableRow(const QStringList &)
{
    return {};
}

QString segmentDepthText(const Span &)
{
    return {};
}

} // namespace vik
