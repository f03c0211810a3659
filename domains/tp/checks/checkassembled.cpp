/*
 * Puts a proposal's DOCX through the whole-document check and merges the findings into a report
 * that the rule set has already filled. One Run passes through a fixed sequence: the document is
 * chosen and written out, the input is gathered from the params, the base, the requirements, the
 * attached files and the library roots, and p5::proveri then checks it. Later steps read fields
 * that earlier ones fill, so the order of the calls in checkAssembled matters. The rule set's
 * issues are removed only after the DOCX has been read; until then a failure just adds an issue
 * that says why.
 */
#include "domains/tp/checks/checkassembled.h"

#include "core/fileio.h"
#include "core/safepath.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/schedule/reader/fromschedule.h"
#include "domains/tp/schedule/reader/readerjson.h"
#include "domains/kss/billload.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/checks/ordercheck.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/checks/document/p5.h"
#include "domains/tp/documents/importrecord.h"
#include "formats/docreader.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <utility>

namespace tp {

namespace tp_checkassembled_detail {

// One run: where the files go, what is checked and the input being filled.
struct Run
{
    // Borrowed from the caller. The helpers use it without a null check, because checkAssembled
    // returns early when it is null or does not hold the order.
    const OrderStore *store = nullptr;
    QString orderId;
    QString folder;   // the proposal folder
    QString checkDir; // folder + "/proverka"
    // Being empty also serves as the "not imported" test in readBase and readLibraryAndEarlier.
    QJsonObject info; // the import record; empty unless imported
    // Turned off for an imported DOCX, which is checked where it lies and gets no copy in
    // checkDir.
    bool assemble = true;
    // Stays empty for an imported DOCX; otherwise chooseDocument fills it and writeDocument puts
    // it on disk.
    QByteArray docxBytes;
    p5::Vhod vhod;
    // Set once iziskvania.md is on disk. removeReplaced relies on it before it drops the rule
    // set's risk and attribute issues.
    bool requirementsWritten = false;
};

// Shared by a failed write and a failed read, so both reach the user in the same words.
QString docxWarning(const QString &reason)
{
    return QStringLiteral("Сглобеният .docx не се прочете за проверка: %1").arg(reason);
}

void addIssue(CheckReport &report, bool error, const QString &code, const QString &message)
{
    report.issues.append(CheckIssue{error, QString(), 0, code, message});
}

// Which document: the imported DOCX in place, else the proposal assembled
// now. False (with the issue added) when the assembly fails.
bool chooseDocument(Run &run, const QByteArray &templateBytes, const QStringList &roots,
                    CheckReport &report, const AssembleResult *assembled)
{
    // For an order that was not imported, info stays empty, the format below reads as an empty
    // string and the proposal is assembled. An import in a format other than docx is assembled
    // too, but with info filled, so the steps that test info still treat it as imported.
    if (isImported(run.store, run.orderId))
        run.info = importInfo(run.store, run.orderId);
    if (run.info.value(QStringLiteral("format")).toString() == QLatin1String("docx")) {
        run.assemble = false;
        // The record's path stays inside the order folder; an unsafe one
        // reads as a file that does not open.
        run.vhod.docx = safepath::join(run.store->orderDir(run.orderId),
                                       run.info.value(QStringLiteral("file")).toString());
        return true;
    }
    // An assembly handed in by the caller is taken as it is, even a failed one: its errors are
    // reported and no second attempt is made.
    const AssembleResult result =
        assembled ? *assembled : assembleOrder(run.store, run.orderId, templateBytes, roots);
    if (!result.ok) {
        // At most five errors are quoted. Of eight, the first five are joined with "; " inside the
        // brackets and the other three are left out.
        const QString list = result.errors.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" (%1)").arg(result.errors.mid(0, 5).join(QStringLiteral("; ")));
        // An error, while a DOCX that cannot be written or read gives only a warning. Both values
        // go into one arg call, so a "%2" inside the assembly's message stays as text.
        addIssue(report, true, QStringLiteral("assemble"),
                 QStringLiteral("ТП не се сглобява в Word — целият документ не е проверен: %1%2")
                     .arg(result.error, list));
        return false;
    }
    run.docxBytes = result.docx;
    return true;
}

// The check folder and the assembled DOCX in it. A DOCX that cannot be
// written is reported, not passed over in silence.
bool writeDocument(Run &run, CheckReport &report)
{
    QString error;
    // An imported DOCX needs the folder as well, because the requirements and the report of the
    // check are written there.
    if (!QDir().mkpath(run.checkDir)) {
        error = QStringLiteral("папката %1 не може да се създаде").arg(run.checkDir);
    } else if (run.assemble) {
        // Only an assembled document gets its path here; for an imported one chooseDocument has
        // already set it.
        run.vhod.docx = run.checkDir + QStringLiteral("/tp-proverka.docx");
        if (writeFileViaTemp(run.vhod.docx, run.docxBytes, &error))
            return true;
        // Without a reason from the writer the warning names at least the path.
        if (error.isEmpty())
            error = run.vhod.docx;
    } else {
        return true;
    }
    qCWarning(lcTp) << "the assembled proposal was not written for the check:" << error;
    addIssue(report, false, QStringLiteral("docx"), docxWarning(error));
    return false;
}

// The stored grafik.json wins over the schedule of the input as soon as it has the member
// "zadachi", even with nothing in it. A file that does not parse gives an empty object and falls
// through to the input. When both are lacking the result is empty, and readLibraryAndEarlier then
// turns to the names in the bill.
QJsonObject scheduleJson(const Run &run, const Schedule &schedule)
{
    const QString path = run.folder + QStringLiteral("/grafik/grafik.json");
    const QJsonObject stored = QJsonDocument::fromJson(readTextFile(path).toUtf8()).object();
    if (stored.contains(QStringLiteral("zadachi")))
        return stored;
    if (!schedule.tasks.isEmpty())
        return g5::toJson(g5::fromSchedule(schedule, QStringLiteral("график на поръчката")));
    return QJsonObject();
}

// "обр. 2А" reads as "2а"; anything but "2", "2а" and "2a" as none.
QString protocolForm(const QString &value)
{
    QString form = value.trimmed();
    if (form.isEmpty())
        return QString();
    static const QRegularExpression blank(QStringLiteral("\\s"));
    // Lower case has to come first, since the removal of "обр." is case-sensitive. "обр. 2А"
    // becomes "обр. 2а", then " 2а", then "2а"; "протокол обр. 2" ends as "протокол2" and is
    // refused below.
    form = form.toLower().remove(QStringLiteral("обр.")).remove(blank);
    // The letter is accepted in Cyrillic and in Latin and returned as it was typed, so a reader of
    // protokol has to expect both.
    if (form == QLatin1String("2") || form == QStringLiteral("2а") || form == QLatin1String("2a"))
        return form;
    return QString();
}

// Combines the order's params document with what the caller has already worked out in the input.
void readParams(Run &run, const CheckInput &input)
{
    const QMap<QString, QString> params =
        ParamsDocument::parse(run.store->document(run.orderId, QStringLiteral("params")));
    run.vhod.vazlagane = normVidPoruchka(params.value(QStringLiteral("Вид на възлагането")));
    run.vhod.protokol = protocolForm(params.value(QStringLiteral("Протокол за откриване")));
    bool ok = false;
    const int limit = params.value(QStringLiteral("Ограничение на страниците")).toInt(&ok, 10);
    // A missing value, or one such as "20 стр.", does not parse as a number and gives 0.
    run.vhod.ogranichenieStranici = ok ? limit : 0;
    run.vhod.kategoria = input.category.trimmed();
    run.vhod.chuzhdi = input.foreignNames;
    // Names are trimmed before they are compared, so " Строй" and "Строй" count once. The
    // comparison is case-sensitive and the first spelling keeps its place.
    for (const QString &name : input.ownNames) {
        const QString t = name.trimmed();
        if (!t.isEmpty() && !run.vhod.svoi.contains(t))
            run.vhod.svoi.append(t);
    }
    // Zero or a negative number leaves srokDni at its own default instead of passing on a false
    // deadline.
    if (input.deadlineDays > 0)
        run.vhod.srokDni = input.deadlineDays;
}

// The characters of the base chapters' text lines, markup left out.
qint64 baseVolume(const CheckInput &input)
{
    // The "^" anchors work only because the pattern is applied to one trimmed line at a time. "##
    // **Обхват**" loses "## " and both pairs of asterisks and counts as 6.
    static const QRegularExpression markup(QStringLiteral("⟦[^⟧]*⟧\\s*|\\*\\*|^#+\\s*|^- "));
    qint64 sum = 0;
    for (const ChapterEntry &e : input.osnova) {
        for (const QString &raw : e.text.split(QLatin1Char('\n'))) {
            QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            bool skip = false;
            // A line that opens with one of these adds nothing at all. An ordinary table row
            // starts differently, so it is counted together with its bars.
            for (const char *lead : {"<!--", "![", "|---", "{{", ":::"})
                skip = skip || line.startsWith(QLatin1String(lead));
            // size() counts UTF-16 units, and the spaces between words are included.
            if (!skip)
                sum += line.remove(markup).size();
        }
    }
    return sum;
}

// The base's volume and pictures, for a proposal that was not imported.
void readBase(Run &run, const CheckInput &input)
{
    // For an imported proposal, or an order without base chapters, the base fields of the input
    // stay untouched.
    if (input.osnova.isEmpty() || !run.info.isEmpty())
        return;
    run.vhod.osnovaZnaci = baseVolume(input);
    QStringList pictures;
    const QDir dir(run.folder + QStringLiteral("/snimki/osnova"));
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files, QDir::Name))
        pictures.append(fi.absoluteFilePath());
    // Assigned even when the folder holds no files, which is why removeReplaced tests for content
    // and not just for presence.
    run.vhod.osnovaSnimki = pictures;
    for (const QString &entry : p5::chetiSpisak(run.folder + QStringLiteral("/osnova/bez-snimki.txt"))) {
        // Folder and last suffix are dropped: "a/razrez.1.png" becomes "razrez.1". An entry such
        // as ".png" would be left with nothing, so it is kept whole.
        const QString name = QFileInfo(entry).completeBaseName();
        run.vhod.bezSnimki.append(name.isEmpty() ? entry : name);
    }
}

// Keeps the order of first appearance. Duplicates already in the list are not touched, so
// requirementsText cleans its attributes before calling this.
void appendOnce(QStringList &list, const QStringList &items)
{
    for (const QString &item : items) {
        if (!list.contains(item))
            list.append(item);
    }
}

// Attributes are pooled per requirement together with its subpoints, while risks and aspects are
// pooled over the whole document and written once at the end. A requirement with "a; b" and a
// subpoint with "b; c" gives the single line "атрибути: a; b; c".
QString requirementsText(const Requirements &requirements)
{
    QStringList lines;
    QStringList risks;
    QStringList aspects;
    for (const Requirement &r : requirements.items) {
        lines << QStringLiteral("# ") + r.title;
        QStringList attributes = r.attributes;
        attributes.removeDuplicates();
        appendOnce(risks, r.risks);
        appendOnce(aspects, r.aspects);
        for (const Requirement &sub : r.subpoints) {
            appendOnce(attributes, sub.attributes);
            appendOnce(risks, sub.risks);
            appendOnce(aspects, sub.aspects);
        }
        // A separate pass, so that all the subpoint headings stand before the one attributes line
        // that is gathered from them.
        for (const Requirement &sub : r.subpoints)
            lines << QStringLiteral("## ") + sub.title;
        if (!attributes.isEmpty())
            lines << QStringLiteral("атрибути: ") + attributes.join(QStringLiteral("; "));
    }
    if (!risks.isEmpty())
        lines << QStringLiteral("рискове: ") + risks.join(QStringLiteral("; "));
    if (!aspects.isEmpty())
        lines << QStringLiteral("аспекти: ") + aspects.join(QStringLiteral("; "));
    // Without any requirements the text is a single newline.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The path and the flag are set only after a successful write. If it fails, the rule set's risk
// and attribute issues stay in the report.
void writeRequirements(Run &run, const CheckInput &input)
{
    if (!input.haveRequirements)
        return;
    const QString path = run.checkDir + QStringLiteral("/iziskvania.md");
    if (writeFileViaTemp(path, requirementsText(input.requirements).toUtf8())) {
        run.vhod.iziskvania = path;
        run.requirementsWritten = true;
    }
}

// The order's input files sorted into the bill, the technical terms (ТС) and the
// other documents, by the names they were attached under.
void sortInputs(Run &run, const CheckInput &input)
{
    static const QStringList kinds{QStringLiteral("docx"), QStringLiteral("doc"), QStringLiteral("pdf"),
                                   QStringLiteral("xlsx"), QStringLiteral("xlsm"), QStringLiteral("xls"),
                                   QStringLiteral("txt"),  QStringLiteral("md")};
    // The last letter is accepted in Cyrillic and in Latin, as the two look alike in a file name.
    static const QRegularExpression bill(QStringLiteral("кс[сc]|количествен"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The lookarounds keep the two letters from matching inside a longer word: "ТС-1.pdf" matches,
    // "АТС.pdf" does not. Digits, hyphens and underscores may stand next to them.
    static const QRegularExpression tsPattern(
        QStringLiteral("спецификац|(?<![А-Яа-яA-Za-z])ТС(?![А-Яа-яA-Za-z])"),
        QRegularExpression::CaseInsensitiveOption);
    // Used only to keep schedules out of the other documents; the schedule itself comes from
    // scheduleJson.
    static const QRegularExpression schedule(QStringLiteral("график|лкг|gantt"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString orderDir = run.store->orderDir(run.orderId);
    for (const QJsonValue &v : run.store->inputs(run.orderId)) {
        const QJsonObject record = v.toObject();
        const QString name = record.value(QStringLiteral("name")).toString();
        // The kind is judged by the attached name, while the path comes from the member "file";
        // the stored file's own suffix plays no part.
        const QString suffix = QFileInfo(name).suffix().toLower();
        const QString path = safepath::join(orderDir, record.value(QStringLiteral("file")).toString());
        if (!kinds.contains(suffix) || path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        // The first match takes the place and later ones move on to the next tests. With
        // "КСС.xlsx" and then "КСС-2.xlsx", the first becomes the bill and the second joins the
        // other documents. A PDF is never taken as the bill here.
        if (bill.match(name).hasMatch() && run.vhod.kss.isEmpty() && suffix != QLatin1String("pdf"))
            run.vhod.kss = path;
        else if (tsPattern.match(name).hasMatch() && run.vhod.ts.isEmpty())
            run.vhod.ts = path;
        else if (!schedule.match(name).hasMatch())
            run.vhod.drugi.append(path);
    }
    // The source named by the input is a fallback, used only when no attached file was recognised
    // as the bill.
    if (!run.vhod.kss.isEmpty() || input.kssSource.isEmpty())
        return;
    // A relative source is resolved inside the order folder; an absolute one is used as given.
    const QString source = QDir::isRelativePath(input.kssSource)
                               ? safepath::join(orderDir, input.kssSource)
                               : input.kssSource;
    if (!source.isEmpty() && QFileInfo(source).isFile())
        run.vhod.kss = source;
}

// Has to run after scheduleJson, because an empty grafik decides whether the bill is loaded.
void readLibraryAndEarlier(Run &run, const QStringList &roots)
{
    const QString stari = run.folder + QStringLiteral("/stari");
    if (QFileInfo(stari).isDir() && run.info.isEmpty())
        run.vhod.stari = QStringList{stari};
    // Without a schedule, the names of the bill's positions stand in as the order's kinds of work.
    // checkTechnologyPlaces accepts either source.
    if (run.vhod.grafik.isEmpty()) {
        for (const KssPosition &p : loadKss(run.store, run.orderId, true).positions)
            run.vhod.kssImena.append(p.name);
    }
    // The first root that holds the marker file wins, so the order of the roots matters.
    for (const QString &root : roots) {
        if (QFileInfo(root + QStringLiteral("/karti/ne-polzvai.txt")).isFile()) {
            run.vhod.karti = root;
            break;
        }
    }
    // The check gets its document reader as a callback that returns plain text. It captures
    // nothing, so it does not depend on the lifetime of the Run.
    run.vhod.chetec = [](const QString &path) { return DocReader::read(path).text; };
}

// Heading text (at most 50 characters) to the first chapter and line
// that carry it.
QHash<QString, std::pair<QString, int>> headingIndex(const CheckInput &input)
{
    QHash<QString, std::pair<QString, int>> index;
    for (const ChapterEntry &e : input.chapters) {
        const QStringList lines = e.text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString text = lines.at(i).trimmed();
            if (!text.startsWith(QLatin1Char('#')))
                continue;
            while (text.startsWith(QLatin1Char('#')))
                text.remove(0, 1);
            // The key is cut to 50 characters and looked up exactly, so a longer heading is found
            // only if the finding quotes the same first 50.
            text = text.trimmed().left(50);
            // A heading repeated in several chapters keeps its first place. Lines are counted from
            // 1, as LineHashes and the report expect.
            if (!text.isEmpty() && !index.contains(text))
                index.insert(text, {e.id, i + 1});
        }
    }
    return index;
}

// The rule-set issues that the document's findings replace.
void removeReplaced(const Run &run, CheckReport &report)
{
    // These six are dropped whatever the check has found, since this point is reached only after
    // the DOCX has been read.
    QStringList codes{QStringLiteral("foreign-name"), QStringLiteral("category-permit"),
                      QStringLiteral("category-vi"),  QStringLiteral("deadline"),
                      QStringLiteral("regulation"),   QStringLiteral("duplicate-text")};
    // The base's picture and volume issues give way only when there were base pictures to compare
    // with.
    if (run.vhod.osnovaSnimki && !run.vhod.osnovaSnimki->isEmpty())
        codes << QStringLiteral("osnova-images") << QStringLiteral("volume-total");
    if (run.requirementsWritten)
        codes << QStringLiteral("risk-missing") << QStringLiteral("attribute-missing");
    // The document's own findings carry the code "docx", which is not in the list, so none of them
    // can be removed here.
    report.issues.removeIf([&codes](const CheckIssue &i) { return codes.contains(i.code); });
}

void addFindings(const CheckInput &input, const p5::Rezultat &result, CheckReport &report)
{
    // Takes the heading out of a place such as след „Обхват“, which gives "Обхват".
    static const QRegularExpression after(QStringLiteral("след „([^“]*)“"));
    const QHash<QString, std::pair<QString, int>> index = headingIndex(input);
    for (const p5::Nahodka &n : result.nahodki) {
        // Starts without a place, and stays so when the heading is not found. The three texts are
        // inserted in one pass, so a percent sign in a finding does no harm.
        CheckIssue issue{n.greshka(), QString(), 0, QStringLiteral("docx"),
                         QStringLiteral("%1 (%2): %3").arg(n.vid, n.kade, n.tekst)};
        const QRegularExpressionMatch m = after.match(n.kade);
        const auto place = m.hasMatch() ? index.constFind(m.captured(1)) : index.constEnd();
        if (place != index.constEnd()) {
            // This is the place of the heading before the finding, not of the finding itself.
            issue.doc = place->first;
            issue.line = place->second;
        }
        report.issues.append(issue);
    }
    // Set even when there are no findings, so a clean result can be told from a document that was
    // not checked.
    report.docx = true;
    report.acts = result.akti;
}

// Sections on quality control and on safety by kinds of work, when the
// order has kinds of work.
void checkTechnologyPlaces(const Run &run, const CheckInput &input, CheckReport &report)
{
    // The "#" must open the line, and four or more do not match, as a blank has to follow the
    // first three at most.
    static const QRegularExpression heading(QStringLiteral("^(#{1,3})\\s+(.+)$"));
    bool quality = false;
    bool safety = false;
    for (const ChapterEntry &e : input.chapters) {
        for (const QString &line : e.text.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = heading.match(line);
            if (!m.hasMatch())
                continue;
            const QString text = m.captured(2).toLower();
            // Word stems are compared in lower case, so "Контрол на качеството" and "Качествено
            // изпълнение" both count.
            quality = quality || text.contains(QStringLiteral("качеств"));
            safety = safety || text.contains(QStringLiteral("безопасн")) || text.contains(QStringLiteral("збут"))
                     || text.contains(QStringLiteral("здраве"));
        }
    }
    QStringList missing;
    if (!quality)
        missing << QStringLiteral("контрола на качеството по видове работи (какво се проверява, кога, кой, "
                                  "с какъв документ — база 14)");
    if (!safety)
        missing << QStringLiteral("безопасността по видове работи (опасностите и мерките за всеки вид — база 17)");
    // With neither a schedule nor names from the bill no kinds of work are known, and nothing is
    // asked for.
    if (missing.isEmpty() || (run.vhod.grafik.isEmpty() && run.vhod.kssImena.isEmpty()))
        return;
    // Both gaps go into one warning, joined with " и ", so this adds at most one issue.
    addIssue(report, false, QStringLiteral("technology-places"),
             QStringLiteral("Няма раздел (заглавие до ниво 3) за %1 — технологията на всеки вид работа стои на "
                            "всички места (04, раздел 3), не само в картите; сложете раздела в изискването, което "
                            "назовава организацията/качеството, с материала от базата за видовете работи на обекта.")
                 .arg(missing.join(QStringLiteral(" и "))));
}

} // namespace tp_checkassembled_detail

void checkAssembled(const OrderStore *store, const QString &orderId, const QByteArray &templateBytes,
                    const QStringList &roots, const CheckInput &input, CheckReport &report,
                    const AssembleResult *assembled)
{
    using namespace tp_checkassembled_detail;
    if (!store || !store->hasOrder(orderId))
        return;
    Run run;
    run.store = store;
    run.orderId = orderId;
    run.folder = tpDir(store, orderId);
    run.checkDir = run.folder + QStringLiteral("/proverka");
    // A failed choice skips the writing. Whichever step fails has already added its own issue, so
    // nothing more is reported here.
    if (!chooseDocument(run, templateBytes, roots, report, assembled) || !writeDocument(run, report))
        return;
    run.vhod.grafik = scheduleJson(run, input.schedule);
    readParams(run, input);
    readBase(run, input);
    // Relies on the check folder that writeDocument has created.
    writeRequirements(run, input);
    sortInputs(run, input);
    readLibraryAndEarlier(run, roots);
    const p5::Rezultat result = p5::proveri(run.vhod);
    // Returning before removeReplaced keeps the rule set's findings when the document gave none to
    // replace them.
    if (!result.greshkaDocx.isEmpty()) {
        addIssue(report, false, QStringLiteral("docx"), docxWarning(result.greshkaDocx));
        return;
    }
    // A failure here is only logged, because the findings still reach the caller through `report`.
    if (!writeFileViaTemp(run.checkDir + QStringLiteral("/otchet-docx.md"),
                          p5::otchet(result, run.vhod.docx).toUtf8()))
        qCWarning(lcTp) << "the report of the assembled proposal was not written";
    removeReplaced(run, report);
    addFindings(input, result, report);
    checkTechnologyPlaces(run, input, report);
}

} // namespace tp
