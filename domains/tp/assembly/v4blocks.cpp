/*
 * Turns parsed blocks into WordprocessingML strings appended to the body of a V4State.
 * renderBlocksV4 walks the blocks in order and hands pictures, includes, boxes and tables to their
 * own renderers; boxes, measure rows and included files come back into it for their contents.
 * Boxes and cells are drawn in a nested state with its own width, whose counters, media and
 * relationships are merged back before the finished table joins the outer body. Problems go to the
 * result's error list and the walk carries on, so one run can report several of them.
 */
#include "domains/tp/assembly/v4state.h"
#include "domains/tp/assembly/templatepackage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace tp {

namespace v4blocksImpl {

// At depth 0, 1 and 2 an include is opened, at 3 it is refused. nestedV4 also adds one, so a box
// around an include uses up a level.
constexpr int kMaxIncludeDepth = 3;

// The first letter upper-cased; signs and digits before it stay.
QString capitalised(QString text)
{
    // „2.1 обхват“ becomes „2.1 Обхват“; a text without letters comes back unchanged.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLetter()) {
            text[i] = text.at(i).toUpper();
            break;
        }
    }
    return text;
}

bool isStoredFormat(const QString &ext)
{
    // These go into the package as they are; other formats pass through pictureAsPng first.
    // contentTypeV4 needs an entry for each of them, or the part is declared as a plain octet
    // stream. jpeg is absent because renderPictureV4 has already turned it into jpg.
    static const QStringList formats {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("gif"),
                                      QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                      QStringLiteral("emf"), QStringLiteral("wmf")};
    return formats.contains(ext);
}

// The pixel size read from the bytes; invalid when it cannot be read.
QSize pixelSize(const QByteArray &bytes)
{
    // setData has to come before open, since QBuffer ignores new data while it is open.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.size();
}

// The size is in EMU and is written twice, for the inline frame and for the shape, and the two
// must agree. The prefixes w, wp and r are not declared here: they come from the document root
// that assembleDocx keeps from the template. The caption is escaped here; mediaName and relId are
// generated names and go in as they are.
QString drawingRunV4(qint64 cx, qint64 cy, int id, const QString &caption, const QString &mediaName,
                     const QString &relId)
{
    const QString a = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
    const QString pic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
    // All values go into a single arg call, which fills them in one pass. In a chain of calls a
    // caption holding „%1“ would be filled with the next value.
    return QStringLiteral(
               R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">)"
               R"(<wp:extent cx="%1" cy="%2"/><wp:docPr id="%3" name="Снимка %3" descr="%4"/>)"
               R"(<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="%7" noChangeAspect="1"/></wp:cNvGraphicFramePr>)"
               R"(<a:graphic xmlns:a="%7"><a:graphicData uri="%8"><pic:pic xmlns:pic="%8">)"
               R"(<pic:nvPicPr><pic:cNvPr id="%3" name="%5"/><pic:cNvPicPr/></pic:nvPicPr>)"
               R"(<pic:blipFill><a:blip r:embed="%6"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
               R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%1" cy="%2"/></a:xfrm>)"
               R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>)"
               R"(</wp:inline></w:drawing></w:r>)")
        .arg(QString::number(cx), QString::number(cy), QString::number(id), xmlEscape(caption), mediaName, relId, a,
             pic);
}

// Adds three things that must agree: the media bytes, a relationship to them and a drawing that
// names the relationship. The checks that refuse a picture all come before the first counter
// moves, so a refused one leaves no gap in the numbering and no stray part.
void renderPictureV4(V4State &state, const Block &block)
{
    const QString resolved = state.input->resolveFile ? state.input->resolveFile(block.path) : QString();
    if (resolved.isEmpty()) {
        state.result->errors.append(QStringLiteral("снимката „%1“ я няма").arg(block.path));
        return;
    }
    QFile file(resolved);
    if (!file.open(QIODevice::ReadOnly)) {
        state.result->errors.append(QStringLiteral("снимката „%1“ не може да се прочете").arg(block.path));
        return;
    }
    QByteArray bytes = file.read(kMaxResolvedBytes);
    QString ext = QFileInfo(resolved).suffix().toLower();
    // One spelling, so that one content type entry covers both.
    if (ext == QLatin1String("jpeg"))
        ext = QStringLiteral("jpg");
    if (!isStoredFormat(ext)) {
        if (!pictureAsPng(&bytes)) {
            state.result->errors.append(QStringLiteral("снимката „%1“ не може да се прочете").arg(block.path));
            return;
        }
        ext = QStringLiteral("png");
    }

    // The count lives in the shared result, not in the state, so pictures inside nested boxes draw
    // from the same sequence and names stay unique. A seventh picture in PNG becomes zmo007.png
    // with the id rIdZmo7.
    const int n = ++state.result->images;
    const QString mediaName = QStringLiteral("zmo%1.%2").arg(n, 3, 10, QLatin1Char('0')).arg(ext);
    const QString relId = QStringLiteral("rIdZmo%1").arg(n);
    state.media.append({mediaName, bytes});
    state.mediaExtensions.insert(ext);
    state.relationships.append(
        QStringLiteral(R"(<Relationship Id="%1" )"
                       R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" )"
                       R"(Target="media/%2"/>)")
            .arg(relId, mediaName));

    // When the size cannot be read, 1200 × 800 pixels are assumed. The test for zero also keeps
    // the divisions below defined.
    const QSize px = pixelSize(bytes);
    const bool known = px.isValid() && px.width() > 0 && px.height() > 0;
    // Everything is brought to EMU: 9525 for a pixel at 96 dpi, 635 for a twip. A text width of
    // 9638 twips gives 6120130.
    const double w = (known ? px.width() : 1200) * 9525.0;
    const double h = (known ? px.height() : 800) * 9525.0;
    const double room = state.textWidth * 635.0;
    const double roomHigh = state.textHeight * 0.55 * 635.0;
    // The scale as a fraction, so that a side scaled to its room is that
    // room exactly and not one EMU short of it.
    double num = 1;
    double den = 1;
    // A width from the markup is in centimetres, 360000 EMU each, and is cut at the text width.
    // This branch may enlarge the picture, the other one only shrinks it.
    if (block.width > 0) {
        num = std::min(room, block.width * 360000.0);
        den = w;
    } else {
        // The smallest of 1, the height ratio and the width ratio wins. For 1200 × 800 pixels on
        // 9638 × 14570 twips the ratios are about 0.668 and 0.535, so the width decides and the
        // picture becomes 6120130 × 4080086 EMU.
        if (roomHigh / h < num / den)
            num = roomHigh, den = h;
        if (room / w < num / den)
            num = room, den = w;
    }
    const auto cx = qint64(w * num / den);
    const auto cy = qint64(h * num / den);
    const int d = ++state.nextDrawingId;
    // keepNext holds the picture on the same page as the caption that follows.
    state.body.append(paragraphXmlV4(QString(), drawingRunV4(cx, cy, d, block.text, mediaName, relId),
                                     QStringLiteral(R"(<w:keepNext/><w:jc w:val="center"/>)"
                                                    R"(<w:spacing w:before="120" w:after="60"/>)")));
    ++state.figureNo;
    state.body.append(captionParagraphV4(QStringLiteral("Фигура"), state.figureNo, block.text));
}

void renderIncludeV4(V4State &state, const Block &block, bool inBox)
{
    // Tested before the label, so such a path is an error under any label.
    if (block.path.contains(u'⟦')) {
        state.result->errors.append(
            QStringLiteral("заместител от стария график {{tablica: %1}} — сменете го с генерираната таблица")
                .arg(block.path));
        return;
    }
    if (block.label == QLatin1String("tablica")) {
        renderTablicaV4(state, block);
        return;
    }
    // Labels other than the two known ones print nothing and raise no error.
    if (block.label != QLatin1String("vkluchi"))
        return;
    // One message serves all the refusals below: an unresolved path, the depth limit, a file
    // already open and a file that cannot be opened.
    const QString missing = QStringLiteral("„%1“ го няма (генерира се от графика)").arg(block.path);
    const QString resolved = state.input->resolveFile ? state.input->resolveFile(block.path) : QString();
    // Links and dots are resolved, so a file reached by two spellings is still recognised in
    // openIncludes.
    const QString canonical = resolved.isEmpty() ? QString() : QFileInfo(resolved).canonicalFilePath();
    QFile file(resolved);
    // A file already being rendered would only repeat itself: refused at once.
    if (resolved.isEmpty() || state.includeDepth >= kMaxIncludeDepth || state.openIncludes.contains(canonical)
        || !file.open(QIODevice::ReadOnly)) {
        state.result->errors.append(missing);
        return;
    }
    const Chapter included = parseChapter(QString::fromUtf8(file.read(kMaxIncludeBytes)), 1);
    ++state.includeDepth;
    // openIncludes holds just the chain now being rendered. Because the entry is removed
    // afterwards, a file may be included twice side by side but not inside itself.
    state.openIncludes.append(canonical);
    renderBlocksV4(state, included.blocks, inBox);
    state.openIncludes.removeLast();
    --state.includeDepth;
}

// An empty label marks a row whose blocks span both columns.
struct MeasureRow
{
    QString label;
    QList<Block> blocks;
};

// Each labelled paragraph opens a row, and the blocks after it join that row until the next label.
// Blocks ahead of the first label get a row without one.
void renderMeasureTableV4(V4State &state, const Block &box)
{
    QList<MeasureRow> rows;
    for (const Block &child : box.children) {
        if (child.kind == Block::Comment || child.kind == Block::Bad)
            continue;
        if (child.kind == Block::Paragraph && !child.label.isEmpty()) {
            MeasureRow row {child.label, {}};
            // Text on the label's own line becomes the first block of the right cell. Its label is
            // cleared, or renderBlocksV4 would print it there again in bold.
            if (!child.text.trimmed().isEmpty()) {
                Block own = child;
                own.label.clear();
                own.markers.clear(); // counted once, with the labelled line
                row.blocks.append(own);
            }
            rows.append(row);
            state.result->markersLeft += child.markers.size();
            continue;
        }
        if (rows.isEmpty())
            rows.append(MeasureRow {});
        rows.last().blocks.append(child);
    }
    // The counter sits behind a pointer that nested states share, so mergeV4 need not carry it
    // back and a measure inside a box continues the same sequence.
    const int m = ++*state.measureCounter;
    const QString title = QStringLiteral("МЯРКА %1: %2").arg(m).arg(box.text.trimmed());
    const int t = state.textWidth;
    // The label column gets 28 % rounded down and the other column the rest, so both add up to the
    // table: 9638 gives 2698 and 6940.
    const int p = t * 28 / 100;
    const int q = t - p;
    // This fragment closes the element itself, which is why the border tags in the pattern below
    // are left open.
    const QString border = QStringLiteral(R"(w:val="single" w:sz="4" w:color="4E9A6A"/>)");
    QString xml = QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="%1" w:type="dxa"/><w:tblLayout w:type="fixed"/>)"
                                 R"(<w:tblBorders><w:top %4<w:left %4<w:bottom %4<w:right %4<w:insideH %4<w:insideV %4)"
                                 R"(</w:tblBorders><w:tblCellMar><w:left w:w="80" w:type="dxa"/><w:right w:w="80" w:type="dxa"/>)"
                                 R"(</w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol w:w="%2"/><w:gridCol w:w="%3"/></w:tblGrid>)")
                      .arg(QString::number(t), QString::number(p), QString::number(q), border);
    xml += QStringLiteral(R"(<w:tr><w:trPr><w:cantSplit/></w:trPr><w:tc><w:tcPr><w:tcW w:w="%1" w:type="dxa"/>)"
                          R"(<w:gridSpan w:val="2"/><w:shd w:val="clear" w:color="auto" w:fill="DDEFE3"/></w:tcPr>%2</w:tc></w:tr>)")
               .arg(QString::number(t),
                    paragraphXmlV4(QString(), inlineRunsV4(title, QStringLiteral("<w:b/>")),
                                   QStringLiteral("<w:keepNext/>") + cellSpacingV4()));
    for (const MeasureRow &row : std::as_const(rows)) {
        QString label = row.label.trimmed();
        if (label.endsWith(u':'))
            label.chop(1);
        if (!label.isEmpty()) {
            const QString left = paragraphXmlV4(QString(), inlineRunsV4(label, QStringLiteral("<w:b/>")), cellSpacingV4());
            // 160 is the two cell margins of 80 twips, so the contents are laid out for the room
            // inside them.
            const QString right = renderCellBlocksV4(state, row.blocks, q - 160);
            xml += QStringLiteral(R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="%1" w:type="dxa"/>)"
                                  R"(<w:shd w:val="clear" w:color="auto" w:fill="EEF6F0"/></w:tcPr>%2</w:tc>)"
                                  R"(<w:tc><w:tcPr><w:tcW w:w="%3" w:type="dxa"/></w:tcPr>%4</w:tc></w:tr>)")
                       .arg(QString::number(p), left, QString::number(q), right);
        } else {
            xml += QStringLiteral(R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="%1" w:type="dxa"/><w:gridSpan w:val="2"/>)"
                                  R"(</w:tcPr>%2</w:tc></w:tr>)")
                       .arg(QString::number(t), renderCellBlocksV4(state, row.blocks, t - 160));
        }
    }
    state.body.append(xml + QStringLiteral("</w:tbl>"));
    // Word joins tables that follow each other directly; the paragraph keeps them apart.
    state.body.append(spacerParagraphV4());
    ++state.result->tables;
}

// A table cell has to end with a paragraph for Word to accept it. Only the start of the last entry
// is examined, so each body entry must be a whole element and not a fragment.
bool endsWithParagraph(const QStringList &body)
{
    return !body.isEmpty() && body.last().startsWith(QLatin1String("<w:p"));
}

} // namespace v4blocksImpl

// Block kinds without a case print nothing, yet their markers are still counted. inBox tightens
// paragraph spacing, suppresses page breaks and is handed on to includes.
void renderBlocksV4(V4State &state, const QList<Block> &blocks, bool inBox)
{
    using namespace v4blocksImpl;
    for (const Block &block : blocks) {
        state.result->markersLeft += int(block.markers.size());
        switch (block.kind) {
        case Block::Heading: {
            // The key is lower-case because styleIdsOf stores names that way. The lookup is needed
            // since a template's style id may differ from the style's name.
            const QString style = state.styleIds.value(QStringLiteral("heading %1").arg(block.level),
                                                       QStringLiteral("Heading%1").arg(block.level));
            const bool pageBreak = block.level == 1 && !inBox && state.includeDepth == 0;
            state.body.append(paragraphXmlV4(style, inlineRunsV4(capitalised(block.text)),
                                             pageBreak ? QStringLiteral("<w:pageBreakBefore/>") : QString()));
            ++state.result->headings;
            break;
        }
        case Block::Paragraph: {
            QString runs;
            if (!block.label.isEmpty())
                runs = inlineRunsV4(block.label, QStringLiteral("<w:b/>")) + textRunV4(QStringLiteral(" "));
            runs += inlineRunsV4(block.text);
            state.body.append(paragraphXmlV4(
                QString(), runs, inBox ? QStringLiteral(R"(<w:spacing w:before="40" w:after="80"/>)") : QString()));
            ++state.result->paragraphs;
            break;
        }
        case Block::List:
            renderListV4(state, block.items, false);
            break;
        case Block::Image:
            renderPictureV4(state, block);
            break;
        case Block::Box:
            renderBoxV4(state, block);
            break;
        case Block::Positions: {
            state.body.append(paragraphXmlV4(QString(),
                                             inlineRunsV4(QStringLiteral("Отнася се за позиции:"), QStringLiteral("<w:b/>")),
                                             QStringLiteral(R"(<w:keepNext/><w:spacing w:after="60"/>)")));
            QList<ListItem> items;
            // Positions borrow the list renderer; the forced bullets keep them from using up a
            // numbering instance.
            for (const QString &line : block.positions)
                items.append(ListItem {0, QStringLiteral("•"), line, block.line});
            renderListV4(state, items, true);
            break;
        }
        case Block::Table:
            renderGridTableV4(state, block.rows, block.hasHeader, {}, {});
            break;
        case Block::Include:
            renderIncludeV4(state, block, inBox);
            break;
        case Block::Rule:
            state.body.append(QStringLiteral(R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" )"
                                             R"(w:color="8DA0B8"/></w:pBdr></w:pPr></w:p>)"));
            break;
        default:
            break;
        }
    }
}

// A box labelled мярка becomes a measure table only with two or more labelled paragraphs. With
// fewer it is drawn as a single shaded cell like other boxes, in its own colours.
void renderBoxV4(V4State &state, const Block &block)
{
    using namespace v4blocksImpl;
    const bool measure = block.label == u"мярка";
    if (measure) {
        const auto labelled = std::count_if(block.children.cbegin(), block.children.cend(), [](const Block &b) {
            return b.kind == Block::Paragraph && !b.label.isEmpty();
        });
        if (labelled >= 2) {
            renderMeasureTableV4(state, block);
            return;
        }
    }
    const QString border = measure ? QStringLiteral("4E9A6A") : QStringLiteral("6F8CAD");
    const QString fill = measure ? QStringLiteral("EEF6F0") : QStringLiteral("F4F6FA");
    // The cell margins below take 160 + 120 = 280 twips, so contents 300 narrower than the text
    // fit inside.
    V4State nested = nestedV4(state, state.textWidth - 300);
    if (!block.text.isEmpty())
        nested.body.append(paragraphXmlV4(QString(), inlineRunsV4(block.text, QStringLiteral("<w:b/>")),
                                          QStringLiteral(R"(<w:keepNext/><w:spacing w:before="60" w:after="60"/>)")));
    renderBlocksV4(nested, block.children, true);
    // Has to run before the outer state draws another number, since it overwrites the outer
    // counters. The nested body is not merged; it goes into the cell below.
    mergeV4(state, nested);
    if (!endsWithParagraph(nested.body))
        nested.body.append(QStringLiteral("<w:p/>"));
    state.body.append(
        QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="%1" w:type="dxa"/><w:tblBorders><w:left w:val="single" )"
                       R"(w:sz="18" w:color="%2"/></w:tblBorders><w:tblCellMar><w:left w:w="160" w:type="dxa"/>)"
                       R"(<w:right w:w="120" w:type="dxa"/></w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol w:w="%1"/>)"
                       R"(</w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="%1" w:type="dxa"/><w:shd w:val="clear" )"
                       R"(w:color="auto" w:fill="%3"/></w:tcPr>%4</w:tc></w:tr></w:tbl>)")
            .arg(QString::number(state.textWidth), border, fill, nested.body.join(QString())));
    state.body.append(spacerParagraphV4());
}

// Returns the contents so that the caller can build the cell around them. width is in twips with
// the margins already taken off. An empty list gives a lone empty paragraph, because a cell may
// not be empty.
QString renderCellBlocksV4(V4State &state, const QList<Block> &blocks, int width)
{
    V4State nested = nestedV4(state, width);
    renderBlocksV4(nested, blocks, true);
    mergeV4(state, nested);
    if (!v4blocksImpl::endsWithParagraph(nested.body))
        nested.body.append(QStringLiteral("<w:p/>"));
    return nested.body.join(QString());
}

} // namespace tp
