// Writes the two-room test plan to the file named by the first argument.
#include "kol/planfixture.h"

#include <QFile>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    QFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = kolfix::twoRoomPlan();
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
}
