#pragma once
#include <QStringList>

// The check of one act against its form, in Bulgarian sentences for the
// model and the user, with the nearest field name for a misspelt one; and
// what the cross-check of all acts asks of one act.
namespace akt {

struct Act;
struct Form;

// The problems of the act, in the order: form, number, date, limited
// sections, fields, tables, attachments; empty when the act fits its form.
QStringList validateAct(const Act &act, const Form &form);

// The ids of the form's sections that the act has filled (a non-blank field
// value or a table row), in the form's order.
QStringList filledSections(const Act &act, const Form &form);

// The keys of the required fields of the common part and of the sections in
// scope (the act's limited sections, else the filled ones) that are empty.
QStringList emptyFields(const Act &act, const Form &form);

} // namespace akt
