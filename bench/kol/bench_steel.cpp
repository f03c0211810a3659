// Speed of the steel catalogue and label resolution: the first
// Catalog::builtIn() (target under 50 ms), against a bare JSON parse of the
// same resource, and resolve() over a mixed corpus of 10 000 drawing labels
// (target at least 100 000 a second), against a plain hash lookup of each
// label's compact form. Prints "name value unit baseline-value ratio"; the
// medians of several runs. Not a test: run it by hand or through
// scripts/bench.sh.
#include "bench/benchstats.h"
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/labeltext.h"
#include "domains/kol/steel/resolve.h"
#include "resources/steel/steelcatalog.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

constexpr int Labels = 10000;
constexpr int Runs = 7;

// Labels as drawings write them: catalogue names, sizes for the formulas,
// plates, fasteners with grades, and words that are no steel at all.
QStringList corpus()
{
    const QStringList shapes = {
        QStringLiteral("HEA %1"),         QStringLiteral("НЕА %1 S355"),      QStringLiteral("IPE %1"),
        QStringLiteral("RHS %1x50x4"),    QStringLiteral("□%1.%1.5"),         QStringLiteral("тръба %1x40x3"),
        QStringLiteral("Ø%1x3"),          QStringLiteral("CHS 60.3x3"),       QStringLiteral("Ф %1"),
        QStringLiteral("PL %1"),          QStringLiteral("-%1x10"),           QStringLiteral("δ=%1"),
        QStringLiteral("L %1x5"),         QStringLiteral("L 50x5 ГОСТ 8509"), QStringLiteral("U %1"),
        QStringLiteral("I %1"),           QStringLiteral("C %1/1.5"),         QStringLiteral("M16x%1 8.8"),
        QStringLiteral("гайка M%1"),      QStringLiteral("шпилка M20x%1"),    QStringLiteral("HV M24x%1 10.9"),
        QStringLiteral("бетон C25/30"),   QStringLiteral("ос %1"),            QStringLiteral("   "),
    };
    QStringList out;
    out.reserve(Labels);
    for (int i = 0; i < Labels; ++i) {
        const int size = 10 * (2 + (i * 7) % 30);
        const QString &shape = shapes.at(i % shapes.size());
        out << (shape.contains(QLatin1String("%1")) ? shape.arg(size) : shape);
    }
    return out;
}

// The built-in file's header and families with as many generated rows as
// the complete catalogue holds (2334 profiles with aliases, 690 fasteners),
// so that the parse of a full-size file is measured while the data is short.
QByteArray fullSize(const QByteArray &builtIn)
{
    QJsonObject root = QJsonDocument::fromJson(builtIn).object();
    const QJsonArray families = root.value(QLatin1String("families")).toArray();
    QJsonArray profiles;
    for (int i = 0; i < 2334; ++i) {
        const QString family = families.at(i % 31).toObject().value(QLatin1String("id")).toString();
        const QString name = QStringLiteral("%1 %2x%3x%4").arg(family).arg(20 + i).arg(10 + i % 50).arg(1 + i % 9);
        profiles.append(QJsonObject{{"family", family},
                                    {"name", name},
                                    {"aliases", QJsonArray{name + QStringLiteral(" A"), name + QStringLiteral(" B")}},
                                    {"h", 20 + i}, {"b", 10 + i % 50}, {"t", 1 + i % 9},
                                    {"A", 3.5}, {"G", 2.7475}, {"AL", 0.2}});
    }
    QJsonArray fasteners;
    for (int i = 0; i < 690; ++i) {
        fasteners.append(QJsonObject{{"family", QStringLiteral("ISO4017")},
                                     {"name", QStringLiteral("M%1×%2").arg(12 + i % 25).arg(10 + i)},
                                     {"d", 12 + i % 25}, {"l", 10 + i}, {"mass", 0.1}});
    }
    root.insert(QLatin1String("profiles"), profiles);
    root.insert(QLatin1String("fasteners"), fasteners);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile file(steelres::catalogPath());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no steel catalogue resource\n");
        return 1;
    }
    const QByteArray bytes = file.readAll();

    // The first call of the process, measured once; then the parse alone.
    QElapsedTimer timer;
    timer.start();
    const kol::steel::Catalog &catalog = kol::steel::Catalog::builtIn();
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    const double jsonMs = bench::medianMs(Runs, [&] { (void)QJsonDocument::fromJson(bytes); });
    const double parseMs = bench::medianMs(Runs, [&] { (void)kol::steel::Catalog::parse(bytes); });
    std::printf("# catalogue: %lld bytes, %lld families, %lld profiles, %lld fasteners\n",
                qlonglong(bytes.size()), qlonglong(catalog.families.size()),
                qlonglong(catalog.profiles.size()), qlonglong(catalog.fasteners.size()));
    bench::printMs("steel_builtin_first", firstMs, jsonMs);
    bench::printMs("steel_catalog_parse", parseMs, jsonMs);
    const QByteArray full = fullSize(bytes);
    const double fullJsonMs = bench::medianMs(Runs, [&] { (void)QJsonDocument::fromJson(full); });
    const double fullParseMs = bench::medianMs(Runs, [&] { (void)kol::steel::Catalog::parse(full); });
    std::printf("# full-size generated catalogue: %lld bytes\n", qlonglong(full.size()));
    bench::printMs("steel_catalog_parse_fullsize", fullParseMs, fullJsonMs);

    const QStringList labels = corpus();
    QHash<QString, int> names;
    for (int i = 0; i < catalog.profiles.size(); ++i)
        names.insert(kol::steel::compact(catalog.profiles.at(i).name), i);
    int sink = 0;
    const double resolveMs = bench::medianMs(Runs, [&] {
        for (const QString &label : labels)
            sink += int(kol::steel::resolve(label, catalog).kind);
    });
    const double lookupMs = bench::medianMs(Runs, [&] {
        for (const QString &label : labels)
            sink += names.value(kol::steel::compact(label), -1);
    });
    const double perSecond = Labels / (resolveMs / 1000);
    const double basePerSecond = Labels / (lookupMs / 1000);
    std::printf("steel_resolve %.0f labels/s %.0f %.3f\n", perSecond, basePerSecond, perSecond / basePerSecond);
    std::printf("# checksum %d\n", sink);
    return 0;
}
