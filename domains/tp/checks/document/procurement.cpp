/*
 * Flags statements about the site that do not fit the kind of procurement given on input. The
 * input code picks one entry from a table of patterns, a required opening protocol rewrites that
 * table, and the chosen entry's patterns run over the scanned paragraphs, with one finding per
 * match. The protocol step must come before the final lookup, because it removes and adds rules
 * and may create the entry itself.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

// What the proposal may promise about the site by the kind of procurement
// and the opening protocol the contract requires.
namespace tp::p5 {

namespace {

struct PraviloVazlagane
{
    // Also the rule's identity: the protocol step picks the rules to drop by comparing this string
    // with the constants below, so a rule carrying a different pattern is left in place.
    QString shablon;
    QString tezhest;
    QString saobshtenie;
};

struct VidVazlagane
{
    QString kod;
    QList<PraviloVazlagane> pravila;
};

const QString kVazLinia = QStringLiteral("строителн\\w*\\s+линия");
// Takes the Cyrillic and the Latin letter, which look alike. „обр. 2а“ matches and „обр. 2“ does
// not; the lookahead rejects a longer word beginning with that letter.
const QString kVazObr2a = QStringLiteral("(?:обр\\.|образец)\\s*№?\\s*2\\s*[аa](?![\\wА-Яа-я])");
// The first lookahead turns down „обр. 20“ and „обр. 2.1“, the second „обр. 2а“, so one mention
// cannot match both this pattern and the one above.
const QString kVazProt2 =
    QStringLiteral("протокол\\w*\\s*(?:обр\\.|образец)\\s*№?\\s*2(?![\\d.,])(?!\\s*[аa](?![\\wА-Яа-я]))");
const QString kVazFurgoni = QStringLiteral(
    "(?<![\\wА-Яа-я])(?:фургон\\w*|временн\\w*\\s+(?:строителн\\w*\\s+)?баз\\w*|временно\\s+селище|"
    "битов\\w*\\s+контейнер\\w*)");
const QString kVazAkt15 = QStringLiteral("акт\\w*\\s*(?:обр\\.|образец)\\s*№?\\s*15(?!\\d)");
const QString kVazPolzvane = QStringLiteral("въвеждане\\s+в\\s+експлоатация|разрешение\\s+за\\s+ползване");

// Built afresh on every run: the contract's protocol changes it.
QList<VidVazlagane> pravilaVazlagane()
{
    const QString g = QString::fromUtf16(kGreshka);
    const QString v = QString::fromUtf16(kVnimanie);
    return {
        {QStringLiteral("nov"),
         {{kVazObr2a, v, QStringLiteral("при нов строеж/ново трасе се съставя Протокол обр. 2 (с линия и ниво) – провери договора")}}},
        {QStringLiteral("remont"),
         {{kVazLinia, v,
           QStringLiteral("ремонт в съществуващи граници – обикновено Протокол обр. 2а, без строителна линия и ниво; "
                          "ако договорът изисква обр. 2 – подайте --protokol 2")},
          {kVazProt2, v, QStringLiteral("при ремонт обикновено е Протокол обр. 2а – провери договора")}}},
        {QStringLiteral("vazlagatelno"),
         {{kVazLinia, g, QStringLiteral("възлагателно писмо/текущ ремонт – няма строителна линия и ниво")},
          {kVazFurgoni, g, QStringLiteral("възлагателно писмо/текущ ремонт – мобилни екипи, без фургони и временна база")},
          {kVazProt2, v, QStringLiteral("Протокол обр. 2 – само ако договорът го изисква")},
          {kVazObr2a, v, QStringLiteral("Протокол обр. 2а – само ако договорът го изисква")},
          {kVazAkt15, v,
           QStringLiteral("Акт обр. 15 – само ако договорът го предвижда (иначе протоколът за приемане по договора)")},
          {kVazPolzvane, v, QStringLiteral("текущ ремонт без разрешение за строеж не се въвежда в експлоатация – провери")}}},
        {QStringLiteral("dostavka"),
         {{kVazLinia, g, QStringLiteral("доставка и монтаж – няма строителна линия и ниво")},
          {kVazFurgoni, v, QStringLiteral("доставка и монтаж – временна база/фургони обикновено не са нужни")},
          {kVazProt2, v, QStringLiteral("Протокол обр. 2 при доставка – само ако договорът го изисква")}}},
    };
}

} // namespace

void proveriVazlagane(Kontekst &k)
{
    const QString &given = k.vhod->vazlagane;
    if (given.isEmpty())
        return;
    const QString kod = given.trimmed().toLower();
    QList<VidVazlagane> table = pravilaVazlagane();
    // Searches anew on each call, because the append below may move the elements and leave an
    // earlier pointer dangling.
    const auto entry = [&table](const QString &code) -> VidVazlagane * {
        for (VidVazlagane &e : table) {
            if (e.kod == code)
                return &e;
        }
        return nullptr;
    };

    QString protokol = k.vhod->protokol.trimmed().toLower();
    protokol.replace(u'a', u'а');
    if (!protokol.isEmpty()) {
        const bool form2 = protokol == QLatin1String("2");
        for (VidVazlagane &e : table) {
            // The advisory rules on both forms go from every kind, as one definite rule replaces
            // them. Form 2 comes with a construction line, so requiring it drops that rule too.
            e.pravila.removeIf([form2](const PraviloVazlagane &r) {
                return r.shablon == kVazObr2a || r.shablon == kVazProt2 || (form2 && r.shablon == kVazLinia);
            });
        }
        if (!entry(kod))
            table.append(VidVazlagane{kod, {}});
        // The error looks for the form opposite to the required one. For remont with protocol 2
        // both table rules are gone by now, and the only rule left reports „обр. 2а“.
        entry(kod)->pravila.append(form2 ? PraviloVazlagane{kVazObr2a, QString::fromUtf16(kGreshka),
                                                             QStringLiteral("договорът изисква Протокол обр. 2")}
                                         : PraviloVazlagane{kVazProt2, QString::fromUtf16(kGreshka),
                                                             QStringLiteral("договорът изисква Протокол обр. 2а")});
    }

    const VidVazlagane *vid = entry(kod);
    // Null means an unlisted code with no protocol given, since a protocol would have created the
    // entry. The note keeps an empty result from passing for a completed check.
    if (!vid) {
        belezhka(k, QStringLiteral("ВНИМАНИЕ: --vazlagane „%1“ не е разпознат (nov, remont, vazlagatelno, dostavka) – "
                                   "проверката за вида на възлагането не е направена.")
                        .arg(given));
        return;
    }
    for (const PraviloVazlagane &rule : vid->pravila) {
        const QRegularExpression re = izraz(rule.shablon, true);
        for (const int i : std::as_const(k.skanirani)) {
            const Abzac &a = k.docx.abzaci.at(i);
            for (const QRegularExpressionMatch &m : vsichkiSavpadenia(re, a.tekst)) {
                dobavi(k, QStringLiteral("Вид на възлагането"), rule.tezhest, a.mesto,
                       QStringLiteral("%1: %2").arg(rule.saobshtenie, izvadka(a.tekst, m, 40)));
            }
        }
    }
}

} // namespace tp::p5
