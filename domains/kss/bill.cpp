/*
 * Turns loosely formatted spreadsheet input and typed references into columns and positions of a
 * bill, and turns them back into text. Column letters arrive as JSON through readColumns, become
 * zero-based indexes, and can be kept as JSON arrays between calls. The preview and summary
 * functions use the same letters in their text, so what a reader sees can be given back as column
 * answers. A second group resolves references: select returns a list of position indexes, while
 * positionOf insists on a single one. Nothing here holds state between calls; results go out
 * through return values and the caller's pointers.
 */
#include "domains/kss/bill.h"

#include "domains/kss/numbers.h"
#include "formats/docreader.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <cmath>

namespace tp {

namespace {

// Reads the letters as base 26 with digits 1 to 26 and no zero, then subtracts one: "A" gives 0,
// "Z" 25, and "AA" is 1*26+1-1 = 26. Only capitals A to Z give a meaningful result, so readColumns
// upper-cases the value and checks it against its pattern before calling.
int kssLettersToIndex(const QString &letters)
{
    int n = 0;
    for (const QChar c : letters)
        n = n * 26 + (c.unicode() - 'A' + 1);
    return n - 1;
}

} // namespace

// The reverse of kssLettersToIndex. A negative index, which marks an absent column, gives an empty
// string.
QString columnLetters(int index)
{
    if (index < 0)
        return QString();
    QString out;
    int n = index + 1;
    while (true) {
        // Letters have no zero digit, so one is taken off before each division. For index 26, n is
        // 27 and d is 26: "A" is written and n becomes 1; the next round has d = 0, puts another
        // "A" in front and stops with "AA".
        const int d = n - 1;
        out.prepend(QChar(u'A' + d % 26));
        n = d / 26;
        if (d <= 25)
            break;
    }
    return out;
}

// Accepts both decimal comma and decimal point, with blanks or apostrophes between thousands. Text
// that is not a finite number, empty text included, returns 0.0, so a caller that must tell it
// from a real zero has to pass ok.
double cellNumber(QString text, bool *ok)
{
    text = text.trimmed();
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    text.remove(QChar(0x2009));
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\''));
    const qsizetype lastComma = text.lastIndexOf(QLatin1Char(','));
    const qsizetype lastPoint = text.lastIndexOf(QLatin1Char('.'));
    // When both signs occur, the later one is the decimal sign and the other only groups
    // thousands: "1.234,50" and "1,234.50" both become 1234.50. A lone comma is taken as decimal,
    // so "1,234" reads as 1.234.
    if (lastComma >= 0 && lastPoint >= 0) {
        if (lastPoint < lastComma)
            text.remove(QLatin1Char('.'));
        else
            text.remove(QLatin1Char(','));
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    const double v = QLocale::c().toDouble(text, &good);
    // The parser can accept words for infinity and not-a-number, which must not enter sums.
    good = good && std::isfinite(v);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

// Builds just the map of properties, with no list of required ones; readColumns is what insists on
// header_row and name. Its keys have to stay the same as those readColumns looks up.
QJsonObject columnsSchema()
{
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

// Fills *out as it goes. A key that is missing or empty leaves its field as the caller had it, and
// a false return can leave earlier fields already changed, so the caller must not use *out after a
// failure. header_row is the exception: it is overwritten every time, with 0 when it is absent or
// not an integer.
bool readColumns(const QJsonObject &json, KssColumns *out, QString *error)
{
    static const QRegularExpression lettersRe(QStringLiteral("^[A-Z]{1,2}$"));
    KssColumns scratch;
    KssColumns &cols = out ? *out : scratch;
    cols.headerRow = json.value(QStringLiteral("header_row")).toInt(0);

    // The order decides which key a clash message names first: if "qty" and "price" both say "F",
    // the message gives qty, then price.
    const std::array<std::pair<const char *, int KssColumns::*>, 7> keys = {{
        {"number", &KssColumns::number},
        {"code", &KssColumns::code},
        {"name", &KssColumns::name},
        {"unit", &KssColumns::unit},
        {"qty", &KssColumns::qty},
        {"price", &KssColumns::price},
        {"value", &KssColumns::value},
    }};
    // Holds only columns given in this call, so a column left in *out from before is not reported
    // as a clash.
    QHash<int, QString> taken; // column → the key that took it in this call
    for (const auto &[keyName, field] : keys) {
        const QString key = QString::fromLatin1(keyName);
        const QString value = json.value(key).toString().trimmed().toUpper();
        if (value.isEmpty())
            continue;
        // One or two letters, which limits the index to 0–701 (A to ZZ).
        if (!lettersRe.match(value).hasMatch()) {
            if (error)
                *error = QStringLiteral("%1: „%2“ не е буква на колона (A, B, … AA)").arg(key, value);
            return false;
        }
        const int index = kssLettersToIndex(value);
        cols.*field = index;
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

// Each entry is a bare array whose order is the format: header row, number, code, name, unit,
// quantity, price, value. columnsFromJson reads by the same places, so a new field belongs at the
// end of both.
QJsonObject columnsToJson(const QHash<QString, KssColumns> &columns)
{
    QJsonObject out;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        const KssColumns &c = it.value();
        out.insert(it.key(), QJsonArray{c.headerRow, c.number, c.code, c.name, c.unit, c.qty,
                                        c.price, c.value});
    }
    return out;
}

// A short or damaged array is tolerated: missing places read as -1, or 0 for the header row. An
// entry without a positive header row and a name column is dropped, the same minimum readColumns
// demands.
QHash<QString, KssColumns> columnsFromJson(const QJsonObject &json)
{
    QHash<QString, KssColumns> out;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QJsonArray a = it.value().toArray();
        KssColumns c;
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

// Shows up to maxRows non-empty rows, starting three above the heading so that titles over it are
// visible. A headerRow below 1 means the heading is unknown and is guessed.
QString sheetPreview(const DocSheet &sheet, int headerRow, int maxRows)
{
    const QList<QStringList> &rows = sheet.rows;
    qsizetype start = 0;
    if (headerRow >= 1) {
        // headerRow counts from 1 in the spreadsheet, while rows starts after rowOffset skipped
        // rows. With headerRow 10 and rowOffset 2 the heading is at index 7, and the preview
        // starts at 4, printed as row 7.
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
                if (!cell.trimmed().isEmpty() && cell.size() <= 59 && !isNumber)
                    ++count;
            }
            // Strictly greater, so among equal rows the topmost wins; data rows below a heading
            // often have as many texts.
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
            // Both values go into one arg call, so a "%1" inside a cell's own text is not taken
            // for a placeholder. Empty cells are left out, which is why each value carries its
            // column letter.
            cells << QStringLiteral("%1=%2").arg(columnLetters(int(c)), text);
        }
        if (cells.isEmpty())
            continue;
        // Converts the index back to the spreadsheet's own row number, the form in which
        // header_row is expected.
        out += QStringLiteral("  ред %1: %2\n")
                   .arg(QString::number(sheet.rowOffset + i + 1), cells.join(QStringLiteral(" | ")));
        ++shown;
    }
    return out.isEmpty() ? QStringLiteral("  (празен лист)\n") : out;
}

// Summarises a parsed bill so that a wrong column choice shows: the letters used, how many
// positions lack quantity or unit, and the first four positions as samples. mapped only changes
// the wording about where the columns came from.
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

// Splits "file › sheet1; sheet2". Only the first separator counts, and a plain ">" is tried only
// when there is no "›". Without a separator the whole text is the file and the sheet list stays
// empty; blank sheet names are skipped.
KssChoice parseKssChoice(const QString &text)
{
    KssChoice choice;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return choice;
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

// Writes the form parseKssChoice reads. A sheet name containing ";" would come back as two.
QString formatKssChoice(const KssChoice &choice)
{
    if (choice.sheets.isEmpty())
        return choice.file;
    return choice.file + QStringLiteral(" › ") + choice.sheets.join(QStringLiteral("; "));
}

// Looks first for a number after a position or bill word anywhere in the text, then for a text
// that is nothing but a dotted number. "1.2.3." gives "1.2.3", while a bare "12" gives an empty
// string because it could be any number.
QString kssIdFromBasis(const QString &basis)
{
    // The gap after the bill word is lazy so that it stops before a Roman section: "КСС поз. II.3"
    // yields "II.3", where a greedy gap would swallow "II." and leave "3".
    static const QRegularExpression named(
        QStringLiteral("(?:поз(?:иция)?\\.?|кс[сc][^\\d]{0,12}?)\\s*((?:[IVXLC]+\\.)?\\d+(?:\\.\\d+)*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dotted(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)+)\\.?\\s*$"));
    const QRegularExpressionMatch m = named.match(basis);
    if (m.hasMatch())
        return m.captured(1);
    const QRegularExpressionMatch d = dotted.match(basis);
    return d.hasMatch() ? d.captured(1) : QString();
}

namespace {

// A whole number of the selection text; 0 when it does not fit an int.
int kssSelectNumber(const QString &digits)
{
    bool ok = false;
    const int n = digits.toInt(&ok, 10);
    return ok ? n : 0;
}

// The last position whose id is `id`, -1 when none.
int kssSelectLastId(const QList<KssPosition> &positions, const QString &id)
{
    for (int i = int(positions.size()) - 1; i >= 0; --i) {
        if (positions.at(i).id == id)
            return i;
    }
    return -1;
}

// Returns indexes into positions, not their numbers, in bill order and without repeats, whatever
// order the selection text had.
template<typename Pred>
QList<int> kssSelectWhere(const QList<KssPosition> &positions, Pred pred)
{
    QList<int> out;
    for (int i = 0; i < positions.size(); ++i) {
        if (pred(positions.at(i)))
            out << i;
    }
    return out;
}

// A dotted range ("1.2–1.5", either order) or the positions under a dotted
// number ("1.2"); false when the text is neither.
bool kssSelectDotted(const QList<KssPosition> &positions, const QString &t, QList<int> *out)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d+(?:\\.\\d+)+)(?:\\s*[-–—]\\s*(\\d+(?:\\.\\d+)+))?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return false;
    // The added point keeps "1.2" from also taking "1.20" or "1.25.1"; ids such as "1.2.1" match.
    if (m.capturedLength(2) == 0) {
        const QString prefix = m.captured(1) + QLatin1Char('.');
        *out = kssSelectWhere(positions, [&](const KssPosition &p) { return p.id.startsWith(prefix); });
        return true;
    }
    // The range runs over places in the list, not over the values of the ids, so everything lying
    // between the two ends is included. If either end is missing the result is empty but still
    // true: the text was a range, and select must not go on to try it as a group name.
    const int a = kssSelectLastId(positions, m.captured(1));
    const int b = kssSelectLastId(positions, m.captured(2));
    out->clear();
    if (a >= 0 && b >= 0) {
        for (int i = qMin(a, b); i <= qMax(a, b); ++i)
            *out << i;
    }
    return true;
}

// A range of numbers ("3-7", either order) or a list ("2, 5,9"); false when
// the text is neither.
bool kssSelectNumbers(const QList<KssPosition> &positions, const QString &t, QList<int> *out)
{
    static const QRegularExpression range(QStringLiteral("^(\\d+)\\s*[-–—]\\s*(\\d+)$"));
    static const QRegularExpression list(QStringLiteral("^\\d+(\\s*,\\s*\\d+)*$"));
    const QRegularExpressionMatch m = range.match(t);
    if (m.hasMatch()) {
        const int a = kssSelectNumber(m.captured(1));
        const int b = kssSelectNumber(m.captured(2));
        const int lo = qMin(a, b), hi = qMax(a, b);
        *out = kssSelectWhere(positions, [&](const KssPosition &p) { return p.n >= lo && p.n <= hi; });
        return true;
    }
    if (!list.match(t).hasMatch())
        return false;
    // The set makes repeated numbers harmless, and a single number such as "5" also comes this
    // way, as a list of one.
    QSet<int> numbers;
    for (const QString &part : t.split(QLatin1Char(',')))
        numbers.insert(kssSelectNumber(part.trimmed()));
    *out = kssSelectWhere(positions, [&](const KssPosition &p) { return numbers.contains(p.n); });
    return true;
}

} // namespace

// Tries readings from strict to loose: everything, one exact id or key, dotted forms, plain
// numbers, then group names. The first reading that fits the text's form decides, even when it
// selects nothing.
QList<int> Kss::select(const QString &selection) const
{
    const QString t = selection.trimmed().toLower();
    if (t.isEmpty() || t == QStringLiteral("всички") || t == QLatin1String("all"))
        return kssSelectWhere(positions, [](const KssPosition &) { return true; });
    for (int i = 0; i < positions.size(); ++i) {
        if (positions.at(i).id == t || positions.at(i).ref().compare(t, Qt::CaseInsensitive) == 0)
            return {i};
    }
    QList<int> out;
    if (kssSelectDotted(positions, t, &out) || kssSelectNumbers(positions, t, &out))
        return out;
    // Containment is tested both ways, so a short word finds a longer group name and a longer
    // phrase finds the group named in it. The empty-group test is needed because every text
    // contains the empty string.
    return kssSelectWhere(positions, [&](const KssPosition &p) {
        const QString g = p.group.toLower();
        return !g.isEmpty() && (g.contains(t) || t.contains(g));
    });
}

namespace {

// A number as a tool or a table writes it: no blanks, brackets or final point.
QString kssBareNumber(QString t)
{
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    t = t.simplified();
    while (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

} // namespace

// Tries the unique key, then the id, then the printed number, and takes the number only when
// exactly one position has it. Returns -1 both when nothing matches and when several do; *error is
// written only in the second case, so the caller should clear it beforehand.
int Kss::positionOf(const QString &reference, QString *error) const
{
    const QString t = kssBareNumber(reference);
    if (t.isEmpty())
        return -1;
    for (int i = 0; i < positions.size(); ++i) {
        if (positions.at(i).ref() == t)
            return i;
    }
    for (int i = 0; i < positions.size(); ++i) {
        if (positions.at(i).id == t)
            return i;
    }
    QList<int> numbered;
    for (int i = 0; i < positions.size(); ++i) {
        // Both sides are stripped alike, so a cell holding "12." matches a reference written
        // "[12]".
        if (kssBareNumber(positions.at(i).number) == t)
            numbered << i;
    }
    if (numbered.size() == 1)
        return numbered.first();
    if (numbered.size() > 1 && error) {
        QStringList keys;
        for (const int i : std::as_const(numbered))
            keys << positions.at(i).ref();
        *error = kssAmbiguousMessage(t, keys);
    }
    return -1;
}

QString kssAmbiguousMessage(const QString &reference, const QStringList &keys)
{
    return QStringLiteral("„%1“ е номер на няколко позиции на КСС — посочете позицията с ключа ѝ: %2.")
        .arg(reference, keys.join(QStringLiteral(", ")));
}

// Returns an empty string when no number repeats. Numbers are compared as positionOf compares
// them, so the note appears when some printed number would be ambiguous there.
QString kssRepeatedNumbersNote(const Kss &kss)
{
    QHash<QString, int> counts;
    for (const KssPosition &p : kss.positions) {
        const QString n = kssBareNumber(p.number);
        if (!n.isEmpty())
            ++counts[n];
    }
    QStringList sections;
    bool repeated = false;
    for (const KssPosition &p : kss.positions) {
        // Positions without a number were not counted, so they read as 0 here and are skipped.
        if (counts.value(kssBareNumber(p.number)) < 2)
            continue;
        repeated = true;
        // The sheet name stands in for a missing section; names are collected once each, in bill
        // order.
        const QString where = !p.section.isEmpty() ? p.section : p.sheet;
        if (!where.isEmpty() && !sections.contains(where))
            sections << where;
    }
    if (!repeated)
        return QString();
    // With fewer than two places to name, listing them would explain nothing, so the general
    // wording is used.
    if (sections.size() < 2)
        return QStringLiteral("Номерата в КСС се повтарят — позициите се назовават с ключовете от "
                              "колоната „№ по КСС“, не с номера.");
    // A repeated number has been found by now, so the list has a last position to supply the
    // example key.
    return QStringLiteral("Номерата в КСС се повтарят в разделите %1 — позициите се назовават с "
                          "ключовете от колоната „№ по КСС“ (напр. %2), не с номера.")
        .arg(sections.join(QStringLiteral(", ")), kss.positions.constLast().ref());
}

} // namespace tp
