/*
 * Builds small MS Project XML documents from named fragments so that importer tests can feed the
 * same content in different sequences. A list of names goes to document(), which asks part() for
 * each fragment and wraps the joined text in one Project element. The fragments depend on each
 * other through shared numbers: field IDs tie task values to aliases, UIDs tie assignments to
 * tasks and resources, and the minutes per day give durations their length in days. Changing a
 * number in one fragment therefore means changing its counterpart in another.
 */
#pragma once
// A small MS Project XML document in parts that can be put together in any
// order: the importers read its lists as they come, so the same parts must
// give the same schedule whichever comes first. Durations and lags depend on
// the minutes per day (600), the tasks' fields on the aliases, their
// resources on the assignments.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace msprojectparts {

// An unknown name matches no branch and gives an empty string, so a misspelt name in an order
// simply leaves that fragment out of the document.
inline QString part(const QString &name)
{
    if (name == u"title")
        return QStringLiteral("<Title>Детска градина</Title>");
    // With 600 minutes to a day, the PT15H of task 1 is 900 minutes, or 1.5 days, and PT10H is
    // exactly one day. A reader that assumed an 8-hour day would get 1.875 and 1.25 instead.
    if (name == u"minutes")
        return QStringLiteral("<MinutesPerDay>600</MinutesPerDay>");
    // CalendarUID 1 refers to the UID of the single calendar in the "calendars" fragment.
    if (name == u"start")
        return QStringLiteral("<StartDate>2024-03-04T08:00:00</StartDate><CalendarUID>1</CalendarUID>");
    if (name == u"aliases") {
        QString out = QStringLiteral("<ExtendedAttributes>");
        // The position in this list decides the field ID, so reordering or inserting an alias
        // shifts the meaning of the field() calls in the "tasks" fragment.
        const QStringList aliases{QStringLiteral("д.к."), QStringLiteral("м-ка"), QStringLiteral("к-во"),
                                  QStringLiteral("хора"), QStringLiteral("механизация"), QStringLiteral("ден край")};
        for (int i = 0; i < aliases.size(); ++i) {
            out += QStringLiteral("<ExtendedAttribute><FieldID>%1</FieldID><Alias>%2</Alias></ExtendedAttribute>")
                       .arg(188743731 + i)
                       .arg(aliases.at(i));
        }
        return out + QStringLiteral("</ExtendedAttributes>");
    }
    if (name == u"calendars") {
        QString days;
        for (int d = 1; d <= 7; ++d) {
            // Days 1 and 7, Sunday and Saturday, are marked non-working; the task dates, 4 to 8
            // March 2024, run from Monday to Friday.
            days += QStringLiteral("<WeekDay><DayType>%1</DayType><DayWorking>%2</DayWorking></WeekDay>")
                        .arg(d)
                        .arg(d == 1 || d == 7 ? 0 : 1);
        }
        return QStringLiteral("<Calendars><Calendar><UID>1</UID><WeekDays>") + days
            + QStringLiteral("</WeekDays></Calendar></Calendars>");
    }
    if (name == u"tasks") {
        // Uses the same base number as the alias list, so i is an index into it: field(5, "2")
        // gives "2" to the sixth alias, "ден край".
        const auto field = [](int i, const QString &value) {
            return QStringLiteral("<ExtendedAttribute><FieldID>%1</FieldID><Value>%2</Value></ExtendedAttribute>")
                .arg(188743731 + i)
                .arg(value);
        };
        // Each task exercises something different: task 0 is the project row with one value, task
        // 1 has custom fields and a 1.5-day duration, task 2 has a predecessor with a lag, and
        // task 3 has no fields, so its people, material and machine can come only from the
        // assignments. LinkLag is in tenths of a minute, so 6000 is 600 minutes, which is one day
        // here.
        return QStringLiteral("<Tasks><Task><UID>0</UID><ID>0</ID><Name>Обект</Name><OutlineLevel>0</OutlineLevel>")
            + field(0, QStringLiteral("60"))
            + QStringLiteral("</Task><Task><UID>1</UID><ID>1</ID><Name>Изкоп</Name><OutlineLevel>1</OutlineLevel>"
                             "<Start>2024-03-04T08:00:00</Start><Finish>2024-03-05T13:00:00</Finish>"
                             "<Duration>PT15H0M0S</Duration>")
            + field(1, QStringLiteral("м3")) + field(2, QStringLiteral("120")) + field(3, QStringLiteral("4"))
            + field(5, QStringLiteral("2"))
            + QStringLiteral("</Task><Task><UID>2</UID><ID>2</ID><Name>Насип</Name><OutlineLevel>1</OutlineLevel>"
                             "<Start>2024-03-07T08:00:00</Start><Finish>2024-03-07T18:00:00</Finish>"
                             "<Duration>PT10H0M0S</Duration><PredecessorLink><PredecessorUID>1</PredecessorUID>"
                             "<LinkLag>6000</LinkLag><LagFormat>7</LagFormat></PredecessorLink>")
            + field(4, QStringLiteral("Валяк — 2 бр."))
            + QStringLiteral("</Task><Task><UID>3</UID><ID>3</ID><Name>Бетон</Name><OutlineLevel>1</OutlineLevel>"
                             "<Start>2024-03-08T08:00:00</Start><Finish>2024-03-08T18:00:00</Finish>"
                             "<Duration>PT10H0M0S</Duration></Task></Tasks>");
    }
    if (name == u"resources") {
        // Type 1 is a work resource and type 0 a material. A worker and a pump share type 1, so
        // the type alone doesn't tell people from machines.
        return QStringLiteral("<Resources><Resource><UID>1</UID><Name>Работници</Name><Type>1</Type></Resource>"
                              "<Resource><UID>2</UID><Name>Бетон В25</Name><Type>0</Type></Resource>"
                              "<Resource><UID>3</UID><Name>Помпа</Name><Type>1</Type></Resource></Resources>");
    }
    if (name == u"assignments") {
        // These rows hold only UIDs, so they mean nothing until both tasks and resources are
        // known. Only the first gives Units; the other two cover an absent count.
        return QStringLiteral("<Assignments><Assignment><TaskUID>3</TaskUID><ResourceUID>1</ResourceUID><Units>3</Units>"
                              "</Assignment><Assignment><TaskUID>3</TaskUID><ResourceUID>2</ResourceUID></Assignment>"
                              "<Assignment><TaskUID>3</TaskUID><ResourceUID>3</ResourceUID></Assignment></Assignments>");
    }
    // A later list of a kind already given: its content is not read.
    if (name == u"second tasks") {
        // UID 9 occurs nowhere else, so reading this list would show up as an extra task.
        return QStringLiteral("<Tasks><Task><UID>9</UID><ID>9</ID><Name>Друго</Name><OutlineLevel>1</OutlineLevel>"
                              "</Task></Tasks>");
    }
    if (name == u"second aliases") {
        // This ID is the second one of the main alias list, "м-ка". If it were taken, the "м3" of
        // task 1 would land under "хора".
        return QStringLiteral("<ExtendedAttributes><ExtendedAttribute><FieldID>188743732</FieldID><Alias>хора</Alias>"
                              "</ExtendedAttribute></ExtendedAttributes>");
    }
    // Reuses UID 1, so reading it would turn the workers of task 3 into a crane.
    if (name == u"second resources")
        return QStringLiteral("<Resources><Resource><UID>1</UID><Name>Кран</Name><Type>1</Type></Resource></Resources>");
    return {};
}

// The order MS Project writes them in.
inline QStringList usualOrder()
{
    return {QStringLiteral("title"),     QStringLiteral("minutes"), QStringLiteral("start"),
            QStringLiteral("aliases"),   QStringLiteral("calendars"), QStringLiteral("tasks"),
            QStringLiteral("resources"), QStringLiteral("assignments")};
}

inline QByteArray document(const QStringList &order)
{
    QString body;
    // Fragments are appended exactly in the given order, and a repeated name is written again.
    for (const QString &name : order)
        body += part(name);
    // The XML declaration names no encoding, which means UTF-8 by default, so the bytes must be
    // produced with toUtf8() for the Cyrillic text to be read back.
    return (QStringLiteral("<?xml version=\"1.0\"?><Project xmlns=\"http://schemas.microsoft.com/project\">") + body
            + QStringLiteral("</Project>"))
        .toUtf8();
}

// Orders other than the usual one, and the usual one with later lists of a
// kind already given.
inline QList<std::pair<const char *, QStringList>> otherOrders()
{
    const QStringList usual = usualOrder();
    // Both iterators must come from the same list, hence the named local instead of two calls to
    // usualOrder().
    QStringList reversed(usual.crbegin(), usual.crend());
    // Each label describes what its order moves or adds. With "minutes" or "aliases" after
    // "tasks", a reader meets durations or field values before it can interpret them.
    return {
        {"aliases after the tasks",
         {"title", "minutes", "start", "calendars", "tasks", "aliases", "resources", "assignments"}},
        {"project values after the tasks",
         {"aliases", "calendars", "tasks", "resources", "assignments", "title", "minutes", "start"}},
        {"assignments before the tasks",
         {"title", "minutes", "start", "aliases", "calendars", "assignments", "resources", "tasks"}},
        {"reversed", reversed},
        {"a second task list", usual + QStringList{QStringLiteral("second tasks")}},
        {"a second alias list before the tasks",
         {"title", "minutes", "start", "aliases", "second aliases", "calendars", "tasks", "resources", "assignments"}},
        {"a second resource list", usual + QStringList{QStringLiteral("second resources")}},
    };
}

} // namespace msprojectparts
