#pragma once
#include <QString>
#include <QStringList>

class OrderStore;

// The client's form of the technical proposal ("образец"): finding it among
// the order's inputs, building the proposal's introduction from it and
// checking an introduction against it.
namespace tp {

// The form: the input's display name and its whole extracted text; both
// empty when no input qualifies.
struct Obrazec
{
    QString name;
    QString text;
};

// The best-scored input that is the form by its name or by its opening text.
// The store must not be null.
Obrazec obrazecNaTP(const OrderStore *store, const QString &orderId);

// The introduction: the form's body up to the place for the proposal, without
// the instructions to the participant, "от ……" filled with the participant.
QString uvodOtObrazec(const QString &formText, const QString &participant);

// What the introduction lacks against the form (lines not found word for
// word, then the first place left unfilled); empty when it follows the form.
QStringList proveriUvod(const QString &formText, const QString &introduction);

} // namespace tp
