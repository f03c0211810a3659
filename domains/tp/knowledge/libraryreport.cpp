// The stored state of the proposal library for a set of attached folders and
// the report of what it holds.
#include "domains/tp/knowledge/library.h"
#include "core/bgcount.h"
#include "domains/tp/knowledge/librarydata.h"

#include <QSet>

namespace tp::biblioteka {

namespace {

// The most entries the report lists for accepted and for refused documents; the remainder appears
// as a number.
constexpr int kOtchetTaken = 60;
constexpr int kOtchetRefused = 30;

QString otchetNoFolder()
{
    return QStringLiteral("Към поръчката няма закачена папка. Папка с ваши технически предложения се закача с "
                          "„+“ в полето за задача — за този обект или за всички.");
}

// Documents are matched by folder key, not by name, so two attached folders with the same name are
// counted apart.
QString otchetFolderLine(const Sastoyanie &state, const folders::Folder &folder)
{
    const QString key = klyuchNaPapka(folder.id);
    int taken = 0, variants = 0, refused = 0;
    QStringList ids;
    for (const Razrabotka &r : state.docs) {
        if (r.folder != key)
            continue;
        // A refused file adds to its own count only; its variants and topics are left out of the
        // line.
        if (!r.ok) {
            ++refused;
            continue;
        }
        ++taken;
        variants += r.varianti;
        for (const QString &t : r.temi) {
            if (!ids.contains(t))
                ids.append(t);
        }
    }
    QStringList titles;
    // Walking the catalogue instead of ids gives the titles in catalogue order, whatever order the
    // documents brought them in.
    for (const Tema &t : temi()) {
        if (ids.contains(t.id))
            titles.append(t.zaglavie);
    }
    // The topic for everything else is named here by its short title and goes last.
    if (ids.contains(QStringLiteral("90-drugi")))
        titles.append(QStringLiteral("други"));
    // The six values are filled in by one arg call, so a percent sign in a folder name cannot
    // shift the others. The part for refused files and the part for topics vanish when there are
    // none.
    return QStringLiteral("Папка „%1“%2: %3, %4%5%6")
        .arg(folder.name, folder.available() ? QString() : QStringLiteral(" (сега недостъпна)"),
             bgnum::counted(taken, QStringLiteral("разработка"), QStringLiteral("разработки")), bgnum::counted(variants, QStringLiteral("вариант"), QStringLiteral("варианта")),
             refused ? QStringLiteral(", %1 не са взети").arg(bgnum::counted(refused, QStringLiteral("файл"), QStringLiteral("файла"))) : QString(),
             titles.isEmpty() ? QString() : QStringLiteral("\n  теми: ") + titles.join(QStringLiteral("; ")));
}

// With 75 entries and shown = 60 the block has 60 entries and ends with "… и още 15". The list
// must not be empty, or a lone dash would follow the head.
QString otchetBlock(const QString &head, const QStringList &entries, int shown)
{
    QString block = head + QStringLiteral("\n- ") + entries.mid(0, shown).join(QStringLiteral("\n- "));
    if (entries.size() > shown)
        block += QStringLiteral("\n- … и още %1").arg(entries.size() - shown);
    return block;
}

} // namespace

// Filters the stored records by the keys of the given folders. promeneno and greshka keep their
// defaults, since nothing is indexed here.
Sastoyanie sastoyanie(const QString &root, const QList<folders::Folder> &folders)
{
    QSet<QString> keys;
    for (const folders::Folder &f : folders)
        keys.insert(klyuchNaPapka(f.id));
    Sastoyanie out;
    for (const Razrabotka &r : chetiOpis(root).docs) {
        if (keys.contains(r.folder))
            out.docs.append(r);
    }
    return out;
}

// The totals and entries cover every record in state, while the folder lines pick theirs by key.
// The sums agree only when state was restricted to the same folders, as sastoyanie does.
QString otchet(const Sastoyanie &state, const QList<folders::Folder> &folders)
{
    if (folders.isEmpty())
        return otchetNoFolder();
    int taken = 0, variants = 0;
    QStringList takenEntries, refusedEntries;
    for (const Razrabotka &r : state.docs) {
        if (!r.ok) {
            refusedEntries.append(QStringLiteral("%1 — %2").arg(r.rel, r.why));
            continue;
        }
        ++taken;
        variants += r.varianti;
        takenEntries.append(QStringLiteral("%1 — %2, %3 зн.%4")
                                .arg(r.rel, bgnum::counted(r.varianti, QStringLiteral("вариант"), QStringLiteral("варианта")), QString::number(r.chars),
                                     r.snimki ? QStringLiteral(", %1").arg(bgnum::counted(r.snimki, QStringLiteral("снимка"), QStringLiteral("снимки"))) : QString()));
    }
    QStringList lines;
    // Decided by the accepted documents alone: when every file was refused this says there are no
    // proposals, and the list of refused files with their reasons still follows.
    lines.append(taken ? QStringLiteral("Библиотеката от папките: %1, %2 по теми.")
                             .arg(bgnum::counted(taken, QStringLiteral("разработка"), QStringLiteral("разработки")), bgnum::counted(variants, QStringLiteral("вариант"), QStringLiteral("варианта")))
                       : QStringLiteral("В закачените папки няма технически предложения във Word (.docx), които "
                                        "да се разложат."));
    for (const folders::Folder &f : folders)
        lines.append(otchetFolderLine(state, f));
    if (!takenEntries.isEmpty())
        lines.append(otchetBlock(QStringLiteral("Разработките:"), takenEntries, kOtchetTaken));
    if (!refusedEntries.isEmpty())
        lines.append(otchetBlock(QStringLiteral("Не са взети:"), refusedEntries, kOtchetRefused));
    return lines.join(QLatin1Char('\n'));
}

} // namespace tp::biblioteka
