#pragma once
#include "folders/textcache.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <memory>

// A document reader for the text-cache tests that counts its calls. A file's
// bytes are its text (UTF-8). A ".pdf" file holds the text with its page
// marks and gives the kind "pdf" with the number of marks as its page count.
// A text "!error REASON" fails with REASON; "!repeat N" gives N letters.
class FakeReader
{
public:
    delo::TextCache::Reader fn() const
    {
        const std::shared_ptr<std::atomic<int>> calls = m_calls;
        return [calls](const QString &path) {
            ++*calls;
            return read(path);
        };
    }
    int calls() const { return m_calls->load(); }

    static DocContent read(const QString &path)
    {
        DocContent c;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            c.error = QStringLiteral("Файлът не може да бъде отворен.");
            return c;
        }
        const QString text = QString::fromUtf8(f.readAll());
        if (text.startsWith(QLatin1String("!error "))) {
            c.error = text.mid(7);
            return c;
        }
        c.ok = true;
        c.kind = QStringLiteral("text");
        c.text = text.startsWith(QLatin1String("!repeat "))
                     ? QString(text.mid(8).toInt(), QChar(u'я'))
                     : text;
        if (QFileInfo(path).suffix() == QLatin1String("pdf")) {
            c.kind = QStringLiteral("pdf");
            c.pages = int(text.count(QRegularExpression(QStringLiteral("--- стр\\. \\d+ ---"))));
        }
        return c;
    }

private:
    std::shared_ptr<std::atomic<int>> m_calls = std::make_shared<std::atomic<int>>(0);
};

// The text of a PDF as the reader gives it: a page mark before each page.
inline QString pdfText(const QStringList &pages)
{
    QString out;
    for (int i = 0; i < pages.size(); ++i)
        out += QStringLiteral("\n--- стр. %1 ---\n%2\n").arg(QString::number(i + 1), pages.at(i).trimmed());
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}
