// The frame rows of a built schedule, word for word as the company's
// schedule template has them.
#include "domains/lkg/ramka.h"

#include <algorithm>
#include <cmath>

namespace lkg {

namespace {

using B = FrameBlock;
using F = Framing;
using D = FrameDays;
using R = FrameRole;
using K = RowKind;

// The staff texts that recur.
const char16_t kTeam1[] = u"Длъжностно лице по безопасност и здраве; Експерт контрол върху качеството; "
                          u"Ръководител обект; Технически ръководител";
const char16_t kTeam2[] = u"Технически ръководител; Ръководител обект; Длъжностно лице по безопасност и "
                          u"здраве; Експерт контрол върху качеството; Правоспособно лице по геодезия";
const char16_t kQuality[] = u"Експерт по „Контрол по качеството“; Технически ръководител; Ръководител обект; "
                            u"Експерт по „ЗБУТ“";
const char16_t kManagers[] = u"Ръководител обект; Технически ръководител";
const char16_t kAcceptors[] = u"Технически ръководител; Ръководител обект (упълномощен представител на "
                              u"Управителя); Управител";
const char16_t kOrdinance[] = u"Наредба № 3";

QString t(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// A stage or branch heading: only its text, level and framework flag.
FrameRow heading(B block, F framing, const char16_t *text, int level, bool framework)
{
    FrameRow r;
    r.block = block;
    r.framing = framing;
    r.description = t(text);
    r.kind = K::Branch;
    r.level = level;
    r.framework = framework;
    return r;
}

QList<FrameRow> preparation()
{
    return {
        heading(B::Preparation, F::Any, u"Етап Предварителна подготовка на строителството", 1, true),
        {.block = B::Preparation, .framing = F::Letter,
         .description = t(u"Акт 2а, Възлагателно писмо"), .itr = true,
         .resources = t(u"Лаптоп; принтер; измервателни средства; служебен автомобил"),
         .specialists = t(u"Ръководител проект; Технически ръководител; Координатор по ЗБУТ; "
                          u"Представител на изпълнителя"),
         .basis = t(u"Възлагателно писмо"), .days = D::One},
        {.block = B::Preparation, .framing = F::Act2,
         .description = t(u"Съставяне на акт образец № 2 за откриване на строителната площадка, съгласно "
                          u"Наредба № 3 и Подготовка на строителната площадка по документи"),
         .itr = true, .specialists = t(kAcceptors), .basis = t(kOrdinance), .days = D::One},
        {.description = t(u"Мобилизация на техника и оборудване - Доставка на материалите и механизацията, "
                          u"товаро – разтоварни дейности"),
         .resources = t(u"Товарен автомобил с кран; Влекач с ремарке; Общ работник[2]"),
         .specialists = t(kTeam1), .workers = 2, .days = D::D5, .link = 1, .linkType = LinkType::SS},
        {.description = t(u"Уточняване на местата за извозване на земни маси, строителни отпадъци и "
                          u"съгласуване с общинската администрация"),
         .itr = true, .specialists = t(kTeam1), .days = D::One, .link = 2, .linkType = LinkType::FF},
        {.description = t(u"Подготовка за започване на СМР на обекта, вкл.почистване на терена, определяне на "
                          u"места за почистване на строителни машини и др."),
         .resources = t(u"Мини челен товарач; Самосвал; Общ работник[2]; Багер"),
         .specialists = t(kTeam1), .workers = 2, .days = D::D4, .link = 5},
        {.description = t(u"Монтаж на табели и знаци ЗБУТ, обезопасяване на работните площадки, монтаж на "
                          u"временни ограда, сигнални ленти, предпазни заграждения и предупредителна "
                          u"сигнализация"),
         .resources = t(u"Товарен автомобил с кран; Общ работник[2]"),
         .specialists = t(kTeam1), .workers = 2, .days = D::D4, .link = 2},
        {.description = t(u"Организация на строителната площадка – Изграждане на временна строителна и "
                          u"складова база. Временно селище за обекта и осигуряване на временни "
                          u"ел.захранване, водоснабдяване и доставка на контейнери за отпадъци, "
                          u"фургони,санитарни условия,площ за складиране"),
         .resources = t(u"Общ работник[2]; Мини челен товарач; Самосвал; Багер; Товарен автомобил с кран"),
         .specialists = t(u"Технически ръководител; Ръководител обект; Длъжностно лице по безопасност и "
                          u"здраве; Експерт контрол върху качеството"),
         .workers = 2, .days = D::D6, .link = 5},
        {.description = t(u"Съгласуване на временната организация и осигуряване на приемането й от всички "
                          u"заинтересовани страни, съгласно Българското законодателство."),
         .itr = true, .specialists = t(u"Технически ръководител; Ръководител обект"), .days = D::D3,
         .link = 6, .linkType = LinkType::FF},
    };
}

// An activity that lasts the whole term; ITR exactly when it has no workers.
FrameRow accompanying(const char16_t *description, const char16_t *resources, const char16_t *specialists,
                      int workers, R role)
{
    return {.block = B::Accompanying, .description = t(description), .level = 3, .itr = workers == 0,
            .wholeTerm = true, .resources = t(resources), .specialists = t(specialists), .workers = workers,
            .days = D::One, .role = role};
}

QList<FrameRow> construction()
{
    return {
        heading(B::Accompanying, F::Any, u"Етап Изпълнение на СМР", 1, true),
        heading(B::Accompanying, F::Any, u"Дейности съпровождащи изпълнението", 2, true),
        accompanying(u"Мерки по ЗБУТ през целия период на изпълнение на обекта",
                     u"Товарен автомобил с кран; Общ работник[1]", kTeam2, 1, R::EndsWithClosing),
        accompanying(u"Съгласуване на временната организация и осигуряване на приемането й от всички "
                     u"заинтересовани страни, съгласно Българското законодателство. Въвеждане на ВОД във "
                     u"временното селище и за обслужване на транспортния поток През целия период на СМР",
                     u"Товарен автомобил с кран; Общ работник[1]", kTeam2, 1, R::EndsWithClosing),
        accompanying(u"Трасиране на работните зони, даване на нива. Срещи с експлоатационни дружества при "
                     u"необходимост. Геодезическо заснемане и даване на нива през целия период на изпълнение",
                     u"Общ работник; Геодезически инструменти; Лек автомобил; Снимачна техника", kTeam2, 1,
                     R::EndsWithClosing),
        accompanying(u"Доставка на материали, товаро – разтоварни дейности през целия период",
                     u"Товарен автомобил с кран", kTeam2, 1, R::EndsWithClosing),
        accompanying(u"Охрана на обекта", u"Лек автомобил", u"Ръководител обект", 0, R::EndsWithClosing),
        accompanying(u"Съставяне на актове и протоколи по Наредба №3, осигуряване на документи, доказващи "
                     u"качеството на влаганите материали. Съставяне на строителни книжа - през целия период",
                     u"Лаптоп[2]; Копирна техника; Лек автомобил; Снимачна техника", kTeam2, 0,
                     R::EndsWithMilestone),
        heading(B::Works, F::Any, u"Същинско изпълнение на СМР", 2, true),
    };
}

QList<FrameRow> closingByLetter()
{
    return {
        heading(B::Closing, F::Letter, u"Демобилизация", 1, true),
        {.block = B::Closing, .framing = F::Letter, .description = t(u"Отстраняване на забележки"),
         .resources = t(u"Ръчен и електрически инструмент според вида работа; транспорт"),
         .specialists = t(u"Технически ръководител; Съответните специализирани лица"), .workers = 2,
         .days = D::Closing},
        {.block = B::Closing, .framing = F::Letter, .description = t(u"Демобилизация"),
         .resources = t(u"Товарен автомобил; бус; колички; почистваща техника"),
         .specialists = t(u"Ръководител проект; Технически ръководител; Общи работници"), .workers = 2,
         .days = D::Closing, .role = R::LastClosing},
        {.block = B::Closing, .framing = F::Letter, .description = t(u"Акт 15 и приемно-предавателен протокол"),
         .kind = K::Milestone, .itr = true,
         .resources = t(u"Лаптоп; принтер; измервателни средства; фотоапарат"),
         .specialists = t(u"Ръководител проект; Технически ръководител; Специалист контрол по качеството; "
                          u"Представител на изпълнителя"),
         .basis = t(kOrdinance), .role = R::FinalMilestone},
    };
}

// One closing activity of the act-2 framing.
FrameRow acceptance(const char16_t *description, const char16_t *resources, const char16_t *specialists,
                    int workers, int link = 0, R role = R::None)
{
    return {.block = B::Closing, .framing = F::Act2, .description = t(description), .itr = workers == 0,
            .resources = t(resources), .specialists = t(specialists), .workers = workers,
            .days = D::Closing, .link = link, .linkType = LinkType::SS, .role = role};
}

FrameRow outsideTerm(const char16_t *description)
{
    return {.block = B::Closing, .framing = F::Act2, .description = t(description), .kind = K::OutsideTerm};
}

QList<FrameRow> closingByAct2()
{
    return {
        heading(B::Closing, F::Act2, u"Етап Приемане на изпълнените СМР и предаване на Възложителя", 1, true),
        acceptance(u"Проби и изпитания за приемане на обекта от Възложителя", u"Лаборатория", kQuality, 0),
        acceptance(u"Приемо-предаване на изпълнените СМР на Възложителя за преглед", u"", kManagers, 0),
        acceptance(u"Отстраняване на констатирани нередности при приемане (при необходимост)",
                   u"Товарен автомобил с кран", kQuality, 2),
        acceptance(u"Окончателно предаване, проверка и приемане на изпълнените СМР на Възложителя", u"",
                   kManagers, 0),
        acceptance(u"Изготвяне и заверяване при необходимост на екзекутивна документация за обекта/строежа "
                   u"(при необходимост)",
                   u"", kManagers, 0, 4),
        acceptance(u"Предаване на документация на Възложителя", u"", u"Ръководител обект", 0, 4),
        acceptance(u"Почистване на площадката, възстановяване на засегнати терени и демобилизация",
                   u"Товарен автомобил с кран",
                   u"Ръководител обект; Технически ръководител; Експерт по „ЗБУТ“; Експерт по „Контрол по "
                   u"качеството“",
                   2, 4, R::LastClosing),
        {.block = B::Closing, .framing = F::Act2,
         .description = t(u"Приемане на обекта от Възложителя, съставяне и подписване на Констативен акт за "
                          u"установяване годността за приемане на строежа съгласно чл. 7, ал. 3, т. 15 от "
                          u"Наредба № 3 – Образец 15"),
         .kind = K::Milestone, .itr = true, .specialists = t(kAcceptors), .basis = t(kOrdinance),
         .role = R::FinalMilestone},
        heading(B::Closing, F::Act2, u"Етап Въвеждане в експлоатация – не е част от оферирания срок", 1, true),
        outsideTerm(u"Получаване на разрешение за ползване и въвеждане на обекта в експлоатация"),
        heading(B::Closing, F::Act2, u"Етап Експлоатация – не е част от оферирания срок", 1, true),
        outsideTerm(u"Отстраняване на гаранционни дефекти"),
    };
}

QList<FrameRow> buildTable()
{
    QList<FrameRow> rows = {heading(B::Design, F::Any, u"Етап Проектиране", 1, false)};
    rows += preparation();
    rows += construction();
    rows += closingByLetter();
    rows += closingByAct2();
    return rows;
}

int roundHalfAway(double v)
{
    return int(std::round(v));
}

} // namespace

const QList<FrameRow> &frameRows()
{
    static const QList<FrameRow> rows = buildTable();
    return rows;
}

int framedDays(int constructionDays, int k)
{
    return std::max(1, roundHalfAway(double(constructionDays) * k / 365.0));
}

int closingDays(int constructionDays)
{
    // 2 % as C × 2 ÷ 100, so that halves fall exactly on .5.
    return std::clamp(roundHalfAway(double(constructionDays) * 2 / 100.0), 1, 5);
}

int frameDays(FrameDays days, int constructionDays)
{
    switch (days) {
    case FrameDays::Zero: return 0;
    case FrameDays::One: return 1;
    case FrameDays::D3: return framedDays(constructionDays, 3);
    case FrameDays::D4: return framedDays(constructionDays, 4);
    case FrameDays::D5: return framedDays(constructionDays, 5);
    case FrameDays::D6: return framedDays(constructionDays, 6);
    case FrameDays::Closing: return closingDays(constructionDays);
    }
    return 0;
}

} // namespace lkg
