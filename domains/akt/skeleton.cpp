/*
 * Links a form's definition with the acts made from it: a new act is pre-filled from the site
 * data, the form is described as text, and an act's date is found. Act values are stored under a
 * field's key, while the site data is asked by the field's name. Apart from one shared pattern
 * there is no state, and each function works only on its arguments.
 */
#include "domains/akt/skeleton.h"

#include "domains/akt/acttext.h"
#include "domains/akt/forms.h"
#include "domains/akt/sitedata.h"

namespace akt {

// The first capture is the key without braces: "{I/Дата}" gives "I/Дата". Empty braces do not
// match.
const QRegularExpression &placeholderPattern()
{
    // A function-local static is initialised once, thread-safely.
    static const QRegularExpression re(QStringLiteral("\\{([^{}]+)\\}"));
    return re;
}

Act skeleton(const Form &form, const SiteData &site, int number, const QString &date,
             QList<QString> *filledKeys)
{
    Act act;
    act.form = form.id;
    act.number = number;
    act.date = date;
    for (const FormField &field : form.fields) {
        // Compares the key, so only the common date is meant. It is set even when date is empty,
        // and is not listed in filledKeys because it does not come from the site.
        if (field.key == u"Дата") {
            act.fields.insert(field.key, date);
            continue;
        }
        // A section's date ("I/Дата") is the act's to give, never the site's.
        if (field.name == u"Дата")
            continue;
        // Looked up by name and stored by key, so one site value can fill fields of the same name
        // in several sections.
        const QString value = site.value(field.name);
        // An unknown value leaves the field out of the act altogether, so filledKeys lists just
        // the fields that received a text.
        if (value.isEmpty())
            continue;
        act.fields.insert(field.key, value);
        if (filledKeys)
            filledKeys->append(field.key);
    }
    return act;
}

QString formGuide(const Form &form)
{
    QStringList out;
    out.append(QStringLiteral("Образец %1 — %2 (%3%4)")
                   .arg(form.id, form.name, form.annex,
                        form.amendments.isEmpty() ? QString() : u' ' + form.amendments));
    if (!form.sections.isEmpty()) {
        QStringList sections;
        for (const FormSection &s : form.sections)
            sections.append(s.id + QStringLiteral(" — ") + s.title);
        out.append(QStringLiteral("Раздели (полетата им са в „## Раздел <id>“; попълват се само нужните): ")
                   + sections.join(QStringLiteral("; ")));
    }
    // Points into form.fields, which does not change during the loop. Null means that no heading
    // was written yet, so a first field with an empty section gets one too.
    const QString *previous = nullptr;
    for (const FormField &field : form.fields) {
        // A heading is written at each change of section; fields of one section must therefore
        // stand together, or its heading appears again.
        if (!previous || *previous != field.section) {
            out.append(field.section.isEmpty()
                           ? QStringLiteral("Полета (## Полета):")
                           : QStringLiteral("Раздел %1 (## Раздел %1):").arg(field.section));
        }
        previous = &field.section;
        QString line = QStringLiteral("- %1%2: „%3“")
                           .arg(field.name,
                                field.optional ? QStringLiteral(" (по избор)") : QString(),
                                field.context.left(300));
        if (!field.hint.isEmpty())
            line += u' ' + field.hint.left(400);
        out.append(line);
    }
    for (const FormTable &table : form.tables)
        out.append(QStringLiteral("Таблица „%1“ (## Таблица %1): | %2 |")
                       .arg(table.key, table.columns.join(QStringLiteral(" | "))));
    for (const FormSketch &sketch : form.sketches)
        out.append(QStringLiteral("Скица „%1“: %2 — приложи чертеж „- чертеж: файл.pdf, стр. N[, участък x y w h], в %1 — надпис“")
                       .arg(sketch.name, sketch.description.left(200)));
    return out.join(u'\n');
}

QString actDate(const Act &act, const Form &form)
{
    if (!act.date.isEmpty())
        return act.date;
    // This form keeps its date in a field of its own; the value is returned even when empty,
    // without a look at the sections.
    if (form.id == u"4")
        return act.fields.value(QStringLiteral("Дата на заверката"));
    // The first filled date in form order wins. Dates are plain text here and are not compared.
    for (const FormSection &section : form.sections) {
        const QString date = act.fields.value(section.id + QStringLiteral("/Дата"));
        if (!date.isEmpty())
            return date;
    }
    return QString();
}

} // namespace akt
