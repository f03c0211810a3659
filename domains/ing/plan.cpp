// The text form of the engineering estimate as far as the schedule reads it:
// the parameter lines before the first section and the rows of "Позиции";
// the other sections are known and passed over.
#include "domains/ing/plan.h"

#include "domains/ing/log.h"
#include "orders/orderstore.h"

#include <QSet>

namespace ing {

namespace {

const QString kItemsSection = QStringLiteral("Позиции");

const QStringList &parameterLabels()
{
    static const QStringList labels{
        QStringLiteral("Прогнозна стойност, € без ДДС"), QStringLiteral("Цитат за прогнозната стойност"),
        QStringLiteral("Файл на прогнозната стойност"), QStringLiteral("Срок"),
        QStringLiteral("Критерий"), QStringLiteral("Структура"), QStringLiteral("Изпитвания")};
    return labels;
}

const QStringList &sectionTitles()
{
    static const QStringList titles{
        QStringLiteral("Ограничения"), QStringLiteral("Проектни части"), QStringLiteral("Точки"),
        kItemsSection, QStringLiteral("Допускания"), QStringLiteral("Не е включено"),
        QStringLiteral("Липсващи препратки")};
    return titles;
}

// The cells of a table row "| a | b |", trimmed.
QStringList cells(const QString &line)
{
    QString inner = line.mid(1);
    if (inner.endsWith(QLatin1Char('|')))
        inner.chop(1);
    QStringList out = inner.split(QLatin1Char('|'));
    for (QString &c : out)
        c = c.trimmed();
    return out;
}

bool isSeparator(const QStringList &row)
{
    for (const QString &c : row) {
        if (c.isEmpty())
            return false;
        for (const QChar ch : c)
            if (ch != QLatin1Char('-') && ch != QLatin1Char(':'))
                return false;
    }
    return !row.isEmpty();
}

// The cell of the first header cell that begins with the column's name.
QString cellOf(const QStringList &header, const QStringList &row, const QString &column)
{
    for (qsizetype i = 0; i < header.size(); ++i)
        if (header.at(i).startsWith(column, Qt::CaseInsensitive))
            return i < row.size() ? row.at(i) : QString();
    return QString();
}

struct Reader
{
    Plan plan;
    QStringList messages;
    bool inSection = false;
    QString section;
    QStringList header;

    void message(int line, const QString &text)
    {
        messages << QStringLiteral("Ред %1: %2").arg(line).arg(text);
    }

    void parameter(int line, const QString &text)
    {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            message(line, QStringLiteral("очаква се „Параметър: стойност“."));
            return;
        }
        const QString name = text.left(colon).trimmed();
        if (!parameterLabels().contains(name))
            message(line, QStringLiteral("непознат параметър „%1“.").arg(name));
        else if (name == QStringLiteral("Срок"))
            plan.term = text.mid(colon + 1).trimmed();
    }

    void openSection(int line, const QString &title)
    {
        inSection = true;
        section = title;
        header.clear();
        if (!sectionTitles().contains(title))
            message(line, QStringLiteral("непознат раздел „%1“.").arg(title));
    }

    void tableRow(int line, const QString &text)
    {
        if (!text.startsWith(QLatin1Char('|'))) {
            message(line, QStringLiteral("очаква се ред от таблица."));
            return;
        }
        const QStringList row = cells(text);
        if (isSeparator(row))
            return;
        if (header.isEmpty()) {
            header = row;
            return;
        }
        if (section != kItemsSection)
            return;
        const Item item{cellOf(header, row, QStringLiteral("№")), cellOf(header, row, QStringLiteral("Вид"))};
        if (!itemTypes().contains(item.type))
            message(line, QStringLiteral("непознат вид на позиция „%1“.").arg(item.type));
        plan.items << item;
    }

    void line(int number, const QString &text)
    {
        if (text.isEmpty() || text.startsWith(QLatin1String("# ")))
            return;
        if (text.startsWith(QLatin1String("## ")))
            openSection(number, text.mid(3).trimmed());
        else if (inSection)
            tableRow(number, text);
        else
            parameter(number, text);
    }
};

} // namespace

int Plan::itemIndex(const QString &id) const
{
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).id == id)
            return int(i);
    return -1;
}

const QStringList &itemTypes()
{
    static const QStringList types{
        QStringLiteral("проектиране"), QStringLiteral("подготовка"), QStringLiteral("смр"),
        QStringLiteral("изпитване"), QStringLiteral("документация"), QStringLiteral("надзор"),
        QStringLiteral("събитие"), QStringLiteral("друго")};
    return types;
}

Plan parse(const QString &text, QStringList *errors)
{
    Reader reader;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        reader.line(int(i) + 1, lines.at(i).trimmed());
    if (errors)
        *errors << reader.messages;
    return reader.plan;
}

Plan load(const OrderStore *store, const QString &orderId, int *version)
{
    int v = 0;
    const QString text = store ? store->document(orderId, QStringLiteral("ing"), &v) : QString();
    if (version)
        *version = v;
    if (v <= 0)
        return Plan();
    QStringList messages;
    Plan plan = parse(text, &messages);
    if (!messages.isEmpty())
        qCDebug(lcIng) << "estimate of" << orderId << "read with" << messages.size() << "messages";
    return plan;
}

QString EngineeringDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("ксс/inzhenering.md");
}

bool EngineeringDocument::validate(const QString &text, QStringList *messages) const
{
    QStringList found;
    const Plan plan = parse(text, &found);
    QSet<QString> seen;
    for (const Item &item : plan.items) {
        if (seen.contains(item.id))
            found << QStringLiteral("Позиция %1 е записана два пъти.").arg(item.id);
        seen.insert(item.id);
    }
    if (messages)
        *messages << found;
    return found.isEmpty();
}

void addDocumentTypes(OrderStore &store)
{
    store.addType(new EngineeringDocument);
}

} // namespace ing
