#pragma once
#include "analyses/anexportfixture.h"
#include "domains/an/book.h"
#include "domains/an/export.h"
#include "domains/dg/diagrams.h"
#include "domains/dg/meta.h"
#include "domains/lkg/plan.h"
#include "domains/lkg/workbook.h"
#include "formats/xlsxbook.h"
#include "formats/zipreader.h"
#include "support/formulaeval.h"
#include "support/golden.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cmath>

// Schedules, analyses and readers of saved files shared by the schedule
// workbook tests. Sheets are counted from 1 in workbook order, as the
// package names them; cells are as the saved file has them (the notice in
// row 1, everything else one row lower than written).

namespace wbtest {

inline lkg::Row row(int number, lkg::RowKind kind, int level, const QString &description, int start, int end,
                    int workers = 0)
{
    lkg::Row r;
    r.number = number;
    r.kind = kind;
    r.level = level;
    r.description = description;
    r.start = start;
    r.end = end;
    r.days = kind == lkg::RowKind::Milestone || start < 1 || end < start ? 0 : end - start + 1;
    r.workers = workers;
    return r;
}

inline lkg::Row activity(int number, const QString &description, int start, int end, int workers,
                         const QString &resources = {})
{
    lkg::Row r = row(number, lkg::RowKind::Activity, 2, description, start, end, workers);
    r.resources = resources;
    return r;
}

inline lkg::Row branch(int number, int level, const QString &description, int start, int end)
{
    return row(number, lkg::RowKind::Branch, level, description, start, end);
}

inline lkg::Row milestone(int number, const QString &description, int day)
{
    return row(number, lkg::RowKind::Milestone, 2, description, day, day);
}

// A row priced by analysis `code` of the book: basis, quantity and norm.
inline lkg::Row analysed(lkg::Row r, const QString &code, double quantity, double norm)
{
    r.basis = QStringLiteral("КСС поз. %1").arg(code);
    r.kssPosition = code;
    r.quantity = quantity;
    r.hasQuantity = true;
    r.norm = norm;
    r.hasNorm = true;
    return r;
}

inline lkg::Plan plan(int term, int workDays, const QList<lkg::Row> &rows, const QString &object = QStringLiteral("Училище"))
{
    lkg::Plan p;
    p.object = object;
    p.term = term;
    p.startDate = QDate(2025, 3, 3); // a Monday
    p.workDays = workDays;
    p.rows = rows;
    return p;
}

// The price list of the analyses below, then the analyses.
inline an::Book book(const QString &analyses)
{
    return bookOf(QStringLiteral("## Параметри\nЧасова ставка, €/ч.ч.: 15\n"
                                 "## Труд\n| Т01 | Зидар | ч.ч. |\n| Т02 | Общ работник | ч.ч. |\n| Т03 | Мазач | ч.ч. |\n"
                                 "## Материали\n| М01 | Тухла | бр | 0,42 |\n| М02 | Разтвор | м3 | 95,00 |\n"
                                 "## Механизация\n| Мх01 | Бъркачка | мсм | 60,00 |\n| Мх02 | Автокран | мсм | 300,00 |\n"
                                 "## Анализи\n")
                  + analyses);
}

inline const an::ExportInfo kInfo{QStringLiteral("Обект от параметрите"), QStringLiteral("Община"),
                                  QStringLiteral("Строител ООД")};

// Writes the workbook into the folder; its path, empty when the export failed.
inline QString write(const QTemporaryDir &dir, const lkg::Plan &p, const an::Book *b = nullptr,
                     const an::ExportInfo &info = kInfo, const dg::Meta &meta = dg::Meta())
{
    const QString path = dir.filePath(QStringLiteral("lkg.xlsx"));
    QString error;
    if (!lkg::writeXlsx(p, dg::compute(p, b, nullptr, meta), b, info, path, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return path;
}

inline QString writeDiagrams(const QTemporaryDir &dir, const lkg::Plan &p, const dg::Diagrams &d)
{
    const QString path = dir.filePath(QStringLiteral("lkg.xlsx"));
    QString error;
    if (!lkg::writeXlsx(p, d, nullptr, kInfo, path, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return path;
}

inline QByteArray part(const QString &path, const QString &name)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ZipReader(f.readAll()).read(name).data;
}

inline QByteArray sheetXml(const QString &path, int sheet)
{
    return part(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
}

// The values of one attribute of every element of a name, in document order.
inline QStringList attributes(const QByteArray &xml, const QString &element, const QString &attribute)
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element)
            out << r.attributes().value(attribute).toString();
    }
    return out;
}

inline QStringList merges(const QString &path, int sheet)
{
    return attributes(sheetXml(path, sheet), QStringLiteral("mergeCell"), QStringLiteral("ref"));
}

// What a cell style of the saved file looks like.
struct Look
{
    bool bold = false;
    bool italic = false;
    QString size;
    QString color; // RRGGBB
    QString fill;  // RRGGBB
    QString top;   // RRGGBB of a thick top border
    QString format;
    QString rotation;
};

// The looks of the styles.xml cell formats, by style index.
inline QList<Look> looks(const QString &path)
{
    struct Font
    {
        bool bold = false, italic = false;
        QString size, color;
    };
    QList<Font> fonts;
    QStringList fills, tops;
    QHash<QString, QString> formats;
    QList<Look> out;
    QXmlStreamReader r(part(path, QStringLiteral("xl/styles.xml")));
    QString section;
    const auto rgb = [](const QXmlStreamReader &x) {
        return x.attributes().value(QStringLiteral("rgb")).toString().mid(2);
    };
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const QStringView n = r.name();
        if (n == u"fonts" || n == u"fills" || n == u"borders" || n == u"cellXfs" || n == u"cellStyleXfs") {
            section = n.toString();
        } else if (n == u"numFmt") {
            formats.insert(r.attributes().value(QStringLiteral("numFmtId")).toString(),
                           r.attributes().value(QStringLiteral("formatCode")).toString());
        } else if (section == u"fonts") {
            if (n == u"font")
                fonts.append(Font());
            else if (n == u"b")
                fonts.last().bold = true;
            else if (n == u"i")
                fonts.last().italic = true;
            else if (n == u"sz")
                fonts.last().size = r.attributes().value(QStringLiteral("val")).toString();
            else if (n == u"color")
                fonts.last().color = rgb(r);
        } else if (section == u"fills") {
            if (n == u"fill")
                fills.append(QString());
            else if (n == u"fgColor")
                fills.last() = rgb(r);
        } else if (section == u"borders") {
            if (n == u"border")
                tops.append(QString());
            else if (n == u"top" && r.attributes().value(QStringLiteral("style")) == u"thick") {
                r.readNext();
                while (!r.isStartElement() && !r.isEndElement())
                    r.readNext();
                if (r.isStartElement() && r.name() == u"color")
                    tops.last() = rgb(r);
            }
        } else if (section == u"cellXfs") {
            if (n == u"xf") {
                const auto a = r.attributes();
                const Font font = fonts.value(a.value(QStringLiteral("fontId")).toInt());
                Look l;
                l.bold = font.bold;
                l.italic = font.italic;
                l.size = font.size;
                l.color = font.color;
                l.fill = fills.value(a.value(QStringLiteral("fillId")).toInt());
                l.top = tops.value(a.value(QStringLiteral("borderId")).toInt());
                const QString id = a.value(QStringLiteral("numFmtId")).toString();
                l.format = id == u"1" ? QStringLiteral("0") : id == u"2" ? QStringLiteral("0.00") : formats.value(id);
                out.append(l);
            } else if (n == u"alignment") {
                out.last().rotation = r.attributes().value(QStringLiteral("textRotation")).toString();
            }
        }
    }
    return out;
}

// A saved workbook's cells of one sheet and the looks of their styles.
struct Saved
{
    QHash<QString, SheetCell> cells;
    QList<Look> styles;

    [[nodiscard]] SheetCell cell(const QString &ref) const { return cells.value(ref); }
    [[nodiscard]] QString value(const QString &ref) const { return cells.value(ref).value; }
    [[nodiscard]] QString formula(const QString &ref) const { return cells.value(ref).formula; }
    [[nodiscard]] Look look(const QString &ref) const { return styles.value(cells.value(ref).style.toInt()); }
};

inline Saved saved(const QString &path, int sheet)
{
    return {sheetCells(path, sheet), looks(path)};
}

// The formulas of one sheet of a saved workbook that do not recalculate to
// their cached value: "B12: SUM(…) = 3, cached 2". Numbers agree to 10⁻⁹.
inline QStringList staleCaches(const QString &path, const QString &sheet)
{
    QFile f(path);
    const formulaeval::Workbook book =
        formulaeval::fromGolden(golden::canonicalPackage(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()));
    const formulaeval::Sheet *s = book.sheet(sheet);
    if (!s)
        return {QStringLiteral("no sheet „%1“").arg(sheet)};
    QStringList out;
    for (auto it = s->cells.cbegin(); it != s->cells.cend(); ++it) {
        if (it->formula.isEmpty())
            continue;
        const QString got = formulaeval::evaluate(book, sheet, it->formula);
        bool a = false, b = false;
        const double x = got.toDouble(&a);
        const double y = it->cached.toDouble(&b);
        if (got != it->cached && !(a && b && std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x))))
            out << QStringLiteral("%1: %2 = %3, cached %4").arg(it.key(), it->formula, got, it->cached);
    }
    return out;
}

} // namespace wbtest

namespace wbtest {

// The analyses of the fixture schedule: a brick wall with two trades,
// materials and a mixer; plaster with a crane and no materials.
inline an::Book fixtureBook()
{
    return book(QStringLiteral("### [1] Зидария с тухли\nМярка: м2\nКоличество: 45\n"
                               "| Труд | Зидар | 1,1 | | |\n| Труд | Общ работник | 0,4 | | |\n"
                               "| Материали | Тухла | 52 | | |\n| Материали | Разтвор | 0,06 | 1,05 | |\n"
                               "| Механизация | Бъркачка | 0,015 | | |\n"
                               "### [2] Мазилка\nМярка: м2\nКоличество: 20\n"
                               "| Труд | Мазач | 0,5 | | |\n| Механизация | Автокран | 0,2 | | |\n"));
}

// Twelve days on a five-day week from a Monday: stages, a framework row, a
// milestone, two rows priced by analyses, one with machines in its text, a
// whole-term guard, technical staff and a row outside the term.
inline lkg::Plan fixturePlan(int term = 12)
{
    lkg::Row site = activity(2, QStringLiteral("Временно строителство"), 1, 3, 2, QStringLiteral("Общ работник [2]"));
    site.framework = true;
    site.specialists = QStringLiteral("Технически ръководител");
    lkg::Row wall = analysed(activity(5, QStringLiteral("Зидария с тухли"), 4, 9, 3), QStringLiteral("1"), 45, 1.5);
    wall.unit = QStringLiteral("м2");
    wall.links = {{2, lkg::LinkType::FS, 0}};
    lkg::Row plaster = analysed(activity(6, QStringLiteral("Мазилка"), 10, 12, 2), QStringLiteral("2"), 20, 0.5);
    plaster.links = {{5, lkg::LinkType::FS, 0}, {7, lkg::LinkType::SS, 2}};
    lkg::Row dig = activity(7, QStringLiteral("Изкоп"), 4, 5, 2, QStringLiteral("Багер [1]; Общ работник [2]"));
    dig.quantity = 30;
    dig.hasQuantity = true;
    dig.norm = 0.2;
    dig.hasNorm = true;
    dig.materials = QStringLiteral("Пясък; Цимент");
    lkg::Row guard = activity(9, QStringLiteral("Охрана на обекта"), 1, 12, 1, QStringLiteral("Охранител [1]; Осветителна мачта [1]"));
    guard.level = 3;
    guard.wholeTerm = true;
    lkg::Row staff = activity(10, QStringLiteral("Технически ръководител"), 1, 12, 0);
    staff.level = 3;
    staff.itr = true;
    staff.specialists = QStringLiteral("Технически ръководител");
    lkg::Row later = row(11, lkg::RowKind::OutsideTerm, 2, QStringLiteral("Гаранционни ремонти"), 0, 0, 2);
    return plan(term, 5,
                {branch(1, 1, QStringLiteral("Подготовка"), 1, 3), site,
                 milestone(3, QStringLiteral("Откриване на строителната площадка"), 3),
                 branch(4, 1, QStringLiteral("Изпълнение"), 4, 12), wall, plaster, dig,
                 branch(8, 2, QStringLiteral("Общи дейности"), 1, 12), guard, staff, later});
}

// The crane of the analyses gathered in a group of its own name.
inline dg::Meta fixtureMeta()
{
    dg::Meta meta;
    meta.groups = {{QStringLiteral("Кранове"), {QStringLiteral("Автокран")}}};
    return meta;
}

} // namespace wbtest
