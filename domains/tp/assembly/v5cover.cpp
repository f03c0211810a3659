/*
 * Prepares the state from the template and writes the cover, free text and table of contents into
 * the body. setUpState has to run first, since the cover table needs the text width it works out.
 * The contents are made in two steps: writeContents leaves a placeholder field and notes its
 * index, and prefillContents, called once the chapters have recorded their headings, replaces it
 * with the real entries.
 */
#include "domains/tp/assembly/v5frame.h"
#include "domains/tp/assembly/templatepackage.h"

#include <QRegularExpression>

#include <limits>

namespace tp::v5 {

namespace {

const QString kKorica = QStringLiteral("Korica");
// The zero first-line indent matters, because an inherited one would push a centred line off the
// middle.
const QString kCentred = QStringLiteral(R"(<w:jc w:val="center"/><w:ind w:firstLine="0"/>)");

RunStyle runStyle(double sizePt, const QString &color = QString())
{
    RunStyle s;
    s.sizePt = sizePt;
    s.color = color;
    return s;
}

void coverLine(V5State &state, const QString &text, const RunStyle &style, const QString &extra = QString())
{
    appendBody(state, paragraphXml(state, kKorica, textRuns(text, style), extra), false, false);
}

// The dark-blue full-width cell with the title and the subtitle.
QString coverTable(const V5State &state, const Cover &cover)
{
    // Back from centimetres to twips, about 9355 for a 16.5 cm text width.
    const int width = int(state.textWidthCm * 567);
    const QString spacing = QStringLiteral(R"(<w:spacing w:before="200" w:after="200"/>)");
    // A blank title falls back to a fixed one, so the cell always has the paragraph that a table
    // cell must contain.
    QString title = cover.zaglavie.trimmed();
    if (title.isEmpty())
        title = QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ");
    QString cell = paragraphXml(state, kKorica, textRuns(title, runStyle(24, QStringLiteral("FFFFFF"))), spacing);
    const QString subtitle = cover.podzaglavie.trimmed();
    if (!subtitle.isEmpty())
        cell += paragraphXml(state, kKorica, textRuns(subtitle, runStyle(16, QStringLiteral("FFFFFF"))), spacing);
    // All three values go in with one arg call, so a "%1" typed in the title is not mistaken for a
    // placeholder.
    return QStringLiteral("<w:tbl>") + tableStart({width}, 0, QStringLiteral("808080"), 0)
        + QStringLiteral(R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="%1" w:type="dxa"/>)"
                         R"(<w:shd w:val="clear" w:color="auto" w:fill="%2"/><w:vAlign w:val="center"/>)"
                         R"(</w:tcPr>%3</w:tc></w:tr></w:tbl>)")
              .arg(QString::number(width), darkBlue(), cell);
}

// Tells whether a line is to be shown centred and bold, either because it is one whole bold span
// or because it is in capitals. The output is set in both outcomes: without the asterisks for a
// span, otherwise the line itself.
bool isDisplayLine(const QString &line, QString *text)
{
    static const QRegularExpression bold(QStringLiteral(R"(^\*\*([^*]+)\*\*$)"));
    const QRegularExpressionMatch m = bold.match(line);
    if (m.hasMatch()) {
        *text = m.captured(1);
        return true;
    }
    QString letters;
    for (const QChar c : line) {
        if (c.isLetter())
            letters += c;
    }
    *text = line;
    // Only letters are compared, so "ЧАСТ 2 – ОБЩА" passes despite its digit and dash. The minimum
    // of three letters keeps short marks such as "А)" out, and the length limit keeps out whole
    // paragraphs in capitals.
    return letters.size() >= 3 && letters == letters.toUpper() && line.size() <= 120;
}

} // namespace

QString pageBreak()
{
    return QStringLiteral(R"(<w:p><w:pPr><w:ind w:firstLine="0"/></w:pPr><w:r><w:br w:type="page"/></w:r></w:p>)");
}

// Both the placeholder and the filled field take their instruction from here, so updating the
// field later gathers the same levels.
QString tocInstruction()
{
    return QStringLiteral(R"(TOC \o "1-%1" \h \z \u)").arg(3);
}

void setUpState(V5State &state, const QString &documentXml, const QString &stylesXml)
{
    // Finds a style only if its name element directly follows the opening tag. The map leads from
    // the lower-cased name to the id, so lookups must use lower case.
    static const QRegularExpression styleRe(
        QStringLiteral(R"re(<w:style\b[^>]*w:styleId="([^"]+)"[^>]*>\s*<w:name w:val="([^"]+)")re"));
    auto it = styleRe.globalMatch(stylesXml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        state.styleIds.insert(m.captured(2).toLower(), m.captured(1));
    }
    static const QRegularExpression sectRe(QStringLiteral(R"(<w:sectPr\b.*</w:sectPr>)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch sect = sectRe.match(documentXml);
    if (sect.hasMatch()) {
        const QString matched = sect.captured(0);
        // The greedy match runs from the first section to the last closing tag; cutting at the
        // last opening leaves the final section, which governs the end of the document.
        state.templateSectPr = matched.mid(matched.lastIndexOf(QLatin1String("<w:sectPr")));
    }
    state.sectPr = state.templateSectPr;
    // The fallbacks give an A4 portrait page with margins of about 2.5 and 2 cm when the template
    // lacks a value.
    state.pageWidth = sectPrValue(state.sectPr, QStringLiteral("pgSz"), QStringLiteral("w"), 11906);
    state.pageHeight = sectPrValue(state.sectPr, QStringLiteral("pgSz"), QStringLiteral("h"), 16838);
    state.marginLeft = sectPrValue(state.sectPr, QStringLiteral("pgMar"), QStringLiteral("left"), 1417);
    state.marginRight = sectPrValue(state.sectPr, QStringLiteral("pgMar"), QStringLiteral("right"), 1134);
    state.textWidthCm = (state.pageWidth - state.marginLeft - state.marginRight) / 567.0;
    state.nextDrawingId = 1000;
    const QStringList forbidden = state.input.forbiddenImages;
    state.forbiddenImages = QSet<QString>(forbidden.cbegin(), forbidden.cend());
}

void writeCover(V5State &state, const Cover &cover)
{
    for (int i = 0; i < 3; ++i)
        coverLine(state, QString(), RunStyle());
    appendBody(state, coverTable(state, cover), false, false);
    coverLine(state, QString(), RunStyle());
    if (!cover.prilozhenie.isEmpty())
        coverLine(state, cover.prilozhenie, runStyle(12));
    // The values are references into cover, which outlives the loop, so no text is copied.
    const struct { const char *label; const QString &value; double size; } pairs[] = {
        {"ОБЕКТ:", cover.obekt, 14},
        {"ВЪЗЛОЖИТЕЛ:", cover.vazlozhitel, 13},
        {"УЧАСТНИК:", cover.uchastnik, 13},
    };
    for (const auto &pair : pairs) {
        // An empty value drops its label as well.
        if (pair.value.isEmpty())
            continue;
        coverLine(state, QString::fromUtf8(pair.label), runStyle(11, darkBlue()),
                  QStringLiteral(R"(<w:spacing w:before="280"/>)"));
        coverLine(state, pair.value, runStyle(pair.size));
    }
    if (!cover.data.isEmpty())
        coverLine(state, cover.data, runStyle(12), QStringLiteral(R"(<w:spacing w:before="600"/>)"));
    appendBody(state, pageBreak(), false, false);
}

void freeTextParagraphs(V5State &state, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Each line that is not blank becomes its own paragraph, whereas chapter text joins
    // neighbouring lines.
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        QString shown;
        if (isDisplayLine(line, &shown)) {
            RunStyle bold;
            bold.bold = true;
            appendBody(state, paragraphXml(state, QStringLiteral("Normal"), textRuns(shown, bold), kCentred),
                       false, true);
        } else {
            addParagraph(state, line, QStringLiteral("Normal"));
        }
    }
}

void writeContents(V5State &state)
{
    appendBody(state, paragraphXml(state, QStringLiteral("TOC Heading"), textRuns(QStringLiteral("СЪДЪРЖАНИЕ"), RunStyle())),
               false, false);
    // Taken before the append, so it is the index the field paragraph is about to get.
    state.tocIndex = int(state.body.size());
    const QString field = fieldRuns(tocInstruction(),
                                    QStringLiteral("[Съдържанието се обновява: десен бутон → Update Field / F9]"),
                                    RunStyle());
    appendBody(state, paragraphXml(state, QStringLiteral("toc 1"), field), false, false);
    appendBody(state, pageBreak(), false, false);
}

void prefillContents(V5State &state)
{
    // Without headings the placeholder stays, and with it the hint on how to update the field.
    if (state.tocIndex < 0 || state.tocIndex >= state.body.size() || state.tocEntries.isEmpty())
        return;
    // One field spans all the entries: its start goes into the first paragraph and its end into
    // the last, so Word shows the paragraphs between as the result. With a single entry both land
    // in the same paragraph.
    const QString begin = QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
                                         R"(<w:r><w:instrText xml:space="preserve"> %1 </w:instrText></w:r>)"
                                         R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)")
                              .arg(xmlEscape(tocInstruction()));
    const QString end = QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)");
    QString xml;
    for (qsizetype i = 0; i < state.tocEntries.size(); ++i) {
        const TocEntry &entry = state.tocEntries.at(i);
        QString runs = textRuns(entry.text, RunStyle());
        if (i == 0)
            runs.prepend(begin);
        if (i == state.tocEntries.size() - 1)
            runs.append(end);
        xml += paragraphXml(state, QStringLiteral("toc %1").arg(entry.level), runs);
    }
    // All entries go into the one existing element, so the elements after it keep their indexes.
    state.body[state.tocIndex].xml = xml;
}

} // namespace tp::v5
