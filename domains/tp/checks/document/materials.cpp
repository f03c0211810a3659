/*
 * Looks for materials in the body paragraphs that the order's own words do not mention.
 * proveriMateriali runs the patterns of materiali() over the paragraphs listed in s.tyalo, and a
 * pattern that hits is tried again on the reference text from referenten. If it fails there, the
 * material is reported once, at the first paragraph that names it. The two document-wide checks
 * come last, work on the body joined into one string, and run even when the order's files are
 * absent.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/stages.h"
#include "domains/tp/checks/document/text.h"

#include <QHash>
#include <QSet>

// Materials the order does not use: a proposal adapted from an earlier
// object keeps naming what that object was built of. Then two whole-text
// checks: the construction-products regulation cited without its successor,
// and ISO certificates that only go in when the client asks for them.
namespace tp::p5 {

namespace {

// Length limit handed to kratko for the paragraph quoted in a finding.
constexpr int kIzvadka = 90;

// The order's own words for what it builds: the bill, the technical terms and
// the schedule's task names, with Cyrillic look-alikes of Latin letters also
// written in Latin, case-folded.
QString referenten(Kontekst &k)
{
    // Reads through k.vhod without a check, so the caller must have made sure that it is set.
    QStringList chasti;
    chasti << chetiFail(k.vhod->kss, k.chetec) << chetiFail(k.vhod->ts, k.chetec);
    QStringList imena;
    for (const QJsonValue &v : zadachi(k.grafik))
        imena.append(imeNaRed(v.toObject()));
    chasti << imena.join(QLatin1Char(' '));
    const QString t = chasti.join(QLatin1Char(' '));

    // The two strings are paired by position and must keep the same length and order. "ХРS" typed
    // with Cyrillic Х and Р becomes "XPS", which the Latin patterns can find.
    static const QString kirilica = QStringLiteral("АВЕКМНОРСТХУавекмнорстху");
    static const QString latinica = QStringLiteral("ABEKMHOPCTXYabekmhopctxy");
    QString latinsko = t;
    for (QChar &c : latinsko) {
        const qsizetype i = kirilica.indexOf(c);
        if (i >= 0)
            c = latinica.at(i);
    }
    // Both spellings are kept, since the replacement spoils Cyrillic words: "керемид" turns into
    // "kepemид" and would no longer match its own pattern.
    return (t + QLatin1Char(' ') + latinsko).toCaseFolded();
}

} // namespace

// Each row pairs a pattern with the label shown in the finding, and the label also serves to
// report a material once. Patterns are mostly stems, so that endings still match. The guards
// around EPS, XPS and TPO keep them from matching inside longer words. Rows may overlap: "битумни
// керемиди" also hits the "керемид" row, so if the order names only "керемиди", just the
// bituminous row is reported.
const QList<QPair<QString, QString>> &materiali()
{
    static const QList<QPair<QString, QString>> table {
        { QStringLiteral("(?<![\\wА-Яа-я])EPS(?![\\wА-Яа-я])|експандиран\\w* полистир"),
            QStringLiteral("EPS (експандиран полистирен)") },
        { QStringLiteral("(?<![\\wА-Яа-я])XPS(?![\\wА-Яа-я])|екструдиран\\w* полистир"),
            QStringLiteral("XPS (екструдиран полистирен)") },
        { QStringLiteral("каменна вата|минерална вата"), QStringLiteral("минерална/каменна вата") },
        { QStringLiteral("керемид"), QStringLiteral("керемиди") },
        { QStringLiteral("скатен покрив|скатния покрив"), QStringLiteral("скатен покрив") },
        { QStringLiteral("битумни керемиди"), QStringLiteral("битумни керемиди") },
        { QStringLiteral("антибактериал"), QStringLiteral("антибактериален латекс") },
        { QStringLiteral("ламинат"), QStringLiteral("ламинат") },
        { QStringLiteral("(?<![\\wА-Яа-я])винил"), QStringLiteral("винил") },
        { QStringLiteral("гранитогрес"), QStringLiteral("гранитогрес") },
        { QStringLiteral("теракот"), QStringLiteral("теракот") },
        { QStringLiteral("фаянс"), QStringLiteral("фаянс") },
        { QStringLiteral("асфалт"), QStringLiteral("асфалт") },
        { QStringLiteral("бордюр"), QStringLiteral("бордюри") },
        { QStringLiteral("PVC мембрана|PVC хидроизолационна мембрана|(?<![\\wА-Яа-я])TPO(?![\\wА-Яа-я])"),
            QStringLiteral("PVC/TPO мембрана") },
        { QStringLiteral("гипсокартон"), QStringLiteral("гипсокартон") },
        { QStringLiteral("окачен\\w* таван"), QStringLiteral("окачен таван") },
        { QStringLiteral("паркет"), QStringLiteral("паркет") },
        { QStringLiteral("сандвич панел"), QStringLiteral("сандвич панели") },
        { QStringLiteral("трапецовидна ламарина|LT ламарина"), QStringLiteral("LT ламарина") },
        { QStringLiteral("саморазлив"), QStringLiteral("саморазливна замазка") },
        { QStringLiteral("епоксид"), QStringLiteral("епоксидно покритие") },
        { QStringLiteral("мозаечн"), QStringLiteral("мозайка") },
        { QStringLiteral("чугунен|чугунени"), QStringLiteral("чугун") },
        { QStringLiteral("ПЕВП|полиетиленови тръби"), QStringLiteral("полиетиленови тръби") },
    };
    return table;
}

void proveriMateriali(Kontekst &k, const Struktura &s)
{
    // At least the bill or the technical text must be given. With neither, the reference would
    // hold little more than task names and nearly any material would look foreign.
    if (k.vhod && (!k.vhod->kss.isEmpty() || !k.vhod->ts.isEmpty())) {
        const QString ref = referenten(k);
        QSet<QString> dokladvani;
        // Whether the order's words name the material, looked up once each.
        QHash<int, bool> vPoruchkata;
        // Built once before the loops and in table order, because index j is used for both izrazi
        // and materiali().
        QList<QRegularExpression> izrazi;
        for (const auto &material : materiali())
            izrazi.append(izraz(material.first, true));
        // A paragraph that cites a standard may name a material without using it, so such a hit is
        // lowered to a notice.
        const QString standart = QStringLiteral("БДС|EN\\s*\\d|ISO\\s*\\d");
        for (const int i : s.tyalo) {
            const Abzac &a = k.docx.abzaci.at(i);
            for (int j = 0; j < izrazi.size(); ++j) {
                const QString &ime = materiali().at(j).second;
                if (dokladvani.contains(ime) || !izrazi.at(j).match(a.tekst).hasMatch())
                    continue;
                auto it = vPoruchkata.find(j);
                if (it == vPoruchkata.end())
                    it = vPoruchkata.insert(j, izrazi.at(j).match(ref).hasMatch());
                if (*it)
                    continue;
                // The first reported paragraph fixes the severity. A later mention in the
                // technology part does not raise an earlier notice to an error, as the label is
                // already in the set.
                dokladvani.insert(ime);
                const bool greshka = s.vTehnologia(i) && !imaSavpadenie(standart, a.tekst);
                dobavi(k, QStringLiteral("Извън КСС/ТС"),
                    QString::fromUtf16(greshka ? kGreshka : kVnimanie), a.mesto,
                    QStringLiteral("„%1“ го няма в КСС и ТС – остатък от основата/чужд обект? (%2)")
                        .arg(ime, kratko(a.tekst, kIzvadka)));
            }
        }
    }

    // Paragraphs are joined by a blank, which \s* accepts, so "ISO" at the end of one and "9001"
    // at the start of the next still match. Findings made on the joined text have no single
    // paragraph, hence the place "документ".
    QStringList tekstove;
    tekstove.reserve(s.tyalo.size());
    for (const int i : s.tyalo)
        tekstove.append(k.docx.abzaci.at(i).tekst);
    const QString tyalo = tekstove.join(QLatin1Char(' '));
    // Both numbers are plain substring searches over the whole body, so one mention of the newer
    // regulation anywhere is enough to silence the notice.
    if (tyalo.contains(QLatin1String("305/2011")) && !tyalo.contains(QLatin1String("2024/3110")))
        dobavi(k, QStringLiteral("Нормативен акт"), QString::fromUtf16(kVnimanie), QStringLiteral("документ"),
            QStringLiteral("цитиран е Регламент (ЕС) 305/2011 без Регламент (ЕС) 2024/3110 (приложим от "
                           "08.01.2026, с преходни разпоредби) – провери в EUR-Lex коя редакция важи"));
    if (imaSavpadenie(QStringLiteral("ISO\\s*(9001|14001|45001)"), tyalo))
        dobavi(k, QStringLiteral("Фирмени данни"), QString::fromUtf16(kVnimanie), QStringLiteral("документ"),
            QStringLiteral("ISO сертификати – пишат се само ако са поискани (01, раздел 1)"));
}

} // namespace tp::p5
