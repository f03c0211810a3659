/*
 * Prepares what the structural checks share and runs them in order. pripraviStruktura builds one
 * Struktura from the document and the schedule, in steps that use earlier ones: body paragraphs,
 * headings, the end of the body, technology sections and their text, then the schedule rows.
 * proveriStruktura passes it on as a constant. Schedule fields are read by small helpers that turn
 * missing or wrongly typed values into an empty name or 0 instead of failing.
 */
#include "domains/tp/checks/document/stages.h"

#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

#include <cmath>
#include <limits>

// The stage check's set-up: the technology sections and their text, the
// schedule's rows with their stages, and the draft marker of the file
// properties.
namespace tp::p5 {

namespace {

constexpr int kNaiDalbokoTehnologichno = 3; // deepest heading that opens a technology section

// A summary row opens a stage when it stands at the top of the outline: no
// level given, or level 1. The project's own row (level 0) is no stage.
bool otvaryaEtap(const QJsonObject &red)
{
    if (!istinno(red, "obobshtavashta"))
        return false;
    const QJsonValue nivo = red.value(QLatin1String("nivo"));
    if (nivo.isUndefined() || nivo.isNull())
        return true;
    if (!nivo.isDouble())
        return false; // counts as level 0
    // Fractions are cut, so 1.7 still counts as level 1 and 0.5 as level 0.
    const double d = std::trunc(nivo.toDouble());
    return d == 1;
}

QString tekstOt(const QJsonObject &red, const char *key)
{
    const QJsonValue v = red.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

} // namespace

QString imeNaRed(const QJsonObject &red)
{
    return tekstOt(red, "ime");
}

qint64 nomerNaRed(const QJsonObject &red)
{
    const QJsonValue v = red.value(QLatin1String("id"));
    if (!v.isDouble())
        return 0;
    const double d = std::trunc(v.toDouble());
    if (!std::isfinite(d))
        return 0;
    // Numbers past the 64-bit range stand at its ends.
    if (d >= 0x1p63)
        return std::numeric_limits<qint64>::max();
    // -2^63 itself fits into qint64 while 2^63 doesn't, hence < here and >= above; a cast outside
    // the range would be undefined.
    if (d < -0x1p63)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

bool Struktura::vTehnologia(int abzac) const
{
    // Sections are half-open: one from 10 to 20 holds paragraph 10 but not 20.
    for (const auto &[ot, do_] : tehnologia) {
        if (abzac >= ot && abzac < do_)
            return true;
    }
    return false;
}

Struktura pripraviStruktura(const Kontekst &k)
{
    Struktura s;
    s.tyalo = abzaciNaTyaloto(k.docx);
    s.zaglavia = zaglavia(k.docx, s.tyalo);
    s.kray = krayNaTyaloto(s.tyalo);

    const QString tehnologia = QString::fromUtf16(kIzrazTehnologia);
    // These words win over the technology pattern, so a heading that matches both opens no
    // section.
    const QString izklyuchenie = QStringLiteral("последователност|график|легенда|контрол");
    for (int j = 0; j < s.zaglavia.size(); ++j) {
        const Zaglavie &z = s.zaglavia.at(j);
        if (z.nivo <= kNaiDalbokoTehnologichno && imaSavpadenie(tehnologia, z.tekst, true)
            && !imaSavpadenie(izklyuchenie, z.tekst, true))
            s.tehnologia.append({ z.abzac, krayNaRazdel(s.zaglavia, j, s.kray) });
    }
    for (const int i : std::as_const(s.tyalo)) {
        const Abzac &a = k.docx.abzaci.at(i);
        // If no technology section was found, the body text outside tables stands in for it.
        if (!a.vTablica && (s.tehnologia.isEmpty() || s.vTehnologia(i)))
            s.tehnologichenTekst.append(a.tekst);
    }

    // The lookahead keeps "ЕТАП I" from also matching "ЕТАП II" and "ЕТАП IV"; "ЕТАП III" is
    // listed on its own, so rows of stages II and IV can still be work rows.
    const QString izklyucheniEtapi = QStringLiteral(
        "ПЪРВИ ЕТАП|ЕТАП\\s+I(?![IV])|ЦЯЛОСТ|ЕТАП\\s+III|ТРЕТИ ЕТАП|ЗАКЛЮЧИТЕЛ|ПОДГОТВИТЕЛН|"
        "ОРГАНИЗАЦИОНН|РЕЗЕРВ");
    QString tekusht;
    for (const QJsonValue &v : zadachi(k.grafik)) {
        const QJsonObject red = v.toObject();
        const int i = int(s.redove.size());
        if (otvaryaEtap(red))
            tekusht = tekstOt(red, "ime");
        s.redove.append(red);
        // redove and etapi grow together and share an index, which listni and rabotni store. Rows
        // before the first stage get an empty stage name.
        s.etapi.append(tekusht);
        if (istinno(red, "obobshtavashta") || istinno(red, "bez_nomer"))
            continue;
        s.listni.append(i);
        if (savpadaTsyalo(QStringLiteral("(?i)\\s*орг\\.?\\s*"), tekstOt(red, "osn")))
            continue;
        if (!tekusht.isEmpty() && imaSavpadenie(izklyucheniEtapi, tekusht, true))
            continue;
        s.rabotni.append(i);
    }
    return s;
}

void proveriChernova(Kontekst &k)
{
    for (const auto &[ime, stoinost] : std::as_const(k.docx.svoistva)) {
        if (ime != QLatin1String("category"))
            continue;
        if (stoinost.startsWith(QStringLiteral("ЧЕРНОВА")))
            dobavi(k, QStringLiteral("Чернова"), QString::fromUtf16(kGreshka),
                QStringLiteral("свойства на файла"),
                QStringLiteral("сглобено с --propusni-lipsvashti – липсват снимки; прехвърлете ги "
                               "и сглобете отново"));
        // The first category property decides; later ones aren't read.
        return;
    }
}

void proveriStruktura(Kontekst &k)
{
    const Struktura s = pripraviStruktura(k);
    // Without body paragraphs even the draft marker isn't checked.
    if (s.tyalo.isEmpty())
        return;
    proveriChernova(k);
    proveriPozicii(k, s);
    proveriVidoveBezBlok(k, s);
    proveriBiblioteka(k);
    proveriOsnova(k, s);
    proveriPrepratki(k, s);
    proveriZaglaviaIGrafik(k, s);
    proveriTablici(k);
    proveriIziskvania(k, s);
    proveriMateriali(k, s);
    proveriPovtorenia(k, s);
}

} // namespace tp::p5
