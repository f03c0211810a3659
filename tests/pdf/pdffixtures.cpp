/*
 * Builds PDF bytes in memory by two routes: objects written by hand into a RawPdf, and pages
 * painted through QPdfWriter. On the raw route a builder adds its streams and resources first,
 * since add returns the number that later objects refer to, then hands the content stream's number
 * to finishPage, which adds the page tree and catalog and serialises the whole. Fragments of PDF
 * syntax are pasted in unchecked, so callers must pass well-formed ones.
 */
#include "pdf/pdffixtures.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>

#include <zlib.h>

namespace pdffix {

// The number is the list size after appending, so numbering starts at 1 and objects can never be
// removed or reordered.
int RawPdf::add(const QByteArray &body)
{
    m_objects.append(body);
    return static_cast<int>(m_objects.size());
}

// /Length counts only the data; the newline before endstream stays outside it. "/Fm Do" gives
// /Length 6.
int RawPdf::addStream(const QByteArray &dict, const QByteArray &data)
{
    return add("<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n"
               + data + "\nendstream");
}

// Takes a number for an object whose body needs numbers not yet known. Call set on it before
// finish, or it is written with an empty body.
int RawPdf::reserve()
{
    return add({});
}

// The number must come from an earlier add or reserve; object 1 sits at index 0.
void RawPdf::set(int number, const QByteArray &body)
{
    m_objects[number - 1] = body;
}

QByteArray RawPdf::finish(int catalog) const
{
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < m_objects.size(); ++i) {
        // Taken before the object is appended, so it points at its "N 0 obj" line. The first
        // offset is 9, the length of the header line.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + m_objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The count includes the free entry for object 0. Entries must be exactly 20 bytes, hence the
    // space before each newline.
    out += "xref\n0 " + QByteArray::number(m_objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(m_objects.size() + 1) + " /Root "
        + QByteArray::number(catalog) + " 0 R >>\nstartxref\n" + QByteArray::number(xref)
        + "\n%%EOF\n";
    return out;
}

namespace {
QByteArray ref(int n)
{
    return QByteArray::number(n) + " 0 R";
}

// The page names its parent and the page tree names the page, so the tree's number is reserved
// first and its body set last. With content as object 1, the tree is 2, the page 3 and the catalog
// 4. Resources come without their outer brackets, mediaBox with them.
QByteArray finishPage(RawPdf &pdf, int content, const QByteArray &extra,
                      const QByteArray &resources, const QByteArray &mediaBox)
{
    const int pages = pdf.reserve();
    const int page = pdf.add("<< /Type /Page /Parent " + ref(pages) + " /MediaBox " + mediaBox
                             + " /Contents " + ref(content) + " /Resources << " + resources
                             + " >> " + extra + " >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
    return pdf.finish(pdf.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));
}
} // namespace

QByteArray onePage(const QByteArray &content, const QByteArray &pageExtra,
                   const QByteArray &resources, const QByteArray &mediaBox)
{
    RawPdf pdf;
    const int c = pdf.addStream({}, content);
    return finishPage(pdf, c, pageExtra, resources, mediaBox);
}

QByteArray inflatingPage(qint64 decodedBytes)
{
    // One MiB of drawing, deflated once with a full flush: the flush makes
    // the compressed piece independent of what came before, so repeating it
    // repeats the MiB without compressing the whole.
    const QByteArray line = "0 0 m 9 9 l S  \n"; // 16 bytes
    const QByteArray mib = line.repeated(65536);
    z_stream z{};
    // Negative window bits give raw deflate without header or checksum; those must appear once
    // around the repeated pieces, so they are added by hand below.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray piece(int(deflateBound(&z, uLong(mib.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(mib.constData()));
    z.avail_in = uInt(mib.size());
    z.next_out = reinterpret_cast<Bytef *>(piece.data());
    z.avail_out = uInt(piece.size());
    deflate(&z, Z_FULL_FLUSH);
    piece.truncate(piece.size() - z.avail_out);
    char tail[16];
    z.next_out = reinterpret_cast<Bytef *>(tail);
    z.avail_out = sizeof tail;
    // With no input left this writes only the closing block, which must follow the last repeat.
    deflate(&z, Z_FINISH);
    const QByteArray end(tail, int(sizeof tail - z.avail_out));
    deflateEnd(&z);

    // Rounds down: 2.5 MiB gives two pieces, and less than 1 MiB gives none.
    const qint64 pieces = decodedBytes / mib.size();
    const uLong one = adler32(1, reinterpret_cast<const Bytef *>(mib.constData()), uInt(mib.size()));
    // 1 is the Adler-32 of empty input. Combining per piece gives the checksum of the full output
    // without building it.
    uLong sum = 1;
    for (qint64 i = 0; i < pieces; ++i)
        sum = adler32_combine(sum, one, mib.size());
    char check[4];
    qToBigEndian(quint32(sum), check);
    const QByteArray data = QByteArray("\x78\xda") + piece.repeated(pieces) + end
        + QByteArray(check, 4);
    RawPdf pdf;
    const int c = pdf.addStream("/Filter /FlateDecode", data);
    return finishPage(pdf, c, {}, {}, "[0 0 595 842]");
}

// Depth 3 makes object 1 with the content, 2 drawing 1, and 3 drawing 2. Each wrapper has its own
// resources, so the same name /Fm leads one level further in.
QByteArray nestedForms(const QByteArray &content, int depth)
{
    RawPdf pdf;
    int inner = pdf.addStream("/Type /XObject /Subtype /Form /BBox [0 0 595 842]", content);
    for (int i = 1; i < depth; ++i)
        inner = pdf.addStream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources "
                              "<< /XObject << /Fm " + ref(inner) + " >> >>",
                              "/Fm Do");
    const int c = pdf.addStream({}, "/Fm Do");
    return finishPage(pdf, c, {}, "/XObject << /Fm " + ref(inner) + " >>", "[0 0 595 842]");
}

QByteArray imagePage(int pw, int ph, const QByteArray &cm, const QByteArray &mediaBox)
{
    RawPdf pdf;
    const int img = pdf.addStream("/Type /XObject /Subtype /Image /Width " + QByteArray::number(pw)
                                      + " /Height " + QByteArray::number(ph)
                                      + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                                  QByteArray(1, '\x80'));
    const int c = pdf.addStream({}, "q " + cm + " cm /Im Do Q");
    return finishPage(pdf, c, {}, "/XObject << /Im " + ref(img) + " >>", mediaBox);
}

// The text goes into a PDF string literal unescaped, so it must not hold backslashes or unbalanced
// parentheses.
QByteArray textPage(const QByteArray &tm, const QByteArray &text, int rotate)
{
    RawPdf pdf;
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int c = pdf.addStream({}, "BT /F1 12 Tf " + tm + " Tm (" + text + ") Tj ET");
    return finishPage(pdf, c, "/Rotate " + QByteArray::number(rotate),
                      "/Font << /F1 " + ref(font) + " >>", "[0 0 595 842]");
}

QByteArray writerTextPage(const QString &text)
{
    return writerTextPages({text});
}

QByteArray writerTextPages(const QStringList &texts, QPointF at)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        painter.setFont(font);
        // The painter opens the first page itself, so newPage is called only between texts.
        // Leaving the block destroys painter, then writer, which completes the bytes before they
        // are returned.
        for (int i = 0; i < texts.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(at, texts[i]);
        }
    }
    return bytes;
}

QStringList sampleNames()
{
    return {QStringLiteral("text"), QStringLiteral("rotate90"), QStringLiteral("paths"),
            QStringLiteral("scan")};
}

// Without a GUI application "text" falls through and returns empty bytes, just like an unknown
// name.
QByteArray sample(const QString &name)
{
    // QPdfWriter's fonts need a GUI application object.
    if (name == QLatin1String("text") && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return writerTextPage(QStringLiteral("К1 Ш2"));
    if (name == QLatin1String("rotate90"))
        return textPage("0 1 -1 0 300 400", "A1", 90);
    if (name == QLatin1String("paths"))
        return onePage("q 2 0 0 2 0 0 cm 0.5 w 10 10 m 50 10 l 50 30 l 10 30 l h S Q "
                       "0.156863 0.156863 0.156863 rg 100 100 40 20 re f");
    if (name == QLatin1String("scan"))
        return imagePage(4960, 7016, "595.3 0 0 841.9 0 0", "[0 0 595.3 841.9]");
    return {};
}

} // namespace pdffix
