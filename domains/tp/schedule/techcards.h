#pragma once
#include "domains/an/technology.h"
#include "domains/kss/bill.h"
#include "domains/kss/schedule.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Ready pieces of the proposal built from the bill and the schedule: the
// technology cards of chosen positions, the block of one schedule activity
// and the table of the bill's parts.
namespace tp {

// One bill position handed to the card texts.
struct CardItem
{
    QString number; // as written in the bill; also the analysis code and the markers' argument
    QString name;
    QString unit;
    double quantity = 0;
    bool hasQuantity = false;
    QString group; // the bill's group path, or the parent activity's name
    int task = -1; // index into the schedule's tasks; -1 (or out of range) for none
    // The position's reference in the bill ("2.1", "5а"): when set, it stands
    // for the position in headings, markers and the skipped numbers in place
    // of `number`, which repeats when the bill's parts restart at 1.
    QString id;
};

// The text by which a card names its position: `id`, else `number`.
[[nodiscard]] QString cardKey(const CardItem &item);

// The Markdown cards of `items`: a first comment line ending in "-->", then
// per group its section, front block and cards with their eight parts.
// Items whose number is in `skipNumbers` are left out; `shownFronts` (null
// allowed) holds the front groups whose crew table the proposal already has.
[[nodiscard]] QString cardsText(const QList<CardItem> &items, const Schedule *schedule,
                                const QSet<QString> &skipNumbers, QSet<int> *shownFronts);

// The cards of the bill positions at `positions` (indexes into kss.positions,
// in the order wanted; out-of-range ones are passed over), each tied to its
// schedule activity by the KSS number of the activity's basis, else by name.
[[nodiscard]] QString techCardsText(const Kss &kss, const QList<int> &positions, const Schedule *schedule,
                                    const QSet<QString> &skip, QSet<int> *fronts);

// The "Позиция N" block of the schedule task at `index` (a valid index).
[[nodiscard]] QString activityBlockText(const Schedule &schedule, int index);

// The table of the bill's parts, positions and main quantities; `rows`
// (null allowed) receives the number of rows.
[[nodiscard]] QJsonObject kssPartsTable(const Kss &kss, int *rows);

// "№ N name" for every position whose name none of the texts holds.
[[nodiscard]] QList<QString> kssUncovered(const Kss &kss, const QList<QString> &texts);

// The readable label of a group path: "КСС № 1 › 2. ЗЕМНИ РАБОТИ" → "земни
// работи", "Част ВиК" → "част „ВиК“".
[[nodiscard]] QString kssPartLabel(const QString &group);
// "", the only entry, or "first–last".
[[nodiscard]] QString numberRange(const QList<QString> &numbers);
// "дни 3 ÷ 8 (6 дни)": the task's day range and its duration.
[[nodiscard]] QString taskSpanText(const ScheduleTask &task);

// What the unit-price analysis of one position says of its technology.
struct CardTechnology
{
    QStringList labour;
    QStringList machinery;
    QStringList materials; // by value, the largest first
};

// Finds the analysis under a code in a book; false when the book has none.
using CardTechnologyLookup = bool (*)(const an::Book &book, const QString &code, CardTechnology *out);

namespace detail {
inline bool cardTechnologyOf(const an::Book &book, const QString &code, CardTechnology *out)
{
    const an::Analysis *analysis = book.analysis(code);
    if (!analysis)
        return false;
    const an::Technology t = an::technology(book, *analysis);
    *out = CardTechnology{t.workers, t.machinery, t.materials};
    return true;
}
} // namespace detail

// Makes an order's analyses book visible to the card texts built on this
// thread while the scope lives. The book (null allowed; one without analyses
// counts as none) must outlive the scope. Scopes do not nest: closing one
// clears the thread's book and label.
class CardAnalysesScope
{
public:
    // The analyses are read through the analyses library where the scope is
    // opened, so that the card texts need no link to it.
    CardAnalysesScope(const an::Book *book, const QString &label)
        : CardAnalysesScope(book, label, &detail::cardTechnologyOf)
    {
    }
    CardAnalysesScope(const an::Book *book, const QString &label, CardTechnologyLookup lookup);
    ~CardAnalysesScope();
    CardAnalysesScope(const CardAnalysesScope &) = delete;
    CardAnalysesScope &operator=(const CardAnalysesScope &) = delete;
};

} // namespace tp
