/*
 * Recognises nuts, washers, threaded rods, anchors and bolts in a label and takes their mass from
 * the catalogue. resolveFastener() picks the kind by keywords, reads size and length once standard
 * numbers are removed, and has fastenerResult() fetch the row. An empty optional means the text is
 * not taken for a fastener. One that is recognised but lacks a needed length or a catalogue row
 * comes back through unresolvedResult() with a note saying what is missing.
 */
#include "domains/kol/steel/fasteners.h"

#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/labeltext.h"

#include <QRegularExpression>

namespace kol::steel {

namespace {

const QRegularExpression &fastenerRegex(int which)
{
    // Makes \s and \d follow Unicode, so a no-break space between M and the number is accepted
    // too.
    constexpr auto U = QRegularExpression::UseUnicodePropertiesOption;
    // Callers pick by position, so the order is fixed: HV standing apart from other Latin
    // capitals, standard references, an M size at the start, and the size with an optional length.
    // The patterns match capital M and X only.
    static const QRegularExpression expressions[] = {
        QRegularExpression(QStringLiteral("(^|[^A-Z])HV([^A-Z]|$)"), U),
        QRegularExpression(QStringLiteral("ISO\\s*\\d+|DIN\\s*\\d+(-\\d+)?|EN\\s*14399(-\\d+)?|HV"), U),
        QRegularExpression(QStringLiteral("^\\s*M\\s*\\d"), U),
        QRegularExpression(QStringLiteral("M\\s*(\\d+(?:\\.\\d+)?)(?:\\s*X\\s*(\\d+(?:\\.\\d+)?))?"), U),
    };
    return expressions[which];
}

} // namespace

Resolved unresolvedResult(const QString &designation, const QString &note)
{
    Resolved r;
    r.designation = designation;
    r.note = note;
    return r;
}

// A null designation takes the catalogue row's name; an empty but non-null one is kept. Without a
// row the optional is empty, and the caller words the note.
std::optional<Resolved> fastenerResult(const QString &family, const QString &name,
                                       ResolvedKind kind, const QString &designation,
                                       const Catalog &catalog)
{
    const Fastener *row = catalog.findFastener(family, name);
    if (!row)
        return std::nullopt;
    Resolved r;
    r.kind = kind;
    r.family = family;
    if (const Family *f = catalog.family(family)) {
        // The title falls back to the family's name, then to the id as passed in.
        r.familyTitle = !f->title.isEmpty() ? f->title : !f->name.isEmpty() ? f->name : family;
        r.order = f->index;
    } else {
        r.familyTitle = family;
    }
    r.designation = designation.isNull() ? row->name : designation;
    // A rod's row holds kg per metre, so it goes into G and the piece mass is left to the caller,
    // who knows the length.
    if (kind == ResolvedKind::Rod)
        r.G = row->mass;
    else
        r.pieceMass = row->mass;
    r.fromCatalogue = true;
    return r;
}

std::optional<Resolved> resolveFastener(const QString &lower, const QString &text,
                                        const Catalog &catalog)
{
    // Every fastener has an M size: a text without an M is none.
    if (!text.contains(u'M'))
        return std::nullopt;
    const bool hv = fastenerRegex(0).match(text).hasMatch() || lower.contains(QLatin1String("14399"));
    const bool nut = containsAny(lower, {u"гайк", u"nut", u"4032", u"4033"});
    const bool washer = containsAny(lower, {u"шайб", u"washer", u"7089", u"7091", u"14399-6"});
    const bool stud = containsAny(lower, {u"шпилк", u"анкер", u"976", u"rod", u"anchor"});

    // Standard references go first so that "ISO 4014 M16X60" begins with its size and counts as a
    // bolt. The keyword tests use the other string, where the numbers are still present.
    QString cleaned = text;
    cleaned.replace(fastenerRegex(1), QStringLiteral(" "));
    // An M size further inside the text is not enough for a bolt; it must lead, or the text must
    // start with a bolt word.
    const bool bolt = fastenerRegex(2).match(cleaned).hasMatch()
                      || startsWithAny(lower, {u"болт", u"bolt", u"винт"});
    const QRegularExpressionMatch size = fastenerRegex(3).match(cleaned);
    if (!size.hasMatch() || !(nut || washer || stud || bolt))
        return std::nullopt;
    const double d = size.capturedView(1).toDouble();
    // 0 stands for no length: "M16X60" gives 16 and 60, "M16" gives 16 and 0.
    const double l = size.capturedView(2).isEmpty() ? 0 : size.capturedView(2).toDouble();
    const QString sizeText = u'M' + formatNumber(d);

    // Nut, washer and stud are tested before the bolt, because a text such as "M16 nut" also
    // starts with a size and sets the bolt flag.
    if (nut) {
        const QString family = hv ? QStringLiteral("EN14399_NUT") : QStringLiteral("ISO4032");
        const QString designation = (hv ? QStringLiteral("HV гайка ") : QStringLiteral("гайка ")) + sizeText;
        if (auto r = fastenerResult(family, sizeText, ResolvedKind::Piece, designation, catalog))
            return r;
        return unresolvedResult(text, QStringLiteral("няма маса за гайка ") + sizeText);
    }
    if (washer) {
        const bool iso7091 = lower.contains(QLatin1String("7091"));
        // HV outranks a 7091 in the text; with neither, ISO 7089 is assumed.
        const QString family = hv        ? QStringLiteral("EN14399_WASHER")
                               : iso7091 ? QStringLiteral("ISO7091")
                                         : QStringLiteral("ISO7089");
        const QString designation = (hv ? QStringLiteral("HV шайба ") : QStringLiteral("шайба ")) + sizeText;
        if (auto r = fastenerResult(family, sizeText, ResolvedKind::Piece, designation, catalog))
            return r;
        return unresolvedResult(text, QStringLiteral("няма маса за шайба ") + sizeText
                                          + (iso7091 ? QStringLiteral(" по ISO 7091") : QString()));
    }
    if (stud) {
        // The designation stays null here and is built below, once the length is known to be
        // present.
        std::optional<Resolved> r = fastenerResult(QStringLiteral("DIN976"), sizeText, ResolvedKind::Rod,
                                                   QString(), catalog);
        if (!r || l <= 0) {
            // When both the length and the row are missing, the note names the length.
            return unresolvedResult(text, l <= 0 ? QStringLiteral("шпилката/анкерът е без дължина (M16x500)")
                                                 : QStringLiteral("няма маса за ") + sizeText);
        }
        // The chemical anchor is tested first, since its text may hold the plain anchor word as
        // well.
        const QString word = lower.contains(QStringLiteral("хим")) ? QStringLiteral("хим. анкер ")
                             : (lower.contains(QStringLiteral("анкер")) || lower.contains(QLatin1String("anchor")))
                                 ? QStringLiteral("анкер ")
                                 : QStringLiteral("шпилка ");
        r->designation = word + sizeText + u'x' + formatNumber(l);
        r->length = l;
        // Length in mm times kg/m: 500 mm at 1.5 kg/m gives 0.75 kg.
        r->pieceMass = l * r->G / 1000;
        r->formula = QStringLiteral("DIN 976: kg/m × l");
        return r;
    }
    // A bolt.
    if (l <= 0)
        return unresolvedResult(text, QStringLiteral("болтът е без дължина (M16x60)"));
    const QString boltName = sizeText + u'x' + formatNumber(l);
    // Tried in order until one has the size; a bolt without a named standard is looked up in ISO
    // 4014 first, then in ISO 4017.
    QStringList families;
    if (hv)
        families << QStringLiteral("EN14399_BOLT");
    else if (lower.contains(QLatin1String("4017")))
        families << QStringLiteral("ISO4017");
    else if (lower.contains(QLatin1String("4014")))
        families << QStringLiteral("ISO4014");
    else
        families << QStringLiteral("ISO4014") << QStringLiteral("ISO4017");
    const QString designation = hv ? QStringLiteral("HV ") + boltName : boltName;
    for (const QString &family : std::as_const(families)) {
        if (auto r = fastenerResult(family, boltName, ResolvedKind::Piece, designation, catalog)) {
            // The length comes from the text, as fastenerResult() does not copy the row's own.
            r->length = l;
            return r;
        }
    }
    return unresolvedResult(text, QStringLiteral("няма маса за болт ") + boltName);
}

} // namespace kol::steel
