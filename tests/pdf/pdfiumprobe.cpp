// Runs the PDF engine's loading attempt in a process of its own and prints
// its result: "ok" or "fail", the message, the library path, and whether a
// second call repeated the same answer.
#include "formats/pdfium.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString first, second;
    const bool ok = kol::Pdfium::ensureLoaded(&first);
    const bool again = kol::Pdfium::ensureLoaded(&second);
    const QString out = QStringList{ok ? QStringLiteral("ok") : QStringLiteral("fail"), first,
                                    kol::Pdfium::libraryPath(),
                                    (ok == again && first == second) ? QStringLiteral("same")
                                                                     : QStringLiteral("differs")}
                            .join(QLatin1Char('\n'));
    std::fputs(out.toUtf8().constData(), stdout);
    return 0;
}
