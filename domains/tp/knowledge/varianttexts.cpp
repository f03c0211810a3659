/*
 * Prepares stored variant texts for reuse and supplies the text, folder and object-kind helpers
 * that the selection builds on. izvadi is the main path: it strips the source line and loose ends,
 * moves the headings to the wanted level, normalises image captions, then replaces strings and
 * marks paragraphs to be checked. Patterns are compiled once as function-local statics. The order
 * of the steps in izvadi matters, since each one relies on the shape the previous one leaves.
 */
#include "domains/tp/knowledge/varianttexts.h"

#include "domains/base/library.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tp::varianti {

namespace tekstoveimpl {

QRegularExpression caseless(const char *pattern)
{
    return QRegularExpression(
        QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption);
}

const QString &nadpisMarker()
{
    static const QString marker = QString::fromUtf8("⟦НАДПИС⟧");
    return marker;
}

// A caption loses its leading figure label: "Фигура: План" becomes "План". The marker takes its
// place when nothing useful is left or when it only refers to a page of the source. The comparison
// after the removal catches a doubled label such as "Фигура Фигура".
QString normalCaption(QString caption)
{
    static const QRegularExpression label = caseless("^ФИГУРА\\s*[:–—-]?\\s*");
    static const QRegularExpression sourcePage = caseless("стр\\.\\s*\\d+\\s*от\\s*източника");
    caption = caption.trimmed();
    caption.remove(label);
    caption = caption.trimmed();
    if (caption.isEmpty() || caption.contains(sourcePage)
        || caption.toUpper() == QString::fromUtf8("ФИГУРА"))
        return nadpisMarker();
    return caption;
}

// The source line is recognised only at the very start of the text, so this has to run before
// anything is put in front of it. A text that consists of that line alone becomes empty.
QString dropSourceLine(QString text)
{
    if (!text.startsWith(QString::fromUtf8("**ИЗТОЧНИК:")))
        return text;
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    return lf < 0 ? QString() : text.mid(lf + 1);
}

// Only newlines are removed at the start, so the first line keeps its indentation. One closing
// rule goes too, and a single newline is put back: "\n\nТекст\n\n---\n" becomes "Текст\n".
QString trimEnds(QString text)
{
    while (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    static const QRegularExpression closingRule(QStringLiteral("\\n\\s*-{3,}\\s*$"));
    text.remove(closingRule);
    return text + QLatin1Char('\n');
}

// The shallowest heading lands on the given level and the others keep their distance from it, held
// within 1 to 6. For level 3, "##" and "####" become "###" and "#####"; for level 5, depths 1, 2
// and 3 become 5, 6 and 6.
QString relevel(const QString &text, int level)
{
    static const QRegularExpression heading(
        QStringLiteral("^(#{1,6})(\\s)"), QRegularExpression::MultilineOption);
    // One more than the deepest heading, so it still stands after the loop when the text has none.
    int smallest = 7;
    auto it = heading.globalMatch(text);
    while (it.hasNext())
        smallest = std::min(smallest, int(it.next().capturedLength(1)));
    if (smallest == 7)
        return text;
    QString out;
    qsizetype last = 0;
    it = heading.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int count = std::max(1, std::min(6, level + int(m.capturedLength(1)) - smallest));
        out += text.mid(last, m.capturedStart(0) - last) + QString(count, QLatin1Char('#'))
            + m.captured(2);
        last = m.capturedEnd(0);
    }
    return out + text.mid(last);
}

// The text cut at blank lines: paragraphs at even places, separators at odd.
QList<QString> paragraphsOf(const QString &text)
{
    // Several blank lines in a row form one separator. Separators are kept as they were, so
    // joining the parts restores the text exactly.
    static const QRegularExpression blank(QStringLiteral("\\n\\s*\\n"));
    QList<QString> parts;
    qsizetype last = 0;
    auto it = blank.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        parts << text.mid(last, m.capturedStart(0) - last) << m.captured(0);
        last = m.capturedEnd(0);
    }
    parts << text.mid(last);
    return parts;
}

// A key may be part of a longer one: if "София" were replaced before "гр. София", the longer key
// would no longer be found.
QList<QString> keysLongestFirst(const QMap<QString, QString> &replacements)
{
    QList<QString> keys = replacements.keys();
    std::stable_sort(keys.begin(), keys.end(),
        [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return keys;
}

// Headings, images and tables are left alone, because a mark in front of them would break their
// Markdown. Other paragraphs are marked when a replacement touched them or they state a fact; the
// mark goes after the leading whitespace.
bool markParagraph(QString *paragraph, bool changed)
{
    qsizetype lead = 0;
    while (lead < paragraph->size() && paragraph->at(lead).isSpace())
        ++lead;
    const QStringView stripped = QStringView(*paragraph).mid(lead);
    if (stripped.isEmpty() || stripped.startsWith(QLatin1Char('#'))
        || stripped.startsWith(QLatin1String("![")) || stripped.startsWith(QLatin1Char('|')))
        return false;
    if (!changed && !imaFakt(*paragraph))
        return false;
    paragraph->insert(lead, QString::fromUtf8("⟦ПРОВЕРИ⟧ "));
    return true;
}

// The group applies the lookbehind to every alternative, so "път" finds "пътища" but not
// "кръстопът". Only lower case is covered, hence the folding in kindClassesOf.
QRegularExpression kindPattern(const char *alternatives)
{
    return QRegularExpression(
        QString::fromUtf8("(?<![а-яa-z])(?:%1)").arg(QString::fromUtf8(alternatives)));
}

} // namespace tekstoveimpl

const QRegularExpression &imagePattern()
{
    using namespace tekstoveimpl;
    // Group 1 is the caption and group 2 the path; snimki and nadpisi rely on these numbers. A
    // path ends at a space or closing bracket.
    static const QRegularExpression re(QStringLiteral("!\\[([^\\]]*)\\]\\(([^)\\s]+)\\)"));
    return re;
}

QString foldForMatch(const QString &text)
{
    using namespace tekstoveimpl;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral(" ")).toCaseFolded();
}

// A file that cannot be opened reads as empty, so for zabraneni a missing list simply means no
// entries.
QString readUtf8File(const QString &path)
{
    using namespace tekstoveimpl;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QList<QString> snimki(const QString &text)
{
    using namespace tekstoveimpl;
    QList<QString> paths;
    auto it = imagePattern().globalMatch(text);
    while (it.hasNext())
        paths << it.next().captured(2);
    return paths;
}

QString nadpisi(const QString &text)
{
    using namespace tekstoveimpl;
    QString out;
    qsizetype last = 0;
    auto it = imagePattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart(0) - last);
        // Both arguments go into one arg() call, so a "%2" inside a caption is not taken for a
        // place to fill.
        out += QStringLiteral("![%1](%2)").arg(normalCaption(m.captured(1)), m.captured(2));
        last = m.capturedEnd(0);
    }
    return out + text.mid(last);
}

bool imaFakt(const QString &text)
{
    using namespace tekstoveimpl;
    // Facts are percentages, references to the project or the client's demands, and amounts with a
    // unit, such as "1 250,50 м2". The final lookahead rejects a unit that only begins a longer
    // word: "5 км" matches, "5 кмет" does not.
    static const QRegularExpression facts(
        QString::fromUtf8(
            "\\d+\\s*%|указанията на Възложителя|изискванията на Възложителя|заданието на "
            "Възложителя|съгласно проекта|по проекта|техническата спецификация|"
            "\\d{1,3}(?:[ \\x{00a0}]\\d{3})*(?:[.,]\\d+)?\\s?(?:м2|м²|м3|м³|кв\\.\\s?м|"
            "куб\\.\\s?м|л\\.\\s?м|км|бр\\.|кг|тона|календарни дни|дни|етаж\\w*|вход\\w*|"
            "секци\\w*|позици\\w*)(?![а-я])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return facts.match(text).hasMatch();
}

Izvadka izvadi(
    const QString &text, int level, const QMap<QString, QString> &replacements, bool noMarks)
{
    using namespace tekstoveimpl;
    QString body = trimEnds(dropSourceLine(text));
    if (level > 0)
        body = relevel(body, level);
    Izvadka result;
    // Taken before replacements and marks, so it stays the plain wording of the variant.
    result.clean = nadpisi(body);
    QList<QString> parts = paragraphsOf(result.clean);
    const QList<QString> keys = keysLongestFirst(replacements);
    // The step of 2 visits paragraphs and skips the separators between them.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString &paragraph = parts[i];
        bool changed = false;
        for (const QString &key : keys) {
            // An empty key would be found everywhere and its value inserted between all
            // characters. Keys are applied in turn, so a later one also sees text put in by an
            // earlier one.
            if (!key.isEmpty() && paragraph.contains(key)) {
                paragraph.replace(key, replacements.value(key));
                changed = true;
            }
        }
        if (!noMarks && markParagraph(&paragraph, changed))
            ++result.checkMarks;
    }
    result.text = parts.join(QString());
    return result;
}

QSet<QString> zabraneni(const QString &root)
{
    using namespace tekstoveimpl;
    QSet<QString> entries;
    const QString text = readUtf8File(root + QStringLiteral("/karti/ne-polzvai.txt"));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // A comment needs "#" as the first character of its line. Trimming also removes the
        // carriage return of Windows line ends.
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            entries.insert(line.trimmed());
    }
    return entries;
}

QList<QString> baziVKorena(const QString &root)
{
    using namespace tekstoveimpl;
    QList<QString> folders;
    if (root.isEmpty())
        return folders;
    // An empty name stands for the root itself and must not leave a trailing slash.
    for (const QString &dir : base::contentDirs(root))
        folders << (dir.isEmpty() ? root : root + QLatin1Char('/') + dir);
    return folders;
}

QString referencesVKorena(const QString &root)
{
    using namespace tekstoveimpl;
    // The order is the preference: the first folder that exists wins.
    for (const char *programme : { "rabotna-programa-5", "rabotna-programa-4" }) {
        const QString path
            = root + QLatin1Char('/') + QLatin1String(programme) + QStringLiteral("/references");
        if (QFileInfo(path).isDir())
            return path;
    }
    return {};
}

// The names are the values that orderKind intersects with an entry's kinds, so renaming one
// affects the scoring. "вик" is closed by a lookahead to keep it from matching longer words.
const QList<ObjectKindClass> &objectKindClasses()
{
    using namespace tekstoveimpl;
    static const QList<ObjectKindClass> classes {
        { QString::fromUtf8("сграда"),
            kindPattern(
                "сград|санир|енергийн|многофамил|жилищ|фасад|топлоизол|училищ|детск|читалищ|"
                "болниц|административ|покрив|stem|стем|интериор|ремонт на сград") },
        { QString::fromUtf8("вик"),
            kindPattern("водопровод|канализ|вик(?![а-я])|свотк|сградни отклон|пречиств|помпен|"
                        "водоснаб") },
        { QString::fromUtf8("път"),
            kindPattern("път|улиц|асфалт|тротоар|благоустр|мост|настилк|паркинг|алеи") },
        { QString::fromUtf8("инженеринг"), kindPattern("инженеринг|проектиране|авторски|фидик") },
        { QString::fromUtf8("осветление"), kindPattern("осветлен") },
        { QString::fromUtf8("доставка"), kindPattern("обзавежд|мебел|доставк|оборудван") },
    };
    return classes;
}

// A text can belong to several classes: "Улици и водопровод" yields both "път" and "вик". No match
// gives an empty set.
QSet<QString> kindClassesOf(const QString &text)
{
    using namespace tekstoveimpl;
    const QString folded = text.toCaseFolded();
    QSet<QString> names;
    for (const ObjectKindClass &c : objectKindClasses()) {
        if (c.pattern.match(folded).hasMatch())
            names.insert(c.name);
    }
    return names;
}

} // namespace tp::varianti
