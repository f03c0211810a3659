/*
 * Compares an act with its form and collects the problems as sentences instead of stopping at the
 * first one. Field keys are read as "section/name", or as a bare name for the common part. A field
 * name the form lacks is measured by edit distance against the names of its own section, to offer
 * a likely spelling. Separately, the sections the act has filled are worked out and, unless the
 * act limits its sections itself, decide which required fields count as missing.
 */
#include "domains/akt/validation.h"

#include "domains/akt/acttext.h"
#include "domains/akt/forms.h"
#include "domains/akt/identity.h"

#include <QList>

namespace akt {

namespace {

// Edit distance with case-insensitive code units, in two rows.
int editDistance(const QString &a, const QString &b)
{
    // previous holds the distances from the first i - 1 units of a to each prefix of b, current
    // those from the first i; against an empty a, a prefix of j units costs j insertions.
    QList<int> previous(b.size() + 1);
    QList<int> current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        const QChar ca = a.at(i - 1).toLower();
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int cost = ca == b.at(j - 1).toLower() ? 0 : 1;
            // The cheapest of dropping a unit of a, inserting one of b, and pairing the two at
            // cost 0 or 1.
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
        }
        std::swap(previous, current);
    }
    // The swap after each row leaves the finished one in previous; for an empty a the loop never
    // runs and the starting row gives b.size().
    return previous[b.size()];
}

// The candidate nearest to name, or empty: one below the bar, or, for a name
// of four or more code units, the first one that contains it.
QString nearestName(const QString &name, const QStringList &candidates)
{
    const qsizetype length = name.size();
    // Up to a third of the length, and never fewer than 3 edits, are tolerated: 12 units give a
    // bar of 5, so distance 4 passes and 5 does not.
    qsizetype bar = std::max<qsizetype>(length / 3, 3) + 1;
    QString nearest;
    for (const QString &candidate : candidates) {
        const int d = editDistance(name, candidate);
        // The strict comparison keeps the earlier of two equally near names. Containment counts
        // only while nothing is chosen, and lets a short part of a long field name find it
        // although the distance is far above the bar.
        if (d < bar || (nearest.isEmpty() && length >= 4 && candidate.contains(name, Qt::CaseInsensitive))) {
            nearest = candidate;
            bar = d;
        }
    }
    return nearest;
}

QString sectionList(const Form &form)
{
    if (form.sections.isEmpty())
        return QStringLiteral("няма");
    QStringList ids;
    for (const FormSection &s : form.sections)
        ids.append(s.id);
    return ids.join(QStringLiteral(", "));
}

} // namespace

QStringList validateAct(const Act &act, const Form &form)
{
    QStringList problems;
    // Only the act's spelling is normalized, so form.id must already be in normalized form.
    if (normalizeFormId(act.form) != form.id)
        problems.append(QStringLiteral("Образецът „%1“ не е %2.").arg(act.form, form.id));
    if (act.number < 1)
        problems.append(QStringLiteral("Номерът трябва да е цяло число от 1 нагоре."));
    // An empty date is no problem here; only one that is written has to be valid.
    if (!act.date.isEmpty() && !validDate(act.date))
        problems.append(QStringLiteral("Датата „%1“ трябва да е дд.мм.гггг.").arg(act.date));
    for (const QString &section : act.onlySections)
        if (!form.hasSection(section))
            problems.append(QStringLiteral("Образец %1 няма раздел „%2“.").arg(form.id, section));

    for (auto it = act.fields.constBegin(); it != act.fields.constEnd(); ++it) {
        const QString &key = it.key();
        // The date key is accepted for every form, whether or not the form lists such a field.
        if (key == u"Дата" || form.field(key))
            continue;
        const qsizetype slash = key.indexOf(u'/');
        // "3/Име" gives section "3" and name "Име"; a key without a slash belongs to the common
        // part, marked by an empty section.
        const QString section = slash < 0 ? QString() : key.left(slash);
        if (!section.isEmpty() && !form.hasSection(section)) {
            // An unknown section has no fields to compare with, so the section is reported and the
            // name is left unchecked.
            problems.append(QStringLiteral("Образец %1 няма раздел „%2“ (разделите са: %3).")
                                .arg(form.id, section, sectionList(form)));
            continue;
        }
        const QString name = section.isEmpty() ? key : key.mid(slash + 1);
        QStringList candidates;
        for (const FormField &f : form.fields)
            if (f.section == section)
                candidates.append(f.name);
        const QString nearest = nearestName(name, candidates);
        // The values go into one arg call, so a "%2" typed inside a name is not taken for a
        // placeholder.
        problems.append(QStringLiteral("Образец %1 няма поле „%2“%3%4.")
                            .arg(form.id, name,
                                 section.isEmpty() ? QString() : QStringLiteral(" в раздел ") + section,
                                 nearest.isEmpty() ? QString() : QStringLiteral(" — може би „%1“").arg(nearest)));
    }

    for (auto it = act.tables.constBegin(); it != act.tables.constEnd(); ++it) {
        const QString &key = it.key();
        if (form.tables.isEmpty()) {
            problems.append(QStringLiteral("Образец %1 няма таблица „%2“ (%3).")
                                .arg(form.id, key, QStringLiteral("няма таблици")));
            continue;
        }
        const FormTable *slot = form.table(key);
        // A table may also be given by its name, which must match exactly.
        if (!slot) {
            for (const FormTable &t : form.tables)
                if (t.name == key)
                    slot = &t;
        }
        if (!slot) {
            QStringList keys;
            for (const FormTable &t : form.tables)
                keys.append(t.key);
            problems.append(QStringLiteral("Образец %1 няма таблица „%2“ (%3).")
                                .arg(form.id, key, QStringLiteral("таблиците са: ") + keys.join(QStringLiteral(", "))));
            continue;
        }
        const QList<QStringList> &rows = it.value();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Each row of the wrong width gets its own message, numbered from 1; the cells'
            // contents are not looked at.
            if (rows.at(i).size() == slot->columns.size())
                continue;
            problems.append(QStringLiteral("Таблица „%1“, ред %2: %3 клетки, а колоните са %4 (%5).")
                                .arg(slot->name, QString::number(i + 1), QString::number(rows.at(i).size()),
                                     QString::number(slot->columns.size()),
                                     slot->columns.join(QStringLiteral(" | "))));
        }
    }

    for (const Attachment &a : act.attachments) {
        if (a.kind != Attachment::Drawing)
            continue;
        if (a.page < 1)
            problems.append(QStringLiteral("Приложение „%1“: страницата е от 1 нагоре.").arg(a.file));
        // A drawing may be attached without naming a sketch of the form, so an empty name ends the
        // check.
        if (a.sketch.isEmpty())
            continue;
        if (form.sketches.isEmpty()) {
            problems.append(QStringLiteral("Образец %1 няма скица „%2“ (%3).")
                                .arg(form.id, a.sketch, QStringLiteral("няма скици — приложи чертежа без „в …“")));
        } else if (!form.sketch(a.sketch)) {
            QStringList names;
            for (const FormSketch &s : form.sketches)
                names.append(s.name);
            problems.append(QStringLiteral("Образец %1 няма скица „%2“ (%3).")
                                .arg(form.id, a.sketch, QStringLiteral("скиците са: ") + names.join(QStringLiteral(", "))));
        }
    }
    return problems;
}

QStringList filledSections(const Act &act, const Form &form)
{
    QStringList filled;
    for (const FormSection &section : form.sections) {
        // The slash belongs to the prefix: without it section "1" would also claim the keys of
        // section "12".
        const QString prefix = section.id + u'/';
        bool isFilled = false;
        for (auto it = act.fields.constBegin(); it != act.fields.constEnd() && !isFilled; ++it)
            isFilled = it.key().startsWith(prefix) && !it.value().trimmed().isEmpty();
        for (const FormTable &table : form.tables) {
            if (isFilled)
                break;
            // An absent table reads as an empty list; one row is enough to count the section as
            // filled, even if its cells are blank.
            isFilled = table.section == section.id && !act.tables.value(table.key).isEmpty();
        }
        if (isFilled)
            filled.append(section.id);
    }
    return filled;
}

QStringList emptyFields(const Act &act, const Form &form)
{
    // With sections 1 and 2 in the form, no limit set and only section 1 filled, the required
    // fields of section 2 are not reported.
    const QStringList scope = act.onlySections.isEmpty() ? filledSections(act, form) : act.onlySections;
    QStringList empty;
    for (const FormField &field : form.fields) {
        if (field.optional)
            continue;
        // Fields of the common part have no section and are checked whatever the scope.
        if (!field.section.isEmpty() && !scope.contains(field.section))
            continue;
        // A missing key and a blank value count alike, since value() gives an empty string for an
        // absent key.
        if (act.fields.value(field.key).trimmed().isEmpty())
            empty.append(field.key);
    }
    return empty;
}

} // namespace akt
