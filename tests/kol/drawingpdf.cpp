// Writes a generated drawing: drawingpdf plan|set|takeoff|scan|takeoff-area|door|structure|roof|steel|members|many-members OUT.pdf.
#include "kol/drawingfixture.h"
#include "kol/planfixture.h"
#include "kol/structurefixture.h"
#include "kol/takeofffixture.h"

#include <QFile>

// Exits with 2 on a wrong number of arguments, 1 for an unknown kind or a failed write, and 0 once
// the bytes are written.
int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QByteArray kind(argv[1]);
    // Comparing a QByteArray with a literal compares the characters; argv[1] itself would compare
    // addresses. An unknown kind falls through to an empty array.
    const QByteArray bytes = kind == "plan" ? kolfix::planDrawing()
        : kind == "set"                     ? kolfix::drawingSet(75)
        : kind == "takeoff"                 ? kolfix::takeoffPlan()
        : kind == "scan"                    ? kolfix::scanSheet()
        : kind == "takeoff-area"            ? kolfix::takeoffPlanWithArea()
        : kind == "door"                    ? kolfix::doorPlan()
        : kind == "structure"               ? kolfix::structurePlan()
        : kind == "roof"                    ? kolfix::roofPlan()
        : kind == "steel"                   ? kolfix::steelPlan()
        : kind == "members"                 ? kolfix::membersPlan()
        : kind == "many-members"            ? kolfix::manyMembersPlan()
                                            : QByteArray();
    QFile out(QString::fromLocal8Bit(argv[2]));
    // The empty check comes first, so an unknown kind never opens, and thereby empties, an
    // existing output file.
    return !bytes.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()
        ? 0
        : 1;
}
