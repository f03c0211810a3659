// Writes a file of the water and sewer plan scripts:
// vik_planfiles plan|scan OUT.pdf, or vik_planfiles book OUT.md (the book of
// sheet В1 on plan.pdf at 1:500, sheet В2 on scan.pdf and the route „Клон 4“
// with the points A, B and C at 0, 30 and 90 m).
#include "domains/vik/text.h"
#include "vik/planpdfs.h"

#include <QFile>
#include <QGuiApplication>

namespace {

vik::Book planBook()
{
    vik::Book book;
    const auto sheet = [](const char *id, const char *file, const char *drawing) {
        kol::Sheet s;
        s.id = QString::fromUtf8(id);
        s.file = QString::fromUtf8(file);
        s.drawing = QString::fromUtf8(drawing);
        s.scale = 500;
        s.mpp = 500 * 0.0254 / 72;
        return s;
    };
    book.sheets << sheet("В1", "plan.pdf", "Ситуация — водопровод") << sheet("В2", "scan.pdf", "Скан");
    vik::Route route;
    route.name = QStringLiteral("Клон 4");
    route.net = vik::Net::Water;
    route.file = QStringLiteral("plan.pdf");
    for (const auto &[name, station] : {std::pair{"A", 0.0}, {"B", 30.0}, {"C", 90.0}}) {
        vik::Point p;
        p.name = QString::fromUtf8(name);
        p.station = station;
        if (station < 90)
            p.pipe = QStringLiteral("PE100 Ø110 SDR17");
        route.points << p;
    }
    book.routes << route;
    return book;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray kind(argv[1]);
    const QByteArray bytes = kind == "plan" ? vikfix::planSheet()
        : kind == "scan"                    ? vikfix::scanSheet()
        : kind == "book"                    ? vik::render(planBook()).toUtf8()
                                            : QByteArray();
    QFile out(QString::fromLocal8Bit(argv[2]));
    return !bytes.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()
        ? 0
        : 1;
}
