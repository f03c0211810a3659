#include "domains/tp/organisation/deadlines.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp {
namespace srokove_detail {

struct Patterns
{
    QRegularExpression whitespace { QStringLiteral("\\s+") };
    QRegularExpression heading { QStringLiteral("(?<![\\p{L}])(?:Чл\\.|Член)\\s*(\\d+[а-я]?)\\.?"),
        QRegularExpression::UseUnicodePropertiesOption };
    QRegularExpression paragraph { QStringLiteral("\\((\\d+)\\)\\s") };
    QRegularExpression deadline {
        QStringLiteral(
            "(?:(?:в\\s+)?срок\\s+(?:до|от|не\\s+по-[а-я]+\\s+от)\\s+|до\\s+|в\\s+)?\\d+\\s*"
            "\\([^)]{2,30}\\)\\s*(?:-\\s*)?(?:календарни\\s+|работни\\s+|астрономически\\s+)?"
            "(?:дни|дена|часа|час|дневен\\s+срок|дневно)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption
    };
};

const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

// The end (exclusive) of the sentence starting at `from`: just past the first
// full stop that no digit follows; -1 when there is none. A linear scan in
// place of a pattern, which would backtrack quadratically over a long tail
// without a full stop.
qsizetype sentenceEnd(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('.'))
            continue;
        if (i + 1 < text.size() && text.at(i + 1).isDigit() && text.at(i + 1).unicode() < 128)
            continue;
        return i + 1;
    }
    return -1;
}

// "чл. N[, ал. M]" from the last article heading in `before` and the last
// paragraph mark after that heading; empty without a heading.
QString reference(const QString &before)
{
    const Patterns &p = patterns();
    QRegularExpressionMatch last;
    for (auto it = p.heading.globalMatch(before); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return {};
    QString chlen = QStringLiteral("чл. ") + last.captured(1);
    const QString tail = before.mid(last.capturedEnd());
    QRegularExpressionMatch para;
    for (auto it = p.paragraph.globalMatch(tail); it.hasNext();)
        para = it.next();
    if (para.hasMatch())
        chlen += QStringLiteral(", ал. ") + para.captured(1);
    return chlen;
}

} // namespace srokove_detail

QList<Srok> srokoveOtDogovora(const QString &contractText)
{
    using namespace srokove_detail;
    const Patterns &p = patterns();
    QString text = contractText;
    text.replace(p.whitespace, QStringLiteral(" "));
    QList<Srok> result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype end = sentenceEnd(text, pos);
        if (end < 0)
            break;
        const qsizetype start = pos;
        pos = end;
        const QString sentence = text.mid(start, end - start).trimmed();
        const QRegularExpressionMatch m = p.deadline.match(sentence);
        if (!m.hasMatch())
            continue;
        Srok s;
        s.chlen = reference(text.left(start + m.capturedStart()));
        s.srok = m.captured().trimmed();
        s.izrechenie = sentence.left(400);
        const qsizetype from = std::max<qsizetype>(0, m.capturedStart() - 140);
        s.kontekst = sentence.mid(from, std::min(sentence.size(), m.capturedEnd() + 100) - from);
        result << s;
    }
    return result;
}

} // namespace tp
