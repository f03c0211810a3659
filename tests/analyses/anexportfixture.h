#pragma once
#include "domains/an/book.h"
#include "domains/an/export.h"
#include "formats/zipreader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

// Books and readers shared by the export tests.

inline const an::ExportInfo kSchool{QStringLiteral("Ремонт на училище"), {}, {}};

// A brick wall [2.1] of 45 м2: two labour lines, brick, mortar with a
// coefficient, a mixer; hourly rate 15 (unit price 84,36).
inline QString wallBookText(const QString &extraParams = {}, const QString &analyses = {})
{
    return QStringLiteral("## Параметри\nЧасова ставка, €/ч.ч.: 15\n") + extraParams
           + QStringLiteral("## Труд\n| Т01 | Зидар | ч.ч. |\n| Т02 | Общ работник | ч.ч. |\n"
                            "## Материали\n| М01 | Тухла | бр | 0,42 |\n| М02 | Разтвор | м3 | 95,00 |\n"
                            "## Механизация\n| Мх01 | Бъркачка | мсм | 60,00 |\n## Анализи\n")
           + (analyses.isEmpty() ? QStringLiteral("### [2.1] Зидария с тухли\nМярка: м2\nКоличество: 45\n"
                                                  "| Труд | Зидар | 1,1 | 1 | |\n| Труд | Общ работник | 0,4 | | |\n"
                                                  "| Материали | Тухла | 52 | | |\n"
                                                  "| Материали | Разтвор | 0,06 | 1,05 | |\n"
                                                  "| Механизация | Бъркачка | 0,015 | | |\n")
                                 : analyses);
}

// One analysis of the wall's lines with its own code, quantity and group.
inline QString wallAnalysis(const QString &code, const QString &qty, const QString &group = {})
{
    return QStringLiteral("### [%1] Зидария %1\nМярка: м2\n").arg(code)
           + (group.isEmpty() ? QString() : QStringLiteral("Група: %1\n").arg(group))
           + (qty.isEmpty() ? QString() : QStringLiteral("Количество: %1\n").arg(qty))
           + QStringLiteral("| Труд | Зидар | 1,1 | 1 | |\n| Материали | Тухла | 52 | | |\n");
}

inline an::Book bookOf(const QString &text)
{
    an::Book book = an::parse(text);
    if (!book.messages.isEmpty())
        qWarning("%s", qPrintable(book.messages.join(QLatin1Char('\n'))));
    return book;
}

// One cell of a written sheet as the file holds it.
struct SheetCell
{
    QString formula;
    QString value; // the cached result, or the text of a text cell
    QString style;
};

// The cells of sheet `n` (1-based, workbook order) of an .xlsx file by reference.
inline QHash<QString, SheetCell> sheetCells(const QString &path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const ZipReader zip(f.readAll());
    QXmlStreamReader r(zip.read(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)).data);
    QHash<QString, SheetCell> cells;
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"c") {
            ref = r.attributes().value(QStringLiteral("r")).toString();
            cells[ref].style = r.attributes().value(QStringLiteral("s")).toString();
        } else if (r.name() == u"f") {
            cells[ref].formula = r.readElementText();
        } else if (r.name() == u"v" || r.name() == u"t") {
            cells[ref].value = r.readElementText();
        }
    }
    return cells;
}

// A Zamrik document around the given rows and further top-level content.
inline QByteArray zm7Doc(const QString &rows, const QString &rest = {})
{
    return (QStringLiteral("<?xml version=\"1.0\"?><EstimatingModel "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Rows>")
            + rows + QStringLiteral("</Rows>") + rest + QStringLiteral("</EstimatingModel>"))
        .toUtf8();
}

// A resource of the type ("Work", "Material" …) with further elements.
inline QString zm7Res(const QString &name, const QString &type, const QString &more = QStringLiteral("<Quantity>1</Quantity>"))
{
    return QStringLiteral("<ResourceModel><Code>X</Code><ResourceName>%1</ResourceName>%2"
                          "<ResourceType>%3</ResourceType></ResourceModel>")
        .arg(name, more, type);
}

// An analysis row with its notes ("№ по КСС: 1") and resources.
inline QString zm7Row(const QString &name, const QString &notes, const QString &resources, const QString &more = {})
{
    return QStringLiteral("<RowBase xsi:type=\"RowModel\"><RowName>%1</RowName>%4<RowAnalisys><Resources>%3"
                          "</Resources></RowAnalisys><Notes>%2</Notes></RowBase>")
        .arg(name, notes, resources, more);
}

inline QString zm7Folder(const QString &name, const QString &items)
{
    return QStringLiteral("<RowBase xsi:type=\"CloneModel\"><Items>%2</Items><RowName>%1</RowName></RowBase>")
        .arg(name, items);
}

// The items inside `depth` folders nested one in another, each named "П".
inline QString zm7InFolders(int depth, QString items)
{
    for (int i = 0; i < depth; ++i)
        items = zm7Folder(QStringLiteral("П"), items);
    return items;
}
