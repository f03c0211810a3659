/*
 * Checks a chapter with the knowledge its order adds. The stored text is parsed, controlChapter
 * judges it against the matching requirement and the base length, and the method checks are then
 * added to that result. Includes are looked up on disk only when the order exists, because the
 * search starts from its folder. Without a store the same path runs on an empty text.
 */
#include "domains/tp/chaptercontrolorder.h"

#include "domains/tp/cardchecks.h"
#include "domains/tp/chaptersources.h"
#include "domains/tp/measurechecks.h"
#include "domains/tp/sectionchecks.h"
#include "domains/tp/tpkinds.h"
#include "orders/orderstore.h"

#include <QFileInfo>

namespace tp {

namespace chaptercontrolorder_detail {

// The method checks of the chapter, in their fixed order.
QList<Issue> methodIssues(const Chapter &chapter)
{
    QList<Issue> out;
    out += checkPositionBlocks(chapter);
    out += checkSections(chapter);
    out += checkMeasureBlocks(chapter);
    out += checkEnvMeasures(chapter);
    out += checkTechCards(chapter);
    out += checkActivityBlocks(chapter);
    out += checkFrontSections(chapter);
    return out;
}

bool includeFound(const QString &proposalDir, const QString &path)
{
    // An include may be written relative to the proposal folder or to its "grafik" or "glavi"
    // subfolder. Only a regular file counts; a directory of that name doesn't.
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
        // The cheap tests come first, so the disk is touched only for a path that is filled in,
        // free of the "⟦" placeholder mark and relative in a safe way.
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

} // namespace chaptercontrolorder_detail

ChapterControl chapterControlInOrder(const OrderStore *store, const QString &orderId,
                                     const QString &chapterId, bool searchImagesNow)
{
    Q_UNUSED(searchImagesNow);
    namespace d = chaptercontrolorder_detail;
    const int n = TpChapterDocument::chapterNumber(chapterId);
    const QString text = store ? store->document(orderId, chapterId) : QString();
    // A chapter number below 2 is parsed as chapter 1.
    const Chapter chapter = parseChapter(text, n < 2 ? 1 : n);
    const Requirements requirements =
        parseRequirements(store ? store->document(orderId, QStringLiteral("tp/iziskvania")) : QString());
    // Requirements are matched by position: chapter 3 takes the item at index 2. A number outside
    // the list gives null. The pointer leads into requirements, which must therefore stay alive
    // and unchanged until controlChapter returns.
    const Requirement *requirement =
        n >= 1 && n <= requirements.items.size() ? &requirements.items.at(n - 1) : nullptr;
    ChapterControl control =
        controlChapter(chapter, chapterBaseChars(store, orderId, chapterId), requirement);
    QList<Issue> found = d::methodIssues(chapter);
    if (store && store->hasOrder(orderId)) {
        found += d::includeIssues(chapter, store->orderDir(orderId) + QLatin1Char('/')
                                               + OrderStore::DocsDir + QStringLiteral("/тп"));
    }
    // The issues are appended after those of controlChapter, and the counter grows by the same
    // number. Each added issue counts as a warning, whatever its own level, so a new check added
    // here needs no counting of its own.
    control.issues += found;
    control.warnings += int(found.size());
    return control;
}

} // namespace tp
