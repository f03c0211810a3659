/*
 * Checks the quantities in the body against the numbers the order itself supplies. oporniChisla
 * gathers those into separate sets for plain numbers, days, sums per unit and counted objects,
 * while stariTekstove joins the earlier texts. proveriChisla then reads each body paragraph, drops
 * what the matching set explains, and weighs the rest by whether the earlier texts hold the same
 * value with the same label. Repeats are merged into one record per value and label, and the
 * findings are written after the whole body has been read. Lookups compare doubles exactly, so
 * reference values and body values must be rounded alike.
 */
#include "domains/tp/checks/document/numbers.h"

#include "core/safepath.h"
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/quantities.h"
#include "domains/tp/checks/document/text.h"
#include "domains/tp/schedule/reader/xlsxrows.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

// The number check: every quantity the proposal's body states must be
// accounted for by the order's own documents (bill, schedule, technical brief,
// contract, other files, own names). One that is not is reported, as a
// number carried over from another object when the earlier texts state it.
namespace tp::p5 {

namespace {

// A longer cell is taken for a description and not tried as a unit.
constexpr int kMaxEdinicaVKletka = 8;
// Longest run of neighbouring quantities whose sum is accepted; it also bounds the work done for
// each starting position.
constexpr int kMaxPosledovatelni = 40;
constexpr int kStarKontekstPredi = 50;
constexpr int kStarKontekstSled = 30;
// Characters before and after a quantity that are searched for signs of a limit or a range. The
// windows for quotes are set separately.
constexpr int kNormaPredi = 32;
constexpr int kNormaSled = 8;
constexpr int kOtkasPredi = 50;
constexpr int kOtkasSled = 40;
constexpr int kOtkas = 140;
constexpr int kStarOtkas = 90;

using Kluch = QPair<double, QString>;

// Cells typed as numbers; a number stored as text is handled on its own in chetiKniga. A Boolean
// cell counts as well and converts to 1 or 0.
bool eChislo(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool eNiz(const QVariant &cell)
{
    return cell.typeId() == QMetaType::QString;
}

// The bill's numbers (text cells with a letter) and its known quantities: a
// unit cell and the first number to its right.
void chetiKniga(const QList<g5::XlsxRedoveList> &listove, QSet<double> &b, QList<Poznato> &q)
{
    const QRegularExpression bukva = izraz(QStringLiteral("[А-Яа-яA-Za-z]"));
    // Must cover the whole cell: "1 250,50" is an amount, "12 бр" is not.
    const QString chisloviNiz = QStringLiteral("\\s*\\d[\\d\\s]*(?:[.,]\\d+)?\\s*");
    const QRegularExpression desetichniKrai = izraz(QStringLiteral("[.,]\\d+\\s*$"));
    const QRegularExpression desetichni = izraz(QStringLiteral("[.,](\\d+)"));
    for (const g5::XlsxRedoveList &list : listove) {
        for (const QList<QVariant> &red : list) {
            for (const QVariant &cell : red) {
                // A text cell made only of digits adds nothing to b; it can still enter q as the
                // amount beside a unit.
                if (eNiz(cell) && bukva.match(cell.toString()).hasMatch())
                    b.unite(chislaVTekst(cell.toString()));
            }
            for (qsizetype c = 0; c < red.size(); ++c) {
                const QVariant &cell = red.at(c);
                if (!eNiz(cell) || cell.toString().trimmed().size() > kMaxEdinicaVKletka)
                    continue;
                const QString u = normalnaEdinica(cell.toString());
                if (u.isEmpty())
                    continue;
                // Cells that are not numbers are stepped over and the search stops at the first
                // that is. In a row with unit, empty cell, 120 and 15, only 120 is paired with the
                // unit.
                for (qsizetype d = c + 1; d < red.size(); ++d) {
                    const QVariant &dyasno = red.at(d);
                    if (eChislo(dyasno)) {
                        q.append({ u, pyRound2(dyasno.toDouble()) });
                        break;
                    }
                    if (!eNiz(dyasno) || !savpadaTsyalo(chisloviNiz, dyasno.toString()))
                        continue;
                    const QString s = dyasno.toString();
                    // "1 250,50" is split into "1 250" and "50" for chisloOtChasti. The search
                    // ends at this cell even if no value comes back, so a number further right is
                    // not taken for the quantity.
                    const QString cyala = s.trimmed().remove(desetichniKrai);
                    const QRegularExpressionMatch m = desetichni.match(s);
                    if (const std::optional<double> v = chisloOtChasti(cyala, m.captured(1), m.hasMatch()))
                        q.append({ u, *v });
                    break;
                }
            }
        }
    }
}

// Null, missing, array and object values give no number, so callers add nothing for them.
std::optional<double> chisloOtStoinost(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isBool())
        return v.toBool() ? 1.0 : 0.0;
    if (v.isString())
        return chisloOtTekst(v.toString());
    return std::nullopt;
}

// Rounds before inserting because the sets are searched by exact equality.
void dobaviZakrugleno(QSet<double> &set, const QJsonValue &v)
{
    if (const std::optional<double> x = chisloOtStoinost(v))
        set.insert(pyRound2(*x));
}

// The total with Neumaier's compensation.
double suma(const QList<double> &xs)
{
    // c gathers the low digits that each addition loses, worked out from whichever operand is
    // larger. For 1e16, 1, -1e16 plain addition gives 0, while here c holds the lost 1 and the
    // result is 1. A c that is not finite, as after an overflow, is ignored.
    double t = 0;
    double c = 0;
    for (const double x : xs) {
        const double s = t + x;
        if (std::fabs(t) >= std::fabs(x))
            c += (t - s) + x;
        else
            c += (x - s) + t;
        t = s;
    }
    return std::isfinite(c) && c != 0 ? t + c : t;
}

// The finite test is needed because infinity equals its own truncation.
bool cyalo(double v)
{
    return std::isfinite(v) && v == std::trunc(v);
}

QStringList staraFailove(const QString &vhod)
{
    QStringList out;
    const QFileInfo fi(vhod);
    // The input may be a folder, a name pattern or a single file, tried in that order; anything
    // else yields an empty list. The two folder patterns overlap, so duplicates are removed.
    // Sorting fixes which file comes first, and with it which quote proveriChisla keeps for a
    // number.
    if (fi.isDir()) {
        out << faylove(vhod, QStringLiteral("g*.md")) << faylove(vhod, QStringLiteral("*.md"));
    } else if (vhod.contains(QLatin1Char('*')) || vhod.contains(QLatin1Char('?'))) {
        out << faylove(fi.path(), fi.fileName());
    } else if (fi.exists() || fi.isSymLink()) {
        // A link given by itself is followed only within its own folder.
        if (!safepath::checked(fi.absolutePath(), fi.absoluteFilePath()).isEmpty())
            out << vhod;
    }
    out.removeDuplicates();
    std::sort(out.begin(), out.end());
    return out;
}

QString chetiStar(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return QString();
    // At most kMaxStarTekst bytes are read, so the tail of a larger file is not searched. Passages
    // in ⟦ ⟧ are removed, so that numbers inside them do not count as old text.
    QString text = QString::fromUtf8(f.read(kMaxStarTekst));
    text.remove(izraz(QStringLiteral("⟦[^⟧]*⟧")));
    return text;
}

// A long text in pieces that the number readers read whole: lines kept
// together up to their limit, a longer line cut at its last blank before it.
QList<QPair<qint64, QString>> parcheta(const QString &text)
{
    // Each piece comes with its offset in the full text. Pieces follow one another without gaps or
    // overlap, which lets kolichestvaVDalag restore positions by adding the offset.
    QList<QPair<qint64, QString>> out;
    if (text.size() <= kMaxTekstZaChisla) {
        out.append({ 0, text });
        return out;
    }
    qint64 ot = 0;
    const qint64 n = text.size();
    while (ot < n) {
        qint64 do_ = std::min<qint64>(n, ot + kMaxTekstZaChisla);
        if (do_ < n) {
            const qint64 red = text.lastIndexOf(QLatin1Char('\n'), do_ - 1);
            // The newline stays with the piece before it, so the next piece starts at the
            // beginning of a line.
            if (red >= ot) {
                do_ = red + 1;
            } else {
                // Used when the window holds no newline. If there is no blank after ot either, the
                // cut stays at the full limit, so the loop still moves forward.
                qint64 prazno = do_ - 1;
                while (prazno > ot && !text.at(prazno).isSpace())
                    --prazno;
                if (prazno > ot)
                    do_ = prazno + 1;
            }
        }
        out.append({ ot, text.mid(ot, do_ - ot) });
        ot = do_;
    }
    return out;
}

QSet<double> chislaVDalag(const QString &text)
{
    QSet<double> out;
    for (const auto &[ot, chast] : parcheta(text))
        out.unite(chislaVTekst(chast));
    return out;
}

QList<Kolichestvo> kolichestvaVDalag(const QString &text)
{
    QList<Kolichestvo> out;
    for (const auto &[ot, chast] : parcheta(text)) {
        // Copied, because the positions are changed from the piece to the whole text: position 12
        // in a piece that starts at 5000 becomes 5012.
        for (Kolichestvo m : kolichestva(chast)) {
            m.nachalo += ot;
            m.krai += ot;
            out.append(m);
        }
    }
    return out;
}

// One record for each value and label. Place, quotes and norma come from the first reported
// occurrence; later ones only raise broi and possibly tezhest.
struct ChisloZapis
{
    QString tezhest;
    int broi = 0;
    QString kade;
    QString otkas;
    // Stays empty when the earlier texts lack the number; the final report relies on that to
    // choose its wording.
    QString stariOtkas;
    bool norma = false;
};

} // namespace

// Whole values are printed without grouping, 1234 as "1234". Others get two decimals, a blank
// between thousands and a comma: 1234.5 goes through "1 234,50" to "1 234,5".
QString tekstNaChislo(double v)
{
    if (cyalo(v))
        return QString::number(v, 'f', 0);
    const QString f = QString::asprintf("%.2f", std::fabs(v));
    const qsizetype tochka = f.indexOf(QLatin1Char('.'));
    const QString cifri = f.left(tochka);
    QString grupi;
    for (qsizetype i = 0; i < cifri.size(); ++i) {
        if (i > 0 && (cifri.size() - i) % 3 == 0)
            grupi += QLatin1Char(' ');
        grupi += cifri.at(i);
    }
    QString out = (v < 0 ? QStringLiteral("-") : QString()) + grupi + QLatin1Char(',') + f.mid(tochka + 1);
    // Zeros go before the comma. The comma stops this loop, so 10.001 goes from "10,00" to "10,"
    // and then "10" without losing the zero of the ten.
    while (out.endsWith(QLatin1Char('0')))
        out.chop(1);
    while (out.endsWith(QLatin1Char(',')))
        out.chop(1);
    return out;
}

// Expects k.vhod to be set. An empty result means there is nothing to compare with and turns the
// whole check off; a missing or unreadable bill gives only a notice as long as another source
// remains.
std::optional<OporniChisla> oporniChisla(Kontekst &k, std::optional<int> srok)
{
    const Vhod &v = *k.vhod;
    if (v.kss.isEmpty() && v.ts.isEmpty() && v.drugi.isEmpty() && !k.imaGrafik)
        return std::nullopt;

    QStringList dokumenti { chetiFail(v.ts, k.chetec) };
    for (const QString &path : v.drugi)
        dokumenti.append(chetiFail(path, k.chetec));
    const QString d = dokumenti.join(QLatin1Char(' '));

    QSet<double> b;
    QList<Poznato> q;
    if (!v.kss.isEmpty()) {
        const QFileInfo fi(v.kss);
        const QString ime = fi.fileName();
        if (!fi.exists()) {
            dobavi(k, QStringLiteral("Числа – КСС"), QString::fromUtf16(kVnimanie), QStringLiteral("документ"),
                QStringLiteral("КСС „%1“ не е намерена – количествата не са сверени").arg(ime));
        } else {
            const QString krai = v.kss.toLower();
            // Spreadsheets are read cell by cell, so that amounts can be tied to their units.
            // Other formats give plain numbers only, without known quantities. A read error leaves
            // both collections empty and so leads to the notice below.
            if (krai.endsWith(QLatin1String(".xlsx")) || krai.endsWith(QLatin1String(".xlsm"))) {
                QString error;
                const QList<g5::XlsxRedoveList> listove = g5::xlsxRedove(v.kss, &error);
                if (error.isEmpty())
                    chetiKniga(listove, b, q);
            } else {
                b = chislaVDalag(chetiFail(v.kss, k.chetec));
            }
            if (q.isEmpty() && b.isEmpty())
                dobavi(k, QStringLiteral("Числа – КСС"), QString::fromUtf16(kVnimanie), QStringLiteral("документ"),
                    QStringLiteral("КСС „%1“ не се прочете – количествата не са сверени; запишете я като .xlsx")
                        .arg(ime));
        }
    }

    // Tested again after reading, since files that were named may have given no text and no
    // numbers.
    if (d.trimmed().isEmpty() && q.isEmpty() && b.isEmpty() && !k.imaGrafik)
        return std::nullopt;

    OporniChisla r;
    const QString svoi = v.svoi.join(QLatin1Char(' '));
    r.chisla = chislaVDalag(d);
    r.chisla.unite(b);
    r.chisla.unite(chislaVDalag(svoi));

    for (const QJsonValue &e : zadachi(k.grafik)) {
        const QJsonObject t = e.toObject();
        // Days are kept apart from other numbers, so a duration in the body is not excused by an
        // equal amount in the bill, nor an amount by an equal day number.
        for (const char *kluch : { "dni", "den_nachalo", "den_krai" })
            dobaviZakrugleno(r.dni, t.value(QLatin1String(kluch)));
        for (const char *kluch : { "kvo", "hora" })
            dobaviZakrugleno(r.chisla, t.value(QLatin1String(kluch)));
        const QJsonValue ime = t.value(QLatin1String("ime"));
        if (ime.isString())
            r.chisla.unite(chislaVTekst(ime.toString()));
        // A task with both a unit and a quantity becomes a known quantity like a bill row, and so
        // takes part in the sums per unit.
        if (istinno(t, "mka")) {
            const QJsonValue mka = t.value(QLatin1String("mka"));
            const QString u = normalnaEdinica(mka.isString() ? mka.toString() : pyTekst(mka));
            const QJsonValue kvo = t.value(QLatin1String("kvo"));
            if (!u.isEmpty() && !kvo.isUndefined() && !kvo.isNull()) {
                if (const std::optional<double> x = chisloOtJson(kvo))
                    q.append({ u, pyRound2(*x) });
            }
        }
        for (const QJsonValue &m : t.value(QLatin1String("mehanizacia")).toArray()) {
            const QJsonObject mashina = m.toObject();
            if (istinno(mashina, "broi"))
                dobaviZakrugleno(r.chisla, mashina.value(QLatin1String("broi")));
            else
                r.chisla.insert(0);
        }
    }

    if (k.imaGrafik && istinno(k.grafik, "srok_dni")) {
        if (const std::optional<double> x = chisloOtJson(k.grafik.value(QLatin1String("srok_dni"))))
            r.dni.insert(*x);
    }
    // A term of 0 counts as not given.
    if (srok && *srok != 0)
        r.dni.insert(*srok);

    // QHash has no fixed order, so this list keeps the units as they first appear.
    QStringList edinici;
    QHash<QString, QList<double>> poEdinica;
    for (const auto &[u, x] : std::as_const(q)) {
        if (!poEdinica.contains(u))
            edinici.append(u);
        poEdinica[u].append(x);
    }
    for (const QString &u : std::as_const(edinici)) {
        const QList<double> &xs = poEdinica[u];
        QSet<double> &cel = r.poEdinica[u];
        for (const double x : xs)
            cel.insert(x);
        // The total over the whole list is added separately, since the runs below stop at
        // kMaxPosledovatelni items.
        cel.insert(pyRound2(suma(xs)));
        // Accepts subtotals of neighbouring entries, as when a text adds up a few rows. Amounts
        // 10, 20, 30 of one unit give 10, 30, 60, then 20, 50, then 30; 10 and 30 without the 20
        // between them give no 40. Only the inserted value is rounded, so rounding does not build
        // up in s.
        for (qsizetype i = 0; i < xs.size(); ++i) {
            double s = 0;
            for (qsizetype j = i; j < std::min<qsizetype>(i + kMaxPosledovatelni, xs.size()); ++j) {
                s += xs.at(j);
                cel.insert(pyRound2(s));
            }
        }
    }

    for (const Kolichestvo &m : kolichestvaVDalag(d + QLatin1Char(' ') + svoi)) {
        if (m.vid == QLatin1String("obekt"))
            r.obekti.insert({ m.stoinost, m.etiket });
    }
    // True also when the text comes only from the other documents. proveriChisla uses it to decide
    // how far a missing object count can be trusted as a finding.
    r.imaTs = !d.trimmed().isEmpty();
    r.poznati = q;
    return r;
}

QString stariTekstove(const QStringList &stari)
{
    QStringList tekstove;
    for (const QString &vhod : stari) {
        for (const QString &path : staraFailove(vhod)) {
            // These two are left out by exact file name in whichever folder they lie, so their
            // numbers do not count as old text.
            const QString ime = QFileInfo(path).fileName();
            if (ime == QLatin1String("00-sadarzhanie.md") || ime == QLatin1String("iztochnici.md"))
                continue;
            if (QFileInfo(path).isFile())
                tekstove.append(chetiStar(path));
        }
    }
    return tekstove.join(QLatin1Char('\n'));
}

void proveriChisla(Kontekst &k, const QList<int> &tyalo, std::optional<int> srok, const QStringList &stari)
{
    if (!k.vhod)
        return;
    // Without any reference, every number would look foreign, so the check stops here.
    const std::optional<OporniChisla> ro = oporniChisla(k, srok);
    if (!ro)
        return;
    const OporniChisla &r = *ro;

    const QString o = stariTekstove(stari);
    // Keeps the first surrounding text for each value and label. The window is clamped to the
    // text, and newlines become blanks so that the quote fits on one line.
    QHash<Kluch, QString> stariKonteksti;
    for (const Kolichestvo &m : kolichestvaVDalag(o)) {
        const Kluch kluch { m.stoinost, m.etiket };
        if (stariKonteksti.contains(kluch))
            continue;
        const qint64 ot = std::max<qint64>(0, m.nachalo - kStarKontekstPredi);
        const qint64 do_ = std::min<qint64>(o.size(), m.krai + kStarKontekstSled);
        stariKonteksti.insert(kluch, o.mid(ot, do_ - ot).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }

    const QRegularExpression sravnenie = izraz(QString::fromUtf16(kIzrazSravnenie), true);
    // Matched only right at the end of the quantity, so a dash later in the window does not make
    // it a range. The next pattern is its mirror: with "10–15", a quantity that starts at 15 has
    // "10–" just before it.
    const QRegularExpression obhvatSled = izraz(QStringLiteral("\\s*(?:÷|–|-|до)\\s*\\d"));
    const QRegularExpression obhvatPredi = izraz(QStringLiteral("(?:\\d\\s*(?:÷|–|-)\\s*)$"));
    const QString greshka = QString::fromUtf16(kGreshka);
    const QString vnimanie = QString::fromUtf16(kVnimanie);

    QHash<Kluch, ChisloZapis> zapisi;
    QList<Kluch> red;
    for (const int i : tyalo) {
        const Abzac &p = k.docx.abzaci.at(i);
        if (p.tekst.trimmed().isEmpty() || p.stil.toLower().contains(QLatin1String("caption")))
            continue;
        for (const Kolichestvo &m : kolichestva(p.tekst)) {
            const double v = m.stoinost;
            const QString &vid = m.vid;
            const QString &e = m.etiket;
            const bool dni = vid == QLatin1String("dni");
            const bool kol = vid == QLatin1String("kol");
            const bool obekt = vid == QLatin1String("obekt");
            // Day counts are checked only against a schedule; without one they are passed over
            // even if a term was given.
            if (dni && (!k.imaGrafik || r.dni.contains(v)))
                continue;
            // A plain number from the order's documents excuses the value whatever its unit, while
            // sums count only within the same unit.
            if (kol && (r.chisla.contains(v) || r.poEdinica.value(e).contains(v)))
                continue;
            if (obekt && r.obekti.contains({ v, e }))
                continue;

            const qint64 preOt = std::max<qint64>(0, m.nachalo - kNormaPredi);
            const QString predi = p.tekst.mid(preOt, m.nachalo - preOt);
            const QString sled = p.tekst.mid(m.krai, kNormaSled);
            const bool norma = sravnenie.match(predi).hasMatch()
                || obhvatSled.match(sled, 0, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption).hasMatch()
                || obhvatPredi.match(predi).hasMatch();

            // Small whole numbers turn up by chance, so they are ignored: amounts under 20,
            // objects and days under 2. A fraction is significant at first, whatever its size.
            bool znachimo = !cyalo(v) || (kol && v >= 20) || (obekt && v >= 2) || (dni && v >= 2);
            // Narrows the rule above. Counts of 2 to 4 "позиция" drop out, and for "м" the limit
            // matters for fractions such as 2,5, since whole amounts under 20 are already out.
            if ((obekt && e == QStringLiteral("позиция") && v < 5) || (kol && e == QStringLiteral("м") && v < 10))
                znachimo = false;

            const Kluch kluch { v, e };
            const auto star = stariKonteksti.constFind(kluch);
            QString tezhest;
            // A significant number known from the earlier texts is an error, unless it reads as a
            // limit or range, or is an object count with no document text to check it against. One
            // absent from them earns at most a notice, on stricter terms: an amount must be a
            // fraction or at least 100, so 45 passes and 450 is reported. Days absent from the
            // earlier texts are dropped.
            if (star != stariKonteksti.constEnd()) {
                if (!znachimo)
                    continue;
                tezhest = (norma || (obekt && !r.imaTs)) ? vnimanie : greshka;
            } else if ((kol && znachimo && !norma && (!cyalo(v) || v >= 100))
                || (obekt && r.imaTs && znachimo && !norma)) {
                tezhest = vnimanie;
            } else {
                continue;
            }

            auto it = zapisi.find(kluch);
            if (it == zapisi.end()) {
                const qint64 ot = std::max<qint64>(0, m.nachalo - kOtkasPredi);
                const qint64 do_ = std::min<qint64>(p.tekst.size(), m.krai + kOtkasSled);
                it = zapisi.insert(kluch,
                    ChisloZapis { tezhest, 0, p.mesto, kratko(p.tekst.mid(ot, do_ - ot), kOtkas),
                        star != stariKonteksti.constEnd() ? *star : QString(), norma });
                // Remembers the order of first appearance, which the hash does not, so findings
                // follow the body.
                red.append(kluch);
            }
            ++it->broi;
            // Severity only rises: a number first met as a limit and later as a plain amount ends
            // as an error.
            if (tezhest == greshka)
                it->tezhest = greshka;
        }
    }

    for (const Kluch &kluch : std::as_const(red)) {
        const ChisloZapis &z = zapisi.value(kluch);
        const QString n = tekstNaChislo(kluch.first);
        const QString s = z.broi >= 2 ? QStringLiteral(" (%1 пъти)").arg(z.broi) : QString();
        if (z.tezhest == greshka) {
            // Place and quote are those of the first record, even when a later occurrence made it
            // an error.
            dobavi(k, QStringLiteral("Число от стария обект"), greshka, z.kade,
                QStringLiteral("„%1 %2“%3 го няма в КСС/графика/ТС/договора на ТАЗИ поръчка, а го има в стария "
                               "текст („%4“) – сверете и пренапишете: %5")
                    .arg(n, kluch.second, s, kratko(z.stariOtkas, kStarOtkas), z.otkas));
        } else if (!z.stariOtkas.isEmpty()) {
            // Here no occurrence reached the error level, so each was a limit or range, or an
            // object count without document text. With norma false, only the second reason is left
            // for the wording.
            dobavi(k, QStringLiteral("Число извън документите"), vnimanie, z.kade,
                QStringLiteral("„%1 %2“%3 го няма в КСС/графика/ТС/договора, а го има в стария текст").arg(n, kluch.second, s)
                    + (z.norma ? QStringLiteral(" (като норма/граница)") : QStringLiteral(" (няма ТС/договор за сверка)"))
                    + QStringLiteral(" – проверете: ") + z.otkas);
        } else {
            // Reached when the earlier texts do not hold the number, so the finding asks for its
            // source instead of quoting them.
            dobavi(k, QStringLiteral("Число извън документите"), vnimanie, z.kade,
                QStringLiteral("„%1 %2“%3 го няма в КСС/графика/ТС/договора – откъде е?: %4")
                    .arg(n, kluch.second, s, z.otkas));
        }
    }
}

} // namespace tp::p5
