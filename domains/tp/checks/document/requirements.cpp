/*
 * Parses a requirements text into elements, sub-points, attributes, risks and aspects, then looks
 * for them in the document's headings and tables by shared word roots and records what is missing
 * as findings. Control enters at proveriIziskvania, which reads the file, checks elements and
 * sub-points, and hands the same parsed lists to proveriMerki. Positions are paragraph indexes
 * into k.docx.abzaci: a requirement is tied to the index of the level-1 heading that matches it,
 * and a measure takes the attributes of the nearest such heading at or above it.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/roots.h"
#include "domains/tp/checks/document/stages.h"
#include "domains/tp/checks/document/text.h"

#include <QHash>

#include <algorithm>

// The methodology's requirements against the proposal: every required
// element under a level-1 heading in the client's words and order, every
// sub-point under a heading of its own, every measure with the attributes the
// methodology names, every risk with titled measures for preventing and for
// overcoming it, and every aspect named somewhere.
namespace tp::p5 {

namespace {

constexpr int kElementVNahodka = 100;
constexpr int kElementVRed = 80;
// Besides cutting names quoted in findings, this length limits the label taken from a paragraph
// without a bold opening in proveriMerki, so changing it changes which attributes are found.
constexpr int kImeNaMyarka = 60;
constexpr int kRiskVNahodka = 90;
constexpr double kPragZaglavie = 0.8;
constexpr double kPragAtribut = 0.6;
// The finding on risks spells out "≥ 2" in its own text, so that has to change together with this
// number.
constexpr int kNuzhniMerki = 2;

// Attributes read before the first "# " line are filed under this key; chetiIziskvania writes it
// and atributi looks for it, so both have to take it from here.
QString grupaPrediZaglavie()
{
    return QString::fromUtf16(kKluchPrediZaglavie);
}

QList<Kandidat> zaglaviaNivo1(const QList<Zaglavie> &zaglavia)
{
    QList<Kandidat> out;
    for (const Zaglavie &z : zaglavia) {
        if (z.nivo == 1)
            out.append(Kandidat { z.abzac, z.tekst });
    }
    return out;
}

// The attributes demanded at the places of the proposal.
struct Atributi
{
    QStringList obshti;                     // given before the first requirement
    QList<QPair<int, QStringList>> razdeli; // level-1 heading's record, its requirement's items
    QStringList vsichki;
    QList<int> nivo1; // records of the level-1 headings, ascending
};

Atributi atributi(const Iziskvania &iz, const QList<Kandidat> &nivo1)
{
    Atributi a;
    a.vsichki = iz.vsichkiAtributi;
    for (const Kandidat &c : nivo1)
        a.nivo1.append(c.kluch);
    for (const auto &[kluch, items] : iz.atributiPo) {
        if (kluch == grupaPrediZaglavie()) {
            a.obshti = items;
            continue;
        }
        const int abzac = naiBlizak(kluch, nivo1);
        // A group whose requirement has no matching heading is left out here; proveriIziskvania
        // reports that heading as missing.
        if (abzac != -1)
            a.razdeli.append({ abzac, items });
    }
    return a;
}

QString nachaloNaZaglavie(const QString &tekst, int n)
{
    return tekst.left(n);
}

// The labels arrive as one joined string, so the roots of an attribute may come from different
// labels: with five roots, three found anywhere in it are enough (3 / 5 = 0.6).
QStringList lipsvashti(const QStringList &iskani, const QString &imena)
{
    QStringList out;
    for (const QString &atribut : iskani) {
        if (!pokritoOtKoreni(atribut, imena, kPragAtribut))
            out.append(atribut);
    }
    return out;
}

bool imaPredtechaTablica(const Vazel *v)
{
    for (const Vazel *r = v->roditel; r; r = r->roditel) {
        if (r->e(kNsW, u"tbl"))
            return true;
    }
    return false;
}

// Looks at the run's own properties alone: bold that comes from a style is not seen, and a run
// without w:rPr counts as plain.
bool udebelen(const Vazel *run)
{
    for (const auto &dete : run->deca) {
        if (!dete->e(kNsW, u"rPr"))
            continue;
        for (const auto &b : dete->deca) {
            if (!b->e(kNsW, u"b"))
                continue;
            const QString val = b->atribut(kNsW, u"val").toLower();
            return val != QLatin1String("0") && val != QLatin1String("false");
        }
        return false; // only the first w:rPr counts
    }
    return false;
}

// The word has to open the text, with at most a number before it: "2.1. Мярка 3" matches,
// "Предложена мярка" does not.
QString izrazMyarka()
{
    return QStringLiteral("^\\s*(?:[\\d.]+\\s*)?(МЯРКА|Мярка|АСПЕКТ|Аспект)\\b");
}

} // namespace

Iziskvania chetiIziskvania(const QString &path)
{
    Iziskvania iz;
    QString tekushto = grupaPrediZaglavie();
    const QRegularExpression red = izraz(QStringLiteral("\\s*(атрибути|рискове|аспекти)\\s*:\\s*(.+)$"), true);
    for (QString line : redove(chetiTekst(path))) {
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        if (line.startsWith(QLatin1String("## "))) {
            // A sub-point leaves tekushto alone, so attributes listed below it still belong to the
            // requirement above.
            iz.podtochki.append(line.mid(3).trimmed());
            continue;
        }
        if (line.startsWith(QLatin1String("# "))) {
            tekushto = line.mid(2).trimmed();
            iz.elementi.append(tekushto);
            continue;
        }
        // Anchoring at offset 0 makes the keyword open the line; a sentence with "рискове:" in its
        // middle is passed over.
        const QRegularExpressionMatch m
            = red.match(line, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            continue;
        QStringList items;
        for (const QString &chast : m.captured(2).split(QLatin1Char(';'))) {
            const QString t = chast.trimmed();
            if (!t.isEmpty())
                items.append(t);
        }
        const QString vid = m.captured(1).toLower();
        if (vid == QStringLiteral("атрибути")) {
            // Attributes are kept twice: in one flat list, the fallback for when no requirement
            // can be placed, and per requirement. Several lines under the same requirement, or
            // under two with the same text, are merged into one entry.
            iz.vsichkiAtributi.append(items);
            auto it = std::find_if(iz.atributiPo.begin(), iz.atributiPo.end(),
                [&tekushto](const QPair<QString, QStringList> &p) { return p.first == tekushto; });
            if (it == iz.atributiPo.end())
                iz.atributiPo.append({ tekushto, items });
            else
                it->second.append(items);
        } else if (vid == QStringLiteral("рискове")) {
            iz.riskove.append(items);
        } else {
            iz.aspekti.append(items);
        }
    }
    return iz;
}

// Finds the closest level-1 heading at or before paragraph a and joins the common attributes with
// those of the requirements tied to it. With headings at 10 and 40, a = 25 belongs to 10; a = -1
// lies before any heading and starts from the common ones alone.
QStringList iziskuemiAtributi(const QStringList &obshti, const QList<QPair<int, QStringList>> &razdeli,
    const QStringList &vsichki, const QList<Kandidat> &nivo1, int a)
{
    int kluch = -1;
    bool ima = false;
    for (const Kandidat &c : nivo1) {
        if (c.kluch <= a && (!ima || c.kluch > kluch)) {
            kluch = c.kluch;
            ima = true;
        }
    }
    QStringList out = obshti;
    if (ima) {
        for (const auto &[abzac, items] : razdeli) {
            if (abzac == kluch)
                out.append(items);
        }
    }
    if (!out.isEmpty())
        return out;
    // An empty list has two meanings. If some requirement was placed, this section demands
    // nothing; if none was, the demands can't be told apart by section and the full list applies.
    return razdeli.isEmpty() ? vsichki : QStringList();
}

// Joins the text of the leading bold runs and stops at the first plain one: bold "Срок:" followed
// by plain " 5 дни" gives "Срок:". Runs without text don't end the lead-in, and a paragraph that
// opens plain gives an empty string.
QString udebelenoNachalo(const Vazel *p)
{
    QString out;
    for (const Vazel *run : namiVsichki(p, kNsW, u"r")) {
        const QString t = tekstNaVazel(run);
        if (t.isEmpty())
            continue;
        if (!udebelen(run))
            break;
        out += t;
    }
    return out.trimmed();
}

void proveriIziskvania(Kontekst &k, const Struktura &s)
{
    if (!k.vhod || k.vhod->iziskvania.isEmpty())
        return;
    const Iziskvania iz = chetiIziskvania(k.vhod->iziskvania);
    const QList<Kandidat> nivo1 = zaglaviaNivo1(s.zaglavia);

    int poziciya = -1;
    for (const QString &element : iz.elementi) {
        const int abzac = naiBlizak(element, nivo1);
        if (abzac == -1) {
            dobavi(k, QStringLiteral("Липсва изискуем елемент"), QString::fromUtf16(kGreshka),
                QStringLiteral("документ"),
                QStringLiteral("няма заглавие 1 за „%1“ (думите на Възложителя – дословно)")
                    .arg(element.left(kElementVNahodka)));
            continue;
        }
        if (abzac < poziciya)
            dobavi(k, QStringLiteral("Ред на изискванията"), QString::fromUtf16(kVnimanie),
                QStringLiteral("документ"),
                QStringLiteral("„%1“ не е в реда на указанията").arg(element.left(kElementVRed)));
        // The position follows the last match even when that was out of order, so one misplaced
        // heading isn't reported over and over: 10, 50, 30, 40 warns once, at 30.
        poziciya = abzac;
    }

    for (const QString &podtochka : iz.podtochki) {
        const bool ima = std::any_of(s.zaglavia.cbegin(), s.zaglavia.cend(),
            [&podtochka](const Zaglavie &z) { return pokritoOtKoreni(podtochka, z.tekst, kPragZaglavie); });
        if (!ima)
            dobavi(k, QStringLiteral("Липсва подточка"), QString::fromUtf16(kGreshka), QStringLiteral("документ"),
                QStringLiteral("няма заглавие за „%1“").arg(podtochka.left(kElementVNahodka)));
    }

    proveriMerki(k, s, iz);
}

// Runs four independent passes: measure tables, measure headings, risks and aspects. The first two
// need attributes in the requirements; the last leaves the method early when there are no aspects,
// so a new pass belongs before it.
void proveriMerki(Kontekst &k, const Struktura &s, const Iziskvania &iz)
{
    const QList<Kandidat> nivo1 = zaglaviaNivo1(s.zaglavia);
    const Atributi at = atributi(iz, nivo1);
    const auto iskani = [&](int a) { return iziskuemiAtributi(at.obshti, at.razdeli, at.vsichki, nivo1, a); };
    const QString greshka = QString::fromUtf16(kGreshka);
    const QString myarka = izrazMyarka();

    if (!iz.vsichkiAtributi.isEmpty()) {
        // Measure tables: a merged title row naming the measure, then one row
        // per attribute.
        QHash<const Vazel *, int> indeks;
        // Maps the nodes of body paragraphs to their indexes, which lets a table found in the XML
        // tree be placed among the headings.
        for (int i = 0; i < k.docx.abzaci.size(); ++i) {
            const Abzac &a = k.docx.abzaci.at(i);
            if (a.chast == QLatin1String("word/document.xml") && a.vazel)
                indeks.insert(a.vazel, i);
        }
        for (const Vazel *tablica : namiVsichki(k.docx.koren, kNsW, u"tbl")) {
            if (imaPredtechaTablica(tablica))
                continue;
            const QList<QStringList> redove = redoveNaTablica(tablica);
            if (redove.size() < 3 || redove.first().isEmpty())
                continue;
            const QString zaglavie = redove.first().first();
            // A merged title shows as one cell or as cells with equal text. A first row such as
            // "Мярка 1 | Срок" is an ordinary header, and the table is skipped.
            if (std::any_of(redove.first().cbegin(), redove.first().cend(),
                    [&zaglavie](const QString &c) { return c != zaglavie; })
                || !imaSavpadenie(myarka, zaglavie))
                continue;
            const QList<const Vazel *> abzaci = namiVsichki(tablica, kNsW, u"p");
            // -1 stands for a table whose first paragraph isn't in the map; it lies before any
            // heading, so just the common or fallback attributes are asked for.
            const int a = abzaci.isEmpty() ? -1 : indeks.value(abzaci.first(), -1);
            QStringList imena;
            for (qsizetype r = 1; r < redove.size(); ++r) {
                if (!redove.at(r).isEmpty())
                    imena.append(redove.at(r).first());
            }
            const QStringList lipsa = lipsvashti(iskani(a), imena.join(QStringLiteral(" | ")));
            if (!lipsa.isEmpty())
                dobavi(k, QStringLiteral("Мярка без атрибут"), greshka,
                    QStringLiteral("„%1“").arg(nachaloNaZaglavie(zaglavie, kImeNaMyarka)),
                    QStringLiteral("липсват атрибутите: ") + lipsa.join(QStringLiteral("; "))
                        + QStringLiteral(" (дословно от методиката)"));
        }

        // Measures written as a heading: sub-headings or bold lead-ins name
        // the attributes.
        for (int j = 0; j < s.zaglavia.size(); ++j) {
            const Zaglavie &z = s.zaglavia.at(j);
            if (!imaSavpadenie(myarka, z.tekst))
                continue;
            const QStringList nuzhni = iskani(z.abzac);
            if (nuzhni.isEmpty())
                continue;
            const int kray = krayNaRazdel(s.zaglavia, j, s.kray);
            QStringList etiketi;
            for (const Zaglavie &v : s.zaglavia) {
                if (v.abzac > z.abzac && v.abzac < kray)
                    etiketi.append(v.tekst);
            }
            for (const int p : abzaciMezhdu(s.tyalo, z.abzac + 1, kray)) {
                const Abzac &a = k.docx.abzaci.at(p);
                if (a.vTablica)
                    continue;
                const QString nachalo = a.vazel ? udebelenoNachalo(a.vazel) : QString();
                // A paragraph with no bold opening still gives its first 60 characters, so an
                // attribute named early in plain text is found too.
                etiketi.append(nachalo.isEmpty() ? a.tekst.left(kImeNaMyarka) : nachalo);
            }
            const QStringList lipsa = lipsvashti(nuzhni, etiketi.join(QStringLiteral(" | ")));
            if (!lipsa.isEmpty())
                dobavi(k, QStringLiteral("Мярка без атрибут"), greshka,
                    QStringLiteral("заглавие „%1“").arg(nachaloNaZaglavie(z.tekst, kImeNaMyarka)),
                    QStringLiteral("липсват атрибутите (като подзаглавие или удебелено начало): ")
                        + lipsa.join(QStringLiteral("; ")) + QStringLiteral(" (дословно от методиката)"));
        }
    }

    // Risks: a heading of their own, with titled measures for preventing and
    // for overcoming them.
    const QString nedopuskane = QStringLiteral("недопускане|предотвратяване");
    const QString preodolyavane = QStringLiteral("преодоляване|минимизиране|ограничаване");
    for (const QString &risk : iz.riskove) {
        int j = 0;
        // Stops at the first heading that covers at least 60 % of the risk's roots; later matches
        // aren't looked at.
        while (j < s.zaglavia.size() && !pokritoOtKoreni(risk, s.zaglavia.at(j).tekst, kPragAtribut))
            ++j;
        if (j == s.zaglavia.size()) {
            dobavi(k, QStringLiteral("Липсва риск"), greshka, QStringLiteral("документ"),
                QStringLiteral("няма заглавие за риска „%1“").arg(risk.left(kRiskVNahodka)));
            continue;
        }
        const int ot = s.zaglavia.at(j).abzac;
        const int kray = krayNaRazdel(s.zaglavia, j, s.kray);
        int predi = 0;
        int sled = 0;
        for (const Zaglavie &v : s.zaglavia) {
            if (v.abzac <= ot || v.abzac >= kray)
                continue;
            // Headings are counted, not words, and one heading may count on both sides: "Мерки за
            // предотвратяване и ограничаване" adds one to each.
            predi += imaSavpadenie(nedopuskane, v.tekst, true) ? 1 : 0;
            sled += imaSavpadenie(preodolyavane, v.tekst, true) ? 1 : 0;
        }
        if (predi < kNuzhniMerki || sled < kNuzhniMerki)
            dobavi(k, QStringLiteral("Риск без мерки"), greshka,
                QStringLiteral("„%1“").arg(risk.left(kImeNaMyarka)),
                QStringLiteral("мерки за недопускане: %1, за преодоляване: %2 (по ≥ 2, всяка със заглавие)")
                    .arg(predi)
                    .arg(sled));
    }

    // Aspects: named in a heading or in the title of a table.
    if (iz.aspekti.isEmpty())
        return;
    QStringList chasti;
    for (const Zaglavie &z : s.zaglavia)
        chasti.append(z.tekst);
    for (const Vazel *tablica : namiVsichki(k.docx.koren, kNsW, u"tbl")) {
        const QList<QStringList> redove = redoveNaTablica(tablica);
        if (!redove.isEmpty() && !redove.first().isEmpty())
            chasti.append(redove.first().first());
    }
    // Headings and table titles become one text, so the roots of an aspect may be gathered from
    // several of them.
    const QString tekst = chasti.join(QLatin1Char(' '));
    for (const QString &aspekt : iz.aspekti) {
        if (!pokritoOtKoreni(aspekt, tekst, kPragAtribut))
            dobavi(k, QStringLiteral("Липсва аспект"), greshka, QStringLiteral("документ"),
                QStringLiteral("„%1“ – няма заглавие/мярка").arg(aspekt.left(kRiskVNahodka)));
    }
}

} // namespace tp::p5
