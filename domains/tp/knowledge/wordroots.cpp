/*
 * Reduces text to short word roots for comparison and splits a requirements text into titled
 * entries. koreni() folds the case, scans letter runs, drops short and stop words and cuts the
 * rest; rootSet() removes the repeats. parseIziskvania() is independent of the roots and goes line
 * by line, adding each sub-point or term to the latest title.
 */
#include "domains/tp/knowledge/wordroots.h"

#include <QRegularExpression>
#include <QStringList>

namespace tp::varianti {

namespace koreniimpl {

// Compared with the whole word before it is cut, so each inflected form needs its own entry:
// "обекта" is dropped, while "обектът" passes and becomes "обект".
const QSet<QString> &stopWords()
{
    static const QSet<QString> words = [] {
        const char *const list[] = {
            "като", "които", "която", "който", "което", "както", "също", "така", "това",
            "тези", "този", "тази", "техн", "между", "след", "преди", "върху", "всички",
            "всяка", "всеки", "всяко", "ще", "със", "при", "чрез", "може", "могат", "трябва",
            "следва", "необходимо", "участника", "участникът", "възложителя", "предложение",
            "предложени", "описани", "описание", "посочени", "включва", "съдържа", "кратко",
            "изискване", "изисквания", "техническото", "оферта", "поръчката", "обществената",
            "изпълнение", "изпълнението", "изпълнителя", "строителството", "обекта", "дейности",
            "дейностите", "свързани", "съответно", "други"};
        QSet<QString> set;
        for (const char *w : list)
            set.insert(QString::fromUtf8(w));
        return set;
    }();
    return words;
}

bool isWordChar(QChar c)
{
    // Only lowercase letters count, so the caller must fold the case first. Digits, hyphens and
    // other signs end a word: "бетон25" gives "бетон".
    const char16_t u = c.unicode();
    return (u >= 0x0430 && u <= 0x044F) || (u >= u'a' && u <= u'z');
}

} // namespace koreniimpl

QList<QString> koreni(const QString &text)
{
    using namespace koreniimpl;
    const QString folded = text.toCaseFolded();
    const QSet<QString> &stop = stopWords();
    QList<QString> roots;
    const qsizetype n = folded.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isWordChar(folded.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && isWordChar(folded.at(end)))
            ++end;
        const qsizetype len = end - i;
        if (len >= 4) {
            const QString word = folded.mid(i, len);
            if (!stop.contains(word))
                roots.append(len <= 5 ? word : word.left(5));
        }
        // Continues behind the whole run, also when the word was dropped, so no tail of it is read
        // as a new word.
        i = end;
    }
    return roots;
}

QSet<QString> rootSet(const QString &text)
{
    const QList<QString> roots = koreni(text);
    return QSet<QString>(roots.cbegin(), roots.cend());
}

QList<Iziskvane> parseIziskvania(const QString &text)
{
    static const QRegularExpression attributeLine(
        QStringLiteral("^\\s*(атрибути|рискове|аспекти)\\s*:\\s*(.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    QList<Iziskvane> list;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("# "))) {
            list.append(Iziskvane{line.mid(2).trimmed(), {}, {}});
        } else if (list.isEmpty()) {
            // Lines before the first "# " title are skipped; this also keeps list.last() below
            // from being called on an empty list.
            continue;
        } else if (line.startsWith(QLatin1String("## "))) {
            list.last().subPoints.append(line.mid(3).trimmed());
        } else if (const QRegularExpressionMatch m = attributeLine.match(line); m.hasMatch()) {
            // The three kinds of line share one list, and blank pieces are dropped: "Рискове:
            // забава; ; дъжд" adds two terms.
            for (const QString &piece : m.captured(2).split(QLatin1Char(';'))) {
                if (!piece.trimmed().isEmpty())
                    list.last().attributes.append(piece.trimmed());
            }
        }
    }
    return list;
}

} // namespace tp::varianti
