/*
 * Converts parsed blocks into view records by recursion: blockToMap chooses the record by block
 * kind, and boxes and included files come back through blocksToList for their children. One
 * BlockContext travels through the whole conversion, giving the search folders and gathering
 * findings, so foundIssues is complete after the last block has been converted. Pictures, tables
 * and includes are all located by findInDirs, whose empty answer becomes a `missing` record
 * instead of stopping the chapter. The line override passes down unchanged through boxes and is
 * set to the directive's line for included blocks.
 */
#include "models/tpblocks.h"

#include "core/safepath.h"
#include "domains/tp/chapters/markers.h"
#include "models/tpbridge.h"
#include "models/tptables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

QString TpBridge::styled(const QString &text)
{
    // The patterns are static because styled runs for every cell and paragraph, and compiling them
    // each time would be costly. The dot does not match a line break, so emphasis that opens on
    // one line and closes on the next keeps its asterisks.
    static const QRegularExpression marker(QStringLiteral("⟦([^⟧]*)⟧"));
    // Three asterisks are bold and italic at once, nested properly.
    static const QRegularExpression boldItalic(QStringLiteral("\\*\\*\\*(?!\\s)(.+?)(?<!\\s)\\*\\*\\*"));
    static const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    // The lookarounds keep asterisks that touch a letter or digit on the outside: "2*3*4" stays as
    // it is, while "(*a*)" becomes italic.
    static const QRegularExpression italic(
        QStringLiteral("(?<![*\\p{L}\\p{N}])\\*(?![\\s*])(.+?)(?<![\\s*])\\*(?![*\\p{L}\\p{N}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    // Escaping comes first, since afterwards it would also escape the tags added below. It leaves
    // asterisks and the marker brackets alone, so the patterns still match.
    QString out = text.toHtmlEscaped();
    out.replace(marker, QStringLiteral("<font color=\"#B45309\"><b>⟦\\1⟧</b></font>"));
    // This must run before the bold pattern. With bold first, "***a***" would become "<b>*a</b>*",
    // and the italic step would then give the badly nested "<b><i>a</b></i>".
    out.replace(boldItalic, QStringLiteral("<b><i>\\1</i></b>"));
    out.replace(bold, QStringLiteral("<b>\\1</b>"));
    out.replace(italic, QStringLiteral("<i>\\1</i>"));
    return out;
}

namespace tpblocks {

namespace {

const QString kTablica = QStringLiteral("tablica");
const QString kVkluchi = QStringLiteral("vkluchi");

QStringList styledList(const QStringList &texts)
{
    QStringList out;
    out.reserve(texts.size());
    for (const QString &t : texts)
        out << TpBridge::styled(t);
    return out;
}

// Fills a short row with empty cells up to cols; a longer row is returned whole.
QStringList padded(QStringList cells, int cols)
{
    while (cells.size() < cols)
        cells << QString();
    return cells;
}

// Records each kind of marker once, with the help of the first marker of that kind. Markers of
// kinds A, B, A give two flags and two lines of tip, in the same order. Without markers neither
// key is set.
void addFlags(const tp::Block &block, QVariantMap &record)
{
    QStringList kinds;
    QStringList help;
    for (const QString &marker : block.markers) {
        const QString kind = tp::markerKind(marker);
        if (kinds.contains(kind))
            continue;
        kinds << kind;
        help << tp::markerHelp(marker);
    }
    if (kinds.isEmpty())
        return;
    record.insert(QStringLiteral("flags"), kinds);
    record.insert(QStringLiteral("tip"), help.join(QLatin1Char('\n')));
}

void addErrors(const tp::Block &block, const BlockContext &ctx, QVariantMap &record)
{
    const int first = block.line;
    const int last = qMax(block.line, block.endLine);
    QStringList messages;
    for (const tp::Issue &issue : ctx.chapterIssues) {
        if (issue.severity == 0 && issue.line >= first && issue.line <= last)
            messages << issue.message;
    }
    const QString err = messages.join(QLatin1Char(' '));
    if (!err.isEmpty())
        record.insert(QStringLiteral("err"), err);
}

// The widest row sets the column count and shorter rows are padded to it, so rows of 2 and 3 cells
// give cols 3 and widths of one third each. The first row leaves the body only when the block has
// a header; otherwise the header stays an empty list.
void pipeTable(const tp::Block &block, QVariantMap &record)
{
    int cols = 0;
    for (const QStringList &row : block.rows)
        cols = qMax(cols, int(row.size()));
    QStringList header;
    QVariantList rows;
    for (qsizetype i = 0; i < block.rows.size(); ++i) {
        const QStringList cells = padded(styledList(block.rows.at(i)), cols);
        if (i == 0 && block.hasHeader)
            header = cells;
        else
            rows << QVariantMap{{QStringLiteral("cells"), cells}, {QStringLiteral("bold"), false}};
    }
    QVariantList widths;
    // With no columns the loop does not run, so the division never sees a zero.
    for (int c = 0; c < cols; ++c)
        widths << 1.0 / cols;
    record.insert(QStringLiteral("header"), header);
    record.insert(QStringLiteral("rows"), rows);
    record.insert(QStringLiteral("cols"), cols);
    record.insert(QStringLiteral("widths"), widths);
    // The raw cells are measured, not the styled ones, so the added tags and escapes do not count
    // as characters.
    record.insert(QStringLiteral("minChars"), tptables::columnMinChars(block.rows, cols));
}

void picture(const tp::Block &block, BlockContext &ctx, int line, QVariantMap &record)
{
    const QString found = findInDirs(ctx.imageDirs, block.path);
    QString url;
    // A resource path needs its scheme in a URL: ":/a/b.png" becomes "qrc:/a/b.png". A file on
    // disk goes through QUrl, which also encodes special characters.
    if (found.startsWith(QLatin1String(":/")))
        url = QStringLiteral("qrc") + found;
    else if (!found.isEmpty())
        url = QUrl::fromLocalFile(found).toString();
    record.insert(QStringLiteral("caption"), TpBridge::styled(block.text));
    record.insert(QStringLiteral("path"), block.path);
    record.insert(QStringLiteral("url"), url);
    record.insert(QStringLiteral("missing"), found.isEmpty());
    // An empty or unsafe path was reported by the chapter parser already.
    if (found.isEmpty() && ctx.reportMissingImages && !block.path.isEmpty()
        && tp::isSafeRelativePath(block.path))
        ctx.foundIssues << tp::Issue::warning(
            line, QStringLiteral("image-missing"),
            QStringLiteral("Снимката „%1“ не е намерена — нито в поръчката, нито в базата с технически.")
                .arg(block.path));
}

// The path under which an include's expansion is remembered.
QString includeKey(const QString &found)
{
    if (found.startsWith(QLatin1String(":/")))
        return found;
    // Resolving links gives one key to a file reached by different paths, which the cycle check in
    // include depends on. The canonical path is empty when the file no longer exists, and then the
    // found path serves.
    const QString canonical = QFileInfo(found).canonicalFilePath();
    return canonical.isEmpty() ? found : canonical;
}

// Reads and parses the file, then converts its blocks under the directive's line. A file that
// cannot be opened is parsed as empty text.
void expandInclude(const QString &found, const QString &target, BlockContext &ctx, int line,
                   QVariantMap &record)
{
    QString text;
    QFile file(found);
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    const tp::Chapter included = tp::parseChapter(text, 1);
    for (const tp::Issue &issue : included.issues) {
        if (issue.severity != 0)
            continue;
        ctx.foundIssues << tp::Issue::error(
            line, issue.code,
            QStringLiteral("„%1“, ред %2: %3").arg(target, QString::number(issue.line), issue.message));
    }
    const QString key = includeKey(found);
    // The key and the depth must be in place before the recursion and be undone after it. Because
    // the key is removed, the same file may be included twice side by side; only an include inside
    // its own expansion counts as a cycle.
    ctx.openIncludes.insert(key);
    ++ctx.includeDepth;
    record.insert(QStringLiteral("children"), blocksToList(included.blocks, ctx, line));
    --ctx.includeDepth;
    ctx.openIncludes.remove(key);
}

// Splits on the directive's label: a table file is merged into the record, an included file
// becomes children, and any other label is shown as its escaped source text. Unsafe targets are
// marked missing without a warning here.
void include(const tp::Block &block, BlockContext &ctx, int line, QVariantMap &record)
{
    const QString &target = block.path;
    record.insert(QStringLiteral("target"), target);
    const bool safe = tp::isSafeRelativePath(target);
    if (block.label == kTablica) {
        record.insert(QStringLiteral("k"), QStringLiteral("table"));
        record.insert(QStringLiteral("generated"), true);
        const QString found = findInDirs(ctx.includeDirs, target, MaxIncludeBytes);
        if (found.isEmpty()) {
            record.insert(QStringLiteral("missing"), true);
            // A marker in the name stands for a table still to be chosen.
            if (!target.contains(tp::markerOpen()) && safe)
                ctx.foundIssues << tp::Issue::warning(
                    line, QStringLiteral("table-missing"),
                    QStringLiteral("Таблицата „%1“ още не е генерирана от графика.").arg(target));
            return;
        }
        QString error;
        const QVariantMap table = tptables::readTableFile(found, &error);
        if (table.isEmpty()) {
            record.insert(QStringLiteral("missing"), true);
            ctx.foundIssues << tp::Issue::warning(line, QStringLiteral("table-invalid"),
                                                  QStringLiteral("Таблицата „%1“: %2.").arg(target, error));
            return;
        }
        // Merging replaces keys already in the record, so values from the table file win over
        // those set above.
        record.insert(table);
    } else if (block.label == kVkluchi) {
        record.insert(QStringLiteral("k"), QStringLiteral("incl"));
        const QString found = findInDirs(ctx.includeDirs, target, MaxIncludeBytes);
        if (found.isEmpty()) {
            record.insert(QStringLiteral("missing"), true);
            if (safe)
                ctx.foundIssues << tp::Issue::warning(line, QStringLiteral("include-missing"),
                                                      QStringLiteral("„%1“ още не е генериран.").arg(target));
            return;
        }
        // Depths 0, 1 and 2 may expand: the chapter includes A, A includes B and B includes C, but
        // an include inside C is met at depth 3 and refused. This must be tested before
        // expandInclude, as it is what ends the recursion.
        if (ctx.openIncludes.contains(includeKey(found)) || ctx.includeDepth > 2) {
            record.insert(QStringLiteral("missing"), true);
            ctx.foundIssues << tp::Issue::error(line, QStringLiteral("include-cycle"),
                                                QStringLiteral("„%1“ се включва сам в себе си.").arg(target));
            return;
        }
        expandInclude(found, target, ctx, line, record);
    } else {
        record.insert(QStringLiteral("k"), QStringLiteral("bad"));
        record.insert(QStringLiteral("text"),
                      QStringLiteral("{{%1: %2}}").arg(block.label, target).toHtmlEscaped());
    }
}

} // namespace

// A candidate that is too large or leaves its folder through a link does not end the search; the
// next folder is tried. A negative maxBytes means no limit, and a file of exactly maxBytes is
// accepted.
QString findInDirs(const QStringList &dirs, const QString &rel, qint64 maxBytes)
{
    if (!tp::isSafeRelativePath(rel))
        return QString();
    for (const QString &dir : dirs) {
        if (dir.isEmpty())
            continue;
        const QString candidate = dir + QLatin1Char('/') + rel;
        const QFileInfo fi(candidate);
        if (!fi.isFile() || (maxBytes >= 0 && fi.size() > maxBytes))
            continue;
        // A file on disk must lie inside its folder also through its links.
        if (!dir.startsWith(QLatin1String(":/")) && safepath::checked(dir, candidate).isEmpty())
            continue;
        return candidate;
    }
    return QString();
}

QVariantMap blockToMap(const tp::Block &block, BlockContext &ctx, int lineOverride)
{
    const int line = lineOverride >= 1 ? lineOverride : block.line;
    QVariantMap record;
    record.insert(QStringLiteral("line"), line);
    addFlags(block, record);
    // Included blocks carry line numbers of another file, which would match unrelated issues of
    // the chapter.
    if (lineOverride < 1)
        addErrors(block, ctx, record);

    switch (block.kind) {
    case tp::Block::Heading:
        record.insert(QStringLiteral("k"), QStringLiteral("h"));
        record.insert(QStringLiteral("level"), block.level);
        record.insert(QStringLiteral("num"), block.number);
        record.insert(QStringLiteral("text"), TpBridge::styled(block.text));
        record.insert(QStringLiteral("plain"), block.text);
        record.insert(QStringLiteral("id"), block.number.isEmpty()
                                                ? QStringLiteral("h%1").arg(line)
                                                : block.number);
        break;
    case tp::Block::Paragraph:
        record.insert(QStringLiteral("k"), QStringLiteral("p"));
        record.insert(QStringLiteral("text"), TpBridge::styled(block.text));
        if (!block.label.isEmpty())
            record.insert(QStringLiteral("label"), TpBridge::styled(block.label));
        break;
    case tp::Block::List: {
        record.insert(QStringLiteral("k"), QStringLiteral("list"));
        QVariantList items;
        for (const tp::ListItem &item : block.items)
            items << QVariantMap{{QStringLiteral("level"), item.level},
                                 {QStringLiteral("label"), item.marker},
                                 {QStringLiteral("text"), TpBridge::styled(item.text)}};
        record.insert(QStringLiteral("items"), items);
        break;
    }
    case tp::Block::Image:
        record.insert(QStringLiteral("k"), QStringLiteral("img"));
        picture(block, ctx, line, record);
        break;
    case tp::Block::Box:
        record.insert(QStringLiteral("k"), QStringLiteral("box"));
        record.insert(QStringLiteral("kind"), block.label);
        record.insert(QStringLiteral("title"), TpBridge::styled(block.text));
        // The override is passed on, not the computed line. With the line, the children of a box
        // in the chapter would all take the box's line and lose their own errors.
        record.insert(QStringLiteral("children"), blocksToList(block.children, ctx, lineOverride));
        break;
    case tp::Block::Positions:
        record.insert(QStringLiteral("k"), QStringLiteral("pos"));
        record.insert(QStringLiteral("items"), styledList(block.positions));
        break;
    case tp::Block::Table:
        record.insert(QStringLiteral("k"), QStringLiteral("table"));
        pipeTable(block, record);
        break;
    case tp::Block::Include:
        include(block, ctx, line, record);
        break;
    case tp::Block::Rule:
        record.insert(QStringLiteral("k"), QStringLiteral("rule"));
        break;
    // The empty map is no drawable record, so callers filter comments out beforehand, as
    // blocksToList does.
    case tp::Block::Comment:
        return QVariantMap();
    default:
        record.insert(QStringLiteral("k"), QStringLiteral("bad"));
        record.insert(QStringLiteral("text"), block.text.trimmed().toHtmlEscaped());
        break;
    }
    return record;
}

QVariantList blocksToList(const QList<tp::Block> &blocks, BlockContext &ctx, int lineOverride)
{
    QVariantList out;
    out.reserve(blocks.size());
    for (const tp::Block &block : blocks) {
        if (block.kind != tp::Block::Comment)
            out << blockToMap(block, ctx, lineOverride);
    }
    return out;
}

} // namespace tpblocks
