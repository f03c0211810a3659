/*
 * Sets up an order on disk with the tools that work on it, and builds .docx packages in memory as
 * their input. The constructor wires the store, registers the tools and then creates the order
 * that the helpers work on. A test usually writes or attaches material, calls run, and reads the
 * results back through the store or readTp. Tools read the bed's settings through callbacks at the
 * time of use, so a test may change them between calls.
 */
#include "finishbed.h"

#include "app/wiring.h"
#include "domains/tp/knowledge/decomposetool.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/assembly/covertool.h"
#include "domains/tp/assembly/previewtool.h"
#include "formats/zipwriter.h"
#include "orders/paramsdocument.h"
#include "resources/shabloni/shabloni.h"
#include "support/orderedits.h"
#include "support/toolcall.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>

// The callbacks capture this, so the bed must stay at its address while the tools live. The
// executor keeps pointers to the registry and the locks; both are declared before it in the class
// and are therefore destroyed after it.
FinishBed::FinishBed()
{
    store = std::make_unique<OrderStore>(root.ordersDir());
    wiring::wireOrderStore(*store);
    wordTemplate = builtinWordTemplate();
    registry.add(new AssemblePreviewTool([this] { return wordTemplate; }, [this] { return imageRoots; }));
    registry.add(new SetCoverTool);
    registry.add(new DecomposeBaseTool([this] { return libraryRoot; }));
    executor = std::make_unique<ToolExecutor>(&registry, &locks);
    order = store->create(QStringLiteral("Тест"));
}

ToolResult FinishBed::run(const QString &tool, const QJsonObject &input) const
{
    return runIn(order, tool, input);
}

ToolResult FinishBed::runIn(const QString &orderId, const QString &tool, const QJsonObject &input) const
{
    return runToolCall(*executor, store.get(), orderId, tool, input);
}

void FinishBed::setParams(const QStringList &lines)
{
    orderedits::setParams(store.get(), order, lines);
}

void FinishBed::writeDoc(const QString &docId, const QString &text)
{
    orderedits::writeDoc(store.get(), order, docId, text);
}

// The source is written outside the order's folder and then added as an input, as a user's file
// would be. An empty id means failure. QVERIFY2 leaves by a bare return, so this helper has to
// return void.
void FinishBed::attach(const QString &fileName, const QByteArray &bytes)
{
    const QString source = root.writeFile(QStringLiteral("src/") + fileName, bytes);
    QString error;
    const QString id = store->addInput(order, source, &error);
    QVERIFY2(!id.isEmpty(), qPrintable(error));
    store->waitForExtractions();
}

QString FinishBed::writeTp(const QString &rel, const QByteArray &bytes) const
{
    // Both places are filled in one pass, so a percent sign in rel is not taken for a placeholder.
    // The path must name the same folder that tpDir returns, or readTp would not find the file.
    return root.writeFile(QStringLiteral("orders/%1/документи/тп/%2").arg(order, rel), bytes);
}

QString FinishBed::readTp(const QString &rel) const
{
    QFile f(tpDir() + QLatin1Char('/') + rel);
    // A file that is absent and one that is empty both read as an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString FinishBed::tpDir() const
{
    return tp::tpDir(store.get(), order);
}

QByteArray builtinWordTemplate()
{
    QFile f(shabloni::builtinTemplatePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace finishbed_detail {

const QString kNs = QStringLiteral(
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"");

const QByteArray kStyles = QByteArrayLiteral(
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"heading 1\"/></w:style>"
    "</w:styles>");

// A picture of its own colour, so that no two pictures are alike.
QByteArray png(int n)
{
    QImage image(16, 12, QImage::Format_RGB32);
    // Hues step by 47 degrees: picture 1 gets 47, picture 2 gets 94. As 47 and 360 share no
    // factor, a hue comes back only after 360 pictures.
    image.fill(QColor::fromHsv((n * 47) % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// "XML" and "PIC:" are tested first because they are not style ids; other text is escaped, so it
// cannot break the markup. "PIC:2" refers to rId2.
QString paragraph(const QString &style, const QString &text)
{
    if (style == QLatin1String("XML"))
        return text;
    if (style.startsWith(QStringLiteral("PIC:")))
        return QStringLiteral("<w:p><w:r><w:drawing><a:blip r:embed=\"rId%1\"/></w:drawing></w:r></w:p>")
            .arg(style.mid(4));
    const QString pPr = style.isEmpty() ? QString() : QStringLiteral("<w:pPr><w:pStyle w:val=\"%1\"/></w:pPr>").arg(style);
    return QStringLiteral("<w:p>%1<w:r><w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>").arg(pPr, text.toHtmlEscaped());
}

} // namespace finishbed_detail

QByteArray makeDocx(const QList<QPair<QString, QString>> &paragraphs, int pictures)
{
    namespace d = finishbed_detail;
    QString body;
    for (const auto &p : paragraphs)
        body += d::paragraph(p.first, p.second);
    QString rels = QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    // Relationship, picture file and colour share the number i, which is how "PIC:2" leads to
    // image2.png. Asking for a picture above the count would leave its reference without a target.
    for (int i = 1; i <= pictures; ++i)
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                               "2006/relationships/image\" Target=\"media/image%1.png\"/>")
                    .arg(i);
    rels += QStringLiteral("</Relationships>");
    ZipWriter zip;
    zip.add(QStringLiteral("word/document.xml"),
            QStringLiteral("<w:document %1><w:body>%2</w:body></w:document>").arg(d::kNs, body).toUtf8());
    zip.add(QStringLiteral("word/styles.xml"), d::kStyles);
    zip.add(QStringLiteral("word/_rels/document.xml.rels"), rels.toUtf8());
    for (int i = 1; i <= pictures; ++i)
        zip.add(QStringLiteral("word/media/image%1.png").arg(i), d::png(i));
    QByteArray out;
    return zip.finish(&out) ? out : QByteArray();
}
