/*
 * Compares machine counts written in the proposal's paragraphs with the schedule.
 * mehanizaciaOtGrafika reduces the schedule to one count per normalised machine name, and
 * proveriMashini also gathers the names of people from the same tasks. It then goes through the
 * paragraphs in k.skanirani, cuts a name out of the words before the dash, and looks it up in both
 * collections. An entry ends as a person or unusable phrase that is dropped, a known machine whose
 * count is compared, or an unknown machine that is reported. Without a schedule nothing is
 * checked.
 */
#include "domains/tp/checks/document/machines.h"

#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

#include <cmath>

#include <QSet>

// Machines that the text lists as "name – N бр." against the schedule's
// mechanisation, word by word; workers and experts are left out.
namespace tp::p5 {

namespace {

// Marks where a lead-in ends when a phrase matches no schedule name and has no capital. Each word
// of predlozi() has to be here too, because that set is consulted only for a word already found in
// this one.
const QSet<QString> &stopDumi()
{
    static const QSet<QString> words { QStringLiteral("и"), QStringLiteral("или"),
        QStringLiteral("на"), QStringLiteral("с"), QStringLiteral("със"), QStringLiteral("от"),
        QStringLiteral("до"), QStringLiteral("в"), QStringLiteral("във"), QStringLiteral("за"),
        QStringLiteral("по"), QStringLiteral("при"), QStringLiteral("към"), QStringLiteral("след"),
        QStringLiteral("преди"), QStringLiteral("през"), QStringLiteral("като"),
        QStringLiteral("се"), QStringLiteral("са"), QStringLiteral("е"), QStringLiteral("работят"),
        QStringLiteral("работи"), QStringLiteral("използва"), QStringLiteral("използват"),
        QStringLiteral("осигурява") };
    return words;
}

// When the last stop word is one of these, what follows is taken for a complement and not a
// machine, so the entry is skipped instead of cut.
const QSet<QString> &predlozi()
{
    static const QSet<QString> words { QStringLiteral("при"), QStringLiteral("в"),
        QStringLiteral("във"), QStringLiteral("за"), QStringLiteral("от"), QStringLiteral("до"),
        QStringLiteral("по"), QStringLiteral("след"), QStringLiteral("преди"),
        QStringLiteral("през"), QStringLiteral("към"), QStringLiteral("на"), QStringLiteral("с"),
        QStringLiteral("със") };
    return words;
}

bool glavna(QChar c)
{
    return (c >= u'A' && c <= u'Z')
        || (c.unicode() >= 0x80 && c.category() == QChar::Letter_Uppercase);
}

// A phrase mostly in capitals is a heading, not a list entry.
bool glavniBukvi(const QString &fraza)
{
    // The share of capitals must be above 0.7: 8 of 10 letters make a heading, 7 of 10 do not.
    // Digits, blanks and marks are not counted, and a phrase with no letters is not a heading.
    int bukvi = 0;
    int glavni = 0;
    for (const QChar c : fraza) {
        const bool latin = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!latin && !(c.unicode() >= 0x80 && c.isLetter()))
            continue;
        ++bukvi;
        if (glavna(c))
            ++glavni;
    }
    return bukvi > 0 && double(glavni) / bukvi > 0.7;
}

QString izchisti(const QString &fraza)
{
    static const QString krai = QStringLiteral(";:,.");
    QString s = fraza;
    s.replace(izraz(QStringLiteral("\\s+")), QStringLiteral(" "));
    s = s.trimmed();
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && krai.contains(s.at(from)))
        ++from;
    while (to > from && krai.contains(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

// The count of a `broi` value: a number, true, or a text that is a whole
// decimal number; 0 otherwise.
double broiOt(const QJsonObject &element)
{
    if (!istinno(element, "broi"))
        return 0;
    const QJsonValue v = element.value(QLatin1String("broi"));
    if (v.isDouble())
        return v.toDouble();
    if (v.isBool())
        return 1;
    if (v.isString()) {
        const QString s = v.toString();
        if (!savpadaTsyalo(
                QStringLiteral("\\s*[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?\\s*"), s))
            return 0;
        bool ok = false;
        const double d = s.trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    return 0;
}

QJsonArray masiv(const QJsonObject &obj, const char *key)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    return v.isArray() ? v.toArray() : QJsonArray();
}

} // namespace

// proveriMashini builds its candidates in this same form, lower-case words joined by one blank, so
// a change here must be made there too or the lookups stop matching.
QString normalnoIme(const QString &ime)
{
    QString s = ime;
    s.replace(izraz(QStringLiteral("\\s+")), QStringLiteral(" "));
    return s.trimmed().toLower();
}

QHash<QString, double> mehanizaciaOtGrafika(const QJsonObject &grafik)
{
    QHash<QString, double> out;
    for (const QJsonValue &task : zadachi(grafik)) {
        for (const QJsonValue &m : masiv(task.toObject(), "mehanizacia")) {
            const QJsonObject element = m.toObject();
            const QString key = normalnoIme(element.value(QLatin1String("ime")).toString());
            const double count = broiOt(element);
            double &value = out[key]; // 0 when new
            // The greatest count is kept, not the sum: 2 in one task and 3 in another give 3. A
            // machine without a count still gets its key, which is how its name stays known.
            value = std::max(value, count);
        }
    }
    return out;
}

void proveriMashini(Kontekst &k)
{
    if (!k.imaGrafik)
        return;
    const QHash<QString, double> mashini = mehanizaciaOtGrafika(k.grafik);
    // Workers are objects with a name under "ime", while experts are plain strings, so the two
    // lists are read differently.
    QSet<QString> personal;
    for (const QJsonValue &task : zadachi(k.grafik)) {
        const QJsonObject obj = task.toObject();
        for (const QJsonValue &r : masiv(obj, "rabotnici"))
            personal.insert(normalnoIme(r.toObject().value(QLatin1String("ime")).toString()));
        for (const QJsonValue &e : masiv(obj, "eksperti"))
            personal.insert(normalnoIme(e.toString()));
    }
    // The name is 3 to 61 characters, starts with a Cyrillic letter and runs up to a dash followed
    // by the number. Commas and digits are outside the class, so in a comma-separated list each
    // name starts afresh.
    const QRegularExpression re
        = izraz(QStringLiteral("([А-Яа-я][А-Яа-я .()/-]{2,60}?)\\s*[–—-]\\s*(\\d+)\\s*бр\\."));
    const QString staff = QString::fromUtf16(kIzrazPersonal);

    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(re, a.tekst)) {
            if (glavniBukvi(m.captured(1)))
                continue;
            QStringList dumi;
            for (const QString &w :
                izchisti(m.captured(1)).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                dumi.append(w);
            QStringList malki;
            for (const QString &w : std::as_const(dumi))
                malki.append(w.toLower());

            QString ime;
            bool ima = false;
            // The name stands right before the dash, so endings of the phrase are tried from the
            // longest to the shortest. With "багер" in the schedule, "ще работят багер" fails at
            // three and two words and is found at one. A person's name also counts as found here
            // and is dropped further down.
            for (qsizetype n = malki.size(); n >= 1 && !ima; --n) {
                const QString kandidat = malki.mid(malki.size() - n).join(QLatin1Char(' '));
                if (mashini.contains(kandidat) || personal.contains(kandidat)) {
                    ime = kandidat;
                    ima = true;
                }
            }
            if (!ima) {
                // With no known name, the last capitalised word is taken as the start: "На обекта
                // Автокран с кош" gives "автокран с кош". dumi keeps the case and malki does not,
                // but their indexes agree.
                qsizetype posledna = -1;
                for (qsizetype j = 0; j < dumi.size(); ++j) {
                    if (glavna(dumi.at(j).at(0)))
                        posledna = j;
                }
                if (posledna >= 0) {
                    ime = malki.mid(posledna).join(QLatin1Char(' '));
                } else {
                    // With no capital either, the last stop word decides. "използват малък валяк"
                    // gives "малък валяк"; "багер с чук" is skipped because "с" is a preposition;
                    // a phrase without stop words is used whole.
                    qsizetype stop = -1;
                    for (qsizetype j = 0; j < malki.size(); ++j) {
                        if (stopDumi().contains(malki.at(j)))
                            stop = j;
                    }
                    if (stop < 0)
                        ime = malki.join(QLatin1Char(' '));
                    else if (stop == malki.size() - 1 || predlozi().contains(malki.at(stop)))
                        continue;
                    else
                        ime = malki.mid(stop + 1).join(QLatin1Char(' '));
                }
            }

            if (ime.size() < 3 || imaSavpadenie(staff, ime, true) || personal.contains(ime))
                continue;
            const QString cyalo = m.captured(0).trimmed();
            const auto it = mashini.constFind(ime);
            if (it != mashini.constEnd()) {
                const double naiMnogo = it.value();
                // Zero means that the schedule names the machine but gives no usable count, so
                // there is nothing to compare.
                if (naiMnogo == 0)
                    continue;
                // Only an excess is reported: 3 in the text against 2 in the schedule, but not 1
                // against 2.
                if (m.captured(2).toDouble() > naiMnogo)
                    dobavi(k, QStringLiteral("Брой машини"), QString::fromUtf16(kGreshka), a.mesto,
                        QStringLiteral("„%1“ – в графика най-много %2 бр.")
                            .arg(cyalo, QString::number(std::trunc(naiMnogo), 'f', 0)));
                continue;
            }
            dobavi(k, QStringLiteral("Машина извън графика"), QString::fromUtf16(kVnimanie),
                a.mesto,
                QStringLiteral("„%1“ – няма я с това наименование в графика (синхрон дума по дума)")
                    .arg(cyalo));
        }
    }
}

} // namespace tp::p5
