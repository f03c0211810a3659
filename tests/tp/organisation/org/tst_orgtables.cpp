/*
 * Checks tp::generiraiTablica, which builds a Markdown table from a kind name and a TablicaVhod
 * holding experts, work groups, deadlines and protocol data. The tests take the returned text
 * apart again into rows and cells and compare chosen ones, so they depend on the layout of a title
 * line, a header, a separator and then the rows. A recurring rule is that missing input appears as
 * a visible "⟦ПОПЪЛНИ: …⟧" marker in the cell it belongs to. Experts and deadlines are free text,
 * and the tests pin down how the generator picks the fitting one by its wording.
 */
#include "domains/tp/organisation/orgtables.h"
#include "support/testmain.h"

#include <QTest>

namespace {
// The role is recognised from the words of these strings, so rewording one may move it to another
// column. They begin in lower case so that the capital expected in the tables is visibly added by
// the generator.
const QString kManager = QStringLiteral("технически ръководител инж. Петров");
const QString kQuality = QStringLiteral("отговорник по качеството инж. Иванова");
const QString kSafety = QStringLiteral("длъжностно лице по безопасност и здраве Георгиев");

// The same context fills both last fields, so a test does not depend on which of them the lookup
// reads.
tp::Srok srok(const QString &chlen, const QString &phrase, const QString &context)
{
    return tp::Srok { chlen, phrase, context, context };
}

// Drops the title, header and separator. Text after the table would be counted as rows too, so for
// "cikal" the callers first cut at the first blank line.
QStringList rows(const QString &table)
{
    QStringList lines = table.split(QLatin1Char('\n'));
    return lines.mid(3);
}

// "| 5 | A | B |" splits into "| 5", "A" and "B |"; trimming two characters at each outer end
// leaves "5", "A", "B". A bar inside a cell would shift the cells after it if it were surrounded
// by spaces.
QStringList cells(const QString &row)
{
    QStringList c = row.split(QStringLiteral(" | "));
    c.first().remove(0, 2);
    c.last().chop(2);
    return c;
}
} // namespace

class TestOrgTablici : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Without work groups a single row stands for all positions, and its open cells carry markers.
    // The comparison is on the whole text, so it also fixes that no line break follows the last
    // row.
    void garanciaWithoutData()
    {
        QString error;
        QCOMPARE(tp::generiraiTablica(QStringLiteral("garancia"), {}, &error),
            QStringLiteral(
                "Таблица: Гаранционни срокове и реакция по видове работи\n"
                "| Видове работи | Минимален срок | Предлаган срок | Реакция при дефект |\n"
                "|---|---|---|---|\n"
                "| Всички позиции на КСС | ⟦ПОПЪЛНИ: по чл. 20, ал. 4 от Наредба № 2/31.07.2003 г. "
                "— "
                "текстът от потребителя⟧ | ⟦ПОПЪЛНИ: предлаганият (не по-кратък от минималния)⟧ | "
                "⟦ПОПЪЛНИ: срок по договора⟧ |"));
        QVERIFY(error.isEmpty());
    }

    // Kinds are matched with regard to case: "kontrol" is valid in the next test, "Kontrol" is
    // not. The result is then empty and the message lists the valid kinds.
    void unknownKind()
    {
        QString error = QStringLiteral("x");
        QCOMPARE(tp::generiraiTablica(QStringLiteral("Kontrol"), {}, &error), QString());
        QVERIFY(error.startsWith(
            QStringLiteral("Непознат вид таблица „Kontrol“ — видовете: cikal — типовият цикъл")));
        QCOMPARE(
            error.count(QStringLiteral("; oku — ")) + error.count(QStringLiteral("; resursi — ")),
            2);
        QCOMPARE(tp::generiraiTablica(QStringLiteral("nope"), {}, nullptr), QString());
    }

    // Groups, the quality expert capitalised, the deadline lookup with its
    // exclusion and the rendering of "|" and line breaks.
    void byWorkGroup()
    {
        tp::TablicaVhod in;
        in.eksperti = { kManager, kQuality };
        in.grupi = { QStringLiteral("Земни | работи"), QStringLiteral("Пътни\nработи") };
        // The first entry mentions the defect but also payment, so it is passed over. The second
        // is the first usable match and has no clause, so its phrase stands alone. Once it is
        // removed, the third is found and its clause is added in brackets.
        in.srokove = { srok(QStringLiteral("чл. 9"), QStringLiteral("в 3 (три) дни"),
                           QStringLiteral("дефект и плащане")),
            srok(QString(), QStringLiteral("в 2 (два) дни"), QStringLiteral("отстранява дефекта")),
            srok(QStringLiteral("чл. 8"), QStringLiteral("в 1 (един) ден"),
                QStringLiteral("дефект")) };
        const QStringList kontrol = rows(tp::generiraiTablica(QStringLiteral("kontrol"), in));
        QCOMPARE(kontrol.size(), 2);
        QCOMPARE(cells(kontrol.at(0)).at(0), QStringLiteral("Земни / работи"));
        QCOMPARE(cells(kontrol.at(1)).at(0), QStringLiteral("Пътни работи"));
        // The manager comes first in the list, yet the cell names the quality expert: the choice
        // goes by role and not by position.
        QCOMPARE(
            cells(kontrol.at(0)).at(3), QStringLiteral("Отговорник по качеството инж. Иванова"));
        const QStringList garancia = rows(tp::generiraiTablica(QStringLiteral("garancia"), in));
        QCOMPARE(cells(garancia.at(1)).at(3), QStringLiteral("в 2 (два) дни"));
        in.srokove.removeAt(1);
        QCOMPARE(cells(rows(tp::generiraiTablica(QStringLiteral("garancia"), in)).at(0)).at(3),
            QStringLiteral("в 1 (един) ден (чл. 8 от договора)"));
        const QString resursi = tp::generiraiTablica(QStringLiteral("resursi"), {});
        QCOMPARE(resursi.split(QLatin1Char('\n')).at(2), QStringLiteral("|---|---|---|---|"));
        QCOMPARE(rows(resursi).size(), 1);
    }

    // The protocol decides whether an opening step is inserted as the fifth one: 9 steps become
    // 10. "2" and "2а" bring it, with a Latin capital letter accepted and printed small; an empty
    // or other value such as "3" leaves the cycle at 9.
    void cikalSteps_data()
    {
        QTest::addColumn<QString>("protokol");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("fifth");
        QTest::newRow("2а") << QStringLiteral(
            "2а") << 10 << QStringLiteral("Откриване на строителната площадка — Протокол обр. 2а");
        QTest::newRow("2a latin") << QStringLiteral(
            "2A") << 10 << QStringLiteral("Откриване на строителната площадка — Протокол обр. 2a");
        QTest::newRow("2")
            << QStringLiteral("2") << 10
            << QStringLiteral("Откриване на строителната площадка — Протокол обр. 2 (строителна "
                              "линия и ниво)");
        QTest::newRow("empty")
            << QString() << 9
            << QStringLiteral("Временна организация на движението и обезопасяване на работния "
                              "участък; инструктаж");
        QTest::newRow("other")
            << QStringLiteral("3") << 9
            << QStringLiteral("Временна организация на движението и обезопасяване на работния "
                              "участък; инструктаж");
    }
    void cikalSteps()
    {
        QFETCH(QString, protokol);
        QFETCH(int, count);
        QFETCH(QString, fifth);
        tp::TablicaVhod in;
        in.protokol = protokol;
        const QString text = tp::generiraiTablica(QStringLiteral("cikal"), in);
        // Further text follows this table after a blank line and has to be cut off before counting
        // rows.
        const QStringList table = rows(text.section(QStringLiteral("\n\n"), 0, 0));
        QCOMPARE(table.size(), count);
        // The fifth row is numbered 5 in the short and the long cycle alike, so numbering follows
        // the insertion of the opening step.
        QCOMPARE(cells(table.at(4)).at(0), QStringLiteral("5"));
        QCOMPARE(cells(table.at(4)).at(1), fifth);
        QCOMPARE(cells(table.at(0)).at(3), QStringLiteral("⟦ПОПЪЛНИ: ръководителят по договора⟧"));
        // The fourth step has two people in charge, joined by "; ", and each missing one leaves
        // its own marker.
        QCOMPARE(cells(table.at(3)).at(3),
            QStringLiteral("⟦ПОПЪЛНИ: ръководителят по договора⟧; ⟦ПОПЪЛНИ: "
                           "отговорникът за качеството по договора⟧"));
        QVERIFY(text.endsWith(QStringLiteral("уведомяването (по договора)⟧")));
    }

    void acceptanceNamesAct15()
    {
        tp::TablicaVhod in;
        in.akt15 = true;
        const QStringList cycle = rows(tp::generiraiTablica(QStringLiteral("cikal"), in)
                                           .section(QStringLiteral("\n\n"), 0, 0));
        // No protocol is set, so the cycle has 9 steps and acceptance is the eighth. The two
        // tables word the act differently, hence the separate expected strings.
        QCOMPARE(cells(cycle.at(7)).at(4),
            QStringLiteral("Протокол за приемане на СМР; Констативен акт обр. 15"));
        const QStringList comm = rows(tp::generiraiTablica(QStringLiteral("komunikacia"), in));
        QCOMPARE(
            cells(comm.at(6)).at(5), QStringLiteral("Протокол за приемане на СМР; Акт обр. 15"));
        in.akt15 = false;
        const QStringList plain = rows(tp::generiraiTablica(QStringLiteral("komunikacia"), in));
        QCOMPARE(cells(plain.at(6)).at(5), QStringLiteral("Протокол за приемане на СМР"));
    }

    void okuWithoutExperts()
    {
        const QString text = tp::generiraiTablica(QStringLiteral("oku"), {});
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(
            lines.at(1), QStringLiteral("| Дейност | ⟦ПОПЪЛНИ: ключовите експерти по договора⟧ |"));
        // Title, header and separator plus nine activities, with no empty line at the end.
        QCOMPARE(lines.size(), 3 + 9);
        for (const QString &row : rows(text))
            QCOMPARE(cells(row).at(1), QStringLiteral("⟦ПОПЪЛНИ: О/К/У⟧"));
    }

    // Columns by role in the order management, quality, safety, then the
    // others; a duplicate of a role expert gets no column of its own.
    void okuWithExperts()
    {
        tp::TablicaVhod in;
        // The input order is roughly the reverse of the expected columns and names the manager
        // twice, so neither the input order nor the repeat can slip through unnoticed.
        in.eksperti = { QStringLiteral("геодезист Димов"), kSafety, kQuality, kManager, kManager };
        const QStringList lines
            = tp::generiraiTablica(QStringLiteral("oku"), in).split(QLatin1Char('\n'));
        QCOMPARE(cells(lines.at(1)),
            (QStringList { QStringLiteral("Дейност"),
                QStringLiteral("Технически ръководител инж. Петров"),
                QStringLiteral("Отговорник по качеството инж. Иванова"),
                QStringLiteral("Длъжностно лице по безопасност и здраве Георгиев"),
                QStringLiteral("Геодезист Димов") }));
        // Collects each role's column from top to bottom into one string of nine letters, one per
        // activity. The surveyor has no known role, so that column keeps its markers.
        QStringList ruk, kach, bez;
        for (const QString &row : lines.mid(3)) {
            const QStringList c = cells(row);
            ruk << c.at(1);
            kach << c.at(2);
            bez << c.at(3);
            QCOMPARE(c.at(4), QStringLiteral("⟦ПОПЪЛНИ: О/К/У⟧"));
        }
        // Read across the three strings, every activity has exactly one "О": the fifth row is К,
        // У, О and the seventh К, О, У. A change to one string must keep that.
        QCOMPARE(ruk.join(QString()), QStringLiteral("ООООКОКОО"));
        QCOMPARE(kach.join(QString()),
            QStringLiteral("КККК"
                           "У"
                           "К"
                           "О"
                           "КК"));
        QCOMPARE(bez.join(QString()),
            QStringLiteral("УУУУ"
                           "О"
                           "К"
                           "У"
                           "УУ"));
    }

    void komunikacia()
    {
        tp::TablicaVhod in;
        // The context mentions payment next to the letter of assignment, so this deadline is
        // rejected and the cell falls back to "по договора". The same entry without payment is
        // accepted below, with its clause.
        in.srokove = { srok(QStringLiteral("чл. 3"), QStringLiteral("в 2 (два) дни"),
            QStringLiteral("възлагателното писмо и плащането")) };
        const QStringList table = rows(tp::generiraiTablica(QStringLiteral("komunikacia"), in));
        QCOMPARE(table.size(), 11);
        QVERIFY(table.at(0).endsWith(QStringLiteral("| Д0 | по договора |")));
        in.srokove = { srok(QStringLiteral("чл. 3"), QStringLiteral("в 2 (два) дни"),
            QStringLiteral("възлагателното писмо")) };
        QVERIFY(rows(tp::generiraiTablica(QStringLiteral("komunikacia"), in))
                    .at(0)
                    .endsWith(QStringLiteral("| Д0 | в 2 (два) дни (чл. 3 от договора) |")));
    }
};
ZMO_TEST(TestOrgTablici)
#include "tst_orgtables.moc"
