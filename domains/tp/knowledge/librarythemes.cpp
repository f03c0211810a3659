// The fixed topic catalogue of the proposal library and the rule that files
// one section under a topic.
#include "domains/tp/knowledge/librarydata.h"

namespace tp::biblioteka {

using namespace Qt::StringLiterals;

namespace {

// Builds the whole catalogue in one expression. The words are stems or phrases in lower case,
// because klasificirai lowers the heading and the body before comparing and the search itself is
// case-sensitive; an entry with a capital letter would not match. A stem is matched anywhere in
// the text, so "риск" also covers "рискове", and a very short entry also hits inside longer words.
QList<Tema> bibliotemiTable()
{
    // Argument order matters here: the first list is matched against the heading and the second
    // against the body, and the two weigh very differently in bibliotemiScore. The id and title
    // arrive as narrow literals, so they are decoded as UTF-8 to keep the Cyrillic intact.
    auto t = [](const char *id, const char *title, QStringList head, QStringList text) {
        return Tema{QString::fromUtf8(id), QString::fromUtf8(title), std::move(head), std::move(text)};
    };
    using L = QStringList;
    // The order of the rows decides ties, since klasificirai keeps the first topic that reaches
    // the highest score. The heading "Структура на екипа" gives 10 to the topic with "структура на
    // екипа" and 10 to the later one with "екип", and the earlier row wins. Put a narrow topic
    // above a broad one that shares its words. A row whose second list is empty gets no points
    // from the body.
    return {
        t("24-fidik-zhalta-kniga-vik-inzhenering", "ФИДИК", L{u"фидик"_s, u"fidic"_s}, L{u"фидик"_s}),
        t("34-tekushti-remonti-ramkovo-vazlagatelni",
          "Текущи ремонти по рамково споразумение и възлагателни писма",
          L{u"възлагателн"_s, u"рамково споразумение"_s, u"време за реакция"_s},
          L{u"възлагателно писмо"_s, u"възлагателни писма"_s}),
        t("23-inzhenering-organizacionni-shemi-i-ierarhii", "Организационни схеми и йерархии",
          L{u"организационна схема"_s, u"организационна структура"_s, u"йерархи"_s,
            u"органиграма"_s, u"структура на екипа"_s},
          L{}),
        t("15-riskove", "Рискове и обстоятелства",
          L{u"риск"_s, u"предпоставки"_s, u"обстоятелств"_s, u"критични точки"_s},
          L{u"риск"_s, u"вероятност"_s, u"въздействие"_s}),
        t("17-zbut-i-pozharna-bezopasnost", "ЗБУТ и пожарна безопасност",
          L{u"збут"_s, u"безопасност и здраве"_s, u"здравословни и безопасни"_s,
            u"пожарна безопасност"_s, u"охрана на труда"_s, u"безопасни условия на труд"_s},
          L{u"збут"_s, u"инструктаж"_s, u"лични предпазни"_s}),
        t("16-okolna-sreda-i-otpadaci", "Околна среда, отпадъци, шум и прах",
          L{u"околна среда"_s, u"околната среда"_s, u"отпадъц"_s, u"екологич"_s,
            u"запрашаване"_s},
          L{u"отпадъци"_s, u"околната среда"_s, u"запрашаване"_s}),
        t("18-obshtestvenost-trafik-obhodni-marshruti", "Затруднения, дискомфорт, трафик, публичност",
          L{u"затруднен"_s, u"дискомфорт"_s, u"живущи"_s, u"обходни маршрути"_s,
            u"публичност"_s, u"обществеността"_s, u"социалн"_s, u"организация на движението"_s,
            u"достъп до имот"_s},
          L{u"живущите"_s, u"затруднения"_s, u"обходен маршрут"_s}),
        t("14-kachestvo-i-kontrol", "Качество и контрол",
          L{u"качество"_s, u"качеството"_s, u"вътрешен контрол"_s, u"входящ контрол"_s,
            u"контрол на изпълнението"_s, u"мониторинг"_s},
          L{u"контрол на качеството"_s, u"входящ контрол"_s}),
        t("13-komunikacia", "Комуникация и взаимодействие",
          L{u"комуникац"_s, u"координац"_s, u"взаимодействие"_s, u"субординац"_s,
            u"отчетност"_s, u"взаимоотношения"_s, u"кореспонденция"_s},
          L{u"комуникация"_s, u"координация"_s}),
        t("22-avarii-i-prekasvane-na-smr", "Аварии и прекъсване на СМР",
          L{u"авари"_s, u"прекъсване на"_s, u"извънредни ситуации"_s, u"бедствия"_s,
            u"неблагоприятни климатични"_s},
          L{u"аварийн"_s, u"извънредна ситуация"_s}),
        t("25-upravlenie-na-dogovora", "Управление на договора и проекта",
          L{u"управление на договора"_s, u"управление на проекта"_s, u"документооборот"_s,
            u"план за управление"_s},
          L{}),
        t("11-vavezhdane-v-eksploatacia-i-garancii", "Въвеждане в експлоатация и гаранции",
          L{u"въвеждане в експлоатация"_s, u"гаранцион"_s, u"гаранция"_s,
            u"отстраняване на дефекти"_s, u"разрешение за ползване"_s},
          L{u"гаранционен срок"_s, u"гаранционни срокове"_s}),
        t("10-etap-priemane-i-predavane", "Етап Приемане и предаване, изпитвания",
          L{u"приемане и предаване"_s, u"приемане на"_s, u"предаване на"_s, u"изпитвания"_s,
            u"екзекутив"_s, u"завършване на строителството"_s, u"държавна приемателна"_s},
          L{u"акт образец 15"_s, u"акт обр. 15"_s, u"екзекутивна документация"_s}),
        t("04-etap-predvaritelna-podgotovka", "Етап Предварителна подготовка",
          L{u"предварителна подготовка"_s, u"подготвителен етап"_s, u"подготвителни дейности"_s,
            u"подготвителни работи"_s, u"мобилизация"_s, u"откриване на строителна"_s},
          L{u"откриване на строителната площадка"_s, u"протокол обр. 2"_s, u"мобилизация"_s}),
        t("19-organizacia-na-stroitelnata-ploshtadka", "Организация на строителната площадка",
          L{u"строителна площадка"_s, u"строителната площадка"_s, u"временна база"_s,
            u"временно строителство"_s, u"приобектов"_s},
          L{u"временна ограда"_s, u"приобектов склад"_s}),
        t("20-materiali-i-dostavki", "Материали и доставки",
          L{u"материал"_s, u"доставк"_s, u"складиране"_s, u"съхранение"_s,
            u"строителни продукти"_s},
          L{u"декларация за"_s, u"доставчик"_s, u"складиране"_s}),
        t("12-choveshki-resurs-i-mehanizacia", "Човешки ресурс, експерти, механизация",
          L{u"човешки ресурс"_s, u"човешките ресурси"_s, u"ресурс"_s, u"персонал"_s,
            u"екип"_s, u"експерт"_s, u"работна ръка"_s, u"механизация"_s,
            u"техническо оборудване"_s, u"техническа обезпеченост"_s, u"работни звена"_s,
            u"разпределение на задачите"_s, u"разпределение на отговорностите"_s,
            u"отговорности и задължения"_s},
          L{u"технически ръководител"_s, u"работно звено"_s, u"бригада"_s}),
        t("09-inzhenering-proektirane-i-avtorski-nadzor", "Инженеринг – проектиране и авторски надзор",
          L{u"проектиране"_s, u"работен проект"_s, u"инвестиционен проект"_s,
            u"инвестиционното проектиране"_s, u"авторски надзор"_s},
          L{u"проектант"_s, u"авторски надзор"_s}),
        t("28-razrushavane-i-demontazh", "Разрушаване и демонтаж",
          L{u"разрушаване"_s, u"събаряне"_s}, L{}),
        t("21-tehnologii-ovk", "Технологии – ОВК",
          L{u"овк"_s, u"отоплени"_s, u"вентилац"_s, u"климатиз"_s, u"котелн"_s, u"термопомп"_s},
          L{u"радиатор"_s, u"въздуховод"_s, u"климатик"_s, u"термопомп"_s, u"котел"_s}),
        t("08-tehnologii-elektro-i-parkoustroystvo", "Технологии – електро и паркоустройство",
          L{u"електро"_s, u"електрическ"_s, u"кабел"_s, u"осветление"_s, u"заземяване"_s,
            u"мълниезащит"_s, u"озеленяване"_s, u"паркоустрой"_s},
          L{u"кабел"_s, u"осветител"_s, u"заземител"_s, u"табло"_s, u"озеленяване"_s,
            u"засаждане"_s}),
        t("06-tehnologii-vik-vodoprovod", "Технологии – водопровод и канализация",
          L{u"водопровод"_s, u"канализац"_s, u"вик"_s, u"водоснабдяване"_s, u"отводняване"_s},
          L{u"тръби"_s, u"водопровод"_s, u"канализац"_s, u"шахта"_s, u"хидрант"_s,
            u"спирателен кран"_s}),
        t("05-tehnologii-patishta-ulici", "Технологии – пътища и улици",
          L{u"пътн"_s, u"улиц"_s, u"асфалт"_s, u"настилк"_s, u"тротоар"_s, u"вобд"_s},
          L{u"асфалт"_s, u"бордюр"_s, u"трошен камък"_s, u"фрезоване"_s, u"тротоар"_s,
            u"пътна основа"_s}),
        t("07-tehnologii-sgradi-i-ploshtadi", "Технологии – сгради и площадки",
          L{u"кофраж"_s, u"армиров"_s, u"бетон"_s, u"зидари"_s, u"мазилк"_s, u"покрив"_s,
            u"хидроизолац"_s, u"топлоизолац"_s, u"дограма"_s, u"фасад"_s, u"скеле"_s,
            u"шпакл"_s, u"боядис"_s, u"саниране"_s, u"енергийна ефективност"_s,
            u"довършителни"_s, u"груб строеж"_s},
          L{u"кофраж"_s, u"армировка"_s, u"бетон"_s, u"зидария"_s, u"мазилка"_s,
            u"топлоизолац"_s, u"дограма"_s, u"хидроизолац"_s, u"скеле"_s, u"покрив"_s}),
        t("03-etapi-i-tehnologichna-posledovatelnost", "Подход, етапи, технологична последователност",
          L{u"технологична последователност"_s, u"последователност"_s, u"етапи"_s,
            u"организация на изпълнението"_s, u"организация за изпълнение"_s,
            u"организация и подход"_s, u"подход"_s, u"стратегия"_s, u"строителна програма"_s,
            u"работна програма"_s, u"линеен график"_s, u"технология на изпълнение"_s,
            u"начин на изпълнение"_s, u"видове работи"_s, u"видовете смр"_s},
          L{}),
        t("02-obshta-chast", "Обща част",
          L{u"обща част"_s, u"общи положения"_s, u"описание на обекта"_s,
            u"съществуващо положение"_s, u"предмет на поръчката"_s, u"обхват на поръчката"_s,
            u"въведение"_s, u"увод"_s, u"концепция"_s, u"цели"_s},
          L{}),
    };
}

// Occurrences of `word` in `text`, overlapping ones included, at most `cap`.
int bibliotemiCount(const QString &text, const QString &word, int cap)
{
    // Stops as soon as the cap is reached, so a word repeated hundreds of times in a long section
    // neither outweighs the heading nor costs a full scan.
    int n = 0;
    qsizetype at = text.indexOf(word);
    while (at >= 0 && n < cap) {
        ++n;
        // Moving on by one character instead of by the word's length is what lets overlapping
        // matches count.
        at = text.indexOf(word, at + 1);
    }
    return n;
}

// Weighs one topic against one section. Heading words give 10 points each, body words one point
// per occurrence up to 4 per word, and technology topics are then raised or lowered depending on
// the heading. Both texts must already be in lower case. The result has meaning only next to the
// scores of the other topics and the threshold in klasificirai.
int bibliotemiScore(const Tema &tema, const QString &head, const QString &body, bool techHeading)
{
    int headScore = 0;
    for (const QString &w : tema.dumiZaglavie) {
        // A heading word counts once however often it appears, but every list entry is tested
        // separately, so a stem and its longer form add up: "Контрол на качеството" matches both
        // "качество" and "качеството" and gives that topic 20.
        if (head.contains(w))
            headScore += 10;
    }
    int textScore = 0;
    for (const QString &w : tema.dumiTekst)
        textScore += bibliotemiCount(body, w, 4);
    // The id doubles as a marker, so renaming an id can change the scoring. The topic
    // "03-etapi-i-tehnologichna-posledovatelnost" is not caught, because "tehnologichna" does not
    // contain "tehnologii".
    const bool techTopic = tema.id.contains(QLatin1String("tehnologii"));
    // Under a general technology heading the body has to tell which trade is meant, hence the
    // factor of 3. With the heading "Технология на изпълнение", topic 03 gets 10 from the heading;
    // a body whose only listed word is "асфалт" gives the roads topic 9 after three occurrences,
    // which loses, and 12 after four, which wins.
    int score = headScore + (techTopic && techHeading ? 3 * textScore : textScore);
    // Without a technology heading, weak evidence for a trade is pushed below the threshold of 8.
    // One heading word and one body occurrence make 11, halved to 5 by integer division; one more
    // occurrence makes 12, which is kept whole. In effect such a topic needs at least 12 points
    // here.
    if (techTopic && !techHeading && score <= 11)
        score /= 2;
    return score;
}

} // namespace

// The table is built on the first call and lives until the program ends, and C++ guarantees that
// this initialisation is thread-safe. That lifetime is what allows klasificirai to hold a plain
// pointer to a row.
const QList<Tema> &temi()
{
    static const QList<Tema> table = bibliotemiTable();
    return table;
}

// An id that has no row comes back unchanged, so the caller gets a non-empty label for "90-drugi",
// which klasificirai can return although the table does not list it.
QString zaglavieNaTema(const QString &id)
{
    for (const Tema &t : temi()) {
        if (t.id == id)
            return t.zaglavie;
    }
    return id;
}

// Scores the section against every topic and returns the id of the best one, or one of two
// fallback ids when no score is high enough. The result is therefore never empty, and obnoviAccept
// can store it directly.
QString klasificirai(const QString &heading, const QString &text)
{
    const QString head = heading.toLower();
    // Only the first 8000 characters are judged, which bounds the work per section; words further
    // down have no influence on the topic.
    const QString body = text.left(8000).toLower();
    const bool techHeading = head.contains(u"технолог"_s) || head.contains(u"начин на изпълнение"_s)
                             || head.contains(u"изпълнение на смр"_s)
                             || head.contains(u"видове работи"_s);
    const Tema *best = nullptr;
    int bestScore = 0;
    for (const Tema &t : temi()) {
        const int score = bibliotemiScore(t, head, body, techHeading);
        // The strict comparison keeps the earlier row on equal scores and leaves best null when
        // every topic scores 0.
        if (score > bestScore) {
            bestScore = score;
            best = &t;
        }
    }
    // One heading word, worth 10, is enough for an ordinary topic. Without any heading match, one
    // body word gives at most 4, so at least two listed words are needed: "риск" and "вероятност"
    // four times each just reach 8. Under a technology heading three occurrences of a trade word
    // are enough, since they count as 9.
    if (best && bestScore >= 8)
        return best->id;
    // A technology heading with no clear trade still says something about the section, so it goes
    // to the general sequence topic instead of the catch-all.
    return techHeading ? QStringLiteral("03-etapi-i-tehnologichna-posledovatelnost")
                       : QStringLiteral("90-drugi");
}

} // namespace tp::biblioteka
