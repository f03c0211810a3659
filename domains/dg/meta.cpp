/*
 * Converts the diagram settings between their Markdown text and a Meta. parse goes through the
 * lines once, remembers the last "## " heading and hands each line to the reader of that section;
 * render writes the same sections and leaves out empty tables. Headings, keys and delivery modes
 * are compared through nameKey, so case and runs of white space do not matter. Faults of the month
 * length and the delivery mode are collected in Meta::errors while the reading goes on.
 */
#include "domains/dg/meta.h"

namespace dg {

namespace {

// These texts are written by render and read back by deliveryFromName, which looks for "в деня",
// "7 дни" and the whole of kOnce; a changed wording must keep matching there.
const QString kDaily = QStringLiteral("в деня на влагането");
const QString kWeekly = QStringLiteral("през 7 дни");
const QString kOnce = QStringLiteral("еднократно");

// Each text contains the word by which paymentsFromText recognises it, so a basis survives render
// and parse. An unknown basis is written as the automatic one.
QString paymentsText(const QString &payments)
{
    if (payments == QLatin1String("ksc"))
        return QStringLiteral("по остойностената КСС");
    if (payments == QLatin1String("ksa"))
        return QStringLiteral("по анализите");
    if (payments == QLatin1String("none"))
        return QStringLiteral("няма");
    return QStringLiteral("автоматично");
}

// Accepts free wording as well as the codes. The tests run in order, so a text naming both the
// priced bill and the analyses gives "ksc"; an unknown one gives "auto" without a message.
QString paymentsFromText(const QString &value)
{
    const QString v = nameKey(value);
    if (v.contains(QStringLiteral("остойност")) || v == QLatin1String("ksc"))
        return QStringLiteral("ksc");
    if (v.contains(QStringLiteral("анализ")) || v == QLatin1String("ksa"))
        return QStringLiteral("ksa");
    if (v.contains(QStringLiteral("няма")) || v.contains(QStringLiteral("без")) || v == QLatin1String("none"))
        return QStringLiteral("none");
    return QStringLiteral("auto");
}

// A cell of the text form: "|" escaped, white space simplified.
QString cell(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    return t.simplified();
}

// The cells of a table row: "\|" is a "|" inside a cell.
QStringList cells(const QString &line)
{
    // The first character is dropped unchecked, so the line must start with "|", as parse ensures.
    // A closing "|" is dropped too, unless it is escaped and belongs to the last cell.
    QString t = line.mid(1);
    if (t.endsWith(QLatin1Char('|')) && !t.endsWith(QStringLiteral("\\|")))
        t.chop(1);
    QStringList out;
    QString current;
    for (int i = 0; i < t.size(); ++i) {
        // An escaped bar is taken as text and both characters are consumed: "| a\|b | c |" gives
        // the cells "a|b" and "c".
        if (t.at(i) == QLatin1Char('\\') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('|')) {
            current += QLatin1Char('|');
            ++i;
        } else if (t.at(i) == QLatin1Char('|')) {
            out << current.trimmed();
            current.clear();
        } else {
            current += t.at(i);
        }
    }
    // The last cell is added even when empty, so the result has at least one entry and
    // parseMaterialRow may read the first without a check.
    out << current.trimmed();
    return out;
}

// Lines without a colon and unknown keys are skipped without a message.
void parseParameter(const QString &line, Meta &meta)
{
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QString key = nameKey(line.left(colon));
    const QString value = line.mid(colon + 1).trimmed();
    if (key == QStringLiteral("плащания")) {
        meta.payments = paymentsFromText(value);
    } else if (key.startsWith(QStringLiteral("месец"))) {
        bool ok = false;
        const int days = value.toInt(&ok, 10);
        // A length out of range or not a whole number leaves monthDays unchanged and adds a
        // message.
        if (ok && days >= 7 && days <= 31)
            meta.monthDays = days;
        else
            meta.errors << QStringLiteral("Месец, дни: %1 — между 7 и 31.").arg(value);
    }
}

void parseGroupRow(const QStringList &c, Meta &meta)
{
    // The header row is recognised by its first cell and skipped; so is a row without a cell for
    // the names.
    if (c.size() < 2 || nameKey(c.at(0)) == QStringLiteral("група"))
        return;
    Group g;
    g.name = c.at(0).trimmed();
    for (const QString &part : c.at(1).split(QLatin1Char(';'))) {
        if (!part.trimmed().isEmpty())
            g.names << part.trimmed();
    }
    meta.groups << g;
}

void parseMaterialRow(const QStringList &c, Meta &meta)
{
    if (nameKey(c.at(0)) == QStringLiteral("материал"))
        return;
    Material m;
    m.name = c.at(0);
    // value() gives an empty string for a missing cell, so a short row is valid and its missing
    // fields are left to the computation.
    m.supplier = c.value(1);
    bool ok = false;
    const int lead = c.value(2).toInt(&ok, 10);
    // A lead that is empty or not a whole number becomes -1, the mark for a computed lead; render
    // writes a negative lead as an empty cell.
    m.leadDays = ok ? lead : -1;
    const QString delivery = c.value(3);
    // With an unknown mode the material is still kept, with its delivery at Auto, and only the
    // message is added.
    if (!deliveryFromName(delivery, &m.delivery))
        meta.errors << QStringLiteral("„%1“: непознат начин на доставка „%2“ (в деня на влагането / през 7 дни / "
                                      "еднократно).")
                           .arg(m.name, delivery);
    meta.materials << m;
}

} // namespace

QString deliveryName(Delivery d)
{
    switch (d) {
    case Delivery::Daily:
        return kDaily;
    case Delivery::Weekly:
        return kWeekly;
    case Delivery::Once:
        return kOnce;
    case Delivery::Auto:
        break;
    }
    // Auto has an empty name, which deliveryFromName reads as Auto again.
    return QString();
}

bool deliveryFromName(const QString &text, Delivery *out)
{
    const QString t = nameKey(text);
    Delivery d;
    if (t.isEmpty() || t == QStringLiteral("авто") || t == QLatin1String("auto"))
        d = Delivery::Auto;
    else if (t.contains(QStringLiteral("в деня")) || t.contains(QStringLiteral("ежедневно")) || t == QLatin1String("daily"))
        d = Delivery::Daily;
    else if (t.contains(QStringLiteral("7 дни")) || t.contains(QStringLiteral("седмично")) || t == QLatin1String("weekly"))
        d = Delivery::Weekly;
    else if (t.contains(kOnce) || t == QLatin1String("once"))
        d = Delivery::Once;
    else
        return false;
    if (out)
        *out = d;
    return true;
}

QString nameKey(const QString &name)
{
    return name.simplified().toLower();
}

Meta parse(const QString &text)
{
    Meta meta;
    QString section;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QStringLiteral("## "))) {
            section = nameKey(line.mid(3));
            continue;
        }
        if (line.isEmpty() || line.startsWith(QStringLiteral("# ")))
            continue;
        // Parameters are plain lines, so they must be handled before the filter below, which lets
        // only table rows through.
        if (section.startsWith(QStringLiteral("параметри"))) {
            parseParameter(line, meta);
            continue;
        }
        if (!line.startsWith(QLatin1Char('|')) || line.contains(QStringLiteral("---")))
            continue;
        if (section.startsWith(QStringLiteral("групи")))
            parseGroupRow(cells(line), meta);
        else if (section.startsWith(QStringLiteral("материали")))
            parseMaterialRow(cells(line), meta);
    }
    return meta;
}

// The errors are not written. Group names are joined with ";", the separator at which
// parseGroupRow splits them.
QString render(const Meta &meta)
{
    QString out = QStringLiteral("# Диаграми към графика\n\n## Параметри\n");
    out += QStringLiteral("Плащания: %1\n").arg(paymentsText(meta.payments));
    out += QStringLiteral("Месец, дни: %1\n").arg(meta.monthDays);
    if (!meta.groups.isEmpty()) {
        out += QStringLiteral("\n## Групи машини\n| Група | Наименования |\n|---|---|\n");
        for (const Group &g : meta.groups)
            out += QStringLiteral("| %1 | %2 |\n").arg(cell(g.name), cell(g.names.join(QStringLiteral("; "))));
    }
    if (!meta.materials.isEmpty()) {
        out += QStringLiteral("\n## Материали\n| Материал | Доставчик | Срок за поръчка, дни | Доставки |\n"
                              "|---|---|---|---|\n");
        for (const Material &m : meta.materials) {
            const QString lead = m.leadDays < 0 ? QString() : QString::number(m.leadDays);
            out += QStringLiteral("| %1 | %2 | %3 | %4 |\n")
                       .arg(cell(m.name), cell(m.supplier), lead, cell(deliveryName(m.delivery)));
        }
    }
    return out;
}

} // namespace dg
