// Reading a finished proposal into numbered parts: a Word file through the
// decomposition, a PDF through its text cut at its headings.
#include "domains/tp/assembly/tpimport.h"

#include "domains/tp/assembly/decompose.h"
#include "formats/isolatedread.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace tp {

namespace tpimport_detail {

// What follows the first heading cut is the body of a proposal; without it
// there is nothing to assign.
const QString &noHeadings()
{
    static const QString text = QStringLiteral(
        "В документа не се откриха глави (заглавия) — не може да се нагласи по изискванията.");
    return text;
}

int nonSpaceChars(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        n += c.isSpace() ? 0 : 1;
    return n;
}

// A picture line of the decomposition gets the caption written beside it.
QString joinCaptions(const QString &markup)
{
    static const QRegularExpression picture(QStringLiteral("^!\\[Илюстрация \\d+\\]\\(([^)]+)\\)$"));
    static const QRegularExpression caption(
        QStringLiteral("^(?:Фиг\\.?|Фигура|Снимка|Схема|Илюстрация|Графика|Диаграма|Fig\\.?)\\s*(?:№\\s*)?"
                       "[0-9.]*\\s*[.:–\\-]?\\s*\\S"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const auto isCaption = [](const QString &line) {
        const QString t = line.trimmed();
        return !t.isEmpty() && t.size() <= 220 && !t.startsWith(QLatin1Char('!'))
               && !t.startsWith(QLatin1Char('#')) && caption.match(t).hasMatch();
    };
    QStringList lines = markup.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = picture.match(lines.at(i).trimmed());
        if (!m.hasMatch())
            continue;
        qsizetype after = -1;
        for (qsizetype j = i + 1; j < lines.size() && after < 0; ++j)
            if (!lines.at(j).trimmed().isEmpty())
                after = j;
        qsizetype before = -1;
        for (qsizetype j = i - 1; j >= 0 && before < 0; --j) {
            const QString t = lines.at(j).trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1String("<!--")))
                before = j;
        }
        qsizetype chosen = -1;
        if (after >= 0 && isCaption(lines.at(after)))
            chosen = after;
        else if (before >= 0 && isCaption(lines.at(before)))
            chosen = before;
        if (chosen < 0)
            continue;
        QString text = lines.at(chosen).trimmed();
        text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        lines[i] = QStringLiteral("![%1](%2)").arg(text, m.captured(1));
        lines[chosen].clear();
    }
    return lines.join(QLatin1Char('\n'));
}

void readDocx(ImportedTp &tp, const QString &path)
{
    DecomposeOptions options;
    options.imageFolder = QStringLiteral("snimki/vnos");
    options.baseFolders.clear();
    options.hashFile.clear();
    options.ownProposal = true; // captions from the document, old schedules stay tables
    const Decomposition d = decomposeDocx(path, options);
    if (!d.ok) {
        tp.error = d.error.isEmpty() ? QStringLiteral("Документът не се прочете.") : d.error;
        return;
    }
    tp.format = QStringLiteral("docx");
    tp.cutBy = d.cutBy;
    for (const DecomposedChapter &c : d.chapters)
        tp.parts.append({c.number, c.title, joinCaptions(c.markup), c.chars, c.images, c.tables});
    for (const auto &image : d.images)
        tp.images.append({image.first, image.second});
    tp.names = d.names;
}

void readPdf(ImportedTp &tp, const QString &path, const QStringList &headings)
{
    const DocContent content = formats::readIsolated(path);
    if (!content.ok || content.text.trimmed().isEmpty()) {
        tp.error = !content.error.isEmpty()
                       ? content.error
                       : QStringLiteral("PDF-ът няма текст (сканиран?) — проверката е по текста.");
        return;
    }
    tp.format = QStringLiteral("pdf");
    tp.parts = splitPlainText(content.text, headings);
}

// ---- cutting plain text ----

struct Heading
{
    qsizetype index = 0;
    QString title;
};

// The clean lines: pages split at their marks, running heads and feet
// (lines on at least the threshold's share of more than three pages) and
// page numbers dropped; empty lines kept.
QStringList cleanLines(const QString &text)
{
    static const QRegularExpression pageMark(QStringLiteral("^---\\s*стр\\.\\s*\\d+\\s*---$"));
    static const QRegularExpression pageNumber(
        QStringLiteral("^(?:стр\\.?\\s*)?\\d{1,3}(?:\\s*(?:/|от)\\s*\\d{1,3})?$"));
    QList<QStringList> pages(1);
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (pageMark.match(line).hasMatch())
            pages.append(QStringList());
        else
            pages.last().append(line);
    }
    QHash<QString, int> pageCount;
    for (const QStringList &page : std::as_const(pages)) {
        QSet<QString> seen;
        for (const QString &line : page)
            if (line.size() >= 1 && line.size() <= 119 && !seen.contains(line)) {
                seen.insert(line);
                ++pageCount[line];
            }
    }
    const int threshold = std::max(3, int(pages.size() * 40 / 100));
    const bool running = pages.size() > 3;
    QStringList clean;
    for (const QStringList &page : std::as_const(pages))
        for (const QString &line : page) {
            if (running && pageCount.value(line) >= threshold)
                continue;
            if (pageNumber.match(line).hasMatch())
                continue;
            clean.append(line);
        }
    return clean;
}

// The table of contents at the start: its titles, and the index after its
// last entry (0 without one). Only lines of up to 300 characters are tried
// as entries, so that the pattern never runs over a long paragraph.
QStringList contentsTitles(const QStringList &lines, qsizetype *end)
{
    static const QRegularExpression entry(QStringLiteral("^(.{6,}?)\\s*(?:\\.\\s*){4,}\\s*\\d{1,3}$"));
    QStringList titles;
    QString held;
    *end = 0;
    const qsizetype last = std::min<qsizetype>(lines.size(), 600);
    for (qsizetype i = 0; i < last; ++i) {
        const QString &line = lines.at(i);
        const QRegularExpressionMatch m =
            line.size() <= 300 ? entry.match(line) : QRegularExpressionMatch();
        if (m.hasMatch()) {
            QString title = m.captured(1);
            if (!held.isEmpty())
                title = held + QLatin1Char(' ') + title;
            titles.append(title.simplified());
            held.clear();
            *end = i + 1;
            continue;
        }
        if (titles.isEmpty())
            continue;
        if (i == *end || i == *end + 1) {
            if (line.size() >= 1 && line.size() <= 119)
                held = line;
        } else if (i > *end + 2) {
            break;
        }
    }
    return titles;
}

// Whether a key found at `at` in the key of the line joined with the next one
// begins on the next line, past a line that is more than a heading number:
// a short last line of a paragraph before a heading is text, not the
// heading's line.
bool startsOnNextLine(const QString &line, qsizetype at)
{
    const QString own = headingKey(line);
    if (at < own.size())
        return false;
    for (const QChar c : own)
        if (!c.isDigit() && c != QLatin1Char(' '))
            return true;
    return false;
}

// Each heading's key found near the start of a line (with the next line) of
// up to 260 characters, moving forward only. The keys of all lines are made
// once and joined into one text; a heading is looked for there, and only the
// lines where its key occurs are tried, so that a heading that is never found
// costs one search of that text.
QList<Heading> searchHeadings(const QStringList &lines, const QStringList &headings, qsizetype from)
{
    QList<Heading> found;
    QString all;
    std::vector<qsizetype> offsets;
    offsets.reserve(size_t(lines.size()));
    for (const QString &line : lines) {
        offsets.push_back(all.size());
        all += headingKey(line) + QLatin1Char(' ');
    }
    const auto accepts = [&](qsizetype j, const QString &key) {
        const QString &line = lines.at(j);
        if (line.isEmpty() || line.size() > 260)
            return false;
        const QString joined = j + 1 < lines.size() ? line + QLatin1Char(' ') + lines.at(j + 1) : line;
        const qsizetype at = headingKey(joined).indexOf(key);
        return at >= 0 && at < 15 && !startsOnNextLine(line, at);
    };
    qsizetype start = from;
    for (const QString &heading : headings) {
        QString key;
        const QStringList words = headingKey(heading).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &w : words) {
            key = key.isEmpty() ? w : key + QLatin1Char(' ') + w;
            if (key.size() >= 28 && key.count(QLatin1Char(' ')) >= 3)
                break;
        }
        if (key.size() < 12 || start >= lines.size())
            continue;
        // A line whose key holds the occurrence, or the one before it (the
        // key may begin on the next line after a heading number).
        for (qsizetype o = all.indexOf(key, offsets[size_t(start)]); o >= 0; o = all.indexOf(key, o + 1)) {
            const qsizetype j = std::upper_bound(offsets.begin(), offsets.end(), o) - offsets.begin() - 1;
            const qsizetype hit = j - 1 >= start && accepts(j - 1, key) ? j - 1 : accepts(j, key) ? j : -1;
            if (hit >= 0) {
                found.append({hit, heading});
                start = hit + 1;
                break;
            }
        }
    }
    return found;
}

// Lines in capitals and "ЧАСТ/РАЗДЕЛ/ГЛАВА …" lines at least 1500
// characters apart.
QList<Heading> capitalHeadings(const QStringList &lines, qsizetype from)
{
    static const QRegularExpression part(QStringLiteral("^(?:ЧАСТ|РАЗДЕЛ|ГЛАВА)\\s+\\S"));
    static const QRegularExpression capitals(QStringLiteral("^[А-ЯA-Z0-9„\"“\\s,.–\\-:()№]{12,110}$"));
    static const QRegularExpression cyrillicCapital(QStringLiteral("[А-Я]"));
    QList<Heading> found;
    qsizetype sum = 0;
    for (qsizetype j = from; j < lines.size(); ++j) {
        const QString &line = lines.at(j);
        sum += line.size();
        bool take = false;
        if (part.match(line).hasMatch())
            take = found.isEmpty() || sum > 1500;
        else if (capitals.match(line).hasMatch() && line.count(cyrillicCapital) >= 8)
            take = found.isEmpty() || sum > 1500;
        if (take) {
            found.append({j, line});
            sum = 0;
        }
    }
    return found;
}

QList<Heading> findHeadings(const QStringList &lines, const QStringList &headings,
                            const QStringList &titles, qsizetype contentsEnd)
{
    static const QRegularExpression subEntry(QStringLiteral("^\\d{1,2}\\.\\d"));
    if (!headings.isEmpty()) {
        const QList<Heading> found = searchHeadings(lines, headings, contentsEnd);
        if (found.size() > 1)
            return found;
    }
    if (!titles.isEmpty()) {
        QStringList main;
        for (const QString &t : titles)
            if (!subEntry.match(t).hasMatch())
                main.append(t);
        const QList<Heading> found = searchHeadings(lines, main.size() < 2 ? titles : main, contentsEnd);
        if (found.size() > 1)
            return found;
    }
    return capitalHeadings(lines, contentsEnd);
}

} // namespace tpimport_detail

QString headingKey(const QString &text)
{
    QString out = text.toLower();
    for (QChar &c : out)
        if (!c.isLetterOrNumber())
            c = QLatin1Char(' ');
    return out.simplified();
}

QList<ImportedPart> splitPlainText(const QString &text, const QStringList &headings)
{
    namespace d = tpimport_detail;
    static const QRegularExpression subHeading(
        QStringLiteral("^\\d{1,2}\\.\\d{1,2}(?:\\.\\d{1,2})?\\.?\\s+[А-ЯA-Z„\"]"));
    const QStringList lines = d::cleanLines(text);
    qsizetype contentsEnd = 0;
    const QStringList titles = d::contentsTitles(lines, &contentsEnd);
    const QList<d::Heading> heads = d::findHeadings(lines, headings, titles, contentsEnd);

    QList<ImportedPart> parts;
    parts.append({0, QStringLiteral("Корица и увод"), QString(), 0, 0, 0});
    QString buffer;
    const auto flush = [&] {
        if (!buffer.trimmed().isEmpty())
            parts.last().text += buffer.simplified() + QStringLiteral("\n\n");
        buffer.clear();
    };
    qsizetype next = 0;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString &line = lines.at(k);
        if (next < heads.size() && k == heads.at(next).index) {
            flush();
            const QString title = heads.at(next).title.simplified();
            parts.append({int(parts.size()), title, QStringLiteral("# %1\n\n").arg(title), 0, 0, 0});
            ++next;
            // A heading wrapped over two lines: the next line continues it,
            // unless it is the line of the next heading itself.
            const QString titleKey = headingKey(title);
            if (headingKey(line).size() < titleKey.size() - 4 && k + 1 < lines.size()
                && !(next < heads.size() && heads.at(next).index == k + 1)) {
                const QString nextKey = headingKey(lines.at(k + 1));
                if (!nextKey.isEmpty() && titleKey.contains(nextKey.left(20)))
                    ++k;
            }
            continue;
        }
        if (line.isEmpty()) {
            flush();
            continue;
        }
        if (k >= contentsEnd && line.size() <= 160 && subHeading.match(line).hasMatch()) {
            flush();
            parts.last().text += QStringLiteral("## %1\n\n").arg(line.simplified());
            continue;
        }
        const QString held = buffer.trimmed();
        const QChar first = line.at(0);
        if (!held.isEmpty()
            && (held.endsWith(QLatin1Char('.')) || held.endsWith(QLatin1Char(':'))
                || held.endsWith(QLatin1Char(';')))
            && (first.isUpper() || first == QLatin1Char('-') || first == QChar(0x2022)
                || first == QChar(0x2013)))
            flush();
        if (buffer.endsWith(QLatin1Char('-')) && first.isLower()) {
            buffer.chop(1);
            buffer += line;
        } else {
            buffer += (buffer.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        }
    }
    flush();
    for (ImportedPart &p : parts)
        p.chars = d::nonSpaceChars(p.text);
    return parts;
}

ImportedTp readFinishedTp(const QString &path, const QString &name, const QStringList &headings)
{
    namespace d = tpimport_detail;
    ImportedTp tp;
    tp.source = name;
    const QString suffix = QFileInfo(name.isEmpty() ? path : name).suffix().toLower();
    if (suffix == QLatin1String("docx") || suffix == QLatin1String("docm")) {
        d::readDocx(tp, path);
    } else if (suffix == QLatin1String("pdf")) {
        d::readPdf(tp, path, headings);
    } else {
        tp.error = QStringLiteral("Готовото ТП се внася от .docx или .pdf.");
        return tp;
    }
    if (tp.format.isEmpty())
        return tp;
    tp.ok = tp.parts.size() > 1;
    if (!tp.ok)
        tp.error = tp.cutBy.isEmpty() ? d::noHeadings() : tp.cutBy;
    return tp;
}

} // namespace tp
