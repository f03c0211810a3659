// Writes a drawing of the water and sewer tests: vik_pdf sit|five|three OUT.pdf.
#include "vikfixtures.h"

#include <QFile>
#include <QGuiApplication>
#include <QSizeF>

// Exits with 2 on a wrong argument count, 1 on an unknown kind or an incomplete write, and 0
// otherwise.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray kind(argv[1]);
    // An unknown kind yields no bytes; the emptiness test below then comes before open(), so an
    // existing output stays as it was.
    const QByteArray bytes = kind == "sit" ? vikfix::situationPdf()
        : kind == "five"                   ? vikfix::fivePagePdf()
        : kind == "three"                  ? vikfix::sheetPdf(QSizeF(595, 842), 3)
                                           : QByteArray();
    QFile out(QString::fromLocal8Bit(argv[2]));
    return !bytes.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()
        ? 0
        : 1;
}
