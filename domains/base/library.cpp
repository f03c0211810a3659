/*
 * Cuts Markdown text into records that are known by their 1-based line ranges, and derives file
 * families and outlines from names and headings. parseFile collects the source lines first: if it
 * finds any, readVariants starts a record at each one, otherwise readSections cuts at headings.
 * Both pull the end of a range back with lastContentLine and then let scanRange fill headings,
 * images and body. Since line numbers count from 1, list accesses use i - 1. Only contentDirs
 * looks at the disk; the shared layout names and patterns are constants built at first use.
 */
#include "domains/base/library.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace base {
namespace {

// Fixed names of the library layout, in one place.
struct LayoutNames
{
    QString workProgram = QStringLiteral("rabotna-programa-3/reference");
    // Order is preference: contentDirs takes the first of these that exists and ignores the other.
    QStringList supplements = {QStringLiteral("rabotna-programa-5"),
                               QStringLiteral("rabotna-programa-4")};
    // Starts with a slash because it is appended directly to a supplement name.
    QString supplementSub = QStringLiteral("/references/baza-4");
    QString reference = QStringLiteral("reference");
    QString indexFile = QStringLiteral("00-index.md");
};

const LayoutNames &layout()
{
    static const LayoutNames names;
    return names;
}

const QRegularExpression &ruleRe()
{
    // One character repeated three or more times and nothing else, so "--" and "- - -" do not
    // match. Surrounding spaces do not match either, so callers trim first.
    static const QRegularExpression re(QStringLiteral("^(-{3,}|\\*{3,}|_{3,})$"));
    return re;
}

const QRegularExpression &headingRe()
{
    // White space after the marks is required: "##Text" is no heading, nor is a line with seven
    // marks. The length of group 1 is the level.
    static const QRegularExpression re(QStringLiteral("^(#{1,6})\\s+(.+?)\\s*$"));
    return re;
}

const QRegularExpression &pictureRe()
{
    static const QRegularExpression re(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    return re;
}

const QRegularExpression &sourceRe1()
{
    // The form with only the label in bold: everything after "**ИЗТОЧНИК:**" is the source.
    static const QRegularExpression re(
        QStringLiteral("^\\*\\*\\s*ИЗТОЧНИК\\s*:\\s*\\*\\*\\s*(.+?)\\s*$"));
    return re;
}

const QRegularExpression &sourceRe2()
{
    // The form with label and source in bold: "**ИЗТОЧНИК: A** — B" gives source "A" and summary
    // "B". The dash and summary may be absent.
    static const QRegularExpression re(QStringLiteral(
        "^\\*\\*\\s*ИЗТОЧНИК\\s*:\\s*(.+?)\\s*\\*\\*\\s*(?:[—–-]+\\s*(.*))?$"));
    return re;
}

bool isBlank(const QString &trimmed)
{
    return trimmed.isEmpty();
}

// Source and summary of a trimmed line, or false when it is no source line.
bool sourceLine(const QString &t, QString *source, QString *summary)
{
    if (!t.startsWith(QLatin1String("**")))
        return false;
    // This pattern must be tried first: "**ИЗТОЧНИК:** A**" also matches the second one, which
    // would take "** A" as the source.
    QRegularExpressionMatch m = sourceRe1().match(t);
    if (m.hasMatch()) {
        *source = m.captured(1);
        summary->clear();
        return true;
    }
    m = sourceRe2().match(t);
    if (!m.hasMatch())
        return false;
    *source = m.captured(1);
    *summary = m.captured(2).trimmed();
    return true;
}

// Only the first line that is not blank can give the title, and only as a level-1 heading.
// Otherwise the file name without its last suffix serves, "x-2" for "d/x-2.md".
QString themeTitle(const QStringList &lines, const QString &path)
{
    QString theme;
    for (const QString &l : lines) {
        const QString t = l.trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith(QLatin1String("# ")))
            theme = t.mid(2).trimmed();
        break;
    }
    return theme.isEmpty() ? QFileInfo(path).completeBaseName() : theme;
}

// Last line of a..b (1-based) that is neither blank nor a rule, never a.
int lastContentLine(const QStringList &lines, int a, int b)
{
    if (b <= a)
        return b;
    for (int i = b; i > a; --i) {
        const QString t = lines.at(i - 1).trimmed();
        if (!isBlank(t) && !isHorizontalRule(t))
            return i;
    }
    return a;
}

// Appends to the record's headings and images but replaces its body, so it expects a fresh record.
// When first is greater than last, as for a source line with nothing below it, the body is empty.
void scanRange(const QStringList &lines, int first, int last, ParsedRecord *rec)
{
    QStringList body;
    for (int i = first; i <= last && i <= lines.size(); ++i) {
        const QString t = lines.at(i - 1).trimmed();
        if (isBlank(t) || isHorizontalRule(t))
            continue;
        const QRegularExpressionMatch h = headingRe().match(t);
        if (h.hasMatch())
            rec->headings.append(Heading{int(h.capturedLength(1)), h.captured(2).trimmed(), i});
        for (auto it = pictureRe().globalMatch(t); it.hasNext();)
            rec->images.append(it.next().captured(1).trimmed());
        // Heading and picture lines stay in the body too. As blank lines and rules are dropped, a
        // body line's position says nothing about its line in the file.
        body.append(t);
    }
    rec->body = body.join(QLatin1Char('\n'));
}

struct SourceLine
{
    int line;
    QString source;
    QString summary;
};

// Needs at least one source line, in ascending order, which parseFile ensures.
void readVariants(const QStringList &lines, const QList<SourceLine> &sources, ParsedFile *file)
{
    const int first = sources.first().line;
    // Text above the first source line becomes a "theme" record, but only with 40 or more content
    // characters, so a bare title leaves none.
    if (first != 1) {
        ParsedRecord theme;
        theme.kind = QStringLiteral("theme");
        theme.line = 1;
        theme.endLine = lastContentLine(lines, 1, first - 1);
        theme.title = file->theme;
        scanRange(lines, theme.line, theme.endLine, &theme);
        if (contentChars(theme.body) >= 40)
            file->records.append(theme);
    }
    for (int k = 0; k < sources.size(); ++k) {
        ParsedRecord v;
        v.kind = QStringLiteral("variant");
        v.ord = k + 1;
        v.line = sources.at(k).line;
        // With source lines at 5 and 20 in a file of 30 lines, the ranges are 5..19 and 20..30
        // before trailing blanks and rules are cut.
        const int next = k + 1 < sources.size() ? sources.at(k + 1).line - 1 : int(lines.size());
        v.endLine = lastContentLine(lines, v.line, next);
        v.source = sources.at(k).source;
        v.summary = sources.at(k).summary;
        // Scanning starts below the source line: v.line points at it, but the body does not hold
        // it.
        scanRange(lines, v.line + 1, v.endLine, &v);
        if (!v.headings.isEmpty())
            v.title = v.headings.first().text;
        else if (!v.summary.isEmpty())
            v.title = v.summary;
        else
            v.title = v.source.size() > 120 ? v.source.left(120) : v.source;
        // Kept even when the body is empty, so ord runs without gaps here.
        file->records.append(v);
    }
}

void readSections(const QStringList &lines, ParsedFile *file)
{
    QList<int> starts;
    bool textBefore = false;
    for (int i = 1; i <= lines.size(); ++i) {
        const QString t = lines.at(i - 1).trimmed();
        const QRegularExpressionMatch h = headingRe().match(t);
        // Deeper headings do not cut; they stay inside the section around them.
        if (h.hasMatch() && h.capturedLength(1) <= 2)
            starts.append(i);
        else if (starts.isEmpty() && !t.isEmpty())
            textBefore = true;
    }
    if (textBefore)
        starts.prepend(1);
    for (int k = 0; k < starts.size(); ++k) {
        ParsedRecord s;
        s.kind = QStringLiteral("section");
        s.ord = k + 1;
        s.line = starts.at(k);
        const int next = k + 1 < starts.size() ? starts.at(k + 1) - 1 : int(lines.size());
        s.endLine = lastContentLine(lines, s.line, next);
        scanRange(lines, s.line, s.endLine, &s);
        s.title = s.headings.isEmpty() ? file->theme : s.headings.first().text;
        // A section without content is dropped but its number stays used: in a file that opens
        // with "---" above its first heading, that heading's section has ord 2.
        if (contentChars(s.body) >= 1)
            file->records.append(s);
    }
}

} // namespace

QStringList splitLines(const QString &text)
{
    QString t = text;
    // Pairs go first; replacing "\r" alone first would turn each "\r\n" into two line ends and
    // shift all later line numbers.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

bool isHorizontalRule(const QString &line)
{
    return ruleRe().match(line).hasMatch();
}

// Used as a measure of real content: "**A b** # c" counts 3.
int contentChars(const QString &text)
{
    int n = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('*') || c == QLatin1Char('#'))
            continue;
        ++n;
    }
    return n;
}

QStringList contentDirs(const QString &root)
{
    const LayoutNames &names = layout();
    const QString base = root + QLatin1Char('/');
    // The layouts are tried in order: the work program with at most one supplement, then a
    // reference folder, then the root itself. The last is returned without a check that it exists.
    if (QFileInfo::exists(base + names.workProgram)) {
        QStringList dirs{names.workProgram};
        for (const QString &s : names.supplements) {
            if (QFileInfo::exists(base + s + names.supplementSub)) {
                dirs.append(s + names.supplementSub);
                break;
            }
        }
        return dirs;
    }
    // An index file directly in the root makes the root the content folder even when a reference
    // folder exists.
    if (QFileInfo::exists(base + names.reference) && !QFileInfo::exists(base + names.indexFile))
        return {names.reference};
    return {QString()};
}

ParsedFile parseFile(const QString &text, const QString &path)
{
    const QStringList lines = splitLines(text);
    ParsedFile file;
    file.theme = themeTitle(lines, path);
    QList<SourceLine> sources;
    for (int i = 1; i <= lines.size(); ++i) {
        SourceLine s{i, {}, {}};
        if (sourceLine(lines.at(i - 1).trimmed(), &s.source, &s.summary))
            sources.append(s);
    }
    // A single source line anywhere switches the whole file to variants, and headings then no
    // longer cut it. Blank text goes to readSections and gives no records.
    if (sources.isEmpty())
        readSections(lines, &file);
    else
        readVariants(lines, sources, &file);
    return file;
}

// Either member of a pair gives the same result: "d/x.md" and "d/x-2.md" both yield these two
// names. The folder is kept, and neither file needs to exist.
QStringList familyFiles(const QString &path)
{
    QString stem = path;
    if (stem.endsWith(QLatin1String(".md")))
        stem.chop(3);
    if (stem.endsWith(QLatin1String("-2")))
        stem.chop(2);
    return {stem + QLatin1String(".md"), stem + QLatin1String("-2.md")};
}

// Drops the folder as well, so files of the same name in different folders share a stem.
QString familyStem(const QString &path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".md")))
        name.chop(3);
    // At most one ending is removed: "x-2-4.md" gives "x-2".
    for (const char *ending : {"-2", "-4", "-p"}) {
        if (name.endsWith(QLatin1String(ending))) {
            name.chop(2);
            break;
        }
    }
    return name;
}

QList<OutlineItem> outline(const Record &record)
{
    QList<OutlineItem> items;
    if (record.headings.isEmpty())
        return items;
    // The highest heading level present becomes depth 1, so a record that starts at "###" is still
    // numbered from "1.".
    int baseLevel = 6;
    for (const Heading &h : record.headings)
        baseLevel = qMin(baseLevel, h.level);
    int counters[7] = {0, 0, 0, 0, 0, 0, 0};
    for (const Heading &h : record.headings) {
        const int d = qBound(1, h.level - baseLevel + 1, 6);
        // Skipped levels count as 1, so no number holds a zero: levels 2, 4, 3 give "1.",
        // "1.1.1.", "1.2.".
        for (int i = 1; i < d; ++i)
            counters[i] = counters[i] == 0 ? 1 : counters[i];
        ++counters[d];
        for (int i = d + 1; i <= 6; ++i)
            counters[i] = 0;
        QString number;
        for (int i = 1; i <= d; ++i)
            number += QString::number(counters[i]) + QLatin1Char('.');
        items.append(OutlineItem{d, number, h.text, h.line, record.endLine});
    }
    for (int i = 0; i < items.size(); ++i) {
        for (int j = i + 1; j < items.size(); ++j) {
            if (items.at(j).depth <= items.at(i).depth) {
                items[i].endLine = items.at(j).line - 1;
                break;
            }
        }
    }
    return items;
}

} // namespace base
