/*
 * Builds the control of a stored chapter in two stages. The first parses the text, runs
 * controlChapter and adds the method and include findings as warnings. The second needs an order
 * the store knows and, depending on the order's modes, adds errors for designations, full-check
 * findings, map material and style. The steps share one Run that refers to the result being built,
 * so their order matters: volumeToErrors changes findings already collected, and addFullCheck
 * compares new ones against them.
 */
#include "domains/tp/checks/chaptercontrolorder.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/checks/cardchecks.h"
#include "domains/tp/knowledge/cardimages.h"
#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/documents/mapsources.h"
#include "domains/tp/checks/measurechecks.h"
#include "domains/tp/knowledge/designations.h"
#include "domains/tp/checks/fullcheck.h"
#include "domains/tp/chapters/positioncheck.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/checks/sectionchecks.h"
#include "domains/tp/checks/stylesources.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/documents/importrecord.h"
#include "domains/tp/checks/volume.h"
#include "orders/orderstore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace tp {

namespace chaptercontrolorder_detail {

// What the steps share of one run.
struct Run
{
    const OrderStore *store = nullptr;
    QString orderId;
    QString chapterId;
    int number = 1; // the chapter number used for parsing, at least 1
    QString text;
    QStringList lines; // of text, empty lines kept
    // A reference, so the steps write straight into the ChapterControl that chapterControlInOrder
    // returns; that object must outlive the Run.
    ChapterControl &control;
};

// The method checks of the chapter, in their fixed order; the card pictures
// only while a knowledge base is connected.
QList<Issue> methodIssues(const Run &run, const Chapter &chapter, bool searchImagesNow)
{
    QList<Issue> out;
    out += checkPositions(chapter, loadSchedule(run.store, run.orderId));
    out += checkPositionBlocks(chapter);
    out += checkSections(chapter);
    out += checkMeasureBlocks(chapter);
    out += checkEnvMeasures(chapter);
    out += checkTechCards(chapter);
    out += checkActivityBlocks(chapter);
    out += checkFrontSections(chapter);
    if (haveBaseVariantText()) {
        // The predicate gets this list by pointer and can fill it only while checkCardImages is
        // asking, so searchLater has to come after the check.
        QStringList putAside;
        out += checkCardImages(chapter, CardImages::predicate(searchImagesNow, &putAside));
        CardImages::searchLater(putAside);
    }
    return out;
}

bool includeFound(const QString &proposalDir, const QString &path)
{
    // Paths are tried against the proposal folder first, so "grafik/a.md" is found there and plain
    // "a.md" through the second folder. A directory of that name does not count as found.
    for (const QString &dir : {proposalDir, proposalDir + QStringLiteral("/grafik"),
                               proposalDir + QStringLiteral("/glavi")}) {
        if (QFileInfo(dir + QLatin1Char('/') + path).isFile())
            return true;
    }
    return false;
}

// A warning for each top-level include whose file is in none of the
// proposal's folders; placeholders and unsafe paths are not looked up.
QList<Issue> includeIssues(const Chapter &chapter, const QString &proposalDir)
{
    QList<Issue> out;
    for (const Block &b : chapter.blocks) {
        if (b.kind != Block::Include || b.path.isEmpty() || b.path.contains(QChar(0x27E6))
            || !isSafeRelativePath(b.path) || includeFound(proposalDir, b.path))
            continue;
        out.append(Issue::warning(
            b.line, QStringLiteral("chapter-include"),
            QStringLiteral("„%1“ го няма — таблиците и текстовете се генерират от графика "
                           "(import_schedule, schedule_table).")
                .arg(b.path)));
    }
    return out;
}

// The shortened text of line n (1-based); empty beyond the text.
QString lineText(const Run &run, int n)
{
    return n >= 1 && n <= run.lines.size() ? redZaSpisak(run.lines.at(n - 1), -1, 220) : QString();
}

// Reads run.lines, which must be filled before. A line gives one error however many designations
// it holds: with two on it, errors grows by 1 and designations by 2. Lines that open with a
// comment mark are passed over.
void addDesignations(Run &run)
{
    for (int n = 1; n <= run.lines.size(); ++n) {
        const QString &line = run.lines.at(n - 1);
        if (line.trimmed().startsWith(QStringLiteral("<!--")))
            continue;
        const QStringList found = oboznacheniaVRed(line);
        if (found.isEmpty())
            continue;
        run.control.issues << Issue::error(
            n, QStringLiteral("barzo-oboznachenie"),
            QStringLiteral("%1 не е заменено с данните на поръчката — „%2“")
                .arg(found.join(QStringLiteral(", ")), redZaSpisak(line, -1, 220)));
        ++run.control.errors;
        run.control.designations += int(found.size());
    }
}

// Moves each volume warning from one count to the other, so the sum stays the same: 0 errors and 3
// warnings with one volume finding become 1 and 2. It must run after the method findings are in
// both issues and warnings, or it would miss them or take away a warning not yet counted.
void volumeToErrors(ChapterControl &c)
{
    for (Issue &i : c.issues) {
        if (i.severity != 1 || !zaObem(i.code))
            continue;
        i.severity = 0;
        i.message += obemPoyasnenie();
        ++c.volumeIssues;
        ++c.errors;
        --c.warnings;
    }
}

// Two findings on the same line count as one when their first 50 characters agree, so a different
// ending, such as the explanation volumeToErrors appends, does not separate longer messages.
QString findingKey(int line, const QString &message)
{
    return QString::number(line) + QLatin1Char('|') + message.left(50);
}

// Takes over only errors placed in this chapter whose code is not in the skipped set. The keys
// start with the findings already in the control and grow with each one added, so repeats within
// the full check are dropped too. They are built from the message as received, before the prefix
// below changes its beginning.
void addFullCheck(Run &run)
{
    static const QSet<QString> skipped{QStringLiteral("marker"), QStringLiteral("syntax"),
                                       QStringLiteral("image-missing"), QStringLiteral("docx")};
    ChapterControl &c = run.control;
    QSet<QString> keys;
    for (const Issue &i : c.issues)
        keys.insert(findingKey(i.line, i.message));
    for (const CheckIssue &i : palnaProverkaTiho(run.store, run.orderId)) {
        if (!i.error || i.doc != run.chapterId || skipped.contains(i.code)
            || keys.contains(findingKey(i.line, i.message)))
            continue;
        keys.insert(findingKey(i.line, i.message));
        const QString code = QStringLiteral("barzo-") + i.code;
        // A volume finding keeps its message unchanged and counts under volumeIssues, not
        // fullCheckIssues, so the summary does not show it twice.
        if (zaObem(i.code)) {
            c.issues << Issue::error(i.line, code, i.message);
            ++c.errors;
            ++c.volumeIssues;
            continue;
        }
        const QString quoted = lineText(run, i.line);
        c.issues << Issue::error(
            i.line, code,
            QStringLiteral("от пълната проверка: %1%2")
                .arg(i.message, quoted.isEmpty() ? QString()
                                                 : QStringLiteral(" — текстът на реда: „%1“").arg(quoted)));
        ++c.fullCheckIssues;
    }
}

} // namespace chaptercontrolorder_detail

namespace chaptercontrolorder_base {

using Run = chaptercontrolorder_detail::Run;

QString cutTitle(const QString &title)
{
    return title.size() > 70 ? title.left(70) : title;
}

// One source entry may name several items, hence the global match: "база: 12, база: 34" gives 12
// and 34. The set merges items recorded more than once.
QSet<qint64> recordedItems(const Run &run)
{
    static const QRegularExpression item(QStringLiteral("база:\\s*(\\d+)"));
    QSet<qint64> out;
    for (const QJsonValue &v : chapterSources(run.store, run.orderId, run.chapterId)) {
        auto it = item.globalMatch(v.toObject().value(QStringLiteral("ot")).toString());
        while (it.hasNext())
            out.insert(it.next().captured(1).toLongLong());
    }
    return out;
}

// The finding on one map item; empty when the chapter holds enough of it.
QString itemFinding(const Run &run, const IztochnikPoKarta &item, bool recorded,
                    std::optional<QSet<unsigned long>> &chapterPairs)
{
    // The chapter's pairs are computed on first use and kept in the caller's optional, so all map
    // items share one computation and a chapter that needs no comparison skips it.
    auto coverage = [&](const QSet<unsigned long> &pairs) {
        if (!chapterPairs)
            chapterPairs = dvoikiNa(run.text);
        return pokritie(pairs, *chapterPairs);
    };
    const QString id = QString::number(item.baza);
    // Stays empty both for an item not recorded as copied and for a recorded one with no stored
    // pairs; either way the base text decides below.
    const QSet<unsigned long> stored =
        recorded ? dvoikiNaVariant(run.store, run.orderId, item.baza) : QSet<unsigned long>();
    if (!stored.isEmpty()) {
        // Fewer than 60 stored pairs are taken as fully kept, since the copy itself is on record:
        // 59 pairs give 100 and no finding, while 60 pairs at 29 % give one.
        const int cov = stored.size() < 60 ? 100 : coverage(stored);
        if (cov >= 30)
            return QString();
        return QStringLiteral("Материалът от база: %1 (тема „%2“) е копиран, но в главата е останало "
                              "малко от него — %3 % от съдържанието му (трябват поне %4 %). Той не се "
                              "заменя със собствен текст: върни го (insert_block с from: {baza: %1}) и "
                              "го преразкажи в стила на ТП със същото съдържание.")
            .arg(id, cutTitle(item.tema), QString::number(cov), QStringLiteral("30"));
    }
    // Without a stored copy only similarity can show the transfer, so the size rule turns round: a
    // base text under 60 pairs is reported whatever its coverage.
    const QSet<unsigned long> base = dvoikiNaBazata(item.baza);
    if (base.size() >= 60 && coverage(base) >= 30)
        return QString();
    return QStringLiteral("Материалът по картата не е пренесен в главата: база: %1 (тема „%2“) — "
                          "пренеси го (create_chapter/insert_block с from: {baza: %1}; за част на "
                          "карта — fill_position с {baza, section, text}) и го преразкажи в стила "
                          "на ТП. Ако вариантът не е за тази поръчка, замени го в картата с друг "
                          "от базата (write_map).")
        .arg(id, cutTitle(item.tema));
}

void addBaseMaterial(Run &run)
{
    const QSet<qint64> recorded = recordedItems(run);
    std::optional<QSet<unsigned long>> chapterPairs;
    // The number is used as it comes from the id, not raised to 1 as in run.number, so an id with
    // a lower number does not ask for the map items of chapter 1.
    const int n = TpChapterDocument::chapterNumber(run.chapterId);
    for (const IztochnikPoKarta &item : iztochniciPoKartata(run.store, run.orderId, n)) {
        const QString finding = itemFinding(run, item, recorded.contains(item.baza), chapterPairs);
        if (finding.isEmpty())
            continue;
        run.control.issues << Issue::error(1, QStringLiteral("barzo-iztochnik"), finding);
        ++run.control.errors;
        ++run.control.volumeIssues;
    }
}

void addStyle(Run &run)
{
    const QSet<unsigned long> sources = iztochnikIzrechenia(run.store, run.orderId);
    // Without source sentences there is nothing to compare the chapter with, so no block can be
    // reported.
    if (sources.isEmpty())
        return;
    for (const StilBlok &b : zaStil(stilBlokove(run.text, run.number, sources), 50, 400)) {
        run.control.issues << Issue::error(
            b.otRed, QStringLiteral("barzo-stil"),
            QStringLiteral("намерен текст, който не е преразказан в стила на ТП (rewrite_section): %1")
                .arg(zaStilRed(b)));
        ++run.control.errors;
        ++run.control.styleIssues;
    }
}

} // namespace chaptercontrolorder_base

ChapterControl chapterControlInOrder(const OrderStore *store, const QString &orderId,
                                     const QString &chapterId, bool searchImagesNow)
{
    namespace d = chaptercontrolorder_detail;
    namespace b = chaptercontrolorder_base;
    const int n = TpChapterDocument::chapterNumber(chapterId);
    const QString text = store ? store->document(orderId, chapterId) : QString();
    // Parsing needs a chapter number of at least 1, so 0 becomes 1 and 3 stays 3.
    const Chapter chapter = parseChapter(text, n < 2 ? 1 : n);
    const Requirements requirements =
        parseRequirements(store ? store->document(orderId, QStringLiteral("tp/iziskvania")) : QString());
    // Uses the unraised number: chapter 1 takes items[0], while 0 or a number past the last
    // requirement gives null and skips the heading checks. The pointer leads into requirements,
    // which must stay alive until controlChapter returns.
    const Requirement *requirement =
        n >= 1 && n <= requirements.items.size() ? &requirements.items.at(n - 1) : nullptr;
    ChapterControl control =
        controlChapter(chapter, chapterBaseChars(store, orderId, chapterId), requirement);
    d::Run run{store, orderId, chapterId, n < 2 ? 1 : n, text, {}, control};
    QList<Issue> found = d::methodIssues(run, chapter, searchImagesNow);
    if (store && store->hasOrder(orderId)) {
        found += d::includeIssues(chapter, store->orderDir(orderId) + QLatin1Char('/')
                                               + OrderStore::DocsDir + QStringLiteral("/тп"));
    }
    control.issues += found;
    // Every finding in found is counted as a warning here; volumeToErrors takes back those it
    // turns into errors.
    control.warnings += int(found.size());
    // The modes below belong to an order, so without one the result ends with the general checks.
    if (!store || !store->hasOrder(orderId))
        return control;
    // The Run was created with no lines; addDesignations and the quotations in addFullCheck depend
    // on this split. Empty lines are kept so that index n - 1 remains line n.
    run.lines = text.split(QLatin1Char('\n'));
    if (barzoTP(store, orderId)) {
        d::addDesignations(run);
        d::volumeToErrors(control);
        d::addFullCheck(run);
    }
    // An imported proposal is exempt from the map check even when the base is mandatory.
    if (zadalzhitelnaBaza(store, orderId) && !isImported(store, orderId))
        b::addBaseMaterial(run);
    if (edinenStil(store, orderId))
        b::addStyle(run);
    return control;
}

} // namespace tp
