/*
 * Lays an act out on its form as a flat list of blocks and turns such a list into plain text.
 * renderBlocks walks the form's lines in order, fills their placeholders from the act's fields and
 * puts drawings into their sketch places. Attachments left over go into a numbered list at the
 * end, and the drawings among them also get annex pages. plainText reads only the finished blocks,
 * so what to print is decided in renderBlocks alone.
 */
#include "domains/akt/blocks.h"

#include "domains/akt/forms.h"
#include "domains/akt/skeleton.h"

#include <QSet>

namespace akt {

namespace {

// Cuts the text at its placeholders into literal, value and dotted runs, kept in text order. A
// value made only of spaces counts as unfilled. Text without placeholders gives one literal run,
// and empty text gives no runs.
QList<Run> fillPlaceholders(const QString &text, const Act &act, const Form &form)
{
    QList<Run> runs;
    qsizetype at = 0;
    auto it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart(0) > at)
            runs.append({text.mid(at, m.capturedStart(0) - at), false, false});
        const QString key = m.captured(1);
        const QString value = act.fields.value(key).trimmed();
        if (!value.isEmpty()) {
            runs.append({value, true, false});
        } else {
            // A key the form does not know gets the short row of 28 dots, the same as a known
            // field that is not long.
            const FormField *field = form.field(key);
            runs.append({QString(field && field->isLong ? 70 : 28, u'.'), false, true});
        }
        at = m.capturedEnd(0);
    }
    if (at < text.size())
        runs.append({text.mid(at), false, false});
    return runs;
}

// The signer's name: the first line of the value, before a comma or a dash
// that follows the name, at most 80 characters.
QString signerName(const QString &value)
{
    // The cuts go line, comma, dash, so "Name, manager — Firm" is already down to "Name" when the
    // dash is looked for.
    QString name = value.section(u'\n', 0, 0).trimmed();
    const qsizetype comma = name.indexOf(u',');
    // Position 0 is left out so that a value starting with a comma is not cut to nothing.
    if (comma > 0)
        name = name.left(comma);
    // The dash must have a space on both sides, which keeps a hyphenated double name whole.
    const qsizetype dash = name.indexOf(QStringLiteral(" — "));
    if (dash > 0)
        name = name.left(dash);
    return name.trimmed().left(80);
}

// Stands in for the caption of a drawing that has none. Both values go into a single arg call, so
// a "%2" inside a file name is not replaced by the page number.
QString pageCaption(const Attachment &a)
{
    return QStringLiteral("%1, стр. %2").arg(a.file, QString::number(a.page));
}

} // namespace

QString blockKindName(Block::Kind kind)
{
    // Without a default, a compiler can warn about a new kind that has no name here. The return
    // after the switch covers a number outside the enum.
    switch (kind) {
    case Block::Right: return QStringLiteral("right");
    case Block::Title: return QStringLiteral("title");
    case Block::Centered: return QStringLiteral("center");
    case Block::Hint: return QStringLiteral("hint");
    case Block::Heading: return QStringLiteral("heading");
    case Block::Text: return QStringLiteral("para");
    case Block::Table: return QStringLiteral("table");
    case Block::Sketch: return QStringLiteral("sketch");
    case Block::Signatures: return QStringLiteral("sigs");
    case Block::Signature: return QStringLiteral("sig");
    case Block::PageBreak: return QStringLiteral("page");
    case Block::AttachmentsHeading: return QStringLiteral("ahead");
    case Block::Image: return QStringLiteral("image");
    case Block::AttachmentItem: return QStringLiteral("item");
    }
    return QStringLiteral("para");
}

QList<Block> renderBlocks(const Act &act, const Form &form)
{
    QList<Block> blocks;
    QSet<qsizetype> taken; // attachments placed in a sketch
    for (const FormLine &line : form.lines) {
        // Lines that belong to no section are printed in any case, and an empty onlySections means
        // the whole form.
        if (!line.section.isEmpty() && !act.onlySections.isEmpty()
            && !act.onlySections.contains(line.section))
            continue;
        Block block;
        // The cast relies on the form line kinds and the first block kinds sharing their numbers;
        // renumbering one side alone would print lines as the wrong kind.
        block.kind = static_cast<Block::Kind>(line.kind);
        switch (line.kind) {
        case FormLine::Right:
        case FormLine::Title:
        case FormLine::Centered:
        case FormLine::Heading:
        case FormLine::Text:
            block.runs = fillPlaceholders(line.text, act, form);
            break;
        case FormLine::Hint:
        case FormLine::Signature:
            // These texts are copied as they stand, so a placeholder written in one would appear
            // literally.
            block.runs = {{line.text, false, false}};
            break;
        case FormLine::Table: {
            const FormTable *table = form.table(line.ref);
            if (table) {
                block.caption = table->name;
                block.columns = table->columns;
            }
            // Rows stored under the line's ref win, even if that list is empty; the table's name
            // is tried only when the ref is absent. Rows under the ref are kept even when the form
            // has no such table, but then without columns.
            if (act.tables.contains(line.ref))
                block.rows = act.tables.value(line.ref);
            else if (table)
                block.rows = act.tables.value(table->name);
            break;
        }
        case FormLine::Sketch: {
            const FormSketch *sketch = form.sketch(line.ref);
            // This leaves the switch, not the loop over the lines, so an unknown sketch still
            // yields an empty sketch block.
            if (!sketch)
                break;
            block.caption = sketch->description;
            // The first drawing not yet taken that names this sketch, by name or by key, fills the
            // place. With two places for one sketch, the second gets the next matching drawing,
            // and a third drawing would end up among the attachments.
            for (qsizetype i = 0; i < act.attachments.size(); ++i) {
                const Attachment &a = act.attachments.at(i);
                if (a.kind != Attachment::Drawing || taken.contains(i)
                    || (a.sketch != sketch->name && a.sketch != sketch->key))
                    continue;
                taken.insert(i);
                block.hasImage = true;
                block.image = a;
                if (!a.caption.isEmpty())
                    block.label = a.caption;
                break;
            }
            break;
        }
        case FormLine::Signatures:
            block.label = line.label;
            // A signature without a field still gets its mark, with an empty name to be written by
            // hand.
            for (const FormSignature &s : line.signatures)
                block.signers.append({s.mark, s.field.isEmpty() ? QString()
                                                                : signerName(act.fields.value(s.field))});
            break;
        case FormLine::PageBreak:
            break;
        }
        blocks.append(block);
    }

    // Whatever no sketch took is listed in the act's order. That includes a drawing meant for a
    // sketch in a section left out above.
    QList<Attachment> listed;
    for (qsizetype i = 0; i < act.attachments.size(); ++i)
        if (!taken.contains(i))
            listed.append(act.attachments.at(i));
    if (listed.isEmpty())
        return blocks;

    Block heading;
    heading.kind = Block::AttachmentsHeading;
    heading.runs = {{QStringLiteral("Приложения:"), false, false}};
    blocks.append(heading);
    for (qsizetype n = 1; n <= listed.size(); ++n) {
        // The number is the place in this list, counted from 1, and the annex loop below must
        // count the same way.
        const Attachment &a = listed.at(n - 1);
        Block item;
        item.kind = Block::AttachmentItem;
        const QString text = a.kind == Attachment::Drawing && a.caption.isEmpty() ? pageCaption(a) : a.caption;
        item.runs = {{QStringLiteral("%1. %2").arg(QString::number(n), text), false, false}};
        blocks.append(item);
    }
    for (qsizetype n = 1; n <= listed.size(); ++n) {
        const Attachment &a = listed.at(n - 1);
        // Other attachments are skipped but keep their number: with a document first and a drawing
        // second, the only annex page is titled "Приложение 2".
        if (a.kind != Attachment::Drawing)
            continue;
        Block pageBreak;
        pageBreak.kind = Block::PageBreak;
        blocks.append(pageBreak);
        Block title;
        title.kind = Block::Centered;
        title.runs = {{QStringLiteral("Приложение %1").arg(n), false, false}};
        blocks.append(title);
        Block image;
        image.kind = Block::Image;
        image.hasImage = true;
        image.image = a;
        image.caption = a.caption.isEmpty() ? pageCaption(a) : a.caption;
        blocks.append(image);
    }
    return blocks;
}

// Works from the blocks alone, without the act or the form. The flags of the runs are dropped, so
// a value and the dots of a blank come out as ordinary text.
QString plainText(const QList<Block> &blocks)
{
    QStringList out;
    for (const Block &b : blocks) {
        switch (b.kind) {
        case Block::Table:
            // The column names make the first line even when the table has no rows; the table's
            // caption is not written.
            out.append(QStringLiteral("| ") + b.columns.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
            for (const QStringList &row : b.rows)
                out.append(QStringLiteral("| ") + row.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
            break;
        case Block::Sketch:
            out.append(b.hasImage ? QStringLiteral("[скица: %1, стр. %2] %3").arg(b.image.file, QString::number(b.image.page), b.caption)
                                  : QStringLiteral("[скица — празна] ") + b.caption);
            break;
        case Block::Signatures: {
            QStringList signers;
            // A signer without a name comes out with empty brackets, as in "1. ……… ()".
            for (const Signer &s : b.signers)
                signers.append(QStringLiteral("%1. ……… (%2)").arg(s.mark, s.name));
            const QString text = signers.join(QStringLiteral("   "));
            out.append(b.label.isEmpty() ? text : b.label + QStringLiteral(": ") + text);
            break;
        }
        case Block::PageBreak:
            out.append(QStringLiteral("— нова страница —"));
            break;
        case Block::Image:
            out.append(QStringLiteral("[чертеж: %1, стр. %2] %3").arg(b.image.file, QString::number(b.image.page), b.caption));
            break;
        default: {
            QString text;
            for (const Run &r : b.runs)
                text += r.text;
            out.append(text);
            break;
        }
        }
    }
    return out.join(u'\n');
}

} // namespace akt
