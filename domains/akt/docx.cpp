/*
 * Turns acts, given as lists of layout blocks, into the bytes of one Word document. orderDocx
 * loads the acts of an order, renders them to blocks and passes them to writeDocx together with a
 * picture source that draws pages of the attached PDFs. There actBody maps each block to
 * WordprocessingML through the paragraph, table, picture and signature helpers, while a shared
 * Media gathers the encoded pictures. The relationships and the media entries of the package are
 * made from that list, so the bodies of all acts have to be built before them. An empty byte array
 * means failure.
 */
#include "domains/akt/docx.h"

#include "domains/akt/documents.h"
#include "domains/akt/drawings.h"
#include "domains/akt/log.h"
#include "formats/ainotice.h"
#include "formats/zipwriter.h"

#include <QBuffer>
#include <QStringList>

#include <algorithm>

namespace akt {

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
const QString kPageBreak = QStringLiteral("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
// Width between the margins in twentieths of a point: the page of 11906 less two margins of 1134,
// as writeDocx sets them in sectPr. A change of page or margins has to be followed here and in the
// tab stops of signatures.
constexpr int kTextWidth = 9638;

// Look of one paragraph and its runs. The styles are filled by position, so the order of the
// fields matters. The size is in half points (24 is 12 pt), the space before and after in
// twentieths of a point (60 is 3 pt). keepNext holds the paragraph on the same page as the one
// after it, which headings need.
struct Style
{
    QString align;
    bool bold = false;
    bool italic = false;
    int size = 24;
    int before = 0;
    int after = 60;
    bool keepNext = false;
};

const Style kBody{QStringLiteral("both"), false, false, 24, 0, 60, false};
const Style kNote{QStringLiteral("center"), false, true, 18, 0, 60, false};

// The pictures of one document, shared by all its acts.
struct Media
{
    QList<QByteArray> pictures;
    // Source of the drawing ids, which must differ within the document; it therefore runs on from
    // act to act.
    int counter = 1;
};

// Text made safe for XML: the four entities, and a space for every character
// XML 1.0 cannot hold (controls but tab and line feed, U+FFFE, U+FFFF and
// surrogates without their partner).
QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A proper pair is copied whole and the index moved past its second half, or that half
        // would reach the switch alone and be turned into a space.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(++i);
            continue;
        }
        switch (c) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            if ((c < 32 && c != 9 && c != 10) || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
                out += u' ';
            else
                out += text.at(i);
        }
    }
    return out;
}

// Line breaks inside a w:t do not show in Word, so the text is split at them: each part becomes a
// run of its own, and every run but the first opens with a w:br. "a\nb" gives two runs with one
// break, and an empty text still gives one empty run.
QString runs(const QString &text, const Style &style)
{
    QString props;
    if (style.bold)
        props += QLatin1String("<w:b/>");
    if (style.italic)
        props += QLatin1String("<w:i/>");
    props += QStringLiteral("<w:sz w:val=\"%1\"/><w:szCs w:val=\"%1\"/>").arg(style.size);
    QString out;
    const QStringList parts = text.split(u'\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        out += QLatin1String("<w:r><w:rPr>") + props + QLatin1String("</w:rPr>");
        if (i > 0)
            out += QLatin1String("<w:br/>");
        // Without xml:space the leading and trailing blanks would be dropped, among them the blank
        // name that signatures leaves between brackets.
        out += QLatin1String("<w:t xml:space=\"preserve\">") + escape(parts.at(i)) + QLatin1String("</w:t></w:r>");
    }
    return out;
}

QString paragraph(const QStringList &texts, const Style &style)
{
    // The schema fixes the order of the properties: keepNext, then spacing, then jc.
    QString out = QLatin1String("<w:p><w:pPr>");
    if (style.keepNext)
        out += QLatin1String("<w:keepNext/>");
    out += QStringLiteral("<w:spacing w:before=\"%1\" w:after=\"%2\"/><w:jc w:val=\"%3\"/></w:pPr>")
               .arg(style.before)
               .arg(style.after)
               .arg(style.align);
    for (const QString &t : texts)
        out += runs(t, style);
    return out + QLatin1String("</w:p>");
}

QString paragraph(const QString &text, const Style &style)
{
    return paragraph(QStringList{text}, style);
}

QStringList runTexts(const Block &block)
{
    QStringList texts;
    for (const Run &r : block.runs)
        texts << r.text;
    return texts;
}

// Relative width of a column, judged by how its heading begins: narrow for numbers, wide for
// descriptions, 1 for the rest. An empty heading gets 1 too, so a table without a header row has
// equal columns.
double weight(const QString &header)
{
    if (header.startsWith(u"№"))
        return 0.55;
    if (header.startsWith(QStringLiteral("Наименование")) || header.startsWith(QStringLiteral("Конструкции"))
        || header.startsWith(QStringLiteral("Водещи")))
        return 2.4;
    return 1.0;
}

// The longest row sets the number of columns, and shorter rows are filled up with empty cells, so
// that each row matches the grid. Without columns the result is empty, as a table without cells is
// not valid. rowHeight is in twentieths of a point, applies to the rows below the header, and 0
// leaves the height to the content.
QString table(const QList<QStringList> &rows, bool header, int rowHeight)
{
    qsizetype columns = 0;
    for (const QStringList &row : rows)
        columns = std::max(columns, row.size());
    if (columns == 0)
        return QString();
    QList<double> weights;
    double sum = 0;
    for (qsizetype j = 0; j < columns; ++j) {
        const QString text = header && j < rows.first().size() ? rows.first().at(j) : QString();
        weights << weight(text);
        sum += weights.last();
    }
    QList<int> widths;
    // Rounding down keeps the sum within the text width. Weights 0.55, 2.4, 1 and 1 add up to 4.95
    // and give 1070, 4672, 1947 and 1947, together 9636 of 9638.
    for (double w : std::as_const(weights))
        widths << int(w * kTextWidth / sum);

    // Tail of a border element; the loop below puts the opening tag with the side's name before
    // it.
    const QString border = QStringLiteral("w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>");
    QString out = QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"%1\" w:type=\"dxa\"/><w:tblBorders>").arg(kTextWidth);
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        out += QStringLiteral("<w:%1 ").arg(QLatin1String(side)) + border;
    out += QLatin1String("</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:left w:w=\"70\" "
                         "w:type=\"dxa\"/><w:right w:w=\"70\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>");
    for (int w : std::as_const(widths))
        out += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(w);
    out += QLatin1String("</w:tblGrid>");

    const Style cell{QStringLiteral("left"), false, false, 20, 0, 0, false};
    Style headCell = cell;
    headCell.bold = true;
    headCell.align = QStringLiteral("center");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool isHeader = header && i == 0;
        out += QLatin1String("<w:tr>");
        // Marks the row to be repeated at the top of each page the table runs on to.
        if (isHeader)
            out += QLatin1String("<w:trPr><w:tblHeader/></w:trPr>");
        else if (rowHeight >= 1)
            out += QStringLiteral("<w:trPr><w:trHeight w:val=\"%1\"/></w:trPr>").arg(rowHeight);
        const QStringList &row = rows.at(i);
        // Runs over the columns, not over the cells of the row. A cell must hold at least one
        // paragraph, so a missing one gets an empty paragraph.
        for (qsizetype j = 0; j < columns; ++j)
            out += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/></w:tcPr>").arg(widths.at(j))
                   + paragraph(j < row.size() ? row.at(j) : QString(), isHeader ? headCell : cell)
                   + QLatin1String("</w:tc>");
        out += QLatin1String("</w:tr>");
    }
    return out + QLatin1String("</w:tbl>");
}

// Encodes the image as PNG, adds it to media and returns a centred paragraph that shows it. It is
// drawn 16.5 cm wide, within the 17 cm between the margins, and made smaller in proportion when
// that would be higher than maxHeightCm.
QString picture(const QImage &image, double maxHeightCm, Media *media)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        qCWarning(lcAkt) << "a picture of the acts could not be encoded";
    media->pictures.append(png);
    // Counted from 1 after the append. writeDocx uses the same numbers for the relationship
    // "rIdImg1" and the entry "image1.png", so pictures must not be reordered or removed later.
    const int number = int(media->pictures.size());
    const int id = media->counter++;

    double width = 16.5;
    double height = image.height() * 16.5 / std::max(1, image.width());
    // An image of 800 by 1600 would be 33 cm high; with a limit of 21 it becomes 21 high and 10.5
    // wide. The lower bound of 1 in both divisions keeps an empty image from dividing by zero.
    if (height > maxHeightCm) {
        height = maxHeightCm;
        width = image.width() * maxHeightCm / std::max(1, image.height());
    }
    // DrawingML measures in EMU, 360000 to the centimetre: 10.5 cm are 3780000. The 64-bit type
    // leaves room for such numbers.
    const qint64 cx = qint64(width * 360000);
    const qint64 cy = qint64(height * 360000);
    return QStringLiteral("<w:p><w:pPr><w:spacing w:before=\"60\" w:after=\"60\"/><w:jc w:val=\"center\"/></w:pPr>"
                          "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
                          "<wp:extent cx=\"%1\" cy=\"%2\"/><wp:docPr id=\"%3\" name=\"Чертеж %3\"/>"
                          "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
                          "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                          "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"%3\" name=\"image%4.png\"/><pic:cNvPicPr/>"
                          "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg%4\"/><a:stretch><a:fillRect/>"
                          "</a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                          "<a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
                          "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>")
        .arg(cx)
        .arg(cy)
        .arg(id)
        .arg(number);
}

// Sets the signers two to a row, each row made of two paragraphs: the marks with dotted lines, and
// under them the names in brackets. With three signers the last row has only its left half. A
// block without a label gets no heading line.
QString signatures(const Block &block)
{
    QString out;
    if (!block.label.isEmpty())
        out += paragraph(block.label + u':', Style{QStringLiteral("left"), false, false, 24, 200, 60, true});
    const Style line{QStringLiteral("left"), false, false, 24, 0, 0, false};
    const Style name{QStringLiteral("left"), false, false, 20, 0, 0, false};
    const QString dots(38, u'.');
    const auto nameText = [](const Signer &s) {
        // A signer without a name gets blanks between the brackets, which leaves room to write it
        // by hand.
        return QStringLiteral("(%1)").arg(s.name.isEmpty() ? QString(20, u' ') : s.name);
    };
    for (qsizetype i = 0; i < block.signers.size(); i += 2) {
        const Signer &first = block.signers.at(i);
        const Signer *second = i + 1 < block.signers.size() ? &block.signers.at(i + 1) : nullptr;
        // 4819 is half the text width, where the second signer's half begins. keepNext ties the
        // dotted lines to the names below, so a page break cannot part them.
        out += QStringLiteral("<w:p><w:pPr><w:keepNext/><w:tabs><w:tab w:val=\"left\" w:pos=\"%1\"/></w:tabs>"
                              "<w:spacing w:before=\"300\" w:after=\"0\"/></w:pPr>")
                   .arg(4819);
        out += runs(first.mark + QStringLiteral(". ") + dots, line);
        if (second)
            out += QLatin1String("<w:r><w:tab/></w:r>") + runs(second->mark + QStringLiteral(". ") + dots, line);
        out += QLatin1String("</w:p>");
        // Centred stops for the names: 2109 from the left edge, and the same distance into the
        // right half, 4819 + 2109 = 6928. Each name needs a tab before it to reach its stop.
        out += QStringLiteral("<w:p><w:pPr><w:tabs><w:tab w:val=\"center\" w:pos=\"%1\"/><w:tab w:val=\"center\" "
                              "w:pos=\"%2\"/></w:tabs><w:spacing w:before=\"0\" w:after=\"60\"/></w:pPr>")
                   .arg(2109)
                   .arg(6928);
        out += QLatin1String("<w:r><w:tab/></w:r>") + runs(nameText(first), name);
        if (second)
            out += QLatin1String("<w:r><w:tab/></w:r>") + runs(nameText(*second), name);
        out += QLatin1String("</w:p>");
    }
    return out;
}

// Writes the blocks of one act in their given order. New pictures go into media, so the XML
// returned here is valid only in a package that carries them.
QString actBody(const QList<Block> &blocks, const PictureSource &source, Media *media)
{
    QString out;
    for (const Block &b : blocks) {
        switch (b.kind) {
        case Block::Right:
            out += paragraph(runTexts(b), Style{QStringLiteral("right"), false, true, 20, 0, 60, false});
            break;
        case Block::Title:
            out += paragraph(runTexts(b), Style{QStringLiteral("center"), true, false, 28, 240, 0, true});
            break;
        case Block::Centered:
            out += paragraph(runTexts(b), Style{QStringLiteral("center"), true, false, 24, 0, 0, true});
            break;
        case Block::Hint:
            out += paragraph(runTexts(b), kNote);
            break;
        case Block::Heading:
            out += paragraph(runTexts(b), Style{QStringLiteral("left"), true, false, 24, 200, 60, true});
            break;
        case Block::Text:
        case Block::AttachmentItem:
            out += paragraph(runTexts(b), kBody);
            break;
        case Block::Table: {
            QList<QStringList> rows{b.columns};
            // A table without data still prints three blank rows, made taller than usual so that
            // they can be filled in by hand.
            if (b.rows.isEmpty()) {
                for (int i = 0; i < 3; ++i)
                    rows << QStringList(QList<QString>(b.columns.size()));
            } else {
                rows += b.rows;
            }
            out += table(rows, true, b.rows.isEmpty() ? 400 : 0);
            // Word joins tables that follow each other directly; this empty paragraph keeps them
            // apart.
            out += QLatin1String("<w:p><w:pPr><w:spacing w:after=\"0\"/></w:pPr></w:p>");
            break;
        }
        case Block::Sketch: {
            // The source may be an empty function, and calling that would throw, so it is tested
            // first. With no image, or one that could not be drawn, a single empty frame about 6
            // cm high (3400) leaves room for a sketch by hand.
            const QImage image = b.hasImage && source ? source(b.image) : QImage();
            if (!image.isNull())
                out += picture(image, 12, media);
            else
                out += table({QStringList{QString()}}, false, 3400);
            out += paragraph(b.label.isEmpty() ? b.caption : b.label, kNote);
            break;
        }
        case Block::Signatures:
            out += signatures(b);
            break;
        case Block::Signature:
            out += paragraph(QString(112, u'.'), Style{QStringLiteral("left"), false, false, 24, 360, 0, false});
            out += paragraph(runTexts(b), kNote);
            break;
        case Block::PageBreak:
            out += kPageBreak;
            break;
        case Block::AttachmentsHeading:
            out += paragraph(runTexts(b), Style{QStringLiteral("left"), true, false, 24, 200, 60, false});
            break;
        case Block::Image: {
            const QImage image = source ? source(b.image) : QImage();
            // A missing drawing leaves a note with its file and page in the document and does not
            // stop the export. Both values go into one arg call, so a percent sign with a digit in
            // the file name is not taken for a placeholder.
            if (!image.isNull())
                out += picture(image, 21, media);
            else
                out += paragraph(QStringLiteral("[чертежът „%1“, стр. %2, не е намерен]").arg(b.image.file, QString::number(b.image.page)),
                                 kNote);
            out += paragraph(b.caption, kNote);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

} // namespace

// Builds the whole package in memory. With no acts, or when packing fails, it returns an empty
// array and describes the cause in error, which may be null.
QByteArray writeDocx(const QList<QList<Block>> &acts, const PictureSource &picture, QString *error)
{
    if (acts.isEmpty()) {
        if (error)
            *error = QStringLiteral("Няма актове за запис.");
        return QByteArray();
    }
    // One Media for all acts: with one for each, the picture numbers would start again and two
    // acts would point to the same entry.
    Media media;
    QString body;
    for (qsizetype i = 0; i < acts.size(); ++i) {
        // Breaks stand between acts only, so the document neither begins nor ends with an empty
        // page.
        if (i > 0)
            body += kPageBreak;
        body += actBody(acts.at(i), picture, &media);
    }
    // The body is joined on and not inserted with arg, so percent signs in the text of an act stay
    // as they are. sectPr has to be the last element of the body; it sets A4 with margins of 2 cm.
    const QString document =
        kDeclaration
        + QLatin1String("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                        "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>")
        + body
        + QLatin1String("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
                        "w:bottom=\"1134\" w:left=\"1134\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/>"
                        "</w:sectPr></w:body></w:document>");
    // Defaults for whatever the runs and paragraphs leave unset. The font is named only here, as
    // runs writes no font of its own.
    const QString styles =
        kDeclaration
        + QLatin1String(
            "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docDefaults>"
            "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" "
            "w:cs=\"Times New Roman\" w:eastAsia=\"Times New Roman\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"
            "<w:lang w:val=\"bg-BG\" w:eastAsia=\"bg-BG\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault><w:pPrDefault>"
            "<w:pPr><w:spacing w:after=\"60\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
            "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
            "<w:name w:val=\"Normal\"/><w:qFormat/></w:style><w:style w:type=\"table\" w:default=\"1\" "
            "w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>"
            "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
            "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
            "</w:style></w:styles>");
    // Can be written only now, when media holds the pictures of all acts. The ids must equal the
    // r:embed values that picture wrote, and the targets are relative to the word folder.
    QString rels = kDeclaration
                   + QLatin1String("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                   "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/"
                                   "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>");
    for (qsizetype n = 1; n <= media.pictures.size(); ++n)
        rels += QStringLiteral("<Relationship Id=\"rIdImg%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                               "2006/relationships/image\" Target=\"media/image%1.png\"/>")
                    .arg(n);
    rels += QLatin1String("</Relationships>");
    // The default for png covers all pictures, so their number does not matter here. The document
    // and the styles need entries of their own, or they would count as plain XML.
    const QString types =
        kDeclaration
        + QLatin1String("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-"
                        "officedocument.wordprocessingml.document.main+xml\"/>"
                        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-"
                        "officedocument.wordprocessingml.styles+xml\"/></Types>");
    const QString packageRels =
        kDeclaration
        + QLatin1String("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");

    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), types.toUtf8());
    zip.add(QStringLiteral("_rels/.rels"), packageRels.toUtf8());
    zip.add(QStringLiteral("word/document.xml"), document.toUtf8());
    zip.add(QStringLiteral("word/styles.xml"), styles.toUtf8());
    zip.add(QStringLiteral("word/_rels/document.xml.rels"), rels.toUtf8());
    // The list counts from 0 and the names from 1, which gives the targets named in the
    // relationships.
    for (qsizetype n = 0; n < media.pictures.size(); ++n)
        zip.add(QStringLiteral("word/media/image%1.png").arg(n + 1), media.pictures.at(n));
    QByteArray out;
    if (!zip.finish(&out)) {
        // Only a package beyond the plain ZIP limits gets here.
        qCWarning(lcAkt) << "the acts document could not be packed";
        if (error)
            *error = QStringLiteral("Документът с актовете е твърде голям за запис.");
        return QByteArray();
    }
    return out;
}

// Returns a function that draws the page, or the part of a page, an attachment points to. The
// drawing source is captured by value, so the function can be used after this call returns. A null
// image stands for a drawing or page that cannot be had, and actBody then puts its substitute.
PictureSource orderPictures(const OrderStore *store, const QString &orderId)
{
    const DrawingSource drawings = orderDrawings(store, orderId);
    return [drawings](const Attachment &a) {
        const std::shared_ptr<kol::PdfDocument> doc = drawings(a.file);
        if (!doc)
            return QImage();
        // Attachments count pages from 1, the PDF document from 0.
        const kol::PageInfo info = doc->pageInfo(a.page - 1);
        if (info.page < 0 || info.size.width() <= 0 || info.size.height() <= 0)
            return QImage();
        // A region without width or height means the whole page; render is then given an empty
        // rectangle.
        const bool region = a.region.width() > 0 && a.region.height() > 0;
        const QSizeF size = region ? a.region.size() : info.size;
        const double longer = std::max(size.width(), size.height());
        // The scale follows the longer side of what is drawn, so that side times the scale is 2400
        // in each case: a page 842 long gets about 2.85, a region 200 long gets 12. Small regions
        // are thus drawn with finer detail.
        return doc->render(a.page - 1, region ? a.region : QRectF(), 2400.0 / longer, 2400);
    };
}

// An empty actId takes all acts of the order, otherwise only the one with that id. Acts whose form
// is not in the catalogue are passed over, since renderBlocks needs the form. If nothing remains,
// writeDocx reports that there are no acts.
QByteArray orderDocx(const OrderStore *store, const QString &orderId, const QString &actId, QString *error)
{
    QList<QList<Block>> acts;
    for (const LoadedAct &loaded : loadActs(store, orderId))
        if (loaded.form && (actId.isEmpty() || loaded.id == actId))
            acts.append(renderBlocks(loaded.act, *loaded.form));
    const QByteArray bytes = writeDocx(acts, orderPictures(store, orderId), error);
    // Only a finished package goes on to ainotice; an empty result is returned as it is, so the
    // caller can still see the failure.
    return bytes.isEmpty() ? bytes : ainotice::docx(bytes);
}

} // namespace akt
