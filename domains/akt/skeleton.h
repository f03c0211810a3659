#pragma once
#include <QList>
#include <QRegularExpression>
#include <QString>

// What a form asks for (its guide), a new act pre-filled from the site data,
// and the one date of an act that lists, checks and exports use.
namespace akt {

struct Act;
struct Form;
struct SiteData;

// "\{([^{}]+)\}": a placeholder and its key; compiled once, shared.
const QRegularExpression &placeholderPattern();

// A new act of the form with the given number and date; its fields are
// filled from the site data by their names (a field "Възложител" takes the
// site key of that name or the first person in that role). The date goes
// under the common key "Дата" when the form has one. The keys filled from
// the site data are appended to filledKeys (when given).
Act skeleton(const Form &form, const SiteData &site, int number, const QString &date,
             QList<QString> *filledKeys);

// The form's sections, fields, tables and sketches under the headings the act
// text uses; lines joined by line feeds.
QString formGuide(const Form &form);

// The act's own date; else for the order book its certification date; else
// the first section date ("II/Дата") in form order; as written.
QString actDate(const Act &act, const Form &form);

} // namespace akt
