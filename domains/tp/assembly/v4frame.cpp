/*
 * Builds the finished .docx from a template package, cover data and chapter markup, and holds the
 * small WordprocessingML builders that the block renderers share. assembleDocx reads page size,
 * style ids and numbering from the template, writes cover and chapters into one V4State, and stops
 * there if errors were gathered. Otherwise it sets the new body between the template's document
 * head and its final section, patches the parts that must know of new media, lists and styles, and
 * copies the rest. nestedV4 and mergeV4 carry counters into and out of boxes and cells and have to
 * be used as a pair.
 */
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/assembly/templatepackage.h"
#include "domains/tp/assembly/v4state.h"
#include "formats/zipwriter.h"

#include <QRegularExpression>

namespace tp {

namespace v4frameImpl {

constexpr int kShownErrors = 8;
// A high start, away from the ids a template normally uses; assembleDocx moves higher when the
// template already reaches it.
constexpr int kFirstNumId = 9001;

const QString kXmlDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");

// The keys match the extensions isStoredFormat accepts, so the two lists have to be changed
// together.
QString contentTypeV4(const QString &extension)
{
    static const QHash<QString, QString> types {
        {QStringLiteral("png"), QStringLiteral("image/png")},   {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},   {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},  {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("emf"), QStringLiteral("image/x-emf")}, {QStringLiteral("wmf"), QStringLiteral("image/x-wmf")},
    };
    return types.value(extension, QStringLiteral("application/octet-stream"));
}

// The body's final section properties of the template's document text.
QString templateSectPr(const QString &document)
{
    // Greedy and across line breaks, so the match runs from the start of the first section to the
    // end of the last. The cut at the last opening tag then leaves the final one; earlier sections
    // go away with the template's old body.
    static const QRegularExpression re(QStringLiteral(R"(<w:sectPr\b.*</w:sectPr>)"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(document);
    if (!m.hasMatch())
        return QString();
    const QString all = m.captured(0);
    return all.mid(all.lastIndexOf(QLatin1String("<w:sectPr")));
}

QHash<QString, QString> styleIdsOf(const QString &styles)
{
    // Matches styles whose w:name is the first child. Names are lower-cased, so „Heading 1“ and
    // „heading 1“ share a key, and of two styles with the same name the later one wins.
    static const QRegularExpression re(
        QStringLiteral(R"re(<w:style\b[^>]*w:styleId="([^"]+)"[^>]*>\s*<w:name w:val="([^"]+)")re"));
    QHash<QString, QString> ids;
    auto it = re.globalMatch(styles);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ids.insert(m.captured(2).toLower(), m.captured(1));
    }
    return ids;
}

// The largest abstract or instance id the template's numbering uses.
int largestNumberingId(const QString &numbering)
{
    // Reads definition and instance ids alike from their attributes. Nine digits always fit an
    // int, so toInt cannot overflow. An empty text gives 0.
    static const QRegularExpression re(QStringLiteral(R"re(w:(?:abstractNumId|numId)\s*=\s*"(\d{1,9})")re"));
    int largest = 0;
    auto it = re.globalMatch(numbering);
    while (it.hasNext())
        largest = std::max(largest, it.next().captured(1).toInt());
    return largest;
}

// With 11 errors the first 8 are listed and the text ends with „… и още 3“.
QString failureText(const QStringList &errors)
{
    QString text = QStringLiteral("ТП не е сглобено: ") + errors.mid(0, kShownErrors).join(QStringLiteral("; "));
    if (errors.size() > kShownErrors)
        text += QStringLiteral(" … и още %1").arg(errors.size() - kShownErrors);
    return text;
}

// Writes the cover and then the contents page, in page order. The object line and the title always
// appear, the title with a default text; the other cover lines are left out when empty. Font sizes
// are in half-points, so 28 is 14 pt, and spacing is in twips, 20 to a point.
void writeCover(V4State &state, const Cover &cover)
{
    if (!cover.prilozhenie.isEmpty())
        state.body.append(paragraphXmlV4(QString(), inlineRunsV4(cover.prilozhenie, QStringLiteral("<w:i/>")),
                                         QStringLiteral(R"(<w:jc w:val="right"/>)")));
    state.body.append(centredParagraphV4(
        inlineRunsV4(QStringLiteral("ОБЕКТ: ") + cover.obekt, QStringLiteral(R"(<w:b/><w:sz w:val="28"/>)")), 2400,
        1200));
    const QString title = cover.zaglavie.isEmpty() ? QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ") : cover.zaglavie;
    state.body.append(
        centredParagraphV4(inlineRunsV4(title, QStringLiteral(R"(<w:b/><w:sz w:val="48"/>)")), 1200, 360));
    if (!cover.podzaglavie.isEmpty())
        state.body.append(centredParagraphV4(
            inlineRunsV4(cover.podzaglavie, QStringLiteral(R"(<w:b/><w:sz w:val="26"/>)")), 0, 2400));
    if (!cover.uchastnik.isEmpty())
        state.body.append(centredParagraphV4(inlineRunsV4(QStringLiteral("Участник: ") + cover.uchastnik,
                                                          QStringLiteral(R"(<w:b/><w:sz w:val="26"/>)")),
                                             1200, 0));
    state.body.append(paragraphXmlV4(state.styleIds.value(QStringLiteral("toc heading"), QStringLiteral("TOCHeading")),
                                     textRunV4(QStringLiteral("Съдържание")),
                                     QStringLiteral("<w:pageBreakBefore/>")));
    // The field carries only a hint as its result until Word computes it. settingsXml sets the
    // flag that asks for this when the document is opened.
    state.body.append(paragraphXmlV4(
        QString(), fieldRunsV4(QStringLiteral(R"(TOC \o "1-4" \h \z \u)"),
                               QStringLiteral("Съдържанието се появява след обновяване на полетата: Ctrl+A → F9."))));
}

QString stylesXml(const QString &styles)
{
    // A template that defines the caption style keeps its own look, and a second style with the
    // same id is avoided.
    if (styles.contains(QLatin1String(R"(w:styleId="ZMOCaption")")))
        return styles;
    return QString(styles).replace(
        QLatin1String("</w:styles>"),
        QStringLiteral(R"(<w:style w:type="paragraph" w:customStyle="1" w:styleId="ZMOCaption"><w:name w:val="ZM Надпис"/>)"
                       R"(<w:basedOn w:val="Normal"/><w:qFormat/><w:pPr><w:spacing w:before="60" w:after="240"/>)"
                       R"(<w:jc w:val="center"/></w:pPr><w:rPr><w:i/><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr>)"
                       R"(</w:style></w:styles>)"));
}

// The schema wants all abstractNum elements first, then the num elements, then numIdMacAtCleanup.
// Definitions therefore go before the first existing num, and instances before the cleanup element
// or, without one, at the end. An empty text first gets a bare root to insert into.
QString numberingXml(const V4State &state, QString text)
{
    if (text.isEmpty())
        text = kXmlDeclaration
            + QStringLiteral(R"(<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                             R"(</w:numbering>)");
    const QString definitions = abstractNumsV4(state.bulletNumId);
    // The space after w:num keeps the search from stopping at <w:numbering or <w:numFmt.
    const qsizetype firstNum = text.indexOf(QLatin1String("<w:num "));
    if (firstNum < 0)
        text.replace(QLatin1String("</w:numbering>"), definitions + QStringLiteral("</w:numbering>"));
    else
        text.insert(firstNum, definitions);
    // The bullet instance carries the same number as its definition. That is no clash, since the
    // two kinds of id are counted separately.
    const QString instances =
        QStringLiteral(R"(<w:num w:numId="%1"><w:abstractNumId w:val="%1"/></w:num>)").arg(state.bulletNumId)
        + state.listNums.join(QString());
    // Looked up only now, because inserting the definitions has moved every later position.
    const qsizetype cleanup = text.indexOf(QLatin1String("<w:numIdMacAtCleanup"));
    const qsizetype at = cleanup >= 0 ? cleanup : text.lastIndexOf(QLatin1String("</w:numbering>"));
    if (at >= 0)
        text.insert(at, instances);
    return text;
}

// The schema fixes the order of settings, so the anchors are elements that must come after
// updateFields, tried in schema order with the closing tag as the last resort. An existing
// updateFields is left as it is, whatever its value. Text without any anchor, such as that of an
// absent part, comes back unchanged.
QString settingsXml(QString text)
{
    if (text.contains(QLatin1String("w:updateFields")))
        return text;
    static const char *const anchors[] = {"<w:hdrShapeDefaults", "<w:footnotePr", "<w:endnotePr", "<w:compat",
                                          "<w:docVars",          "<w:rsids",      "</w:settings>"};
    for (const char *anchor : anchors) {
        const qsizetype at = text.indexOf(QLatin1String(anchor));
        if (at >= 0)
            return text.insert(at, QStringLiteral(R"(<w:updateFields w:val="true"/>)"));
    }
    return text;
}

QString contentTypesXml(const V4State &state, QString text, bool addNumbering)
{
    // A set has no fixed order; sorting makes the same input give the same text.
    QStringList extensions(state.mediaExtensions.cbegin(), state.mediaExtensions.cend());
    extensions.sort();
    for (const QString &ext : std::as_const(extensions)) {
        // An extension may have only one Default entry, and extensions are compared without regard
        // to case.
        if (text.contains(QStringLiteral(R"(Extension="%1")").arg(ext), Qt::CaseInsensitive))
            continue;
        text.replace(QLatin1String("</Types>"), QStringLiteral(R"(<Default Extension="%1" ContentType="%2"/></Types>)")
                                                    .arg(xmlEscape(ext), contentTypeV4(ext)));
    }
    if (addNumbering)
        text.replace(QLatin1String("</Types>"),
                     QStringLiteral(R"(<Override PartName="/word/numbering.xml" ContentType="application/)"
                                    R"(vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/></Types>)"));
    return text;
}

// Header and footer text with the cover's placeholders filled.
QString filledPlaceholders(QString text, const Cover &cover)
{
    // The subtitle takes precedence over the title in headers and footers. Placeholders are sought
    // in the raw XML, so each one must stand unbroken in the template and not be split over
    // several runs.
    const QString title = cover.podzaglavie.isEmpty() ? cover.zaglavie : cover.podzaglavie;
    return text.replace(QStringLiteral("{{ОБЕКТ}}"), xmlEscape(cover.obekt))
        .replace(QStringLiteral("{{УЧАСТНИК}}"), xmlEscape(cover.uchastnik))
        .replace(QStringLiteral("{{ЗАГЛАВИЕ}}"), xmlEscape(title))
        .replace(QStringLiteral("{{ПРИЛОЖЕНИЕ}}"), xmlEscape(cover.prilozhenie));
}

} // namespace v4frameImpl

// Gives a box or cell a state of its own: the pointers to input, result and measure counter are
// shared, the running numbers are copied, and body, media, relationships and lists are left as a
// new state has them. The depth goes up by one, which counts against the include limit.
V4State nestedV4(const V4State &state, int width)
{
    V4State nested;
    nested.input = state.input;
    nested.result = state.result;
    nested.styleIds = state.styleIds;
    nested.measureCounter = state.measureCounter;
    nested.textWidth = width;
    nested.textHeight = state.textHeight;
    nested.bulletNumId = state.bulletNumId;
    nested.nextNumId = state.nextNumId;
    nested.figureNo = state.figureNo;
    nested.tableNo = state.tableNo;
    nested.nextDrawingId = state.nextDrawingId;
    nested.includeDepth = state.includeDepth + 1;
    nested.openIncludes = state.openIncludes;
    return nested;
}

// Running numbers are assigned, not added, because the nested state continued from the outer ones.
// If the outer state had drawn a number in between, it would be lost and given out twice. The
// lists are appended, as the nested state collected only its own. Body, include depth and open
// includes stay behind.
void mergeV4(V4State &state, const V4State &nested)
{
    state.nextNumId = nested.nextNumId;
    state.figureNo = nested.figureNo;
    state.tableNo = nested.tableNo;
    state.nextDrawingId = nested.nextDrawingId;
    state.media += nested.media;
    state.relationships += nested.relationships;
    state.listNums += nested.listNums;
    state.mediaExtensions.unite(nested.mediaExtensions);
}

QString cellSpacingV4()
{
    return QStringLiteral(R"(<w:spacing w:before="20" w:after="20" w:line="240" w:lineRule="auto"/><w:jc w:val="left"/>)");
}

QString spacerParagraphV4()
{
    return QStringLiteral(R"(<w:p><w:pPr><w:spacing w:before="0" w:after="120"/></w:pPr></w:p>)");
}

// xml:space keeps spaces at the ends of the text, which matter because sentences are split into
// several runs. The text is escaped here, while rPrContent has to be ready XML.
QString textRunV4(const QString &text, const QString &rPrContent)
{
    QString run = QStringLiteral("<w:r>");
    if (!rPrContent.isEmpty())
        run += QStringLiteral("<w:rPr>") + rPrContent + QStringLiteral("</w:rPr>");
    return run + QStringLiteral(R"(<w:t xml:space="preserve">)") + xmlEscape(text) + QStringLiteral("</w:t></w:r>");
}

// Splits text at **bold** and *italic* into runs, each with baseRPr as its foundation. „a **b** c“
// gives three runs: „a “, a bold „b“ and „ c“. Marks are not nested: stars inside a matched piece
// are printed. Empty text gives no runs.
QString inlineRunsV4(const QString &text, const QString &baseRPr)
{
    // The guards on the single star leave arithmetic alone: in „2*3*4“ the stars touch digits, and
    // in „2 * 3 * 4“ a space follows the opening star. Bold is tried first, so a double star is
    // not read as two single ones.
    static const QRegularExpression re(
        QStringLiteral(R"(\*\*(.+?)\*\*|(?<![*\p{L}\p{N}])\*(?![\s*])(.+?)(?<![\s*])\*(?![*\p{L}\p{N}]))"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString runs;
    qsizetype from = 0;
    // Writes the unmarked text between the last match and end. It reads from by reference, so from
    // must move past each match only after this call.
    auto plain = [&](qsizetype end) {
        if (end > from)
            runs += textRunV4(text.mid(from, end - from), baseRPr);
    };
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        plain(m.capturedStart());
        // A group that took no part in the match has start -1, which tells bold from italic.
        if (m.capturedStart(1) >= 0)
            runs += textRunV4(m.captured(1), baseRPr + QStringLiteral("<w:b/>"));
        else
            runs += textRunV4(m.captured(2), baseRPr + QStringLiteral("<w:i/>"));
        from = m.capturedEnd();
    }
    plain(text.size());
    return runs;
}

// The style goes in first, as the schema requires of pStyle. extraPPr is added unchecked, so
// callers supply ready XML. A paragraph with neither gets no properties element at all.
QString paragraphXmlV4(const QString &styleId, const QString &runs, const QString &extraPPr)
{
    QString pPr = styleId.isEmpty() ? QString() : QStringLiteral(R"(<w:pStyle w:val="%1"/>)").arg(xmlEscape(styleId));
    pPr += extraPPr;
    QString p = QStringLiteral("<w:p>");
    if (!pPr.isEmpty())
        p += QStringLiteral("<w:pPr>") + pPr + QStringLiteral("</w:pPr>");
    return p + runs + QStringLiteral("</w:p>");
}

QString centredParagraphV4(const QString &runs, int before, int after)
{
    return paragraphXmlV4(QString(), runs,
                          QStringLiteral(R"(<w:spacing w:before="%1" w:after="%2"/><w:jc w:val="center"/>)")
                              .arg(before)
                              .arg(after));
}

// A complex field is a fixed sequence: begin, instruction, separate, shown result, end; Word needs
// all the parts in this order. The instruction is written unescaped, so it must not hold
// characters such as < or &. resultText is what readers see until the field is updated.
QString fieldRunsV4(const QString &instruction, const QString &resultText, const QString &rPrContent)
{
    const QString rPr = rPrContent.isEmpty() ? QString() : QStringLiteral("<w:rPr>") + rPrContent + QStringLiteral("</w:rPr>");
    return QStringLiteral(R"(<w:r>%1<w:fldChar w:fldCharType="begin"/></w:r>)").arg(rPr)
        + QStringLiteral(R"(<w:r>%1<w:instrText xml:space="preserve"> )").arg(rPr) + instruction
        + QStringLiteral(" </w:instrText></w:r>")
        + QStringLiteral(R"(<w:r>%1<w:fldChar w:fldCharType="separate"/></w:r>)").arg(rPr)
        + textRunV4(resultText, rPrContent)
        + QStringLiteral(R"(<w:r>%1<w:fldChar w:fldCharType="end"/></w:r>)").arg(rPr);
}

// The SEQ field lets Word renumber captions by label, and number is what shows until then. The
// counters must therefore follow document order, or the numbers would change on update. An empty
// text leaves just label and number, without the dash.
QString captionParagraphV4(const QString &label, int number, const QString &text)
{
    QString runs = textRunV4(label + QLatin1Char(' '))
        + fieldRunsV4(QStringLiteral("SEQ %1 \\* ARABIC").arg(label), QString::number(number));
    if (!text.isEmpty())
        runs += textRunV4(QStringLiteral(" – ")) + inlineRunsV4(text);
    return paragraphXmlV4(QStringLiteral("ZMOCaption"), runs);
}

// Returns two definitions: firstId for bullets and firstId + 1 for numbered lists, the pair
// renderListV4 counts on. Symbols and formats repeat every three levels. Level 0 is indented by
// 720 twips, level 2 by 1440.
QString abstractNumsV4(int firstId)
{
    static const QString bullets[] = {QStringLiteral("•"), QStringLiteral("–"), QStringLiteral("◦")};
    static const QString formats[] = {QStringLiteral("decimal"), QStringLiteral("lowerLetter"),
                                      QStringLiteral("lowerRoman")};
    auto level = [](int i, const QString &format, const QString &text) {
        // One arg call matters here: text may itself be „%1.“, which Word needs to receive as it
        // is, and a chain of calls would fill it in.
        return QStringLiteral(R"(<w:lvl w:ilvl="%1"><w:start w:val="1"/><w:numFmt w:val="%2"/>)"
                              R"(<w:lvlText w:val="%3"/><w:lvlJc w:val="left"/>)"
                              R"(<w:pPr><w:ind w:left="%4" w:hanging="360"/></w:pPr></w:lvl>)")
            .arg(QString::number(i), format, text, QString::number(720 + 360 * i));
    };
    QString xml = QStringLiteral(R"(<w:abstractNum w:abstractNumId="%1"><w:nsid w:val="5A4DB001"/>)"
                                 R"(<w:multiLevelType w:val="hybridMultilevel"/><w:tmpl w:val="5A4DC001"/>)")
                      .arg(firstId);
    for (int i = 0; i < 9; ++i)
        xml += level(i, QStringLiteral("bullet"), bullets[i % 3]);
    xml += QStringLiteral("</w:abstractNum>");
    xml += QStringLiteral(R"(<w:abstractNum w:abstractNumId="%1"><w:nsid w:val="5A4DB002"/>)"
                          R"(<w:multiLevelType w:val="hybridMultilevel"/><w:tmpl w:val="5A4DC002"/>)")
               .arg(firstId + 1);
    // „%%1.“ keeps its first percent sign, so i = 0 gives „%1.“, Word's own placeholder for the
    // number of level 1.
    for (int i = 0; i < 9; ++i)
        xml += level(i, formats[i % 3], QStringLiteral("%%1.").arg(i + 1));
    return xml + QStringLiteral("</w:abstractNum>");
}

// The first item's marker decides for the whole list: with a digit it is numbered, otherwise
// bulleted. Bulleted lists share one instance, as they have nothing to restart.
void renderListV4(V4State &state, const QList<ListItem> &items, bool forceBullets)
{
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    int numId = state.bulletNumId;
    if (!forceBullets && !items.isEmpty() && items.first().marker.contains(digit)) {
        // Every numbered list takes an instance of its own with a start override. They all share
        // one definition, and without the override a second list would carry on from the first. If
        // the bullets have 9001, the first two lists get 9002 and 9003, both pointing at
        // definition 9002.
        numId = state.nextNumId++;
        state.listNums.append(QStringLiteral(R"(<w:num w:numId="%1"><w:abstractNumId w:val="%2"/>)"
                                             R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num>)")
                                  .arg(numId)
                                  .arg(state.bulletNumId + 1));
    }
    const QString style = state.styleIds.value(QStringLiteral("list paragraph"), QStringLiteral("ListParagraph"));
    for (const ListItem &item : items) {
        // Deeper levels are drawn as the third one, and negative levels as the first. Each item
        // counts as a paragraph in the result.
        state.body.append(paragraphXmlV4(
            style, inlineRunsV4(item.text),
            QStringLiteral(R"(<w:numPr><w:ilvl w:val="%1"/><w:numId w:val="%2"/></w:numPr>)"
                           R"(<w:spacing w:before="40" w:after="80"/>)")
                .arg(std::clamp(item.level, 0, 2))
                .arg(numId)));
        ++state.result->paragraphs;
    }
}

// Returns either ok with the package bytes or an error text with docx empty; ok is set only on the
// last step. Counts and gathered errors stay in the result when it fails.
AssembleResult assembleDocx(const AssembleInput &input)
{
    using namespace v4frameImpl;
    AssembleResult result;
    const TemplatePackage pkg(input.templateDocx);
    const QString document = pkg.isDocx() ? pkg.text(QStringLiteral("word/document.xml")) : QString();
    const qsizetype bodyAt = document.indexOf(QLatin1String("<w:body>"));
    // The body tag marks where new content begins, so a document without it is refused like a file
    // that is no docx.
    if (bodyAt < 0) {
        result.error = TemplatePackage::notDocxMessage();
        return result;
    }
    const QString styles = pkg.text(QStringLiteral("word/styles.xml"));
    const QString sectPr = templateSectPr(document);
    const QString oldNumbering = pkg.text(QStringLiteral("word/numbering.xml"));
    const bool addNumbering = oldNumbering.isEmpty();

    int measures = 0;
    V4State state;
    // The state points at this function's locals and at the caller's input, so neither it nor a
    // nested copy may outlive the call.
    state.input = &input;
    state.result = &result;
    state.measureCounter = &measures;
    state.styleIds = styleIdsOf(styles);
    // Page size less both margins, in twips. With the values given here as last arguments this is
    // 11906 - 1134 - 1134 = 9638 wide and 16838 - 1134 - 1134 = 14570 high.
    state.textWidth = sectPrValue(sectPr, QStringLiteral("pgSz"), QStringLiteral("w"), 11906)
        - sectPrValue(sectPr, QStringLiteral("pgMar"), QStringLiteral("left"), 1134)
        - sectPrValue(sectPr, QStringLiteral("pgMar"), QStringLiteral("right"), 1134);
    state.textHeight = sectPrValue(sectPr, QStringLiteral("pgSz"), QStringLiteral("h"), 16838)
        - sectPrValue(sectPr, QStringLiteral("pgMar"), QStringLiteral("top"), 1134)
        - sectPrValue(sectPr, QStringLiteral("pgMar"), QStringLiteral("bottom"), 1134);
    // Our definitions and instances stay clear of the template's own ids.
    const int largest = largestNumberingId(oldNumbering);
    // A largest id of 12 gives 9001, one of 9005 gives 9006. Numbered lists start one above the
    // bullets.
    state.bulletNumId = largest >= kFirstNumId ? largest + 1 : kFirstNumId;
    state.nextNumId = state.bulletNumId + 1;

    writeCover(state, input.cover);
    for (const AssembleChapter &chapter : input.chapters) {
        const Chapter parsed = parseChapter(chapter.markup, chapter.number < 2 ? 1 : chapter.number);
        // A chapter with syntax errors is still rendered, so that missing pictures and includes
        // are reported in the same run.
        if (parsed.errors() > 0)
            result.errors.append(QStringLiteral("%1: грешки в синтаксиса (%2)")
                                     .arg(chapter.id, errorSummary(parsed.issues, 3)));
        renderBlocksV4(state, parsed.blocks, false);
        ++result.chapters;
    }
    // No package is built from a faulty text, even if only one picture is absent.
    if (!result.errors.isEmpty()) {
        result.error = failureText(result.errors);
        return result;
    }

    // The part before the body keeps the root element and its namespace declarations, which the
    // new runs rely on. The final section is carried over with its page setup and its header and
    // footer references; these stay valid because the template's relationships are kept and only
    // added to.
    const QString newDocument = document.left(bodyAt) + QStringLiteral("<w:body>") + state.body.join(QString())
        + sectPr + QStringLiteral("</w:body></w:document>");
    if (addNumbering)
        state.relationships.append(
            QStringLiteral(R"(<Relationship Id="rIdZmoNum" )"
                           R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" )"
                           R"(Target="numbering.xml"/>)"));
    // Replacements for parts by name. They are written only where the template has such a part;
    // numbering alone is added when it is absent.
    QHash<QString, QString> changed;
    changed.insert(QStringLiteral("word/document.xml"), newDocument);
    changed.insert(QStringLiteral("word/styles.xml"), stylesXml(styles));
    changed.insert(QStringLiteral("word/numbering.xml"), numberingXml(state, oldNumbering));
    changed.insert(QStringLiteral("word/settings.xml"), settingsXml(pkg.text(QStringLiteral("word/settings.xml"))));
    // Taken here, after all rendering, because only now is the list of relationships complete.
    changed.insert(QStringLiteral("word/_rels/document.xml.rels"),
                   pkg.text(QStringLiteral("word/_rels/document.xml.rels"))
                       .replace(QLatin1String("</Relationships>"),
                                state.relationships.join(QString()) + QStringLiteral("</Relationships>")));
    const QString typesName = QStringLiteral("[Content_Types].xml");
    static const QRegularExpression headerFooter(QStringLiteral(R"(^word/(header|footer)\d*\.xml$)"));

    ZipWriter zip;
    // Content types go in first, as is customary for these packages, and are skipped in the loop
    // so that the name does not appear twice.
    zip.add(typesName, contentTypesXml(state, pkg.text(typesName), addNumbering).toUtf8());
    bool readable = true;
    for (const ZipEntry &entry : pkg.entries()) {
        if (entry.name.endsWith(QLatin1Char('/')) || entry.name == typesName)
            continue;
        if (changed.contains(entry.name)) {
            zip.add(entry.name, changed.value(entry.name).toUtf8());
        } else if (headerFooter.match(entry.name).hasMatch()) {
            zip.add(entry.name, filledPlaceholders(pkg.text(entry.name), input.cover).toUtf8());
        } else {
            QByteArray bytes;
            // After the first failure nothing more is read. Empty data may still be added, but the
            // whole package is then discarded below.
            readable = readable && pkg.bytes(entry, &bytes);
            zip.add(entry.name, bytes);
        }
    }
    if (!pkg.has(QStringLiteral("word/numbering.xml")))
        zip.add(QStringLiteral("word/numbering.xml"), changed.value(QStringLiteral("word/numbering.xml")).toUtf8());
    // Names were made by renderPictureV4 and must equal the relationship targets, which are
    // relative to the word folder.
    for (const MediaFile &m : std::as_const(state.media))
        zip.add(QStringLiteral("word/media/") + m.name, m.data);
    if (!readable || !zip.finish(&result.docx)) {
        // A damaged template part or a package beyond the ZIP limits.
        result.docx.clear();
        result.error = TemplatePackage::notDocxMessage();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tp
