// The frame rows of a built schedule, word for word as the company's
// schedule template has them.
#include "domains/lkg/ramka.h"

#include <algorithm>
#include <cmath>

namespace lkg {

namespace {

// The staff texts that recur.
const char16_t kTeam1[]
    = u"Длъжностно лице по безопасност и здраве; Експерт контрол върху качеството; "
      u"Ръководител обект; Технически ръководител";
// The four posts of kTeam1 in another order, with the surveyor added at the end. The order is part
// of the wording, so this text cannot be made by appending to kTeam1.
const char16_t kTeam2[]
    = u"Технически ръководител; Ръководител обект; Длъжностно лице по безопасност и "
      u"здраве; Експерт контрол върху качеството; Правоспособно лице по геодезия";
// Staff of the act-2 rows for tests and for removing defects. The cleaning row in closingByAct2
// names the same four posts in a different order and therefore keeps its own literal.
const char16_t kQuality[]
    = u"Експерт по „Контрол по качеството“; Технически ръководител; Ръководител обект; "
      u"Експерт по „ЗБУТ“";
const char16_t kManagers[] = u"Ръководител обект; Технически ръководител";
const char16_t kAcceptors[]
    = u"Технически ръководител; Ръководител обект (упълномощен представител на "
      u"Управителя); Управител";
const char16_t kOrdinance[] = u"Наредба № 3";

// Turns a literal of the table into a QString. No length is passed, so the text must end with a
// null character, as every u"" literal does; an empty literal gives an empty string, which is how
// rows without resources are written.
QString frameText(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// A stage or branch heading: only its text, level and framework flag.
FrameRow frameHeading(
    FrameBlock block, Framing framing, const char16_t *text, int level, bool framework)
{
    // What is not set here keeps the defaults of FrameRow: no workers, no link, no role and
    // FrameDays::Zero. RowKind::Branch also keeps the heading out of the numbering that the link
    // fields use, so headings can be added without renumbering the links of the rows below them.
    FrameRow r;
    r.block = block;
    r.framing = framing;
    r.description = frameText(text);
    r.kind = RowKind::Branch;
    r.level = level;
    r.framework = framework;
    return r;
}

// The site preparation, with one opening row for each framing and a common remainder. Rows that
// name neither block nor framing rely on the defaults of FrameRow, Preparation and Any, so
// changing those defaults would move them. Designated initialisers must follow the order in which
// FrameRow declares its fields.
QList<FrameRow> preparationRows()
{
    // The letter row and the act row are alternatives, so both are number 1 in their own framing
    // and the shared rows are 2 to 7 in either one. Mobilisation (2) starts with row 1, the
    // agreement on dumping places (3) finishes with row 2, the signs (5) follow row 2, the terrain
    // work (4) and the site base (6) both follow row 5, and the traffic agreement (7) finishes
    // with row 6. Row 4 thus points forward to a later row. Inserting or moving a row here means
    // renumbering these links.
    return {
        frameHeading(FrameBlock::Preparation, Framing::Any,
            u"Етап Предварителна подготовка на строителството", 1, true),
        { .block = FrameBlock::Preparation,
            .framing = Framing::Letter,
            .description = frameText(u"Акт 2а, Възлагателно писмо"),
            .itr = true,
            .resources = frameText(u"Лаптоп; принтер; измервателни средства; служебен автомобил"),
            .specialists
            = frameText(u"Ръководител проект; Технически ръководител; Координатор по ЗБУТ; "
                        u"Представител на изпълнителя"),
            .basis = frameText(u"Възлагателно писмо"),
            .days = FrameDays::One },
        { .block = FrameBlock::Preparation,
            .framing = Framing::Act2,
            .description = frameText(
                u"Съставяне на акт образец № 2 за откриване на строителната площадка, съгласно "
                u"Наредба № 3 и Подготовка на строителната площадка по документи"),
            .itr = true,
            .specialists = frameText(kAcceptors),
            .basis = frameText(kOrdinance),
            .days = FrameDays::One },
        { .description = frameText(
              u"Мобилизация на техника и оборудване - Доставка на материалите и механизацията, "
              u"товаро – разтоварни дейности"),
            .resources = frameText(u"Товарен автомобил с кран; Влекач с ремарке; Общ работник[2]"),
            .specialists = frameText(kTeam1),
            .workers = 2,
            .days = FrameDays::D5,
            .link = 1,
            .linkType = LinkType::SS },
        { .description
            = frameText(u"Уточняване на местата за извозване на земни маси, строителни отпадъци и "
                        u"съгласуване с общинската администрация"),
            .itr = true,
            .specialists = frameText(kTeam1),
            .days = FrameDays::One,
            .link = 2,
            .linkType = LinkType::FF },
        { .description = frameText(
              u"Подготовка за започване на СМР на обекта, вкл.почистване на терена, определяне на "
              u"места за почистване на строителни машини и др."),
            .resources = frameText(u"Мини челен товарач; Самосвал; Общ работник[2]; Багер"),
            .specialists = frameText(kTeam1),
            .workers = 2,
            .days = FrameDays::D4,
            .link = 5 },
        { .description = frameText(
              u"Монтаж на табели и знаци ЗБУТ, обезопасяване на работните площадки, монтаж на "
              u"временни ограда, сигнални ленти, предпазни заграждения и предупредителна "
              u"сигнализация"),
            .resources = frameText(u"Товарен автомобил с кран; Общ работник[2]"),
            .specialists = frameText(kTeam1),
            .workers = 2,
            .days = FrameDays::D4,
            .link = 2 },
        { .description = frameText(
              u"Организация на строителната площадка – Изграждане на временна строителна и "
              u"складова база. Временно селище за обекта и осигуряване на временни "
              u"ел.захранване, водоснабдяване и доставка на контейнери за отпадъци, "
              u"фургони,санитарни условия,площ за складиране"),
            .resources = frameText(
                u"Общ работник[2]; Мини челен товарач; Самосвал; Багер; Товарен автомобил с кран"),
            .specialists = frameText(
                u"Технически ръководител; Ръководител обект; Длъжностно лице по безопасност и "
                u"здраве; Експерт контрол върху качеството"),
            .workers = 2,
            .days = FrameDays::D6,
            .link = 5 },
        { .description = frameText(
              u"Съгласуване на временната организация и осигуряване на приемането й от всички "
              u"заинтересовани страни, съгласно Българското законодателство."),
            .itr = true,
            .specialists = frameText(u"Технически ръководител; Ръководител обект"),
            .days = FrameDays::D3,
            .link = 6,
            .linkType = LinkType::FF },
    };
}

// An activity that lasts the whole term; ITR exactly when it has no workers.
FrameRow accompanyingRow(const char16_t *description, const char16_t *resources,
    const char16_t *specialists, int workers, FrameRole role)
{
    // Level 3 places the row under the level 2 heading that constructionRows puts before it. The
    // framing stays Any, so the row serves both closings. FrameDays::One makes frameDays return 1
    // for it whatever the construction days are; the long duration is carried by wholeTerm and the
    // role, not by this value.
    return { .block = FrameBlock::Accompanying,
        .description = frameText(description),
        .level = 3,
        .itr = workers == 0,
        .wholeTerm = true,
        .resources = frameText(resources),
        .specialists = frameText(specialists),
        .workers = workers,
        .days = FrameDays::One,
        .role = role };
}

// The accompanying activities and then the heading of the works proper. That heading is the single
// row of FrameBlock::Works and comes last, so that the bill's rows can follow it.
QList<FrameRow> constructionRows()
{
    // Five rows end with the last closing activity, while the one for acts and protocols runs on
    // to the final milestone. Guarding the site and keeping the records are passed 0 workers and
    // so become ITR rows; the other four have 1 worker each. The worker count is a separate
    // argument and is not taken from the number in brackets in the resources text, so the two must
    // be kept in step by hand.
    return {
        frameHeading(FrameBlock::Accompanying, Framing::Any, u"Етап Изпълнение на СМР", 1, true),
        frameHeading(
            FrameBlock::Accompanying, Framing::Any, u"Дейности съпровождащи изпълнението", 2, true),
        accompanyingRow(u"Мерки по ЗБУТ през целия период на изпълнение на обекта",
            u"Товарен автомобил с кран; Общ работник[1]", kTeam2, 1, FrameRole::EndsWithClosing),
        accompanyingRow(
            u"Съгласуване на временната организация и осигуряване на приемането й от всички "
            u"заинтересовани страни, съгласно Българското законодателство. Въвеждане на ВОД във "
            u"временното селище и за обслужване на транспортния поток През целия период на СМР",
            u"Товарен автомобил с кран; Общ работник[1]", kTeam2, 1, FrameRole::EndsWithClosing),
        accompanyingRow(
            u"Трасиране на работните зони, даване на нива. Срещи с експлоатационни дружества при "
            u"необходимост. Геодезическо заснемане и даване на нива през целия период на "
            u"изпълнение",
            u"Общ работник; Геодезически инструменти; Лек автомобил; Снимачна техника", kTeam2, 1,
            FrameRole::EndsWithClosing),
        accompanyingRow(u"Доставка на материали, товаро – разтоварни дейности през целия период",
            u"Товарен автомобил с кран", kTeam2, 1, FrameRole::EndsWithClosing),
        accompanyingRow(u"Охрана на обекта", u"Лек автомобил", u"Ръководител обект", 0,
            FrameRole::EndsWithClosing),
        accompanyingRow(
            u"Съставяне на актове и протоколи по Наредба №3, осигуряване на документи, доказващи "
            u"качеството на влаганите материали. Съставяне на строителни книжа - през целия период",
            u"Лаптоп[2]; Копирна техника; Лек автомобил; Снимачна техника", kTeam2, 0,
            FrameRole::EndsWithMilestone),
        frameHeading(FrameBlock::Works, Framing::Any, u"Същинско изпълнение на СМР", 2, true),
    };
}

// The closing for the framing by assignment letter: a heading, two activities and the milestone.
// The roles LastClosing and FinalMilestone must each appear once in this framing, because the
// accompanying rows are shared and find their end through them.
QList<FrameRow> closingByLetter()
{
    // Neither activity names a link, so both keep 0, which stands for no predecessor in the table.
    // The milestone sets no days and therefore stays at FrameDays::Zero, while the two activities
    // get the length from closingDays.
    return {
        frameHeading(FrameBlock::Closing, Framing::Letter, u"Демобилизация", 1, true),
        { .block = FrameBlock::Closing,
            .framing = Framing::Letter,
            .description = frameText(u"Отстраняване на забележки"),
            .resources
            = frameText(u"Ръчен и електрически инструмент според вида работа; транспорт"),
            .specialists = frameText(u"Технически ръководител; Съответните специализирани лица"),
            .workers = 2,
            .days = FrameDays::Closing },
        { .block = FrameBlock::Closing,
            .framing = Framing::Letter,
            .description = frameText(u"Демобилизация"),
            .resources = frameText(u"Товарен автомобил; бус; колички; почистваща техника"),
            .specialists = frameText(u"Ръководител проект; Технически ръководител; Общи работници"),
            .workers = 2,
            .days = FrameDays::Closing,
            .role = FrameRole::LastClosing },
        { .block = FrameBlock::Closing,
            .framing = Framing::Letter,
            .description = frameText(u"Акт 15 и приемно-предавателен протокол"),
            .kind = RowKind::Milestone,
            .itr = true,
            .resources = frameText(u"Лаптоп; принтер; измервателни средства; фотоапарат"),
            .specialists = frameText(
                u"Ръководител проект; Технически ръководител; Специалист контрол по качеството; "
                u"Представител на изпълнителя"),
            .basis = frameText(kOrdinance),
            .role = FrameRole::FinalMilestone },
    };
}

// One closing activity of the act-2 framing.
FrameRow acceptanceRow(const char16_t *description, const char16_t *resources,
    const char16_t *specialists, int workers, int link = 0, FrameRole role = FrameRole::None)
{
    // The link type is SS even when link is 0; it then has nothing to apply to, since 0 means no
    // predecessor. As in accompanyingRow, a count of 0 workers marks the row as ITR, so a row done
    // by workers must pass a positive number.
    return { .block = FrameBlock::Closing,
        .framing = Framing::Act2,
        .description = frameText(description),
        .itr = workers == 0,
        .resources = frameText(resources),
        .specialists = frameText(specialists),
        .workers = workers,
        .days = FrameDays::Closing,
        .link = link,
        .linkType = LinkType::SS,
        .role = role };
}

// A row for what happens after the offered term. It has no days, workers, staff or link, and its
// kind makes rowLine in the stored text leave the days, start and end cells blank.
FrameRow outsideTermRow(const char16_t *description)
{
    return { .block = FrameBlock::Closing,
        .framing = Framing::Act2,
        .description = frameText(description),
        .kind = RowKind::OutsideTerm };
}

// The closing for the act-2 framing, followed by two stages that lie outside the offered term. It
// carries its own LastClosing and FinalMilestone, one of each, just as closingByLetter does for
// the other framing.
QList<FrameRow> closingByAct2()
{
    // Without the headings the rows count from 1: tests, handing over for inspection, removal of
    // defects, final handover (4), as-built papers (5), documents (6), cleaning (7) and the
    // milestone (8). Rows 5, 6 and 7 pass link 4, so they start together with the final handover.
    // A new row before it would shift that number and require changing all three links. The first
    // four rows pass no link.
    return {
        frameHeading(FrameBlock::Closing, Framing::Act2,
            u"Етап Приемане на изпълнените СМР и предаване на Възложителя", 1, true),
        acceptanceRow(
            u"Проби и изпитания за приемане на обекта от Възложителя", u"Лаборатория", kQuality, 0),
        acceptanceRow(
            u"Приемо-предаване на изпълнените СМР на Възложителя за преглед", u"", kManagers, 0),
        acceptanceRow(u"Отстраняване на констатирани нередности при приемане (при необходимост)",
            u"Товарен автомобил с кран", kQuality, 2),
        acceptanceRow(
            u"Окончателно предаване, проверка и приемане на изпълнените СМР на Възложителя", u"",
            kManagers, 0),
        acceptanceRow(u"Изготвяне и заверяване при необходимост на екзекутивна документация за "
                      u"обекта/строежа "
                      u"(при необходимост)",
            u"", kManagers, 0, 4),
        acceptanceRow(u"Предаване на документация на Възложителя", u"", u"Ръководител обект", 0, 4),
        acceptanceRow(
            u"Почистване на площадката, възстановяване на засегнати терени и демобилизация",
            u"Товарен автомобил с кран",
            u"Ръководител обект; Технически ръководител; Експерт по „ЗБУТ“; Експерт по „Контрол по "
            u"качеството“",
            2, 4, FrameRole::LastClosing),
        { .block = FrameBlock::Closing,
            .framing = Framing::Act2,
            .description = frameText(
                u"Приемане на обекта от Възложителя, съставяне и подписване на Констативен акт за "
                u"установяване годността за приемане на строежа съгласно чл. 7, ал. 3, т. 15 от "
                u"Наредба № 3 – Образец 15"),
            .kind = RowKind::Milestone,
            .itr = true,
            .specialists = frameText(kAcceptors),
            .basis = frameText(kOrdinance),
            .role = FrameRole::FinalMilestone },
        frameHeading(FrameBlock::Closing, Framing::Act2,
            u"Етап Въвеждане в експлоатация – не е част от оферирания срок", 1, true),
        outsideTermRow(
            u"Получаване на разрешение за ползване и въвеждане на обекта в експлоатация"),
        frameHeading(FrameBlock::Closing, Framing::Act2,
            u"Етап Експлоатация – не е част от оферирания срок", 1, true),
        outsideTermRow(u"Отстраняване на гаранционни дефекти"),
    };
}

// Joins the blocks in the order in which the schedule shows them. Both closings go in, so a reader
// of the table must pick the rows whose framing is Any or the one in use; taking all of them would
// give two closing stages and two final milestones.
QList<FrameRow> buildFrameTable()
{
    // The design heading is the only row of the table with framework false, and the only one in
    // its block.
    QList<FrameRow> rows
        = { frameHeading(FrameBlock::Design, Framing::Any, u"Етап Проектиране", 1, false) };
    rows += preparationRows();
    rows += constructionRows();
    rows += closingByLetter();
    rows += closingByAct2();
    return rows;
}

// std::round sends halves away from zero whatever the current rounding mode is, so 2.5 gives 3 and
// not the even 2. Both day formulas below depend on that at their exact halves.
int roundHalfAwayFromZero(double v)
{
    return int(std::round(v));
}

} // namespace

// The table is built on the first call and kept until the program ends, so the reference may be
// held and repeated calls cost nothing. The language makes this first initialisation safe between
// threads, and building it inside the function avoids any dependence on the order of global
// initialisers.
const QList<FrameRow> &frameRows()
{
    static const QList<FrameRow> rows = buildFrameTable();
    return rows;
}

// Converting to double before multiplying avoids both integer overflow and a truncating division.
// With 180 construction days, k = 3 gives 1.48 and so 1 day, while k = 4 gives 1.97 and so 2 days;
// with 365 days the result is k itself. Zero or very short terms still give 1, so an activity
// never shrinks to nothing.
int framedDays(int constructionDays, int k)
{
    return std::max(1, roundHalfAwayFromZero(double(constructionDays) * k / 365.0));
}

// The rounding comes before the limits: 20 days give 0.4, which rounds to 0 and is raised to 1;
// 125 days give 2.5 and so 3; 300 days give 6, which is cut to 5. The upper limit is first reached
// at 225 days, where 4.5 rounds to 5.
int closingDays(int constructionDays)
{
    // 2 % as C × 2 ÷ 100, so that halves fall exactly on .5.
    return std::clamp(roundHalfAwayFromZero(double(constructionDays) * 2 / 100.0), 1, 5);
}

// Turns the day rule of a frame row into a number for a given construction length. Zero serves
// headings, milestones and rows outside the term; the D values scale with the length through
// framedDays, and only One and Zero ignore it.
int frameDays(FrameDays days, int constructionDays)
{
    switch (days) {
    case FrameDays::Zero:
        return 0;
    case FrameDays::One:
        return 1;
    case FrameDays::D3:
        return framedDays(constructionDays, 3);
    case FrameDays::D4:
        return framedDays(constructionDays, 4);
    case FrameDays::D5:
        return framedDays(constructionDays, 5);
    case FrameDays::D6:
        return framedDays(constructionDays, 6);
    case FrameDays::Closing:
        return closingDays(constructionDays);
    }
    // The switch has no default label, so a compiler can warn when a new FrameDays value lacks a
    // case. This return is reached only by a value that no case names.
    return 0;
}

} // namespace lkg
