#pragma once
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

class OrderStore;

// The order's scope: what the order's own material (bill of quantities,
// contract documents, parameters, inputs, schedule) says, so that a line of
// chapter text can be tested for content of another order.
namespace tp {

// One rule of foreign content. Kinds: 0 a kind of work the bill must hold,
// 1 a contract feature, 2 a value of the object (chainage, document number,
// concrete or road class), 3 the schedule, 4 leftovers of another object,
// 5 the company manager as a key expert, 6 a temporary site base (orders by
// assignment letters have none).
struct ChuzhdoPravilo
{
    QString ime; // also the kind of its findings
    int vid = 0;
    QRegularExpression redShablon;     // searched in a chapter line
    QRegularExpression obhvatShablon;  // searched in the scope's texts; empty for kinds 2, 4, 5, 6
    QString prichina;
};

// The 24 rules in their fixed order; a rule's index is the index of its
// flag in Obhvat::vObhvata. Built once, read-only afterwards.
const QList<ChuzhdoPravilo> &chuzhdiPravila();

struct RabotnaGrupa
{
    QString ime;
    QRegularExpression shablon;
};

// The seven work groups whose concrete classes are paired ("бордюри",
// "ивици", "тротоари", "окопи", "шахти", "отводнители", "фундаменти").
const QList<RabotnaGrupa> &rabotniGrupi();

// A concrete class (С25/30, C 20/25, с12/15): group 1 and group 2 are its
// two numbers. A lower-case letter counts only right before the digits, so
// the preposition in «бордюри с 18/35» is no class.
const QRegularExpression &klasNaBetona();

struct Obhvat
{
    QString kssTekst;        // position names and group titles, lower case
    QString obektTekst;      // order name, "Обект", "Наименование", lower case
    QString dokumentiTekst;  // contract documents and parameters, lower case
    QString vhodoveTekst;    // all input texts in compact form
    bool imaKss = false;
    bool imaGrafik = false;
    bool vazlagatelniPisma = false;
    QStringList eksperti;    // the key experts as the contract names them
    QList<bool> vObhvata;    // per rule of chuzhdiPravila(): true = the rule does not apply
    QHash<QString, QSet<QString>> klasove; // work group → classes ("25/30")
};

// Lower case with every run of white space removed.
QString kompaktno(const QString &text);

// The text cut after sentence ends before a capital, at row numbers standing
// before a capitalised word, at line breaks and at table cell borders; empty
// parts dropped.
QStringList segmenti(const QString &text);

// The scope of one order, read afresh from the store; the empty scope of
// obhvatOtTekst when the store is null or does not hold the order.
Obhvat obhvatNaPoruchkata(const OrderStore *store, const QString &orderId);

// A scope from ready texts; classes left empty, assignment letters false.
Obhvat obhvatOtTekst(const QString &kss, const QString &dokumenti, const QString &vhodove,
                     bool imaGrafik, const QStringList &eksperti, const QString &obekt);

// Replaces the scope's classes with the pairings of work groups and classes
// that the segments of the text make.
void zadaiKlasove(Obhvat &obhvat, const QString &tekst);

} // namespace tp
