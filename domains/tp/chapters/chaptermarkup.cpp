// The chapter reader: a pre-pass for unbalanced markers and placeholders,
// one line pass that turns lines into blocks, and the checks over the
// top-level blocks (title, boxes, markers, counts).
#include "domains/tp/chapters/chaptermarkup.h"
#include "core/bgcount.h"

#include "domains/tp/chapters/markers.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace {

// Compiled once, on first use (thread-safe static initialisation), and only
// read afterwards: the parser runs on pool threads as well.
QRegularExpression markupPattern(const QString &pattern,
                                 QRegularExpression::PatternOptions options = {})
{
    QRegularExpression p(pattern, options);
    p.optimize();
    return p;
}

// The expressions that decide what a line is. Those anchored at the start expect trimmed text,
// except listItem, which needs the raw line to capture the indent.
struct MarkupPatterns
{
    // Groups are indent, mark and text. The mark must be followed by a space or tab and some text,
    // so "**Цел**" and a lone "-" are no items. Numbers have up to three digits, and letters need
    // a ")".
    QRegularExpression listItem = markupPattern(
        QStringLiteral("^([ \\t]*)([-*•]|\\d{1,3}[.)]|[а-яa-z][)])[ \\t]+(\\S.*)$"));
    QRegularExpression rule = markupPattern(QStringLiteral("^(-{3,}|\\*{3,}|_{3,})$"));
    QRegularExpression positions =
        markupPattern(QStringLiteral("^отнася се за позици[ия]\\s*(:?)(.*)$"),
                      QRegularExpression::CaseInsensitiveOption);
    QRegularExpression headingNumber = markupPattern(QStringLiteral("^\\d+(\\.\\d+)*\\.?\\s"));
    QRegularExpression imageWidth =
        markupPattern(QStringLiteral("\\)\\{w=(\\d+(?:[.,]\\d+)?)\\}$"));
    QRegularExpression separatorCell = markupPattern(QStringLiteral("^:?-{2,}:?$"));
    // The colon may stand inside the bold (groups 1 and 2) or after it (groups 3 and 4);
    // labelParagraph picks the pair that matched.
    QRegularExpression boldLabel = markupPattern(
        QStringLiteral("^\\*\\*(.+?):\\*\\*\\s*(.*)$|^\\*\\*(.+?)\\*\\*\\s*:\\s*(.*)$"));
    // The colon must be followed by whitespace or the end of the line, so "10:30" is not read as a
    // label.
    QRegularExpression plainLabel = markupPattern(QStringLiteral("^([^:]{2,80}?):(?:\\s+(.*))?$"));
    // The lookbehind wants no letter before the word, so "конфиг. 3" is not taken for a figure
    // reference.
    QRegularExpression figureNumber = markupPattern(
        QStringLiteral("(?<!\\p{L})(фиг\\.|фигура|табл\\.|таблица)\\s*(№\\s*)?\\d+"),
        QRegularExpression::CaseInsensitiveOption
            | QRegularExpression::UseUnicodePropertiesOption);
};

const MarkupPatterns &markupPatterns()
{
    static const MarkupPatterns patterns;
    return patterns;
}

int markupCharCount(const QString &text)
{
    return int(text.size() - text.count(QLatin1Char('*')));
}

// Characters of a block other than "*": its texts, items, positions, cells
// and children; none for includes, rules, comments and bad lines.
int blockCharCount(const Block &b)
{
    if (b.kind == Block::Include || b.kind == Block::Rule || b.kind == Block::Comment
        || b.kind == Block::Bad)
        return 0;
    int n = markupCharCount(b.text);
    // labelParagraph moves the attribute name out of the text, so it is added back. A box's label
    // is its markup word and is not counted.
    if (b.kind == Block::Paragraph)
        n += markupCharCount(b.label);
    for (const ListItem &item : b.items)
        n += markupCharCount(item.text);
    for (const QString &position : b.positions)
        n += markupCharCount(position);
    for (const QStringList &row : b.rows) {
        for (const QString &cell : row)
            n += markupCharCount(cell);
    }
    for (const Block &child : b.children)
        n += blockCharCount(child);
    return n;
}

// The cells of one table line: the outer bars dropped, split at every bar
// not preceded by a backslash; "\|" is a bar inside a cell.
QStringList chapterTableCells(const QString &line)
{
    QString body = line.mid(1);
    // The closing bar is optional, and an escaped one at the end belongs to the last cell. "| a \|
    // b | c |" gives "a | b" and "c".
    if (body.endsWith(QLatin1Char('|')) && !body.endsWith(QStringLiteral("\\|")))
        body.chop(1);
    QStringList cells;
    QString cell;
    for (qsizetype k = 0; k < body.size(); ++k) {
        const QChar c = body.at(k);
        if (c == QLatin1Char('\\') && k + 1 < body.size() && body.at(k + 1) == QLatin1Char('|')) {
            cell += QLatin1Char('|');
            ++k;
        } else if (c == QLatin1Char('|')) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no bar after it. It is appended even when empty, so a row has at least one
    // cell; readTable's separator test relies on that.
    cells << cell.trimmed();
    return cells;
}

bool chapterMayBeListItem(const QString &line)
{
    // A cheap test that spares other lines the expression. It must accept every first character
    // that listItem accepts as a mark, or such items would turn into paragraphs. The line must not
    // be empty.
    const QChar c = line.at(0);
    return c == QLatin1Char('-') || c == QLatin1Char('*') || c == u'•' || c.isDigit()
           || (c >= u'а' && c <= u'я') || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Markers must come in pairs and photo placeholders are not allowed; lines
// inside comments are not checked.
void chapterPrePass(const QStringList &lines, QList<Issue> &issues)
{
    bool comment = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // This follows the same rules as openComment and continueComment; if they differed, the
        // pre-pass and the reader would disagree on which lines are comments.
        if (comment) {
            comment = !line.contains(QStringLiteral("-->"));
            continue;
        }
        if (line.startsWith(QStringLiteral("<!--"))) {
            comment = !line.mid(4).contains(QStringLiteral("-->"));
            continue;
        }
        if (line.count(markerOpen()) != line.count(markerClose()))
            issues << Issue::error(i + 1, QStringLiteral("marker-unclosed"),
                                   QStringLiteral("Незатворен маркер — „⟦“ и „⟧“ трябва да са по двойки."));
        if (line.contains(QStringLiteral("МЯСТО ЗА СНИМКА"), Qt::CaseInsensitive))
            issues << Issue::warning(i + 1, QStringLiteral("photo-placeholder"),
                                     QStringLiteral("„МЯСТО ЗА СНИМКА“ не се допуска — снимка от "
                                                    "основата или каталога, а ако няма — само текст."));
    }
}

// Reads the lines of a chapter into its top-level blocks and findings.
struct ChapterReader
{
    Chapter &ch;
    const QStringList &lines;
    const MarkupPatterns &re = markupPatterns();
    int chapterNumber = 0;
    bool commentOpen = false;
    bool boxOpen = false;
    Block box;
    bool previousItem = false; // the previous non-blank line was a list item
    QList<int> indents;        // indent stack of the current list
    int counters[6] = {0, 0, 0, 0, 0, 0}; // heading counters by level, 1..5
    int previousLevel = 0;

    ChapterReader(Chapter &chapter, const QStringList &chapterLines, int number)
        : ch(chapter), lines(chapterLines), chapterNumber(number)
    {
        counters[1] = chapterNumber - 1;
    }

    // Where new blocks go. Box contents are kept as children here, so an index into ch.blocks
    // never points inside a box. Headings skip this and append to ch.blocks directly.
    QList<Block> &target() { return boxOpen ? box.children : ch.blocks; }

    void error(int line, const QString &code, const QString &message)
    {
        ch.issues << Issue::error(line, code, message);
    }
    void warning(int line, const QString &code, const QString &message)
    {
        ch.issues << Issue::warning(line, code, message);
    }

    Block &add(int kind, int n, const QString &text)
    {
        Block b;
        b.kind = kind;
        b.line = b.endLine = n;
        b.text = text;
        target().append(std::move(b));
        // The reference points into the list and holds only until the next append to it or, inside
        // a box, until the box is closed.
        return target().last();
    }

    void addBad(int n, const QString &raw) { add(Block::Bad, n, raw); }

    void closeBox(int endLine)
    {
        box.endLine = std::max(box.line, endLine);
        boxOpen = false;
        // The box is moved out, children included, so callers must read its label and line before
        // closing. The fresh Block leaves nothing behind for the next box.
        ch.blocks.append(std::move(box));
        box = Block();
    }

    void readAll()
    {
        const int count = int(lines.size());
        // readLine may take several lines, as for tables and position lists, and the loop goes on
        // after the last of them.
        for (int i = 0; i < count; ++i)
            i = readLine(i);
        finish(count);
    }

    // Reads the line at index i; returns the index of the last line it took.
    int readLine(int i)
    {
        const int n = i + 1;
        const QString &raw = lines.at(i);
        if (commentOpen) {
            continueComment(raw, n);
            return i;
        }
        const QString line = raw.trimmed();
        // A blank line returns before previousItem is updated, so it doesn't end a list: items on
        // both sides of it share one List block.
        if (line.isEmpty())
            return i;
        bool item = false;
        // Each line takes the first branch that fits, and the paragraph at the end catches the
        // rest. readItem may refuse a line that passed the first-character test, such as "**Цел:**
        // …"; it changes nothing then, and the line becomes a paragraph. Items get the raw line,
        // since its indent sets their level.
        if (line.startsWith(QStringLiteral("<!--")))
            openComment(raw, line, n);
        else if (line.startsWith(QStringLiteral(":::")))
            readBoxLine(raw, line, n);
        else if (line.startsWith(QLatin1Char('#')))
            readHeading(line, n);
        else if (line.startsWith(QStringLiteral("{{")))
            readInclude(raw, line, n);
        else if (line.startsWith(QStringLiteral("![")))
            readImage(raw, line, n);
        else if (line.startsWith(QLatin1Char('|')))
            i = readTable(i);
        else if (QStringLiteral("-*_").contains(line.at(0)) && re.rule.match(line).hasMatch())
            add(Block::Rule, n, QString());
        else if (line.startsWith(QStringLiteral("отнася"), Qt::CaseInsensitive)
                 && re.positions.match(line).hasMatch())
            i = readPositions(i, re.positions.match(line));
        else if (chapterMayBeListItem(line) && readItem(raw, n))
            item = true;
        else
            readParagraph(line, n);
        // Comments, tables and other non-blank lines clear this, so an item after one of them
        // starts a new list.
        previousItem = item;
        return i;
    }

    void continueComment(const QString &raw, int n)
    {
        QList<Block> &list = target();
        if (!list.isEmpty() && list.last().kind == Block::Comment) {
            list.last().text += QLatin1Char('\n') + raw;
            list.last().endLine = n;
        }
        if (raw.contains(QStringLiteral("-->")))
            commentOpen = false;
    }

    void openComment(const QString &raw, const QString &line, int n)
    {
        add(Block::Comment, n, raw);
        // Searching starts after the opener, because in "<!-->" the dashes of the opener would
        // also pass for an end.
        commentOpen = !line.mid(4).contains(QStringLiteral("-->"));
    }

    void readBoxLine(const QString &raw, const QString &line, int n);
    void openBox(const QString &rest, int n);
    void readHeading(const QString &line, int n);
    QString headingNumber(int level);
    void readInclude(const QString &raw, const QString &line, int n);
    void checkInclude(const Block &b, const QString &inner);
    void readImage(const QString &raw, const QString &line, int n);
    int readTable(int i);
    void checkTable(const Block &b, const QList<int> &rowLines);
    int readPositions(int i, const QRegularExpressionMatch &m);
    bool readItem(const QString &raw, int n);
    void readParagraph(const QString &line, int n);
    void labelParagraph(Block &b, const QString &line);
    void checkFigureNumber(const QString &text, int n);
    void finish(int count);
};

// "::: word title" opens a box (closing an open one); a bare ":::" closes
// the open box, and without one is a bad line.
void ChapterReader::readBoxLine(const QString &raw, const QString &line, int n)
{
    const QString rest = line.mid(3).trimmed();
    if (!rest.isEmpty()) {
        openBox(rest, n);
    } else if (boxOpen) {
        closeBox(n);
    } else {
        error(n, QStringLiteral("box-stray"), QStringLiteral("„:::“ без отворено каре или мярка."));
        addBad(n, raw);
    }
}

void ChapterReader::openBox(const QString &rest, int n)
{
    if (boxOpen) {
        // The finding goes to the line where the open box began; the message names the line that
        // cut it off. It has to be built before closeBox, which empties `box`.
        error(box.line, QStringLiteral("box-unclosed"),
              QStringLiteral("„::: %1“ не е затворено с „:::“ преди следващото каре (ред %2).")
                  .arg(box.label, QString::number(n)));
        closeBox(n - 1);
    }
    qsizetype space = 0;
    while (space < rest.size() && !rest.at(space).isSpace())
        ++space;
    box = Block();
    box.kind = Block::Box;
    box.line = n;
    box.label = rest.left(space).toLower();
    box.text = rest.mid(space).trimmed();
    boxOpen = true;
    // An unknown word only adds a finding. The box opens all the same and collects its children,
    // but checkChapterBlocks counts it neither as a measure nor as a box.
    if (box.label != u"мярка" && box.label != u"каре")
        error(n, QStringLiteral("box-unknown"),
              QStringLiteral("Непознато каре „::: %1“ — допустими са „::: мярка“ и „::: каре“.")
                  .arg(box.label));
}

// A heading closes an open box and takes the next number of its level;
// every heading number begins with the chapter's.
void ChapterReader::readHeading(const QString &line, int n)
{
    if (boxOpen) {
        error(box.line, QStringLiteral("box-unclosed"),
              QStringLiteral("„::: %1“ не е затворено с „:::“ преди заглавието на ред %2.")
                  .arg(box.label, QString::number(n)));
        closeBox(n - 1);
    }
    int hashes = 0;
    while (hashes < line.size() && line.at(hashes) == QLatin1Char('#'))
        ++hashes;
    if (hashes > 5)
        warning(n, QStringLiteral("heading-level"),
                QStringLiteral("Заглавие от %1 ниво → ниво 5 (както в сглобяването на DOCX; "
                               "допустими са до 5 — #####).")
                    .arg(hashes));
    const int level = std::min(hashes, 5);
    const QString text = line.mid(hashes).trimmed();
    // Text after the hashes means the line is longer than `hashes`, so at(hashes) is in range; the
    // empty test has to come first.
    if (!text.isEmpty() && !line.at(hashes).isSpace())
        warning(n, QStringLiteral("heading-space"),
                QStringLiteral("Липсва интервал след „%1“.").arg(line.left(hashes)));
    if (text.isEmpty())
        error(n, QStringLiteral("heading-empty"), QStringLiteral("Празно заглавие."));
    if (re.headingNumber.match(text).hasMatch())
        warning(n, QStringLiteral("heading-number"),
                QStringLiteral("Заглавието е номерирано на ръка — номерата се слагат автоматично."));
    // Going down one level at a time passes, and so does any step up: 1 to 3 warns, 3 to 1 does
    // not. previousLevel is 0 before the first heading, which is never a jump.
    if (previousLevel > 0 && level >= previousLevel + 2)
        warning(n, QStringLiteral("heading-jump"),
                QStringLiteral("Заглавие от %1 ниво след заглавие от %2 ниво — пропуснато ниво.")
                    .arg(level)
                    .arg(previousLevel));
    Block b;
    b.kind = Block::Heading;
    b.line = b.endLine = n;
    b.level = level;
    b.text = text;
    b.number = headingNumber(level);
    ch.blocks.append(std::move(b));
    ++ch.headings;
    previousLevel = level;
}

QString ChapterReader::headingNumber(int level)
{
    // Traced for chapter 3: "#" gives "3.", "##" gives "3.1.", a "####" after it fills the skipped
    // level with 1 and gives "3.1.1.1.", and the next "##" gives "3.2.". If the text starts with
    // "##", the max on the first counter lifts 2 to 3, so the number still begins with the
    // chapter's.
    if (level == 1) {
        ++counters[1];
    } else {
        counters[1] = std::max(counters[1], chapterNumber);
        for (int k = 2; k < level; ++k)
            counters[k] = std::max(counters[k], 1);
        ++counters[level];
    }
    for (int k = level + 1; k <= 5; ++k)
        counters[k] = 0;
    QString number;
    for (int k = 1; k <= level; ++k)
        number += QString::number(counters[k]) + QLatin1Char('.');
    return number;
}

// "{{tablica: име.json}}" or "{{vkluchi: име.md}}" on a line of its own.
void ChapterReader::readInclude(const QString &raw, const QString &line, int n)
{
    if (!line.endsWith(QStringLiteral("}}"))) {
        error(n, QStringLiteral("include-syntax"),
              QStringLiteral("„{{“ без „}}“ — директивата е на един ред: {{tablica: име.json}} или "
                             "{{vkluchi: име.md}}."));
        addBad(n, raw);
        return;
    }
    // The line starts with "{{" and ends with "}}", so it has at least four characters and the
    // length can't go below zero.
    const QString inner = line.mid(2, line.size() - 4).trimmed();
    const qsizetype colon = inner.indexOf(QLatin1Char(':'));
    Block b;
    b.kind = Block::Include;
    b.line = b.endLine = n;
    b.label = (colon < 0 ? inner : inner.left(colon)).trimmed().toLower();
    b.path = colon < 0 ? QString() : inner.mid(colon + 1).trimmed();
    checkInclude(b, inner);
    if (b.label == QLatin1String("tablica"))
        ++ch.tables;
    else if (b.label == QLatin1String("vkluchi"))
        ++ch.includes;
    target().append(std::move(b));
}

void ChapterReader::checkInclude(const Block &b, const QString &inner)
{
    const bool table = b.label == QLatin1String("tablica");
    // The tests form one chain, so an include gets one finding at most, and each test can count on
    // the earlier ones: the path is known to be non-empty when its ending is checked.
    if (!table && b.label != QLatin1String("vkluchi")) {
        error(b.line, QStringLiteral("include-unknown"),
              QStringLiteral("Непозната директива „{{%1}}“ — допустими са {{tablica: име.json}} и "
                             "{{vkluchi: име.md}}.")
                  .arg(inner));
    } else if (b.path.isEmpty()) {
        error(b.line, QStringLiteral("include-empty"),
              QStringLiteral("„{{%1: …}}“ няма име на файл.").arg(b.label));
    } else if (b.path.contains(markerOpen())) {
        // A marker stands in for a table still to be made.
    } else if (!b.path.endsWith(table ? QStringLiteral(".json") : QStringLiteral(".md"),
                                Qt::CaseInsensitive)) {
        error(b.line, QStringLiteral("include-ext"),
              table ? QStringLiteral("{{tablica: …}} очаква .json файл — таблиците се генерират от "
                                     "програмата.")
                    : QStringLiteral("{{vkluchi: …}} очаква .md файл."));
    } else if (!isSafeRelativePath(b.path)) {
        error(b.line, QStringLiteral("include-path"),
              QStringLiteral("Пътят „%1“ трябва да е относителен — без „..“ и без абсолютен път.")
                  .arg(b.path));
    }
}

// "![надпис](път)" with an optional width "{w=12,5}" right after it.
void ChapterReader::readImage(const QString &raw, const QString &line, int n)
{
    QString body = line;
    double width = 0;
    const QRegularExpressionMatch w = re.imageWidth.match(line);
    if (w.hasMatch()) {
        width = w.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        // Cuts the width off but keeps the ")" that the expression also matched, as the checks
        // below need it.
        body = line.left(w.capturedStart() + 1);
    }
    // The last "](" splits caption from path, so a caption may hold brackets of its own. When it
    // isn't found the result is -1, which the `mid < 2` test covers.
    const qsizetype mid = body.lastIndexOf(QStringLiteral("]("));
    if (!body.endsWith(QLatin1Char(')')) || mid < 2) {
        error(n, QStringLiteral("image-syntax"),
              QStringLiteral("Снимката се пише на отделен ред: ![надпис](път)."));
        addBad(n, raw);
        return;
    }
    Block b;
    b.kind = Block::Image;
    b.line = b.endLine = n;
    b.text = body.mid(2, mid - 2).trimmed();
    // For "![A](b.jpg)" mid is 3 and the size 11: the path starts at 5 and takes 11 - 3 - 3 = 5
    // characters, leaving out "](" and the final ")".
    b.path = body.mid(mid + 2, body.size() - mid - 3).trimmed();
    b.width = width;
    if (b.path.isEmpty())
        error(n, QStringLiteral("image-path"), QStringLiteral("Снимката няма път."));
    else if (!isSafeRelativePath(b.path))
        error(n, QStringLiteral("image-path"),
              QStringLiteral("Пътят на снимката „%1“ трябва да е относителен — без „..“ и без "
                             "абсолютен път.")
                  .arg(b.path));
    if (b.text.isEmpty())
        warning(n, QStringLiteral("image-caption"),
                QStringLiteral("Снимката няма надпис — надписът е това, което се вижда на нея (по "
                               "каталога)."));
    ++ch.images;
    target().append(std::move(b));
}

// The table takes every following line that begins with a bar; returns the
// index of its last line.
int ChapterReader::readTable(int i)
{
    Block b;
    b.kind = Block::Table;
    b.line = i + 1;
    QList<int> rowLines;
    int k = i;
    for (; k < lines.size(); ++k) {
        const QString line = lines.at(k).trimmed();
        if (!line.startsWith(QLatin1Char('|')))
            break;
        b.rows << chapterTableCells(line);
        rowLines << k + 1;
    }
    // k is the index of the first line not taken, which equals the 1-based number of the last row:
    // rows at indexes 4 to 6 leave k at 7, endLine is 7 and the returned index is 6.
    b.endLine = k;
    const bool separator = b.rows.size() >= 2
        && std::all_of(b.rows.at(1).cbegin(), b.rows.at(1).cend(), [this](const QString &cell) {
               return re.separatorCell.match(cell).hasMatch();
           });
    if (separator) {
        // rowLines must lose the same entry, or checkTable would report the wrong line numbers.
        b.rows.removeAt(1);
        rowLines.removeAt(1);
        b.hasHeader = true;
    } else {
        warning(b.line, QStringLiteral("table-header"),
                QStringLiteral("Таблицата няма заглавен ред — след първия ред се слага „|---|---|“."));
    }
    checkTable(b, rowLines);
    ++ch.tables;
    target().append(std::move(b));
    return k - 1;
}

void ChapterReader::checkTable(const Block &b, const QList<int> &rowLines)
{
    // The first row sets the expected number of cells, so a single row has nothing to be compared
    // with.
    if (b.rows.size() < 2)
        return;
    const qsizetype first = b.rows.first().size();
    for (int r = 1; r < b.rows.size(); ++r) {
        if (b.rows.at(r).size() != first)
            warning(rowLines.at(r), QStringLiteral("table-columns"),
                    QStringLiteral("Редът има %1, а първият — %2.")
                        .arg(bgnum::counted(b.rows.at(r).size(), QStringLiteral("колона"), QStringLiteral("колони")), QString::number(first)));
    }
}

// "Отнася се за позиции: 12; 14" and the list items that follow it;
// returns the index of the last line it took.
int ChapterReader::readPositions(int i, const QRegularExpressionMatch &m)
{
    const int n = i + 1;
    Block b;
    b.kind = Block::Positions;
    b.line = b.endLine = n;
    if (m.captured(1).isEmpty())
        warning(n, QStringLiteral("positions-colon"),
                QStringLiteral("След „Отнася се за позиции“ се слага двоеточие."));
    // Positions on the same line are split at ";" and empty parts dropped, so "12; 14;" gives two.
    for (const QString &part : m.captured(2).split(QLatin1Char(';'))) {
        if (!part.trimmed().isEmpty())
            b.positions << part.trimmed();
    }
    // `last` moves over blank lines but endLine only over items: trailing blanks are taken without
    // making the block longer. The items are read here directly, so they become positions, not a
    // List block. The first line that is neither blank nor an item ends the list.
    int last = i;
    for (int k = i + 1; k < lines.size(); ++k) {
        ListItem item;
        int indent = 0;
        if (lines.at(k).trimmed().isEmpty()) {
            last = k;
        } else if (markup::readListItem(lines.at(k), item, indent)) {
            b.positions << item.text;
            b.endLine = k + 1;
            last = k;
        } else {
            break;
        }
    }
    if (b.positions.isEmpty())
        error(n, QStringLiteral("positions-empty"),
              QStringLiteral("„Отнася се за позиции:“ без позиции — изброяват се дословно от КСС, "
                             "по една на ред „- …“."));
    ch.positions += int(b.positions.size());
    target().append(std::move(b));
    return last;
}

// A list item joins the open list, or opens one; its level follows the
// indent stack (at most 2).
bool ChapterReader::readItem(const QString &raw, int n)
{
    ListItem item;
    int indent = 0;
    if (!markup::readListItem(raw, item, indent))
        return false;
    QList<Block> &list = target();
    // Box fences clear previousItem too, so an item never joins a list across the edge of a box.
    if (!previousItem || list.isEmpty() || list.last().kind != Block::List) {
        add(Block::List, n, QString());
        indents.clear();
    }
    // Indents 0, 2, 4, 6 give levels 0, 1, 2, 2, and going back to 2 pops 6 and 4 and gives level
    // 1. Only the order of the widths matters, not their size.
    while (!indents.isEmpty() && indents.last() > indent)
        indents.removeLast();
    if (indents.isEmpty() || indents.last() < indent)
        indents.append(indent);
    item.level = std::min(int(indents.size()) - 1, 2);
    item.line = n;
    Block &block = target().last();
    checkFigureNumber(item.text, n);
    block.items.append(std::move(item));
    block.endLine = n;
    return true;
}

void ChapterReader::readParagraph(const QString &line, int n)
{
    Block &b = add(Block::Paragraph, n, line);
    // Outside a box a line such as "Срок: 10 дни" stays whole in the text. The checks below use
    // `line`, since labelParagraph may have shortened b.text.
    if (boxOpen)
        labelParagraph(b, line);
    if (line.contains(QStringLiteral("{{")))
        error(n, QStringLiteral("include-inline"),
              QStringLiteral("Директивите {{…}} се пишат на отделен ред."));
    if (line.contains(QStringLiteral("![")))
        error(n, QStringLiteral("image-inline"),
              QStringLiteral("Снимката се пише на отделен ред: ![надпис](път)."));
    checkFigureNumber(line, n);
    ++ch.paragraphs;
}

// Inside a box a paragraph may begin with an attribute name and a colon,
// in bold ("**Цел на мярката:** …") or plain ("Срок: 10 дни"). A plain name
// begins with a capital and holds no sentence punctuation or quotes.
void ChapterReader::labelParagraph(Block &b, const QString &line)
{
    const QRegularExpressionMatch bold = re.boldLabel.match(line);
    if (bold.hasMatch()) {
        // A group that took no part in the match starts at -1; the text is the group right after
        // the name. Bold names skip the capital and punctuation tests below.
        const int group = bold.capturedStart(1) >= 0 ? 1 : 3;
        b.label = bold.captured(group).trimmed();
        b.text = bold.captured(group + 1).trimmed();
        return;
    }
    const QRegularExpressionMatch plain = re.plainLabel.match(line);
    if (!plain.hasMatch())
        return;
    const QString name = plain.captured(1).trimmed();
    static const QString forbidden = QStringLiteral(".!?;„“\"");
    // The empty test protects at(0). A sentence such as "Виж чл. 5: …" holds a point before the
    // colon and so keeps its text whole.
    if (name.isEmpty() || !name.at(0).isUpper()
        || std::any_of(forbidden.cbegin(), forbidden.cend(),
                       [&name](QChar c) { return name.contains(c); }))
        return;
    b.label = name;
    b.text = plain.captured(2).trimmed();
}

// Figure and table numbers belong to Word, not to the text.
void ChapterReader::checkFigureNumber(const QString &text, int n)
{
    // A cheap test before the expression. Each word in figureNumber contains "фиг" or "табл"; a
    // new word there needs its stem here too.
    if (!text.contains(QStringLiteral("фиг"), Qt::CaseInsensitive)
        && !text.contains(QStringLiteral("табл"), Qt::CaseInsensitive))
        return;
    const QRegularExpressionMatch m = re.figureNumber.match(text);
    if (m.hasMatch())
        warning(n, QStringLiteral("figure-number"),
                QStringLiteral("„%1“ — в текста без номер на фигура или таблица („схемата по-долу“, "
                               "„таблицата по-долу“); номерата слага Word.")
                    .arg(m.captured(0)));
}

void ChapterReader::finish(int count)
{
    // The comment check runs before the box is closed: a comment opened inside the box is in its
    // children, and target() reaches them only while boxOpen is set.
    if (commentOpen) {
        const QList<Block> &list = target();
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            if (it->kind == Block::Comment) {
                warning(it->line, QStringLiteral("comment-unclosed"),
                        QStringLiteral("Коментарът „<!--“ не е затворен с „-->“."));
                break;
            }
        }
    }
    if (boxOpen) {
        error(box.line, QStringLiteral("box-unclosed"),
              QStringLiteral("„::: %1“ не е затворено с „:::“.").arg(box.label));
        closeBox(count);
    }
}

// The title rule, box counts and checks, the marker scan and the character
// count, over the top-level blocks.
void checkChapterBlocks(Chapter &ch)
{
    // Comments may stand before the title. A chapter with no other blocks gets no finding here.
    const auto first = std::find_if(ch.blocks.cbegin(), ch.blocks.cend(),
                                    [](const Block &b) { return b.kind != Block::Comment; });
    if (first != ch.blocks.cend() && (first->kind != Block::Heading || first->level != 1))
        ch.issues << Issue::warning(first->line, QStringLiteral("no-title"),
                                    QStringLiteral("Главата започва със заглавие от 1 ниво — "
                                                   "изискването дословно („# …“)."));
    for (Block &b : ch.blocks) {
        if (b.kind == Block::Box) {
            const bool measure = b.label == u"мярка";
            if (measure)
                ++ch.measures;
            if (measure && b.text.isEmpty())
                ch.issues << Issue::warning(b.line, QStringLiteral("measure-title"),
                                            QStringLiteral("Мярката няма заглавие — пише се на "
                                                           "същия ред: „::: мярка Заглавие на "
                                                           "мярката“."));
            if (b.label == u"каре")
                ++ch.boxes;
            if (b.children.isEmpty())
                ch.issues << Issue::warning(b.line, QStringLiteral("box-empty"),
                                            QStringLiteral("Празно „::: %1“.").arg(b.label));
        }
        scanMarkers(b, ch.issues, ch.markers);
        // blockCharCount goes into children itself, so summing the top-level blocks counts each
        // character once.
        ch.chars += blockCharCount(b);
    }
}

} // namespace

namespace markup {

bool readListItem(const QString &raw, ListItem &item, int &indent)
{
    // The raw line is needed here, since trimming would lose the indent. When there is no match,
    // item and indent are left as they were.
    const QRegularExpressionMatch m = markupPatterns().listItem.match(raw);
    if (!m.hasMatch())
        return false;
    indent = 0;
    // A tab counts as 4 and a space as 1, so a tab and two spaces give 6.
    for (const QChar c : m.capturedView(1))
        indent += c == QLatin1Char('\t') ? 4 : 1;
    const QString mark = m.captured(2);
    // The three bullet signs become one; numbers and letters keep the mark as written, such as
    // "2)".
    const bool bullet = mark == QLatin1String("-") || mark == QLatin1String("*") || mark == u"•";
    item.marker = bullet ? QStringLiteral("•") : mark;
    item.text = m.captured(3).trimmed();
    return true;
}

} // namespace markup

Chapter parseChapter(const QString &text, int chapterNumber)
{
    Chapter ch;
    const QStringList lines = textLines(text);
    chapterPrePass(lines, ch.issues);
    ChapterReader(ch, lines, chapterNumber).readAll();
    // readAll has to finish first, because it closes a box still open at the end, and until then
    // that box is not in ch.blocks.
    checkChapterBlocks(ch);
    // Findings don't arrive in line order: the pre-pass runs over the whole text first, and an
    // unclosed box is reported on its opening line long after. The stable sort keeps the order of
    // discovery within a line.
    std::stable_sort(ch.issues.begin(), ch.issues.end(),
                     [](const Issue &a, const Issue &b) { return a.line < b.line; });
    markup::buildHierarchy(ch);
    return ch;
}

} // namespace tp
