/*
 * Reads the site and participants document into fields and persons, and writes it back. The parser
 * goes line by line: a "## " heading sets the section, the section decides how the next lines are
 * read, and a bad line is reported without ending the parse. The writer relies on the same
 * headings, two-space continuation lines and table header as the parser, so the two must change
 * together. A lookup by key falls back on the persons, which lets a role in the table stand in for
 * a field.
 */
#include "domains/akt/sitedata.h"

#include "domains/akt/tablerows.h"

#include <algorithm>

namespace akt {

namespace {

// Decides only the order of output; a key that is not listed is still read, kept and written.
const QStringList &canonicalKeys()
{
    static const QStringList keys = {
        QStringLiteral("Строеж"),
        QStringLiteral("Местонахождение"),
        QStringLiteral("Категория"),
        QStringLiteral("Възложител"),
        QStringLiteral("Строител"),
        QStringLiteral("Проектант"),
        QStringLiteral("Консултант (строителен надзор)"),
        QStringLiteral("Технически ръководител"),
        QStringLiteral("Технически контрол за част \"Конструктивна\""),
        QStringLiteral("Изпълнител на монтажни работи"),
        QStringLiteral("Разрешение за строеж №"),
        QStringLiteral("Разрешение за строеж от дата"),
        QStringLiteral("Разрешение за строеж издадено от"),
    };
    return keys;
}

// A row is one line split at pipes, so a bare pipe would start a new cell and a line feed would
// break the row.
QString personCell(QString text)
{
    text.replace(u'|', QStringLiteral("\\|"));
    text.replace(u'\n', u' ');
    return text;
}

// None lasts until the first known heading; text met before it is an error.
enum class Section { None, Site, Persons };

} // namespace

QString SiteData::value(const QString &key) const
{
    const auto it = fields.constFind(key);
    // A field that is present but empty ends the lookup, so it hides a person with the same role.
    if (it != fields.constEnd())
        return *it;
    for (const Person &p : persons)
        if (p.role == key)
            return p.name;
    return QString();
}

SiteData parseSiteData(const QString &text, QList<QString> *errors)
{
    SiteData data;
    Section section = Section::None;
    QString lastKey;
    bool waitingForHeader = false;
    int lineNo = 0;
    // Reads lineNo by reference and so names the line being parsed, counted from 1. Without errors
    // the bad lines are skipped silently.
    const auto error = [&](const QString &message) {
        if (errors)
            errors->append(QStringLiteral("Ред %1: ").arg(lineNo) + message);
    };

    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        ++lineNo;
        // Accepts files with CRLF line ends, of which the split leaves the carriage return.
        while (line.endsWith(u'\r'))
            line.chop(1);
        // Skipped before the section is looked at, so a blank line does not cut a field off from
        // its further lines.
        if (line.startsWith(QStringLiteral("# ")) || line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QStringLiteral("## "))) {
            const QString name = line.mid(3).trimmed();
            if (name == u"Строеж") {
                section = Section::Site;
            } else if (name == u"Лица") {
                section = Section::Persons;
                // The first row that is not a separator is then dropped as the header, whatever
                // its cells say.
                waitingForHeader = true;
            } else {
                error(QStringLiteral("разделите са „## Строеж“ и „## Лица“ — „%1“").arg(name));
            }
            // An indented line after a heading must not be added to a field above it.
            lastKey.clear();
            continue;
        }
        switch (section) {
        case Section::Site: {
            // Tested before the colon, so a further line may hold one without starting a new
            // field. An indented line with no field before it is read as „Име: стойност“.
            if (line.startsWith(QStringLiteral("  ")) && !lastKey.isEmpty()) {
                data.fields[lastKey] += u'\n' + line.trimmed();
                break;
            }
            const qsizetype colon = line.indexOf(u':');
            // Covers both a missing colon and an empty name. The split is at the first colon, so
            // „Строеж: Блок 5: вход А“ keeps „Блок 5: вход А“ as its value.
            if (colon < 1) {
                error(QStringLiteral("очаква се „Име: стойност“"));
                break;
            }
            const QString key = line.left(colon).trimmed();
            // A repeated key replaces the earlier value together with its further lines.
            data.fields.insert(key, line.mid(colon + 1).trimmed());
            lastKey = key;
            break;
        }
        case Section::Persons: {
            const QString row = line.trimmed();
            if (!row.startsWith(u'|')) {
                error(QStringLiteral("лицата са таблица „| Роля | Име, длъжност | Бележка |“"));
                break;
            }
            const QStringList cells = splitTableRow(row);
            // Comes before the header test, so a separator row does not use up the wait for the
            // header.
            if (isSeparatorRow(cells))
                break;
            if (waitingForHeader) {
                waitingForHeader = false;
                break;
            }
            if (cells.isEmpty() || cells.first().isEmpty()) {
                error(QStringLiteral("липсва ролята"));
                break;
            }
            // value() gives an empty string for a cell that is not there, so „| Строител |“
            // becomes a person without name and note.
            data.persons.append({cells.value(0), cells.value(1), cells.value(2)});
            break;
        }
        case Section::None:
            error(QStringLiteral("текст извън „## Строеж“ и „## Лица“"));
            break;
        }
    }
    return data;
}

QStringList siteKeys(const SiteData &data)
{
    QStringList keys = data.fields.keys();
    const auto rank = [](const QString &key) {
        const qsizetype at = canonicalKeys().indexOf(key);
        // Any number above the last canonical position would do. The others share this rank, and
        // the stable sort leaves them in the map's key order.
        return at < 0 ? qsizetype(999) : at;
    };
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const QString &a, const QString &b) { return rank(a) < rank(b); });
    return keys;
}

QString renderSiteData(const SiteData &data)
{
    QStringList out = {QStringLiteral("# Строеж и участници (Наредба № 3)"), QString(),
                       QStringLiteral("## Строеж")};
    for (const QString &key : siteKeys(data)) {
        // The split of an empty value still has one part, so first() is valid and the key is
        // written with nothing after the colon.
        const QStringList parts = data.fields.value(key).split(u'\n');
        out.append(key + QStringLiteral(": ") + parts.first());
        for (qsizetype i = 1; i < parts.size(); ++i)
            out.append(QStringLiteral("  ") + parts.at(i));
    }
    out << QString() << QStringLiteral("## Лица") << QStringLiteral("| Роля | Име, длъжност | Бележка |")
        << QStringLiteral("|---|---|---|");
    for (const Person &p : data.persons)
        out.append(QStringLiteral("| %1 | %2 | %3 |")
                       .arg(personCell(p.role), personCell(p.name), personCell(p.note)));
    return out.join(u'\n') + u'\n';
}

} // namespace akt
