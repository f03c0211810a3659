/*
 * Checks the wording of one parsed chapter against the order's data and adds what it finds to the
 * shared Run. checkContent goes over the comments and paragraphs first, then lets the first
 * heading decide whether the declaration and guarantee rules apply. The guarantee rules read the
 * chapter from three sides: the parsed tables, the outline titles and the raw text. checkDeadlines
 * and checkForeignNames search the raw text on their own, and checkNoDeadline speaks for the whole
 * proposal. Beyond the findings no rule here changes the Run, so none depends on an earlier one.
 */
#include "domains/tp/checks/rulesetrun.h"
#include "core/bgcount.h"

#include "domains/tp/chapters/normcitations.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp::rulesetrun {

namespace rulescontentimpl {

QRegularExpression insensitive(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// Anchored at the start, so a heading that only mentions a declaration further on does not count;
// checkDeclaration trims the title before matching.
const QRegularExpression &declarationPattern()
{
    static const QRegularExpression p = insensitive(QStringLiteral("^(декларация|информация по чл\\.?\\s*102)"));
    return p;
}

const QRegularExpression &guaranteeStem()
{
    static const QRegularExpression p = insensitive(QStringLiteral("гаранц"));
    return p;
}

const QRegularExpression &yearsPattern()
{
    // Takes „5 години“ and „5 (пет) години“ alike: the bracketed part is optional and limited to
    // 30 characters.
    static const QRegularExpression p(
        QStringLiteral("(\\d+)\\s*(?:\\([^)]{1,30}\\)\\s*)?(?:години|година|год\\.)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return p;
}

const QRegularExpression &deadlinePattern()
{
    // The gap after „срок“ is lazy, so the group gets the whole number. In „срок от 120 календарни
    // дни“ a greedy gap would swallow the 1 and capture 20. The gap stops at a full stop or line
    // break, which keeps the number in the same sentence as the word.
    static const QRegularExpression p = insensitive(
        QStringLiteral("срок[^.\\n]{0,80}?(\\d{2,4})\\s*(?:\\([^)]*\\)\\s*)?календарни\\s+дни"));
    return p;
}

struct GuaranteeSection
{
    QString name;
    QRegularExpression pattern;
};

// The sections the method asks of the guarantee chapter; matched against
// lower-cased heading titles.
const QList<GuaranteeSection> &guaranteeSections()
{
    // The patterns are lower case and carry no case-insensitive option, so a new row must be lower
    // case as well; checkGuaranteeSections lower-cases the titles to suit. The table is built on
    // the first call and reused for later chapters.
    static const QList<GuaranteeSection> table = [] {
        const auto row = [](const char *name, const char *pattern) {
            return GuaranteeSection{QString::fromUtf8(name),
                QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption)};
        };
        return QList<GuaranteeSection>{
            row("мониторинга и установяването на дефекти (огледи, честота, какво се наблюдава по видовете "
                "работи)",
                "мониторинг|оглед|наблюдени|установяване|диагностик"),
            row("отстраняването на дефектите (екипи, механизация, технология по вида дефект, протоколи)",
                "отстраняв|действи[ея] при|реакция при|ремонт"),
            row("комуникацията с Възложителя през гаранционния период (уведомяване, регистър, протоколи, "
                "отчети)",
                "комуникац|взаимовръзк|взаимодейств|уведомяв|сигнал"),
            row("времевия план за мобилизация — от уведомлението до отстраняването, в договорния срок",
                "мобилизац|времеви план|срок\\p{L}* за реакция|време за реакция|план за действие"),
        };
    }();
    return table;
}

QString sectionTitle(const ChapterRun &ch, int blockIndex)
{
    const QList<int> path = ch.parsed.pathTo(blockIndex);
    return path.isEmpty() ? QString() : ch.parsed.outline.at(path.last()).title.left(90);
}

void checkComments(Run &run, const ChapterRun &ch)
{
    for (int i = 0; i < ch.parsed.blocks.size(); ++i) {
        const Block &b = ch.parsed.blocks.at(i);
        if (b.kind == Block::Comment && b.text.contains(QStringLiteral("без източник"), Qt::CaseInsensitive)) {
            // White space is collapsed before the cut, so a comment spread over several lines
            // becomes one line and the 160 characters are spent on its words.
            const QString comment = QString(b.text)
                                        .remove(QLatin1String("<!--"))
                                        .remove(QLatin1String("-->"))
                                        .simplified()
                                        .left(160);
            // Both values go into one arg() call, which fills the places in a single pass; with
            // chained calls a „%2“ inside the title would be taken for a place to fill.
            run.warning(ch.entry.id, b.line, QStringLiteral("no-source"),
                QStringLiteral("„%1“ — %2: написано без вариант в базата — прегледайте технологията (числата, "
                               "нормите, последователността).")
                    .arg(sectionTitle(ch, i), comment));
        }
        if (b.kind == Block::Paragraph && isScoringText(b.text) && b.text.contains(QStringLiteral("Точки")))
            run.warning(ch.entry.id, b.line, QStringLiteral("scoring-text"),
                QStringLiteral("„%1“ е начинът на оценка в ЦАИС ЕОП — не е част от ТП: махнете реда.")
                    .arg(b.text.left(100)));
    }
}

// Warns when a chapter that opens as a declaration is short: 1499 characters give the warning,
// 1500 do not.
void checkDeclaration(Run &run, const ChapterRun &ch, const Block &heading)
{
    const QString text = heading.text.trimmed();
    if (!declarationPattern().match(text).hasMatch() || ch.parsed.chars >= 1500)
        return;
    const QString hint = text.contains(QLatin1String("102"))
        ? QStringLiteral("отговорът на въпроса по чл. 102, ал. 1 ЗОП с данните на участника, кои части от "
                         "предложението не съдържат търговска тайна и забележката по чл. 102, ал. 2 ЗОП "
                         "(предложенията, които се оценяват, не могат да са конфиденциални); при „Да“ — "
                         "описание на приложения документ.")
        : QStringLiteral("текстът на декларацията по образеца на Възложителя с наименованието на участника и "
                         "как са спазени задълженията — данъци и осигуровки, опазване на околната среда, "
                         "закрила на заетостта, условия на труд — и откъде се получава информация за тях (НАП, "
                         "ИАОС/РИОСВ, Агенция по заетостта, ИА „Главна инспекция по труда“).");
    run.warning(ch.entry.id, heading.line, QStringLiteral("declaration-thin"),
        QStringLiteral("Декларативната глава е само %1 — напишете я изцяло: %2")
            .arg(bgnum::counted(ch.parsed.chars, QStringLiteral("знак"), QStringLiteral("знака")), hint));
}

bool hasTermsTable(const ChapterRun &ch)
{
    // Four rows are the least that counts: the first, which must mention „срок“, and three more.
    // The size test comes first, so rows.first() is not called on an empty table.
    return std::any_of(ch.parsed.blocks.cbegin(), ch.parsed.blocks.cend(), [](const Block &b) {
        return b.kind == Block::Table && b.rows.size() >= 4
               && b.rows.first().join(QLatin1Char(' ')).contains(QStringLiteral("срок"), Qt::CaseInsensitive);
    });
}

// Passes as soon as one deadline from the contract also appears in the chapter. The two are
// compared by duration key, so the chapter need not repeat the contract's sentence.
void checkGuaranteeDeadline(Run &run, const ChapterRun &ch, int line)
{
    const QList<DefectDeadline> deadlines = contractDefectDeadlines(run.input.contractText);
    if (deadlines.isEmpty())
        return;
    const QStringList keys = durationKeys(ch.entry.text);
    if (std::any_of(deadlines.cbegin(), deadlines.cend(), [&](const DefectDeadline &d) { return keys.contains(d.key); }))
        return;
    QStringList quoted;
    // At most two sentences are quoted, each cut to 220 characters, to keep the message short.
    for (int i = 0; i < std::min<qsizetype>(2, deadlines.size()); ++i)
        quoted << QStringLiteral("„%1“").arg(deadlines.at(i).sentence.left(220));
    run.warning(ch.entry.id, line, QStringLiteral("guarantee-deadline"),
        QStringLiteral("Договорният срок за дефектите го няма в главата — проектът на договор: %1. Напишете го "
                       "дословно (с члена) и че огледът и отстраняването се изпълняват в него; без собствени "
                       "продължителности, които го надвишават (метод, раздел 6).")
            .arg(quoted.join(QStringLiteral("; "))));
}

// Gathers the titles below chapter level into one string and tries each topic on it. One title can
// satisfy several topics: „Оглед и ремонт“ answers the first by „оглед“ and the second by
// „ремонт“. The missing topics share one warning.
void checkGuaranteeSections(Run &run, const ChapterRun &ch, int line)
{
    QString headings;
    for (const OutlineEntry &e : ch.parsed.outline)
        if (e.level >= 2)
            headings += e.title.toLower() + QLatin1Char('\n');
    QStringList missing;
    for (const GuaranteeSection &s : guaranteeSections())
        if (!s.pattern.match(headings).hasMatch())
            missing << s.name;
    if (missing.isEmpty())
        return;
    run.warning(ch.entry.id, line, QStringLiteral("guarantee-sections"),
        QStringLiteral("Гаранционната глава няма раздел за: %1 — по метода (раздел 2, ред 5; раздел 6) и "
                       "типовата тема от файл 11 на базата (insert_block с from: {baza: N}, пригодено за "
                       "обекта).")
            .arg(missing.join(QStringLiteral("; "))));
}

void checkGuaranteeYears(Run &run, const ChapterRun &ch)
{
    const QString &text = ch.entry.text;
    auto it = yearsPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The window is 400 characters from 200 before the number: a match at 1000 looks at 800 to
        // 1199. Near the start it is clamped, so a match at 50 looks at 0 to 399.
        const qsizetype from = std::max<qsizetype>(0, m.capturedStart() - 200);
        if (!guaranteeStem().match(text.mid(from, 400)).hasMatch())
            continue;
        run.warning(ch.entry.id, lineAt(text, m.capturedStart()), QStringLiteral("guarantee-years"),
            QStringLiteral("„%1“ — гаранционен срок в години: сверете го с актуалния чл. 20, ал. 4 от Наредба "
                           "№ 2/31.07.2003 г. (или с документацията на поръчката) — сроковете не се пишат по "
                           "памет.")
                .arg(m.captured()));
        // One warning per chapter is enough, so the search ends at the first term in years that
        // stands near the guarantee stem.
        return;
    }
}

// Applies only if the first heading is of level 1 and names a guarantee. The four rules are
// independent, so one chapter can collect up to four warnings.
void checkGuarantee(Run &run, const ChapterRun &ch, const Block &heading)
{
    if (heading.level != 1 || !guaranteeStem().match(heading.text).hasMatch())
        return;
    if (!hasTermsTable(ch))
        run.warning(ch.entry.id, heading.line, QStringLiteral("guarantee-terms"),
            QStringLiteral(
                "Гаранционните срокове не са по видове работи: таблица „Вид работа (по КСС) | Гаранционен срок "
                "| Начало на срока“ за всеки вид работа от КСС — минималният срок по чл. 20, ал. 4 от Наредба "
                "№ 2/31.07.2003 г. в актуалната ѝ редакция (метод, раздел 6). Срок в години — само от текста на "
                "ал. 4, който потребителят дава (ask_user), не по памет; иначе „не по-кратък от минималния по "
                "чл. 20, ал. 4 от Наредба № 2/31.07.2003 г.“; за оборудване с гаранционна карта — и гаранцията "
                "на производителя."));
    checkGuaranteeDeadline(run, ch, heading.line);
    checkGuaranteeSections(run, ch, heading.line);
    checkGuaranteeYears(run, ch);
}

} // namespace rulescontentimpl

void checkContent(Run &run, const ChapterRun &ch)
{
    using namespace rulescontentimpl;
    checkComments(run, ch);
    const auto first = std::find_if(ch.parsed.blocks.cbegin(), ch.parsed.blocks.cend(),
                                    [](const Block &b) { return b.kind == Block::Heading; });
    // Without a heading there is no title to judge the chapter by, so only the comment and
    // paragraph rules have run.
    if (first == ch.parsed.blocks.cend())
        return;
    checkDeclaration(run, ch, *first);
    checkGuarantee(run, ch, *first);
}

// Compares each term in calendar days with the order's: with 120 given, „срок 90 календарни дни“
// is an error and „срок 120 календарни дни“ passes.
void checkDeadlines(Run &run, const ChapterRun &ch)
{
    const int days = run.input.deadlineDays;
    if (days <= 0)
        return;
    auto it = rulescontentimpl::deadlinePattern().globalMatch(ch.entry.text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).toInt() == days)
            continue;
        run.error(ch.entry.id, lineAt(ch.entry.text, m.capturedStart()), QStringLiteral("deadline"),
            QStringLiteral("Срок %1 календарни дни, а по поръчката е %2.").arg(m.captured(1), QString::number(days)));
    }
}

void checkForeignNames(Run &run, const ChapterRun &ch)
{
    for (const QString &raw : run.input.foreignNames) {
        const QString name = raw.trimmed();
        // The search finds parts of words, so a name of one or two characters would turn up in
        // ordinary text.
        if (name.size() < 3)
            continue;
        const QStringList &own = run.input.ownNames;
        // A name contained in one of this order's own is allowed: „Север“ is skipped when the
        // order has „Парк Север“.
        if (std::any_of(own.cbegin(), own.cend(), [&](const QString &o) { return o.contains(name, Qt::CaseInsensitive); }))
            continue;
        const qsizetype at = ch.entry.text.indexOf(name, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        run.error(ch.entry.id, lineAt(ch.entry.text, at), QStringLiteral("foreign-name"),
            QStringLiteral("„%1“ е име от стария обект — пренапишете за тази поръчка.").arg(name));
    }
}

// A deadline of 0 makes checkDeadlines return at once for each chapter; this single warning says
// so for the proposal as a whole.
void checkNoDeadline(Run &run)
{
    if (run.input.deadlineDays == 0)
        run.warning(QString(), 0, QStringLiteral("no-deadline"),
            QStringLiteral("Срокът за изпълнение не е в параметрите — сроковете в текста не са сверени."));
}

} // namespace tp::rulesetrun
