// Prints how many files folders::walkFiles visits below a folder (stopping
// at 100 000), for the bind-mount test that runs in a mount namespace.
#include "folders/files.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    int count = 0;
    (void)folders::walkFiles(QString::fromLocal8Bit(argv[1]),
                             [&count](const QFileInfo &) { return ++count < 100000; });
    std::printf("%d\n", count);
    return 0;
}
