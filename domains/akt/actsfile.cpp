/*
 * Composes the acts of an order as one XML document, built in memory and returned as UTF-8 bytes.
 * orderActsFile gathers the stored acts, the site data and a source of sketches for writeActsFile,
 * which writes the site, the persons and then the acts through writeAct, writeSketch and
 * writeShape. What an act loses on the way, such as a field its form lacks or a drawing that
 * cannot be read, is told in notes when the caller gives a list.
 */
#include "domains/akt/actsfile.h"

#include "domains/akt/documents.h"
#include "domains/akt/drawings.h"
#include "domains/akt/forms.h"
#include "domains/akt/identity.h"
#include "domains/akt/log.h"
#include "domains/akt/skeleton.h"
#include "formats/ainotice.h"
#include "orders/orderstore.h"

#include <QBuffer>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QUuid>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>

namespace akt {

namespace {

// XML 1.0 has no place for most control characters, lone surrogates and
// U+FFFE/U+FFFF: they are written as spaces.
QString xmlSafe(const QString &text)
{
    // Replacement is one for one, so the length and the index stay valid. A surrogate pair is
    // stepped over as a whole: an emoji survives, while half of one becomes a space.
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && QChar::isLowSurrogate(out.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
                             || (c >= 0xE000 && c <= 0xFFFD);
        if (!allowed)
            out[i] = u' ';
    }
    return out;
}

// Gives at most two decimals without trailing zeros: 2.5 goes from "2.50" to "2.5", and 100 from
// "100.00" over "100." to "100". The point stops the loop before the zeros of the whole part. A
// small negative such as -0.001 starts as "-0.00" and ends as "0"; infinity and NaN give "0" too.
QString number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

QString pointsText(const QList<QPointF> &points)
{
    QStringList parts;
    parts.reserve(points.size());
    for (const QPointF &p : points)
        parts.append(number(p.x()) + u',' + number(p.y()));
    return parts.join(u' ');
}

// Pairs the stream writer with the cleaning of texts: attribute and textElement run their values
// through xmlSafe. What is written straight through xml() is not cleaned, so callers of
// writeCharacters must call xmlSafe themselves.
class Writer
{
public:
    explicit Writer(QBuffer *buffer) : m_xml(buffer)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }
    QXmlStreamWriter &xml() { return m_xml; }
    void attribute(const QString &name, const QString &value) { m_xml.writeAttribute(name, xmlSafe(value)); }
    void textElement(const QString &name, const QString &value) { m_xml.writeTextElement(name, xmlSafe(value)); }

private:
    QXmlStreamWriter m_xml;
};

// Attributes are left out where the shape has the default: black stroke, weight 0.35, text size
// 2.5, angle 0. A reader must assume the same values, so a default changed here must change there
// too.
void writeShape(Writer &w, const SketchShape &shape)
{
    static const char *kinds[] = {"Line", "Polyline", "Text"};
    w.xml().writeStartElement(QStringLiteral("Shape"));
    // The names stand in the order of the kind values 0 to 2; a value out of that range is written
    // as "Line" rather than read past the array.
    const int kind = shape.kind >= 0 && shape.kind <= 2 ? shape.kind : 0;
    w.attribute(QStringLiteral("Kind"), QString::fromLatin1(kinds[kind]));
    w.attribute(QStringLiteral("Points"), pointsText(shape.points));
    if (shape.stroke.compare(QStringLiteral("#000000"), Qt::CaseInsensitive) != 0)
        w.attribute(QStringLiteral("Stroke"), shape.stroke);
    if (std::abs(shape.weight - 0.35) > 1e-9)
        w.attribute(QStringLiteral("Weight"), number(shape.weight));
    if (shape.dashed)
        w.attribute(QStringLiteral("Dash"), QStringLiteral("Dashed"));
    if (!shape.fill.isEmpty())
        w.attribute(QStringLiteral("Fill"), shape.fill);
    if (shape.closed)
        w.attribute(QStringLiteral("Closed"), QStringLiteral("true"));
    if (shape.kind == SketchShape::Text) {
        w.attribute(QStringLiteral("Text"), shape.text);
        if (std::abs(shape.size - 2.5) > 1e-9)
            w.attribute(QStringLiteral("Size"), number(shape.size));
        if (std::abs(shape.angle) > 1e-9)
            w.attribute(QStringLiteral("Angle"), number(shape.angle));
    }
    w.xml().writeEndElement();
}

void writeSketch(Writer &w, const Sketch &sketch)
{
    w.xml().writeStartElement(QStringLiteral("Sketch"));
    if (!sketch.key.isEmpty())
        w.attribute(QStringLiteral("Key"), sketch.key);
    if (!sketch.caption.isEmpty())
        w.attribute(QStringLiteral("Caption"), sketch.caption);
    w.attribute(QStringLiteral("Width"), number(sketch.width));
    w.attribute(QStringLiteral("Height"), number(sketch.height));
    if (sketch.scale > 0)
        w.attribute(QStringLiteral("Scale"), number(sketch.scale));
    for (const SketchShape &shape : sketch.shapes)
        writeShape(w, shape);
    w.xml().writeEndElement();
}

QString pageText(const QString &file, int page)
{
    return QStringLiteral("Чертеж: %1, стр. %2").arg(file, QString::number(page));
}

// Writes one act. entry.form must be set: it is used without a check here, and writeActsFile skips
// entries without one. usedIds carries the ids already written from act to act; notes may be null.
void writeAct(Writer &w, const ActEntry &entry, const SketchSource &sketch, QSet<QString> *usedIds,
              QList<QString> *notes)
{
    const Act &act = entry.act;
    const Form &form = *entry.form;
    const QString title = actTitle(form, act.number);

    // The first act with an id keeps it; an empty or repeated id is replaced by a random one,
    // which differs each time the file is written.
    QString id = entry.id;
    if (id.isEmpty() || usedIds->contains(id))
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    usedIds->insert(id);

    w.xml().writeStartElement(QStringLiteral("Act"));
    w.attribute(QStringLiteral("Id"), id);
    w.attribute(QStringLiteral("Form"), form.id);
    w.attribute(QStringLiteral("Number"), QString::number(act.number < 2 ? 1 : act.number));
    const QString date = actDate(act, form);
    if (!date.isEmpty())
        w.attribute(QStringLiteral("Date"), date);
    if (!act.name.isEmpty())
        w.attribute(QStringLiteral("Title"), act.name);
    if (!act.onlySections.isEmpty())
        w.attribute(QStringLiteral("OnlySections"), act.onlySections.join(u';'));

    w.xml().writeStartElement(QStringLiteral("Fields"));
    // Walking the form's fields rather than the act's fixes the order and lets in only keys the
    // form knows; values of blanks alone are skipped.
    for (const FormField &field : form.fields) {
        const QString value = act.fields.value(field.key);
        if (value.trimmed().isEmpty())
            continue;
        w.xml().writeStartElement(QStringLiteral("Field"));
        w.attribute(QStringLiteral("Key"), field.key);
        w.xml().writeCharacters(xmlSafe(value));
        w.xml().writeEndElement();
    }
    w.xml().writeEndElement();
    if (notes) {
        for (auto it = act.fields.constBegin(); it != act.fields.constEnd(); ++it) {
            // The act's own date travels as its Date, also on forms whose
            // dates stand in their sections.
            if (form.field(it.key()) || it.value().trimmed().isEmpty() || it.key() == u"Дата")
                continue;
            notes->append(QStringLiteral("%1: полето „%2“ го няма в образеца — не е пренесено.").arg(title, it.key()));
        }
    }

    w.xml().writeStartElement(QStringLiteral("Tables"));
    for (const FormTable &table : form.tables) {
        const QList<QStringList> rows = act.tables.value(table.key);
        if (rows.isEmpty())
            continue;
        w.xml().writeStartElement(QStringLiteral("Table"));
        w.attribute(QStringLiteral("Key"), table.key);
        for (const QStringList &row : rows) {
            w.xml().writeStartElement(QStringLiteral("Row"));
            // The form's columns set the number of cells: with 4 columns, a row of 2 gets two
            // empty cells, and a row of 5 loses its last.
            for (qsizetype c = 0; c < table.columns.size(); ++c)
                w.textElement(QStringLiteral("Cell"), row.value(c));
            w.xml().writeEndElement();
        }
        w.xml().writeEndElement();
    }
    w.xml().writeEndElement();

    QStringList listed;
    QSet<QString> usedSlots;
    w.xml().writeStartElement(QStringLiteral("Sketches"));
    for (const Attachment &a : act.attachments) {
        if (a.kind != Attachment::Drawing)
            continue;
        Sketch made;
        made.width = 170;
        made.height = 110;
        // With no sketch source, or when it returns false, the drawing falls through to the list
        // of attachments below.
        if (sketch && sketch(a, &made)) {
            made.key.clear();
            made.caption = a.caption.isEmpty() ? pageText(a.file, a.page) : a.caption;
            const FormSketch *slot = a.sketch.isEmpty() ? nullptr : form.sketch(a.sketch);
            // A slot of the form is taken once: when two drawings name the same one, the first
            // gets its key and the second is written without a key, keeping its caption or the
            // page text.
            if (slot && !usedSlots.contains(slot->key)) {
                made.key = slot->key;
                usedSlots.insert(slot->key);
                if (a.caption.isEmpty())
                    made.caption.clear();
            }
            writeSketch(w, made);
            if (made.simplified && notes)
                notes->append(QStringLiteral("%1: чертежът „%2“, стр. %3, има над 50 000 елемента — пренесен е опростено.")
                                  .arg(title, a.file, QString::number(a.page)));
            continue;
        }
        listed.append(a.caption.isEmpty()
                          ? pageText(a.file, a.page)
                          : QStringLiteral("%1 (%2, стр. %3)").arg(a.caption, a.file, QString::number(a.page)));
        if (notes)
            notes->append(QStringLiteral("%1: чертежът „%2“, стр. %3, не може да се прочете — остава само в описа.")
                              .arg(title, a.file, QString::number(a.page)));
    }
    w.xml().writeEndElement();

    for (const Attachment &a : act.attachments)
        if (a.kind == Attachment::Document && !a.caption.isEmpty())
            listed.append(a.caption);
    w.xml().writeStartElement(QStringLiteral("Attachments"));
    for (const QString &text : std::as_const(listed))
        w.textElement(QStringLiteral("Attachment"), text);
    w.xml().writeEndElement();

    w.xml().writeStartElement(QStringLiteral("Sources"));
    for (const QString &source : act.sources)
        w.textElement(QStringLiteral("Source"), source);
    // Written for each act, even one with no sources of its own.
    w.textElement(QStringLiteral("Source"), ainotice::text());
    w.xml().writeEndElement();

    w.xml().writeEndElement(); // Act
}

// Every line ends in CR LF.
QByteArray crlf(QByteArray bytes)
{
    // Existing pairs are first cut to a bare line feed; otherwise "\r\n" would turn into "\r\r\n".
    // Line feeds inside field texts are converted as well.
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

} // namespace

// A name-based UUID: the same order and act give the same id each time the file is written. The
// "|" keeps the parts apart: "a" with "bc" hashes "a|bc", while "ab" with "c" hashes "ab|c".
QString actUuid(const QString &orderId, const QString &actId)
{
    static const QUuid ns(QStringLiteral("{6b3f9a2e-5d41-4c8e-9f07-2a1d7c3e8b54}"));
    return QUuid::createUuidV5(ns, (orderId + u'|' + actId).toUtf8()).toString(QUuid::WithoutBraces);
}

QByteArray writeActsFile(const QString &title, const SiteData &site, const QList<ActEntry> &entries,
                         const SketchSource &sketch, QList<QString> *notes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Writer w(&buffer);
    w.xml().writeStartDocument();
    w.xml().writeStartElement(QStringLiteral("ActsDocument"));
    w.attribute(QStringLiteral("FormatVersion"), QStringLiteral("1"));
    if (!title.isEmpty())
        w.attribute(QStringLiteral("Title"), title);

    w.xml().writeStartElement(QStringLiteral("Site"));
    for (const QString &key : siteKeys(site)) {
        const QString value = site.fields.value(key);
        if (value.trimmed().isEmpty())
            continue;
        w.xml().writeStartElement(QStringLiteral("Field"));
        w.attribute(QStringLiteral("Key"), key);
        w.xml().writeCharacters(xmlSafe(value));
        w.xml().writeEndElement();
    }
    w.xml().writeEndElement();

    w.xml().writeStartElement(QStringLiteral("Persons"));
    for (const Person &p : site.persons) {
        // An empty element takes the attributes written after it and is closed by the writer
        // itself, so no writeEndElement belongs here.
        w.xml().writeEmptyElement(QStringLiteral("Person"));
        w.attribute(QStringLiteral("Role"), p.role);
        w.attribute(QStringLiteral("Name"), p.name);
        if (!p.note.isEmpty())
            w.attribute(QStringLiteral("Note"), p.note);
    }
    w.xml().writeEndElement();

    w.xml().writeStartElement(QStringLiteral("Acts"));
    QSet<QString> usedIds;
    for (const ActEntry &entry : entries)
        if (entry.form)
            writeAct(w, entry, sketch, &usedIds, notes);
    w.xml().writeEndElement();
    w.xml().writeEndElement();
    w.xml().writeEndDocument();
    // An error does not hold back the result: the bytes composed so far are still returned, and
    // the log and notes are what tell of it.
    if (w.xml().hasError()) {
        qCWarning(lcAkt) << "the acts file could not be composed in memory";
        if (notes)
            notes->append(QStringLiteral("Файлът с актовете не можа да се състави докрай."));
    }
    buffer.close();
    return QByteArray("\xEF\xBB\xBF") + crlf(bytes);
}

SketchSource orderSketches(const OrderStore *store, const QString &orderId)
{
    const DrawingSource drawings = orderDrawings(store, orderId);
    // The drawing source is captured by value, so the returned function keeps its own copy after
    // this call ends.
    return [drawings](const Attachment &a, Sketch *sketch) {
        const std::shared_ptr<kol::PdfDocument> doc = drawings(a.file);
        if (!doc)
            return false;
        // The attachment counts pages from 1, the document from 0: page 1 is asked for as 0.
        const kol::PageInfo info = doc->pageInfo(a.page - 1);
        if (info.page < 0 || info.size.width() <= 0 || info.size.height() <= 0)
            return false;
        *sketch = sketchFromPdf(doc->segments(a.page - 1, 0), doc->words(a.page - 1), a.region, info.size);
        return true;
    };
}

// Acts loaded without a form are left out, with no note of it.
QByteArray orderActsFile(const OrderStore *store, const QString &orderId, const QString &title,
                         QList<QString> *notes)
{
    QList<ActEntry> entries;
    for (const LoadedAct &loaded : loadActs(store, orderId))
        if (loaded.form)
            entries.append({actUuid(orderId, loaded.id), loaded.act, loaded.form});
    return writeActsFile(title, loadSiteData(store, orderId, nullptr), entries, orderSketches(store, orderId),
                         notes);
}

} // namespace akt
