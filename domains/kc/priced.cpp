/*
 * Holds the arithmetic of a priced bill and the look-up of its positions. Position::value() gives
 * the rounded amount on which sum(), vatSum() and groupTotals() all build. PositionIndex copies
 * sheets, numbers and names when it is constructed, so it has to be built again once positions are
 * added, removed, reordered or renumbered; price changes do not affect it. Its find() turns a
 * written reference into an index, and refuses one that fits several sheets or keys.
 */
#include "domains/kc/priced.h"

#include "core/bgnum.h"
#include "domains/an/money.h"
#include "domains/kss/bill.h"

#include <QHash>
#include <QRegularExpression>

namespace kc {

namespace {

const QString kGroupSeparator = QStringLiteral(" › ");
const QString kLibraryBasis = QStringLiteral("По сметки: ");

const QStringList &sourceNames()
{
    // The order is that of the Source values, since both conversions use the list position as the
    // number; the empty entry at 5 is None.
    static const QStringList names = {
        QStringLiteral("анализ"), QStringLiteral("сметка"),        QStringLiteral("оценка"),
        QStringLiteral("ръчно"),  QStringLiteral("разпределение"), QString(),
        QStringLiteral("събитие"),
    };
    return names;
}

// The sheet a group path begins with on a bill of several sheets: the
// longest sheet name the path equals or begins with before " › ".
QString sheetOfGroup(const QStringList &sheets, const QString &group)
{
    QString best;
    for (const QString &sheet : sheets) {
        // The separator is part of the comparison so that a sheet "Част 1" does not claim the
        // group "Част 10". The longest match wins because one sheet's name may itself begin with
        // another's name and the separator.
        if (sheet.size() > best.size() && (group == sheet || group.startsWith(sheet + kGroupSeparator)))
            best = sheet;
    }
    return best;
}

QString comparedName(const QString &name)
{
    return name.simplified().toCaseFolded();
}

} // namespace

QString num(double x, int decimals)
{
    return an::num(x, decimals);
}

QString money(double x)
{
    return bgnum::fixed(x, 2);
}

QString sourceName(Source source)
{
    return sourceNames().value(int(source));
}

bool sourceFromName(const QString &text, Source *source)
{
    const QString t = text.trimmed().toLower();
    const qsizetype i = t.isEmpty() ? qsizetype(Source::None) : sourceNames().indexOf(t);
    // An unknown name leaves *source as it was.
    if (i < 0)
        return false;
    if (source)
        *source = Source(i);
    return true;
}

double Position::value() const
{
    return hasQuantity && hasUnitPrice ? an::round2(quantity * unitPrice) : 0.0;
}

// A manual price overwrites the source, so the earlier one is worked out from what remains: the
// estimate and the basis text. The result is None, Library or Estimate, never Analysis or
// Distributed.
void Position::dropManual()
{
    unitPrice = estimate;
    hasUnitPrice = hasEstimate;
    if (!hasEstimate)
        source = Source::None;
    else if (basis.startsWith(kLibraryBasis))
        source = Source::Library;
    else
        source = Source::Estimate;
}

int Priced::indexOf(const QString &number) const
{
    for (int i = 0; i < positions.size(); ++i) {
        if (!positions.at(i).isGroup && positions.at(i).number == number)
            return i;
    }
    return -1;
}

PositionIndex::PositionIndex(const Priced &bill)
{
    const QStringList &sheets = bill.kssSheets;
    const qsizetype n = bill.positions.size();
    m_sheets.resize(n);
    m_numbers.resize(n);
    m_names.resize(n);
    for (int i = 0; i < n; ++i) {
        const Position &p = bill.positions.at(i);
        // Group rows keep empty entries in the three lists, so that indexes stay those of
        // bill.positions, and are left out of the look-up by number.
        if (p.isGroup)
            continue;
        // On a bill of one sheet the group paths need not begin with the sheet's name, so the
        // sheet is taken as known.
        m_sheets[i] = sheets.size() == 1 ? sheets.first() : sheetOfGroup(sheets, p.group);
        m_numbers[i] = p.number;
        m_names[i] = comparedName(p.name);
        m_byNumber[p.number].append(i);
    }
}

int PositionIndex::first(const QString &number) const
{
    const auto it = m_byNumber.constFind(number);
    // A list enters the hash only together with its first index, so a number that is found has at
    // least one position.
    return it == m_byNumber.cend() ? -1 : it->first();
}

QList<int> PositionIndex::onSheet(const QString &sheet, const QString &number) const
{
    const QList<int> found = all(number);
    if (sheet.isEmpty())
        return found;
    QList<int> out;
    for (const int i : found) {
        if (m_sheets.at(i).isEmpty() || m_sheets.at(i) == sheet)
            out << i;
    }
    return out;
}

QList<int> PositionIndex::named(const QList<int> &positions, const QString &name) const
{
    const QString key = comparedName(name);
    QList<int> out;
    for (const int i : positions) {
        if (m_names.value(i) == key)
            out << i;
    }
    return out;
}

QStringList PositionIndex::sheetsOf(const QString &number) const
{
    QStringList sheets;
    for (const int i : all(number)) {
        if (!m_sheets.at(i).isEmpty() && !sheets.contains(m_sheets.at(i)))
            sheets << m_sheets.at(i);
    }
    return sheets;
}

int PositionIndex::byBareNumber(const QString &reference, QString *error) const
{
    // A bill that restarts its numbering keys its positions "раздел.номер":
    // a bare number names the one position that ends so, never one of several.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(reference).hasMatch())
        return -1;
    // The dot makes the match cover the whole last part: "5" finds "2.5" but not "2.15".
    const QString tail = QLatin1Char('.') + reference;
    QList<int> found;
    QStringList keys;
    for (int i = 0; i < m_numbers.size(); ++i) {
        if (m_numbers.at(i).endsWith(tail)) {
            found << i;
            keys << m_numbers.at(i);
        }
    }
    if (found.size() == 1)
        return found.first();
    if (found.size() > 1 && error)
        *error = tp::kssAmbiguousMessage(reference, keys);
    return -1;
}

int PositionIndex::find(const QString &reference, QString *error) const
{
    // An exact key goes first, then "лист › №", then a bare number. When nothing matches, *error
    // stays untouched, which lets a caller such as namedPosition() tell a missing position from an
    // ambiguous one.
    const QList<int> found = all(reference);
    if (!found.isEmpty()) {
        const QStringList sheets = sheetsOf(reference);
        // A number repeated within one sheet is not refused: the first position in bill order is
        // taken.
        if (sheets.size() < 2)
            return found.first();
        if (error) {
            QStringList named;
            for (const QString &sheet : sheets)
                named << QStringLiteral("„%1“").arg(sheet + kGroupSeparator + reference);
            *error = QStringLiteral("[%1] е на няколко листа — посочи листа: %2")
                         .arg(reference, named.join(QStringLiteral(", ")));
        }
        return -1;
    }
    // The last "›" divides sheet from number, so a sheet name may contain the sign itself. Both
    // sides are trimmed, which makes "лист›5" work as well as "лист › 5".
    const qsizetype cut = reference.lastIndexOf(QChar(u'›'));
    if (cut < 0)
        return byBareNumber(reference, error);
    const QString sheet = reference.left(cut).trimmed();
    const QString number = reference.mid(cut + 1).trimmed();
    for (const int i : all(number)) {
        if (!m_sheets.at(i).isEmpty() && m_sheets.at(i).trimmed().compare(sheet, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString PositionIndex::label(int index) const
{
    const QString &number = m_numbers.value(index);
    if (sheetsOf(number).size() < 2)
        return number;
    return m_sheets.at(index) + kGroupSeparator + number;
}

double Priced::sum() const
{
    an::CentSum total;
    for (const Position &p : positions) {
        if (!p.isGroup)
            total.add(p.value());
    }
    return total.value();
}

double Priced::vatSum() const
{
    // Taken from the rounded total, not added up per position: 1234.56 at 20 % is 246.912, which
    // gives 246.91.
    return an::round2(sum() * vatPercent / 100);
}

QList<GroupTotal> Priced::groupTotals() const
{
    QList<QString> names;
    QList<an::CentSum> sums;
    QHash<QString, int> index;
    // Returns the place of a group path, creating it on first use. `names`, `sums` and the numbers
    // in `index` must grow together, as the output pairs them by place.
    auto slot = [&](const QString &name) {
        auto it = index.constFind(name);
        if (it != index.constEnd())
            return it.value();
        names << name;
        sums << an::CentSum();
        return *index.insert(name, int(names.size()) - 1);
    };
    for (const Position &p : positions) {
        if (p.isGroup) {
            // Only reserves the place, so that a group without positions is still listed, with 0.
            slot(p.name);
            continue;
        }
        QString path;
        // The value goes to each prefix of the path: 10 under "А › Б" adds 10 to "А" and 10 to "А
        // › Б". The totals therefore overlap and do not add up to sum(); a position without a
        // group is in none of them.
        for (const QString &part : p.group.split(kGroupSeparator, Qt::SkipEmptyParts)) {
            path = path.isEmpty() ? part : path + kGroupSeparator + part;
            sums[slot(path)].add(p.value());
        }
    }
    QList<GroupTotal> out;
    for (int i = 0; i < names.size(); ++i)
        out.append({names.at(i), sums.at(i).value()});
    return out;
}

} // namespace kc
