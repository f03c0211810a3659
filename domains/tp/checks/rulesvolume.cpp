/*
 * Measures how much text a proposal holds and whether its images, included files and paragraphs
 * are in order, and reports each finding through Run as a warning or an error. Functions that take
 * a ChapterRun work on one chapter and may leave data in Run; the others judge the whole proposal.
 * So recordParagraphs must have seen the chapters before checkDuplicateText runs, and walkBlocks
 * before checkBaseChapters compares the images used. checkTotalVolume needs the base size that
 * checkBaseChapters adds up, so it comes after it.
 */
#include "domains/tp/checks/rulesetrun.h"
#include "core/bgcount.h"

#include "domains/tp/chapters/normcitations.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace tp::rulesetrun {

namespace rulesvolumeimpl {

// The match stops at the first closing bracket, so two markers on one line are two matches and the
// words between them survive a removal.
const QRegularExpression &markerPattern()
{
    static const QRegularExpression p(QStringLiteral("⟦[^⟧]*⟧"));
    return p;
}

const QRegularExpression &photoPattern()
{
    static const QRegularExpression p(QStringLiteral("МЯСТО\\s+ЗА\\s+СНИМКА"),
                                      QRegularExpression::CaseInsensitiveOption);
    return p;
}

// The two digits that end a base chapter id, 07 in "osnova-07". An id with no such ending does not
// match, and checkBaseChapters then works with 0.
const QRegularExpression &baseNumberPattern()
{
    static const QRegularExpression p(QStringLiteral("-(\\d{2})$"));
    return p;
}

// Every block depth-first in document order, a box's blocks after the box.
void forEachBlock(const QList<Block> &blocks, const std::function<void(const Block &)> &visit)
{
    for (const Block &b : blocks) {
        visit(b);
        forEachBlock(b.children, visit);
    }
}

// Closing advice of the topic-volume warning. A typical theme is measured against a usual variant,
// so the advice is to bring in a full variant; for other topics it is to move the listed sources
// over.
QString topicHint(const MapTopicVolume &topic)
{
    if (topic.typicalTheme)
        return QStringLiteral(
            "типовата тема се мери поне спрямо обичайния вариант в своя файл на базата — вземете пълен "
            "вариант за същия вид обект (list_variants показва обема и вида им; при нужда и втори вариант "
            "за различен аспект на темата), пренесете го в раздела (insert_block с from: {baza: N}) и го "
            "пригодете за обекта.");
    return QStringLiteral("пренесете съдържанието им в раздела (insert_block с from: {baza: N} или "
                          "{document: tp/osnova-NN, section}) и го пригодете за обекта.");
}

// The section's lines are cut from the chapter source and parsed again on their own, so the size
// comes from the same parser that counted the whole chapter.
void checkTopicSection(Run &run, const ChapterRun &ch, const MapTopicVolume &topic, const OutlineEntry &heading)
{
    const Section *section = ch.parsed.section(heading.number);
    const QStringList lines = textLines(ch.entry.text);
    QString text;
    // Section lines count from 1 and the list from 0. The check against lines.size() guards
    // against a section end past the text. With no section the loop does not run, the size stays 0
    // and the topic is reported.
    for (int n = section ? section->line : 1; section && n <= section->endLine && n <= lines.size(); ++n)
        text += lines.at(n - 1) + QLatin1Char('\n');
    const int s = text.isEmpty() ? 0 : parseChapter(text, 1).chars;
    // The limit itself passes: with 4000 characters expected, 2800 gives 280000 on both sides,
    // while 2799 is reported. The products are 64-bit because an int could overflow on large
    // texts.
    if (qint64(s) * 100 >= qint64(topic.chars) * 70)
        return;
    // One arg() call with all the values fills the places in a single pass, so a "%1" inside a
    // title is not taken for a place to fill.
    run.warning(ch.entry.id, heading.line, QStringLiteral("topic-volume"),
        QStringLiteral("Темата „%1“ (раздел %2 „%3“) е %4 % от очаквания обем (%5 от %6: %7) — под 70 %: %8")
            .arg(topic.title.left(80), heading.number, heading.title.left(70),
                 QString::number(percentOf(s, topic.chars)), QString::number(s),
                 bgnum::counted(topic.chars, QStringLiteral("знак"), QStringLiteral("знака")), topic.sources, topicHint(topic)));
}

// Two sections that share text, with the places of the first shared paragraph found and the number
// of shared paragraphs. A count of 0 marks an entry that the map has only just created.
struct PairRecord
{
    ParagraphPlace first;
    ParagraphPlace later;
    int count = 0;
};

} // namespace rulesvolumeimpl

// Files long paragraphs under their normalised text for checkDuplicateText. Only the chapter's
// top-level blocks are read, so a paragraph nested in a box is not compared.
void recordParagraphs(Run &run, const ChapterRun &ch)
{
    using namespace rulesvolumeimpl;
    for (int i = 0; i < ch.parsed.blocks.size(); ++i) {
        const Block &b = ch.parsed.blocks.at(i);
        if (b.kind != Block::Paragraph)
            continue;
        // Markers go first, so the double space one leaves behind is folded by simplified():
        // "Изкоп ⟦х⟧ ръчно" and "изкоп ръчно" get the same key. The copy is needed because
        // remove() changes its string.
        const QString key = QString(b.text).remove(markerPattern()).simplified().toLower();
        if (key.size() < 150)
            continue;
        const QList<int> path = ch.parsed.pathTo(i);
        // One heading on the path that starts with "Позиция " is enough to skip the paragraph,
        // even if it is not the last one.
        const bool inPosition = std::any_of(path.cbegin(), path.cend(), [&](int k) {
            return ch.parsed.outline.at(k).title.startsWith(QStringLiteral("Позиция "));
        });
        if (inPosition)
            continue;
        ParagraphPlace place{ch.entry.id, b.line, QString(), QString()};
        // A block with an empty path keeps an empty number and title; last() must not be called on
        // an empty list.
        if (!path.isEmpty()) {
            place.number = ch.parsed.outline.at(path.last()).number;
            place.title = ch.parsed.outline.at(path.last()).title;
        }
        run.paragraphs[key] << place;
    }
}

// A chapter with less than 3000 characters of mapped sources is not judged, which also keeps a
// zero total away from percentOf.
void checkMapVolume(Run &run, const ChapterRun &ch)
{
    const int mapChars = ch.entry.mapChars;
    if (mapChars < 3000)
        return;
    const int p = percentOf(ch.parsed.chars, mapChars);
    // Works on the whole percent: 69 is reported, 70 is not.
    if (p > 69)
        return;
    run.warning(ch.entry.id, 1, QStringLiteral("chapter-volume-map"),
        QStringLiteral("Обемът е %1 % от източниците, които картата дава на главата — разделите от основата и "
                       "вариантите от базата (%2 от %3) — под 70 %: главата е тънка. Пренесете "
                       "съдържанието им (insert_block с from или get_variant) и го пригодете за обекта.")
            .arg(QString::number(p), QString::number(ch.parsed.chars), bgnum::counted(mapChars, QStringLiteral("знак"), QStringLiteral("знака"))));
}

// A topic gets at most one warning: a size check if it has a section, topic-missing if it has
// none. Topics under 3000 characters are skipped.
void checkTopics(Run &run, const ChapterRun &ch)
{
    for (const MapTopicVolume &topic : ch.entry.topics) {
        if (topic.chars < 3000)
            continue;
        const std::optional<OutlineEntry> heading = matchTopicSection(ch.parsed, topic.title);
        if (heading) {
            rulesvolumeimpl::checkTopicSection(run, ch, topic, *heading);
            continue;
        }
        run.warning(ch.entry.id, 1, QStringLiteral("topic-missing"),
            QStringLiteral("Темата „%1“ от картата (%2, %3) няма свой раздел в главата — вмъкнете го "
                           "със заглавие по темата (insert_block с from: {baza: N}) и го пригодете за обекта.")
                .arg(topic.title.left(90), topic.sources, bgnum::counted(topic.chars, QStringLiteral("знак"), QStringLiteral("знака"))));
    }
}

void walkBlocks(Run &run, const ChapterRun &ch)
{
    // The lookup function is optional. Without it no file is reported missing, but images are
    // still recorded and positions still covered.
    const auto &exists = run.input.fileExists;
    rulesvolumeimpl::forEachBlock(ch.parsed.blocks, [&](const Block &b) {
        if (b.kind == Block::Include) {
            // U+27E6 is the opening bracket of a marker. A path that still holds one is not final,
            // so it is not looked up.
            if (!b.path.contains(QChar(0x27E6)) && exists && !exists(b.path))
                run.error(ch.entry.id, b.line, QStringLiteral("include-missing"),
                    QStringLiteral("„%1“ го няма — генерира се от графика.").arg(b.path));
        } else if (b.kind == Block::Image && !b.path.isEmpty()) {
            // Recorded before the lookup, so an image whose file is missing still counts as used
            // and checkBaseChapters does not report it again as left out.
            run.usedImages.insert(b.path);
            if (exists && !exists(b.path))
                run.error(ch.entry.id, b.line, QStringLiteral("image-missing"),
                    QStringLiteral("Снимката „%1“ я няма — нито в поръчката, нито в базата.").arg(b.path));
        } else if (b.kind == Block::Positions) {
            coverPositions(run, ch.entry, b);
        }
    });
}

// Searches the raw chapter text instead of the parsed blocks, so the kind of block around the
// placeholder does not matter. Each hit gets its own error, its line worked out from the offset.
void checkPhotoPlaceholders(Run &run, const ChapterRun &ch)
{
    auto it = rulesvolumeimpl::photoPattern().globalMatch(ch.entry.text);
    while (it.hasNext())
        run.error(ch.entry.id, lineAt(ch.entry.text, it.next().capturedStart()), QStringLiteral("photo-placeholder"),
            QStringLiteral("„МЯСТО ЗА СНИМКА“ — снимка от основата/каталога или само текст."));
}

void checkBaseChapters(Run &run)
{
    using namespace rulesvolumeimpl;
    // A set, so an image that several base chapters show is counted once.
    QSet<QString> baseImages;
    for (const ChapterEntry &entry : run.input.osnova) {
        const QRegularExpressionMatch m = baseNumberPattern().match(entry.id);
        const int number = m.hasMatch() ? m.captured(1).toInt() : 0;
        // "osnova-07" is parsed as chapter 7; an id without a number, or with 00 or 01, as chapter
        // 1.
        const Chapter parsed = parseChapter(entry.text, number < 2 ? 1 : number);
        run.report.osnovaChars += parsed.chars;
        forEachBlock(parsed.blocks, [&](const Block &b) {
            if (b.kind == Block::Image && !b.path.isEmpty())
                baseImages.insert(b.path);
        });
    }
    run.report.osnovaImages = int(baseImages.size());
    QStringList missing;
    for (const QString &path : std::as_const(baseImages)) {
        if (run.usedImages.contains(path))
            run.report.usedImages += 1;
        else
            missing << path;
    }
    if (missing.isEmpty())
        return;
    // A QSet has no fixed order, so sorting keeps the message the same from run to run. It names
    // the first 12 paths and ends with "…" if there are more.
    std::sort(missing.begin(), missing.end());
    QString list = QStringList(missing.mid(0, 12)).join(QStringLiteral(", "));
    if (missing.size() > 12)
        list += QStringLiteral(" …");
    run.error(QString(), 0, QStringLiteral("osnova-images"),
        QStringLiteral("%1 от %2 на основата ги няма в ТП (всички снимки на основата — под стъпката, "
                       "която показват): %3")
            .arg(QString::number(missing.size()), bgnum::counted(run.report.osnovaImages, QStringLiteral("снимка"), QStringLiteral("снимки")), list));
}

void checkTotalVolume(Run &run)
{
    const CheckReport &r = run.report;
    // Without base text there is nothing to compare with or divide by. For a base of 50000
    // characters, 40000 passes and 39999 is an error.
    if (r.osnovaChars < 1 || qint64(r.chars) * 100 >= qint64(r.osnovaChars) * 80)
        return;
    run.error(QString(), 0, QStringLiteral("volume-total"),
        QStringLiteral("Обемът на ТП е %1 % от основата (%2 от %3) — под 80 %.")
            .arg(QString::number(percentOf(r.chars, r.osnovaChars)), QString::number(r.chars),
                 bgnum::counted(r.osnovaChars, QStringLiteral("знак"), QStringLiteral("знака"))));
}

void checkDuplicateText(Run &run)
{
    using namespace rulesvolumeimpl;
    QMap<QString, PairRecord> pairs;
    for (const QList<ParagraphPlace> &places : std::as_const(run.paragraphs)) {
        // Each later place is paired with the first one only: a paragraph found in A, B and C
        // gives A–B and A–C, not B–C.
        for (int k = 1; k < places.size(); ++k) {
            const ParagraphPlace &a = places.first();
            const ParagraphPlace &b = places.at(k);
            // Pairs are merged by document and section number, so five paragraphs shared by the
            // same two sections make one warning with a count of 5.
            const QString key = QStringLiteral("%1|%2|%3|%4").arg(a.doc, a.number, b.doc, b.number);
            PairRecord &pair = pairs[key];
            // The first pair found fixes the line and titles of the warning; later ones only raise
            // the count.
            if (pair.count == 0)
                pair = PairRecord{a, b, 0};
            pair.count += 1;
        }
    }
    for (const PairRecord &p : std::as_const(pairs)) {
        const QString from = p.first.doc == p.later.doc ? QString() : QStringLiteral(" (%1)").arg(p.first.doc);
        run.warning(p.later.doc, p.later.line, QStringLiteral("duplicate-text"),
            QStringLiteral("Раздел %1 „%2“ повтаря %3 от раздел %4 „%5“%6 — текстът е копиран два пъти "
                           "(припокриващи се варианти): махнете повторението и оставете едно място.")
                .arg(p.later.number, p.later.title.left(60), bgnum::counted(p.count, QStringLiteral("абзац"), QStringLiteral("абзаца")), p.first.number,
                     p.first.title.left(60), from));
    }
}

} // namespace tp::rulesetrun
