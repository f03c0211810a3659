#include "domains/kss/bill.h"

#include <QRegularExpression>
#include <QSet>

#include <array>

namespace tp {

namespace {

enum KssRole { RoleNumber, RoleCode, RoleName, RoleUnit, RoleQty, RolePrice, RoleValue, RoleCount };

using KssRoleColumns = std::array<int, RoleCount>;

QString kssParseCell(const QStringList &row, int col)
{
    return col >= 0 && col < row.size() ? row.at(col).simplified() : QString();
}

bool kssStartsWithAny(const QString &t, std::initializer_list<const char16_t *> prefixes)
{
    for (const char16_t *p : prefixes) {
        if (t.startsWith(QString::fromUtf16(p)))
            return true;
    }
    return false;
}

bool kssEqualsAny(const QString &t, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words) {
        if (t == QString::fromUtf16(w))
            return true;
    }
    return false;
}

// Finds the heading row among the first 40 rows; false when none qualifies.
bool kssFindHeader(const QList<QStringList> &rows, int *headerIndex, KssRoleColumns *found)
{
    int width = 0;
    for (const QStringList &r : rows)
        width = qMax(width, int(r.size()));
    const int limit = qMin(40, int(rows.size()));
    for (int i = 0; i < limit; ++i) {
        KssRoleColumns roles;
        roles.fill(-1);
        const QStringList &row = rows.at(i);
        for (int c = 0; c < row.size(); ++c) {
            const int role = headerRole(row.at(c));
            if (role >= 0 && roles[role] < 0)
                roles[role] = c;
        }
        const auto takenByRole = [&roles](int col) {
            for (const int r : roles) {
                if (r == col)
                    return true;
            }
            return false;
        };
        if (roles[RoleName] < 0 && roles[RoleUnit] >= 0 && roles[RoleQty] >= 0) {
            // No name heading: the column with the longest texts below is the name.
            int bestCol = -1;
            qsizetype bestSum = -1;
            const int last = qMin(int(rows.size()) - 1, i + 40);
            for (int col = 0; col < width; ++col) {
                if (takenByRole(col))
                    continue;
                qsizetype sum = 0;
                for (int r = i + 1; r <= last; ++r)
                    sum += kssParseCell(rows.at(r), col).size();
                if (sum > bestSum) {
                    bestSum = sum;
                    bestCol = col;
                }
            }
            if (bestCol >= 0 && bestSum >= 300) {
                roles[RoleName] = bestCol;
                if (roles[RoleNumber] < 0 && bestCol > 0 && !takenByRole(bestCol - 1))
                    roles[RoleNumber] = bestCol - 1;
            }
        }
        if (roles[RoleName] >= 0 && roles[RoleUnit] >= 0) {
            *headerIndex = i;
            *found = roles;
            return true;
        }
    }
    return false;
}

} // namespace

int headerRole(const QString &cell)
{
    QString t = cell.simplified().toLower();
    t.remove(QLatin1Char(':'));
    if (t.isEmpty())
        return -1;
    if (kssEqualsAny(t, {u"№", u"no", u"no.", u"п."}))
        return RoleNumber;
    if (kssStartsWithAny(t, {u"№ по ред", u"№ ", u"поз.", u"пореден"}))
        return RoleNumber;
    if (kssStartsWithAny(t, {u"шифър", u"код", u"основание", u"сметна норма", u"сек"})
        && !t.contains(QStringLiteral("нкпд")))
        return RoleCode;
    if (kssStartsWithAny(t, {u"видове работи", u"вид работа", u"вид на работ", u"вид смр",
                             u"наименование", u"описание", u"дейност", u"позиция"}))
        return RoleName;
    if (t == QStringLiteral("ед.")
        || kssStartsWithAny(t, {u"мярка", u"м-ка", u"м\u2011ка", u"ед. м", u"ед.м", u"единица",
                                u"мерна"}))
        return RoleUnit;
    if (kssStartsWithAny(t, {u"количество", u"к-во", u"кол-во", u"к\u2011во"}))
        return RoleQty;
    if (kssStartsWithAny(t, {u"единична цена", u"ед. цена", u"ед.цена", u"ед цена",
                             u"цена за ед", u"цена"})
        && !t.contains(QStringLiteral("обща")))
        return RolePrice;
    if (kssStartsWithAny(t, {u"стойност", u"обща стойност", u"обща цена", u"сума", u"общо",
                             u"всичко"}))
        return RoleValue;
    return -1;
}

int kssPartNumber(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok)
        return v;
    const QString t = text.toUpper();
    if (t.isEmpty())
        return 0;
    int total = 0;
    int largest = 0;
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        int d = 0;
        switch (t.at(i).unicode()) {
        case 'I': d = 1; break;
        case 'V': d = 5; break;
        case 'X': d = 10; break;
        case 'L': d = 50; break;
        case 'C': d = 100; break;
        default: return 0;
        }
        if (d < largest) {
            total -= d;
        } else {
            total += d;
            largest = d;
        }
    }
    return total;
}

namespace {

// Where the table's headings are and which column holds what: from the
// caller's mapping, or found by the heading words.
struct KssLayout
{
    int headerIndex = -1; // index of the heading row within rows; -1: above the first row
    KssRoleColumns cols;
    bool mapped = false;
};

bool kssLayout(
    const QList<QStringList> &rows, const KssColumns *columns, int firstRow, KssLayout *layout)
{
    layout->cols.fill(-1);
    layout->mapped = columns && columns->headerRow > 0 && columns->name >= 0;
    if (!layout->mapped)
        return kssFindHeader(rows, &layout->headerIndex, &layout->cols);
    layout->headerIndex = columns->headerRow - firstRow - 1;
    if (layout->headerIndex < -1 || layout->headerIndex >= rows.size())
        return false;
    layout->cols = { columns->number, columns->code, columns->name, columns->unit, columns->qty,
        columns->price, columns->value };
    return true;
}

QString romanNumeral(int n)
{
    static const std::array<std::pair<int, const char *>, 9> digits{
        {{100, "C"}, {90, "XC"}, {50, "L"}, {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}}};
    QString out;
    for (const auto &[value, letters] : digits) {
        for (; n >= value; n -= value)
            out += QLatin1String(letters);
    }
    return out;
}

// The number of a section heading: its number cell ("II", "2."), else the
// numeral its title starts with ("II. Бетонни работи", "Раздел 3 – Покрив"),
// else its ordinal among the headings in Roman numerals.
QString sectionNumber(const QString &numberCell, const QString &title, int ordinal)
{
    static const QRegularExpression cellRe(QStringLiteral("^([IVXLC]+|\\d+)[.)]?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression titleRe(
        QStringLiteral("^(?:(?:раздел|част|глава|подобект|етап)\\s+)?([IVXLC]+|\\d+)(?:[.)]\\s*|\\s+[-–—]?\\s*)(?=\\S)"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = cellRe.match(numberCell);
    if (!m.hasMatch())
        m = titleRe.match(title);
    if (m.hasMatch() && kssPartNumber(m.captured(1)) > 0) {
        const QString n = m.captured(1);
        return n.front().isDigit() ? n : n.toUpper();
    }
    return romanNumeral(ordinal);
}

// The rows below the headings, one at a time: parts of the bill, group
// headings, totals and positions. Positions inside a numbered part get ids
// of the form part.counter or part.group.counter.
struct KssRowReader
{
    Kss &kss;
    const KssLayout &layout;
    QString group;
    int part = 0;
    int groupOrdinal = 0;
    int counter = 0;
    QSet<int> seenNumbers;
    bool allUnique = true;
    QString section;       // the number of the current section heading outside parts
    int headings = 0;      // section headings seen outside parts
    QHash<int, QString> sectionOfNumber; // a number → the section it was first seen in
    bool restarted = false; // a number repeats in another section

    KssRowReader(Kss &k, const KssLayout &l) : kss(k), layout(l) { }

    QString cell(const QStringList &row, int role) const
    {
        return kssParseCell(row, layout.cols[role]);
    }

    void addGroup(const QString &title, int row, const QString &kind)
    {
        if (kind == QLatin1String("group") && !kss.groups.contains(title))
            kss.groups << title;
        kss.groupRows << KssGroupRow{row, title, kind, QString()};
    }

    void read(const QStringList &row, int i)
    {
        static const QRegularExpression digitsRe(QStringLiteral("^\\d+$"));
        static const QRegularExpression totalRe(
            QStringLiteral("^(общо|всичко|стойност|ддс|непредвидени|сума|забележк)"),
            QRegularExpression::CaseInsensitiveOption);
        QString name = cell(row, RoleName);
        const QString numberCell = cell(row, RoleNumber);
        const QString unit = cell(row, RoleUnit);

        // A repeated heading, or the row of column numbers under the heading.
        if (headerRole(name) == RoleName && headerRole(unit) == RoleUnit)
            return;
        if (digitsRe.match(name).hasMatch() && digitsRe.match(unit).hasMatch())
            return;
        if (readPart(name, numberCell, i))
            return;

        bool numberIsInt = false;
        const int numberValue = numberCell.toInt(&numberIsInt, 10);
        if (name.isEmpty()) {
            // A heading written in the number column.
            if (!numberIsInt && numberCell.size() > 3 && unit.isEmpty())
                name = numberCell;
            if (name.isEmpty())
                return;
        }
        if (totalRe.match(name).hasMatch()) {
            addGroup(name, i, QStringLiteral("total"));
            return;
        }

        bool qtyOk = false;
        const double qty = cellNumber(cell(row, RoleQty), &qtyOk);
        const bool hasQty = qtyOk && qty != 0;
        bool heading = unit.isEmpty() && !(numberIsInt && hasQty);
        if (layout.mapped && layout.cols[RoleUnit] < 0 && hasQty)
            heading = false;
        if (heading) {
            addHeading(name, name == numberCell ? QString() : numberCell, i);
            return;
        }

        KssPosition p;
        p.number = numberCell;
        p.code = cell(row, RoleCode);
        p.name = name;
        p.unit = unit;
        p.hasQty = hasQty;
        p.qty = hasQty ? qty : 0;
        p.n = numberIsInt ? numberValue : 0;
        addPosition(p, row, i);
    }

    // The title of a part of the bill ("КСС № 2", "КСС II – Сграда А").
    bool readPart(const QString &name, const QString &numberCell, int i)
    {
        static const QRegularExpression partRe(
            QStringLiteral("^кс[сc]\\s*(?:№|n|no\\.?)?\\s*([ivxlc]+|\\d+)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch pm = partRe.match(numberCell);
        if (!pm.hasMatch())
            pm = partRe.match(name);
        if (!pm.hasMatch() || kssPartNumber(pm.captured(1)) < 1)
            return false;
        part = kssPartNumber(pm.captured(1));
        counter = 0;
        groupOrdinal = 0;
        const bool described
            = !name.isEmpty() && name != numberCell && !partRe.match(name).hasMatch();
        group = QStringLiteral("КСС № %1%2")
                    .arg(pm.captured(1).toUpper(),
                        described ? QStringLiteral(" – ") + name : QString());
        addGroup(group, i, QStringLiteral("group"));
        return true;
    }

    // A group heading; inside a part it stands under the part's title.
    void addHeading(const QString &name, const QString &numberCell, int i)
    {
        if (part == 0)
            section = sectionNumber(numberCell, name, ++headings);
        QString title = name;
        if (part > 0 && !kss.groups.isEmpty()) {
            const QString last = kss.groups.constLast();
            title = last.section(QStringLiteral(" › "), 0, 0) + QStringLiteral(" › ") + name;
        }
        if (part > 0) {
            counter = 0;
            ++groupOrdinal;
        }
        group = title;
        addGroup(title, i, QStringLiteral("group"));
    }

    void addPosition(KssPosition p, const QStringList &row, int i)
    {
        bool priceOk = false;
        const double price = cellNumber(cell(row, RolePrice), &priceOk);
        p.hasPrice = priceOk && price > 0;
        p.price = p.hasPrice ? price : 0;
        p.group = group;
        p.row = i;
        ++counter;
        if (part > 0) {
            p.id = groupOrdinal == 0
                ? QStringLiteral("%1.%2").arg(part).arg(counter)
                : QStringLiteral("%1.%2.%3").arg(part).arg(groupOrdinal).arg(counter);
        }
        if (p.n <= 0 || seenNumbers.contains(p.n))
            allUnique = false;
        if (p.n > 0)
            seenNumbers.insert(p.n);
        if (part == 0 && p.n > 0) {
            p.section = section;
            const auto seen = sectionOfNumber.constFind(p.n);
            if (seen == sectionOfNumber.cend())
                sectionOfNumber.insert(p.n, section);
            else if (*seen != section)
                restarted = true;
        }
        kss.positions << p;
    }
};

// The seen-th occurrence of a reference: 5, 5а … 5и, 5к, then 5к2, 5к3 …,
// so that every repeat keeps a reference of its own.
QString kssRepeated(const QString &reference, int seen)
{
    static const QString suffixes = QStringLiteral("абвгдежзик");
    if (seen >= 2 && seen <= 11)
        return reference + suffixes.at(seen - 2);
    if (seen > 11)
        return reference + suffixes.back() + QString::number(seen - 10);
    return reference;
}

// Positions still without a reference get "б.н." and their ordinal.
void kssNumberTheRest(Kss &kss)
{
    for (int k = 0; k < kss.positions.size(); ++k) {
        if (kss.positions[k].id.isEmpty())
            kss.positions[k].id = QStringLiteral("б.н.%1").arg(k + 1);
    }
}

// The key of a position in a bill that restarts its numbering in every
// section: the section's number, a point and the position's number, as a
// Bulgarian table writes it ("II.2"); outside any section the number alone.
// It stays text in every file the bill goes into, so it reads back the same.
void kssQualifyBySection(Kss &kss)
{
    QHash<QString, int> occurrences; // a number repeated inside one section
    for (KssPosition &p : kss.positions) {
        if (p.n <= 0)
            continue;
        const QString key = p.section.isEmpty() ? QString::number(p.n)
                                                : p.section + QLatin1Char('.') + QString::number(p.n);
        p.id = kssRepeated(key, ++occurrences[key]);
    }
    kssNumberTheRest(kss);
}

// Keys: the table's own numbers when they are unique; the numbers qualified
// by their sections when the numbering restarts in every section; else made
// up (ordinals, the number with a letter for a repeat, or "б.н." and the
// ordinal).
// True when the keys are qualified by the sections.
bool kssAssignIds(Kss &kss, bool numbersUnique, bool restartsBySection)
{
    bool someHaveIds = false;
    for (const KssPosition &p : std::as_const(kss.positions))
        someHaveIds = someHaveIds || !p.id.isEmpty();
    if (!numbersUnique && restartsBySection && !someHaveIds) {
        kssQualifyBySection(kss);
        return true;
    }
    if (!numbersUnique) {
        bool noNumbers = true;
        for (const KssPosition &p : std::as_const(kss.positions))
            noNumbers = noNumbers && p.n <= 0;
        QHash<int, int> occurrences;
        for (int k = 0; k < kss.positions.size(); ++k) {
            KssPosition &p = kss.positions[k];
            if (someHaveIds || noNumbers)
                p.n = k + 1;
            else if (p.n > 0 && p.id.isEmpty())
                p.id = kssRepeated(QString::number(p.n), ++occurrences[p.n]);
        }
        kssNumberTheRest(kss);
    }
    for (KssPosition &p : kss.positions) {
        if (p.id.isEmpty())
            p.id = QString::number(p.n);
    }
    return false;
}

} // namespace

Kss parseKssTable(const QList<QStringList> &rows, const KssColumns *columns, int firstRow)
{
    Kss kss;
    KssLayout layout;
    if (!kssLayout(rows, columns, firstRow, &layout))
        return kss;
    kss.headerRow = layout.headerIndex;
    kss.numberCol = layout.cols[RoleNumber];
    kss.nameCol = layout.cols[RoleName];
    kss.unitCol = layout.cols[RoleUnit];
    kss.qtyCol = layout.cols[RoleQty];
    kss.priceCol = layout.cols[RolePrice];
    kss.valueCol = layout.cols[RoleValue];

    KssRowReader reader(kss, layout);
    for (int i = layout.headerIndex + 1; i < rows.size(); ++i)
        reader.read(rows.at(i), i);
    const bool bySection = kssAssignIds(kss, reader.allUnique, reader.restarted);
    // The key is the number as written where no other position has it
    // ("2.3" stays "2.3"), so that the documents of such bills name their
    // positions as they always have; otherwise the reference made above,
    // unique in the bill, and in a bill numbered by section every key is so.
    QHash<QString, int> written;
    for (const KssPosition &p : std::as_const(kss.positions))
        ++written[p.number];
    for (KssPosition &p : kss.positions)
        p.key = !bySection && !p.number.isEmpty() && written.value(p.number) == 1 ? p.number : p.id;
    return kss;
}

} // namespace tp
