/*
 * Turns one workbook table into a schedule. A search over the sheets finds the header row and maps
 * field keys to columns; the rows below it become records in a shared Chetene, which also gathers
 * the warnings. The records get outline levels, section titles get numbers, and each record yields
 * a raw row plus a Strana with its number and dates at the same index. Both lists are then
 * reordered together, day numbers are filled in from the dates, and finalizirai completes the
 * result. The order of steps in chetiXlsxKniga matters, since later steps read what earlier ones
 * stored.
 */
#include "domains/tp/schedule/reader/xlsxread.h"
#include "core/bgcount.h"

#include "domains/tp/schedule/reader/numbers.h"
#include "domains/tp/schedule/reader/finalise.h"
#include "domains/tp/schedule/reader/columnkeys.h"
#include "domains/tp/schedule/reader/roworder.h"
#include "domains/resources/schedulereadertext.h"
#include "domains/tp/schedule/reader/links.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace xsc {

// Without this option \b and \s know only ASCII: a Cyrillic letter would not count as part of a
// word, and "общо\b" would not match "общо" before a space.
constexpr auto UP = QRegularExpression::UseUnicodePropertiesOption;

// The header search looks no further than this into a sheet.
constexpr int kZaglavieRedove = 2000;
constexpr int kZaglavieKoloni = 120;
// Characters of one cell that the header search looks at: a column's name is
// short, and a long text shared by thousands of cells must not be
// normalised once per cell.
constexpr qsizetype kZaglavieZnaci = 256;
// Consecutive rows without a record that the table may hold.
constexpr int kMaxPraznini = 200;
// № values are held to this, so that the numbers given to section titles
// above them stay within an int.
constexpr double kMaxNomer = 1e9;

const QRegularExpression &samoChisloRe()
{
    // Matches a № kept as text, such as "12" or " 12 . ", but not "12. Покрив". chetiRed uses it
    // to tell a bare number from a section title.
    static const QRegularExpression re(QStringLiteral(R"(^\s*\d+\s*\.?\s*$)"));
    return re;
}

const QRegularExpression &obshtoRe()
{
    // The \b spares titles that merely begin with these letters: "Общо:" is a total row,
    // "Общодостъпни площи" is not.
    static const QRegularExpression re(QStringLiteral(R"(^общо\b|^всичко\b)"),
                                       QRegularExpression::CaseInsensitiveOption | UP);
    return re;
}

const QRegularExpression &dniRe()
{
    // Finds a span of days inside a title: "Покрив (дни 5 – 12)" gives 5 and 12. The match is
    // case-sensitive and takes a hyphen or an en dash.
    static const QRegularExpression re(QStringLiteral(R"(дни\s*(\d+)\s*[–-]\s*(\d+))"));
    return re;
}

const QRegularExpression &nomerRazdelRe()
{
    static const QRegularExpression re(QStringLiteral(R"(^\d+\.\s)"));
    return re;
}

const QRegularExpression &prazniRe()
{
    static const QRegularExpression re(QStringLiteral(R"(\s+)"), UP);
    return re;
}

const QRegularExpression &tireRe()
{
    static const QRegularExpression re(QStringLiteral(R"(-\s*\n\s*)"));
    return re;
}

const QRegularExpression &desetichniRe()
{
    // The zeros after the point are captured for their count: "#,##0.000" gives "000", so three
    // decimals.
    static const QRegularExpression re(QStringLiteral(R"(0\.(0+))"));
    return re;
}

QString sgasti(const QString &text)
{
    return QString(text).replace(prazniRe(), QStringLiteral(" ")).trimmed();
}

// One data row that yields a raw row.
struct ExcelRed
{
    // Sheet row, counted from 1; it is quoted in the warnings about links.
    int red = 0;
    int intervali = 0;
    int otstap = 0;
    bool udebelen = false;
    bool sekcia = false; // a section title written in the № column
    int nivoN = 0;       // 1 or 2 for a section title
    // Cells by field key, not by column. A key that is absent reads as an empty cell, so later
    // steps need not ask which columns the sheet has.
    QHash<QString, XlsxKletka> kletki;
    // Quantity as display text, made while the cell's style is at hand; none for a section title
    // or a sheet without that column.
    std::optional<QString> kvo;
    int nivo = 0;
};

// What is kept beside each raw row until the numbering is settled.
struct Strana
{
    std::optional<int> nomer;
    QDateTime nachalo;
    QDateTime krai;
};

// State of one reading, filled step by step. It refers to the workbook and does not copy it, so
// the workbook must outlive it.
struct Chetene
{
    explicit Chetene(const XlsxKniga &kniga) : k(kniga) {}

    const XlsxKniga &k;
    // Points into k.listove; null until zaglavieVList succeeds, and the steps after the header
    // search dereference it unchecked.
    const XlsxList *list = nullptr;
    int zaglavenRed = 0;
    QHash<QString, int> koloni; // field key → column of the header row
    QList<ExcelRed> zapisi;
    bool sekcii = false;
    QStringList preduprezhdeniya;
};

XlsxKletka kletka(const XlsxList &l, int red, int kolona)
{
    return l.kletki.value(kluchKletka(red, kolona));
}

XlsxStil stil(const XlsxKniga &k, const XlsxKletka &c)
{
    // An index outside the style table gives an empty format, no bold and no indent, so the cell
    // is read as unstyled.
    if (c.stil >= 0 && c.stil < k.stilove.size())
        return k.stilove.at(c.stil);
    return XlsxStil{QString(), false, 0};
}

int celoNomer(double x)
{
    // The clamp comes before the cast, because converting a double beyond the range of int is
    // undefined. 12.6 becomes 13.
    return int(std::round(std::clamp(x, -kMaxNomer, kMaxNomer)));
}

Grafik greshka(const QString &text)
{
    Grafik g;
    g.greshka = text;
    return g;
}

} // namespace xsc

namespace xsc {

// The text cells of one sheet within the search bounds, by row and then
// column. A sparse sheet is walked by its cells, a dense one by its grid:
// either way no more positions are looked at than the sheet holds.
QMap<int, QMap<int, QString>> zaglavniTekstove(const XlsxList &l)
{
    const int redove = std::min(l.posleden_red, kZaglavieRedove);
    const int koloni = std::min(l.posledna_kolona, kZaglavieKoloni);
    QMap<int, QMap<int, QString>> out;
    const auto vzemi = [&](int r, int c, const XlsxKletka &k) {
        // The bounds are tested here because the walk over stored cells also meets cells outside
        // the search area.
        if (k.vid == VidKletka::Tekst && r >= 1 && r <= redove && c >= 1 && c <= koloni)
            out[r].insert(c, k.tekst.left(kZaglavieZnaci));
    };
    // With 50 cells spread over 2000 rows and 120 columns, 50 cells are visited and not 240 000
    // positions. The key is split back as kluchKletka built it: 196610 is row 3, column 2. The
    // hash has no order, so the QMap restores that of rows and columns.
    if (l.kletki.size() < qint64(redove) * koloni) {
        for (auto it = l.kletki.cbegin(); it != l.kletki.cend(); ++it)
            vzemi(int(it.key() / 65536), int(it.key() % 65536), it.value());
    } else {
        for (int r = 1; r <= redove; ++r) {
            for (int c = 1; c <= koloni; ++c)
                vzemi(r, c, kletka(l, r, c));
        }
    }
    return out;
}

bool zaglavieVList(Chetene &c, const XlsxList &l)
{
    if (l.posleden_red < 1 || l.posledna_kolona < 1)
        return false;
    const QMap<int, QMap<int, QString>> tekstove = zaglavniTekstove(l);
    // Rows come in ascending order, so the topmost row with all three required columns wins.
    for (auto red = tekstove.cbegin(); red != tekstove.cend(); ++red) {
        QHash<QString, int> m;
        for (auto it = red->cbegin(); it != red->cend(); ++it) {
            const QString key = kluchOtZaglavie(it.value());
            // When two columns of a row give the same key, the leftmost keeps it.
            if (!key.isEmpty() && !m.contains(key))
                m.insert(key, it.key());
        }
        if (m.contains(QStringLiteral("ime")) && m.contains(QStringLiteral("dni"))
            && m.contains(QStringLiteral("vrazki"))) {
            // The state is written only on success, so a sheet without a header leaves nothing
            // behind for the next one tried.
            c.list = &l;
            c.zaglavenRed = red.key();
            c.koloni = m;
            return true;
        }
    }
    return false;
}

// The active sheet first, then the others in workbook order.
bool namiriZaglavie(Chetene &c)
{
    const QList<XlsxList> &listove = c.k.listove;
    // at() needs at least one sheet; chetiXlsxKniga turns away a workbook without sheets before
    // calling this.
    if (zaglavieVList(c, listove.at(c.k.aktiven_list)))
        return true;
    for (int i = 0; i < listove.size(); ++i) {
        if (i != c.k.aktiven_list && zaglavieVList(c, listove.at(i)))
            return true;
    }
    return false;
}

std::optional<QString> kolichestvo(const Chetene &c, const XlsxKletka &k)
{
    if (!c.koloni.contains(QStringLiteral("kvo")))
        return std::nullopt;
    // A number follows the decimals of its cell format: 12.5 under "0.00" gives "12.50", while
    // under "General" pokazKletka gives "12.5".
    if (k.vid == VidKletka::Cialo || k.vid == VidKletka::Realno) {
        const QRegularExpressionMatch m = desetichniRe().match(stil(c.k, k).format);
        if (m.hasMatch())
            return QString::number(k.chislo, 'f', int(m.capturedLength(1)));
    }
    return pokazKletka(k);
}

int vodeshtiIntervali(const XlsxKletka &ime)
{
    // A tab counts as three spaces, so a tab and two spaces before the name give 5. No-break
    // spaces count like ordinary ones.
    const QString t = tekstKletka(ime).replace(QLatin1Char('\t'), QStringLiteral("   "));
    int n = 0;
    while (n < t.size() && (t.at(n) == u' ' || t.at(n) == QChar(0x00A0)))
        ++n;
    return n;
}

ExcelRed obiknovenRed(const Chetene &c, int r, const XlsxKletka &ime)
{
    ExcelRed e;
    e.red = r;
    e.intervali = vodeshtiIntervali(ime);
    const XlsxStil s = stil(c.k, ime);
    e.otstap = s.otstap;
    e.udebelen = s.udebelen;
    // Every column found in the header is copied, not just the name; missing cells are stored as
    // empty ones.
    for (auto it = c.koloni.cbegin(); it != c.koloni.cend(); ++it)
        e.kletki.insert(it.key(), kletka(*c.list, r, it.value()));
    e.kvo = kolichestvo(c, e.kletki.value(QStringLiteral("kvo")));
    return e;
}

XlsxKletka celoKletka(const QString &digits)
{
    bool ok = false;
    const int v = digits.toInt(&ok, 10);
    XlsxKletka k;
    k.vid = VidKletka::Cialo;
    // Digits that do not fit an int give 0 instead of a wrapped value.
    k.chislo = ok ? v : 0;
    return k;
}

ExcelRed razdel(int r, const QString &zaglavie)
{
    // The record is built by hand: beside the title it holds at most a first and a last day taken
    // from the text. Its other fields read as empty, and nomera adds the № later.
    ExcelRed e;
    e.red = r;
    e.udebelen = true;
    e.sekcia = true;
    // "2. Покрив" is level 2, "Покрив" is level 1. The title has already been through sgasti, so
    // no leading space can hide the number.
    e.nivoN = zaglavie.contains(nomerRazdelRe()) ? 2 : 1;
    XlsxKletka ime;
    ime.vid = VidKletka::Tekst;
    ime.tekst = zaglavie;
    e.kletki.insert(QStringLiteral("ime"), ime);
    const QRegularExpressionMatch m = dniRe().match(zaglavie);
    if (m.hasMatch()) {
        e.kletki.insert(QStringLiteral("den_nachalo"), celoKletka(m.captured(1)));
        e.kletki.insert(QStringLiteral("den_krai"), celoKletka(m.captured(2)));
    }
    return e;
}

} // namespace xsc

namespace xsc {

// Propusnat is kept apart from Nishto because a skipped total row still shows that the table goes
// on, and so restarts the count of blank rows.
enum class Ishod { Zapis, Propusnat, Nishto };

// Step 4 for one sheet row: an ordinary row, a total row to skip, a section
// title written in the № column, or nothing.
Ishod chetiRed(Chetene &c, int r)
{
    const XlsxKletka ime = kletka(*c.list, r, c.koloni.value(QStringLiteral("ime")));
    // A name decides first: a row with a name is an ordinary record whatever its № cell holds. The
    // № column is looked at only for rows without one.
    if (ime.vid != VidKletka::Prazna && !tekstKletka(ime).trimmed().isEmpty()) {
        c.zapisi.append(obiknovenRed(c, r, ime));
        return Ishod::Zapis;
    }
    const auto id = c.koloni.constFind(QStringLiteral("id"));
    if (id == c.koloni.constEnd())
        return Ishod::Nishto;
    const XlsxKletka n = kletka(*c.list, r, *id);
    // Only text that is more than a bare number can be a title. A row with a № but no name counts
    // as blank.
    if (n.vid != VidKletka::Tekst || n.tekst.trimmed().isEmpty() || n.tekst.contains(samoChisloRe()))
        return Ishod::Nishto;
    const QString zaglavie = sgasti(n.tekst);
    if (zaglavie.contains(obshtoRe()))
        return Ishod::Propusnat;
    c.zapisi.append(razdel(r, zaglavie));
    return Ishod::Zapis;
}

bool chetiDanni(Chetene &c)
{
    int praznini = 0;
    for (int r = c.zaglavenRed + 1; r <= c.list->posleden_red; ++r) {
        if (chetiRed(c, r) != Ishod::Nishto) {
            praznini = 0;
            continue;
        }
        // Tested before counting, so 200 blank rows in a row are passed over and the 201st ends
        // the table. Notes far below the table are thus not read as activities.
        if (praznini >= kMaxPraznini)
            break;
        ++praznini;
    }
    return !c.zapisi.isEmpty();
}

// Halves to even: 5 spaces at a unit of 2 are level 2.
int nivoOtIntervali(int intervali, int edinica)
{
    const int q = intervali / edinica;
    const int ost = intervali % edinica;
    // Compares twice the remainder with the unit to stay in integers. At a unit of 2, 3 spaces are
    // a tie above the odd level 1 and go up to 2; 7 spaces at a unit of 3 stay at level 2.
    if (2 * ost > edinica || (2 * ost == edinica && q % 2 == 1))
        return q + 1;
    return q;
}

int edinicaIntervali(const QList<ExcelRed> &zapisi)
{
    QSet<int> broi;
    for (const ExcelRed &e : zapisi) {
        if (e.intervali > 0)
            broi.insert(e.intervali);
    }
    if (broi.isEmpty())
        return 0;
    // Counts such as 6 and 12 give a unit of 3, hence levels 2 and 4, though the smallest count is
    // 6. Otherwise the smallest is the unit: 2, 4 and 5 give 2. Zero tells niva that no name is
    // indented.
    if (std::all_of(broi.cbegin(), broi.cend(), [](int n) { return n % 3 == 0; }))
        return 3;
    return *std::min_element(broi.cbegin(), broi.cend());
}

void nivaPoRazdeli(QList<ExcelRed> &zapisi)
{
    int nad = 0; // the №-level of the nearest section title above, 0 before the first
    for (ExcelRed &e : zapisi) {
        if (e.sekcia) {
            e.nivo = e.nivoN;
            nad = e.nivoN;
        } else {
            // Ordinary rows lie one level under the nearest title: 1 before the first title, 3
            // under a title of level 2. Their own indents are not used.
            e.nivo = nad + 1;
        }
    }
}

void nivaPoUdebelen(Chetene &c)
{
    c.preduprezhdeniya.append(QStringLiteral("В Excel няма отстъп/ниво – йерархията е възстановена по удебеления "
                                             "шрифт (удебелените редове се приемат за раздели)."));
    bool sled = false;
    for (ExcelRed &e : c.zapisi) {
        // Plain rows above the first bold one have no section to belong to and stay at level 1;
        // after it they are level 2.
        e.nivo = e.udebelen || !sled ? 1 : 2;
        sled = sled || e.udebelen;
    }
}

// Step 6: one rule decides the level of every record.
void niva(Chetene &c)
{
    QList<ExcelRed> &z = c.zapisi;
    const int edinica = edinicaIntervali(z);
    // The sources are tried from section titles down to bold fonts, and the first one present
    // serves the whole table. A single indented name is therefore enough to make spaces decide
    // every level, even where a level column exists.
    if (c.sekcii) {
        nivaPoRazdeli(z);
    } else if (edinica != 0) {
        for (ExcelRed &e : z)
            e.nivo = nivoOtIntervali(e.intervali, edinica);
    } else if (std::any_of(z.cbegin(), z.cend(), [](const ExcelRed &e) { return e.otstap != 0; })) {
        for (ExcelRed &e : z)
            e.nivo = e.otstap;
    } else if (c.koloni.contains(QStringLiteral("nivo"))) {
        for (ExcelRed &e : z) {
            const std::optional<double> n = chisloKletka(e.kletki.value(QStringLiteral("nivo")));
            // A record without a readable level gets 0.
            e.nivo = n ? roundedDays(*n) : 0;
        }
    } else {
        nivaPoUdebelen(c);
    }
}

// Step 7: № mode, decided before section titles get numbers above the
// sheet's own.
bool nomera(Chetene &c)
{
    if (!c.koloni.contains(QStringLiteral("id")))
        return false;
    bool rezhim = false;
    int naiGolqm = 0;
    for (const ExcelRed &e : c.zapisi) {
        const std::optional<double> n = chisloKletka(e.kletki.value(QStringLiteral("id")));
        // One readable № is enough for № mode. A column without any leaves the order to poVrazki.
        // Titles have no № cell yet and do not count.
        rezhim = rezhim || n.has_value();
        naiGolqm = std::max(naiGolqm, n ? celoNomer(*n) : 0);
    }
    if (c.sekcii) {
        int k = 0;
        for (ExcelRed &e : c.zapisi) {
            if (!e.sekcia)
                continue;
            XlsxKletka id;
            id.vid = VidKletka::Cialo;
            // With a highest № of 57 the titles get 1058, 1059 and so on, clear of the sheet's own
            // numbers. kMaxNomer keeps the sum within an int.
            id.chislo = naiGolqm + 1000 + ++k;
            e.kletki.insert(QStringLiteral("id"), id);
        }
    }
    return rezhim;
}

} // namespace xsc

namespace xsc {

QString tekstVrazki(const XlsxKletka &k)
{
    if (k.vid == VidKletka::Prazna)
        return {};
    // A link to row 12 stored as a real would read "12.0" through tekstKletka; here it becomes
    // "12".
    if (k.vid == VidKletka::Realno && std::fabs(k.chislo - std::round(k.chislo)) <= 1e-12)
        return QString::number(celo64(std::round(k.chislo)));
    return tekstKletka(k);
}

std::optional<int> dni(const XlsxKletka &k)
{
    const std::optional<double> n = chisloKletka(k);
    return n ? std::optional<int>(roundedDays(*n)) : std::nullopt;
}

std::optional<double> hora(const XlsxKletka &k)
{
    const std::optional<double> n = chisloKletka(k);
    if (!n)
        return std::nullopt;
    const double whole = std::round(*n);
    // Values within 1e-9 of a whole number become whole, others keep three decimals: 7.12345 gives
    // 7.123.
    return std::fabs(*n - whole) <= 1e-9 ? whole : std::round(*n * 1000) / 1000;
}

QDateTime data(const XlsxKletka &k)
{
    return k.vid == VidKletka::DataChas ? k.data_chas : QDateTime();
}

// A cell counts as filled when it holds a text, a number other than 0 or a
// date-time.
bool popalnena(const XlsxKletka &k)
{
    switch (k.vid) {
    case VidKletka::Tekst:
        return !k.tekst.isEmpty();
    case VidKletka::Cialo:
    case VidKletka::Realno:
    case VidKletka::Logichesko:
        return k.chislo != 0;
    case VidKletka::DataChas:
        return true;
    case VidKletka::Prazna:
        break;
    }
    return false;
}

// Needs the levels from niva and the title numbers from nomera already in the record. The № and
// the dates go to `strana`, since whether the № is used depends on the mode chosen for the whole
// table.
SurovRed surovRed(Chetene &c, const ExcelRed &e, bool resursi, Strana *strana)
{
    const auto k = [&e](const char *key) { return e.kletki.value(QString::fromLatin1(key)); };
    SurovRed s;
    s.nivo = e.nivo;
    s.ime = popalnena(k("ime")) ? tekstKletka(k("ime")).trimmed() : QString();
    s.osn = pokazKletka(k("osn"));
    s.mka = pokazKletka(k("mka"));
    s.kvo = e.kvo.value_or(QString());
    s.dni = dni(k("dni"));
    s.den_nachalo = dni(k("den_nachalo"));
    s.den_krai = dni(k("den_krai"));
    s.vrazki = parseVrazki(tekstVrazki(k("vrazki")), QStringLiteral(" (Excel ред %1)").arg(e.red),
                           &c.preduprezhdeniya);
    // The check keeps the "None" that tekstKletka gives for an empty cell out of the text. This
    // field holds the links as written; s.vrazki above holds them parsed.
    if (k("vrazki").vid != VidKletka::Prazna)
        s.vrazki_text = sgasti(tekstKletka(k("vrazki")));
    s.hora = hora(k("hora"));
    s.specialnost = pokazKletka(k("specialnost"));
    s.mehanizacia_text = pokazKletka(k("mehanizacia_text"));
    s.materiali = pokazKletka(k("materiali"));
    s.eksperti = pokazKletka(k("eksperti"));
    s.rabotnici_text = pokazKletka(k("rabotnici_text"));
    s.mehanizacia_resursi = resursi;
    s.bez_nomer = e.sekcia;
    // A row of 0 days starts on its last day whatever its start cell says: start 5 and end 6
    // become 6 and 6.
    if (s.dni && *s.dni == 0 && s.den_krai)
        s.den_nachalo = s.den_krai;
    const std::optional<double> n = chisloKletka(k("id"));
    strana->nomer = n ? std::optional<int>(celoNomer(*n)) : std::nullopt;
    strana->nachalo = data(k("data_nachalo"));
    strana->krai = data(k("data_krai"));
    return s;
}

bool mehanizaciaResursi(const Chetene &c)
{
    const auto m = c.koloni.constFind(QStringLiteral("mehanizacia_text"));
    if (m == c.koloni.constEnd())
        return false;
    // The wording of the header cell decides this once for the table, so every raw row carries the
    // same flag.
    return normT(tekstKletka(kletka(*c.list, c.zaglavenRed, *m))).contains(QStringLiteral("ресурси оборудване"));
}

// Step 10: a section title keeps its days only when no rows lie under it.
void dniNaRazdeli(QList<SurovRed> &rows)
{
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        // A deeper next row means the title has rows under it. This relies on sheet order, so it
        // must run before the rows are reordered. The last row has nothing below it and keeps its
        // days.
        if (rows.at(i).bez_nomer && rows.at(i + 1).nivo > rows.at(i).nivo) {
            rows[i].den_nachalo.reset();
            rows[i].den_krai.reset();
        }
    }
}

} // namespace xsc

namespace xsc {

// Step 11 in № mode: rows without a № are dropped, the rest numbered by it.
void poNomera(Chetene &c, QList<SurovRed> &rows, QList<Strana> &strani)
{
    // Each row is paired with its dates so that dropping and sorting cannot separate them.
    QList<std::pair<SurovRed, Strana>> kept;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!strani.at(i).nomer)
            continue;
        rows[i].id = *strani.at(i).nomer;
        kept.append({rows.at(i), strani.at(i)});
    }
    if (kept.size() < rows.size())
        c.preduprezhdeniya.append(QStringLiteral("%1 без № в Excel – пропуснати.")
                                      .arg(bgnum::counted(rows.size() - kept.size(), QStringLiteral("ред"), QStringLiteral("реда"))));
    // With section titles the sheet order stays: their numbers lie above all others, so sorting
    // would move the titles to the end, away from their rows.
    if (!c.sekcii) {
        std::stable_sort(kept.begin(), kept.end(),
                         [](const auto &a, const auto &b) { return a.first.id < b.first.id; });
    }
    rows.clear();
    strani.clear();
    for (const auto &[row, strana] : kept) {
        rows.append(row);
        strani.append(strana);
    }
    if (rows.isEmpty())
        return;
    // Levels are shifted so that the smallest becomes 1, leaving 0 for a root: 2 and 3 become 1
    // and 2. If the first row is № 0 it is that root, and the smallest becomes 0.
    const int m = std::min_element(rows.cbegin(), rows.cend(), [](const SurovRed &a, const SurovRed &b) {
                      return a.nivo < b.nivo;
                  })->nivo;
    const bool nulevKoren = rows.first().id == 0;
    for (SurovRed &r : rows)
        r.nivo = r.nivo - m + (!nulevKoren && r.id != 0 ? 1 : 0);
    // When the root shares its level with other rows, the shift puts them all at 0. The root stays
    // there and the others are raised to 1.
    if (nulevKoren) {
        rows.first().nivo = 0;
        for (qsizetype i = 1; i < rows.size(); ++i)
            rows[i].nivo = std::max(rows.at(i).nivo, 1);
    }
}

// Step 11 without a № column: the order restoration decides; the dates follow
// each row by its sheet position, carried in `uid`.
void poVrazki(Chetene &c, QList<SurovRed> &rows, QList<Strana> &strani)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].uid = i;
    rows = vazstanoviRed(rows, &c.preduprezhdeniya);
    QList<Strana> novi;
    novi.reserve(rows.size());
    for (SurovRed &r : rows) {
        // A row that comes back without a valid position gets no dates. The borrowed `uid` is then
        // cleared so that the sheet position does not reach finalising.
        const qint64 p = r.uid.value_or(-1);
        novi.append(p >= 0 && p < strani.size() ? strani.at(p) : Strana{});
        r.uid.reset();
    }
    strani = novi;
}

// Step 12: day numbers from the dates, counted from the earliest start.
QDateTime dniOtDati(QList<SurovRed> &rows, const QList<Strana> &strani)
{
    QDateTime baza;
    for (const Strana &s : strani) {
        // Only rows still in the table count, because dropped rows have already left `strani`.
        if (s.nachalo.isValid() && (!baza.isValid() || s.nachalo < baza))
            baza = s.nachalo;
    }
    if (!baza.isValid())
        return baza;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SurovRed &r = rows[i];
        const Strana &s = strani.at(i);
        // Day numbers read from the sheet win; dates fill only the gaps. The earliest start date
        // is day 1, so with a base of 1 March a start on 4 March is day 4.
        if (!r.den_nachalo && s.nachalo.isValid())
            r.den_nachalo = heldDays(baza.date().daysTo(s.nachalo.date()) + 1);
        if (!r.den_krai && s.krai.isValid()) {
            const qint64 d = baza.date().daysTo(s.krai.date());
            // An end at or before 08:00 closes the previous day. With a base of 1 March, 10 March
            // 00:00 gives day 9 and 10 March 17:00 gives day 10. An end on the base date itself is
            // day 1 at any hour.
            r.den_krai = heldDays(s.krai.time() > QTime(8, 0) || d <= 0 ? d + 1 : d);
        }
    }
    return baza;
}

Meta meta(const Chetene &c, const QString &path, const QDateTime &baza)
{
    Meta m;
    m.iztochnik = QFileInfo(path).absoluteFilePath();
    m.nachalna_data = baza.isValid() ? baza.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    const XlsxKletka h = kletka(*c.list, c.zaglavenRed, c.koloni.value(QStringLiteral("vrazki")));
    // Hyphenation goes first, while the line breaks are still there: "Предшест-", a line break and
    // "веници" become one word. sgasti would turn the break into a space.
    m.kolona_vrazki = h.vid == VidKletka::Prazna ? QString() : sgasti(tekstKletka(h).remove(tireRe()));
    return m;
}

} // namespace xsc

Grafik chetiXlsx(const QString &path)
{
    // Compared in lower case, so ".XLS" is refused too; ".xlsx" does not end in ".xls" and passes.
    if (path.toLower().endsWith(QStringLiteral(".xls")))
        return xsc::greshka(QStringLiteral("Форматът .xls не се поддържа – запишете файла като .xlsx."));
    return chetiXlsxKniga(chetiKniga(path), path);
}

Grafik chetiXlsxKniga(const XlsxKniga &kniga, const QString &path)
{
    using namespace xsc;
    if (!kniga.greshka.isEmpty() || kniga.listove.isEmpty()) {
        return greshka(
            QStringLiteral("Excel файлът „%1“ не може да бъде отворен: %2").arg(path, kniga.greshka));
    }
    Chetene c(kniga);
    if (!namiriZaglavie(c)) {
        return greshka(QStringLiteral("Не е намерен заглавен ред с колони „Описание“, „Дни“ (или „Продължителност“) "
                                      "и „Връзки“ (или „Предшественици“/„Технологична връзка“)."));
    }
    if (!chetiDanni(c))
        return greshka(QStringLiteral("Под заглавния ред няма данни."));
    // Set before niva and nomera, which both branch on it.
    c.sekcii = std::any_of(c.zapisi.cbegin(), c.zapisi.cend(), [](const ExcelRed &e) { return e.sekcia; });
    niva(c);
    const bool rezhimNomer = nomera(c);
    const bool resursi = mehanizaciaResursi(c);
    QList<SurovRed> rows;
    // Sized in advance, so each record fills the entry at its own index. Rows and `strani` must
    // stay in step until dniOtDati has run.
    QList<Strana> strani(c.zapisi.size());
    for (qsizetype i = 0; i < c.zapisi.size(); ++i)
        rows.append(surovRed(c, c.zapisi.at(i), resursi, &strani[i]));
    dniNaRazdeli(rows);
    if (rezhimNomer)
        poNomera(c, rows, strani);
    else
        poVrazki(c, rows, strani);
    const QDateTime baza = dniOtDati(rows, strani);
    Grafik g = finalizirai(rows, meta(c, path, baza), &c.preduprezhdeniya);
    // Copied last, because finalizirai is also given the list and may add to it.
    g.preduprezhdeniya = c.preduprezhdeniya;
    return g;
}

} // namespace tp::g5
