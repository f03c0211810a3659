/*
 * Turns chapter markup into body elements of a shared V5State. convertChapter guards the nesting
 * depth and starts a ChapterWalk, which tests the lines against patterns in a fixed order. Plain
 * lines gather until another construct or a blank line flushes them as one paragraph. An include
 * line calls convertChapter again with the same state, so nested text lands in the same body and
 * the same message lists. Orientation comments only record a wish, which the next line with
 * content carries out. Captions wait in the walk for the table or picture below, or are offered to
 * the one above.
 */
#include "domains/tp/assembly/v5convert.h"

#include "domains/tp/assembly/v5boxes.h"
#include "domains/tp/assembly/v5frame.h"
#include "domains/tp/assembly/v5pictures.h"
#include "domains/tp/assembly/v5tables.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace tp {

namespace v5convertImpl {

// With the counter at 0 for a chapter, depths 0 to 7 are converted, which leaves room for seven
// nested includes; the next one is an error.
constexpr int kMaxIncludeDepth = 8;
// Longer lines skip the caption patterns and go on to the later tests, so a long sentence that
// opens like a caption stays text.
constexpr qsizetype kMaxCaptionLine = 400;

// The patterns hold Cyrillic in narrow literals, hence the decoding from UTF-8.
QRegularExpression pattern(const char *re, QRegularExpression::PatternOptions options = {})
{
    return QRegularExpression(QString::fromUtf8(re), options);
}

// The patterns of the line tests, compiled once.
struct Patterns
{
    // Without this option \b does not count Cyrillic letters as word characters, so the boundary
    // after "каре" would not be found.
    static constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;
    QRegularExpression box = pattern(R"(^:::\s*(каре|kare|мярка|myarka)\b\s*(.*)$)",
                                     QRegularExpression::CaseInsensitiveOption | kUnicode);
    QRegularExpression rule = pattern(R"(^(-{3,}|\*{3,}|_{3,})$)");
    QRegularExpression include = pattern(R"(^\{\{\s*vkluchi\s*:\s*(.+?)\s*\}\}$)");
    QRegularExpression heading = pattern(R"(^(#{1,6})\s+(.*)$)");
    QRegularExpression tablica = pattern(R"(^\{\{\s*tablica\s*:\s*(.+?)\s*\}\}$)");
    QRegularExpression tableCaption = pattern(R"(^Таблица:\s*(.*)$)", kUnicode);
    // The number is dropped and only the text is captured: "Таблица № 3а. Видове" gives "Видове".
    // A sign such as a full stop, colon or dash must follow the number.
    QRegularExpression tableNumbered =
        pattern(R"(^(?:Таблица|Табл\.)\s*№?\s*\d+[а-я]?\s*[.:–—-]\s*(.*)$)", kUnicode);
    QRegularExpression figureCaption = pattern(R"(^(?:Фигура|Фиг\.)\s*№?\s*\d+[а-я]?\s*[.:–—-]\s*(.*)$)", kUnicode);
    // Each cell needs at least two dashes, so "|---|:--:|" is a separator while "|-|" is read as a
    // row.
    QRegularExpression separator = pattern(R"(^\|?\s*:?-{2,}:?\s*(\|\s*:?-{2,}:?\s*)*\|?$)");
    // Groups 1, 2 and 4 are used: "![План](plan.png){w=12,5}" gives "План", "plan.png" and "12,5".
    // Without the suffix group 4 is empty.
    QRegularExpression picture = pattern(R"(^!\[(.*?)\]\((.+?)\)(\{w=([\d.,]+)\})?\s*$)");
    QRegularExpression pictureInLine = pattern(R"(!\[[^\]]*\]\([^)]+\))");
    // Takes in the width suffix, so that it stays with its picture and does not open the text that
    // follows.
    QRegularExpression pictureSplit = pattern(R"((!\[[^\]]*\]\([^)]+\)(?:\{w=[\d.,]+\})?))");
    // The blank after the mark is required; it keeps "**bold**" and "-5" from being read as
    // bullets.
    QRegularExpression bullet = pattern(R"(^(\s*)[-*•–—]\s+(.*)$)");
    // Group 1 is the label with its sign and group 4 the text: "а) текст" gives "а)" and "текст".
    QRegularExpression numbered = pattern(R"(^\s*((\d+[.)])|([а-яa-z]\)))\s+(.*)$)");
    // Ends a list item's continuation lines. It is matched against the untrimmed line, so the
    // alternatives allow leading blanks themselves.
    QRegularExpression blockStart = pattern(R"(^(\s*[-*•–—]\s+|\s*\d+[.)]\s+|\s*[а-яa-z]\)\s+|\s*#|\s*\||)"
                                            R"(\s*!\[|\s*<!--|\s*>|\s*\{\{|\s*Таблица:|\s*:::))");
};

const Patterns &patterns()
{
    // Lives until the program ends, which lets each ChapterWalk keep a plain reference to it.
    static const Patterns p;
    return p;
}

bool isSkippedLead(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x0085) || c == QLatin1Char('"')
        || c == QChar(0x201E) || c == QLatin1Char('*');
}

// The first letter after blanks, quotes and asterisks in upper case.
QString capitalised(QString text)
{
    // The first character that is not skipped decides and ends the loop: "„обща част" becomes
    // "„Обща част", while "3 етапа" stays as it is.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSkippedLead(text.at(i)))
            continue;
        if (text.at(i).isLower())
            text[i] = text.at(i).toUpper();
        break;
    }
    return text;
}

bool isOrientationComment(const QString &t)
{
    return t == QLatin1String("<!-- page -->") || t == QLatin1String("<!-- landscape -->")
        || t == QLatin1String("<!-- portrait -->");
}

// The template's section properties for the orientation, without header,
// footer and title-page references.
QString orientedSectPr(const V5State &state, bool landscape)
{
    static const QRegularExpression refs(QStringLiteral(R"(<w:(header|footer)Reference\b[^>]*/>)"));
    static const QRegularExpression pgSz(QStringLiteral(R"(<w:pgSz\b[^>]*/>)"));
    // Sorting the two sides makes the result independent of the template's own orientation: 11906
    // × 16838 gives a landscape width of 16838 either way.
    const int longSide = std::max(state.pageWidth, state.pageHeight);
    const int shortSide = std::min(state.pageWidth, state.pageHeight);
    const QString size = landscape
        ? QStringLiteral(R"(<w:pgSz w:w="%1" w:h="%2" w:orient="landscape"/>)").arg(longSide).arg(shortSide)
        : QStringLiteral(R"(<w:pgSz w:w="%1" w:h="%2"/>)").arg(shortSide).arg(longSide);
    QString sect = state.templateSectPr;
    sect.remove(refs);
    sect.remove(QStringLiteral("<w:titlePg/>"));
    sect.replace(pgSz, size);
    return sect;
}

// Ends the section when the orientation asked for differs; headings at
// the end of the body move into the new section.
void applyOrientation(V5State &state)
{
    // Runs before each line with content, so the usual case must cost nothing and add nothing.
    if (state.wantLandscape == state.landscape)
        return;
    QList<BodyElement> moved;
    // Left behind, these headings would end the old section, parted from the content they
    // introduce. Taking from the end and prepending keeps their order.
    while (!state.body.isEmpty() && state.body.last().isHeading)
        moved.prepend(state.body.takeLast());
    // Section properties inside a paragraph close the section that ends there. The old sectPr must
    // therefore be written before the next line replaces it, or the finished pages would take the
    // new orientation.
    appendBody(state, QStringLiteral("<w:p><w:pPr>%1</w:pPr></w:p>").arg(state.sectPr), false, false);
    state.sectPr = orientedSectPr(state, state.wantLandscape);
    state.landscape = state.wantLandscape;
    const int width = state.landscape ? std::max(state.pageWidth, state.pageHeight)
                                      : std::min(state.pageWidth, state.pageHeight);
    // 567 twips make about one centimetre. With margins of 1417 and 1134, a width of 11906 leaves
    // 9355 twips or 16.5 cm, and 16838 leaves about 25.2 cm. The left and right margins are the
    // same in both orientations.
    state.textWidthCm = (width - state.marginLeft - state.marginRight) / 567.0;
    // Put back directly, because these elements already went through appendBody once.
    state.body.append(moved);
}

// Accepts a decimal comma, "12,5" giving 12.5. An empty or malformed number such as "1.2.3" gives
// 0.
double widthSuffix(const QString &text)
{
    bool ok = false;
    const double w = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? w : 0;
}

// One pipe-table row: escaped pipes kept, outer pipes dropped, cells trimmed.
QStringList pipeRow(const QString &trimmed)
{
    QString t = trimmed;
    // A null character stands in for each escaped pipe during the split and turns back into a pipe
    // afterwards: "| а \| б | в |" gives "а | б" and "в".
    t.replace(QStringLiteral("\\|"), QString(QChar(0)));
    qsizetype from = 0;
    // Only pipes at the very edge go, so "| | x |" keeps its empty first cell.
    while (from < t.size() && t.at(from) == QLatin1Char('|'))
        ++from;
    qsizetype to = t.size();
    while (to > from && t.at(to - 1) == QLatin1Char('|'))
        --to;
    QStringList cells = t.mid(from, to - from).split(QLatin1Char('|'));
    for (QString &c : cells)
        c = c.trimmed().replace(QChar(0), QLatin1Char('|'));
    return cells;
}

// One call's walk over the lines of a text.
class ChapterWalk
{
public:
    // Windows line ends are reduced first, so the line numbers in messages count from one list of
    // lines whatever the input uses.
    ChapterWalk(V5State &state, const QString &text, const QString &label)
        : m_state(state), m_label(label), m_re(patterns())
    {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_lines = t.split(QLatin1Char('\n'));
    }

    void run()
    {
        // Every branch of line() has to move m_pos forward, or this loop would not end.
        while (m_pos < m_lines.size())
            line();
        // Text that runs to the last line has no blank line after it to flush it.
        flushParagraph();
    }

private:
    // Handles blank lines and comments itself; whatever remains is content and goes to
    // construct().
    void line()
    {
        const QString raw = m_lines.at(m_pos);
        const QString t = raw.trimmed();
        if (t.isEmpty()) {
            flushParagraph();
            ++m_pos;
        } else if (t == QLatin1String("<!-- page -->") || t == QLatin1String("\\newpage")) {
            flushParagraph();
            appendBody(m_state, v5::pageBreak(), false, false);
            ++m_pos;
        } else if (t == QLatin1String("<!-- landscape -->") || t == QLatin1String("<!-- portrait -->")) {
            flushParagraph();
            // Only the wish changes here. A comment with no content after it makes no empty
            // section, and of two in a row the later one counts.
            m_state.wantLandscape = t == QLatin1String("<!-- landscape -->");
            ++m_pos;
        } else if (t.startsWith(QLatin1String("<!--"))) {
            flushParagraph();
            skipComment();
        } else {
            // Has to come before the content is written. The lines that change the wish flush the
            // pending text, so no paragraph from before the change slips into the new section.
            applyOrientation(m_state);
            construct(raw, t);
        }
    }

    // The order of the tests matters. Table rows come before pictures, so a row with a picture in
    // a cell stays a row, and a picture alone on its line comes before the looser in-line test,
    // which would match it too.
    void construct(const QString &raw, const QString &t)
    {
        QRegularExpressionMatch m;
        if ((m = m_re.box.match(t)).hasMatch())
            return boxBlock(m);
        // A rule writes nothing; it only ends the paragraph.
        if (m_re.rule.match(t).hasMatch()) {
            flushParagraph();
            ++m_pos;
            return;
        }
        if ((m = m_re.include.match(t)).hasMatch())
            return includeLine(m.captured(1));
        if ((m = m_re.heading.match(t)).hasMatch())
            return headingLine(m);
        if ((m = m_re.tablica.match(t)).hasMatch()) {
            flushParagraph();
            renderTablica(m_state, m.captured(1), m_tableCaption);
            m_tableCaption.reset();
            ++m_pos;
            return;
        }
        // Both patterns keep the caption in group 1, so the same capture serves whichever one
        // matched.
        if (t.size() <= kMaxCaptionLine && ((m = m_re.tableCaption.match(t)).hasMatch()
                                            || (m = m_re.tableNumbered.match(t)).hasMatch()))
            return tableCaptionLine(m.captured(1).trimmed());
        if (t.size() <= kMaxCaptionLine && (m = m_re.figureCaption.match(t)).hasMatch())
            return figureCaptionLine(m.captured(1).trimmed());
        if (t.startsWith(QLatin1Char('|')))
            return pipeTable();
        if ((m = m_re.picture.match(t)).hasMatch()) {
            flushParagraph();
            renderPicture(m_state, m.captured(1), m.captured(2), m_figureCaption, widthSuffix(m.captured(4)));
            // Cleared once used, or the next picture would take the same caption.
            m_figureCaption.clear();
            ++m_pos;
            return;
        }
        if (m_re.pictureInLine.match(t).hasMatch())
            return picturesInLine(t);
        if (listLine(raw, t))
            return;
        m_pending.append(raw);
        ++m_pos;
    }

    // Comments are passed over up to the line holding "-->".
    void skipComment()
    {
        // Begins at the current line, so a one-line comment closes at once. Anything after "-->"
        // on the closing line is passed over too.
        for (qsizetype i = m_pos; i < m_lines.size(); ++i) {
            if (m_lines.at(i).contains(QLatin1String("-->"))) {
                m_pos = i + 1;
                return;
            }
        }
        // Reports the opening line, and so must run before m_pos jumps to the end; the rest of the
        // text is skipped.
        m_state.result.errors.append(QStringLiteral("%1, ред %2: незатворен коментар „<!--“ (липсва „-->“).")
                                         .arg(m_label, QString::number(m_pos + 1)));
        m_pos = m_lines.size();
    }

    void boxBlock(const QRegularExpressionMatch &m)
    {
        flushParagraph();
        const QString kind = m.captured(1).toLower();
        const QString title = m.captured(2).trimmed();
        for (qsizetype i = m_pos + 1; i < m_lines.size(); ++i) {
            // Only a bare ":::" closes the block, so a line that looks like another opening is
            // handed on as content.
            if (m_lines.at(i).trimmed() != QLatin1String(":::"))
                continue;
            // The lines strictly between the two marks: with the opening at index 4 and the close
            // at 7, mid(5, 2) takes 5 and 6. An empty block gives an empty list.
            const QStringList lines = m_lines.mid(m_pos + 1, i - m_pos - 1);
            m_pos = i + 1;
            if (kind == QStringLiteral("каре") || kind == QLatin1String("kare"))
                kareBox(m_state, title, lines);
            else
                measureBox(m_state, title, lines);
            return;
        }
        m_state.result.errors.append(QStringLiteral("%1, ред %2: незатворен блок „::: %3“ (липсва ред „:::“).")
                                         .arg(m_label, QString::number(m_pos + 1), kind));
        m_pos = m_lines.size();
    }

    void includeLine(const QString &name)
    {
        flushParagraph();
        // Moves on first, so each early return below leaves the walk past this line. The nested
        // text is walked by its own ChapterWalk with its own position.
        ++m_pos;
        const QString resolved = m_state.input.resolveFile ? m_state.input.resolveFile(name) : QString();
        // The canonical path is one string for one file, however it was reached, which the search
        // for open includes relies on. It is empty when the file does not exist.
        const QString path = resolved.isEmpty() ? QString() : QFileInfo(resolved).canonicalFilePath();
        if (!path.isEmpty() && m_state.openIncludes.contains(path)) {
            m_state.result.errors.append(QStringLiteral("„%1“: вмъкването е твърде дълбоко (кръг?).").arg(name));
            return;
        }
        QFile f(path);
        if (path.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > kMaxIncludeBytes) {
            m_state.result.errors.append(QStringLiteral("Липсва файлът за вмъкване „%1“.").arg(name));
            return;
        }
        const QString content = QString::fromUtf8(f.read(kMaxIncludeBytes));
        // convertChapter clears the wish when it ends, so the including text's own orientation is
        // kept here and put back below.
        const bool wanted = m_state.wantLandscape;
        // A stack of the files being converted. Since the entry is removed afterwards, one text
        // may include the same file twice in a row, but a file cannot include itself, directly or
        // through others.
        m_state.openIncludes.append(path);
        convertChapter(m_state, content, name);
        m_state.openIncludes.removeLast();
        m_state.wantLandscape = wanted;
    }

    void headingLine(const QRegularExpressionMatch &m)
    {
        flushParagraph();
        const int n = int(m.capturedLength(1));
        // Six is the only count the pattern admits above the limit of five; headingParagraph does
        // the lowering.
        if (n == 6)
            m_state.result.warnings.append(QStringLiteral("Заглавие ниво %1 → ниво 5: %2")
                                               .arg(QString::number(n), m.captured(2).left(60)));
        headingParagraph(m_state, m.captured(2).trimmed(), n);
        ++m_pos;
    }

    // The next line that is neither blank nor a one-line comment (the
    // page and orientation comments count), trimmed.
    QString nextSignificant() const
    {
        // Looks ahead without moving m_pos; an empty result means nothing follows.
        for (qsizetype i = m_pos + 1; i < m_lines.size(); ++i) {
            const QString t = m_lines.at(i).trimmed();
            const bool comment = t.startsWith(QLatin1String("<!--")) && t.endsWith(QLatin1String("-->"));
            if (t.isEmpty() || (comment && !isOrientationComment(t)))
                continue;
            return t;
        }
        return {};
    }

    // The caption goes to the first taker: a table on the next significant line, then a measure
    // card there, then the table before it. With no taker it becomes bold text with a warning.
    void tableCaptionLine(const QString &caption)
    {
        const QString next = nextSignificant();
        flushParagraph();
        const QRegularExpressionMatch box = m_re.box.match(next);
        const QString kind = box.captured(1).toLower();
        if (next.startsWith(QLatin1Char('|')) || m_re.tablica.match(next).hasMatch()) {
            // Held until renderTablica or renderPipeTable is called, which then resets it.
            m_tableCaption = caption;
        } else if (box.hasMatch() && kind != QStringLiteral("каре") && kind != QLatin1String("kare")) {
            // measureBox takes no caption, so it is written now, ahead of the card.
            writeTableCaption(m_state, caption);
        } else if (!captionPreviousTable(m_state, caption)) {
            m_state.result.warnings.append(
                QStringLiteral("%1, ред %2: надпис на таблица без таблица („%3“) — оставен като текст; "
                               "добавете таблицата или махнете реда.")
                    .arg(m_label, QString::number(m_pos + 1), caption.left(80)));
            if (!caption.isEmpty())
                addParagraph(m_state, QStringLiteral("**%1**").arg(caption), QStringLiteral("Normal"));
        }
        ++m_pos;
    }

    void figureCaptionLine(const QString &caption)
    {
        QString next;
        // Stops at the first line that is not blank; unlike nextSignificant(), it does not look
        // past comments.
        for (qsizetype i = m_pos + 1; i < m_lines.size() && next.isEmpty(); ++i)
            next = m_lines.at(i).trimmed();
        const bool announcesPicture = m_re.picture.match(next).hasMatch();
        // True only if nothing came after the last picture: no text is waiting and the body still
        // has the size noted then.
        const bool followsPicture = m_pending.isEmpty() && m_state.lastPicture >= 0
            && m_state.bodyAfterPicture == m_state.body.size();
        // The raised index is also the caption's line number counted from one: index 9 becomes 10.
        const qsizetype lineNo = ++m_pos;
        // Tried before the flush; followsPicture already means there is no pending text, so
        // returning here leaves none behind.
        if (followsPicture && m_state.pictureCaptionAuto && captionPreviousPicture(m_state, caption))
            return;
        flushParagraph();
        if (announcesPicture) {
            m_figureCaption = caption;
        } else if (followsPicture) {
            // No body size equals -1, so a second caption line is not taken as following this
            // picture.
            m_state.bodyAfterPicture = -1;
        } else {
            m_state.result.warnings.append(
                QStringLiteral("%1, ред %2: надпис на фигура без фигура („%3“) — оставен като текст; "
                               "добавете фигурата или махнете реда.")
                    .arg(m_label, QString::number(lineNo), caption.left(80)));
            if (!caption.isEmpty())
                addParagraph(m_state, caption, QStringLiteral("Normal"));
        }
    }

    void pipeTable()
    {
        flushParagraph();
        QList<QStringList> rows;
        // Takes all neighbouring lines that start with a pipe. Separator lines are dropped
        // wherever they stand, and a block made only of them writes no table but still uses up the
        // caption.
        for (; m_pos < m_lines.size(); ++m_pos) {
            const QString t = m_lines.at(m_pos).trimmed();
            if (!t.startsWith(QLatin1Char('|')))
                break;
            if (!m_re.separator.match(t).hasMatch())
                rows.append(pipeRow(t));
        }
        if (!rows.isEmpty())
            renderPipeTable(m_state, rows, m_tableCaption);
        m_tableCaption.reset();
    }

    // A line with pictures inside: the text between them as paragraphs.
    void picturesInLine(const QString &t)
    {
        flushParagraph();
        ++m_pos;
        QStringList pieces;
        qsizetype from = 0;
        auto it = m_re.pictureSplit.globalMatch(t);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Text and pictures alternate: "Виж ![А](a.png) и ![Б](b.png)" gives "Виж ", picture,
            // " и ", picture and an empty tail. Empty pieces are dropped below.
            pieces << t.mid(from, m.capturedStart() - from) << m.captured(0);
            from = m.capturedEnd();
        }
        pieces << t.mid(from);
        for (const QString &raw : std::as_const(pieces)) {
            const QString piece = raw.trimmed();
            const QRegularExpressionMatch m = m_re.picture.match(piece);
            if (m.hasMatch())
                renderPicture(m_state, m.captured(1), m.captured(2), QString(), widthSuffix(m.captured(4)));
            else if (!piece.isEmpty())
                addParagraph(m_state, piece, QStringLiteral("Normal"));
        }
    }

    // Bullet and numbered items with their continuation lines, and notes.
    bool listLine(const QString &raw, const QString &t)
    {
        QRegularExpressionMatch m;
        // Matched against the raw line, because the indent sets the level.
        if ((m = m_re.bullet.match(raw)).hasMatch()) {
            flushParagraph();
            ++m_pos;
            // A tab counts as two blanks. Indents 0 and 1 give "List Bullet", 2 and 3 give "List
            // Bullet 2", and deeper ones "List Bullet 3"; so one tab is level 2 and two tabs are
            // level 3.
            const qsizetype indent = m.captured(1).replace(QLatin1Char('\t'), QStringLiteral("  ")).size();
            const QString style = indent <= 1 ? QStringLiteral("List Bullet")
                                              : QStringLiteral("List Bullet %1").arg(indent <= 3 ? 2 : 3);
            addParagraph(m_state, itemContinuation(m.captured(2)), style);
        } else if ((m = m_re.numbered.match(raw)).hasMatch()) {
            flushParagraph();
            ++m_pos;
            // The typed number or letter stays in the text, so items keep the author's numbering.
            addParagraph(m_state, itemContinuation(m.captured(1) + QLatin1Char(' ') + m.captured(4)),
                         QStringLiteral("Nomeriran"));
        } else if (t.startsWith(QLatin1Char('>'))) {
            flushParagraph();
            ++m_pos;
            qsizetype i = 0;
            // Strips repeated marks as well: "> > текст" gives "текст". Each such line becomes a
            // note of its own.
            while (i < t.size() && (t.at(i) == QLatin1Char('>') || t.at(i).isSpace()))
                ++i;
            addParagraph(m_state, t.mid(i).trimmed(), QStringLiteral("Zabelezhka"));
        } else {
            // Nothing has been flushed or moved at this point, so the caller can still add the
            // line to the pending text.
            return false;
        }
        return true;
    }

    // The item text with the following lines up to a blank line or a line
    // that starts another construct.
    QString itemContinuation(QString text)
    {
        // Expects m_pos to be past the item's first line already, and leaves it on the line that
        // stopped the item.
        while (m_pos < m_lines.size() && !m_lines.at(m_pos).trimmed().isEmpty()
               && !m_re.blockStart.match(m_lines.at(m_pos)).hasMatch()) {
            text += QLatin1Char(' ') + m_lines.at(m_pos).trimmed();
            ++m_pos;
        }
        return text;
    }

    // The pending text lines as one plain paragraph.
    void flushParagraph()
    {
        // Does nothing when no text is pending, so every construct can call it first to keep the
        // text in order.
        QStringList parts;
        for (const QString &l : std::as_const(m_pending)) {
            if (!l.trimmed().isEmpty())
                parts.append(l.trimmed());
        }
        m_pending.clear();
        if (!parts.isEmpty())
            addParagraph(m_state, parts.join(QLatin1Char(' ')), QStringLiteral("Normal"));
    }

    // Shared with the walks of included files; the position, pending text and captions below
    // belong to this text alone.
    V5State &m_state;
    QString m_label;
    const Patterns &m_re;
    QStringList m_lines;
    qsizetype m_pos = 0;
    QStringList m_pending;
    // Optional, so that a caption line without text can be told from no caption line at all.
    std::optional<QString> m_tableCaption;
    QString m_figureCaption;
};

} // namespace v5convertImpl

void headingParagraph(V5State &state, const QString &text, int level)
{
    const QString title = v5convertImpl::capitalised(text);
    const int lvl = qBound(1, level, 5);
    const QString style = QStringLiteral("Heading %1").arg(lvl);
    appendBody(state, paragraphXml(state, style, inlineRuns(title, RunStyle())), true, true);
    // The limit of 3 has to agree with the range in tocInstruction(). Asterisks are removed
    // because the entries are written as plain runs: "**Обща** част" is listed as "Обща част".
    if (lvl <= 3)
        state.tocEntries.append({lvl, QString(title).remove(QLatin1Char('*')).simplified()});
}

void convertChapter(V5State &state, const QString &text, const QString &label)
{
    // Both ways out lower the counter again, so one refused include does not use up depth for
    // later ones.
    const int depth = state.includeDepth++;
    if (depth >= v5convertImpl::kMaxIncludeDepth) {
        state.result.errors.append(QStringLiteral("„%1“: вмъкването е твърде дълбоко (кръг?).").arg(label));
        --state.includeDepth;
        return;
    }
    v5convertImpl::ChapterWalk(state, text, label).run();
    // Keeps a landscape wish from reaching the next chapter; the page itself turns back only when
    // applyOrientation next runs.
    state.wantLandscape = false;
    --state.includeDepth;
}

} // namespace tp
