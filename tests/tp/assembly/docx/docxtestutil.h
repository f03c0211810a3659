/*
 * Gives document tests their .docx material: the built-in template, altered copies of it, and a
 * fixture that converts chapter markup piece by piece. Packages are handled as bytes in memory: a
 * part is read out of them as text, or a new package is written from a list of parts. The fixture
 * sets up its conversion state from the template once and then keeps adding to the same body, so a
 * conversion can depend on those before it.
 */
#pragma once
#include "formats/zipreader.h"
#include "formats/zipwriter.h"
#include "resources/shabloni/shabloni.h"

#include <QBuffer>
#include <QFile>
#include <QList>
#include <QPair>

namespace docxtest {

// Empty when the template can't be opened; templateKind_data checks for that before it builds on
// the result.
inline QByteArray builtinTemplate()
{
    QFile f(shabloni::builtinTemplatePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString part(const QByteArray &docx, const QString &name)
{
    const ZipReader zip(docx);
    return QString::fromUtf8(zip.read(name).data);
}

// A package of the given parts, in order.
inline QByteArray package(const QList<QPair<QString, QByteArray>> &parts)
{
    ZipWriter zip;
    for (const auto &p : parts)
        zip.add(p.first, p.second);
    QByteArray out;
    // A package that can't be finished comes back as empty bytes, not as a partial one.
    return zip.finish(&out) ? out : QByteArray();
}

// The built-in template with some parts replaced (or added) and some dropped.
inline QByteArray changedTemplate(const QList<QPair<QString, QByteArray>> &replaced,
                                  const QStringList &dropped = {})
{
    // Parts keep the template's order, and added ones go to the end. If a name is given twice
    // among the replacements, the later data wins for an existing part. A part both dropped and
    // replaced stays dropped, since the template contains it and it is not added again.
    const QByteArray base = builtinTemplate();
    const ZipReader zip(base);
    QList<QPair<QString, QByteArray>> parts;
    for (const ZipEntry &e : zip.entries()) {
        if (dropped.contains(e.name))
            continue;
        QByteArray data = zip.read(e.name).data;
        for (const auto &r : replaced) {
            if (r.first == e.name)
                data = r.second;
        }
        parts.append({e.name, data});
    }
    for (const auto &r : replaced) {
        if (!zip.contains(r.first))
            parts.append(r);
    }
    return package(parts);
}

} // namespace docxtest

// A template-V5 state set up from the built-in template, with a resolver over
// a temporary folder, for converting chapter markup piece by piece.
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/assembly/v5convert.h"
#include "domains/tp/assembly/v5frame.h"
#include "support/tempdataroot.h"

#include <QImage>
#include <QRegularExpression>

#include <memory>

namespace docxtest {

class V5Fixture
{
public:
    V5Fixture()
    {
        const QByteArray tpl = builtinTemplate();
        input.templateDocx = tpl;
        input.resolveFile = tp::fileResolver({root.path()});
        // The input is filled in before the state is made from it, and the state must exist before
        // setUpState can work on it.
        state = std::make_unique<tp::V5State>(input, result);
        tp::v5::setUpState(*state, part(tpl, QStringLiteral("word/document.xml")),
                           part(tpl, QStringLiteral("word/styles.xml")));
    }
    V5Fixture(const V5Fixture &) = delete;
    V5Fixture &operator=(const V5Fixture &) = delete;

    QString file(const QString &name, const QByteArray &bytes) const { return root.writeFile(name, bytes); }
    QString picture(const QString &name, int w, int h, const char *format = "PNG") const
    {
        // The encoding follows the format argument and not the extension in the name, so a test
        // can give a file a misleading name.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return file(name, bytes);
    }
    // The body elements a text adds, as XML.
    QStringList convert(const QString &markup, const QString &label = QStringLiteral("tp/glava-01"))
    {
        // The body keeps what earlier calls added. Remembering its size first lets the call return
        // its own elements alone: with 5 there before and 7 after, those at 5 and 6.
        const qsizetype before = state->body.size();
        tp::convertChapter(*state, markup, label);
        QStringList out;
        for (qsizetype i = before; i < state->body.size(); ++i)
            out.append(state->body.at(i).xml);
        return out;
    }

    // The state is declared last and so destroyed first, while the input and result it was made
    // from still exist.
    TempDataRoot root;
    tp::AssembleInput input;
    tp::AssembleResult result;
    std::unique_ptr<tp::V5State> state;
};

// The grid column widths of a table.
inline QList<int> gridCols(const QString &tableXml)
{
    // Matches just elements whose sole attribute is a width in digits: `<w:gridCol w:w="4500"/>`
    // gives 4500.
    static const QRegularExpression re(QStringLiteral(R"re(<w:gridCol w:w="(\d+)"/>)re"));
    QList<int> out;
    auto it = re.globalMatch(tableXml);
    while (it.hasNext())
        out.append(it.next().captured(1).toInt());
    return out;
}

// A plain paragraph of the style id (empty: Normal) with one text run.
inline QString para(const QString &styleId, const QString &text)
{
    const QString pPr = styleId.isEmpty() ? QString() : QStringLiteral(R"(<w:pPr><w:pStyle w:val="%1"/></w:pPr>)").arg(styleId);
    // The text goes in as it is, so the caller must escape "&" and "<". Both values are filled in
    // by one arg call, so a "%1" inside the text isn't replaced.
    return QStringLiteral(R"(<w:p>%1<w:r><w:t xml:space="preserve">%2</w:t></w:r></w:p>)").arg(pPr, text);
}

} // namespace docxtest
