/*
 * Builds the Markdown tables on how an order is carried out: the cycle of steps after an
 * assignment letter, the matrix of duties per expert, and the communication with the client.
 * stapkiNaCikala makes the list of steps, and the same list is meant to go to cikalTablica and
 * okuTablica, so that both show the same steps in the same order. Deadlines come from nameriSrok
 * or are fixed wording, and gaps for a person to fill are written into the text as ⟦ПОПЪЛНИ: …⟧.
 * The role key kept in each step decides the letters of the duties matrix.
 */
#include "domains/tp/organisation/expertroles.h"
#include "domains/tp/organisation/orgtablesinternal.h"

namespace tp::orgtab {
namespace ciklitablici_detail {

// The payment step passes this as the pattern to look for, while the other deadline lookups here
// pass it as their last argument. The reference is to a static string, so it stays valid after the
// call.
const QString &plashtan()
{
    static const QString text = QStringLiteral("плащан");
    return text;
}

// The opening step exists only for the protocols of form 2 and 2а/2a.
CikalStapka openingStep(const TablicaVhod &in, const QString &r)
{
    // Normalised exactly as in hasOpening, so both judge the same value: " 2А " becomes "2а" in
    // either. Form "2" alone gets the addition, giving "Протокол обр. 2 (строителна линия и
    // ниво)". The addition brings its own leading space, so the other forms end without a stray
    // one.
    const QString p = in.protokol.trimmed().toLower();
    const QString extra = p == u"2" ? QStringLiteral(" (строителна линия и ниво)") : QString();
    return {
        QStringLiteral("Откриване на строителната площадка — Протокол обр. %1%2").arg(p, extra),
        nameriSrok(in, QStringLiteral("протокол\\s+(?:обр|за\\s+откриване)"), {}, plashtan()), r,
        QStringLiteral("Протокол обр. %1 по Наредба № 3").arg(p), QStringLiteral("ruk")
    };
}

// The letter after the 2 is accepted both as Cyrillic а and as Latin a, since the two look alike
// but compare as different. Any other value, an empty one included, leaves the opening step out of
// the cycle.
bool hasOpening(const TablicaVhod &in)
{
    const QString p = in.protokol.trimmed().toLower();
    return p == u"2" || p == u"2а" || p == u"2a";
}

// The wording of the act comes from the caller because the cycle and the communication table name
// it differently; it is appended only when the order uses act 15.
QString acceptanceDocuments(const TablicaVhod &in, const QString &act15)
{
    return in.akt15 ? QStringLiteral("Протокол за приемане на СМР; ") + act15
                    : QStringLiteral("Протокол за приемане на СМР");
}

} // namespace ciklitablici_detail

// The result has nine steps, or ten with the opening one, which stands fifth. Each step is filled
// by position: step, deadline, responsible person, document, role key. The order of the list is
// also the numbering in cikalTablica, so moving a step renumbers the table.
QList<CikalStapka> stapkiNaCikala(const TablicaVhod &in)
{
    using namespace ciklitablici_detail;
    const QString r = glavna(ekspertRuk(in));
    // Kept as ekspertKach returns it, because in rq it follows a semicolon. The control step,
    // where it begins the cell, passes it through glavna.
    const QString q = ekspertKach(in);
    const QString rq = r + QStringLiteral("; ") + q;
    const QString fill = QStringLiteral("⟦ПОПЪЛНИ: срок⟧");
    const QString ruk = QStringLiteral("ruk");
    QList<CikalStapka> steps {
        { QStringLiteral("Получаване и регистриране на възлагателното писмо (обект, видове работи, "
                         "количества, срок)"),
            QStringLiteral("Д0"), r, QStringLiteral("Възлагателно писмо; входящ регистър"), ruk },
        { QStringLiteral("Оглед на място с представител на Възложителя; заснемане на "
                         "съществуващото състояние, "
                         "подземни проводи, достъп до имотите"),
            nameriSrok(in, QStringLiteral("оглед"), {}, plashtan()), r,
            QStringLiteral("Протокол от огледа; снимки"), ruk },
        { QStringLiteral("Уточняване на количествата по позициите на КСС и на графика на обекта"),
            fill, r, QStringLiteral("Количествена сметка на обекта; график на обекта"), ruk },
        { QStringLiteral(
              "Мобилизация: звено, машини, заявки за материалите; одобрение на материалите (ДЕП, "
              "сертификати)"),
            fill, rq, QStringLiteral("Заявки; декларации за експлоатационни показатели"), ruk },
    };
    if (hasOpening(in))
        steps << openingStep(in, r);
    // The step on carrying out the works must go on starting with "Изпълнение": okuCell recognises
    // it by that prefix to give the safety expert a controlling part. Rewording the start would
    // silently turn that "К" into "У". The keys "bez" and "kach" likewise move the "О" away from
    // the manager for the safety and the control steps.
    steps << CikalStapka { QStringLiteral("Временна организация на движението и обезопасяване на "
                                          "работния участък; "
                                          "инструктаж"),
        QStringLiteral("преди започване на СМР"), glavna(ekspertBez(in)),
        QStringLiteral("Схема на ВОД; книга за инструктажи"), QStringLiteral("bez") }
          << CikalStapka { QStringLiteral(
                               "Изпълнение на СМР по позициите от писмото (технологичните карти)"),
                 QStringLiteral("⟦ПОПЪЛНИ: срокът от писмото⟧"), r,
                 QStringLiteral("Заповедна книга; актове обр. 12 за скритите работи"), ruk }
          << CikalStapka { QStringLiteral(
                               "Текущ контрол и изпитвания на материалите и изпълнените работи"),
                 QStringLiteral("по време на СМР"), glavna(q),
                 QStringLiteral("Протоколи от изпитвания; дневник на контрола"),
                 QStringLiteral("kach") }
          << CikalStapka { QStringLiteral("Приемане на изпълнените СМР"),
                 nameriSrok(in, QStringLiteral("приемане|приема"), {}, plashtan()), rq,
                 acceptanceDocuments(in, QStringLiteral("Констативен акт обр. 15")), ruk }
          << CikalStapka { QStringLiteral("Отчитане и плащане; предаване на документацията"),
                 nameriSrok(in, plashtan(), {}, {}), r,
                 QStringLiteral("Протокол за приемане на СМР с актовете и протоколите; фактура"),
                 ruk };
    return steps;
}

// The steps become numbered rows, followed by fixed headings and gaps for the scenarios, for
// simultaneous letters and for the emergency reaction. The parts are joined by single line breaks,
// so the empty strings between them are the blank lines that separate Markdown blocks, and the
// result ends without a line break of its own unless a part has one. An empty list of steps leaves
// the rows empty but keeps the rest.
QString cikalTablica(const TablicaVhod &in, const QList<CikalStapka> &steps)
{
    using namespace ciklitablici_detail;
    QList<QStringList> rows;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const CikalStapka &s = steps.at(i);
        rows << QStringList { QString::number(i + 1), s.stapka, s.srok, s.otgovornik, s.dokument };
    }
    const QString table
        = markdownTablica(QStringLiteral("Типов цикъл на изпълнение по възлагателно писмо"),
            { QStringLiteral("№"), QStringLiteral("Стъпка"), QStringLiteral("Срок"),
                QStringLiteral("Отговорник"), QStringLiteral("Документ") },
            rows);
    // Goes into the %1 of the last paragraph; arg is applied to that one literal before the join,
    // so percent signs in the table are not touched.
    const QString emergency = nameriSrok(
        in, QStringLiteral("авари|незабавно"), QStringLiteral("по договора"), plashtan());
    return QStringList {
        table,
        QString(),
        QStringLiteral(
            "## Типов сценарий 1 – ⟦ПОПЪЛНИ: най-честият вид обект по писмо, напр. изкърпване на "
            "настилката⟧"),
        QString(),
        QStringLiteral("⟦ПОПЪЛНИ: позициите от КСС, примерни количества, звеното и машините, дните "
                       "по стъпките "
                       "на цикъла⟧"),
        QString(),
        QStringLiteral("## Типов сценарий 2 – ⟦ПОПЪЛНИ: реконструкция на улица — бордюри, "
                       "тротоари, отводняване, "
                       "асфалт⟧"),
        QString(),
        QStringLiteral("⟦ПОПЪЛНИ: позициите от КСС, примерни количества, звената, "
                       "последователността и дните⟧"),
        QString(),
        QStringLiteral("## Едновременни възлагателни писма"),
        QString(),
        QStringLiteral(
            "⟦ПОПЪЛНИ: приоритетът (срокът в писмото, безопасността), броят звена в готовност, "
            "прехвърлянето на машините⟧"),
        QString(),
        QStringLiteral("## Аварийна реакция"),
        QString(),
        QStringLiteral(
            "⟦ПОПЪЛНИ: времето за реакция в часове, дежурното звено и машините, обезопасяването, "
            "уведомяването (%1)⟧")
            .arg(emergency),
    }
        .join(QLatin1Char('\n'));
}

namespace ciklitablici_detail {

// One expert in the duties matrix: the heading shown and the key that okuCell compares with the
// role of a step.
struct Column
{
    QString head;
    QString key;
};

// The recognised experts come first, in the fixed order manager, quality, safety, whatever their
// order in the list; the others follow in list order under "drug". For "Геодезист" and "Технически
// ръководител" the manager's column stands first with "ruk" and the surveyor's second with "drug".
// A role that nobody fills gets no column.
QList<Column> okuColumns(const TablicaVhod &in)
{
    const QStringList roleExperts { ekspertPoGrupa(in.eksperti, QStringLiteral("ръководство")),
        ekspertPoGrupa(in.eksperti, QStringLiteral("качество")),
        ekspertPoGrupa(in.eksperti, QStringLiteral("безопасност")) };
    // Runs parallel to roleExperts: the same index must mean the same role in both lists.
    const QStringList keys { QStringLiteral("ruk"), QStringLiteral("kach"), QStringLiteral("bez") };
    QList<Column> columns;
    for (int i = 0; i < 3; ++i) {
        if (!roleExperts.at(i).isEmpty())
            columns << Column { glavna(roleExperts.at(i)), keys.at(i) };
    }
    // Compared by the exact text that ekspertPoGrupa returned. As it returns just the first match,
    // a second, differently worded expert for the same role ends up here under "drug".
    for (const QString &e : in.eksperti) {
        if (!roleExperts.contains(e))
            columns << Column { glavna(e), QStringLiteral("drug") };
    }
    // Keeps the table at two columns at least, so that there is a place to enter the experts by
    // hand.
    if (columns.isEmpty())
        columns << Column { QStringLiteral("⟦ПОПЪЛНИ: ключовите експерти по договора⟧"),
            QStringLiteral("drug") };
    return columns;
}

// The order of the tests matters: being responsible wins over controlling, so the manager gets "О"
// on his own steps and "К" on the rest. For the control step, whose role is "kach", the cells are
// "К" for the manager, "О" for quality and "У" for safety. For the step on carrying out the works
// they are "О", "К" and "К".
QString okuCell(const QString &k, const CikalStapka &s)
{
    // Nothing is known about the part of an unrecognised expert, so the choice between the letters
    // is left to a person.
    if (k == u"drug")
        return QStringLiteral("⟦ПОПЪЛНИ: О/К/У⟧");
    if (k == s.rolya)
        return QStringLiteral("О");
    if (k == u"ruk" || (k == u"kach" && s.rolya == u"ruk"))
        return QStringLiteral("К");
    if (k == u"bez" && s.stapka.startsWith(QStringLiteral("Изпълнение")))
        return QStringLiteral("К");
    return QStringLiteral("У");
}

} // namespace ciklitablici_detail

QString okuTablica(const TablicaVhod &in, const QList<CikalStapka> &steps)
{
    using namespace ciklitablici_detail;
    const QList<Column> columns = okuColumns(in);
    QStringList header { QStringLiteral("Дейност") };
    for (const Column &c : columns)
        header << c.head;
    QList<QStringList> rows;
    // Cells are added by walking the same columns as the header, which keeps every row as wide as
    // the header.
    for (const CikalStapka &s : steps) {
        QStringList row { s.stapka };
        for (const Column &c : columns)
            row << okuCell(c.key, s);
        rows << row;
    }
    return markdownTablica(QStringLiteral("Разпределение на дейностите между ключовите експерти "
                                          "(О — отговаря, К — контролира, У — участва)"),
        header, rows);
}

// Each row has six cells in the order of the header at the end. Some deadlines are fixed wording,
// such as "преди закриване"; the others are looked up through the srok helper. In the first row
// the deadline is the fixed "Д0", and the lookup fills the last cell, the document or basis,
// instead.
QString komunikaciaTablica(const TablicaVhod &in)
{
    using namespace ciklitablici_detail;
    const QString r = glavna(ekspertRuk(in));
    const QString q = glavna(ekspertKach(in));
    const QString s = glavna(ekspertBez(in));
    const QString client = QStringLiteral("Възложител");
    const QString clientSupervision = QStringLiteral("Възложител; строителен надзор");
    // The key is a pattern, not plain words: "приемане|приема" offers alternatives and "\\s+"
    // allows for differing spaces. The helper holds references to locals and must not outlive this
    // function.
    auto srok
        = [&](const char *key) { return nameriSrok(in, QString::fromUtf8(key), {}, plashtan()); };
    const QList<QStringList> rows {
        { QStringLiteral("Възлагане на обект"), client, r,
            QStringLiteral("Възлагателно писмо (деловодство, e-mail)"), QStringLiteral("Д0"),
            nameriSrok(
                in, QStringLiteral("възлагателн"), QStringLiteral("по договора"), plashtan()) },
        { QStringLiteral("Оглед и уточняване на обхвата"), r, clientSupervision,
            QStringLiteral("Покана, среща на място"), srok("оглед"),
            QStringLiteral("Протокол от огледа") },
        { QStringLiteral("Одобрение на материалите"), q,
            QStringLiteral("Строителен надзор; Възложител"),
            QStringLiteral("Писмо с ДЕП и сертификати"), QStringLiteral("преди доставката"),
            QStringLiteral("Одобрени ДЕП / мостри") },
        { QStringLiteral("ВОД и уведомяване на засегнатите"), s,
            QStringLiteral("Възложител; община; живущи"), QStringLiteral("Писмо; табели на място"),
            QStringLiteral("преди започване"), QStringLiteral("Схема на ВОД") },
        { QStringLiteral("Скрити работи"), r, QStringLiteral("Строителен надзор"),
            QStringLiteral("Покана"), QStringLiteral("преди закриване"),
            QStringLiteral("Акт обр. 12") },
        { QStringLiteral("Спиране и възобновяване"), QStringLiteral("Страната, която спира"),
            QStringLiteral("Другата страна"), QStringLiteral("Писмено известие"),
            srok("възобновяване|спиране"), QStringLiteral("Акт обр. 10 / обр. 11") },
        { QStringLiteral("Приемане на изпълнените СМР"), r, clientSupervision,
            QStringLiteral("Покана за приемане"), srok("приемане|приема"),
            acceptanceDocuments(in, QStringLiteral("Акт обр. 15")) },
        { QStringLiteral("Дефект в гаранционния срок"), client, r,
            QStringLiteral("Писмено уведомление"), srok("дефект|недостат"),
            QStringLiteral("Протокол за дефектите") },
        { QStringLiteral("Явяване за отстраняване на дефект"), r, client,
            QStringLiteral("Представител на място"), srok("представител\\s+на\\s+място"),
            QStringLiteral("Протокол за отстраняването") },
        { QStringLiteral("Смяна на член от екипа"), QStringLiteral("Изпълнител"), client,
            QStringLiteral("Писмено искане"), srok("смяна|член\\s+от\\s+екипа"),
            QStringLiteral("Писмено съгласие на Възложителя") },
        { QStringLiteral("Авария на работния участък"), r,
            QStringLiteral("Възложител; строителен надзор; аварийните служби"),
            QStringLiteral("Телефон, после писмо"), QStringLiteral("незабавно"),
            QStringLiteral("Констативен протокол") },
    };
    return markdownTablica(QStringLiteral("Комуникация с Възложителя и участниците"),
        { QStringLiteral("Повод"), QStringLiteral("Инициатор"), QStringLiteral("Получател"),
            QStringLiteral("Средство"), QStringLiteral("Срок"),
            QStringLiteral("Документ / основание") },
        rows);
}

} // namespace tp::orgtab
