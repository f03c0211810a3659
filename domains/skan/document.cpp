// The scans document's text form, check, names, loaders and document kind.
#include "domains/skan/document.h"

#include "orders/orderstore.h"

#include <QRegularExpression>

#include <algorithm>

namespace skan {

namespace {

// Turns a scans document from its Markdown text into a Doc record and back, checks it, and finds
// the scans documents of an order. Text goes through parse, which skips what it cannot read and
// reports it, and the record then goes through check; loadAll and validate both run the two in
// that order. The prefix ties ids to names: docId adds it, nameOf strips it, and loadAll leaves
// out an order's other documents because nameOf returns nothing for them.
const QString kIdPrefix = QStringLiteral("skanpdf/");

QString rotationMessage(int n)
{
    return QStringLiteral("Ред %1: завъртането е 0, 90, 180 или 270.").arg(n);
}

} // namespace

// The null string is the refusal; an empty written form is not refused but means "auto", so a bare
// "Лист:" line is accepted.
QString formatKey(const QString &written)
{
    const QString s = written.trimmed().toLower();
    if (s.isEmpty() || s == QLatin1String("auto") || s == QStringLiteral("по снимката")
        || s == QStringLiteral("по скенера"))
        return QStringLiteral("auto");
    // The two spellings look the same, but the first begins with a Latin letter and the second
    // with a Cyrillic one. Both give the Latin key, which pageLayout compares against.
    if (s == QLatin1String("a4") || s == QStringLiteral("а4"))
        return QStringLiteral("A4");
    if (s == QLatin1String("a3") || s == QStringLiteral("а3"))
        return QStringLiteral("A3");
    return QString();
}

QString formatName(const QString &key)
{
    if (key == QLatin1String("A4") || key == QLatin1String("A3"))
        return key;
    // formatKey reads this wording back as "auto", so a rendered automatic format survives
    // parsing.
    return QStringLiteral("по снимката");
}

// A line that cannot be read adds a message and parsing goes on, so one pass reports them
// together. A repeated title or format line replaces the earlier one.
Doc parse(const QString &text, QStringList *messages)
{
    static const QRegularExpression titleRe(QStringLiteral("^#\\s*Сканове в PDF:\\s*(.*)$"));
    const QString sheetPrefix = QStringLiteral("Лист:");
    Doc doc;
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int n = i + 1;
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch m = titleRe.match(line);
        if (m.hasMatch()) {
            doc.title = m.captured(1).trimmed();
        } else if (line.startsWith(sheetPrefix)) {
            const QString key = formatKey(line.mid(sheetPrefix.size()));
            if (key.isEmpty()) {
                found << QStringLiteral("Ред %1: листът е „по снимката“, A4 или A3.").arg(n);
                doc.format = QStringLiteral("auto");
            } else {
                doc.format = key;
            }
        } else if (line.startsWith(QLatin1Char('|'))) {
            // "| 1 | Папка/a.jpg | 90 |" loses its first bar and splits into "1", "Папка/a.jpg",
            // "90" and an empty tail, which is dropped. A row without the closing bar gives the
            // same three cells.
            QStringList cells = line.mid(1).split(QLatin1Char('|'));
            if (!cells.isEmpty() && cells.last().trimmed().isEmpty())
                cells.removeLast();
            for (QString &c : cells)
                c = c.trimmed();
            // The table's header, its "|---|" line and rows without a file cell are passed over
            // without a message.
            if (cells.size() < 2 || cells.first() == QStringLiteral("№")
                || cells.first().startsWith(QLatin1Char('-')))
                continue;
            Page page;
            // The number in the first cell is not read: the order of the rows makes the page
            // order.
            page.file = cells.at(1);
            if (cells.size() > 2 && !cells.at(2).isEmpty()) {
                bool ok = false;
                // Any whole number is taken here, so 45 is stored and left for check to refuse,
                // while "abc" keeps the rotation at 0 and is reported at once.
                const int r = cells.at(2).toInt(&ok, 10);
                if (ok)
                    page.rotate = r;
                else
                    found << rotationMessage(n);
            }
            doc.pages.append(page);
        } else {
            found << QStringLiteral("Ред %1: неразпознат ред „%2“.").arg(n).arg(line.left(60));
        }
    }
    // Appended, so messages the caller already collected stay in front.
    if (messages)
        messages->append(found);
    return doc;
}

QStringList check(const Doc &doc)
{
    QStringList out;
    if (doc.title.trimmed().isEmpty())
        out << QStringLiteral("Липсва заглавие.");
    if (doc.pages.isEmpty())
        out << QStringLiteral("Няма нито една снимка.");
    if (doc.pages.size() > kMaxPages)
        out << QStringLiteral("Снимките са %1 — най-много %2 в един PDF.").arg(doc.pages.size()).arg(kMaxPages);
    for (int i = 0; i < doc.pages.size(); ++i) {
        const Page &p = doc.pages.at(i);
        if (p.file.isEmpty() || p.file.contains(QLatin1Char('|')) || p.file.contains(QLatin1Char('\n')))
            out << QStringLiteral("Страница %1: липсва файл.").arg(i + 1);
        // Only the four exact values pass: -90 and 360 are refused, though they describe the same
        // turns as 270 and 0.
        if (p.rotate != 0 && p.rotate != 90 && p.rotate != 180 && p.rotate != 270)
            out << QStringLiteral("Страница %1: завъртането е 0, 90, 180 или 270.").arg(i + 1);
    }
    return out;
}

QString render(const Doc &doc)
{
    QStringList lines;
    lines << QStringLiteral("# Сканове в PDF: %1").arg(doc.title)
          << QStringLiteral("Лист: %1").arg(formatName(doc.format)) << QString()
          << QStringLiteral("| № | Файл | Завъртане |") << QStringLiteral("|---|---|---|");
    for (int i = 0; i < doc.pages.size(); ++i)
        lines << QStringLiteral("| %1 | %2 | %3 |").arg(i + 1).arg(doc.pages.at(i).file).arg(doc.pages.at(i).rotate);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString docId(const QString &name)
{
    return kIdPrefix + name;
}

QString nameOf(const QString &docId)
{
    return docId.startsWith(kIdPrefix) ? docId.mid(kIdPrefix.size()) : QString();
}

bool validName(const QString &name)
{
    // One to 40 characters, the first a letter or digit: "obekt-1" passes, "-obekt" does not. The
    // anchoring makes the whole name match, not just a part.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9-]{0,39}")));
    return re.match(name).hasMatch();
}

QList<Stored> loadAll(const OrderStore *store, const QString &orderId)
{
    QList<Stored> out;
    if (!store || !store->hasOrder(orderId))
        return out;
    QStringList ids = store->documentIds(orderId);
    std::sort(ids.begin(), ids.end());
    for (const QString &id : std::as_const(ids)) {
        const QString name = nameOf(id);
        if (name.isEmpty())
            continue;
        Stored s;
        s.id = id;
        s.name = name;
        const QString text = store->document(orderId, id, &s.version);
        s.doc = parse(text, &s.errors);
        // A document whose version is 0 gets only the parser's messages, so an empty text there
        // does not report a missing title.
        if (s.version > 0)
            s.errors << check(s.doc);
        out.append(s);
    }
    return out;
}

// On false, *stored is left as it was.
bool loadOne(const OrderStore *store, const QString &orderId, const QString &name, Stored *stored)
{
    if (!stored)
        return false;
    const QList<Stored> all = loadAll(store, orderId);
    for (const Stored &s : all) {
        if (s.name == name) {
            *stored = s;
            return true;
        }
    }
    return false;
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new SkanPdfDocument);
}

} // namespace skan

bool SkanPdfDocument::owns(const QString &docId) const
{
    return docId.startsWith(QStringLiteral("skanpdf/"));
}

QString SkanPdfDocument::fileName(const QString &docId) const
{
    return QStringLiteral("сканове/%1.md").arg(skan::nameOf(docId));
}

QString SkanPdfDocument::titleFor(const QString &docId) const
{
    return QStringLiteral("Сканове в PDF „%1“").arg(skan::nameOf(docId));
}

bool SkanPdfDocument::validate(const QString &text, QStringList *messages) const
{
    QStringList found;
    const skan::Doc doc = skan::parse(text, &found);
    found << skan::check(doc);
    // Replaces the caller's list, unlike parse, which appends to it.
    if (messages)
        *messages = found;
    return found.isEmpty();
}
