// The assignment's points: splitting a text, merging a new reading into the
// plan, id lists, references that lead nowhere, quotes and their numbers.
#include "domains/ing/points.h"

#include "domains/ing/arrange.h"
#include "domains/kol/markdown.h"
#include "domains/kol/num.h"
#include "orders/orderstore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace ing {

namespace {

// The patterns of the splitting, compiled once. \d, \s and \S keep their
// ASCII sense; only the page line ignores letter case.
const QRegularExpression &pageLine()
{
    // Anchored at both ends, so only a line that is nothing but a page mark matches: "--- стр. 3
    // ---", "стр. 3 от 12", "3/12" or a bare "12".
    static const QRegularExpression re(
        QStringLiteral("^(---\\s*стр\\.\\s*\\d+\\s*---|стр\\.?\\s*\\d+(\\s*(от|/)\\s*\\d+)?|\\d+(\\s*(от|/)\\s*\\d+)?)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &bulletPattern()
{
    // The blank after the sign is required: "- бетон" is a bullet, "-5 градуса" is not.
    static const QRegularExpression re(QStringLiteral("^(•|[-–—*·▪◦o]|[\\x{F000}-\\x{F0FF}])\\s+"));
    return re;
}

const QRegularExpression &letteredPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\(?(\\p{Ll}{1,2})\\)\\s+"));
    return re;
}

const QRegularExpression &itemNumberPattern()
{
    // Group 1 takes a dotted number, whose closing dot is optional; group 2 takes a plain or Roman
    // number, which must be followed by a dot or bracket. So "5 броя" is not an item, while "5.
    // Бетон" is.
    static const QRegularExpression re(QStringLiteral("^(?:(\\d+(?:\\.\\d+)+)\\.?|(\\d+|[IVXLCDM]+)[.)])\\s"));
    return re;
}

const QRegularExpression &numberedHeading()
{
    static const QRegularExpression re(QStringLiteral("^\\d+(\\.\\d+)*\\.?\\s+\\p{Lu}"));
    return re;
}

const QRegularExpression &romanHeading()
{
    static const QRegularExpression re(QStringLiteral("^[IVXLCDM]+\\.\\s+\\S"));
    return re;
}

const QRegularExpression &headingNumberPattern()
{
    // Covers the heading that itemNumber() leaves without a number, a plain number with no dot: "3
    // Обхват" gives 3.
    static const QRegularExpression re(QStringLiteral("^(\\d+(?:\\.\\d+)*)\\s+\\p{Lu}"));
    return re;
}

const QRegularExpression &continuation()
{
    // A lower-case letter after the first word suggests a wrapped sentence whose new line happens
    // to begin with a number, as in "4.2 от заданието".
    static const QRegularExpression re(QStringLiteral("^\\S+\\s+\\p{Ll}"));
    return re;
}

const QRegularExpression &referencePattern()
{
    // The lookahead refuses digits as well as letters; otherwise "раздел 12а" would backtrack and
    // be read as a reference to раздел 1.
    static const QRegularExpression re(
        QStringLiteral("(раздел|глава|част|приложение)\\s+(№\\s*)?([IVXLCDM]+|\\d+(?:\\.\\d+)*)(?![\\p{L}\\d])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// "3.2.1 …" → 3.2.1, "3.2. …" → 3.2, "4) …" → 4, "IV. …" → IV; empty for
// a line that does not begin with an item number and a blank.
QString itemNumber(const QString &s)
{
    const QRegularExpressionMatch m = itemNumberPattern().match(s);
    if (!m.hasMatch())
        return QString();
    const QString dotted = m.captured(1);
    return dotted.isEmpty() ? m.captured(2) : dotted;
}

bool endsSentence(const QString &s)
{
    if (s.isEmpty())
        return false;
    // A colon and a semicolon count as ends too, so in a PDF the capitalised line after "включва:"
    // is not glued to the introduction.
    const QChar c = s.back();
    return c == u'.' || c == u';' || c == u':' || c == u'!' || c == u'?';
}

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c.unicode() >= 0x80 && c.isLetter());
}

int letterCount(const QString &s)
{
    return int(std::count_if(s.cbegin(), s.cend(), isLetter));
}

bool startsLower(const QString &s)
{
    if (s.isEmpty())
        return false;
    const QChar c = s.front();
    return (c >= u'a' && c <= u'z') || (c.unicode() >= 0x80 && c.isLower());
}

QString joinPlace(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : QStringLiteral("%1, %2").arg(a, b);
}

QString quoted(const QString &text)
{
    return QStringLiteral("„%1“").arg(elide(text, 40));
}

// The text lower-cased with every white-space character removed: texts that
// differ only in letter case or line breaks compare equal.
QString textKey(const QString &text)
{
    QString key;
    key.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            key += c.toLower();
    return key;
}

// The state of one text being split into points.
class Splitter
{
public:
    Splitter(bool pdf, const QString &file) : m_pdf(pdf), m_file(file) {}

    // Runs in two passes for a PDF: a running head can be recognised only once the lines of the
    // whole text are counted. Then take() sees the lines in order, and the last emitBuffer()
    // flushes the paragraph still open at the end. The counters and points are not reset here, so
    // a Splitter serves one text.
    QList<Point> split(const QString &text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        if (m_pdf)
            for (const QString &line : lines)
                ++m_lineCounts[line.simplified()];
        for (const QString &line : lines)
            take(line.simplified());
        emitBuffer();
        return m_points;
    }

private:
    enum class Kind { Paragraph, Bullet, Lettered, Numbered, Heading };

    // Decides the fate of one simplified line: dropped, made a heading, joined to the buffer or
    // started as a new point. The order of the tests matters, since page marks and running heads
    // must go before they can pass for headings or text.
    void take(QString s)
    {
        if (s.isEmpty()) {
            // In a PDF a blank line inside an unfinished sentence is a page
            // or column break, not the end of the paragraph.
            if (!m_pdf || endsSentence(m_buffer))
                emitBuffer();
            return;
        }
        // Leaves the buffer alone, so a sentence that runs across a page break is continued by the
        // next line.
        if (pageLine().match(s).hasMatch())
            return;
        // From the third occurrence on a line of up to 99 characters counts as a running head, and
        // then every occurrence is dropped, the first included, because the counts are complete
        // beforehand.
        if (m_pdf && s.size() <= 99 && m_lineCounts.value(s) > 2)
            return; // a running head or foot
        // The sign is replaced by an ordinary bullet with a blank, because bulletPattern() needs
        // the blank and the symbol font may have none after its sign.
        if (s.front().unicode() >= 0xF000 && s.front().unicode() <= 0xF0FF)
            s = QStringLiteral("• ") + s.mid(1).trimmed(); // a bullet of a symbol font
        // A marked heading skips the length and punctuation tests below; "## Обхват" becomes
        // "Обхват", and a line without a blank is kept whole.
        if (s.startsWith(QLatin1Char('#'))) {
            const qsizetype blank = s.indexOf(QLatin1Char(' '));
            if (blank >= 0)
                s = s.mid(blank + 1).trimmed();
            return heading(s);
        }
        const bool bullet = bulletPattern().match(s).hasMatch();
        if (s.size() <= 120 && !s.contains(QLatin1String(" | ")) && !bullet) {
            const bool numbered = numberedHeading().match(s).hasMatch() || romanHeading().match(s).hasMatch();
            // Closing punctuation separates items from headings: "2.1 Проектиране" is a heading,
            // "2.1 Проектиране." goes on as a numbered item.
            if (numbered && !endsSentence(s) && !s.endsWith(QLatin1Char(',')))
                return heading(s);
            // The minimum of six letters keeps out short abbreviations such as "СМР" and lines of
            // digits, which also equal their upper-case form.
            if (letterCount(s) >= 6 && s == s.toUpper())
                return heading(s);
        }
        const bool lettered = letteredPattern().match(s).hasMatch();
        const QString number = itemNumber(s);
        const bool item = bullet || lettered || !number.isEmpty() || s.contains(QLatin1String(" | "));
        if (m_pdf && !m_buffer.isEmpty()) {
            const bool open = !endsSentence(m_buffer);
            // A line that looks like an item joins only if it is numbered, the buffer is
            // unfinished and lower case follows the number: "съгласно точка" + "4.2 от заданието".
            // A plain line joins when the sentence is open or when it starts in lower case, which
            // also mends a break after an abbreviation such as "чл.".
            const bool joins = item ? !number.isEmpty() && open && !bullet && continuation().match(s).hasMatch()
                                    : open || startsLower(s);
            if (joins) {
                m_buffer += QLatin1Char(' ') + s;
                return;
            }
        }
        // The old buffer must go out before m_kind changes, since emitBuffer() labels the text by
        // the kind it was started with.
        emitBuffer();
        m_kind = bullet ? Kind::Bullet : lettered ? Kind::Lettered : !number.isEmpty() ? Kind::Numbered : Kind::Paragraph;
        m_buffer = s;
        // Outside a PDF each line is a complete paragraph, so nothing waits for a continuation.
        if (!m_pdf)
            emitBuffer();
    }

    // Text still waiting belongs to the previous section and is emitted first. The new heading and
    // number are set before the second emitBuffer(), so the heading becomes a point whose section
    // equals its own text; referenceCandidates() recognises long headings by that.
    void heading(const QString &s)
    {
        emitBuffer();
        m_heading = s;
        m_headingNumber = itemNumber(s);
        if (m_headingNumber.isEmpty())
            m_headingNumber = headingNumberPattern().match(s).captured(1);
        m_number = m_headingNumber;
        m_paragraphs = 0;
        m_bullets = 0;
        m_buffer = s;
        m_kind = Kind::Heading;
        emitBuffer();
    }

    // Prefers the number, then the shortened heading; the result is empty for text before the
    // first heading, and joinPlace() then leaves out the comma.
    QString sectionLabel() const
    {
        if (!m_number.isEmpty())
            return QStringLiteral("т. ") + m_number;
        return m_heading.isEmpty() ? QString() : quoted(m_heading);
    }

    void emitBuffer()
    {
        const QString text = m_buffer.simplified();
        m_buffer.clear();
        // Scraps with fewer than three letters, such as lone numbers or rules, are dropped before
        // the counters move, so they do not shift the paragraph numbers.
        if (letterCount(text) < 3)
            return;
        Point p;
        p.file = m_file;
        p.section = m_heading;
        p.text = text;
        switch (m_kind) {
        case Kind::Paragraph:
            ++m_paragraphs;
            m_bullets = 0;
            p.place = joinPlace(sectionLabel(), QStringLiteral("абз. %1").arg(m_paragraphs));
            break;
        case Kind::Bullet: {
            ++m_bullets;
            // Bullets are counted within the paragraph they follow: the first bullet after the
            // second paragraph of 3.2 is placed at "т. 3.2, абз. 2, булет 1". Without a paragraph
            // the middle part is left out.
            const QString base = m_paragraphs == 0
                                     ? sectionLabel()
                                     : joinPlace(sectionLabel(), QStringLiteral("абз. %1").arg(m_paragraphs));
            p.place = joinPlace(base, QStringLiteral("булет %1").arg(m_bullets));
            break;
        }
        case Kind::Lettered:
            p.place = joinPlace(sectionLabel(),
                                QStringLiteral("б. „%1“").arg(letteredPattern().match(text).captured(1)));
            break;
        case Kind::Numbered: {
            m_paragraphs = 0;
            m_bullets = 0;
            const QString n = itemNumber(text);
            // A plain number is unique only under its heading, so "4)" under heading 3.2 is cited
            // as "3.2, 4", while a dotted "3.2.1" stands by itself.
            const QString ref = !n.contains(QLatin1Char('.')) && !m_headingNumber.isEmpty()
                                    ? QStringLiteral("%1, %2").arg(m_headingNumber, n)
                                    : n;
            p.place = QStringLiteral("т. ") + ref;
            // Later paragraphs cite this item, e.g. "т. 3.2, 4, абз. 1". m_headingNumber stays as
            // it is, so the next item "5)" becomes "3.2, 5" and does not nest under 4.
            m_number = ref;
            break;
        }
        case Kind::Heading:
            p.place = m_number.isEmpty() ? quoted(text) : QStringLiteral("т. ") + m_number;
            break;
        }
        m_points << p;
    }

    const bool m_pdf;
    const QString m_file;
    QHash<QString, int> m_lineCounts;
    QList<Point> m_points;
    QString m_buffer;
    Kind m_kind = Kind::Paragraph;
    QString m_heading;
    QString m_headingNumber;
    QString m_number; // what the labels cite: the heading's number or the last item's reference
    int m_paragraphs = 0;
    int m_bullets = 0;
};

// The number of a point id "Т12"; false for any other id.
bool pointNumber(const QString &id, qint64 *n)
{
    // Requires the Cyrillic letter; an id that begins with the Latin T has no number here.
    if (id.size() < 2 || id.front() != QChar(0x0422))
        return false;
    // Checked digit by digit because toLongLong() would also accept a sign, as in "Т+5".
    for (qsizetype i = 1; i < id.size(); ++i)
        if (id.at(i) < u'0' || id.at(i) > u'9')
            return false;
    bool ok = false;
    *n = id.mid(1).toLongLong(&ok);
    return ok;
}

} // namespace

QList<Point> splitPoints(const QString &text, bool pdf, const QString &file)
{
    return Splitter(pdf, file).split(text);
}

// Replaces the file's points by the new reading. A point whose text is unchanged apart from case
// and white space keeps its id, kind and note; the others get fresh ids. The result counts the
// distinct earlier texts not found again. Only plan.points changes: ids held in the basis lists of
// items and design parts are left as they are.
int mergePoints(Plan &plan, QList<Point> points, const QString &file)
{
    QHash<QString, int> earlier; // key → index in plan.points; the last one wins
    QList<Point> others;
    qsizetype insertAt = -1;
    for (qsizetype i = 0; i < plan.points.size(); ++i) {
        const Point &p = plan.points.at(i);
        if (p.file == file) {
            // Counted in others, not in plan.points: with two points of other files ahead of this
            // file's first one, it is 2, and the new points are spliced in there.
            if (insertAt < 0)
                insertAt = others.size();
            earlier.insert(textKey(kol::md::clean(p.text)), int(i));
        } else {
            others << p;
        }
    }
    if (insertAt < 0)
        insertAt = others.size();

    int vanished = int(earlier.size());
    // New ids go above every id still in the plan, the file's earlier ones
    // included, so that no id of a vanished point comes back with other text.
    const QString first = plan.nextPointId();
    qint64 next = first.mid(1).toLongLong();
    QSet<int> taken;
    for (Point &p : points) {
        const auto it = earlier.constFind(textKey(kol::md::clean(p.text)));
        // An earlier point can be claimed once; if the new reading holds the same text twice, the
        // second copy gets a new id, which keeps the ids distinct.
        if (it != earlier.cend() && !taken.contains(*it)) {
            const Point &old = plan.points.at(*it);
            p.id = old.id;
            p.kind = old.kind;
            p.note = old.note;
            taken.insert(*it);
            --vanished;
        } else {
            p.id = QStringLiteral("Т") + QString::number(next++);
        }
    }

    QList<Point> merged = others.mid(0, insertAt);
    merged << points << others.mid(insertAt);
    // Assigned only now, because the loop above still reads the earlier points through the indexes
    // in the hash.
    plan.points = merged;
    return vanished;
}

// Turns a list such as "Т1-Т3, Т7" into ids in the order written, without removing repeats. It
// stops at the first bad part, and ids appended before that remain in the list, so a caller must
// look at the result before using them.
bool expandPoints(const QString &ranges, const Plan &plan, QStringList *ids, QString *error)
{
    // Accepts the Cyrillic and the Latin letter, which look alike, and the second letter may be
    // missing: "Т1-25" equals "Т1-Т25".
    static const QRegularExpression range(QStringLiteral("^[ТT](\\d+)\\s*[-–—]\\s*[ТT]?(\\d+)$"));
    static const QRegularExpression single(QStringLiteral("^[ТT](\\d+)$"));
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };

    QSet<QString> present;
    qint64 largest = 0;
    for (const Point &p : plan.points) {
        present.insert(p.id);
        qint64 n = 0;
        if (pointNumber(p.id, &n))
            largest = std::max(largest, n);
    }

    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString &raw : ranges.split(separators, Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        qint64 a = 0;
        qint64 b = 0;
        bool isRange = false;
        if (const QRegularExpressionMatch m = range.match(part); m.hasMatch()) {
            a = m.captured(1).toInt(); // a number past 32 bits reads as 0
            b = m.captured(2).toInt();
            isRange = true;
        } else if (const QRegularExpressionMatch s = single.match(part); s.hasMatch()) {
            a = b = s.captured(1).toInt();
        } else {
            return fail(QStringLiteral("„%1“ не е точка (Т12 или Т1-Т25).").arg(part));
        }
        if (b < a)
            return fail(QStringLiteral("Обратен обхват „%1“.").arg(part));
        if (!isRange) {
            // Rebuilt from the number, so a Latin "T7" and "Т07" both find the point "Т7". A
            // single id must exist, whereas gaps inside a range are passed over.
            const QString id = QStringLiteral("Т") + QString::number(a);
            if (!present.contains(id))
                return fail(QStringLiteral("Няма точка %1.").arg(id));
            if (ids)
                *ids << id;
            continue;
        }
        // Ids above the largest point number are absent and would be skipped:
        // the walk ends there, whatever bound the call gives.
        for (qint64 i = a; i <= std::min(b, largest); ++i) {
            const QString id = QStringLiteral("Т") + QString::number(i);
            if (present.contains(id) && ids)
                *ids << id;
        }
    }
    return true;
}

// Lists each mention of a section, chapter, part or annex that no other point and, for an annex,
// no input name answers. Word and number together are examined once, at their first mention, which
// is the place reported.
QList<MissingRef> referenceCandidates(const QList<Point> &points, const QStringList &inputNames)
{
    QList<MissingRef> out;
    QSet<QString> seen;
    for (const Point &p : points) {
        QRegularExpressionMatchIterator it = referencePattern().globalMatch(p.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString word = m.captured(1).toLower();
            const QString number = m.captured(3);
            const QString key = word + QLatin1Char(' ') + number;
            if (seen.contains(key))
                continue;
            seen.insert(key);

            const bool annex = word == QStringLiteral("приложение");
            const QString named = QStringLiteral("%1\\s+(№\\s*)?").arg(word);
            // An annex must be named by its word, while a section may open with its number alone:
            // "раздел 3" is answered by "3. Обхват" and also by "3.2 Срок", but not by "31. Срок".
            const QRegularExpression head(
                QStringLiteral("^%1%2[.)\\s]")
                    .arg(annex ? named : QStringLiteral("(%1)?").arg(named), QRegularExpression::escape(number)),
                QRegularExpression::CaseInsensitiveOption);
            // Only short points and headings can answer, and not the point that makes the
            // reference. The blank added to the text lets a heading that ends in the number, such
            // as "Приложение 2", match as well.
            bool answered = std::any_of(points.cbegin(), points.cend(), [&](const Point &q) {
                return q.id != p.id && (q.text.size() < 120 || q.section == q.text)
                       && head.match(q.text + QLatin1Char(' ')).hasMatch();
            });
            if (!answered && annex) {
                // The lookahead keeps annex 2 from being answered by a file named "Приложение 21",
                // while "Приложение № 2.pdf" does answer it.
                const QRegularExpression file(
                    QStringLiteral("приложение\\s*(№\\s*)?%1(?!\\d)").arg(QRegularExpression::escape(number)),
                    QRegularExpression::CaseInsensitiveOption);
                answered = std::any_of(inputNames.cbegin(), inputNames.cend(),
                                       [&](const QString &name) { return file.match(name).hasMatch(); });
            }
            if (!answered)
                out << MissingRef{m.captured(0).simplified(), QStringLiteral("%1 (%2)").arg(p.id, p.place), QString()};
        }
    }
    return out;
}

bool quoteInInputs(const OrderStore &store, const QString &orderId, const QString &quote, QString *inputName)
{
    const QString key = textKey(quote);
    // An empty key is contained in every text, so a blank quote would be found in the first input.
    if (key.isEmpty())
        return false;
    for (const QJsonValue &v : store.inputs(orderId)) {
        const QJsonObject input = v.toObject();
        // Both sides are compared as keys, so line breaks inside the input's text do not hide a
        // quote. The first input that holds it wins, and inputName is written only then.
        if (!textKey(store.inputText(orderId, input.value(QStringLiteral("id")).toString())).contains(key))
            continue;
        if (inputName)
            *inputName = input.value(QStringLiteral("name")).toString();
        return true;
    }
    return false;
}

bool numberInQuote(double value, const QString &quote)
{
    // Digits, commas and points stay, white space goes (so "1 250 000" is one
    // number), everything else separates.
    QString s;
    s.reserve(quote.size());
    for (const QChar c : quote) {
        // For "1 250 000,00 лв." the loop builds "1250000,00##.", so the amount comes out as one
        // part, free of the currency.
        if ((c >= u'0' && c <= u'9') || c == u',' || c == u'.')
            s += c;
        else if (c.isSpace())
            continue;
        else if (c.unicode() >= 0x80 && c.isDigit())
            s += c;
        else
            s += u'#';
    }
    for (const QString &part : s.split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
        double v = 0;
        // Amounts are compared with a tolerance of half a hundredth, as equality of doubles would
        // be too strict; one matching number anywhere in the quote is enough.
        if (kol::parseNum(part, &v) && std::fabs(v - value) <= 0.005)
            return true;
    }
    return false;
}

} // namespace ing
