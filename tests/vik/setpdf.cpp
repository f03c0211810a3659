// Writes a drawing set of N numbered pages: vik_setpdf N OUT.pdf.
#include "kol/drawingfixture.h"

#include <QFile>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const int pages = QByteArray(argv[1]).toInt();
    const QByteArray bytes = pages > 0 ? kolfix::drawingSet(pages) : QByteArray();
    QFile out(QString::fromLocal8Bit(argv[2]));
    return !bytes.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
}
