// Body paragraphs to chapter markup: formatted text, headings, chapter
// opening, list items and the paragraph's pictures.
#include "domains/tp/assembly/decomposestate.h"

#include <QRegularExpression>

namespace tp::razlozhi {

const QString kMA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kVml = QStringLiteral("urn:schemas-microsoft-com:vml");
// Marks the wrapper in which Word stores a drawing next to an older form of the same drawing.
const QString kMc = QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");

// Puts the marks against the words and leaves the outer spaces outside them, since emphasis marks
// next to a space are not read as emphasis: " текст " in bold becomes " **текст** ". Blank runs
// are not passed in.
QString markedRun(const Run &run)
{
    const QString trimmed = run.text.trimmed();
    const qsizetype lead = run.text.indexOf(trimmed);
    QString mark;
    if (run.bold && run.italic)
        mark = QStringLiteral("***");
    else if (run.bold)
        mark = QStringLiteral("**");
    else if (run.italic)
        mark = QStringLiteral("*");
    return run.text.left(lead) + mark + trimmed + mark + run.text.mid(lead + trimmed.size());
}

// The paragraph's text with bold and italic marks; `allBold` tells whether
// every run with text is bold.
QString formattedText(const Paragraph &p, bool *allBold)
{
    bool anyText = false;
    *allBold = true;
    for (const Run &r : p.runs) {
        // Blank runs do not decide anything, so a plain space between two bold words does not make
        // the paragraph partly bold.
        if (r.text.trimmed().isEmpty())
            continue;
        anyText = true;
        if (!r.bold)
            *allBold = false;
    }
    if (!anyText) {
        *allBold = false;
        return p.text.trimmed();
    }
    QString out;
    for (const Run &r : p.runs) {
        if (r.text.isEmpty())
            continue;
        // A wholly bold paragraph is returned without marks, italics included, because the callers
        // use the flag to choose between a heading and a bold line.
        out += (*allBold || r.text.trimmed().isEmpty()) ? r.text : markedRun(r);
    }
    if (!*allBold) {
        static const QRegularExpression joinBold(QStringLiteral("\\*\\*(\\s*)\\*\\*"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
        // Word often splits one bold phrase into several runs. "**а** **б**" becomes "**а б**" and
        // "**а****б**" becomes "**аб**".
        out.replace(joinBold, QStringLiteral("\\1"));
    }
    return out.trimmed();
}

// Cleans a heading that was typed with a leading dot: ". Обхват :" becomes "Обхват". The order
// counts, since the colon can be reached only after the spaces behind it are gone.
QString headingPlain(QString plain)
{
    plain = trimLeft(plain);
    while (plain.startsWith(QLatin1Char('.')))
        plain.remove(0, 1);
    while (!plain.isEmpty() && plain.back().isSpace())
        plain.chop(1);
    while (plain.endsWith(QLatin1Char(':')))
        plain.chop(1);
    return plain.trimmed();
}

// Catches contents lines that carry no contents style, by a tab and a page number at the end, as
// in "Въведение\t12", or by the contents title standing alone. The tab is looked for in the raw
// paragraph text.
bool isTocLine(const Paragraph &p, const QString &plain)
{
    static const QRegularExpression pageNumber(QStringLiteral("\\t\\s*\\d+\\s*$"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression contents(
        QStringLiteral("^(?:съдържание( на частта)?:?)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pageNumber.match(p.text).hasMatch() || contents.match(plain.trimmed()).hasMatch();
}

bool isCompanyLine(const QString &plain)
{
    // The look-arounds accept a legal form only as a separate word, so the "АД" at the end of
    // "ГРАД" does not count.
    static const QRegularExpression company(
        QStringLiteral("(?<![А-Яа-я])(ЕООД|ООД|ЕАД|АД|ДЗЗД)(?![А-Яа-я])"));
    return plain.size() < 80 && company.match(plain).hasMatch();
}

// Writes no line itself. The caller must add the heading lines next, or the title would be missing
// from the chapter's text.
void openChapter(DecomposeState &s, const QString &title, bool styleHeading)
{
    RawChapter c;
    c.title = title;
    c.styleHeading = styleHeading;
    s.chapters.append(c);
    s.current = int(s.chapters.size()) - 1;
}

void headingLines(DecomposeState &s, int level, const QString &plain)
{
    // The line is escaped and its facts are flagged, while the outline below gets the plain title
    // for the report. The length is 0 so that headings do not make a chapter look longer.
    chapterAppend(s, QString(level, QLatin1Char('#')) + QLatin1Char(' ')
                         + flagFacts(s, escapeLineStart(plain)), 0);
    chapterAppend(s, QString(), 0);
    currentChapter(s).outline.append({level, plain});
}

void styleHeadingLines(DecomposeState &s, int m, const QString &plain)
{
    static const QRegularExpression part(QStringLiteral("^ЧАСТ\\s+\\S+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    if ((s.topLevelSplits && m == s.splitLevel) || part.match(plain).hasMatch()) {
        openChapter(s, plain, true);
        // With the stack empty, the chapter's own heading gets level 1 whatever its style level.
        // If chapters split at level 2, a level 2 heading becomes 1 and a level 3 heading after it
        // becomes 2.
        s.levelStack.clear();
    }
    headingLines(s, levelFor(s, double(m)), plain);
}

// A bold paragraph passes for a heading only if it is short and does not end like a sentence or a
// lead-in to a list. Those that fail are written as bold lines or plain text.
bool isBoldHeading(const QString &formatted, bool allBold, const QString &plain, bool company)
{
    static const QRegularExpression closing(QStringLiteral("[.;,:]$"));
    return !formatted.isEmpty() && allBold && plain.size() <= 160 && !company
           && !closing.match(plain).hasMatch() && !trimLeft(plain).startsWith(QLatin1Char('.'));
}

void boldHeadingLines(DecomposeState &s, const QString &plain)
{
    static const QRegularExpression capitals3(QStringLiteral("[А-ЯA-Z]{3}"));
    static const QRegularExpression part(QStringLiteral("^ЧАСТ\\s+[А-ЯA-Z]+\\s*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // Three capital letters in a row are required, because a text such as "1.2" equals its own
    // upper case without being written in capitals.
    const bool capitals = plain == plain.toUpper() && capitals3.match(plain).hasMatch();
    int level = 1;
    if (part.match(plain).hasMatch() || (capitals && !s.topLevelSplits)) {
        openChapter(s, plain, false);
        // The chapter title takes key 0 at level 1, so bold headings below it, with keys 0.5 and
        // 0.75, come out deeper.
        s.levelStack = {{0.0, 1}};
    } else {
        double base = 0;
        for (auto it = s.levelStack.crbegin(); it != s.levelStack.crend(); ++it) {
            // Whole keys belong to style headings or to the chapter title, fractions to bold
            // headings. Taking the last whole key places a bold heading under the latest of these
            // instead of under another bold heading.
            if (it->first == double(qint64(it->first))) {
                base = it->first;
                break;
            }
        }
        // Capitals rank above other bold headings. Under a title with key 0, capitals get 0.5 and
        // level 2, an ordinary bold line then 0.75 and level 3, and the next capitals remove both
        // and return to level 2.
        level = levelFor(s, base + (capitals ? 0.5 : 0.75));
    }
    headingLines(s, level, plain);
}

void textLines(DecomposeState &s, const Paragraph &p, const QString &formatted, bool allBold,
               const QString &plain, bool company)
{
    if (!allBold || company || plain.size() > 200) {
        const QString line = flagFacts(s, escapeLineStart(formatted));
        if (isListStyle(p)) {
            // No blank line follows an item, so that neighbouring items stay one list; the body
            // walk adds it after the last one.
            chapterAppend(s, QStringLiteral("- ") + line, formatted.size());
        } else {
            chapterAppend(s, line, formatted.size());
            chapterAppend(s, QString(), 0);
        }
        return;
    }
    QString bold = plain;
    while (bold.startsWith(QLatin1Char('.')))
        bold.remove(0, 1);
    // The marks are put back here because the formatted text of a wholly bold paragraph comes
    // without them.
    chapterAppend(s, QStringLiteral("**") + flagFacts(s, escapeLineStart(bold.trimmed()))
                         + QStringLiteral("**"), 0);
    chapterAppend(s, QString(), 0);
}

// Sends the paragraph down one of three ways: style heading, bold heading or text. It returns the
// text that later pictures are to be captioned with; contents lines and paragraphs without text
// hand back the previous one, so a row of pictures keeps the last real text.
QString convertParagraph(DecomposeState &s, const Paragraph &p, const QString &previousText)
{
    bool allBold = false;
    const QString formatted = formattedText(p, &allBold);
    if (isTocStyle(p))
        return previousText;
    const int m = headingLevel(p);
    QString plain = formatted;
    plain.remove(QLatin1Char('*'));
    if (m != 0 && trimLeft(plain).startsWith(QLatin1Char('.')))
        plain = headingPlain(plain);
    if (isTocLine(p, plain))
        return previousText;
    const bool company = isCompanyLine(plain);
    // A company line is kept out of both heading branches, so a firm's name set large or bold on a
    // title page does not open a chapter.
    if (m != 0 && !formatted.isEmpty() && !company)
        styleHeadingLines(s, m, plain);
    else if (isBoldHeading(formatted, allBold, plain, company))
        boldHeadingLines(s, plain);
    else if (!formatted.isEmpty())
        textLines(s, p, formatted, allBold, plain, company);

    QStringList ids;
    // Pictures are emitted after the text, so they land in the chapter this paragraph may just
    // have opened.
    collectPictures(*s.doc, p.node, &ids, nullptr);
    const QString caption = QStringLiteral("преди: ") + previousText.left(80)
                            + QStringLiteral(" | в абзаца: ") + formatted.left(60);
    for (const QString &id : std::as_const(ids))
        emitImage(s, id, caption);
    return formatted.isEmpty() ? previousText : formatted;
}

// Searches the whole subtree, drawings and text boxes included. Either pointer may be null, which
// switches off that half of the work.
void collectPictures(const Tree &tree, int node, QStringList *ids, int *textBoxes)
{
    std::vector<int> todo(tree.at(node).children.crbegin(), tree.at(node).children.crend());
    while (!todo.empty()) {
        const int c = todo.back();
        todo.pop_back();
        const Node &n = tree.at(c);
        // The fallback repeats the drawing beside it in the older form; entering it would yield
        // the same picture or text box twice.
        if (n.ns == kMc && n.name == QLatin1String("Fallback"))
            continue;
        QString id;
        if (n.ns == kMA && n.name == QLatin1String("blip"))
            id = tree.attr(c, kR, QStringLiteral("embed"));
        else if (n.ns == kVml && n.name == QLatin1String("imagedata"))
            id = tree.attr(c, kR, QStringLiteral("id"));
        else if (textBoxes && n.ns == kW && n.name == QLatin1String("txbxContent"))
            ++*textBoxes;
        // A picture that is only linked has no embedded id and is passed over.
        if (!id.isEmpty() && ids)
            ids->append(id);
        todo.insert(todo.end(), n.children.crbegin(), n.children.crend());
    }
}

} // namespace tp::razlozhi
