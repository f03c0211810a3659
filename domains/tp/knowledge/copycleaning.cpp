/*
 * Cleans Markdown text line by line: blank lines, comments, table rows, includes, fences and
 * pictures pass through, and the rest loses hand numbers and measure labels at its start. What
 * remains is tested by samoGlavni, and only a text that counts as typed in capitals goes to
 * izrechenieOtGlavni, which rebuilds it word by word. Labels must go before that test, because the
 * letters of "МЯРКА" would otherwise count towards it. Patterns and the abbreviation set are built
 * on first use, and no other state outlives a call.
 */
#include "domains/tp/knowledge/copycleaning.h"

#include "domains/tp/knowledge/designations.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace tp {

namespace chistikopiranimpl {

const QRegularExpression::PatternOptions kUnicode = QRegularExpression::UseUnicodePropertiesOption;

// Looked up with the upper-case form of a word. The joined literal pieces are split at single
// spaces, so each piece but the last has to end in a space, or two abbreviations fuse into one
// entry.
const QSet<QString> &abbreviations()
{
    static const QSet<QString> set = [] {
        const QStringList words = QStringLiteral(
            "КСС КС ТС ЗУТ ЗБУТ ЗЗБУТ ЗОП ППЗОП БДС ЕН ПБЗ ПУСО ВОД ВОБД ЛКГ СМР ДНСК РДНСК АПИ ЕС "
            "ПИПСМР ДЕП ДВ ОВК РЗИ РИОСВ ГДПБЗН РДПБЗН ПБЗН МРРБ ЕИК ДДС ЛПС ОСП ПТП ЗУО ЗООС ЗКН "
            "НН СН ВН ТП ИП РП КК БЗ ТР УО ЕО ЕСО ПУДООС ЕТ ООД ЕООД АД ДЗЗД НИМХ БАБХ МВР КАТ ОДМВР "
            "РУ ЧЕЗ ЕРМ ЕВН ВЕЦ ФЕЦ ПСОВ ПСПВ НТП НТС")
                                      .split(QLatin1Char(' '));
        return QSet<QString>(words.cbegin(), words.cend());
    }();
    return set;
}

const QRegularExpression &wordPattern()
{
    static const QRegularExpression re(QStringLiteral("\\p{L}+"), kUnicode);
    return re;
}

bool isPlaceWord(const QString &word)
{
    static const QRegularExpression re(
        QStringLiteral("^(?:община|град|гр|село|с|ул|бул|област|река|р|кв|ж|м)$"),
        QRegularExpression::CaseInsensitiveOption | kUnicode);
    return re.match(word).hasMatch();
}

bool hasSentenceEnd(const QString &gap)
{
    static const QRegularExpression re(QStringLiteral("[.!?]\\s"));
    return re.match(gap).hasMatch();
}

bool hasAscii(const QString &word)
{
    for (const QChar c : word) {
        if (c.unicode() < 0x80)
            return true;
    }
    return false;
}

// Spans of markers and designations: the writer's later steps know them only
// in capitals, so sentence case leaves their words alone.
QList<QPair<qsizetype, qsizetype>> keptSpans(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("⟦[^⟧]*⟧"));
    QList<QPair<qsizetype, qsizetype>> spans;
    for (const QRegularExpression *re : {&marker, &oboznachenieShablon()}) {
        auto it = re->globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            spans.append({m.capturedStart(), m.capturedEnd()});
        }
    }
    return spans;
}

bool inSpans(const QList<QPair<qsizetype, qsizetype>> &spans, qsizetype at)
{
    for (const auto &s : spans) {
        if (at >= s.first && at < s.second)
            return true;
    }
    return false;
}

struct WordPlace
{
    bool first = false;
    bool afterPlace = false;
    bool afterSentenceEnd = false;
};

// Decides in order: "ВиК" whatever the case typed, then words left as they are (with an ASCII
// letter, a known abbreviation, or not wholly upper case), then lower case with a possible
// capital. The word must not be empty, since its first letter is accessed; wordPattern guarantees
// that.
QString convertWord(const QString &word, const WordPlace &place)
{
    const QString upper = word.toUpper();
    if (upper == QStringLiteral("ВИК"))
        return QStringLiteral("ВиК");
    if (hasAscii(word) || abbreviations().contains(upper) || word != upper)
        return word;
    QString out = word.toLower();
    // After a place word the next word is taken as a name and gets a capital, except a single
    // letter inside a sentence: "ОБЩИНА И КМЕТ" becomes "Община и кмет", while "УЛ. ШИПКА" becomes
    // "Ул. Шипка".
    const bool capital = place.afterPlace
                             ? !(word.size() == 1 && !place.first && !place.afterSentenceEnd)
                             : (place.first || place.afterSentenceEnd);
    if (capital)
        out[0] = out.at(0).toUpper();
    return out;
}

// Removes a hand number and a measure label at the start of a body.
QString stripLabels(const QString &body)
{
    // Needs at least two number parts and a capital letter after them, so "1.2. Обхват" loses its
    // number but "1. Обхват" and "2.5 м" keep theirs. The bullet and the opening "**" are captured
    // and put back.
    static const QRegularExpression handNumber(
        QStringLiteral("^(\\s*(?:[-*+•]\\s+)?(?:\\*\\*)?)\\d+(?:\\.\\d+)+\\.?\\s+(?=\\p{Lu})"), kUnicode);
    static const QRegularExpression measure(
        QStringLiteral("^(\\s*(?:[-*+•]\\s+)?(?:\\*\\*)?)(?:Мярка|МЯРКА)\\s*(?:№\\s*)?\\d+(?:\\.\\d+)*"
                       "\\s*[.:–—-]?\\s*(?=\\p{L})"),
        kUnicode);
    QString out = body;
    // The number goes first because both patterns are anchored at the start: "1.2. Мярка 3:
    // Обхват" turns into "Мярка 3: Обхват" and only then into "Обхват".
    out.replace(handNumber, QStringLiteral("\\1"));
    out.replace(measure, QStringLiteral("\\1"));
    return out;
}

bool untouchedLine(const QString &line, const QString &trimmed)
{
    static const QRegularExpression picture(QStringLiteral("^\\s*!\\["));
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('|'))
           || trimmed.startsWith(QStringLiteral("{{")) || trimmed.startsWith(QStringLiteral(":::"))
           || picture.match(line).hasMatch();
}

QString cleanLine(const QString &line)
{
    // The hash marks are split off first, so the start-anchored label patterns see the heading's
    // own text: "## 1.2. ОРГАНИЗАЦИЯ НА СТРОИТЕЛСТВОТО" ends as "## Организация на
    // строителството".
    static const QRegularExpression heading(QStringLiteral("^(#{1,6}\\s+)(.*)$"));
    const QRegularExpressionMatch m = heading.match(line);
    const QString prefix = m.hasMatch() ? m.captured(1) : QString();
    QString body = stripLabels(m.hasMatch() ? m.captured(2) : line);
    if (samoGlavni(body))
        body = izrechenieOtGlavni(body);
    return prefix + body;
}

} // namespace chistikopiranimpl

QString chistiKopiran(const QString &tekst, int *broi)
{
    QStringList lines = tekst.split(QLatin1Char('\n'));
    bool inComment = false;
    int count = 0;
    for (QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (inComment) {
            // The line that closes a comment is skipped as a whole, including text after "-->".
            inComment = !trimmed.contains(QStringLiteral("-->"));
            continue;
        }
        if (trimmed.startsWith(QStringLiteral("<!--"))) {
            inComment = !trimmed.contains(QStringLiteral("-->"));
            continue;
        }
        if (chistikopiranimpl::untouchedLine(line, trimmed))
            continue;
        const QString cleaned = chistikopiranimpl::cleanLine(line);
        if (cleaned != line) {
            line = cleaned;
            ++count;
        }
    }
    if (broi)
        *broi = count;
    return lines.join(QLatin1Char('\n'));
}

bool samoGlavni(const QString &tekst)
{
    static const QRegularExpression marker(QStringLiteral("⟦[^⟧]*⟧"));
    const QString copy = QString(tekst).remove(marker);
    qsizetype letters = 0;
    qsizetype upper = 0;
    int longWords = 0;
    auto it = chistikopiranimpl::wordPattern().globalMatch(copy);
    while (it.hasNext()) {
        const QString word = it.next().captured();
        letters += word.size();
        for (const QChar c : word) {
            if (c.category() == QChar::Letter_Uppercase)
                ++upper;
        }
        if (word.size() >= 4)
            ++longWords;
    }
    // Integer arithmetic for the 85 % share: with 20 letters, 17 capitals pass (1700 ≥ 1700) and
    // 16 do not. The minimum of 12 letters also keeps a text without letters from passing as 0 ≥
    // 0.
    return letters >= 12 && longWords >= 2 && upper * 100 >= letters * 85;
}

QString izrechenieOtGlavni(const QString &tekst)
{
    const auto kept = chistikopiranimpl::keptSpans(tekst);
    QString out;
    // End of the last word copied; what lies between it and the next word is copied unchanged, and
    // so is the tail after the final word.
    qsizetype done = 0;
    QString previous;
    bool first = true;
    auto it = chistikopiranimpl::wordPattern().globalMatch(tekst);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString gap = tekst.mid(done, m.capturedStart() - done);
        const QString word = m.captured();
        out += gap;
        chistikopiranimpl::WordPlace place;
        place.first = first;
        place.afterPlace = !first && chistikopiranimpl::isPlaceWord(previous);
        place.afterSentenceEnd = chistikopiranimpl::hasSentenceEnd(gap);
        out += chistikopiranimpl::inSpans(kept, m.capturedStart())
                   ? word
                   : chistikopiranimpl::convertWord(word, place);
        previous = word;
        first = false;
        done = m.capturedEnd();
    }
    return out + tekst.mid(done);
}

} // namespace tp
