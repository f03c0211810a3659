// list_variants: the themes of the library, or what one theme file holds.
#include "domains/base/tools.h"
#include "core/bgcount.h"

#include "core/bgnum.h"
#include "domains/base/baseindex.h"
#include "domains/base/terms.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace base {
namespace {

// Lists the library at two levels: all the themes when no theme is given, or the records of one
// file when it is. For one file, the index first resolves the given text to a file, and that
// resolved name, not the caller's text, leads to the companion and the usual size. The companion's
// block is built separately because a supplement is narrowed to the order's kind of object, while
// the file asked for is listed whole. Both add to the same list of short lines, the main file's
// first.
QString recordLabel(const QString &kind)
{
    if (kind == QLatin1String("theme"))
        return QStringLiteral("Описание на темата");
    if (kind == QLatin1String("section"))
        return QStringLiteral("Раздел");
    return QStringLiteral("Вариант");
}

bool isVariant(const Record &r)
{
    return r.kind == QLatin1String("variant");
}

QString fileNameOf(const QString &path)
{
    // The part after the last slash: "a/18-x.md" gives "18-x.md", and a name without a slash comes
    // back whole.
    return path.section(QLatin1Char('/'), -1);
}

// One record of a listing.
QString variantLine(const Record &r, const QStringList &orderKinds)
{
    // A variant is shown by its number in the file; other records get their label instead, so that
    // they are not taken for numbered variants.
    const QString number = isVariant(r) ? QStringLiteral("%1. ").arg(r.ord)
                                        : recordLabel(r.kind) + QStringLiteral(": ");
    QString kinds;
    if (isVariant(r)) {
        const QString note = kindNote(recordKinds(r), orderKinds);
        if (!note.isEmpty())
            kinds = QStringLiteral(" · вид: ") + note;
    }
    // All seven values are filled in by one call, so a percent sign with a digit in a title or
    // source stays plain text.
    return QStringLiteral("[%1] %2%3 — %4%5 · %6 · снимки: %7\n")
        .arg(QString::number(r.id), number, cutText(r.title, 120),
             r.source.isEmpty() ? QStringLiteral("—") : cutText(r.source, 160), kinds,
             bgnum::counted(bgnum::fixed(r.chars, 0), double(r.chars), QStringLiteral("знак"), QStringLiteral("знака")),
             QString::number(r.images.size()));
}

QString stepLine(const Record &r)
{
    return QStringLiteral("[%1] %2").arg(QString::number(r.id), cutText(r.title, 80));
}

ToolResult themeList(const BaseIndex &index)
{
    const QList<ThemeEntry> themes = index.themes();
    ToolResult r;
    r.text = QStringLiteral("Темите в базата (%1):\n").arg(bgnum::counted(themes.size(), QStringLiteral("файл"), QStringLiteral("файла")));
    for (const ThemeEntry &t : themes)
        r.text += QStringLiteral("- %1 — %2\n").arg(t.first, t.second);
    r.detail = bgnum::counted(themes.size(), QStringLiteral("тема"), QStringLiteral("теми"));
    return r;
}

// The other member of the file's family, when the index lists it.
QString companionOf(const BaseIndex &index, const QString &file)
{
    // The comparison is exact, so file must be spelled as familyFiles spells it; that is why the
    // callers pass the name the index resolved. If several members differ from file, the last one
    // wins.
    QString companion;
    for (const QString &member : familyFiles(file))
        if (member != file)
            companion = member;
    if (companion.isEmpty())
        return {};
    for (const ThemeEntry &t : index.themes())
        if (t.first == companion)
            return companion;
    return {};
}

struct CompanionBlock
{
    QString text;
    // Counts every variant in the file, including those left out of the text for their object
    // kind.
    int variants = 0;
    QString fileName;
};

// The companion's variants: a supplement's only for the order's kind of
// object (the others counted in a note), a main file's all.
CompanionBlock companionBlock(const BaseIndex &index, const QString &companion,
                              const QStringList &orderKinds, QStringList *lines)
{
    QString found;
    const QList<Record> records = index.listFile(companion, &found);
    // If the index gives back no name, the requested one stands in, so the suffix test and the
    // heading still have a name to work with.
    if (found.isEmpty())
        found = companion;
    // The ending alone decides the role: "18-obshtestvenost-2.md" is a supplement and may be
    // narrowed, "18-obshtestvenost.md" is the main file and is listed in full.
    const bool supplement = found.endsWith(QLatin1String("-2.md"));
    CompanionBlock block;
    block.fileName = fileNameOf(found);
    QString listing;
    int listed = 0, left = 0;
    for (const Record &rec : records) {
        // Theme descriptions and sections of the companion are neither listed nor counted, unlike
        // those of the file asked for.
        if (!isVariant(rec))
            continue;
        ++block.variants;
        // A variant is left out only in a supplement, with the order's kinds known, and at a rank
        // of 99 or less; a rank of 100 is listed. With unknown kinds everything is listed, since
        // nothing could be told apart.
        if (supplement && !orderKinds.isEmpty() && kindRank(recordKinds(rec), orderKinds) <= 99) {
            ++left;
            continue;
        }
        listing += variantLine(rec, orderKinds);
        lines->append(stepLine(rec));
        ++listed;
    }
    // Here listed and left add up to variants. With 12 variants of which 5 fit, the heading says
    // 12 and the note says 5 here and 7 for other kinds, with the file name that lists them all.
    const QString note =
        left == 0 ? QString()
                  : QStringLiteral(" (тук %1 за вида обект на поръчката; още %2 за други видове "
                                   "обекти — list_variants с theme „%3“)")
                        .arg(QString::number(listed), QString::number(left), block.fileName);
    // A dash stands for an empty listing, which happens when the companion has no variants or when
    // all of them were left out.
    block.text = QStringLiteral("\n%1 „%2“ — %3%4:\n%5")
                     .arg(supplement ? QStringLiteral("Допълнение") : QStringLiteral("Основният файл"),
                          found, bgnum::counted(block.variants, QStringLiteral("вариант"), QStringLiteral("варианта")), note,
                          listing.isEmpty() ? QStringLiteral("—\n") : listing);
    return block;
}

QString usualSize(const BaseIndex &index, const QString &file)
{
    // Only file names that begin with 03, 04, 09, 10 to 19, 20, 22 or 34 and a hyphen get the size
    // note: "18-obshtestvenost.md" does, a name beginning "21-" does not. The folder is stripped
    // first because the pattern is anchored at the start. Being static, the expression is built
    // once.
    static const QRegularExpression typical(QStringLiteral("^(?:0[34]|09|1\\d|20|22|34)-"));
    if (!typical.match(fileNameOf(file)).hasMatch())
        return {};
    // The median is taken over the whole family, so the file and its supplement give the same
    // figure. A value below 1 means there is nothing to report, and the note is dropped.
    const int median = index.medianChars(familyFiles(file));
    if (median < 1)
        return {};
    return QStringLiteral("\nОбичаен обем на вариант в темата (медианата на файла и допълнението "
                          "му): ~%1. Типовата тема се мери поне спрямо него — вземете пълен "
                          "вариант за същия вид обект, не най-малкия.\n")
        .arg(bgnum::counted(bgnum::fixed(median, 0), median, QStringLiteral("знак"), QStringLiteral("знака")));
}

ToolResult themeListing(const BaseIndex &index, const QString &theme, const ToolContext &context)
{
    QString found, error;
    const QList<Record> records = index.listFile(theme, &found, &error);
    // The error must be checked before found and records are used; the added sentence tells the
    // caller how to see the valid themes.
    if (!error.isEmpty())
        return ToolResult::error(error + QStringLiteral(" Темите се виждат с list_variants без theme."));
    const QStringList orderKinds = orderObjectKinds(context);
    ToolResult r;
    QString listing;
    int variants = 0;
    for (const Record &rec : records) {
        // Every record is listed but only variants are counted, so the heading may give a smaller
        // number than there are lines.
        variants += isVariant(rec) ? 1 : 0;
        listing += variantLine(rec, orderKinds);
        r.lines.append(stepLine(rec));
    }
    // The theme's proper name comes from the first record; a file without records falls back to
    // the text the caller gave.
    r.text = QStringLiteral("Тема „%1“ (%2) — %3:\n%4")
                 .arg(records.isEmpty() ? theme : records.first().theme, found,
                      bgnum::counted(variants, QStringLiteral("вариант"), QStringLiteral("варианта")), listing);
    QString companionPart;
    const QString companion = companionOf(index, found);
    if (!companion.isEmpty()) {
        // Passing r.lines lets the companion's short lines follow the main file's in one list.
        const CompanionBlock block = companionBlock(index, companion, orderKinds, &r.lines);
        r.text += block.text;
        // The detail counts all the companion's variants, also when the text shows only some of
        // them.
        if (block.variants > 0)
            companionPart = QStringLiteral(" + %1 в „%2“").arg(QString::number(block.variants),
                                                                block.fileName);
    }
    r.text += usualSize(index, found);
    r.detail = QStringLiteral("%1 · %2%3").arg(found, bgnum::counted(variants, QStringLiteral("вариант"), QStringLiteral("варианта")), companionPart);
    return r;
}

} // namespace
} // namespace base

QString ListVariantsTool::name() const
{
    return QStringLiteral("list_variants");
}

QString ListVariantsTool::description() const
{
    return QStringLiteral(
        "Изброява вариантите в една тема на базата с технически (тематичен файл — по името на "
        "файла или по част от темата, напр. „18-obshtestvenost“ или „затруднения“): номер (id), "
        "източник, вид обект, заглавие, обем и снимки, и обичайния обем на вариант в темата. "
        "Показва и допълнението на файла („-2“) — вариантите му за вида обект на поръчката "
        "(всички — с theme: името на файла „…-2.md“). Без theme — списъкът на темите.");
}

QJsonObject ListVariantsTool::schema() const
{
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("theme"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                          {QStringLiteral("description"),
                           QStringLiteral("Файл или част от темата (по избор)")}}},
         }},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString ListVariantsTool::icon() const
{
    return QStringLiteral("library_books");
}

QString ListVariantsTool::title(const QJsonObject &input) const
{
    const QString theme = input.value(QStringLiteral("theme")).toString();
    if (theme.isEmpty())
        return QStringLiteral("Темите в базата");
    return QStringLiteral("Вариантите в „%1“").arg(theme);
}

ToolResult ListVariantsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!m_index || !m_index->ready())
        return base::baseNotReady(m_index);
    // A theme of blanks alone is treated as none and gives the list of themes.
    const QString theme = input.value(QStringLiteral("theme")).toString().trimmed();
    if (theme.isEmpty())
        return base::themeList(*m_index);
    return base::themeListing(*m_index, theme, context);
}
