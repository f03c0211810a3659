#pragma once
// An inquiry ("запитване") asks a subcontractor for an offer on one part of
// the works of an order. It is the order document "zapitvane/NAME", a
// Markdown text in "запитвания/NAME.md"; this file holds its record, its
// text form, its names and its document kind.
#include "orders/documenttype.h"

#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

namespace zap {

// One row of the quantities asked for.
struct Pozicia
{
    QString nomer; // the row's identifier in the bill, or 1, 2, … when entered by hand
    QString ime;
    QString mqrka;
    double kolichestvo = 0;
    QString grupa; // the bill's group; empty for a row entered by hand

    friend bool operator==(const Pozicia &, const Pozicia &) = default;
};

// One obligation (З-01 …) or technical requirement (И-01 …).
struct Zadalzhenie
{
    QString id;
    QString tekst; // may span several lines
    QString osnovanie;
    QString fayl;  // the uploaded input it comes from
    QString citat; // a literal excerpt of that input, without the „ “

    friend bool operator==(const Zadalzhenie &, const Zadalzhenie &) = default;
};

// One figure (Ф-01 …): a clip of a montage or a scheme drawn for the inquiry.
struct Figura
{
    QString id;
    QString nadpis;
    QString sglobka; // the montage, for a clip
    int list = 0;    // the montage's sheet, from 1
    int izrezka = 0; // the clip on that sheet, from 1
    QString chertezh; // the detail drawing, for a scheme
    QString poyasnenie;

    friend bool operator==(const Figura &, const Figura &) = default;
};

// One drawing the offer is based on.
struct ChertezhRed
{
    QString fayl;
    int stranica = 0; // 0: the whole file
    QString opisanie;

    friend bool operator==(const ChertezhRed &, const ChertezhRed &) = default;
};

struct Zapitvane
{
    QString predmet;
    QString obekt;
    QString srok_oferta;
    QString validnost;
    QString kontakt;
    QString obhvat;
    QString srokove;
    QString iztochnik;
    QList<Pozicia> pozicii;
    QList<Zadalzhenie> zadalzhenia;
    QList<Zadalzhenie> iziskvania;
    QList<Figura> figuri;
    QList<ChertezhRed> chertezhi;

    friend bool operator==(const Zapitvane &, const Zapitvane &) = default;
};

// An inquiry as loaded from an order.
struct Stored
{
    QString id;
    QString name;
    int version = 0;
    Zapitvane zap;
};

// The quantity text: at most three decimals, trailing zeros dropped, a
// decimal comma, no grouping; zero has no sign (12.5 → "12,5", -0.0004 → "0").
[[nodiscard]] QString kol(double value);

// "zapitvane/" + name.
[[nodiscard]] QString docId(const QString &name);
// The name of an inquiry's document id; empty for any other id.
[[nodiscard]] QString nameOf(const QString &docId);
// 1 to 40 lowercase Latin letters, digits and hyphens, not beginning with a
// hyphen ("stb-konstrukcia").
[[nodiscard]] bool validName(const QString &name);
// Whether the text names a commercial term (payment, advance, penalty,
// deduction, performance guarantee, contract price, remuneration); those are
// agreed by the managers and stay out of an inquiry.
[[nodiscard]] bool targovskoUslovie(const QString &text);

// The text form, written and read. Reading never fails: what it does not
// recognise is passed over.
[[nodiscard]] QString render(const Zapitvane &zapitvane);
[[nodiscard]] Zapitvane parse(const QString &text);

// Every inquiry of the order, by document id; empty for a null store or an
// order the store does not hold.
[[nodiscard]] QList<Stored> loadAll(const OrderStore *store, const QString &orderId);
// The inquiry of that name, copied into `stored` when given; false when the
// order has none.
[[nodiscard]] bool loadOne(const OrderStore *store, const QString &orderId, const QString &name,
                           Stored *stored = nullptr);

// The document kind of the inquiries: every id beginning with "zapitvane/".
class ZapitvaneDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("zapitvane"); }
    QString title() const override { return QStringLiteral("Запитване към подизпълнител"); }
    QString icon() const override { return QStringLiteral("contact_mail"); }
    bool owns(const QString &docId) const override;
    QString fileName(const QString &docId) const override;
    QString titleFor(const QString &docId) const override;
    QString viewer() const override { return QString(); }
    // A text is stored when it has its title line and a position, and every
    // obligation, requirement and figure is complete.
    bool validate(const QString &text, QStringList *messages) const override;
};

// Registers the inquiries' document kind with the store.
void addDocumentKinds(OrderStore &store);

} // namespace zap
