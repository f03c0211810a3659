/*
 * Finds citations of standards, ordinances and EU acts and gives each a normalised key.
 * normCitations() runs one pattern per form over the whole text, citationKey() builds the key from
 * the captured groups, and a final sort restores text order. The groups of a pattern and the
 * branch of its form in citationKey() must therefore be changed together.
 */
#include "domains/tp/normcitations.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace normcitationsimpl {

QRegularExpression citationPattern(const char *pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

enum class Form { Bds, En, Naredba, EuAct };

struct CitationPattern
{
    Form form;
    QRegularExpression re;
};

const QList<CitationPattern> &citationPatterns()
{
    // The patterns run independently, so the En one refuses an "EN" preceded by "БДС" or "BDS";
    // otherwise "БДС EN 206" would be listed twice.
    static const QList<CitationPattern> patterns {
        { Form::Bds,
            citationPattern("(?<!\\p{L})(?:БДС|BDS)\\s*(?:(?:EN|ЕN|ЕН)\\s*)?(?:ISO\\s*)?"
                            "(?:/\\s*IEC\\s*)?(\\d{2,6}(?:-\\d+)*)") },
        { Form::En,
            citationPattern("(?<!\\p{L}|БДС\\s|БДС|BDS\\s|BDS)(?<!\\p{L})EN\\s+(?:ISO\\s+)?"
                            "(\\d{3,6}(?:-\\d+)*)") },
        { Form::Naredba,
            citationPattern("Наредба\\s*(?:№|N|No\\.?)\\s*([А-ЯA-Z]{1,3}-?(?:\\d+-?)+\\d*|\\d+)"
                            "(?:\\s*/\\s*(\\d{4})|\\s+от\\s+\\d{1,2}\\.\\d{1,2}\\.(\\d{4}))?") },
        { Form::EuAct,
            citationPattern("(Регламент|Директива)\\w*\\s*(?:\\((?:ЕС|ЕО|ЕИО|EU|EC)\\)\\s*)?"
                            "(?:(?:на\\s+\\S+\\s+){0,4})?(?:№\\s*)?(\\d{2,4}/\\d{1,4})") },
    };
    return patterns;
}

QString citationKey(Form form, const QRegularExpressionMatch &m)
{
    switch (form) {
    case Form::Bds:
    case Form::En:
        return QStringLiteral("std:") + m.captured(1);
    case Form::Naredba: {
        QString key = QStringLiteral("nar:") + m.captured(1).toUpper().remove(QLatin1Char(' '));
        // The year stands either after a slash (group 2) or at the end of a full date (group 3),
        // and both spellings give the same key. Without a year the key holds the number alone.
        const QString year = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
        if (!year.isEmpty())
            key += QLatin1Char('/') + year;
        return key;
    }
    case Form::EuAct:
        break;
    }
    const bool directive = m.captured(1).startsWith(QString::fromUtf8("Д"), Qt::CaseInsensitive);
    return (directive ? QStringLiteral("dir:") : QStringLiteral("reg:")) + m.captured(2);
}

} // namespace normcitationsimpl

QList<NormCitation> normCitations(const QString &text)
{
    using namespace normcitationsimpl;
    QList<NormCitation> out;
    for (const CitationPattern &p : citationPatterns()) {
        auto it = p.re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // The position refers to the text as passed in, while the stored citation has its
            // blanks simplified and may be shorter than the matched stretch.
            out.append(
                { m.captured(0).simplified(), citationKey(p.form, m), int(m.capturedStart(0)) });
        }
    }
    // Matches were gathered form by form, so they are not yet in text order.
    std::stable_sort(out.begin(), out.end(),
        [](const NormCitation &a, const NormCitation &b) { return a.pos < b.pos; });
    return out;
}

} // namespace tp
