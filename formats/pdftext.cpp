#include "formats/pdftext.h"

#include "formats/log.h"

#include <QPdfDocument>
#include <QPdfSelection>

namespace formats {

// Every page gets its marker "--- стр. N ---", also a page without text: the
// folders' text search finds pages by it.
DocContent readPdfText(const QString &path)
{
    DocContent c;
    QPdfDocument pdf;
    const QPdfDocument::Error error = pdf.load(path);
    if (error != QPdfDocument::Error::None) {
        qCDebug(lcFormats) << "PDF not loaded:" << path << error;
        c.error = error == QPdfDocument::Error::IncorrectPassword
            ? QStringLiteral("PDF файлът е защитен с парола.")
            : QStringLiteral("PDF файлът не може да бъде прочетен.");
        return c;
    }
    c.ok = true;
    c.kind = QStringLiteral("pdf");
    c.format = QStringLiteral("pdf");
    c.pages = pdf.pageCount();
    QString text;
    bool anyText = false;
    for (int i = 0; i < c.pages; ++i) {
        const QString page = pdf.getAllText(i).text().trimmed();
        anyText = anyText || !page.isEmpty();
        text += QStringLiteral("\n--- стр. %1 ---\n").arg(i + 1) + page + QLatin1Char('\n');
    }
    c.text = text.trimmed();
    if (!anyText)
        c.note = QStringLiteral("PDF файлът няма текстов слой — вероятно е сканиран документ.");
    return c;
}

} // namespace formats
