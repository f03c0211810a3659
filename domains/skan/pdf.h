#pragma once
// The PDF of a scans document, written by hand: one picture a page, JPEG
// files that a reader decodes as they are copied in unchanged, everything
// else decoded and encoded again.
#include "domains/skan/document.h"
#include "folders/registry.h"

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>

namespace skan {

// Page size and the picture's box on it, in PDF points.
struct PageLayout
{
    double pageWidth = 0;
    double pageHeight = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The most pages one PDF takes (a multi-page file counts each of its frames).
constexpr int kMaxPdfPages = 2000;

// Writer state, one per file.
struct PdfOut
{
    QFileDevice *output = nullptr;
    qint64 position = 0;
    QList<qint64> offsets; // by object number − 1; −1 until written
    QList<int> kids;
    bool ok = true;

    int reserve()
    {
        offsets.append(-1);
        return int(offsets.size());
    }
};

PageLayout pageLayout(const QString &format, double w, double h, double rw, double rh);
bool writeObject(PdfOut &out, int number, const QByteArray &dictionary, const QByteArray *data = nullptr);
// The stream data may also come from a file, copied in blocks.
bool writeObjectFromFile(PdfOut &out, int number, const QByteArray &dictionary, QIODevice *data);

struct PdfImage
{
    QByteArray dictionary;
    QByteArray data;       // the stream, unless file is given
    QIODevice *file = nullptr;
};

void writePage(PdfOut &out, const QString &format, const PdfImage &image, int w, int h, int angle,
               double rw, double rh, const QString &notice);

bool writePdf(const QList<folders::Folder> &folders, const Doc &doc, const QString &path,
              const QString &notice, QString *error = nullptr, int *pages = nullptr);

} // namespace skan
