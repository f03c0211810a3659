/*
 * Reads the lesson register from a Markdown skill file and picks out the lessons a technical
 * proposal needs. urociSkill finds the file, chetiUroci turns it into Urok records, and urociZaTP
 * filters such a list by id. The critical marks are gathered from the whole text before the line
 * scan, so their list may stand before or after the lessons it marks. Nothing is kept between
 * calls, and a file that cannot be found or read shows up as an empty path or an empty list.
 */
#include "domains/tp/knowledge/lessons.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace tp {

namespace uroci_detail {

// ids are compared with a lesson's whole id, letters with its group letter alone.
struct Kritichni
{
    QSet<QString> ids;
    QSet<QString> letters;
};

Kritichni kritichni(const QString &text)
{
    static const QRegularExpression list(QStringLiteral("Критичните\\s*\\(([^)]*)\\)"));
    // The second letter is optional and never compared with the first: "Т3–Т5" and "Т3-5" both
    // give Т3, Т4 and Т5.
    static const QRegularExpression range(QStringLiteral("^(\\p{L})(\\d+)\\s*[–-]\\s*\\p{L}?(\\d+)$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    Kritichni out;
    const QRegularExpressionMatch m = list.match(text);
    if (!m.hasMatch())
        return out;
    for (const QString &raw : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        const QRegularExpressionMatch r = range.match(part);
        if (r.hasMatch()) {
            bool okFrom = false;
            bool okTo = false;
            const qlonglong from = r.captured(2).toLongLong(&okFrom);
            const qlonglong to = r.captured(3).toLongLong(&okTo);
            // A number too big for qlonglong drops the range as well. 1–1000 differs by 999 and
            // passes; 1–1001 differs by 1000 and is skipped.
            if (!okFrom || !okTo || to < from || to - from >= MaxKritichenRange)
                continue;
            for (qlonglong n = from; n <= to; ++n)
                out.ids.insert(r.captured(1) + QString::number(n));
        } else if (part.size() == 1) {
            out.letters.insert(part);
        } else if (!part.isEmpty()) {
            out.ids.insert(part);
        }
    }
    return out;
}

} // namespace uroci_detail

QString urociSkill(const QList<QString> &roots)
{
    static const char *const candidates[] = {"/uroci-ot-protokoli/SKILL.md", "/../uroci-ot-protokoli/SKILL.md",
                                             "/../../uroci-ot-protokoli/SKILL.md"};
    for (const QString &root : roots) {
        // An empty root would turn the candidates into paths from "/".
        if (root.isEmpty())
            continue;
        for (const char *candidate : candidates) {
            const QFileInfo info(root + QLatin1String(candidate));
            if (info.isFile())
                return info.canonicalFilePath();
        }
    }
    return {};
}

QList<Urok> chetiUroci(const QString &path)
{
    static const QRegularExpression lesson(QStringLiteral("^- \\*\\*(\\p{L})(\\d+)\\.\\s*([^*]*)\\*\\*\\s*(.*)$"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const uroci_detail::Kritichni marks = uroci_detail::kritichni(text);
    QList<Urok> out;
    Urok current;
    // Does nothing but reset when no lesson is open, so it may be called at every boundary and
    // once more at the end of the text.
    const auto close = [&out, &current] {
        if (!current.id.isEmpty())
            out.append(current);
        current = Urok();
    };
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = lesson.match(line);
        if (m.hasMatch()) {
            close();
            current.id = m.captured(1) + m.captured(2);
            current.zaglavie = m.captured(3).trimmed();
            current.tekst = m.captured(4).trimmed();
            current.kritichen = marks.ids.contains(current.id) || marks.letters.contains(m.captured(1))
                                || current.zaglavie.contains(QStringLiteral("критично"));
        } else if (!current.id.isEmpty()) {
            // Only non-blank lines indented by two blanks continue a lesson. After any other line
            // the lesson is closed, and later indented text is ignored until the next lesson line.
            if (line.startsWith(QLatin1String("  ")) && !line.trimmed().isEmpty())
                current.tekst += QLatin1Char(' ') + line.trimmed();
            else
                close();
        }
    }
    close();
    return out;
}

QList<Urok> urociZaTP(const QList<Urok> &uroci, bool sGrafik)
{
    QList<Urok> out;
    for (const Urok &u : uroci) {
        // The code points are Cyrillic Т, О and С (Г below), so Latin lookalikes do not match. С1
        // is compared whole, which keeps С10 out.
        const bool tp = u.id.startsWith(QChar(0x0422)) || u.id.startsWith(QChar(0x041E))
                        || u.id == QString(QChar(0x0421)) + QLatin1Char('1');
        if (tp || (sGrafik && u.id.startsWith(QChar(0x0413))))
            out.append(u);
    }
    return out;
}

} // namespace tp
