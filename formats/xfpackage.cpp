// xf::fill: the workbook-level changes of a filled template and the package.
#include "formats/xf.h"

#include "core/fileio.h"
#include "formats/ainotice.h"
#include "formats/xmlpart.h"
#include "formats/zipreader.h"
#include "formats/zipwriter.h"

#include <QMap>
#include <QRegularExpression>

#include <cstring>

namespace xf {

namespace {

constexpr auto kDotAll = QRegularExpression::DotMatchesEverythingOption;

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Impossible records a failed attempt, so later sheets of the same fill do not try again.
enum class NoticeFormat { NotMade, Impossible, Made };

// The working state of one fill. The four texts start as the template's parts and are edited in
// memory; buildPackage writes them out after all sheets are done.
struct FillState
{
    QString workbook;
    QString styles;
    QString types;
    QString rels;
    // Finished sheet XML by part name, for template sheets and added ones alike.
    QMap<QString, QByteArray> changed;
    // Sheets added during this fill. sheetPart reads the template package and cannot find them, so
    // fillSheet looks here first.
    QMap<QString, QString> addedByName;
    QStringList addedParts;
    NoticeFormat notice = NoticeFormat::NotMade;
    // Index into cellXfs, valid once notice is Made.
    int noticeFormat = -1;
};

// Counts the matches between two markers. Both must be present in the text; makeNoticeFormat
// checks that before calling.
int countIn(const QString &text, const QString &from, const QString &to, const QRegularExpression &re)
{
    const qsizetype a = text.indexOf(from);
    const qsizetype b = text.indexOf(to, a);
    int n = 0;
    for (auto it = re.globalMatch(QStringView(text).mid(a, b - a)); it.hasNext(); it.next())
        ++n;
    return n;
}

// Rewrites the count attribute inside the first matching opening tag, leaving counts elsewhere in
// the text alone. A tag without the attribute stays as it is.
void setCount(QString &text, const QString &openTag, int count)
{
    static const QRegularExpression countRe(QStringLiteral("\\bcount=\"\\d+\""));
    const qsizetype a = text.indexOf(openTag);
    const qsizetype b = text.indexOf(QLatin1Char('>'), a);
    QString tag = text.mid(a, b - a);
    tag.replace(countRe, QStringLiteral("count=\"%1\"").arg(count));
    text.replace(a, b - a, tag);
}

// The bold red Arial 11 cell format of the notice, made once per fill.
void makeNoticeFormat(FillState &st)
{
    if (st.notice != NoticeFormat::NotMade)
        return;
    const QString &s = st.styles;
    // A self-closing list has no closing tag to insert before, so it also ends as Impossible, with
    // the styles unchanged.
    for (const char *need : { "<fonts", "</fonts>", "<cellXfs", "</cellXfs>" }) {
        if (!s.contains(QLatin1String(need))) {
            st.notice = NoticeFormat::Impossible;
            return;
        }
    }
    // The character after the name keeps the fonts element itself from being counted as a font.
    static const QRegularExpression font(QStringLiteral("<font[\\s>/]"));
    static const QRegularExpression xfRe(QStringLiteral("<xf[\\s>/]"));
    // Indexes count from 0, so the old count is the index of the appended entry: with 3 fonts and
    // 10 formats, the new format is number 10 and refers to font 3. Appending at the end keeps the
    // existing indexes valid.
    const int n = countIn(s, QStringLiteral("<fonts"), QStringLiteral("</fonts>"), font);
    const int m = countIn(s, QStringLiteral("<cellXfs"), QStringLiteral("</cellXfs>"), xfRe);
    st.styles.insert(st.styles.indexOf(QLatin1String("</cellXfs>")),
                     QStringLiteral("<xf numFmtId=\"0\" fontId=\"%1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                                    "applyFont=\"1\"/>").arg(n));
    setCount(st.styles, QStringLiteral("<cellXfs"), m + 1);
    st.styles.insert(st.styles.indexOf(QLatin1String("</fonts>")),
                     QStringLiteral("<font><b/><sz val=\"11\"/><color rgb=\"FFC00000\"/><name val=\"Arial\"/></font>"));
    setCount(st.styles, QStringLiteral("<fonts"), n + 1);
    st.notice = NoticeFormat::Made;
    st.noticeFormat = m;
}

// Tells whether the notice may go into row 1. An edit aimed at that row rules it out, even one
// that clears a cell. Otherwise the row may exist, as long as its cells hold formats but no
// content.
bool rowOneFree(const QString &xml, const QList<Edit> &edits)
{
    for (const Edit &e : edits)
        if (e.row == 1)
            return false;
    static const QRegularExpression row1(QStringLiteral("<row\\b[^>]*\\br=\"1\"[^>]*?(/>|>(.*?)</row>)"), kDotAll);
    // Looks for a value, text or formula element with at least one character inside; an empty one
    // does not count.
    static const QRegularExpression value(QStringLiteral("<(?:v|t|f)\\b[^>]*>[^<]"));
    const auto m = row1.match(xml);
    return !m.hasMatch() || !value.match(m.captured(2)).hasMatch();
}

// Adds the notice to the printed page header. A header the template already has for odd pages is
// kept, so repeating the call on the same sheet adds nothing.
void addHeaderNotice(QString &xml)
{
    const QString header = QStringLiteral("<oddHeader>%1</oddHeader>").arg(xmlEscape(ainotice::excelHeader()));
    static const QRegularExpression hf(QStringLiteral("<headerFooter\\b([^>]*?)(/>|>(.*?)</headerFooter>)"), kDotAll);
    const auto m = hf.match(xml);
    if (m.hasMatch()) {
        // The new header goes before the existing children because oddHeader comes first in the
        // schema's order. The arguments are substituted in one call, so a percent sign in one of
        // them is not taken for a placeholder.
        if (!m.captured(3).contains(QLatin1String("<oddHeader")))
            xml.replace(m.capturedStart(), m.capturedLength(),
                        QStringLiteral("<headerFooter%1>%2%3</headerFooter>").arg(m.captured(1), header, m.captured(3)));
        return;
    }
    // headerFooter follows printOptions, pageMargins and pageSetup in a worksheet, so the search
    // starts with the last of them. A sheet with none of the three gets no header.
    for (const char *tag : { "pageSetup", "pageMargins", "printOptions" }) {
        const QRegularExpression re(QStringLiteral("<%1\\b[^>]*?(/>|>.*?</%1>)").arg(QLatin1String(tag)), kDotAll);
        const auto t = re.match(xml);
        if (t.hasMatch()) {
            xml.insert(t.capturedEnd(), QStringLiteral("<headerFooter>%1</headerFooter>").arg(header));
            return;
        }
    }
}

// The first "rIdZmo%1" that the relationships do not hold yet, so that a
// workbook extended by an earlier fill gets no second relationship of one id.
QString freeRelationshipId(const QString &rels, int from)
{
    for (int k = from;; ++k) {
        const QString id = QStringLiteral("rIdZmo%1").arg(k);
        if (!rels.contains(QStringLiteral("Id=\"%1\"").arg(id)))
            return id;
    }
}

// The smallest sheet the later steps can work on: applyEdits needs sheetData, and pageMargins
// gives addHeaderNotice a place to insert after.
QString emptySheet()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
                          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                          "header=\"0.3\" footer=\"0.3\"/></worksheet>");
}

// Registers a new sheet in the workbook, its relationships and the content types, and returns its
// part name. The sheet's XML is not stored here; fillSheet puts it into changed. An empty result
// means the workbook lacks a place for one of the entries.
QString addSheet(FillState &st, const ZipReader &zip, const QString &name)
{
    // Checked together before the first insertion, so a refusal leaves the three texts consistent
    // with each other.
    if (!st.workbook.contains(QLatin1String("</sheets>")) || !st.workbook.contains(QLatin1String("xmlns:r="))
        || !st.rels.contains(QLatin1String("</Relationships>")) || !st.types.contains(QLatin1String("</Types>")))
        return {};
    // The part number has to be free in the template and among the sheets added so far: with
    // sheet1 to sheet3 taken, the new part is sheet4.xml.
    int n = 1;
    while (zip.contains(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n))
           || st.addedParts.contains(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)))
        ++n;
    static const QRegularExpression idRe(QStringLiteral("\\bsheetId=\"(\\d+)\""));
    // sheetId must be unique but is independent of the part number. Ids 1, 2 and 7 give 8.
    qint64 maxId = 0;
    for (auto it = idRe.globalMatch(st.workbook); it.hasNext();)
        maxId = std::max(maxId, it.next().captured(1).toLongLong());
    const QString rid = freeRelationshipId(st.rels, int(st.addedParts.size()) + 1);
    st.workbook.insert(st.workbook.indexOf(QLatin1String("</sheets>")),
                       QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"%3\"/>")
                           .arg(xmlEscape(name)).arg(maxId + 1).arg(rid));
    st.rels.insert(st.rels.indexOf(QLatin1String("</Relationships>")),
                   QStringLiteral("<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                  "2006/relationships/worksheet\" Target=\"worksheets/sheet%2.xml\"/>").arg(rid).arg(n));
    st.types.insert(st.types.indexOf(QLatin1String("</Types>")),
                    QStringLiteral("<Override PartName=\"/xl/worksheets/sheet%1.xml\" ContentType=\"application/"
                                   "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>").arg(n));
    const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
    st.addedByName.insert(name, part);
    st.addedParts.append(part);
    return part;
}

// Applies one sheet's edits and stores the result in st.changed. An unreadable workbook is
// reported as such and is kept apart from a missing sheet, which may be added when add is set.
bool fillSheet(FillState &st, const ZipReader &zip, const SheetEdits &pair, bool add, QString *error)
{
    QString part = st.addedByName.value(pair.first);
    QString failure;
    if (part.isEmpty())
        part = sheetPart(zip, pair.first, nullptr, &failure);
    if (!failure.isEmpty())
        return failWith(error, failure);
    bool fresh = false;
    if (part.isEmpty()) {
        if (!add)
            return failWith(error, QStringLiteral("В образеца няма лист „%1“.").arg(pair.first));
        part = addSheet(st, zip, pair.first);
        if (part.isEmpty())
            return failWith(error, QStringLiteral("В тази книга не може да се добави лист „%1“.").arg(pair.first));
        fresh = true;
    }
    // A sheet named twice in the list continues from its already changed text; reading the
    // template again would lose the first set of edits.
    QString xml = st.changed.contains(part) ? QString::fromUtf8(st.changed.value(part))
        : fresh                             ? emptySheet()
                                            : QString::fromUtf8(zip.read(part).data);
    QList<Edit> edits = pair.second;
    if (rowOneFree(xml, edits)) {
        makeNoticeFormat(st);
        if (st.notice == NoticeFormat::Made) {
            // The column keeps its default 0, so the notice lands in A1. It travels as an ordinary
            // text edit, which lets applyEdits create row 1 when the sheet has none.
            Edit e;
            e.row = 1;
            e.kind = 2;
            e.text = ainotice::text();
            e.style = st.noticeFormat;
            edits.append(e);
        }
    }
    if (!applyEdits(xml, edits, error))
        return false;
    addHeaderNotice(xml);
    st.changed.insert(part, xml.toUtf8());
    return true;
}

// Makes the spreadsheet program recalculate on opening, because stored results of untouched
// formulas may depend on cells that were edited.
void forceRecalculation(FillState &st)
{
    static const QRegularExpression calc(QStringLiteral("<calcPr\\b([^>]*?)/>"));
    static const QRegularExpression full(QStringLiteral("\\s+fullCalcOnLoad=\"[^\"]*\""));
    const auto m = calc.match(st.workbook);
    if (m.hasMatch()) {
        QString attrs = m.captured(1);
        // Removed before it is added again, since an attribute given twice would make the XML
        // malformed.
        attrs.remove(full);
        st.workbook.replace(m.capturedStart(), m.capturedLength(),
                            QStringLiteral("<calcPr") + attrs + QStringLiteral(" fullCalcOnLoad=\"1\"/>"));
    } else {
        // Without a calcPr element a new one is inserted. definedNames is tried first because
        // calcPr comes after it in the workbook; sheets is the fallback.
        for (const char *after : { "</definedNames>", "</sheets>" }) {
            const qsizetype i = st.workbook.indexOf(QLatin1String(after));
            if (i >= 0) {
                st.workbook.insert(i + qsizetype(strlen(after)), QStringLiteral("<calcPr fullCalcOnLoad=\"1\"/>"));
                break;
            }
        }
    }
    // The calculation chain lists formula cells and can disagree with the edited sheets.
    // buildPackage leaves the part out, so its content type and relationship have to go as well.
    st.types.remove(QRegularExpression(QStringLiteral("<Override[^>]*calcChain[^>]*/>")));
    st.rels.remove(QRegularExpression(QStringLiteral("<Relationship[^>]*calcChain[^>]*/>")));
}

// Writes the new package in the template's entry order, taking changed parts from st and copying
// the rest. Returns false when a part cannot be copied whole.
bool buildPackage(const FillState &st, const ZipReader &zip, QByteArray *out)
{
    ZipWriter w;
    for (const ZipEntry &e : zip.entries()) {
        const QString &n = e.name;
        if (n.endsWith(QLatin1Char('/')) || n == QLatin1String("xl/calcChain.xml"))
            continue;
        if (st.changed.contains(n))
            w.add(n, st.changed.value(n));
        else if (n == QLatin1String("xl/workbook.xml"))
            w.add(n, st.workbook.toUtf8());
        else if (n == QLatin1String("[Content_Types].xml"))
            w.add(n, st.types.toUtf8());
        else if (n == QLatin1String("xl/_rels/workbook.xml.rels"))
            w.add(n, st.rels.toUtf8());
        else if (n == QLatin1String("xl/styles.xml") && st.notice == NoticeFormat::Made)
            w.add(n, st.styles.toUtf8());
        else {
            const ZipPart p = zip.read(n);
            // An empty read of an entry with a size above 0 is treated as a failed read; a part
            // that really is empty passes.
            if (p.cut || (p.data.isEmpty() && e.uncompressedSize > 0))
                return false;
            w.add(n, p.data);
        }
    }
    // Added sheets have no entry in the template, so the loop above does not reach them.
    for (const QString &p : st.addedParts)
        w.add(p, st.changed.value(p));
    return w.finish(out);
}

// Decodes a part as UTF-8, the encoding buildPackage uses to write the edited texts back.
QString partText(const ZipReader &zip, const char *name)
{
    return QString::fromUtf8(zip.read(QLatin1String(name)).data);
}

} // namespace

// Works in memory until the package is complete: sheets first, then the workbook settings, then
// the bytes. A failure in one of these steps returns before outPath is touched, so no partly
// filled workbook is written.
bool fill(const QString &templatePath, const QString &outPath, const QList<SheetEdits> &sheets,
          QString *error, bool addMissingSheets)
{
    const ZipReader zip(templatePath);
    if (!zip.isOpen())
        return failWith(error, QStringLiteral("Образецът не е .xlsx — не може да се попълни."));
    // Every part is copied into the filled workbook: one that cannot be
    // read whole stops the fill before anything is changed.
    for (const ZipEntry &e : zip.entries()) {
        if (e.uncompressedSize > ZipReader::MaxPartBytes)
            return failWith(error, QStringLiteral("Грешка при разчитане на XLSX: %1")
                                       .arg(XmlPart::tooLargeReason(e.name)));
    }
    FillState st;
    st.workbook = partText(zip, "xl/workbook.xml");
    st.styles = partText(zip, "xl/styles.xml");
    st.types = partText(zip, "[Content_Types].xml");
    st.rels = partText(zip, "xl/_rels/workbook.xml.rels");
    for (const SheetEdits &pair : sheets)
        if (!fillSheet(st, zip, pair, addMissingSheets, error))
            return false;
    forceRecalculation(st);
    QByteArray bytes;
    if (!buildPackage(st, zip, &bytes))
        return failWith(error, QStringLiteral("Грешка при запис на .xlsx."));
    QString reason;
    if (!writeFileViaTemp(outPath, bytes, &reason))
        return failWith(error, QStringLiteral("Файлът не може да се запише: %1").arg(reason));
    return true;
}

// Fills a single sheet and fails if the template does not have it.
bool fill(const QString &templatePath, const QString &outPath, const QString &sheet,
          const QList<Edit> &edits, QString *error)
{
    return fill(templatePath, outPath, QList<SheetEdits> { { sheet, edits } }, error, false);
}

} // namespace xf
