/*
 * Loads rule books from Markdown files, splits them into numbered sections and articles, and
 * answers references with the matching passage. books() scans the folder once and findBook() picks
 * from its list; excerpt() then normalizes the reference and hands it to the section, article or
 * table helper. Texts and sections are cached in the shared store, while units() derives the
 * articles from the sections anew on each call. Where both locks are needed, booksMutex is taken
 * before mutex. setRoot() empties the caches, so pointers and references into the list of books do
 * not outlive it.
 */
#include "domains/akt/rulebooks.h"
#include "domains/akt/rulebookcache.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace pipsmr {

namespace {

const QString kResourceFolder = QStringLiteral(":/pipsmr");

struct Patterns
{
    QRegularExpression head{QStringLiteral("^#\\s*(К\\d{3})\\s*—\\s*(.+)$")};
    // Takes a Cyrillic or Latin letter, or none, and drops leading zeros: „K007“, „к 7“ and „7“
    // all capture 7.
    QRegularExpression code{QStringLiteral("^[кКkK]?\\s*0*(\\d{1,3})$")};
    QRegularExpression article{QStringLiteral("^Чл\\.\\s*(\\d+[а-я]?)\\s*\\.")};
    // The first paragraph may share its line with the article number, so „Чл. 12. (1) …“ captures
    // 1 just as a line starting with „(1)“ does.
    QRegularExpression paragraph{QStringLiteral("^(?:Чл\\.\\s*\\S+\\.\\s*)?\\((\\d+)\\)")};
    // This pattern and the two below know lower case only, because excerpt() lowers the reference
    // before matching.
    QRegularExpression sectionRef{QStringLiteral("^(?:р|раздел)\\s*(\\d+)$")};
    QRegularExpression articleRef{QStringLiteral("^(?:чл\\.?|член)\\s*(\\d+[а-я]?)(?:\\s*,?\\s*ал\\.?\\s*(\\d+))?$")};
    QRegularExpression tableRef{QStringLiteral("^(?:таблица|табл\\.?)\\s*(?:№\\s*)?(\\d+[а-я]?)$")};
};

const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

// Returns an empty text so that callers can report and leave in one statement; error may be null.
QString fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return {};
}

// Sections are numbered from 1 without gaps, so number - 1 is the index in the list, which the
// excerpts rely on. Lines before the first heading form section 1, „(начало)“; without such lines
// the first heading becomes section 1 instead. Title and source lines are dropped wherever they
// stand.
QList<Section> splitSections(const QString &text)
{
    QList<Section> out;
    Section current{1, QStringLiteral("(начало)"), {}};
    bool content = false;
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("# ")) || line.startsWith(QStringLiteral("Източник:")))
            continue;
        if (!line.startsWith(QStringLiteral("## "))) {
            if (!line.trimmed().isEmpty()) {
                current.lines << line;
                content = true;
            }
            continue;
        }
        if (content || !current.lines.isEmpty())
            out << current;
        current = Section{qint32(out.size() + 1), line.mid(3).trimmed(), {}};
        // A heading counts as content even with no lines under it, so an empty section keeps its
        // number and is listed.
        content = true;
    }
    if (content)
        out << current;
    return out;
}

QString sectionExcerpt(const Book &book, const QList<Section> &all, const QString &digits, QString *error)
{
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // A number too long for 64 bits fails the conversion and gets the same message as one out of
    // range.
    if (!ok || n < 1 || n > all.size())
        return fail(error, QStringLiteral("%1 има раздели р1–р%2 (вж. „съдържание“).").arg(book.code, QString::number(all.size())));
    const Section &s = all.at(int(n - 1));
    QString body = s.lines.join(u'\n');
    QString tail;
    if (body.size() > 14000) {
        body.truncate(14000);
        tail = QStringLiteral("\n… (разделът е дълъг — продължението: по членове „чл. N“ или с търсене)");
    }
    // All values are filled in by one arg() call, so percent signs in the body stay as they are.
    return QStringLiteral("%1 — %2, р%3: %4\n%5%6").arg(book.code, book.title, QString::number(n), s.title, body, tail);
}

// One book can hold several documents that each start their articles anew, so every unit with the
// label is collected rather than the first. The label must be spelled exactly as units() builds
// it.
QString articleExcerpt(const Book &book, const QList<Section> &all, const QString &num, const QString &al,
                       QString *error)
{
    const Patterns &p = patterns();
    const QString label = QStringLiteral("чл. ") + num;
    const QString part = al.isEmpty() ? QString() : QStringLiteral(", ал. ") + al;
    QStringList entries;
    for (const Unit &u : units(book)) {
        if (u.label != label)
            continue;
        QStringList lines = u.lines;
        if (!al.isEmpty()) {
            int first = -1;
            int end = int(lines.size());
            // A paragraph runs from the line with its number to the next line with any paragraph
            // number, and unnumbered lines between belong to it. For lines „Чл. 5. (1) …“, „…“,
            // „(2) …“, paragraph 1 gives first = 0 and end = 2; paragraph 2 gives first = 2 and
            // end = 3, the end of the article.
            for (int i = 0; i < lines.size(); ++i) {
                const QRegularExpressionMatch m = p.paragraph.match(lines.at(i));
                if (!m.hasMatch())
                    continue;
                if (first >= 0) {
                    end = i;
                    break;
                }
                if (m.captured(1) == al)
                    first = i;
            }
            // An article without this paragraph is passed over, since another with the same number
            // may have it; the error comes when none does.
            if (first < 0)
                continue;
            lines = lines.mid(first, end - first);
        }
        const QString title = u.section >= 1 && u.section <= all.size() ? all.at(u.section - 1).title : QString();
        entries << QStringLiteral("%1 — %2, %3%4 (р%5 %6):\n%7")
                       .arg(book.code, book.title, u.label, part, QString::number(u.section), title,
                            lines.join(u'\n'));
    }
    if (entries.isEmpty())
        return fail(error, QStringLiteral("В %1 няма чл. %2%3 (вж. „съдържание“; в разпознатия текст номерацията "
                                          "понякога липсва — ползвай търсене).")
                               .arg(book.code, num, part));
    if (entries.size() == 1)
        return entries.first();
    entries.prepend(QStringLiteral("В книгата има %1 члена с този номер (в различни документи):").arg(entries.size()));
    return entries.join(QStringLiteral("\n\n"));
}

QString tableExcerpt(const Book &book, const QList<Section> &all, const QString &num, QString *error)
{
    // The number ends at any letter or digit, Cyrillic ones included, so that
    // «таблица 3» finds neither «Таблица 35» nor «Таблица 3а».
    const QRegularExpression caption(
        QStringLiteral("^Таблица\\s*(?:№\\s*)?%1(?![\\p{L}\\p{N}])").arg(QRegularExpression::escape(num)));
    QStringList entries;
    for (const Section &s : all) {
        for (int i = 0; i < s.lines.size(); ++i) {
            if (!caption.match(s.lines.at(i)).hasMatch())
                continue;
            QStringList block{s.lines.at(i)};
            bool rows = false;
            // Text between the caption and the first row is kept. Once rows have begun, the first
            // line that is not a row ends the block, and it is still included when it is a note.
            // The block stops at 80 lines, caption included, or at the end of the section.
            for (int j = i + 1; j < s.lines.size() && block.size() < 80; ++j) {
                const QString &line = s.lines.at(j);
                const bool row = line.startsWith(u'|');
                if (rows && !row) {
                    if (line.startsWith(QStringLiteral("Забележк")))
                        block << line;
                    break;
                }
                block << line;
                rows = rows || row;
            }
            entries << QStringLiteral("%1 — %2, р%3 %4:\n%5")
                           .arg(book.code, book.title, QString::number(s.number), s.title, block.join(u'\n'));
        }
    }
    if (entries.isEmpty())
        return fail(error, QStringLiteral("В %1 няма надпис „Таблица %2“ (някои таблици нямат номер — виж раздела).")
                               .arg(book.code, num));
    return entries.join(QStringLiteral("\n\n"));
}

} // namespace

namespace detail {

Store &store()
{
    static Store s;
    return s;
}

// Locks the store's mutex, which is not recursive, so a caller must not hold it already.
QString resourcePath(const QString &name)
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    return (s.root.isEmpty() ? kResourceFolder : s.root) + u'/' + name;
}

} // namespace detail

// The file is read with the mutex released, so a slow read does not hold up other users of the
// store; two threads may then read the same file and the later insert replaces the earlier. A file
// that cannot be opened is cached as an empty text and not tried again until setRoot(). Only path
// is needed, which lets books() call this before code and title are known.
QString Book::text() const
{
    detail::Store &s = detail::store();
    {
        QMutexLocker lock(&s.mutex);
        const auto it = s.texts.constFind(path);
        if (it != s.texts.constEnd())
            return *it;
    }
    QString read;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        read = QString::fromUtf8(file.readAll());
    QMutexLocker lock(&s.mutex);
    return *s.texts.insert(path, read);
}

const QList<Book> &books()
{
    detail::Store &s = detail::store();
    QMutexLocker lock(&s.booksMutex);
    if (!s.booksBuilt) {
        QString folder;
        {
            // Held just long enough to copy the root: b.text() below takes the same mutex and
            // would deadlock otherwise.
            QMutexLocker rootLock(&s.mutex);
            folder = s.root.isEmpty() ? kResourceFolder : s.root;
        }
        const QStringList names = QDir(folder).entryList({QStringLiteral("k*.md")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            Book b;
            b.path = folder + u'/' + name;
            const QString text = b.text();
            const QRegularExpressionMatch m = patterns().head.match(text.section(u'\n', 0, 0));
            // A file whose first line is not of the form „# К012 — …“ does not become a book,
            // though its text stays cached.
            if (!m.hasMatch())
                continue;
            b.code = m.captured(1);
            b.title = m.captured(2).trimmed();
            s.books << b;
        }
        s.booksBuilt = true;
    }
    return s.books;
}

void setRoot(const QString &folder)
{
    detail::Store &s = detail::store();
    // The same order as in books(), since the opposite one could deadlock. Sections and folded
    // units are keyed by code, which may stand for a different file under the new root, so they
    // must go together with the texts.
    QMutexLocker booksLock(&s.booksMutex);
    QMutexLocker lock(&s.mutex);
    s.root = folder;
    s.books.clear();
    s.booksBuilt = false;
    s.texts.clear();
    s.sections.clear();
    s.folded.clear();
}

const Book *findBook(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return nullptr;
    const QRegularExpressionMatch m = patterns().code.match(t);
    // Pads to three digits behind the Cyrillic letter used in the codes: 7 becomes „К007“.
    if (m.hasMatch())
        t = QStringLiteral("К%1").arg(m.captured(1).toInt(), 3, 10, QLatin1Char('0'));
    const QList<Book> &all = books();
    // Codes are tried across the whole list before titles, so an exact code wins over an earlier
    // book whose title contains the text. Among titles the first in file name order wins.
    for (const Book &b : all) {
        if (b.code.compare(t, Qt::CaseInsensitive) == 0)
            return &b;
    }
    for (const Book &b : all) {
        if (b.title.contains(t, Qt::CaseInsensitive))
            return &b;
    }
    return nullptr;
}

QString overview()
{
    QStringList lines{QStringLiteral(
        "ПИПСМР — правилниците за изпълнение и приемане на СМР (разпознат текст от печатното издание; само за справки):")};
    // Counting sections splits each book not yet cached, so the first call does most of the work.
    for (const Book &b : books())
        lines << QStringLiteral("— %1 — %2 (%3 раздела)").arg(b.code, b.title, QString::number(sections(b).size()));
    QFile index(detail::resourcePath(QStringLiteral("index.txt")));
    if (index.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(index.readAll()).split(u'\n')) {
            const QStringList f = line.split(u'\t');
            // Takes tab-separated lines of three fields whose last one marks a duplicate; others
            // are ignored, and without the index these lines are simply missing.
            if (f.size() == 3 && f.at(2).startsWith(QStringLiteral("дубликат")))
                lines << QStringLiteral("(%1 — %2: не е включена — %3)").arg(f.at(0), f.at(1), f.at(2));
        }
    }
    lines << QStringLiteral("Липсва К006 (няма я в папката). Съдържанието на книга — pipsmr с book; търсене — "
                            "search_pipsmr.");
    return lines.join(u'\n');
}

// Splitting happens outside the lock because book.text() takes the same mutex. The key is the
// code, so the book must have it set.
QList<Section> sections(const Book &book)
{
    detail::Store &s = detail::store();
    {
        QMutexLocker lock(&s.mutex);
        const auto it = s.sections.constFind(book.code);
        if (it != s.sections.constEnd())
            return *it;
    }
    const QList<Section> split = splitSections(book.text());
    QMutexLocker lock(&s.mutex);
    return *s.sections.insert(book.code, split);
}

// An article takes all lines up to the next article or the end of its section, tables included,
// and does not cross a heading. Lines before the first article form a unit labelled by section,
// such as „р3“, placed after that section's articles. A section without lines gives no unit.
QList<Unit> units(const Book &book)
{
    const QRegularExpression &head = patterns().article;
    QList<Unit> out;
    for (const Section &s : sections(book)) {
        Unit leading{QStringLiteral("р%1").arg(s.number), s.number, {}};
        // An index rather than a pointer, because appending to out may move its elements.
        int current = -1;
        for (const QString &line : s.lines) {
            const QRegularExpressionMatch m = head.match(line);
            if (m.hasMatch()) {
                out << Unit{QStringLiteral("чл. ") + m.captured(1), s.number, {line}};
                current = int(out.size() - 1);
            } else if (current >= 0) {
                out[current].lines << line;
            } else {
                leading.lines << line;
            }
        }
        if (!leading.lines.isEmpty())
            out << leading;
    }
    return out;
}

QString tableOfContents(const Book &book)
{
    const QRegularExpression &head = patterns().article;
    QStringList lines{QStringLiteral("%1 — %2: съдържание (рN — раздел; чл. N — член)").arg(book.code, book.title)};
    for (const Section &s : sections(book)) {
        QStringList numbers;
        int tables = 0;
        for (const QString &line : s.lines) {
            const QRegularExpressionMatch m = head.match(line);
            if (m.hasMatch())
                numbers << m.captured(1);
            if (line.startsWith(QStringLiteral("Таблица")))
                ++tables;
        }
        QString range;
        // The range shows the first and last article as they occur in the text, not the smallest
        // and largest number.
        if (numbers.size() == 1)
            range = QStringLiteral(" — чл. %1").arg(numbers.first());
        else if (numbers.size() > 1)
            range = QStringLiteral(" — чл. %1–%2").arg(numbers.first(), numbers.last());
        const QString count = tables ? QStringLiteral(" (таблици: %1)").arg(tables) : QString();
        lines << QStringLiteral("р%1 %2%3%4").arg(QString::number(s.number), shorten(s.title, 140), range, count);
    }
    return lines.join(u'\n');
}

QString excerpt(const Book &book, const QString &reference, QString *error)
{
    const Patterns &p = patterns();
    // „ Чл. 12,  АЛ. 2 “ becomes „чл. 12, ал. 2“ and yields the captures 12 and 2. Lowering also
    // turns a suffix as in „12А“ into the small letter used in the article labels.
    const QString q = reference.toLower().simplified();
    if (q.isEmpty() || q == QStringLiteral("съдържание"))
        return tableOfContents(book);
    const QList<Section> all = sections(book);
    QRegularExpressionMatch m;
    if ((m = p.sectionRef.match(q)).hasMatch())
        return sectionExcerpt(book, all, m.captured(1), error);
    if ((m = p.articleRef.match(q)).hasMatch())
        return articleExcerpt(book, all, m.captured(1), m.captured(2), error);
    if ((m = p.tableRef.match(q)).hasMatch())
        return tableExcerpt(book, all, m.captured(1), error);
    return fail(error, QStringLiteral("Не разбирам „%1“ — пиши „съдържание“, „р5“, „чл. 12“, „чл. 12, ал. 2“ или "
                                      "„таблица 3“.")
                           .arg(reference));
}

// The ellipsis comes on top of n, so the result can be n + 1 characters long. Trimming avoids a
// blank before it: „един два“ cut at 5 gives „един…“.
QString shorten(const QString &text, int n)
{
    if (text.size() <= n)
        return text;
    return text.left(n).trimmed() + QChar(0x2026);
}

} // namespace pipsmr
