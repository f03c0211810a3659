#include "domains/vik/stageorder.h"

#include "domains/vik/names.h"

#include <QRegularExpression>

namespace vik {

namespace {

// The first run of digits as a number; 0 when it does not fit in 32 bits.
bool firstNumber(const QString &text, int *out)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const int n = m.captured().toInt(&ok);
    *out = ok ? n : 0;
    return true;
}

} // namespace

bool stageLess(const QString &a, const QString &b)
{
    const QString none = noStage();
    const bool aNone = a == none;
    const bool bNone = b == none;
    if (aNone != bNone)
        return bNone;
    if (!aNone) {
        int na = 0;
        int nb = 0;
        if (firstNumber(a, &na) && firstNumber(b, &nb) && na != nb)
            return na < nb;
    }
    return a < b;
}

} // namespace vik
