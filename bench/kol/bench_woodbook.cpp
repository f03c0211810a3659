// Speed of the timber book's text: renderWood of 50 series of 2 000 members
// each, their fields tapering so that the members take some 400 different
// lengths, and 200 single members (about 100 000 pieces), on 5 sheets; and
// the timber schedule alone. Their baseline, measured in the same run, is
// grouping the same pieces, made beforehand, in a QHash by (kind, b, h,
// length). Prints "name value unit baseline-value ratio" and a comment line
// with the sizes.
#include "bench/benchstats.h"
#include "domains/kol/books.h"
#include "domains/kol/woodschedule.h"
#include "domains/kol/woodseries.h"

#include <QGuiApplication>
#include <QHash>
#include <QLineF>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Sheets = 5;
constexpr int Series = 50;
constexpr int Members = 200;
constexpr int Runs = 5;

const QString kKinds[] = {QStringLiteral("Ребра 8/16"), QStringLiteral("Греди 10/20"),
                          QStringLiteral("Летви 3/5"), QStringLiteral("Столици 14/14"),
                          QStringLiteral("Контралетви 5/5")};

kol::WoodBook makeBook()
{
    kol::WoodBook book;
    for (int s = 0; s < Sheets; ++s) {
        kol::Sheet sheet;
        sheet.id = QStringLiteral("Д%1").arg(s + 1);
        sheet.file = QStringLiteral("plan.pdf");
        sheet.page = s + 1;
        sheet.mpp = 0.01;
        book.sheets << sheet;
    }
    for (int i = 0; i < Series; ++i) {
        // 2 000 positions at 0,5 m: a support of 1 000 m, the field 2 m deep
        // at one end and 6 m at the other.
        kol::WoodItem item;
        item.no = i + 1;
        item.group = QStringLiteral("roof");
        item.level = QStringLiteral("покрив");
        item.kind = kKinds[i % 5];
        item.sheet = book.sheets.at(i % Sheets).id;
        item.method = kol::WoodMethod::Series;
        item.b = 0.08;
        item.h = 0.16;
        item.step = 0.5;
        const double y = (i / Sheets) * 800.0;
        item.points = QPolygonF({{0, y}, {99950, y}, {99950, y + 600}, {0, y + 200}});
        book.items << item;
    }
    for (int i = 0; i < Members; ++i) {
        kol::WoodItem item;
        item.no = Series + i + 1;
        item.group = QStringLiteral("roof");
        item.level = QStringLiteral("покрив");
        item.kind = kKinds[i % 5];
        item.sheet = book.sheets.at(i % Sheets).id;
        item.b = 0.14;
        item.h = 0.14;
        const double y = 10000 + i * 10.0;
        item.points = QPolygonF({{0, y}, {150.0 + (i * 37) % 500, y}});
        book.items << item;
    }
    return book;
}

struct Key
{
    QString kind;
    double b = 0;
    double h = 0;
    double length = 0;
    bool operator==(const Key &o) const
    {
        return kind == o.kind && b == o.b && h == o.h && length == o.length;
    }
};

size_t qHash(const Key &k, size_t seed = 0)
{
    return qHashMulti(seed, k.kind, k.b, k.h, k.length);
}

// The pieces as the schedule would take them: kind, section, length.
QList<Key> pieces(const kol::WoodBook &book)
{
    QList<Key> out;
    for (const kol::WoodItem &item : book.items) {
        const double mpp = book.mpp(item.sheet);
        const QString kind = item.kind.trimmed().toUpper();
        if (item.method == kol::WoodMethod::Series) {
            for (const kol::SeriesMember &m : kol::seriesMembers(item, mpp))
                out << Key{kind, item.b, item.h, std::nearbyint(m.length * 100) / 100};
        } else {
            for (int k = 1; k < item.points.size(); ++k) {
                const double len = QLineF(item.points.at(k - 1), item.points.at(k)).length() * mpp;
                out << Key{kind, item.b, item.h, std::nearbyint(len * 100) / 100};
            }
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);

    const kol::WoodBook book = makeBook();
    const QList<Key> all = pieces(book);
    qsizetype groups = 0;
    const double hashMs = bench::medianMs(Runs, [&] {
        QHash<Key, int> rows;
        for (const Key &k : all)
            ++rows[k];
        groups = rows.size();
    });
    qsizetype rows = 0;
    const double scheduleMs = bench::medianMs(Runs, [&] { rows = kol::timberSchedule(book).rows.size(); });
    qsizetype chars = 0;
    const double renderMs = bench::medianMs(Runs, [&] { chars = kol::renderWood(book).size(); });
    std::printf("# %d series and %d members on %d sheets: %lld pieces, %lld rows (baseline %lld "
                "groups), %lld characters written\n",
                Series, Members, Sheets, static_cast<long long>(all.size()),
                static_cast<long long>(rows), static_cast<long long>(groups),
                static_cast<long long>(chars));
    std::printf("wood_schedule_ms %.2f ms %.2f %.2f\n", scheduleMs, hashMs,
                hashMs > 0 ? scheduleMs / hashMs : 0.0);
    std::printf("wood_render_ms %.2f ms %.2f %.2f\n", renderMs, hashMs,
                hashMs > 0 ? renderMs / hashMs : 0.0);
    return 0;
}
