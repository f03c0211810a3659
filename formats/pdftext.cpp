#include "formats/pdftext.h"

#include "formats/log.h"
#include "formats/pdfdocument.h"
#include "formats/pdfium.h"

namespace formats {

// The text is read with the program's own PDF engine: its page-tree walk ends
// on cycles, and every page is first loaded on trial under limits (see
// kol::PdfDocument::pageError), so a hostile file cannot hold the reader.
// Every page gets its marker "--- стр. N ---", also a page without text: the
// folders' text search finds pages by it.
DocContent readPdfText(const QString &path)
{
    DocContent c;
    QString error;
    if (!kol::Pdfium::ensureLoaded(&error)) {
        c.error = QStringLiteral("PDF двигателят не е зареден: %1").arg(error);
        return c;
    }
    kol::PdfDocument pdf;
    if (!pdf.open(path, &error)) {
        qCDebug(lcFormats) << "PDF not loaded:" << path << error;
        c.error = pdf.openErrorCode() == kol::fpdf::ErrPassword
            ? QStringLiteral("PDF файлът е защитен с парола.")
            : QStringLiteral("PDF файлът не може да бъде прочетен.");
        return c;
    }
    c.kind = QStringLiteral("pdf");
    c.format = QStringLiteral("pdf");
    c.pages = pdf.pageCount();
    QString text;
    QStringList pageErrors;
    bool anyText = false;
    for (int i = 0; i < c.pages; ++i) {
        const QString page = pdf.text(i).trimmed();
        const QString pageError = pdf.pageError(i);
        if (!pageError.isEmpty())
            pageErrors << pageError;
        anyText = anyText || !page.isEmpty();
        text += QStringLiteral("\n--- стр. %1 ---\n").arg(i + 1) + page + QLatin1Char('\n');
    }
    if (c.pages > 0 && pageErrors.size() == c.pages) {
        c.error = QStringLiteral("PDF файлът не може да бъде прочетен. %1").arg(pageErrors.first());
        c.kind.clear();
        c.format.clear();
        c.pages = 0;
        return c;
    }
    c.ok = true;
    c.text = text.trimmed();
    if (!anyText)
        pageErrors << QStringLiteral("PDF файлът няма текстов слой — вероятно е сканиран документ.");
    c.note = pageErrors.join(QLatin1Char(' '));
    return c;
}

} // namespace formats
