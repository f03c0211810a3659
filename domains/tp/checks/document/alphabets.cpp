/*
 * Looks for words in which a Cyrillic and a Latin letter stand side by side. It first collects the
 * words of the schedule's task names and of the bill, then scans the proposal. A mixed word found
 * in that collection gives a warning, another one an error. The collection has to be complete,
 * case variants included, before the scan starts, because it decides the severity.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

#include <QSet>

namespace tp::p5 {

namespace {

// Abbreviations and units written in one alphabet that are never taken for
// a mixed word.
const QSet<QString> &izklyucheniaAzbuki()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        // The scan looks words up exactly as written, case included, so a new entry must have the
        // spelling used in the text.
        for (const char16_t *w :
             {u"LED", u"PVC", u"PE", u"HD", u"PEHD", u"PE-HD", u"PP", u"PPR", u"EN", u"ISO", u"BS", u"DIN",
              u"FIDIC", u"DN", u"PN", u"SDR", u"kW", u"kV", u"kVA", u"MPa", u"kN", u"HDPE", u"XPS", u"EPS",
              u"CE", u"IP", u"UV", u"GPS", u"GSM", u"SMS", u"CCTV", u"PDF", u"DWG", u"DOC", u"XLSX", u"MS",
              u"Project", u"FS", u"SS", u"FF", u"SF", u"days", u"day", u"OSB", u"BIM", u"CAD", u"ETICS", u"PU",
              u"SBS", u"APP", u"TPO", u"EPDM", u"SMART", u"COSO", u"DNSH", u"WiFi", u"Wi-Fi", u"USB", u"RAL",
              u"NATO", u"EU", u"ЕС", u"B500B", u"C", u"XF", u"XD", u"XC", u"S", u"Q", u"R", u"RA", u"PSV"})
            s.insert(QString::fromUtf16(w));
        return s;
    }();
    return words;
}

} // namespace

void proveriAzbuki(Kontekst &k)
{
    // Words of the order's own schedule and bill: a mixed word written so
    // there was copied verbatim and only asks for review.
    const QRegularExpression word = izraz(QStringLiteral("[\\wА-Яа-яЁё-]+"));
    QSet<QString> sources;
    // Splits on the same character class that the mixed pattern uses, hyphen included, so a
    // hyphenated word is stored and looked up as one piece.
    const auto addWords = [&](const QString &text) {
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(word, text))
            sources.insert(m.captured(0));
    };
    if (k.imaGrafik) {
        for (const QJsonValue &task : zadachi(k.grafik)) {
            const QJsonValue ime = task.toObject().value(QLatin1String("ime"));
            if (ime.isString())
                addWords(ime.toString());
        }
    }
    // The input may be absent; then only the schedule supplies words.
    if (k.vhod && !k.vhod->kss.isEmpty())
        addWords(chetiFail(k.vhod->kss, k.chetec));
    // The loop below inserts into the set, which would invalidate iterators over it, so it walks a
    // copy.
    const QList<QString> written(sources.cbegin(), sources.cend());
    for (const QString &w : written) {
        // A name from the bill may stand in a heading in capitals: "тръбаDN" also admits "ТРЪБАDN"
        // and "тръбаdn". Other changes of case do not count as copied.
        sources.insert(w.toLower());
        sources.insert(w.toUpper());
    }

    // The two alphabets must touch: "бетонB25" matches because of "нB", while "PVC-тръба" does
    // not, as the hyphen parts them. The rest of the pattern widens the match to the whole word
    // for the message.
    const QRegularExpression mixed = izraz(QStringLiteral(
        "\\b[\\wА-Яа-яЁё-]*(?:[А-Яа-яЁё][A-Za-z]|[A-Za-z][А-Яа-яЁё])[\\wА-Яа-яЁё-]*\\b"));
    const QRegularExpression asciiOnly = izraz(QStringLiteral("\\A[A-Za-z0-9-]+\\z"));
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(mixed, a.tekst)) {
            const QString w = m.captured(0);
            if (izklyucheniaAzbuki().contains(w) || asciiOnly.match(w).hasMatch())
                continue;
            if (savpadaTsyalo(QStringLiteral("I[зЗ]-\\d+"), w))
                continue;
            if (sources.contains(w))
                dobavi(k, QStringLiteral("Смесени азбуки (като в КСС)"), QString::fromUtf16(kVnimanie), a.mesto,
                       QStringLiteral("„%1“ – дословно от наименованието в графика/КСС: %2")
                           .arg(w, izvadka(a.tekst, m, 40)));
            else
                dobavi(k, QStringLiteral("Смесени азбуки"), QString::fromUtf16(kGreshka), a.mesto,
                       QStringLiteral("„%1“: %2").arg(w, izvadka(a.tekst, m, 40)));
        }
    }
}

} // namespace tp::p5
