/*
 * Writes the completeness report and its JSON record for a proposal saved to Word.
 * writeCompleteness() bundles the order, the assembly result and the check report into one Inputs
 * that the helpers read. The task list is built first, because the Markdown report and the JSON
 * record both hold it and the caller gets it back. The report then joins the head counts, a table
 * with one row per requirement or chapter, the cited acts and the tasks. The table compares each
 * stored chapter with the base material named in its source records. The order's change is
 * signalled last, once both writes have been tried.
 */
#include "domains/tp/checks/completeness.h"
#include "core/bgcount.h"

#include "core/clock.h"
#include "core/fileio.h"
#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/checks/checkreport.h"
#include "domains/kss/billload.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/chapters/sectionops.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace palnota_detail {

using RE = QRegularExpression;

// Cuts headings and titles for display only; comparisons and lookups use the full text.
constexpr int kMaxHeadingShown = 90;
// Limits the places named in the task, not the number it states.
constexpr int kMaxNoSourceListed = 12;

// Matches a table row whose first cell is exactly 1, so rank 10 does not match. "| 1 | 87 | `x-1`
// #4" captures the score 87, the id x-1 and the number 4.
const RE &rankOneRow()
{
    static const RE re(QStringLiteral("^\\|\\s*1\\s*\\|\\s*(\\d+)\\s*\\|\\s*`([^`]+)`\\s*#(\\d+)"));
    return re;
}

// Finds library variants in a source record: "база 3", "база: 3" and "база3" all capture 3.
const RE &variantRef()
{
    static const RE re(QStringLiteral("база:?\\s*(\\d+)"));
    return re;
}

// "tp/osnova-02 › 1.3" captures the document id and the section 1.3. Without the "›" part the
// second capture is empty, which baseFigures() takes as the whole document.
const RE &baseChapterRef()
{
    static const RE re(QStringLiteral("(tp/osnova-\\d{2})(?:\\s*›\\s*([0-9.]+))?"));
    return re;
}

// Captures the reason given in a "неприложимо" comment, without the blanks around it. The reason
// has to stand on one line, since "." does not match a line break.
const RE &notApplicable()
{
    static const RE re(QStringLiteral("<!--\\s*неприложим[оа]?\\s*:\\s*(.*?)\\s*-->"), RE::CaseInsensitiveOption);
    return re;
}

QString readFile(const QString &path, bool *ok = nullptr)
{
    return readTextFile(path, ok);
}

// The chapter's first line without its leading "#" run, trimmed.
QString chapterHeading(const QString &text)
{
    // An empty document gives an empty heading, and a text without a line break is taken whole as
    // its first line.
    static const RE hashes(QStringLiteral("^#+\\s*"));
    return text.section(QLatin1Char('\n'), 0, 0).remove(hashes).trimmed();
}

// The ids keep the order the store lists them in. Code that needs the highest chapter must look at
// all of them, as requirementSections() does.
QStringList chapterIds(const OrderStore *store, const QString &orderId)
{
    QStringList ids;
    for (const QString &id : store->documentIds(orderId)) {
        if (TpChapterDocument::isChapterId(id))
            ids << id;
    }
    return ids;
}

// The inputs read once per call.
struct Inputs
{
    OrderStore *store = nullptr;
    QString orderId;
    QString dir; // the proposal folder
    // Both pointers are borrowed from the references given to writeCompleteness(), so they are not
    // null and hold only for that call.
    const tp::AssembleResult *assembly = nullptr;
    const tp::CheckReport *check = nullptr;
};

// Each task appears only when its count is at least 1, so a report without findings or markers
// gives an empty list.
QStringList checkTasks(const Inputs &in)
{
    QStringList tasks;
    const tp::CheckReport &c = *in.check;
    if (c.errors() >= 1)
        tasks << QStringLiteral("Проверката има %1 — ТП е записано по ваше изрично потвърждение; "
                                "поправете ги преди подаване (панел „Проверка“).")
                     .arg(bgnum::counted(c.errors(), QStringLiteral("ГРЕШКА"), QStringLiteral("ГРЕШКИ")));
    if (c.warnings() >= 1)
        tasks << QStringLiteral("Прегледайте %1 ВНИМАНИЕ от проверката.").arg(bgnum::counted(c.warnings(), QStringLiteral("точка"), QStringLiteral("точки")));
    if (in.assembly->markersLeft >= 1)
        tasks << QStringLiteral("В текста има %1 ⟦…⟧ — фактите от стария обект трябва да се "
                                "сверят и махнат.")
                     .arg(bgnum::counted(in.assembly->markersLeft, QStringLiteral("маркер"), QStringLiteral("маркера")));
    // Counted by code whatever the severity, so these findings are also part of the error or
    // warning count above.
    int foreign = 0;
    for (const tp::CheckIssue &i : c.issues)
        foreign += i.code == QLatin1String("foreign-scope") ? 1 : 0;
    if (foreign >= 1)
        tasks << QStringLiteral("Остава чуждо съдържание: %1 (видове работи извън КСС, задължения "
                                "извън договора, факти на чужд обект) — указанията: ТП, което не е "
                                "насочено към поръчката, се отстранява.")
                     .arg(bgnum::counted(foreign, QStringLiteral("ред"), QStringLiteral("реда")));
    return tasks;
}

// A file that cannot be opened means the step was not done and gives a task; a "problemi" of at
// least 1 gives another task; otherwise the list is empty.
QStringList regimeBTask(const QString &dir)
{
    QFile f(dir + QStringLiteral("/rezhim-b.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("Режим Б на uroci-ot-protokoli (контролният лист преди подаване) не е минат.")};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    // Content that is no JSON object, or lacks the number, counts as 0 problems.
    const int problems = doc.isObject() ? doc.object().value(QStringLiteral("problemi")).toInt() : 0;
    if (problems >= 1)
        return {QStringLiteral("Режим Б има уроци с проблем — вижте документи/тп/rezhim-b.md.")};
    return {};
}

// Picks chapters by how their heading starts, case-sensitively, and gives at most one task per
// chapter. The test runs on the full heading, while the task shows the shortened one.
QStringList declarationTasks(const Inputs &in)
{
    QStringList tasks;
    for (const QString &id : chapterIds(in.store, in.orderId)) {
        const QString heading = chapterHeading(in.store->document(in.orderId, id));
        const QString shown = heading.left(kMaxHeadingShown);
        if (heading.startsWith(QStringLiteral("Декларация")))
            tasks << QStringLiteral("В ЦАИС ЕОП отговорете „Да“ на „%1“ — декларацията е и в техническото "
                                    "предложение.")
                         .arg(shown);
        else if (heading.startsWith(QStringLiteral("Информация по чл. 102")))
            tasks << QStringLiteral("В ЦАИС ЕОП отговорете на „%1“ — „Не“, ако няма търговска тайна; при "
                                    "„Да“ приложете документа с конфиденциалната информация.")
                         .arg(shown);
    }
    return tasks;
}

// Sums up all "no-source" findings in one task. With 15 of them the text states 15, names the
// first 12 as "document, ред line" and ends the list with " …".
QStringList noSourceTask(const tp::CheckReport &check)
{
    QStringList entries;
    for (const tp::CheckIssue &i : check.issues) {
        if (i.code == QLatin1String("no-source"))
            entries << QStringLiteral("%1, ред %2").arg(i.doc).arg(i.line);
    }
    if (entries.isEmpty())
        return {};
    // %4 stands right after the count because the verb has to agree with it in number. One arg()
    // call fills all four markers, so text put in for one is not searched for the next.
    return {QStringLiteral("%1 %4 без вариант в базата (технологията — от модела): "
                           "прегледайте ги — %2%3.")
                .arg(bgnum::counted(entries.size(), QStringLiteral("част"), QStringLiteral("части")),
                     entries.mid(0, kMaxNoSourceListed).join(QStringLiteral("; ")),
                     entries.size() > kMaxNoSourceListed ? QStringLiteral(" …") : QString(),
                     bgnum::noun(double(entries.size()), QStringLiteral("е написана"), QStringLiteral("са написани")))};
}

// The order here is the order the user reads: open and refresh the file, settle the findings, then
// verify and sign. The first task and the last three do not depend on any input, so the list is
// never empty.
QStringList remainingTasks(const Inputs &in)
{
    QStringList tasks{QStringLiteral("Отворете файла в Word → Ctrl+A → F9: обновяват се съдържанието и "
                                     "номерата на заглавията, фигурите и таблиците.")};
    tasks += checkTasks(in);
    tasks += regimeBTask(in.dir);
    for (const QString &w : in.assembly->warnings)
        tasks << QStringLiteral("Сглобяването: ") + w;
    const tp::CheckReport &c = *in.check;
    // 40 base images with 33 used give a task for 7. Equal counts, as with no base at all, give
    // none.
    if (c.usedImages < c.osnovaImages)
        tasks << QStringLiteral("%1 на основата не са в ТП — добавете ги под стъпките им или ги "
                                "отбележете като неприложими.")
                     .arg(bgnum::counted(c.osnovaImages - c.usedImages, QStringLiteral("снимка"), QStringLiteral("снимки")));
    tasks += declarationTasks(in);
    tasks += noSourceTask(c);
    tasks << QStringLiteral("Сверете цитираните нормативни актове в %1 и EUR-Lex (актуалните редакции).")
                 .arg(tp::legalActsSite())
          << QStringLiteral("Сверете организационната схема и диаграмите (генерирани от графика) с "
                            "действителната структура на фирмата.")
          << QStringLiteral("Подпис и печат на участника, датата — според образеца на Възложителя.");
    return tasks;
}

// The counts of the document come from the assembly, and those of the findings, characters and
// base images from the check.
QStringList headLines(const Inputs &in, const QString &docxPath)
{
    const tp::AssembleResult &a = *in.assembly;
    const tp::CheckReport &c = *in.check;
    // The test keeps a missing base from dividing by zero and leaves the share out. 45000
    // characters against 60000 give " (75 % от основата)"; the share may exceed 100.
    const QString share = c.osnovaChars >= 1
        ? QStringLiteral(" (%1 % от основата)").arg(std::lround(double(c.chars) * 100.0 / c.osnovaChars))
        : QString();
    // The time and the path go in with a single arg() call, so a "%1" inside the path stays as it
    // is.
    return {QStringLiteral("# Отчет за пълнота на техническото предложение"),
            QString(),
            QStringLiteral("%1 · записано в: %2")
                .arg(zclock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm")), docxPath),
            QString(),
            QStringLiteral("Глави: %1 · заглавия: %2 · абзаци: %3 · снимки: %4 · таблици: %5")
                .arg(a.chapters)
                .arg(a.headings)
                .arg(a.paragraphs)
                .arg(a.images)
                .arg(a.tables),
            QStringLiteral("Проверка: %1 ГРЕШКИ, %2 ВНИМАНИЕ · знаци %3%4 · снимки на основата в ТП: %5 от %6")
                .arg(QString::number(c.errors()), QString::number(c.warnings()), QString::number(c.chars),
                     share, QString::number(c.usedImages), QString::number(c.osnovaImages))};
}

// Requirement title → "`id` #n (оценка s)" of the first rank-1 row under
// each "## " heading of izbor.md; rows under "### " headings are not used.
QHash<QString, QString> bestVariants(const QString &dir)
{
    QHash<QString, QString> index;
    bool ok = false;
    // Without a readable file the index stays empty, and the report then has no material section.
    const QString text = readFile(dir + QStringLiteral("/izbor.md"), &ok);
    if (!ok)
        return index;
    QString heading;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The two tests cannot both hold: the third character of "### " is "#", not a blank.
        // Clearing the heading makes the rows below be skipped until the next "## " line.
        if (line.startsWith(QStringLiteral("## ")))
            heading = line.mid(3).trimmed();
        else if (line.startsWith(QStringLiteral("### ")))
            heading.clear();
        const QRegularExpressionMatch m = rankOneRow().match(line);
        // The first match under a heading wins. A row "| 1 | 87 | `x-1` #4" is stored as "`x-1` #4
        // (оценка 87)", the score moving from first to last.
        if (m.hasMatch() && !heading.isEmpty() && !index.contains(heading))
            index.insert(heading, QStringLiteral("`%1` #%2 (оценка %3)")
                                      .arg(m.captured(2), m.captured(3), m.captured(1)));
    }
    return index;
}

// Counts the schedule's tasks that have neither of the two flags set. The bill of quantities is
// loaded only when this gives 0, which covers a missing or unreadable schedule too.
int positionsTotal(const Inputs &in)
{
    QFile f(in.dir + QStringLiteral("/grafik/grafik.json"));
    int counted = 0;
    if (f.open(QIODevice::ReadOnly)) {
        const QJsonArray tasks =
            QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("zadachi")).toArray();
        for (const QJsonValue &v : tasks) {
            const QJsonObject t = v.toObject();
            // The isObject() test is needed because toObject() turns any other value into an empty
            // object, which has neither flag and would be counted.
            if (v.isObject() && !t.value(QStringLiteral("obobshtavashta")).toBool()
                && !t.value(QStringLiteral("bez_nomer")).toBool())
                ++counted;
        }
    }
    if (counted > 0)
        return counted;
    return int(tp::loadKss(in.store, in.orderId, true).positions.size());
}

// The base side of the "база / ТП" cells in fullRow(). The characters are summed from the source
// records, while tables and images are counted by parsing the texts the records refer to.
struct BaseFigures
{
    int chars = 0;
    int tables = 0;
    int images = 0;
    QStringList variants;
};

// Leaves the characters alone: only the part copied counts there, and the records state it.
void addParsed(BaseFigures *f, const QString &text)
{
    const tp::Chapter parsed = tp::parseChapter(text, 1);
    f->images += parsed.images;
    f->tables += parsed.tables;
}

// The old texts of library variant n kept in "stari": "baza-n.md" and
// "baza-n-*.md", whatever the case of the names.
void addVariantTexts(BaseFigures *f, const QString &dir, int n)
{
    const QDir stari(dir + QStringLiteral("/stari"));
    // Two patterns instead of one "baza-1*", which would also pick up "baza-12.md" for variant 1.
    // A missing folder simply lists no files.
    const QStringList filters{QStringLiteral("baza-%1.md").arg(n), QStringLiteral("baza-%1-*.md").arg(n)};
    for (const QString &name : stari.entryList(filters, QDir::Files, QDir::Name)) {
        bool ok = false;
        const QString text = readFile(stari.filePath(name), &ok);
        if (ok)
            addParsed(f, text);
    }
}

// What the chapter took from the base, after its source records; each
// variant and each base-chapter reference counts once per chapter.
BaseFigures baseFigures(const Inputs &in, const QString &chapterId)
{
    BaseFigures f;
    QSet<int> variants;
    QSet<QString> references;
    for (const QJsonValue &v : tp::chapterSources(in.store, in.orderId, chapterId)) {
        const QJsonObject record = v.toObject();
        // Added for every record, before any check for repeats. Two records from "база 3" with
        // 1200 and 800 characters give 2000, yet the tables and images of variant 3 are added
        // once.
        f.chars += record.value(QStringLiteral("znaci")).toInt();
        const QString from = record.value(QStringLiteral("ot")).toString();
        auto it = variantRef().globalMatch(from);
        while (it.hasNext()) {
            const int n = it.next().captured(1).toInt();
            if (variants.contains(n))
                continue;
            // The label is listed even when no old text of the variant is found; its tables and
            // images then add 0.
            variants.insert(n);
            f.variants << QStringLiteral("база %1").arg(n);
            addVariantTexts(&f, in.dir, n);
        }
        auto refs = baseChapterRef().globalMatch(from);
        while (refs.hasNext()) {
            const QRegularExpressionMatch m = refs.next();
            // The key is the whole reference, so two different sections of one base document both
            // count, while the same section named again does not.
            if (references.contains(m.captured(0)))
                continue;
            references.insert(m.captured(0));
            f.variants << m.captured(0);
            QString text = in.store->document(in.orderId, m.captured(1));
            // A section number narrows the text before it is parsed, so the figures are those of
            // the section and not of the whole base document. The chapter number passed along is
            // at least 1.
            if (!m.captured(2).isEmpty())
                text = tp::sectionText(text, m.captured(2), qMax(1, tpDocNumber(m.captured(1))), nullptr);
            addParsed(&f, text);
        }
    }
    return f;
}

// A "|" would open another column and a line break would end the row, so both are replaced before
// the text enters the table.
QString cell(QString text)
{
    return text.replace(QLatin1Char('|'), QLatin1Char('/')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Puts the chapter as stored now beside what its source records say was taken from the base.
QString fullRow(const Inputs &in, const QString &title, const QString &chapterId, int positions)
{
    const QString text = in.store->document(in.orderId, chapterId);
    const tp::Chapter chapter = tp::parseChapter(text, 1);
    const BaseFigures base = baseFigures(in, chapterId);
    QStringList removed;
    auto it = notApplicable().globalMatch(text);
    while (it.hasNext())
        removed << it.next().captured(1);
    const QString control =
        tp::controlSummary(tp::chapterControlInOrder(in.store, in.orderId, chapterId, true));
    // Shows "120 / 35" for 120 positions in total and 35 in the chapter; with no known total only
    // the chapter's own count is shown.
    const QString positionsCell = positions >= 1
        ? QStringLiteral("%1 / %2").arg(positions).arg(chapter.positions)
        : QString::number(chapter.positions);
    const QString variants =
        base.variants.isEmpty() ? QStringLiteral("— (писана без вариант)") : base.variants.join(QStringLiteral(", "));
    // Twelve values fill nine cells, as three cells hold a base and proposal pair. The cells must
    // keep the order of the header row in reportText(). Markers may have two digits, so %10 is not
    // read as %1 and a 0.
    return QStringLiteral("| %1 | %2 | %3 | %4 / %5 | %6 / %7 | %8 / %9 | %10 | %11 | %12 |")
        .arg(cell(title), chapterId, cell(variants), QString::number(base.chars), QString::number(chapter.chars),
             QString::number(base.tables), QString::number(chapter.tables), QString::number(base.images),
             QString::number(chapter.images), positionsCell, cell(removed.join(QStringLiteral("; "))),
             cell(control));
}

// The two lists do not run in parallel: a row may have no material line, so an index in one says
// nothing about the other.
struct Sections
{
    QStringList material;
    QStringList rows;
};

// One material line and one table row per requirement or chapter, in
// number order.
Sections requirementSections(const Inputs &in)
{
    const QList<tp::Requirement> reqs =
        tp::parseRequirements(in.store->document(in.orderId, QStringLiteral("tp/iziskvania"))).items;
    int highest = 0;
    for (const QString &id : chapterIds(in.store, in.orderId))
        highest = qMax(highest, TpChapterDocument::chapterNumber(id));
    // Covers chapters numbered beyond the requirement list. With 8 requirements and a chapter 10
    // the loop runs to 10, and number 9 is skipped if it has neither a title nor a chapter.
    const int n = qMax(int(reqs.size()), highest);
    const QHash<QString, QString> best = bestVariants(in.dir);
    // The total belongs to the order and is the same for each row, so it is found once and only
    // when there is something to list.
    const int positions = n >= 1 ? positionsTotal(in) : 0;
    Sections out;
    for (int i = 1; i <= n; ++i) {
        const QString id = TpChapterDocument::chapterId(i);
        const bool hasChapter = in.store->version(in.orderId, id) >= 1;
        QString title = i <= reqs.size() ? reqs.at(i - 1).title : QString();
        // A number without a requirement title borrows its chapter's heading, and is left out when
        // there is no chapter either.
        if (title.isEmpty()) {
            if (!hasChapter)
                continue;
            title = chapterHeading(in.store->document(in.orderId, id));
        }
        // The lookup needs the full title to equal a "## " heading of izbor.md; only the printed
        // title is cut.
        if (best.contains(title))
            out.material << QStringLiteral("- %1 — %2").arg(title.left(kMaxHeadingShown), best.value(title));
        // A requirement without a chapter still gets a row, padded with empty cells to the nine
        // columns of the table.
        out.rows << (hasChapter ? fullRow(in, title, id, positions)
                                : QStringLiteral("| %1 | — (няма глава) | | | | | | | |")
                                      .arg(QString(title).replace(QLatin1Char('|'), QLatin1Char('/'))));
    }
    return out;
}

// Optional sections appear only when they have content, whereas the task section is always
// written. The empty strings become the blank lines that set headings and tables apart in
// Markdown.
QString reportText(const Inputs &in, const QString &docxPath, const QStringList &tasks)
{
    QStringList lines = headLines(in, docxPath);
    const Sections s = requirementSections(in);
    if (!s.material.isEmpty())
        lines << QString() << QStringLiteral("## Материалът по изисквания (izbor.md — най-високата оценка)")
              << QString() << s.material;
    if (!s.rows.isEmpty())
        lines << QString() << QStringLiteral("## Пълнота по изисквания") << QString()
              << QStringLiteral("| Изискване | Глава | Използвани варианти | Знаци база / ТП | Таблици база / ТП "
                                "| Снимки база / ТП | Позиции общо / описани | Махнато като неприложимо | "
                                "Бележки |")
              << QStringLiteral("|---|---|---|---|---|---|---|---|---|") << s.rows;
    if (!in.check->acts.isEmpty()) {
        lines << QString()
              << QStringLiteral("## Цитирани нормативни актове (проверете в %1 дали са в сила и в коя редакция)")
                     .arg(tp::legalActsSite())
              << QString();
        for (const QString &act : in.check->acts)
            lines << QStringLiteral("- ") + act;
    }
    lines << QString() << QStringLiteral("## Какво остава от ваша страна") << QString();
    for (const QString &task : tasks)
        lines << QStringLiteral("- ") + task;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Holds the same tasks in the same order as the report, under "remain", so the two files agree.
QJsonObject outputRecord(const Inputs &in, const QString &docxPath, const QStringList &tasks)
{
    return QJsonObject{{QStringLiteral("time"), zclock::nowIso()},
                       {QStringLiteral("file"), docxPath},
                       {QStringLiteral("chapters"), in.assembly->chapters},
                       {QStringLiteral("images"), in.assembly->images},
                       {QStringLiteral("tables"), in.assembly->tables},
                       {QStringLiteral("errors"), in.check->errors()},
                       {QStringLiteral("remain"), QJsonArray::fromStringList(tasks)}};
}

// A failed write is only logged, so it neither stops the second file nor keeps the tasks from the
// caller.
void writeQuietly(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!writeFileViaTemp(path, bytes, &error))
        qCWarning(lcTp) << "completeness file not written:" << path << error;
}

} // namespace palnota_detail

namespace tp {

QStringList writeCompleteness(OrderStore *store, const QString &orderId, const AssembleResult &assembly,
                              const CheckReport &check, const QString &docxPath)
{
    namespace d = palnota_detail;
    // Filled by position, so the values must follow the order of the fields in Inputs.
    const d::Inputs in{store, orderId, tpDir(store, orderId), &assembly, &check};
    const QStringList tasks = d::remainingTasks(in);
    const QString report = d::reportText(in, docxPath, tasks);
    // The folder must exist before the writes. The result is not tested here, since a write that
    // fails is logged on its own.
    QDir().mkpath(in.dir);
    d::writeQuietly(in.dir + QStringLiteral("/otchet-palnota.md"), report.toUtf8());
    d::writeQuietly(in.dir + QStringLiteral("/izhod.json"),
                    QJsonDocument(d::outputRecord(in, docxPath, tasks)).toJson(QJsonDocument::Indented));
    // Emitted after both writes, so that a slot that reads the files at once does not find the
    // previous ones.
    emit store->orderChanged(orderId);
    return tasks;
}

} // namespace tp
