/*
 * Checks the acts of one order against their forms, the site data, the attached drawings and each
 * other, and returns the findings. A first pass looks at each act alone and collects those with a
 * known form. Later passes compare dates between these acts, then look for mandatory forms that
 * have not been drawn up. The passes only read from the store, and a date that cannot be read is
 * left out of the comparisons.
 */
#include "domains/akt/crosscheck.h"

#include "domains/akt/categories.h"
#include "domains/akt/documents.h"
#include "domains/akt/forms.h"
#include "domains/akt/identity.h"
#include "domains/akt/skeleton.h"
#include "domains/akt/validation.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace akt {

namespace {

// These keys must be spelled alike in the site data and in the forms, as one string looks up both.
const QStringList &comparedSiteKeys()
{
    static const QStringList keys = {QStringLiteral("Строеж"),     QStringLiteral("Местонахождение"),
                                     QStringLiteral("Възложител"), QStringLiteral("Строител"),
                                     QStringLiteral("Проектант"),  QStringLiteral("Консултант (строителен надзор)")};
    return keys;
}

// Place of a form in the building sequence, a lower rank coming earlier. Forms of equal rank, such
// as 15 and 17, have no set order between them, and an id not listed here gets the middle rank 4.
int rankOf(const QString &formId)
{
    static const QHash<QString, int> ranks = [] {
        QHash<QString, int> r;
        r.insert(QStringLiteral("1"), 0);
        for (const char *id : {"2", "2а", "4"})
            r.insert(QString::fromUtf8(id), 1);
        r.insert(QStringLiteral("5"), 2);
        r.insert(QStringLiteral("6"), 3);
        for (const char *id : {"3", "7", "8", "9", "10", "11", "12", "13"})
            r.insert(QString::fromUtf8(id), 4);
        r.insert(QStringLiteral("14"), 6);
        r.insert(QStringLiteral("15"), 7);
        r.insert(QStringLiteral("17"), 7);
        r.insert(QStringLiteral("16"), 8);
        return r;
    }();
    return ranks.value(formId, 4);
}

// A date written d.M.yyyy; invalid for another shape or a day the calendar
// does not have.
QDate readDate(const QString &text)
{
    // The pattern checks only the shape; QDate then rejects impossible days, so "31.02.2024"
    // passes here and still comes back invalid.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

// Written in the right shape, and a day that the calendar does not have.
bool impossibleDate(const QString &text)
{
    return validDate(text) && !readDate(text).isValid();
}

// Pads day and month, so a date typed as 5.3.2024 is shown as 05.03.2024.
QString shown(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Dereferences the form, so it may be called only for an act whose form was found.
QString title(const LoadedAct &a)
{
    return actTitle(*a.form, a.act.number);
}

} // namespace

QList<Finding> checkActs(const OrderStore *store, const QString &orderId)
{
    QList<Finding> out;
    // The flag separates warnings from errors. An empty document id marks a finding about the
    // order as a whole, not about one act.
    const auto warn = [&out](const QString &docId, const QString &message) { out.append({false, docId, message}); };
    const auto fail = [&out](const QString &docId, const QString &message) { out.append({true, docId, message}); };

    const SiteData site = loadSiteData(store, orderId, nullptr);
    const QList<LoadedAct> all = loadActs(store, orderId);
    if (site.fields.isEmpty() && site.persons.isEmpty())
        warn(QString(), QStringLiteral("Няма „Строеж и участници“ — актовете не могат да се попълват оттам (set_site_data)."));

    // Only acts with a known form get in here, which lets the later passes use the form pointer
    // without testing it.
    QList<LoadedAct> acts;
    for (const LoadedAct &a : all) {
        if (!a.form) {
            fail(a.id, QStringLiteral("%1: непознат образец").arg(a.id));
            continue;
        }
        acts.append(a);
        const Form &form = *a.form;
        const QString name = title(a);
        for (const QString &message : validateAct(a.act, form))
            fail(a.id, name + QStringLiteral(": ") + message);
        const QString date = actDate(a.act, form);
        if (date.isEmpty())
            warn(a.id, name + QStringLiteral(": няма дата"));
        else if (impossibleDate(date))
            warn(a.id, QStringLiteral("%1: датата „%2“ не съществува в календара").arg(name, date.trimmed()));
        const QStringList empty = emptyFields(a.act, form);
        if (!empty.isEmpty()) {
            // Gives the full count but at most six names: eight empty fields show as 8, six names
            // and "…".
            warn(a.id, QStringLiteral("%1: %2 непопълнени полета — %3%4")
                           .arg(name, QString::number(empty.size()), empty.mid(0, 6).join(QStringLiteral(", ")),
                                empty.size() > 6 ? QStringLiteral("…") : QString()));
        }
        // An act limited to chosen sections by onlySections is exempt from this warning.
        if (!form.sections.isEmpty() && a.act.onlySections.isEmpty() && filledSections(a.act, form).isEmpty())
            warn(a.id, name + QStringLiteral(": нито един раздел не е попълнен"));
        for (const QString &key : comparedSiteKeys()) {
            if (!form.field(key))
                continue;
            // Spacing and line breaks are evened out before comparing, while a difference in
            // letter case still counts. A value missing on either side is not a mismatch.
            const QString mine = a.act.fields.value(key).simplified();
            const QString theirs = site.fields.value(key).simplified();
            if (!mine.isEmpty() && !theirs.isEmpty() && mine != theirs)
                warn(a.id, QStringLiteral("%1: „%2“ се различава от „Строеж и участници“").arg(name, key));
        }
        for (const Attachment &att : a.act.attachments) {
            if (att.kind != Attachment::Drawing)
                continue;
            const QJsonObject input = store->findInput(orderId, att.file);
            if (input.isEmpty()) {
                fail(a.id, QStringLiteral("%1: няма прикачен чертеж „%2“").arg(name, att.file));
                continue;
            }
            if (input.value(QStringLiteral("format")).toString() != u"pdf") {
                fail(a.id, QStringLiteral("%1: „%2“ не е PDF").arg(name, att.file));
                continue;
            }
            // A missing page count reads as 0 and turns the check off. With 3 pages known, a
            // drawing on page 3 passes and one on page 5 is an error.
            const int pages = input.value(QStringLiteral("pages")).toInt(0);
            if (pages >= 1 && pages < att.page)
                fail(a.id, QStringLiteral("%1: „%2“ има %3 страници, а не %4")
                               .arg(name, att.file, QString::number(pages), QString::number(att.page)));
        }
        QDate previous;
        QString previousId;
        for (const FormSection &section : form.sections) {
            const QDate d = readDate(a.act.fields.value(section.id + QStringLiteral("/Дата")));
            if (!d.isValid())
                continue;
            if (previous.isValid() && d < previous)
                warn(a.id, QStringLiteral("%1: раздел %2 е с дата преди раздел %3").arg(name, section.id, previousId));
            // Moves on even after a warning, so with 10.05, 08.05 and 09.05 only the second
            // section is reported.
            previous = d;
            previousId = section.id;
        }
    }

    for (const LoadedAct &a : acts) {
        const QDate da = readDate(actDate(a.act, *a.form));
        if (!da.isValid())
            continue;
        for (const LoadedAct &b : acts) {
            // Going on only when b ranks later means that a pair is reported once at most, on the
            // act that should come first. Form 7 (rank 4) dated 12.06 against form 15 (rank 7)
            // dated 10.06 gives a warning on form 7; equal dates pass.
            if (rankOf(b.form->id) <= rankOf(a.form->id))
                continue;
            const QDate db = readDate(actDate(b.act, *b.form));
            if (db.isValid() && db < da)
                warn(a.id, QStringLiteral("%1 (%2) е след %3 (%4), а по технологичния ред е преди него")
                               .arg(title(a), shown(da), title(b), shown(db)));
        }
    }

    for (const LoadedAct &k : acts) {
        if (k.form->id != u"4")
            continue;
        const QDate certified = readDate(k.act.fields.value(QStringLiteral("Дата на заверката")));
        if (!certified.isValid())
            continue;
        // The certified book, form 4, is measured against section II of each act 2 or 2а, with a
        // separate warning for each one that is too old.
        for (const LoadedAct &p : acts) {
            if (p.form->id != u"2" && p.form->id != u"2а")
                continue;
            const QDate line = readDate(p.act.fields.value(QStringLiteral("II/Дата")));
            if (!line.isValid())
                continue;
            // Counts calendar days: from 10.03 to 13.03 is 3 and passes, to 14.03 is 4 and warns.
            // A book certified before the line gives a negative number and no warning.
            const qint64 days = line.daysTo(certified);
            if (days > 3)
                warn(k.id, QStringLiteral("Заповедната книга е заверена %1 дни след раздел II на %2 — срокът е 3 дни (чл. 7, ал. 3, т. 4)")
                               .arg(QString::number(days), title(p)));
        }
    }

    // The site data come first; the order's parameters are read only if no category can be made
    // out there.
    int category = parseCategory(site.fields.value(QStringLiteral("Категория")));
    if (category == 0 && store) {
        const QString params = store->document(orderId, QStringLiteral("params"));
        category = parseCategory(ParamsDocument::parse(params).value(QStringLiteral("Категория на строежа")));
    }
    if (category == 0) {
        warn(QString(), QStringLiteral("Категорията на строежа не е известна — задължителните образци (чл. 2, ал. 2) "
                                       "не са проверени. Запиши „Категория:“ в „Строеж и участници“."));
        // Leaves with the findings gathered so far. A new check that does not need the category
        // must go above this point, or it would be skipped whenever the category is unknown.
        return out;
    }
    QSet<QString> present;
    for (const LoadedAct &a : acts)
        present.insert(a.form->id);
    QStringList missing;
    for (const QString &entry : mandatoryForms(category)) {
        // Drops the note and splits the alternatives: "2/2а" is met by either form, and "2 (само
        // раздел II)" asks for form 2. The full entry, with its note, is what goes into the
        // message.
        const QStringList ids = entry.section(u' ', 0, 0).split(u'/');
        bool found = false;
        for (const QString &id : ids)
            found = found || present.contains(id);
        if (!found)
            missing.append(entry);
    }
    // One warning for the whole list and not an error, because some of these forms are needed only
    // in certain cases, as the message explains.
    if (!missing.isEmpty())
        warn(QString(), QStringLiteral("Задължителни за %1 категория по чл. 2, ал. 2, още не съставени: %2 (10 и 11 — при "
                                       "спиране и продължаване на строителството, 16 — когато се назначава ДПК, 17 — "
                                       "когато се изисква 72-часова проба).")
                            .arg(QString::number(category), missing.join(QStringLiteral(", "))));
    return out;
}

} // namespace akt
