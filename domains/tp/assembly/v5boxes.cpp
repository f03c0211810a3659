/*
 * Renders two kinds of box as tables in the body of the assembly state: kareBox makes a single
 * shaded cell, measureBox a title row with one name and text row per attribute. Both pass their
 * source lines through boxParagraphs, put a spacer before the table when text precedes it, and
 * finish through appendBlockTable. Input that can't be rendered adds an error to the result and no
 * table.
 */
#include "domains/tp/assembly/v5boxes.h"

#include "domains/tp/assembly/v5tables.h"

#include <QRegularExpression>

namespace tp {

namespace v5boxesImpl {

const QString kSpacer = QStringLiteral(
    R"(<w:p><w:pPr><w:spacing w:before="0" w:after="0" w:line="60" w:lineRule="exact"/><w:ind w:firstLine="0"/>)"
    R"(</w:pPr><w:r><w:rPr><w:sz w:val="6"/></w:rPr><w:t xml:space="preserve"></w:t></w:r></w:p>)");
const QString kClosing = QStringLiteral(R"(<w:p><w:pPr><w:ind w:firstLine="0"/></w:pPr></w:p>)");

// Looks at the last body element, so it must run before the table is appended. An empty body, or
// one that ends in something other than text, gets no spacer.
void spacerAfterText(V5State &state)
{
    if (!state.body.isEmpty() && state.body.last().isText)
        appendBody(state, kSpacer, false, false);
}

// The closing paragraph keeps this table from being joined by Word to one that follows directly.
void appendBlockTable(V5State &state, const QString &xml)
{
    appendBody(state, xml, false, false);
    appendBody(state, kClosing, false, false);
    ++state.result.tables;
}

struct Attribute
{
    QString name;
    QStringList lines;
};

// The attributes of a measure; false (with the error added) when text
// stands before the first attribute line.
[[nodiscard]] bool measureAttributes(V5State &state, const QString &title, const QStringList &lines,
                                     QList<Attribute> *out)
{
    // The colon may stand inside or outside the bold marks: "**Срок:** 3 месеца" and "**Срок**: 3
    // месеца" both give the name "Срок" and the first line "3 месеца".
    static const QRegularExpression colonInside(QStringLiteral(R"(^\s*\*\*(.+?):\*\*\s*(.*)$)"));
    static const QRegularExpression colonAfter(QStringLiteral(R"(^\s*\*\*(.+?)\*\*\s*:\s*(.*)$)"));
    for (const QString &line : lines) {
        QRegularExpressionMatch m = colonInside.match(line);
        if (!m.hasMatch())
            m = colonAfter.match(line);
        // Each matching line opens a new attribute, even in the middle of another one's text, so a
        // continuation line can't begin with a bold label and a colon.
        if (m.hasMatch()) {
            out->append({m.captured(1).trimmed(), {m.captured(2)}});
        } else if (!out->isEmpty()) {
            // Blank lines are kept here because boxParagraphs needs them to separate paragraphs;
            // before the first attribute they are skipped.
            out->last().lines.append(line);
        } else if (!line.trimmed().isEmpty()) {
            state.result.errors.append(
                QStringLiteral("„::: мярка %1“: първият ред трябва да е „**Атрибут:** текст“ (получено: „%2“).")
                    .arg(title.left(40), line.trimmed().left(50)));
            return false;
        }
    }
    return true;
}

} // namespace v5boxesImpl

// Joins wrapped lines into paragraphs; a blank line or a new bullet ends the current one. The
// lines "a", "b", "- c", "d", "", "e" give "a b", "• c d" and "e".
QStringList boxParagraphs(const QStringList &lines)
{
    static const QRegularExpression bullet(QStringLiteral(R"(^[-*•–]\s+(.*)$)"));
    QStringList out;
    QString current;
    const auto finish = [&out, &current] {
        if (!current.isEmpty())
            out.append(current);
        current.clear();
    };
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            finish();
            continue;
        }
        // The mark needs white space after it, so a line that starts with "**bold**" or "*italic*"
        // stays ordinary text.
        const QRegularExpressionMatch m = bullet.match(line);
        if (m.hasMatch()) {
            finish();
            current = QStringLiteral("• ") + m.captured(1);
        } else {
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        }
    }
    finish();
    return out;
}

void kareBox(V5State &state, const QString &title, const QStringList &lines)
{
    using namespace v5boxesImpl;
    QStringList paragraphs = boxParagraphs(lines);
    spacerAfterText(state);
    if (!title.isEmpty()) {
        QString t = title;
        // Colons at the end of the title are removed first, so "Важно" and "Важно:" both lead with
        // "**Важно:** ". A title without text still makes a box that holds just this lead.
        while (t.endsWith(QLatin1Char(':')))
            t.chop(1);
        const QString lead = QStringLiteral("**%1:** ").arg(t);
        if (paragraphs.isEmpty())
            paragraphs.append(lead);
        else
            paragraphs.first().prepend(lead);
    }
    if (paragraphs.isEmpty()) {
        state.result.errors.append(QStringLiteral("Празно каре („::: каре“ без текст)."));
        return;
    }
    // A centimetre is about 567 twips, so 17 cm gives 9639.
    const int w = int(state.textWidthCm * 567);
    const QString xml = QStringLiteral("<w:tbl>") + tableStart({w}, 6, QStringLiteral("8EAADB"), 0)
        + QStringLiteral("<w:tr>")
        + tableCell(state, {w, paragraphs.join(QStringLiteral("<br>")), false, QStringLiteral("justify"), QString(),
                            QStringLiteral("EEF3FA"), 11, QString(), 1, false})
        + QStringLiteral("</w:tr></w:tbl>");
    appendBlockTable(state, xml);
}

void measureBox(V5State &state, const QString &title, const QStringList &lines)
{
    using namespace v5boxesImpl;
    if (title.isEmpty()) {
        state.result.errors.append(
            QStringLiteral("„::: мярка“ без заглавие – пишете „::: мярка МЯРКА 1: <наименование>“."));
        return;
    }
    QList<Attribute> attributes;
    // All checks come before the first append, so a rejected measure leaves the body unchanged.
    if (!measureAttributes(state, title, lines, &attributes))
        return;
    if (attributes.isEmpty()) {
        state.result.errors.append(
            QStringLiteral("„::: мярка %1“ е без атрибути (**Същност и обхват:** …).").arg(title.left(40)));
        return;
    }
    spacerAfterText(state);
    // The name column takes 27 % of the width but at most 4.3 cm. At 17 cm the share would be
    // 4.59, so the cap applies and the columns get 2438 and 7200 twips. The title cell uses their
    // sum, which keeps it in line with the rows below despite the cut fractions.
    const double k = std::min(0.27 * state.textWidthCm, 4.3);
    const int c1 = int(k * 567);
    const int c2 = int((state.textWidthCm - k) * 567);
    QString xml = QStringLiteral("<w:tbl>") + tableStart({c1, c2}, 4, QStringLiteral("808080"), 0)
        + QStringLiteral(R"(<w:tr><w:trPr><w:cantSplit w:val="true"/></w:trPr>)")
        + tableCell(state, {c1 + c2, title, true, QStringLiteral("left"), QString(), lightBlue(), 11,
                            QStringLiteral("center"), 2, true})
        + QStringLiteral("</w:tr>");
    for (const Attribute &a : std::as_const(attributes)) {
        QStringList paragraphs = boxParagraphs(a.lines);
        // An attribute without text shows a dash in place of a blank cell.
        if (paragraphs.isEmpty())
            paragraphs.append(QStringLiteral("–"));
        xml += QStringLiteral("<w:tr>")
            + tableCell(state, {c1, a.name, true, QStringLiteral("left"), QString(), QStringLiteral("F2F2F2"), 10,
                                QStringLiteral("top"), 1, false})
            + tableCell(state, {c2, paragraphs.join(QStringLiteral("<br>")), false, QStringLiteral("justify"),
                                QString(), QString(), 10, QStringLiteral("top"), 1, false})
            + QStringLiteral("</w:tr>");
    }
    appendBlockTable(state, xml + QStringLiteral("</w:tbl>"));
}

} // namespace tp
