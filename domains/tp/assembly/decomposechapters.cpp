// tp::decomposeDocx: opening the package, the split-level pass, the body walk
// and the final chapters.
#include "domains/tp/assembly/decomposestate.h"

#include "formats/zipreader.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tp::razlozhi {

// Chapters are numbered in two digits; later ones go into the last.
constexpr int kLastChapterNumber = 99;

// The "p" and "tbl" elements of the body in order; content controls at body
// level are opened, since tables of contents and whole sections often stand
// inside one.
QList<int> bodyBlocks(const Tree &tree, int body)
{
    // Walks with its own stack instead of recursion. Children are pushed in reverse, so they pop
    // in document order: a body of p1, a control holding p2 and a table, then p3 gives p1, p2,
    // table, p3. Tables are not entered, so paragraphs in their cells are not blocks.
    QList<int> blocks;
    std::vector<int> todo(tree.at(body).children.crbegin(), tree.at(body).children.crend());
    while (!todo.empty()) {
        const int c = todo.back();
        todo.pop_back();
        if (tree.isW(c, u"p") || tree.isW(c, u"tbl")) {
            blocks.append(c);
        } else if (tree.isW(c, u"sdt") || tree.isW(c, u"sdtContent")) {
            const QList<int> &kids = tree.at(c).children;
            todo.insert(todo.end(), kids.crbegin(), kids.crend());
        }
    }
    return blocks;
}

// The smallest heading level and whether more than two paragraphs have it;
// the paragraph texts go to `texts`.
void splitLevelPass(DecomposeState &s, const QList<int> &blocks, const Styles &styles, QStringList *texts)
{
    // Runs before the body walk, which needs the split level to know which headings open chapters.
    // Paragraphs of a table of contents and blank ones are not counted, though their text still
    // goes to the list for the name search.
    QHash<int, int> counts;
    for (int b : blocks) {
        if (!s.doc->isW(b, u"p"))
            continue;
        const Paragraph p = readParagraph(*s.doc, b, styles);
        texts->append(p.text);
        if (p.text.trimmed().isEmpty() || isTocStyle(p))
            continue;
        const int level = headingLevel(p);
        if (level != 0)
            ++counts[level];
    }
    // Zero means that no heading was found; the count for it is then 0 and top-level splitting
    // stays off.
    s.splitLevel = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (s.splitLevel == 0 || it.key() < s.splitLevel)
            s.splitLevel = it.key();
    }
    // With one heading of level 1 and seven of level 2 the split level is 1 and its count 1, so
    // chapters do not open by style level. With three of level 2 and none above, each of the three
    // opens a chapter.
    s.topLevelSplits = counts.value(s.splitLevel) > 2;
}

// Writes the blocks into the chapters in order and carries two things from one to the next: the
// last text seen, which captions pictures, and whether a list is still open.
void bodyWalk(DecomposeState &s, const QList<int> &blocks, const Styles &styles, QList<Grid> *grids,
              int *textBoxes)
{
    QString previousText;
    bool listBefore = false;
    for (int b : blocks) {
        if (s.doc->isW(b, u"tbl")) {
            // List items are written without a blank line after them, so the first block that is
            // not an item has to close the list with one.
            if (listBefore)
                chapterAppend(s, QString(), 0);
            convertTable(s, b);
            // The cells are kept apart from the markup because the search for the old object's
            // names reads them after the walk.
            grids->append(tableCells(*s.doc, b));
            listBefore = false;
            continue;
        }
        const Paragraph p = readParagraph(*s.doc, b, styles);
        const bool listItem = isListStyle(p) && !p.text.trimmed().isEmpty();
        if (listBefore && !listItem)
            chapterAppend(s, QString(), 0);
        previousText = convertParagraph(s, p, previousText);
        // The paragraph's conversion has already emitted the pictures. This second pass asks only
        // for the text boxes, so neither is counted twice.
        collectPictures(*s.doc, b, nullptr, textBoxes);
        listBefore = listItem;
    }
}

// The joined chapter loses its title as a title, but not from the text, because its heading was
// written among its lines when it was opened. The blank line keeps the two texts apart.
void mergeInto(RawChapter &into, const RawChapter &c)
{
    into.lines.append(QString());
    into.lines.append(c.lines);
    into.length += c.length;
    into.outline.append(c.outline);
    into.images += c.images;
    into.tables += c.tables;
}

QList<RawChapter> mergedChapters(const QList<RawChapter> &raw)
{
    QList<RawChapter> out;
    for (const RawChapter &c : raw) {
        // Only a chapter opened by a bold line can be joined to the one before, and only when it
        // is short and has no pictures or tables. At length 2499 it is joined, at 2500 it stands
        // alone. Heading lines add nothing to the length.
        if (out.isEmpty() || c.styleHeading || c.length > 2499 || c.images > 0 || c.tables > 0)
            out.append(c);
        else
            mergeInto(out.last(), c);
    }
    return out;
}

int countOf(const QString &text, const QString &what)
{
    return int(text.count(what));
}

// Gives two texts: the lines as joined go out through the pointer for the old text, while the
// chapter gets them with runs of line breaks squeezed, so "а\n\n\n\nб" becomes "а\n\nб". The
// characters and marks are counted in the squeezed text.
DecomposedChapter finalChapter(const RawChapter &c, int number, QString *joined)
{
    static const QRegularExpression manyBreaks(QStringLiteral("\n{3,}"));
    DecomposedChapter d;
    d.number = number;
    d.title = c.title;
    *joined = c.lines.join(QLatin1Char('\n'));
    QString markup = *joined;
    markup.replace(manyBreaks, QStringLiteral("\n\n"));
    d.markup = markup.trimmed() + QLatin1Char('\n');
    d.headings = int(c.outline.size());
    for (const QChar ch : std::as_const(d.markup)) {
        if (!ch.isSpace() && ch != QLatin1Char('*') && ch != QChar(0x200B))
            ++d.chars;
    }
    d.images = c.images;
    d.tables = c.tables;
    d.checks = countOf(d.markup, kCheck);
    d.schedules = countOf(d.markup, QStringLiteral("{{tablica: ⟦ГРАФИК"));
    return d;
}

void finishChapters(DecomposeState &s, Decomposition &r, QList<ReportEntry> *report)
{
    QList<RawChapter> merged = mergedChapters(s.chapters);
    // A start chapter exists only when something stood before the first chapter heading; it takes
    // number 0 so that the real chapters still begin at 1.
    const int first = !merged.isEmpty() && !merged.first().styleHeading
                              && merged.first().title == kStartTitle
                          ? 0
                          : 1;
    // Numbers 1 to 99 leave room for 99 chapters, and a start chapter makes it 100. With 101
    // chapters and no start chapter, the last two are joined into number 99, even if a heading
    // style opened them.
    const int keep = kLastChapterNumber - first + 1;
    while (merged.size() > keep) {
        mergeInto(merged[keep - 1], merged.at(keep));
        merged.removeAt(keep);
    }
    QStringList texts;
    for (int i = 0; i < merged.size(); ++i) {
        const RawChapter &c = merged.at(i);
        QString joined;
        r.chapters.append(finalChapter(c, first + i, &joined));
        texts.append(joined);
        report->append({first + i, c.title, c.length, c.images, c.tables, c.outline});
    }
    r.oldText = texts.join(QStringLiteral("\n\n"));
}

Decomposition failed(Decomposition r, const QString &pattern)
{
    // Takes the result by value and keeps what is already in it, so a document cut by a reading
    // limit still carries that message when it fails for lack of a body.
    r.error = pattern.arg(r.source);
    return r;
}

// Whether the part's headers declare more than a part may hold.
bool tooLarge(const ZipReader &zip, const QString &name)
{
    for (const ZipEntry &e : zip.entries())
        if (e.name == name)
            return e.uncompressedSize > ZipReader::MaxPartBytes;
    return false;
}

int findBody(const Tree &tree)
{
    // Node 0 is the tree's own root, not an element of the file, so the document element is looked
    // for among its children.
    const int document = tree.wChild(0, u"document");
    return document < 0 ? -1 : tree.wChild(document, u"body");
}

} // namespace tp::razlozhi

namespace tp {

Decomposition decomposeDocx(const QString &path, const DecomposeOptions &options)
{
    using namespace razlozhi;
    Decomposition r;
    r.source = QFileInfo(path).fileName();
    const ZipReader zip(path);
    if (!zip.isOpen() || zip.directory() != ZipReader::Directory::Ok)
        return failed(r, QStringLiteral("„%1“ не може да се отвори като .docx."));
    const ZipPart main = zip.read(QStringLiteral("word/document.xml"));
    // Must come before the next check, which would otherwise report an oversized part as a missing
    // one.
    if (main.found && main.cut && tooLarge(zip, QStringLiteral("word/document.xml")))
        return failed(r, QStringLiteral("„%1“ е твърде голям: текстът на документа (word/document.xml) надхвърля "
                                        "256 MB."));
    if (!main.found || main.data.isEmpty() || main.cut)
        return failed(r, QStringLiteral("„%1“ не е документ на Word (липсва word/document.xml)."));
    // Needed before any paragraph is read, since headings, lists and contents lines are told by
    // style name. Without the part's data the tree has only its root and no style names are known.
    const Styles styles = parseStyles(zip.read(QStringLiteral("word/styles.xml")).data);
    const Tree doc = parseXml(main.data);
    static_assert(kMaxDepth == 256 && kMaxNodes == 2'000'000, "the messages name the limits");
    // Reaching a limit is not a failure: the part of the tree built so far is converted as usual,
    // and the message travels with the result.
    if (doc.limit == Tree::Limit::Depth)
        r.cutBy = QStringLiteral("„%1“ е вложен по-дълбоко от 256 нива — документът не се чете.").arg(r.source);
    else if (doc.limit == Tree::Limit::Nodes)
        r.cutBy = QStringLiteral("„%1“ има повече от 2 000 000 елемента — документът не се чете.").arg(r.source);
    const int body = findBody(doc);
    if (body < 0)
        return failed(r, QStringLiteral("„%1“ няма тяло на документа."));

    // The state points to the archive and the tree held in this function, so it must not outlive
    // the call.
    DecomposeState s;
    s.zip = &zip;
    s.doc = &doc;
    s.imageFolder = options.imageFolder;
    s.ownProposal = options.ownProposal;
    s.rels = parseRels(zip.read(QStringLiteral("word/_rels/document.xml.rels")).data);
    if (!options.baseFolders.isEmpty())
        s.baseHashes = baseImageHashes(options.baseFolders, options.hashFile);

    const QList<int> blocks = bodyBlocks(doc, body);
    QStringList texts;
    splitLevelPass(s, blocks, styles, &texts);
    QList<Grid> grids;
    bodyWalk(s, blocks, styles, &grids, &r.skippedTextBoxes);
    QList<ReportEntry> report;
    finishChapters(s, r, &report);
    r.images = s.images;
    // Needs both passes done: the paragraph texts come from the first and the table cells from the
    // second.
    r.names = oldObjectNames(texts, grids);
    r.composition = compositionReport(r.source, report, s, r.skippedTextBoxes, r.names);
    r.ok = true;
    return r;
}

} // namespace tp
