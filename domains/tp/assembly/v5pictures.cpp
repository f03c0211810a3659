/*
 * Places pictures in the body and numbers figure and table captions. renderPicture resolves and
 * loads a file, works out its printed size, registers the media part with its relationship, then
 * appends a drawing paragraph and a caption paragraph. A caption may also arrive after its picture
 * or table: positions kept in V5State tell captionPreviousPicture and captionPreviousTable whether
 * the element is still the last thing in the body. Problems are reported through the result's
 * errors and warnings, and a picture that fails to load leaves nothing in the body.
 */
#include "domains/tp/assembly/v5pictures.h"
#include "domains/tp/assembly/templatepackage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

#include <cmath>

namespace tp {

namespace v5picturesImpl {

// DrawingML measures in EMU, 360000 to the centimetre, so a width of 6.5 cm is written as 2340000.
constexpr double kEmuPerCm = 360000.0;
// Formats copied into the package unchanged; the first group must have a
// readable header, the second may be sized by default (no reader for it).
bool isStrictFormat(const QString &ext)
{
    static const QStringList strict {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("gif"), QStringLiteral("bmp")};
    return strict.contains(ext);
}

// For these formats loadPicture accepts an invalid size, and pictureSize then falls back to a 4:3
// shape.
bool isLenientFormat(const QString &ext)
{
    static const QStringList lenient {QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("emf"),
                                      QStringLiteral("wmf")};
    return lenient.contains(ext);
}

// Anchored at the start, so a matching folder name deeper in the path is left alone.
// "REF3/a/b.png" and "REF4/a/b.png" both become "a/b.png" and so share one key.
const QRegularExpression &libraryPrefix()
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(?:REF3|REF4)/|^rabotna-programa-3/reference/|^rabotna-programa-[45]/references/baza-4/)"));
    return re;
}

// The number is stored as the result of a SEQ field, so it shows at once and Word can still
// renumber it. With number 3 the caption reads "Таблица 3. text", or "Таблица 3." when the text is
// empty. The text is written literally, without inline markup.
QString captionXml(const V5State &state, const QString &label, const QString &sequence, int number,
                   const QString &text, const QString &extraPPr)
{
    const RunStyle plain;
    const QString tail = text.isEmpty() ? QStringLiteral(".") : QStringLiteral(". ") + text;
    const QString runs = textRuns(label, plain)
        + fieldRuns(QStringLiteral("SEQ %1 \\* ARABIC").arg(sequence), QString::number(number), plain)
        + textRuns(tail, plain);
    return paragraphXml(state, QStringLiteral("caption"), runs, extraPPr);
}

// The pixel size from the image header only; invalid when it cannot be read.
QSize headerSize(const QByteArray &bytes, const QString &ext)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, ext.toLatin1());
    return reader.size();
}

// A printed size in centimetres; drawingRun converts it to EMU.
struct SizeCm
{
    double width = 0;
    double height = 0;
};

// Fits a picture to the current page, so the text width and orientation in the state must be set
// beforehand. The proportions are kept whenever both pixel dimensions are known.
SizeCm pictureSize(const V5State &state, QSize pixels, double widthCm)
{
    const double w = pixels.isValid() && pixels.width() > 0 ? pixels.width() : 0;
    const double h = pixels.isValid() && pixels.height() > 0 ? pixels.height() : 0;
    double requested = widthCm;
    // Without a requested width the pixels decide: 400 px gives 6.5 cm, 600 px gives 9 cm and 700
    // px or more gives 12 cm. An unknown width counts as 0 and gives 6.5 cm.
    if (!(requested > 0))
        requested = w < 450 ? 6.5 : (w < 700 ? 9.0 : 12.0);
    SizeCm s;
    s.width = std::min(state.textWidthCm, requested);
    if (w > 0 && h > 0) {
        s.height = s.width * h / w;
        const double largest = state.landscape ? 12.0 : 18.0;
        // A picture of 600 x 1500 px starts 9 cm wide and 22.5 cm high; on a portrait page it is
        // cut back to 18 cm high and 7.2 cm wide.
        if (s.height > largest) {
            s.width = largest * w / h;
            s.height = s.width * h / w;
        }
    } else {
        // With a pixel dimension missing there is no ratio to follow, so a width of 6.5 cm gets a
        // height of 4.875 cm.
        s.height = s.width * 0.75;
    }
    return s;
}

// The relationship id links the drawing to its media part, and the same extent is written for the
// frame and for the shape inside it. All values go in through one arg() call, so a "%1" inside the
// description is not taken for a placeholder.
QString drawingRun(int id, const QString &descr, const QString &mediaName, const QString &relId, const SizeCm &size)
{
    const QString cx = QString::number(std::llround(size.width * kEmuPerCm));
    const QString cy = QString::number(std::llround(size.height * kEmuPerCm));
    const QString a = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
    const QString pic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
    return QStringLiteral(
               R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">)"
               R"(<wp:extent cx="%1" cy="%2"/><wp:docPr id="%3" name="Picture %3" descr="%4"/>)"
               R"(<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="%5" noChangeAspect="1"/></wp:cNvGraphicFramePr>)"
               R"(<a:graphic xmlns:a="%5"><a:graphicData uri="%6"><pic:pic xmlns:pic="%6">)"
               R"(<pic:nvPicPr><pic:cNvPr id="%3" name="%7"/><pic:cNvPicPr/></pic:nvPicPr>)"
               R"(<pic:blipFill><a:blip r:embed="%8"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
               R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%1" cy="%2"/></a:xfrm>)"
               R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>)"
               R"(</wp:inline></w:drawing></w:r>)")
        .arg(cx, cy, QString::number(id), xmlEscape(descr), a, pic, xmlEscape(mediaName), relId);
}

// The bytes, extension and pixel size of a picture file ready for the
// package; false (with the error added) when it cannot be used.
[[nodiscard]] bool loadPicture(V5State &state, const QString &resolved, const QString &shown, QByteArray *bytes,
                               QString *ext, QSize *size)
{
    QFile f(resolved);
    if (!f.open(QIODevice::ReadOnly)) {
        state.result.errors.append(QStringLiteral("Снимката „%1“ не може да се прочете.").arg(shown));
        return false;
    }
    *bytes = f.read(kMaxResolvedBytes);
    *ext = QFileInfo(resolved).suffix().toLower();
    const QString unreadable = QStringLiteral("Снимката „%1“ не може да се прочете/преобразува.").arg(shown);
    // The choice rests on the suffix of the resolved file, not on the path written in the chapter.
    // These formats keep their original bytes; only the size is read.
    if (isStrictFormat(*ext) || isLenientFormat(*ext)) {
        *size = headerSize(*bytes, *ext);
        if (!size->isValid() && isStrictFormat(*ext)) {
            state.result.errors.append(unreadable);
            return false;
        }
        return true;
    }
    // Other formats are converted in place, and the extension is then set to png so that the part
    // name and content type fit the new bytes.
    if (!pictureAsPng(bytes, size)) {
        state.result.errors.append(unreadable);
        return false;
    }
    *ext = QStringLiteral("png");
    return true;
}

// Adds the media part and its relationship; returns the relationship id.
QString addMedia(V5State &state, const QByteArray &bytes, QString ext, QString *mediaName)
{
    // One counter feeds both the part name and the relationship id: the seventh picture, a jpeg,
    // becomes zmo007.jpg with rIdZmo7. Each call adds a new part, even for a picture used before.
    ++state.mediaNo;
    // Using one spelling keeps the content types to a single JPEG entry for added media.
    if (ext == QLatin1String("jpeg"))
        ext = QStringLiteral("jpg");
    *mediaName = QStringLiteral("zmo%1.%2").arg(state.mediaNo, 3, 10, QLatin1Char('0')).arg(ext);
    const QString relId = QStringLiteral("rIdZmo%1").arg(state.mediaNo);
    state.media.append({*mediaName, bytes});
    state.mediaExtensions.insert(ext);
    state.relationships.append(
        QStringLiteral(R"(<Relationship Id="%1" )"
                       R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" )"
                       R"(Target="media/%2"/>)")
            .arg(relId, *mediaName));
    return relId;
}

} // namespace v5picturesImpl

// Trimming comes first because the prefix pattern matches only at the very start.
QString pictureKey(const QString &path)
{
    return path.trimmed().remove(v5picturesImpl::libraryPrefix());
}

// Expects trimmed text: a caption of spaces alone is not empty here, and leading spaces would hide
// the "ФИГУРА" prefix.
bool isPlaceholderCaption(const QString &text)
{
    return text.isEmpty() || text.contains(QStringLiteral("⟦")) || text.toUpper().startsWith(QStringLiteral("ФИГУРА"))
        || text.contains(QStringLiteral("от източника"));
}

// keepNext holds the caption on the same page as the table below it.
QString tableCaption(const V5State &state, int number, const QString &text)
{
    return v5picturesImpl::captionXml(state, QStringLiteral("Таблица "), QStringLiteral("Таблица"), number,
                                      text.trimmed(),
                                      QStringLiteral(R"(<w:keepNext/><w:spacing w:before="120" w:after="60"/>)"));
}

QString figureCaption(const V5State &state, int number, const QString &text)
{
    return v5picturesImpl::captionXml(state, QStringLiteral("Фигура "), QStringLiteral("Фигура"), number, text,
                                      QString());
}

void writeTableCaption(V5State &state, const QString &text)
{
    ++state.tableNo;
    appendBody(state, tableCaption(state, state.tableNo, text), false, false);
}

// The table still waits only if the body has not grown since it was written, which bodyAfterTable
// records.
bool captionPreviousTable(V5State &state, const QString &text)
{
    const qsizetype size = state.body.size();
    if (state.lastTable < 0 || state.bodyAfterTable != size || state.lastTable > size)
        return false;
    ++state.tableNo;
    // Inserting at the table's own index pushes the table down one place, so the caption lands
    // above it. Clearing both marks afterwards keeps a second caption line from attaching to the
    // same table.
    state.body.insert(state.lastTable, BodyElement {tableCaption(state, state.tableNo, text), false, false});
    state.lastTable = state.bodyAfterTable = -1;
    return true;
}

// Returns true whenever a picture was waiting, even if the line is dropped because the caption is
// already a real one or the new text is itself a placeholder.
bool captionPreviousPicture(V5State &state, const QString &text)
{
    if (state.lastPicture < 0 || state.bodyAfterPicture != state.body.size())
        return false;
    const QString caption = text.trimmed();
    if (state.pictureCaptionAuto && !isPlaceholderCaption(caption)) {
        // The provisional caption is rewritten in place with the same figure number, and the
        // warning about it is withdrawn. That warning is found by its index, so earlier entries in
        // the list must not be removed in between.
        state.body[state.lastPicture].xml = figureCaption(state, state.figureNo, caption);
        if (state.pictureWarning >= 0 && state.pictureWarning < state.result.warnings.size())
            state.result.warnings.removeAt(state.pictureWarning);
        state.pictureCaptionAuto = false;
        state.pictureWarning = -1;
    }
    // Each picture takes at most one following line; the next call returns false.
    state.bodyAfterPicture = -1;
    return true;
}

void renderPicture(V5State &state, const QString &captionText, const QString &path,
                   const QString &fallbackCaption, double widthCm)
{
    using namespace v5picturesImpl;
    // Cleared before anything can fail, so a caption line after a missing picture cannot attach to
    // an earlier one.
    state.lastPicture = state.bodyAfterPicture = state.pictureWarning = -1;
    const QString resolved = state.input.resolveFile ? state.input.resolveFile(path.trimmed()) : QString();
    if (resolved.isEmpty()) {
        state.result.errors.append(QStringLiteral("Липсва снимка „%1“ — снимка не се пропуска.").arg(path));
        return;
    }
    ++state.imageUses[resolved];
    const QString key = pictureKey(path);
    // A forbidden picture is only reported; it is still placed and numbered.
    if (state.forbiddenImages.contains(key))
        state.result.warnings.append(
            QStringLiteral("ЗАБРАНЕНА снимка (лого/чужд обект – karti/ne-polzvai.txt): %1 – сменете я").arg(path));
    QByteArray bytes;
    QString ext;
    QSize pixels;
    // Leaving here uses up no media, drawing or figure number, so the numbering stays without
    // gaps.
    if (!loadPicture(state, resolved, path, &bytes, &ext, &pixels))
        return;
    const SizeCm size = pictureSize(state, pixels, widthCm);
    QString mediaName;
    const QString relId = addMedia(state, bytes, ext, &mediaName);
    const int drawingId = ++state.nextDrawingId;
    appendBody(state, paragraphXml(state, QStringLiteral("Figura"), drawingRun(drawingId, key, mediaName, relId, size)),
               false, false);

    ++state.figureNo;
    QString caption = captionText.trimmed();
    if (isPlaceholderCaption(caption) && !fallbackCaption.trimmed().isEmpty())
        caption = fallbackCaption.trimmed();
    // Tested after the fallback has been tried, since the fallback may be a placeholder too.
    state.pictureCaptionAuto = isPlaceholderCaption(caption);
    if (state.pictureCaptionAuto) {
        // The index is taken before the append, so it points at the warning added next.
        state.pictureWarning = int(state.result.warnings.size());
        state.result.warnings.append(QStringLiteral("Фигура %1: надписът „%2“ не е написан за обекта (%3)")
                                         .arg(QString::number(state.figureNo), caption, path));
    }
    appendBody(state, figureCaption(state, state.figureNo, caption), false, false);
    // This is the index of the caption paragraph, not of the drawing, because
    // captionPreviousPicture rewrites that element.
    state.lastPicture = int(state.body.size()) - 1;
    state.bodyAfterPicture = int(state.body.size());
}

} // namespace tp
