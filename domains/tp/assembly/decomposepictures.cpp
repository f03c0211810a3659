// Check marks on facts of the old object, safe markup lines, pictures, the
// old object's names and the composition report.
#include "domains/tp/chapters/oldfacts.h"
#include "domains/tp/assembly/decomposestate.h"

#include "formats/zipreader.h"

#include <QImage>
#include <QSet>
#include <QRegularExpression>

#include <bit>

namespace tp::razlozhi {

// Adds the check mark at most once per call, so a text holding several facts raises checkCount by
// one. With ownProposal set, the text comes back unchanged and uncounted. Table code escapes the
// text before calling this, because the mark would otherwise hide the line start that
// escapeLineStart looks at.
QString flagFacts(DecomposeState &s, const QString &text)
{
    // Three kinds of fact match: a number with a unit ("120 м²"), a word with a number ("ден 5"),
    // and a dotted date ("12.03.2024"). The Unicode option lets \b treat Cyrillic letters as word
    // characters, so "5 м" matches while "5 мрежи" does not.
    static const QRegularExpression fact(
        QStringLiteral("\\d[\\d\\s.,]*\\s*(?:м²|м2|м³|м3|кв\\.\\s*м|куб\\.\\s*м|л\\.\\s*м|м\\b|мм\\b|см\\b|"
                       "км\\b|бр\\.?|броя|дни|дена|ден\\b|календарни|часа|ч\\.|кг|т\\b|%|€|евро|лв\\.?|"
                       "лева|kW|kWh|W/mK|етаж|апартамент|секци)|\\b(?:ден|дни|дейност|позиция|поз\\.)"
                       "\\s*№?\\s*\\d+|\\b\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}\\b|\\bдни\\s+\\d+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (s.ownProposal || !fact.match(text).hasMatch())
        return text;
    ++s.checkCount;
    return kCheck + text;
}

// Uses zero-width spaces to keep plain text from being read as chapter markup. "{{" and "![" are
// broken up anywhere in the text, but the other signs are guarded only at its very start, since
// the pattern has no multiline option. Text of several lines therefore has to be escaped piece by
// piece, as blockText does.
QString escapeLineStart(const QString &text)
{
    static const QRegularExpression start(QStringLiteral("^(#|:::|\\{\\{|!\\[|\\||<!--|-{3,}$|\\*{3,}$|_{3,}$)"));
    QString out = text;
    out.replace(QStringLiteral("{{"), QStringLiteral("{\u200B{"));
    out.replace(QStringLiteral("!["), QStringLiteral("!\u200B["));
    if (start.match(out).hasMatch())
        out.prepend(QChar(0x200B));
    return out;
}

// The package entry of a relationship target of the main document.
QString entryOfTarget(const QString &target)
{
    // A leading slash means the target counts from the package root; any other target is relative
    // to word/. So "../media/a.png" becomes "media/a.png", and "media/a.png" becomes
    // "word/media/a.png".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts;
    for (const QString &seg : (QStringLiteral("word/") + target).split(QLatin1Char('/'))) {
        if (seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            // A ".." with nothing left to remove is dropped, so the path cannot climb above the
            // package root.
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(seg);
    }
    return parts.join(QLatin1Char('/'));
}

// The lower-case suffix with its dot; ".png" when missing or not a plain
// short suffix, so that no picture name can carry a path or odd characters.
QString pictureExtension(const QString &entry)
{
    static const QRegularExpression plain(QStringLiteral("^\\.[a-z0-9]{1,5}$"));
    // Only the part after the last slash is searched, so a dot in a folder name is not mistaken
    // for a suffix. "word/media/image1.JPEG" gives ".jpeg".
    const QString name = entry.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
    return plain.match(ext).hasMatch() ? ext : QStringLiteral(".png");
}

// Finds the stored picture whose hash differs from this one in the fewest bits. The result is
// empty when there are no hashes, the bytes do not decode as an image, or nothing is close enough.
QString baseMatch(const DecomposeState &s, const QByteArray &bytes)
{
    if (s.baseHashes.isEmpty())
        return {};
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    const quint64 h = dHash(image);
    // Two 64-bit hashes differ in at most 64 bits, so 65 lets the first entry win. The strict
    // comparison below keeps the earlier entry on a tie.
    int best = 65;
    QString path;
    for (const BaseImageHash &b : s.baseHashes) {
        const int d = std::popcount(h ^ b.hash);
        if (d < best) {
            best = d;
            path = b.path;
        }
    }
    // Up to 6 differing bits count as the same picture; 7 or more return no path.
    return best < 7 ? path : QString();
}

void emitImage(DecomposeState &s, const QString &relId, const QString &caption)
{
    const auto target = s.rels.constFind(relId);
    if (target == s.rels.cend())
        return;
    const QString entry = entryOfTarget(target.value());
    // The part is read and checked before a number is taken, so a picture that is skipped leaves
    // no gap in the numbering.
    const ZipPart part = s.zip->read(entry);
    if (!part.found || part.data.isEmpty() || part.cut)
        return;
    const int n = ++s.imageCount;
    // Picture 7 from "word/media/a.jpeg" becomes "s007.jpeg". The same name goes into s.images and
    // into the markup link, so the two must stay in step.
    const QString file = QStringLiteral("s%1").arg(n, 3, 10, QLatin1Char('0')) + pictureExtension(entry);
    s.images.append({file, part.data});
    const QString match = baseMatch(s, part.data);
    QString text = caption;
    // A "--" could end the comment below too early, so both the caption and the matched path have
    // it replaced. The cut to 160 characters applies to the caption alone.
    text.replace(QStringLiteral("--"), QStringLiteral("–"));
    text = text.left(160);
    if (!match.isEmpty())
        text += QStringLiteral(" | в базата: ") + QString(match).replace(QStringLiteral("--"), QStringLiteral("–"));
    // Lines go straight into the chapter instead of through chapterAppend, so a picture raises the
    // image count here but adds nothing to the chapter's length.
    RawChapter &c = currentChapter(s);
    c.lines.append(QStringLiteral("<!-- снимка ") + QString::number(n) + QStringLiteral(": ") + text
                   + QStringLiteral(" -->"));
    if (s.ownProposal)
        c.lines.append(QStringLiteral("![Илюстрация ") + QString::number(n) + QStringLiteral("](")
                       + s.imageFolder + QLatin1Char('/') + file + QLatin1Char(')'));
    else
        c.lines.append(QStringLiteral("![⟦НАДПИС⟧](") + s.imageFolder + QLatin1Char('/') + file
                       + QLatin1Char(')'));
    c.lines.append(QString());
    ++c.images;
}

// Keeps names in order of first appearance. Duplicates are compared by case-folded key, and the
// first spelling met is the one kept.
struct NameCollector
{
    QSet<QString> seen;
    QList<QString> names;

    void add(const QString &candidate)
    {
        // Drops a candidate only when it is nothing more than the city name; a longer text that
        // merely begins with it is kept.
        static const QRegularExpression capital(QStringLiteral("^(?:гр|с)\\.\\s*(?:София|Пловдив)$"));
        if (capital.match(candidate).hasMatch())
            return;
        const QString key = candidate.toCaseFolded();
        if (seen.contains(key))
            return;
        seen.insert(key);
        names.append(candidate);
    }

    void addFree(const QString &text)
    {
        for (const QRegularExpression &re : oldObjectPatterns()) {
            QRegularExpressionMatchIterator it = re.globalMatch(text);
            // Whitespace inside a match is collapsed first, so the same name broken across lines
            // yields the same key.
            while (it.hasNext())
                add(it.next().captured(0).simplified());
        }
    }
};

// Draws on two sources: pattern matches in every paragraph and cell, and the value cell of rows
// whose first cell begins with a label such as "обект".
QList<QString> oldObjectNames(const QStringList &paragraphs, const QList<Grid> &tables)
{
    static const QRegularExpression label(
        QStringLiteral("^\\s*(обект|възложител|строител|участник|изпълнител)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    NameCollector names;
    for (const QString &text : paragraphs)
        names.addFree(text);
    for (const Grid &grid : tables) {
        for (const QStringList &row : grid) {
            for (const QString &cell : row)
                names.addFree(cell);
            if (row.size() < 2 || !label.match(row.first()).hasMatch())
                continue;
            // The last cell is used because tableCells repeats a spanned cell, so the second one
            // may still be the label. For "Обект | Детска градина" the name is "Детска градина".
            // Values outside 4 to 159 characters are ignored.
            const QString value = row.last().trimmed();
            if (value.size() >= 4 && value.size() <= 159)
                names.add(value);
        }
    }
    return names.names;
}

QString groupedNumber(qint64 value)
{
    // The sign is left out while grouping; otherwise -123 would become "- 123". Inserting from the
    // right keeps the remaining positions valid: 1234567 turns into "1234 567", then "1 234 567".
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(' '));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

void reportOutline(QStringList &out, const QList<ReportEntry> &chapters)
{
    for (const ReportEntry &c : chapters) {
        out << QStringLiteral("**tp/osnova-") + twoDigits(c.number) + QStringLiteral("** – ") + c.title.left(100);
        // Level 1 gets no indent and each deeper level two more spaces, so level 3 starts after
        // four.
        for (const OutlineEntry &o : c.outline)
            out << QString(2 * o.level - 2, QLatin1Char(' ')) + QStringLiteral("- ") + o.text.left(110);
        out << QString();
    }
}

// The totals come from the state's running counters, so call this only after all chapters have
// been converted.
QString compositionReport(const QString &source, const QList<ReportEntry> &chapters,
                          const DecomposeState &s, int skippedTextBoxes, const QList<QString> &names)
{
    QStringList out;
    out << QStringLiteral("# Композиция на „") + source + QStringLiteral("“") << QString();
    out << QStringLiteral("Глави: %1 · снимки: %2 · абзаци с ⟦ПРОВЕРИ⟧: %3 · таблици от стария график "
                          "(за генериране от новия): %4")
               .arg(chapters.size())
               .arg(s.imageCount)
               .arg(s.checkCount)
               .arg(s.scheduleCount)
        << QString();
    out << QStringLiteral("| Документ | Глава | зн. | сн. | табл. |") << QStringLiteral("|---|---|---|---|---|");
    for (const ReportEntry &c : chapters) {
        out << QStringLiteral("| tp/osnova-") + twoDigits(c.number) + QStringLiteral(" | ") + c.title.left(80)
                   + QStringLiteral(" | ") + groupedNumber(c.length) + QStringLiteral(" | ")
                   + QString::number(c.images) + QStringLiteral(" | ") + QString::number(c.tables)
                   + QStringLiteral(" |");
    }
    out << QString() << QStringLiteral("## Заглавията по ред (композицията)") << QString();
    reportOutline(out, chapters);
    if (skippedTextBoxes > 0)
        out << QStringLiteral("Текстови полета: %1 (текстът им не се пренася — както в умението; снимките в "
                              "тях — да).")
                   .arg(skippedTextBoxes);
    out << QString() << QStringLiteral("## Имената на стария обект") << QString();
    out << (names.isEmpty() ? QStringLiteral("— не са открити") : QStringList(names).join(QStringLiteral("; ")));
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tp::razlozhi
