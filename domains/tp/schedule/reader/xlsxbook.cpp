/*
 * Reads an .xlsx package into an XlsxKniga with its styles, sheets and cells. Both public
 * functions only open the zip and pass it to chetiPaket, which loads the shared strings, styles,
 * relationships and workbook part before any sheet, because cells refer to strings and styles by
 * index and sheets are located through relationships. The XML parts are streamed, with flags
 * recording which elements are open, and a parse error ends the loop with what was gathered so
 * far. Limits on position, cell count and sheet bytes bound what is stored.
 */
#include "domains/tp/schedule/reader/xlsxbook.h"

#include "formats/zipreader.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace xkn {

// Serials beyond 31 December 9999 are no dates; such a cell stays a number.
constexpr double kMaxSerial = 2958465;

// An integer attribute; 0 when missing or not a whole 32-bit number.
int celoAtribut(const QXmlStreamAttributes &a, const char *name)
{
    // Base 10 is given explicitly, so prefixed forms such as "0x10" are not read as numbers.
    bool ok = false;
    const int v = a.value(QLatin1String(name)).toInt(&ok, 10);
    return ok ? v : 0;
}

QString tekstAtribut(const QXmlStreamAttributes &a, const char *name)
{
    return a.value(QLatin1String(name)).toString();
}

// The built-in number formats of SpreadsheetML, by id.
const QHash<int, QString> &vgradeniFormati()
{
    struct Row
    {
        int id;
        const char *code;
    };
    static constexpr Row rows[] = {
        {0, "General"},
        {1, "0"},
        {2, "0.00"},
        {3, "#,##0"},
        {4, "#,##0.00"},
        {9, "0%"},
        {10, "0.00%"},
        {11, "0.00E+00"},
        {12, "# ?/?"},
        {13, "# ?\?/??"},
        {14, "mm-dd-yy"},
        {15, "d-mmm-yy"},
        {16, "d-mmm"},
        {17, "mmm-yy"},
        {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"},
        {20, "h:mm"},
        {21, "h:mm:ss"},
        {22, "m/d/yy h:mm"},
        {37, "#,##0 ;(#,##0)"},
        {38, "#,##0 ;[Red](#,##0)"},
        {39, "#,##0.00;(#,##0.00)"},
        {40, "#,##0.00;[Red](#,##0.00)"},
        {45, "mm:ss"},
        {46, "[h]:mm:ss"},
        {47, "mmss.0"},
        {48, "##0.0E+0"},
        {49, "@"},
    };
    // Built once on first use and constant afterwards, so the returned reference stays valid and
    // can be shared between threads.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> h;
        for (const Row &r : rows)
            h.insert(r.id, QString::fromLatin1(r.code));
        return h;
    }();
    return table;
}

// Quoted texts, bracketed parts, escaped characters, spacing and fill: the
// parts of a format code that never make it a date.
const QRegularExpression &neDatoviChastiRe()
{
    static const QRegularExpression re(QStringLiteral(R"("[^"]*"|\[[^\]]*\]|\\.|_.|\*.)"));
    return re;
}

const QRegularExpression &datoviBukviRe()
{
    static const QRegularExpression re(QStringLiteral("[dmyhs]"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool eDatovFormat(const QString &code)
{
    if (code.isEmpty() || code == u"General" || code == u"@")
        return false;
    // Literal parts go first because they may contain date letters: 0 "days" is left as a plain
    // number format and [Red]0.00 loses its d. A format like [h]:mm:ss still counts as a date,
    // since :mm:ss remains.
    const QString bez = QString(code).remove(neDatoviChastiRe());
    // Only the section before the first semicolon decides; the later ones format other cases, such
    // as negative numbers.
    return bez.section(QLatin1Char(';'), 0, 0).contains(datoviBukviRe());
}

// The date-time of a serial number: the date part from the base, the time of
// day set as such (a day with a clock change keeps its wall-clock time).
std::optional<QDateTime> dataOtSerial(double serial, bool d1904)
{
    // This has to come before the conversions to integers below, which are undefined for NaN or
    // for values out of range. The absolute value bounds negative serials as well.
    if (!std::isfinite(serial) || std::fabs(serial) > kMaxSerial)
        return std::nullopt;
    // Rounding down keeps the time of day non-negative: -0.25 gives day -1 and a fraction of 0.75,
    // which is 18:00 on the day before the base date.
    const double dni = std::floor(serial);
    qint64 ms = qint64(std::round((serial - dni) * 86400000.0));
    // The 1900 date system counts a 29 February 1900 that never existed. Starting from 30 December
    // 1899 makes up for it from serial 61, 1 March 1900, onwards; 45000.75 becomes 15 March 2023,
    // 18:00.
    QDate den = (d1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).addDays(qint64(dni));
    // Rounding can reach a full day: a fraction of 0.999999999 gives 86400000 ms, which is not a
    // valid time of day, so it becomes midnight of the next date.
    if (ms >= 86400000) {
        den = den.addDays(1);
        ms -= 86400000;
    }
    return QDateTime(den, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Collects the shared strings in file order. A string may be split into several formatted runs, so
// the text of all its t elements is joined, while phonetic hints inside rPh are left out.
QStringList spodeleniNizove(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader x(xml);
    QString tekushst;
    bool vSi = false;
    int rPh = 0;
    bool sabira = false;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView n = x.name();
            if (n == u"si") {
                tekushst.clear();
                vSi = true;
            } else if (n == u"rPh") {
                ++rPh;
            } else if (n == u"t" && vSi && rPh == 0) {
                sabira = true;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            const QStringView n = x.name();
            if (n == u"rPh") {
                --rPh;
            } else if (n == u"t") {
                sabira = false;
            } else if (n == u"si") {
                // Empty strings are appended too, because cells address this list by position and
                // a skipped entry would shift all later ones.
                out.append(tekushst);
                vSi = false;
            }
        } else if (t == QXmlStreamReader::Characters && sabira) {
            tekushst.append(x.text());
        }
    }
    return out;
}

} // namespace xkn

namespace xkn {

// A cell format as written in the part, still holding ids. They are resolved in stilove after the
// whole part is read, so the order of the sections does not matter.
struct StilVpis
{
    int numFmtId = 0;
    int fontId = 0;
    int otstap = 0;
};

// The flags limit matching to the right container: font and xf elements also occur in other parts
// of a style sheet, such as dxfs and cellStyleXfs, and counting those would shift the indexes
// cells and formats rely on.
struct StiloveChetene
{
    QHash<int, QString> formati;
    QList<bool> shriftove; // bold flag of each font of "fonts"
    QList<StilVpis> vpisi;
    bool vFonts = false;
    bool vShrift = false;
    bool vCellXfs = false;
    bool vXf = false;
};

void nachaloStil(StiloveChetene &s, const QXmlStreamReader &x)
{
    const QStringView n = x.name();
    const QXmlStreamAttributes a = x.attributes();
    if (n == u"numFmt") {
        s.formati.insert(celoAtribut(a, "numFmtId"), tekstAtribut(a, "formatCode"));
    } else if (n == u"fonts") {
        s.vFonts = true;
    } else if (n == u"font" && s.vFonts) {
        s.shriftove.append(false);
        s.vShrift = true;
    } else if (n == u"b" && s.vShrift) {
        const QStringView val = a.value(QLatin1String("val"));
        // A b element without a val attribute means bold; only an explicit "0" or "false" turns it
        // off.
        s.shriftove.last() = !(val == u"0" || val == u"false");
    } else if (n == u"cellXfs") {
        s.vCellXfs = true;
    } else if (n == u"xf" && s.vCellXfs) {
        // The position in this list is the style index that a cell's s attribute refers to.
        s.vpisi.append(StilVpis{celoAtribut(a, "numFmtId"), celoAtribut(a, "fontId"), 0});
        s.vXf = true;
    } else if (n == u"alignment" && s.vXf) {
        s.vpisi.last().otstap = celoAtribut(a, "indent");
    }
}

void kraiStil(StiloveChetene &s, QStringView n)
{
    // Closing a container also clears the flag of the element inside it, so a later b or alignment
    // cannot reach the last entry.
    if (n == u"fonts")
        s.vFonts = s.vShrift = false;
    else if (n == u"font")
        s.vShrift = false;
    else if (n == u"cellXfs")
        s.vCellXfs = s.vXf = false;
    else if (n == u"xf")
        s.vXf = false;
}

QList<XlsxStil> stilove(const QByteArray &xml)
{
    StiloveChetene s;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::StartElement)
            nachaloStil(s, x);
        else if (t == QXmlStreamReader::EndElement)
            kraiStil(s, x.name());
    }
    QList<XlsxStil> out;
    out.reserve(s.vpisi.size());
    for (const StilVpis &v : s.vpisi) {
        XlsxStil st;
        // A format defined in the workbook takes precedence over the built-in one with the same
        // id.
        st.format = s.formati.value(v.numFmtId, vgradeniFormati().value(v.numFmtId, QStringLiteral("General")));
        st.udebelen = v.fontId >= 0 && v.fontId < s.shriftove.size() && s.shriftove.at(v.fontId);
        st.otstap = v.otstap;
        out.append(st);
    }
    return out;
}

QHash<QString, QString> vrazkiNaKniga(const QByteArray &xml)
{
    QHash<QString, QString> out;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship") {
            const QXmlStreamAttributes a = x.attributes();
            out.insert(tekstAtribut(a, "Id"), tekstAtribut(a, "Target"));
        }
    }
    return out;
}

struct ListVpis
{
    QString ime;
    QString chast; // the sheet's part path in the package
};

struct KnigaVpis
{
    int aktiven = 0;
    bool d1904 = false;
    QList<ListVpis> listove;
};

// Compares the local name, so the attribute is found whatever prefix the file binds to the
// relationships namespace; sheetId is a different name and does not match.
QString idNaVrazka(const QXmlStreamAttributes &a)
{
    QString id;
    for (const QXmlStreamAttribute &at : a) {
        if (at.name() == u"id")
            id = at.value().toString();
    }
    return id;
}

KnigaVpis kniga(const QByteArray &xml, const QHash<QString, QString> &vrazki)
{
    KnigaVpis k;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView n = x.name();
        const QXmlStreamAttributes a = x.attributes();
        if (n == u"workbookView") {
            k.aktiven = celoAtribut(a, "activeTab");
        } else if (n == u"workbookPr") {
            const QStringView d = a.value(QLatin1String("date1904"));
            k.d1904 = d == u"1" || d == u"true";
        } else if (n == u"sheet") {
            const QString cel = vrazki.value(idNaVrazka(a));
            // A target with a leading slash is relative to the package root, others to the xl
            // folder: "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both give
            // "xl/worksheets/sheet1.xml".
            const QString chast = cel.startsWith(QLatin1Char('/')) ? cel.mid(1) : QStringLiteral("xl/") + cel;
            k.listove.append(ListVpis{tekstAtribut(a, "name"), chast});
        }
    }
    return k;
}

} // namespace xkn

namespace xkn {

// What every sheet of one workbook shares while it is read.
struct Obshto
{
    // These refer to lists owned by chetiPaket, so an Obshto must not outlive that call.
    const QStringList &nizove;
    const QList<XlsxStil> &stilove;
    bool d1904 = false;
    qsizetype kletki = 0; // cells stored so far over the workbook
};

// Parsing state of one sheet, with the cell fields reused from cell to cell. The row is 64-bit and
// may lie outside the bounds; `mesto` tells whether the current cell can be stored.
struct ListChetene
{
    qint64 red = 0;         // current row
    int kolona = 0;         // last column
    bool vKletka = false;
    bool vV = false;
    bool vIs = false;
    bool sabira = false;
    bool mesto = false;     // the cell's position lies inside the sheet bounds
    int kRed = 0;
    int kKolona = 0;
    QString tip;
    int stil = 0;
    QString stoinost;
    QString vgraden;
};

// Column and row of a reference: one to three letters A–Z (either case),
// then the row; none outside the sheet bounds.
std::optional<std::pair<int, int>> referencia(QStringView ref)
{
    int kolona = 0;
    qsizetype i = 0;
    // Up to four letters are consumed so that a four-letter prefix leaves i at 4 and is rejected
    // below, rather than its last letter being taken for the row.
    for (; i < ref.size() && i < 4; ++i) {
        const QChar ch = ref.at(i).toUpper();
        if (ch < u'A' || ch > u'Z')
            break;
        // Letters are base 26 digits from 1 to 26: "AB12" gives 1 * 26 + 2 = 28 and row 12.
        kolona = kolona * 26 + (ch.unicode() - 64);
    }
    if (i == 0 || i > 3 || kolona > kMaxKolona)
        return std::nullopt;
    bool ok = false;
    const int red = ref.mid(i).toInt(&ok, 10);
    if (!ok || red < 1 || red > kMaxRed)
        return std::nullopt;
    return std::pair<int, int>{kolona, red};
}

void nachaloKletka(ListChetene &l, const QXmlStreamAttributes &a)
{
    const QStringView ref = a.value(QLatin1String("r"));
    if (!ref.isEmpty()) {
        const std::optional<std::pair<int, int>> m = referencia(ref);
        l.mesto = m.has_value();
        l.kKolona = m ? m->first : 0;
        l.kRed = m ? m->second : 0;
    } else {
        // A cell without a reference takes the column after the last placed one in the current
        // row: after C5 it becomes D5.
        l.mesto = l.kolona < kMaxKolona && l.red >= 1 && l.red <= kMaxRed;
        l.kKolona = l.kolona + 1;
        l.kRed = int(std::clamp<qint64>(l.red, 0, kMaxRed));
    }
    // A cell with an unusable reference does not move the column, so a following cell without a
    // reference still continues from the last valid one.
    if (l.mesto)
        l.kolona = l.kKolona;
    l.tip = tekstAtribut(a, "t");
    l.stil = celoAtribut(a, "s");
    l.stoinost.clear();
    l.vgraden.clear();
    l.vKletka = true;
}

void datovTest(const Obshto &o, XlsxKletka &k)
{
    // Needs k.stil and k.chislo to be set already. Without a known date style the cell stays a
    // number, and a date cell keeps its serial in chislo.
    if (k.stil < 0 || k.stil >= o.stilove.size() || !eDatovFormat(o.stilove.at(k.stil).format))
        return;
    if (const std::optional<QDateTime> dt = dataOtSerial(k.chislo, o.d1904)) {
        k.vid = VidKletka::DataChas;
        k.data_chas = *dt;
    }
}

XlsxKletka stoinostNaKletka(const Obshto &o, const ListChetene &l)
{
    XlsxKletka k;
    k.stil = l.stil;
    if (l.tip == u"s") {
        bool ok = false;
        const int i = l.stoinost.toInt(&ok, 10);
        k.vid = VidKletka::Tekst;
        const int index = ok ? i : 0;
        // An index beyond the shared strings gives a text cell with empty text.
        k.tekst = index >= 0 && index < o.nizove.size() ? o.nizove.at(index) : QString();
    } else if (l.tip == u"inlineStr") {
        k.vid = VidKletka::Tekst;
        k.tekst = l.vgraden;
    } else if (l.tip == u"str" || l.tip == u"e") {
        // Formula texts and error codes such as #N/A are both kept as text; without a value the
        // cell carries only its style.
        if (!l.stoinost.isEmpty()) {
            k.vid = VidKletka::Tekst;
            k.tekst = l.stoinost;
        }
    } else if (l.tip == u"b") {
        if (!l.stoinost.isEmpty()) {
            k.vid = VidKletka::Logichesko;
            k.chislo = l.stoinost.trimmed() == u"1" ? 1 : 0;
        }
    } else if (!l.stoinost.isEmpty()) {
        // The kind follows the spelling, not the value: "5" is Cialo, while "5.0" and "5E0" are
        // Realno.
        const bool realno = l.stoinost.contains(QLatin1Char('.')) || l.stoinost.contains(QLatin1Char('E'))
                            || l.stoinost.contains(QLatin1Char('e'));
        k.vid = realno ? VidKletka::Realno : VidKletka::Cialo;
        bool ok = false;
        const double v = l.stoinost.toDouble(&ok);
        k.chislo = ok && std::isfinite(v) ? v : 0.0;
        datovTest(o, k);
    }
    return k;
}

void kraiKletka(Obshto &o, ListChetene &l, XlsxList &list)
{
    // The flags are cleared before the early returns, so a cell that is dropped leaves nothing
    // open for the next one.
    l.vKletka = l.vV = l.vIs = l.sabira = false;
    if (!l.mesto)
        return;
    const qint64 kluch = kluchKletka(l.kRed, l.kKolona);
    // A repeated position replaces the stored cell without being counted again, so it is accepted
    // even at the workbook-wide limit, where new positions are dropped.
    const bool nova = !list.kletki.contains(kluch);
    if (nova && o.kletki >= kMaxKletki)
        return;
    list.kletki.insert(kluch, stoinostNaKletka(o, l));
    o.kletki += nova ? 1 : 0;
    list.posleden_red = std::max(list.posleden_red, l.kRed);
    list.posledna_kolona = std::max(list.posledna_kolona, l.kKolona);
}

void nachaloList(ListChetene &l, const QXmlStreamReader &x)
{
    const QStringView n = x.name();
    if (n == u"row") {
        const QStringView r = x.attributes().value(QLatin1String("r"));
        if (!r.isEmpty()) {
            bool ok = false;
            const int v = r.toInt(&ok, 10);
            // An unreadable row number becomes 0, which is outside the bounds, so only cells
            // carrying their own reference are stored from that row.
            l.red = ok ? v : 0;
        } else {
            // A row without a number follows the previous one. The cap at one past the last row
            // stops the counter from growing while still marking the row as out of bounds.
            l.red = std::min<qint64>(l.red + 1, qint64(kMaxRed) + 1);
        }
        l.kolona = 0;
    } else if (n == u"c") {
        nachaloKletka(l, x.attributes());
    } else if (n == u"v" && l.vKletka) {
        l.vV = true;
    } else if (n == u"is" && l.vKletka) {
        l.vIs = true;
    } else if (n == u"t" && l.vIs) {
        l.sabira = true;
    }
}

void chetiList(Obshto &o, const QByteArray &xml, XlsxList &list)
{
    ListChetene l;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            nachaloList(l, x);
        } else if (t == QXmlStreamReader::EndElement) {
            const QStringView n = x.name();
            if (n == u"c" && l.vKletka)
                kraiKletka(o, l, list);
            else if (n == u"v")
                l.vV = false;
            else if (n == u"is")
                l.vIs = l.sabira = false;
            else if (n == u"t")
                l.sabira = false;
        } else if (t == QXmlStreamReader::Characters) {
            // Text may arrive in several pieces, so both branches append. Characters outside v and
            // inline t elements, such as formulas, are ignored.
            if (l.vV)
                l.stoinost.append(x.text());
            else if (l.sabira)
                l.vgraden.append(x.text());
        }
    }
}

XlsxKniga chetiPaket(const ZipReader &zip)
{
    XlsxKniga out;
    // A package whose directory is not Ok is still read as long as some entries were found.
    if (!zip.isOpen() || (zip.directory() != ZipReader::Directory::Ok && zip.entries().isEmpty())) {
        out.greshka = QStringLiteral("не е .xlsx");
        return out;
    }
    const QStringList nizove = spodeleniNizove(zip.read(QStringLiteral("xl/sharedStrings.xml")).data);
    out.stilove = stilove(zip.read(QStringLiteral("xl/styles.xml")).data);
    const KnigaVpis k = kniga(zip.read(QStringLiteral("xl/workbook.xml")).data,
                              vrazkiNaKniga(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")).data));
    Obshto o{nizove, out.stilove, k.d1904, 0};
    qint64 bajta = 0;
    for (const ListVpis &v : k.listove) {
        XlsxList list;
        list.ime = v.ime;
        if (bajta < kMaxBajtaListove) {
            const QByteArray xml = zip.read(v.chast).data;
            // The size is added even when it passes the limit, so from then on no further sheet is
            // read. Such sheets are still listed by name, which keeps the positions that activeTab
            // refers to.
            bajta += xml.size();
            if (bajta <= kMaxBajtaListove)
                chetiList(o, xml, list);
        }
        out.listove.append(list);
    }
    // An active index outside the list falls back to 0, also when there are no sheets, so listove
    // has to be checked before it is used.
    out.aktiven_list = k.aktiven >= 0 && k.aktiven < out.listove.size() ? k.aktiven : 0;
    return out;
}

} // namespace xkn

XlsxKniga chetiKniga(const QString &path)
{
    const ZipReader zip(path);
    return xkn::chetiPaket(zip);
}

XlsxKniga chetiKnigaBajtove(const QByteArray &bytes)
{
    const ZipReader zip(bytes);
    return xkn::chetiPaket(zip);
}

} // namespace tp::g5
