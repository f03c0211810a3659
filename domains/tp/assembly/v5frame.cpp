/*
 * Builds the finished document from a template and the chapter texts. assembleDocxV5 fills a
 * V5State from the template, has writeBody put all content into it, and then swaps the changed
 * parts into a copy of the package. Errors gather in the result while the body is written, so one
 * run can report several; if there is one, no package is made.
 */
#include "domains/tp/assembly/v5frame.h"

#include "domains/tp/assembly/v5convert.h"
#include "domains/tp/chapters/log.h"

#include <QRegularExpression>

namespace tp {

namespace {

constexpr int kShownErrors = 8;

// Counts "⟦…⟧" marks in the text it is given; writeBody passes a chapter's own markup, so marks
// inside included files are not counted.
int countMarkers(const QString &markup)
{
    static const QRegularExpression re(QStringLiteral("⟦[^⟧]*⟧"));
    int n = 0;
    auto it = re.globalMatch(markup);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

void warnRepeatedImages(const V5State &state, AssembleResult &result)
{
    for (auto it = state.imageUses.cbegin(); it != state.imageUses.cend(); ++it) {
        // The key is cut to the part after its last slash, so the warning shows a file name and
        // not the path.
        if (it.value() >= 2)
            result.warnings.append(QStringLiteral("Една и съща снимка е поставена повече от веднъж: %1 ×%2")
                                       .arg(it.key().section(QLatin1Char('/'), -1))
                                       .arg(it.value()));
    }
}

// Eleven errors give the first eight, followed by "… и още 3".
QString failureText(const QStringList &errors)
{
    QString text = QStringLiteral("ТП не е сглобено: ") + errors.mid(0, kShownErrors).join(QStringLiteral("; "));
    if (errors.size() > kShownErrors)
        text += QStringLiteral(" … и още %1").arg(errors.size() - kShownErrors);
    return text;
}

// Cover, introduction, contents, chapters and conclusion into the body.
void writeBody(V5State &state, const AssembleInput &input, AssembleResult &result)
{
    v5::writeCover(state, input.cover);
    if (!input.cover.uvod.trimmed().isEmpty()) {
        v5::freeTextParagraphs(state, input.cover.uvod);
        appendBody(state, v5::pageBreak(), false, false);
    }
    // The contents stand before the chapters but can be filled only after them, when the headings
    // are known; hence prefillContents comes last.
    v5::writeContents(state);
    for (const AssembleChapter &chapter : input.chapters) {
        convertChapter(state, chapter.markup, chapter.id);
        ++result.chapters;
        result.markersLeft += countMarkers(chapter.markup);
    }
    if (!input.cover.zakluchenie.trimmed().isEmpty())
        v5::freeTextParagraphs(state, input.cover.zakluchenie);
    v5::prefillContents(state);
}

} // namespace

bool isTemplateV5(const QByteArray &templateDocx)
{
    const ZipReader zip(templateDocx);
    if (zip.directory() != ZipReader::Directory::Ok)
        return false;
    const ZipPart styles = zip.read(QStringLiteral("word/styles.xml"));
    if (!styles.found || styles.cut)
        return false;
    const QString text = QString::fromUtf8(styles.data);
    // Both style names must be present; a template with only one of them is not accepted.
    return text.contains(QLatin1String(R"(w:val="Tablica tekst")"))
        && text.contains(QLatin1String(R"(w:val="Korica")"));
}

AssembleResult assembleDocxV5(const AssembleInput &input)
{
    AssembleResult result;
    const TemplatePackage pkg(input.templateDocx);
    if (!pkg.isDocx()) {
        result.error = TemplatePackage::notDocxMessage();
        return result;
    }
    const QString document = pkg.text(QStringLiteral("word/document.xml"));
    V5State state(input, result);
    v5::setUpState(state, document, pkg.text(QStringLiteral("word/styles.xml")));
    writeBody(state, input, result);
    warnRepeatedImages(state, result);
    result.images = state.figureNo;
    // Only errors stop the work; warnings travel with a finished document.
    if (!result.errors.isEmpty()) {
        result.error = failureText(result.errors);
        return result;
    }

    QHash<QString, QString> changed;
    changed.insert(QStringLiteral("word/document.xml"), v5::documentXml(state, document, result));
    // The branches below pick a part by its place in this list, so a reordering must be made in
    // both.
    const QStringList kept {QStringLiteral("word/settings.xml"), QStringLiteral("word/_rels/document.xml.rels"),
                            QStringLiteral("docProps/core.xml"), QStringLiteral("docProps/app.xml")};
    for (const QString &name : kept) {
        // Parts the template does not have are not added.
        if (!pkg.has(name))
            continue;
        const QString old = pkg.text(name);
        if (name == kept.at(0))
            changed.insert(name, v5::settingsXml(old));
        else if (name == kept.at(1))
            changed.insert(name, v5::relationshipsXml(state, old));
        else if (name == kept.at(2))
            changed.insert(name, v5::coreXml(input.cover));
        else
            changed.insert(name, v5::appXml());
    }
    changed.insert(QStringLiteral("[Content_Types].xml"),
                   v5::contentTypesXml(state, pkg.text(QStringLiteral("[Content_Types].xml"))));
    if (!v5::writePackage(state, pkg, changed, &result.docx)) {
        qCWarning(lcTp) << "the assembled package could not be written";
        // A failed write must not hand back half a package or the counts of a document that does
        // not exist.
        result.docx.clear();
        result.headings = result.paragraphs = 0;
        result.error = TemplatePackage::notDocxMessage();
        return result;
    }
    // Set only here, after the package is written; every earlier return carries an error text
    // instead.
    result.ok = true;
    return result;
}

} // namespace tp
