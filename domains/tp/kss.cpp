/*
 * Helpers around a bill of quantities laid out in spreadsheet columns: they translate between
 * column letters and 0-based indexes, read numbers from cell text, and carry a column mapping from
 * JSON input to its stored form and back. columnsSchema() describes the input that readColumns()
 * checks. sheetPreview() prints the row numbers and letters in which such a mapping is given,
 * while columnsText() reports how the columns were taken. The rest converts the text naming a file
 * and its sheets, and finds a position number in a basis note.
 */
#include "domains/tp/kss.h"

#include "domains/tp/numbers.h"
#include "formats/docreader.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace tp {

namespace {

// Letters are digits 1 to 26 with no zero, hence the final minus one: "AA" is 1 * 26 + 1 = 27, so
// index 26. Only A to Z may be passed; readColumns() ensures this and, with its two-letter limit,
// keeps the result at or below 701 ("ZZ").
int kssLettersToIndex(const QString &letters)
{
    int n = 0;
    for (const QChar c : letters)
        n = n * 26 + (c.unicode() - 'A' + 1);
    return n - 1;
}

} // namespace

QString columnLetters(int index)
{
    // A negative index stands for a column that is not there and gives an empty string.
    if (index < 0)
        return QString();
    QString out;
    int n = index + 1;
    while (true) {
        // The reverse of kssLettersToIndex(), last letter first. Index 27 starts with n = 28: d =
        // 27 gives "B" and n = 1, then d = 0 gives "A" and ends the loop, so the result is "AB".
        const int d = n - 1;
        out.prepend(QChar(u'A' + d % 26));
        n = d / 26;
        if (d <= 25)
            break;
    }
    return out;
}

double cellNumber(QString text, bool *ok)
{
    text = text.trimmed();
    // Blanks of several kinds and the apostrophe serve as thousands separators, so "1 234,50"
    // reads as 1234.5.
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    text.remove(QChar(0x2009));
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\''));
    const qsizetype lastComma = text.lastIndexOf(QLatin1Char(','));
    const qsizetype lastPoint = text.lastIndexOf(QLatin1Char('.'));
    // With both signs present the later one is the decimal sign: "1.234,50" and "1,234.50" both
    // give 1234.5. A single comma is always decimal, so "1,234" is 1.234, and "1,234,567" fails.
    if (lastComma >= 0 && lastPoint >= 0) {
        if (lastPoint < lastComma)
            text.remove(QLatin1Char('.'));
        else
            text.remove(QLatin1Char(','));
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    const double v = QLocale::c().toDouble(text, &good);
    // The parser also accepts words such as "inf" and "nan"; these are refused here so that
    // callers get finite values only. Empty text fails too and returns 0.0.
    good = good && std::isfinite(v);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

QJsonObject columnsSchema()
{
    // Nothing is marked as required in this map; readColumns() is what insists on header_row and
    // name.
    const auto letter = [](const QString &description) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("description"), description}};
    };
    return QJsonObject{
        {QStringLiteral("sheet"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
        {QStringLiteral("header_row"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                     {QStringLiteral("minimum"), 1},
                     {QStringLiteral("description"),
                      QStringLiteral("Редът със заглавията в Excel; позициите са под него "
                                     "(при двуредово заглавие — долният)")}}},
        {QStringLiteral("number"), letter(QStringLiteral("№ на позицията (буквата на колоната)"))},
        {QStringLiteral("code"), letter(QStringLiteral("Шифър, основание"))},
        {QStringLiteral("name"), letter(QStringLiteral("Наименование на работата или ресурса"))},
        {QStringLiteral("unit"), letter(QStringLiteral("Мярка"))},
        {QStringLiteral("qty"), letter(QStringLiteral("Количество"))},
        {QStringLiteral("price"), letter(QStringLiteral("Единична цена"))},
        {QStringLiteral("value"), letter(QStringLiteral("Стойност (количество × цена)"))},
    };
}

// Fills *out field by field while checking, so its contents count only after true is returned. A
// key that is missing or blank leaves its field as the caller passed it, but header_row is always
// overwritten.
bool readColumns(const QJsonObject &json, KssColumns *out, QString *error)
{
    static const QRegularExpression lettersRe(QStringLiteral("^[A-Z]{1,2}$"));
    // Lets a caller pass a null out just to validate the input.
    KssColumns scratch;
    KssColumns &cols = out ? *out : scratch;
    cols.headerRow = json.value(QStringLiteral("header_row")).toInt(0);

    const std::array<std::pair<const char *, int KssColumns::*>, 7> keys = {{
        {"number", &KssColumns::number},
        {"code", &KssColumns::code},
        {"name", &KssColumns::name},
        {"unit", &KssColumns::unit},
        {"qty", &KssColumns::qty},
        {"price", &KssColumns::price},
        {"value", &KssColumns::value},
    }};
    QHash<int, QString> taken; // column → the key that took it in this call
    for (const auto &[keyName, field] : keys) {
        const QString key = QString::fromLatin1(keyName);
        const QString value = json.value(key).toString().trimmed().toUpper();
        if (value.isEmpty())
            continue;
        // The value is already upper-cased, so "b" is accepted; a Cyrillic "А" is refused although
        // it looks like the Latin letter.
        if (!lettersRe.match(value).hasMatch()) {
            if (error)
                *error = QStringLiteral("%1: „%2“ не е буква на колона (A, B, … AA)").arg(key, value);
            return false;
        }
        const int index = kssLettersToIndex(value);
        cols.*field = index;
        // Two keys may not share a column. Only columns named in this call are compared, not
        // indexes that *out held before.
        const auto it = taken.constFind(index);
        if (it != taken.cend()) {
            if (error)
                *error = QStringLiteral("колона %1 е и %2, и %3").arg(value, it.value(), key);
            return false;
        }
        taken.insert(index, key);
    }
    if (cols.headerRow <= 0 || cols.name < 0) {
        if (error)
            *error = QStringLiteral("трябват поне header_row и name");
        return false;
    }
    return true;
}

QJsonObject columnsToJson(const QHash<QString, KssColumns> &columns)
{
    QJsonObject out;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        const KssColumns &c = it.value();
        // Eight numbers without names: columnsFromJson() reads them by place, so a change of order
        // or a new field must be made in both functions.
        out.insert(it.key(), QJsonArray{c.headerRow, c.number, c.code, c.name, c.unit, c.qty,
                                        c.price, c.value});
    }
    return out;
}

QHash<QString, KssColumns> columnsFromJson(const QJsonObject &json)
{
    QHash<QString, KssColumns> out;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QJsonArray a = it.value().toArray();
        KssColumns c;
        // at() beyond the end yields an undefined value and toInt() then its default, so a short
        // array leaves the later columns at -1. An entry that is no array gets header row 0 and is
        // dropped below.
        c.headerRow = a.at(0).toInt(0);
        c.number = a.at(1).toInt(-1);
        c.code = a.at(2).toInt(-1);
        c.name = a.at(3).toInt(-1);
        c.unit = a.at(4).toInt(-1);
        c.qty = a.at(5).toInt(-1);
        c.price = a.at(6).toInt(-1);
        c.value = a.at(7).toInt(-1);
        if (c.headerRow > 0 && c.name >= 0)
            out.insert(it.key(), c);
    }
    return out;
}

QString sheetPreview(const DocSheet &sheet, int headerRow, int maxRows)
{
    const QList<QStringList> &rows = sheet.rows;
    qsizetype start = 0;
    if (headerRow >= 1) {
        // headerRow counts from 1 in the whole sheet, while rows begins after rowOffset rows. The
        // start is three rows above the heading: for headerRow 10 and rowOffset 2 the heading is
        // at index 7 and the preview begins at index 4, printed as row 7.
        start = qMax<qsizetype>(0, qsizetype(headerRow) - sheet.rowOffset - 4);
    } else {
        // The probable heading row: the most short, non-numeric texts.
        qsizetype best = 0;
        int bestCount = 0;
        for (qsizetype i = 0; i < rows.size() && i < 60; ++i) {
            int count = 0;
            for (const QString &cell : rows.at(i)) {
                bool isNumber = false;
                cellNumber(cell, &isNumber);
                // Texts of 60 characters or more are taken for prose, not for a heading, and
                // numbers for data.
                if (!cell.trimmed().isEmpty() && cell.size() <= 59 && !isNumber)
                    ++count;
            }
            // The strict comparison keeps the first of equally good rows. When no cell qualifies,
            // best stays 0 and the preview begins at the top.
            if (count > bestCount) {
                bestCount = count;
                best = i;
            }
        }
        start = qMax<qsizetype>(0, best - 3);
    }

    QString out;
    int shown = 0;
    for (qsizetype i = start; i < rows.size() && shown < maxRows; ++i) {
        const QStringList &row = rows.at(i);
        QStringList cells;
        for (qsizetype c = 0; c < row.size() && c < 30; ++c) {
            QString text = row.at(c).simplified();
            if (text.isEmpty())
                continue;
            if (text.size() > 60)
                text = text.left(60) + QStringLiteral("…");
            // Empty cells are skipped, but the letter comes from the real index, so the ones after
            // a gap still name the right column.
            cells << QStringLiteral("%1=%2").arg(columnLetters(int(c)), text);
        }
        // A blank row is not counted in shown, so maxRows limits the printed rows only.
        if (cells.isEmpty())
            continue;
        // The printed number is the row in the sheet, counted from 1 as header_row is, so it can
        // be given back unchanged.
        out += QStringLiteral("  ред %1: %2\n")
                   .arg(QString::number(sheet.rowOffset + i + 1), cells.join(QStringLiteral(" | ")));
        ++shown;
    }
    return out.isEmpty() ? QStringLiteral("  (празен лист)\n") : out;
}

QString columnsText(const Kss &kss, bool mapped)
{
    const auto item = [](const QString &label, int col) {
        return col >= 0 ? QStringLiteral("%1 — %2").arg(label, columnLetters(col))
                        : QStringLiteral("%1 — няма").arg(label);
    };
    QString out = QStringLiteral("колоните (%1): %2, %3, %4, %5, %6, %7")
                      .arg(mapped ? QStringLiteral("определени от теб")
                                  : QStringLiteral("по думите в заглавията"),
                           item(QStringLiteral("№"), kss.numberCol),
                           item(QStringLiteral("наименование"), kss.nameCol),
                           item(QStringLiteral("мярка"), kss.unitCol),
                           item(QStringLiteral("количество"), kss.qtyCol),
                           item(QStringLiteral("ед. цена"), kss.priceCol),
                           item(QStringLiteral("стойност"), kss.valueCol));
    // Counts of gaps let the reader notice a wrongly chosen column: with the wrong quantity
    // column, many positions may lack a quantity. The first four positions below serve the same
    // check.
    int withoutQty = 0;
    int withoutUnit = 0;
    for (const KssPosition &p : kss.positions) {
        if (!p.hasQty)
            ++withoutQty;
        if (p.unit.isEmpty())
            ++withoutUnit;
    }
    out += QStringLiteral("\n  позиции %1, без количество %2, без мярка %3\n")
               .arg(kss.positions.size())
               .arg(withoutQty)
               .arg(withoutUnit);
    for (qsizetype i = 0; i < kss.positions.size() && i < 4; ++i) {
        const KssPosition &p = kss.positions.at(i);
        out += QStringLiteral("  · %1 | %2 | %3 | %4 | цена %5\n")
                   .arg(p.number, p.name.left(70), p.unit,
                        p.hasQty ? formatNumber(p.qty) : QStringLiteral("без к-во"),
                        p.hasPrice ? formatNumber(p.price) : QStringLiteral("—"));
    }
    return out;
}

KssChoice parseKssChoice(const QString &text)
{
    KssChoice choice;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return choice;
    // The sign "›" is looked for first, so with it present an earlier ">" stays part of the file
    // name. "a.xlsx › Лист1; Лист2" gives the file "a.xlsx" and two sheets; without a sign the
    // whole text is the file and sheets stays empty.
    qsizetype sep = t.indexOf(QChar(0x203A)); // ›
    if (sep < 0)
        sep = t.indexOf(QLatin1Char('>'));
    if (sep < 0) {
        choice.file = t;
        return choice;
    }
    choice.file = t.left(sep).trimmed();
    const QStringList parts = t.mid(sep + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        const QString s = p.trimmed();
        if (!s.isEmpty())
            choice.sheets << s;
    }
    return choice;
}

QString formatKssChoice(const KssChoice &choice)
{
    // Without sheets no separator is written, and parseKssChoice() reads the bare name back as a
    // file.
    if (choice.sheets.isEmpty())
        return choice.file;
    return choice.file + QStringLiteral(" › ") + choice.sheets.join(QStringLiteral("; "));
}

QString kssIdFromBasis(const QString &basis)
{
    // Finds a number behind a word for position or КСС anywhere in the text: "поз. 3.12" gives
    // "3.12", and "КСС, т. 4" gives "4" because up to 12 non-digits may stand between.
    static const QRegularExpression named(
        QStringLiteral("(?:поз(?:иция)?\\.?|кс[сc][^\\d]{0,12})\\s*(\\d+(?:\\.\\d+)*)"),
        QRegularExpression::CaseInsensitiveOption);
    // Without such a word the number must be the whole text and have at least two parts: "3.12."
    // gives "3.12", but "12" alone gives an empty result.
    static const QRegularExpression dotted(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)+)\\.?\\s*$"));
    const QRegularExpressionMatch m = named.match(basis);
    if (m.hasMatch())
        return m.captured(1);
    const QRegularExpressionMatch d = dotted.match(basis);
    return d.hasMatch() ? d.captured(1) : QString();
}

} // namespace tp
