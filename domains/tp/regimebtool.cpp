/*
 * Lets the model carry out the last review of a proposal in two calls of one tool: the first
 * returns the lessons with their automatic results, the second takes a verdict for each lesson and
 * saves the review. Both calls go through run, which builds the same Prepared data anew and hands
 * it to listText or record. record checks all the rows before it writes, then saves a readable
 * check list and a JSON state. That state closes the circle: the fast variant reads its verdicts
 * back as the previous review, and its versions and problem count decide whether the order still
 * needs one.
 */
#include "domains/tp/regimebtool.h"
#include "core/bgcount.h"

#include "core/fileio.h"
#include "domains/tp/writing/chapterframe.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/regimeb.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/knowledge/lessons.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace tp_rezhimbtool_detail {

// What both modes need: the lessons, their automatic results and, for the
// fast variant, the previous review.
struct Prepared
{
    QList<tp::Urok> uroci; // the proposal's lessons, register order
    // A lesson without an entry here has no automatic check, and its verdict rests on the reviewer
    // alone.
    QHash<QString, tp::AvtoRezultat> avto;
    bool fast = false;
    QJsonObject previous; // previous verdicts by lesson id (fast variant only)
    QStringList changed;  // chapters changed since the previous review
};

QString stateDir(const ToolContext &context)
{
    return tp::tpDir(context.store, context.orderId);
}

// Fills the previous verdicts and the changed chapters from the saved state. When there is no file
// to open both stay empty, and the fast variant then demands every lesson like the full one.
void readPrevious(const ToolContext &context, Prepared &p)
{
    QFile f(stateDir(context) + QStringLiteral("/rezhim-b.json"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QJsonObject state = QJsonDocument::fromJson(f.readAll()).object();
    p.previous = state.value(QStringLiteral("rezultati")).toObject();
    const QJsonObject before = state.value(QStringLiteral("versii")).toObject();
    const QJsonObject now = tp::versiiNaGlavite(context.store, context.orderId);
    // A chapter added since the review has no earlier version, so the comparison fails and it is
    // listed as changed.
    for (auto it = now.constBegin(); it != now.constEnd(); ++it)
        if (it.value() != before.value(it.key()))
            p.changed << it.key();
}

// Compares with the Cyrillic status of the automatic results, not with the Latin "problem" of the
// rows. A lesson without an automatic result shows no problem.
bool showsProblem(const QHash<QString, tp::AvtoRezultat> &avto, const QString &id)
{
    const auto it = avto.constFind(id);
    return it != avto.cend() && it->status == QStringLiteral("проблем");
}

// Builds the text for the model: in the fast variant first what may be left out, then the lessons
// in register order, then the request to record. The promise that earlier results stand is kept by
// record, so the two must change together.
QString listText(const Prepared &p)
{
    QStringList lines;
    // A first review in the fast variant has nothing to carry over, so this paragraph is left out
    // and the whole list is asked for.
    if (p.fast && !p.previous.isEmpty()) {
        QStringList problems;
        for (auto it = p.previous.constBegin(); it != p.previous.constEnd(); ++it)
            if (it.value().toObject().value(QStringLiteral("rezultat")).toString() == QLatin1String("problem"))
                problems << it.key();
        const QString none = QStringLiteral("няма");
        lines << QStringLiteral("БЪРЗО ТЕХНИЧЕСКО — има предишен преглед (%1 урока). Променени след него: %2. Подай в "
                                "redove само уроците, които проверяваш наново: проблемните (%3) и тези, които засягат "
                                "променените глави; за останалите важи предишният им резултат — не ги подавай и не "
                                "чети главите заради тях.\n")
                     .arg(QString::number(p.previous.size()),
                          p.changed.isEmpty() ? none : p.changed.join(QStringLiteral(", ")),
                          problems.isEmpty() ? none : problems.join(QStringLiteral(", ")));
    }
    lines << QStringLiteral("Режим Б — %1 урока за ТП (Ц, М, Д са за ценовата оферта, мострите и ЕЕДОП — прегледайте "
                            "ги там). Първо: основанията за отстраняване и условията за максимум точки от методиката — "
                            "като проверки за тази поръчка.")
                 .arg(p.uroci.size());
    for (const tp::Urok &u : p.uroci) {
        // The four strings are filled in by one arg call, so a percent sign followed by a digit in
        // a lesson's text is not taken for a place to fill. The text is cut at 700 characters to
        // bound the size of the answer.
        QString line = QStringLiteral("\n%1%2. %3 %4")
                           .arg(u.kritichen ? QStringLiteral("[КРИТИЧЕН] ") : QString(), u.id, u.zaglavie,
                                u.tekst.left(700));
        const auto it = p.avto.constFind(u.id);
        if (it != p.avto.cend())
            line += QStringLiteral("\n   Автоматично: %1%2")
                        .arg(it->status, it->belezhki.isEmpty()
                                             ? QString()
                                             : QStringLiteral(" — ") + it->belezhki.join(QStringLiteral("; ")));
        lines << line;
    }
    lines << QStringLiteral("\nЗапиши: rezhim_b с redove — по един ред за всеки урок по-горе.");
    return lines.join(QLatin1Char('\n'));
}

QString verdictLabel(const QString &verdict)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("ok"), QStringLiteral("минава")},
        {QStringLiteral("problem"), QStringLiteral("ПРОБЛЕМ")},
        {QStringLiteral("neprilozhimo"), QStringLiteral("неприложимо")},
        {QStringLiteral("prieto"), QStringLiteral("прието от потребителя")}};
    // A verdict that is not in the table is shown as it stands.
    return labels.value(verdict, verdict);
}

// Keeps a text within one cell of the Markdown table: a bar would open a new column and a line
// break would end the row. "2|3", a line break and "4" become "2/3 4".
QString cell(QString text)
{
    return text.replace(QLatin1Char('|'), QLatin1Char('/')).simplified();
}

// Writes one table row per lesson in register order, whatever order the rows were submitted in.
// record calls it once every lesson has a row.
QString checkList(const QList<tp::Urok> &uroci, const QHash<QString, QJsonObject> &rows)
{
    QStringList lines{QStringLiteral("# Режим Б — контролен лист преди подаване (uroci-ot-protokoli)"), QString(),
                      QStringLiteral("| Урок | Проверка | Резултат | Къде | Корекция |"),
                      QStringLiteral("|---|---|---|---|---|")};
    for (const tp::Urok &u : uroci) {
        const QJsonObject row = rows.value(u.id);
        // A lesson without a title is shown by the first 80 characters of its text.
        const QString check = u.zaglavie.isEmpty() ? u.tekst.left(80) : u.zaglavie;
        lines << QStringLiteral("| %1%2 | %3 | %4 | %5 | %6 |")
                     .arg(u.id, u.kritichen ? QStringLiteral(" (критичен)") : QString(), cell(check),
                          verdictLabel(row.value(QStringLiteral("rezultat")).toString()),
                          cell(row.value(QStringLiteral("kade")).toString()),
                          cell(row.value(QStringLiteral("korekcia")).toString()));
    }
    lines << QString()
          << QStringLiteral("Ц, М, Д (цена, мостри, ЕЕДОП) — извън ТП: прегледайте ги в ценовата оферта, мострите и "
                            "ЕЕДОП.");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Saves a review when every lesson has a row and no "ok" contradicts an automatic problem;
// otherwise it returns an error before anything is written, and the earlier review stays in place.
ToolResult record(const ToolContext &context, const Prepared &p, const QJsonArray &redove)
{
    QSet<QString> ids;
    for (const tp::Urok &u : p.uroci)
        ids.insert(u.id);
    QHash<QString, QJsonObject> rows;
    for (const QJsonValue &v : redove) {
        const QJsonObject row = v.toObject();
        const QString id = row.value(QStringLiteral("urok")).toString().trimmed();
        // Rows for ids outside the lesson list are ignored. When a lesson is submitted twice, the
        // later row replaces the earlier one.
        if (ids.contains(id))
            rows.insert(id, row);
    }
    QStringList missing;
    QStringList conflicts;
    for (const tp::Urok &u : p.uroci) {
        const bool problem = showsProblem(p.avto, u.id);
        // In the fast variant a lesson left out takes over its previous row, with two exceptions:
        // an earlier "problem" has to be judged again, and so has an earlier "ok" that the
        // automatic check now contradicts. If Т7 was "ok" and now shows a problem, leaving it out
        // reports it as missing. An earlier "prieto" is carried over even then.
        if (!rows.contains(u.id) && p.fast) {
            const QJsonObject before = p.previous.value(u.id).toObject();
            const QString verdict = before.value(QStringLiteral("rezultat")).toString();
            if (!before.isEmpty() && verdict != QLatin1String("problem") && !(verdict == QLatin1String("ok") && problem))
                rows.insert(u.id, before);
        }
        if (rows.contains(u.id)) {
            // Just "ok" clashes with an automatic problem. The verdicts "problem", "neprilozhimo"
            // and "prieto" are taken as given. The first note is the headline of the automatic
            // result.
            if (problem && rows.value(u.id).value(QStringLiteral("rezultat")).toString() == QLatin1String("ok"))
                conflicts << QStringLiteral("%1 — автоматично: %2").arg(u.id, p.avto.value(u.id).belezhki.value(0));
        } else {
            missing << u.id;
        }
    }
    // Both kinds of fault are reported together, so the model can correct them in one further
    // call.
    if (!missing.isEmpty() || !conflicts.isEmpty())
        return ToolResult::error(
            QStringLiteral("Прегледът не е записан.%1%2")
                .arg(missing.isEmpty() ? QString()
                                       : QStringLiteral("\nЛипсват уроците: %1.").arg(missing.join(QStringLiteral(", "))),
                     conflicts.isEmpty() ? QString()
                                         : QStringLiteral("\n„ok“, а програмата намира проблем:\n- ")
                                               + conflicts.join(QStringLiteral("\n- "))));
    QStringList problems;
    int accepted = 0;
    QJsonObject results;
    for (const tp::Urok &u : p.uroci) {
        const QString verdict = rows.value(u.id).value(QStringLiteral("rezultat")).toString();
        if (verdict == QLatin1String("problem"))
            problems << u.id;
        else if (verdict == QLatin1String("prieto"))
            ++accepted;
        // The whole row is stored, not the verdict alone, because a later fast review takes it
        // over together with its place and correction.
        results.insert(u.id, rows.value(u.id));
    }
    // The keys "versii" and "problemi" are read by rezhimBSastoyanie, "rezultati" and "versii" by
    // readPrevious; renaming one here means renaming it there.
    const QJsonObject state{{QStringLiteral("versii"), tp::versiiNaGlavite(context.store, context.orderId)},
                            {QStringLiteral("problemi"), int(problems.size())},
                            {QStringLiteral("prieti"), accepted},
                            {QStringLiteral("rezultati"), results}};
    const QString dir = stateDir(context);
    QString error;
    // The check list goes first: a state file is never left without it.
    bool written = QDir().mkpath(dir);
    if (!written)
        error = QStringLiteral("папката %1 не може да се създаде").arg(dir);
    // Each step runs only if the one before it succeeded, so the error text belongs to the step
    // that failed.
    written = written && writeFileViaTemp(dir + QStringLiteral("/rezhim-b.md"), checkList(p.uroci, rows).toUtf8(), &error)
              && writeFileViaTemp(dir + QStringLiteral("/rezhim-b.json"),
                                  QJsonDocument(state).toJson(QJsonDocument::Indented), &error);
    if (!written)
        return ToolResult::error(QStringLiteral("Режим Б не е записан: %1").arg(error));
    // Sent after both files are written, so whoever reacts to the signal can read the new state.
    Q_EMIT context.store->orderChanged(context.orderId);
    ToolResult r;
    // A review with problems is saved and returned as a success, not as an error. Its problem
    // count in the state keeps rezhimBSastoyanie asking for another one.
    if (!problems.isEmpty()) {
        r.text = QStringLiteral("Режим Б е записан: %1 с проблем (%2) — поправи %3 и мини rezhim_b наново.")
                     .arg(bgnum::counted(problems.size(), QStringLiteral("урок"), QStringLiteral("урока")), problems.join(QStringLiteral(", ")),
                          bgnum::noun(problems.size(), QStringLiteral("го"), QStringLiteral("ги")));
        r.detail = bgnum::counted(problems.size(), QStringLiteral("проблем"), QStringLiteral("проблема"));
    } else {
        // Reached when no verdict is "problem", so lessons judged not applicable or accepted by
        // the user are among those said to pass; the accepted ones are also counted apart.
        r.text = QStringLiteral("Режим Б е записан (документи/тп/rezhim-b.md): %1%2.")
                     .arg(p.uroci.size() == 1 ? QStringLiteral("единственият урок минава")
                                              : QStringLiteral("всички %1 минават").arg(bgnum::counted(p.uroci.size(), QStringLiteral("урок"), QStringLiteral("урока"))),
                          accepted > 0 ? QStringLiteral(" (%1 от потребителя)").arg(bgnum::counted(accepted, QStringLiteral("приет"), QStringLiteral("приети"))) : QString());
        r.detail = QStringLiteral("минава");
    }
    return r;
}

} // namespace tp_rezhimbtool_detail

RezhimBTool::RezhimBTool(Roots roots)
    : m_roots(std::move(roots))
{
}

// The sentences of rezhimBSastoyanie and listText tell the model to call the tool by this name, so
// they must change with it.
QString RezhimBTool::name() const
{
    return QStringLiteral("rezhim_b");
}

QString RezhimBTool::sections() const
{
    return QStringLiteral("03");
}

// Tells the model the rules that record enforces, such as the refused "ok" and the need for every
// lesson. The agreement of the user behind "prieto" is asked for here but not checked by record.
QString RezhimBTool::description() const
{
    return QStringLiteral(
        "Режим Б на uroci-ot-protokoli — последната проверка преди предаване, върху готовото ТП. Без redove — уроците "
        "от регистъра за ТП (Т, О, С1; Г при график), критичните отбелязани, с автоматичните резултати на програмата "
        "(чуждият обхват Т1, съгласуваността Т7, задължителните раздели Т12, матриците Т6/Т16, заместителите О4). "
        "Провери всеки урок в главите (read_document, read_order_file) и запиши таблицата с redove: [{urok, rezultat: "
        "ok | problem | neprilozhimo | prieto, kade, korekcia}] — всеки урок от списъка по веднъж. „ok“ не се "
        "приема, когато автоматичната проверка показва проблем; „prieto“ — само след изрично съгласие на потребителя "
        "(ask_user). Поправи проблемите и мини отново — ТП е готово, когато всички уроци минават.");
}

// "redove" is not listed as required, because leaving it out is how the model asks for the
// lessons. The verdict strings of the enum are the ones record compares and verdictLabel
// translates, so a new one has to be added in all three places.
QJsonObject RezhimBTool::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    const QJsonObject row{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("urok"), text},
                     {QStringLiteral("rezultat"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                  {QStringLiteral("enum"),
                                   QJsonArray{QStringLiteral("ok"), QStringLiteral("problem"),
                                              QStringLiteral("neprilozhimo"), QStringLiteral("prieto")}}}},
                     {QStringLiteral("kade"), text},
                     {QStringLiteral("korekcia"), text}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("urok"), QStringLiteral("rezultat")}},
        {QStringLiteral("additionalProperties"), false}};
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("redove"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), row}}}}},
            {QStringLiteral("additionalProperties"), false}};
}

QString RezhimBTool::icon() const
{
    return QStringLiteral("fact_check");
}

// Uses the same test as run, so the title matches the mode that will be carried out.
QString RezhimBTool::title(const QJsonObject &input) const
{
    return input.contains(QStringLiteral("redove")) ? QStringLiteral("Режим Б — записва прегледа")
                                                    : QStringLiteral("Режим Б — уроците преди подаване");
}

ToolResult RezhimBTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = tp_rezhimbtool_detail;
    if (!tp::orderBound(context))
        return ToolResult::error(tp::notBoundText());
    // The roots are asked for on each run, not kept from the construction, so a change in them
    // takes effect at the next call. Without a provider the list is empty.
    const QList<QString> roots = m_roots ? m_roots() : QList<QString>();
    const QString path = tp::urociSkill(roots);
    if (path.isEmpty())
        return ToolResult::error(QStringLiteral("Умението uroci-ot-protokoli го няма в базата на програмата."));
    d::Prepared p;
    // The second argument tells whether the order has a schedule with tasks, since the lessons
    // about schedules apply just then.
    p.uroci = tp::urociZaTP(tp::chetiUroci(path), !tp::loadSchedule(context.store, context.orderId).tasks.isEmpty());
    // A review of no lessons would pass every proposal.
    if (p.uroci.isEmpty())
        return ToolResult::error(QStringLiteral("В регистъра няма уроци за ТП."));
    // Computed in both modes, so a submitted "ok" is judged against the findings at the time of
    // recording, not those shown with the list.
    p.avto = tp::avtomatichni(context.store, context.orderId, roots);
    p.fast = tp::barzoTP(context.store, context.orderId);
    if (p.fast)
        d::readPrevious(context, p);
    // The presence of the key decides, not its content. An empty array goes to record, where the
    // full variant reports all lessons as missing, while the fast one may fill every row from the
    // previous review.
    if (!input.contains(QStringLiteral("redove"))) {
        ToolResult r;
        r.text = d::listText(p);
        r.detail = QStringLiteral("%1 урока").arg(p.uroci.size());
        return r;
    }
    return d::record(context, p, input.value(QStringLiteral("redove")).toArray());
}
