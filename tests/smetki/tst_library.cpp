// The price library: prices in euros, ids, ranked search, objects and the
// prices by object, over files and lines made by hand.
#include "domains/smetki/library.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

using smetki::Entry;
using smetki::Kind;
using smetki::Library;
using smetki::Parsed;

namespace librarytest {

// A library being filled: files and lines appended as a store would.
struct Fill
{
    // Callers reach into this directly to set file and line fields, so such changes must come
    // before lib.build(), which works out prices, ids and objects from them.
    Library lib;

    // Returns the index of the new file in lib.files, which line() stores as fileIndex. Files must
    // only be appended, or the indices already handed out would point at other files.
    int file(const QString &path, QDate date = {}, qint64 mtime = 0)
    {
        Parsed p;
        p.path = path;
        p.date = date;
        p.mtime = mtime;
        lib.files.append(p);
        return int(lib.files.size() - 1);
    }
    // Lines are euros by name unless the caller changes the flags, so tests that are not about
    // currency get their prices back unconverted. The returned reference points into lib.entries
    // and may dangle after the next line() call, so change the entry at once.
    Entry &line(int file, const QString &name, const QString &unit, double price, Kind kind = Kind::Smr)
    {
        Entry e;
        e.fileIndex = file;
        e.name = name;
        e.unit = unit;
        e.price = price;
        e.kind = kind;
        e.currencyKnown = true;
        e.eur = true;
        // The size is read before the append, so the row number runs over the lines of all files:
        // the first line is on row 4, the fourth on row 7, whatever file it belongs to. find()
        // checks both numbers.
        e.place = QStringLiteral("лист „Лист1“, ред %1").arg(lib.entries.size() + 4);
        lib.entries.append(e);
        return lib.entries.last();
    }
};

// Rebuilds the key that a line's id is cut from: path, place, kind, name and unit joined by bars,
// then SHA-1 in hex. The kind is fixed, so it holds for Kind::Smr lines only. ids() needs it to
// match the library's own key exactly, otherwise the names it finds would not collide there.
QByteArray digestOf(const QString &path, const QString &place, const QString &name, const QString &unit)
{
    const QString key = path + u'|' + place + QStringLiteral("|СМР|") + name + u'|' + unit;
    return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
}

} // namespace librarytest

using namespace librarytest;

// Qt Test runs each private slot by itself, and euros_data() supplies the rows for euros(). A slot
// builds its own data, so none depends on another having run.
class TestPriceLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void euros_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("lineCurrency"); // -1 unnamed, 0 leva, 1 euros
        QTest::addColumn<bool>("lineVat");
        QTest::addColumn<QString>("fileCurrency");
        // -1 when the file does not say, 0 for prices without VAT, 1 for prices with it.
        QTest::addColumn<int>("fileVat");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("eur");
        // The expected currencyByDate of the file: how many of its lines name no currency, neither
        // themselves nor through the file, and so had it chosen by date.
        QTest::addColumn<int>("byDate");
        // 19.56 / 1.95583 is 10.0008, so the exact 10.0 expected here also shows that prices are
        // rounded to cents.
        QTest::newRow("leva without VAT") << 19.56 << 0 << false << "" << -1 << QDate() << 10.0 << 0;
        // Both steps apply: 23.47 / 1.95583 gives 12.00, and dividing by 1.2 takes off the VAT and
        // leaves 10.00.
        QTest::newRow("leva, file with VAT") << 23.47 << 0 << false << "" << 1 << QDate() << 10.0 << 0;
        // What the file says about VAT wins over the line, so 12.0 stays whole; in the next row
        // the file is silent and the line's own flag brings it down to 10.0.
        QTest::newRow("line with VAT, file without") << 12.0 << 1 << true << "" << 0 << QDate() << 12.0 << 0;
        QTest::newRow("line with VAT") << 12.0 << 1 << true << "" << -1 << QDate() << 10.0 << 0;
        // An unnamed price is read as euros when the file is dated 2026, and as leva when it is
        // dated up to the last day of 2025 or has no date, as the two rows below show.
        QTest::newRow("unnamed, dated 2026") << 10.0 << -1 << false << "" << -1 << QDate(2026, 1, 10) << 10.0 << 1;
        QTest::newRow("unnamed, dated 2025") << 19.56 << -1 << false << "" << -1 << QDate(2025, 12, 31) << 10.0 << 1;
        QTest::newRow("unnamed, no date") << 19.56 << -1 << false << "" << -1 << QDate() << 10.0 << 1;
        // The currency of the file overrides the line's, so 10.0 stays 10.0 although the line says
        // leva.
        QTest::newRow("file in EUR, line in leva") << 10.0 << 0 << false << "EUR" << -1 << QDate() << 10.0 << 0;
        // BGN on the file beats both the euro flag of the line and the 2026 date, and as the
        // currency is named, nothing counts as taken by date.
        QTest::newRow("file in BGN, line in euros") << 19.56 << 1 << false << "BGN" << -1 << QDate(2026, 2, 1)
                                                    << 10.0 << 0;
    }
    void euros()
    {
        QFETCH(double, price);
        QFETCH(int, lineCurrency);
        QFETCH(bool, lineVat);
        QFETCH(QString, fileCurrency);
        QFETCH(int, fileVat);
        QFETCH(QDate, date);
        QFETCH(double, eur);
        QFETCH(int, byDate);
        Fill f;
        const int file = f.file(QStringLiteral("Обект/Оферта.xlsx"), date);
        f.lib.files[file].currency = fileCurrency;
        f.lib.files[file].vat = fileVat;
        Entry &e = f.line(file, QStringLiteral("Изкоп ръчен"), QStringLiteral("м3"), price);
        e.currencyKnown = lineCurrency >= 0;
        e.eur = lineCurrency == 1;
        e.withVat = lineVat;
        f.lib.build();
        QCOMPARE(f.lib.entries.size(), 1);
        QCOMPARE(f.lib.entries.first().priceEur, eur);
        QCOMPARE(f.lib.files.first().currencyByDate, byDate);
        QCOMPARE(f.lib.count(Kind::Smr), 1);
    }

    // A line priced 0 and an excluded file's lines count nowhere.
    void dropped()
    {
        Fill f;
        const int a = f.file(QStringLiteral("Обект/А.xlsx"));
        const int b = f.file(QStringLiteral("Обект/Б.xlsx"));
        f.line(a, QStringLiteral("Бетон В25"), QStringLiteral("м3"), 0).currencyKnown = false;
        // Above zero, yet 0.004 euros rounds to 0.00, so the line goes the same way as one priced
        // 0.
        f.line(a, QStringLiteral("Кофраж"), QStringLiteral("м2"), 0.004);
        f.line(a, QStringLiteral("Арматура"), QStringLiteral("кг"), 2.5, Kind::Material);
        f.line(b, QStringLiteral("Бетон В30"), QStringLiteral("м3"), 150).currencyKnown = false;
        f.lib.files[b].excluded = true;
        f.lib.build();
        QCOMPARE(f.lib.entries.size(), 1);
        QCOMPARE(f.lib.entries.first().name, QStringLiteral("Арматура"));
        QCOMPARE(f.lib.count(Kind::Smr), 0);
        QCOMPARE(f.lib.count(Kind::Material), 1);
        QCOMPARE(f.lib.files.at(a).currencyByDate, 1); // dropped, still taken by date
        QCOMPARE(f.lib.files.at(b).currencyByDate, 0);
        // One count for each kind; an excluded file keeps none, although it holds a priced line.
        QCOMPARE(f.lib.files.at(b).kindCounts, (std::array<int, 4>{0, 0, 0, 0}));
        QVERIFY(f.lib.files.at(a).mostlyEur);
        QVERIFY(f.lib.find(QStringLiteral("бетон"), {}, {}, 10, 0).isEmpty());
    }

    // Ids: the shortest prefix that no other line's digest shares, so an id
    // of a line that is gone names no line, never its neighbour.
    void ids()
    {
        // Path, place and unit are the same for the search below and for the lines built later; if
        // one differed, the digests would differ and the collision would be lost.
        const QString path = QStringLiteral("Папка/Сметка.xlsx");
        const QString place = QStringLiteral("лист „Лист1“, ред 4");
        QHash<QByteArray, QString> seen;
        QString first;
        QString second;
        // Looks for two names whose digests share their first six hex digits. There are 16^6,
        // about 16.8 million, such prefixes, so by the birthday rule a pair turns up after some
        // five thousand names. The search is deterministic, so every run finds the same pair.
        for (int i = 0; first.isEmpty(); ++i) {
            const QString name = QStringLiteral("Работа %1").arg(i);
            const QByteArray prefix = digestOf(path, place, name, QStringLiteral("м2")).left(6);
            if (seen.contains(prefix)) {
                first = seen.value(prefix);
                second = name;
            }
            seen.insert(prefix, name);
        }
        // The caller owns the returned Fill and puts it in a unique_ptr.
        const auto build = [&](const QStringList &names) {
            auto *f = new Fill;
            const int file = f->file(path);
            for (const QString &n : names) {
                // Replaces the row that line() made up, since the place is part of the digest.
                f->line(file, n, QStringLiteral("м2"), 10).place = place;
            }
            // A line outside the collision, which shows that only the colliding ids grow.
            f->line(file, QStringLiteral("Друго"), QStringLiteral("м2"), 10).place = place;
            f->lib.build();
            return f;
        };
        std::unique_ptr<Fill> both(build({first, second}));
        const QString idA = both->lib.entries.at(0).id;
        const QString idB = both->lib.entries.at(1).id;
        QVERIFY(idA.size() >= 7 && idB.size() >= 7);
        QVERIFY(idA != idB);
        QCOMPARE(idA.left(6), idB.left(6));
        QCOMPARE(both->lib.entries.at(2).id.size(), 6);
        // Lookup ignores case and surrounding spaces, and returns a pointer into lib.entries, not
        // a copy.
        QCOMPARE(both->lib.entry(QStringLiteral("  %1 ").arg(idB.toUpper())), &both->lib.entries.at(1));
        QCOMPARE(both->lib.entry(idA), &both->lib.entries.at(0));
        // The six shared digits fit two lines, so they name neither.
        QVERIFY(!both->lib.entry(idA.left(6)));

        std::unique_ptr<Fill> alone(build({second}));
        // Without its neighbour the second line needs only six digits. The longer idA differs from
        // its digest after those six, so the lookup below finds nothing instead of falling back to
        // this line.
        QCOMPARE(alone->lib.entries.first().id, idB.left(6));
        QVERIFY(!alone->lib.entry(idA));
        QVERIFY(!alone->lib.entry(QStringLiteral("zzzzzz")));
    }

    void find()
    {
        Fill f;
        const int rev1 = f.file(QStringLiteral("Обект/КСС Детска градина рев 1.xlsx"), QDate(2024, 3, 1));
        const int rev2 = f.file(QStringLiteral("Обект/КСС Детска градина рев 2.xlsx"), QDate(2024, 3, 1));
        const int rev3 = f.file(QStringLiteral("Обект/КСС Детска градина рев 3.xlsx"), QDate(2024, 3, 1));
        const int other = f.file(QStringLiteral("Друго/Оферта Склад.xlsx"));
        for (int file : {rev1, rev2, rev3})
            f.line(file, QStringLiteral("Полагане на бетон В25"), QStringLiteral("м3"), 150);
        f.line(other, QStringLiteral("Полагане на бетон В25"), QStringLiteral("м3"), 150);
        f.line(other, QStringLiteral("Полагане на бетон В25 с помпа"), QStringLiteral("м2"), 170);
        f.line(rev3, QStringLiteral("Арматура"), QStringLiteral("кг"), 2.5, Kind::Material);
        f.line(rev3, QStringLiteral("Арматура"), QStringLiteral("м2"), 9, Kind::Material);
        for (int file : {rev1, rev2, rev3})
            f.line(file, QStringLiteral("Хидроизолация"), QStringLiteral("м2"), 20);
        f.lib.build();

        QList<smetki::Hit> once = f.lib.find(QStringLiteral("хидроизолация"), QStringLiteral("м2"), {}, 10, 0);
        QCOMPARE(once.size(), 1); // three revisions of one estimate
        QCOMPARE(once.first().objects, 1);

        // The query leaves out "на" and writes the unit as "куб.м", yet it still scores 100 and is
        // exact: small words do not count and spellings of one unit are equal.
        QList<smetki::Hit> hits = f.lib.find(QStringLiteral("полагане бетон в25"), QStringLiteral("куб.м"), {}, 10, 0);
        QCOMPARE(hits.size(), 1); // four files, one name and price; the m2 line is another unit
        QCOMPARE(hits.first().score, 100);
        QVERIFY(hits.first().exact);
        // The three revisions are one object and the offer is the second, so four lines give 2.
        QCOMPARE(hits.first().objects, 2);
        // The hit shows a line from a dated file before the undated offer; the three revisions
        // share a date, and the first of them is taken.
        QCOMPARE(hits.first().entry->fileIndex, rev1);

        hits = f.lib.find(QStringLiteral("Полагане на бетон В25"), QString(), {}, 10, 0);
        QCOMPARE(hits.size(), 2);
        QVERIFY(!hits.first().exact); // no unit asked
        QVERIFY(hits.at(1).score < 100);

        // Tonnes and kilograms convert into each other, so the kg line matches; the m2 line of the
        // same name does not.
        hits = f.lib.find(QStringLiteral("Арматура"), QStringLiteral("т"), {Kind::Material}, 10, 0);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().entry->unit, QStringLiteral("кг"));
        QCOMPARE(hits.first().objects, 1);
        QVERIFY(f.lib.find(QStringLiteral("Арматура"), QStringLiteral("т"), {Kind::Smr}, 10, 0).isEmpty());
        // A limit of 0 gives nothing, and so does a least score of 101, since a full match is 100.
        // A query made only of small words has nothing left to match.
        QVERIFY(f.lib.find(QStringLiteral("Арматура"), QString(), {}, 0, 0).isEmpty());
        QVERIFY(f.lib.find(QStringLiteral("Арматура"), QString(), {}, 10, 101).isEmpty());
        QVERIFY(f.lib.find(QStringLiteral("на и с"), QString(), {}, 10, 0).isEmpty());

        // The list of hits is gone after this statement; e is used later because a hit points at
        // the entry in the library.
        const Entry &e = *f.lib.find(QStringLiteral("Арматура"), QStringLiteral("кг"), {}, 1, 0).first().entry;
        QCOMPARE(f.lib.source(f.lib.entries.first()),
                 QStringLiteral("Обект/КСС Детска градина рев 1.xlsx, лист „Лист1“, ред 4 (03.2024)"));
        QVERIFY(f.lib.source(e).endsWith(u"(03.2024)"));
        // An undated file leaves the brackets empty. The fourth entry is the offer's first line,
        // as build() keeps the order and drops nothing here.
        QCOMPARE(f.lib.source(f.lib.entries.at(3)), QStringLiteral("Друго/Оферта Склад.xlsx, лист „Лист1“, ред 7 ()"));
        // Unlike find(), exact() does not merge equal lines: all four come back. It also needs a
        // unit, so the empty one below gives none.
        QCOMPARE(f.lib.exact(QStringLiteral("полагане бетон в25"), QStringLiteral("м3"), {Kind::Material, Kind::Smr}).size(), 4);
        QVERIFY(f.lib.exact(QStringLiteral("полагане бетон в25"), QString(), {Kind::Smr}).isEmpty());
    }

    // A size in digits: a line with other digits ranks below one without.
    void numberWords()
    {
        Fill f;
        const int file = f.file(QStringLiteral("Обект/Цени.xlsx"));
        f.line(file, QStringLiteral("Тръба PVC ф75"), QStringLiteral("м"), 10);
        f.line(file, QStringLiteral("Тръба PVC"), QStringLiteral("м"), 11);
        f.line(file, QStringLiteral("Тръба PVC ф110 канал"), QStringLiteral("м"), 12);
        f.lib.build();
        // The prices tell the lines apart: 12 has the right size and an extra word, 11 has no
        // size, 10 has the wrong one.
        const QList<smetki::Hit> hits = f.lib.find(QStringLiteral("тръба PVC ф110"), QStringLiteral("м"), {}, 10, 0);
        QCOMPARE(hits.size(), 3);
        QCOMPARE(hits.at(0).entry->price, 12.0);
        QCOMPARE(hits.at(1).entry->price, 11.0);
        QCOMPARE(hits.at(2).entry->price, 10.0);
    }

    // Chains of scores 0.004 apart: the ranking is no strict order there,
    // yet the sort keeps every candidate and orders scores far apart.
    void rankingFuzz()
    {
        // Fixed seeds, here and in the shuffle, so a failing round can be repeated.
        QRandomGenerator rng(402);
        for (int round = 0; round < 10000; ++round) {
            QList<smetki::Ranked> list;
            const int n = 1 + int(rng.bounded(60));
            double score = 0.3 + rng.bounded(0.5);
            for (int i = 0; i < n; ++i) {
                smetki::Ranked r;
                r.index = i;
                // Three times in four the score climbs by 0.004 from the last link; otherwise it
                // is a stray value that leaves the chain where it was. With 0.500, 0.504 and
                // 0.508, neighbours are close enough for the date to decide while the ends are
                // not, so "ranks equal" does not carry over.
                r.score = rng.bounded(4) == 0 ? rng.bounded(1.0) : (score += 0.004);
                if (rng.bounded(3) != 0)
                    r.date = QDate(2020 + int(rng.bounded(6)), 1 + int(rng.bounded(12)), 1);
                list.append(r);
            }
            std::shuffle(list.begin(), list.end(), std::mt19937(round));
            smetki::rankCandidates(list);
            QCOMPARE(list.size(), n);
            QList<bool> met(n, false);
            for (const smetki::Ranked &r : std::as_const(list)) {
                // With the size already checked, each index being in range and met once means no
                // candidate was lost or doubled. The order itself is not checked here.
                QVERIFY(r.index >= 0 && r.index < n && !met.at(r.index));
                met[r.index] = true;
            }
        }
        QList<smetki::Ranked> apart{{0, 0.2, {}, false}, {1, 0.9, {}, false}, {2, 0.5, QDate(2020, 1, 1), false},
                                    {3, 0.503, QDate(2024, 1, 1), false}};
        smetki::rankCandidates(apart);
        QCOMPARE(apart.at(0).index, 1);
        QCOMPARE(apart.at(1).index, 3); // within half a point: the later file
        QCOMPARE(apart.at(2).index, 2);
        QCOMPARE(apart.at(3).index, 0);
    }

    void objects()
    {
        Fill f;
        // Both revisions have one date, and the lower one has the later mtime, so the newer()
        // checks below show that the revision number in the name counts before mtime.
        const int rev2 = f.file(QStringLiteral("Папка/КСС Детска градина рев 2.xlsx"), QDate(2024, 5, 1), 2000);
        const int rev3 = f.file(QStringLiteral("Папка/КСС Детска градина рев 3.xlsx"), QDate(2024, 5, 1), 1000);
        const int kssA = f.file(QStringLiteral("Папка/Училище/КСС.xlsx"));
        const int kssB = f.file(QStringLiteral("Папка/Болница/КСС.xlsx"));
        const int copy = f.file(QStringLiteral("Папка/Стари/КСС Детска градина копие.xlsx"));
        f.line(rev2, QStringLiteral("Изкоп"), QStringLiteral("м3"), 10);
        f.line(rev2, QStringLiteral("Арматура"), QStringLiteral("кг"), 2);
        f.line(rev3, QStringLiteral("Изкоп"), QStringLiteral("м3"), 12);
        f.line(rev3, QStringLiteral("Изкоп ръчен"), QStringLiteral("м3"), 14);
        f.line(rev3, QStringLiteral("Арматура"), QStringLiteral("кг"), 3);
        // Generic names in different folders with three equal works but no quantities: this is not
        // enough to join them. objectsByLines() adds quantities and they do join.
        for (int file : {kssA, kssB}) {
            f.line(file, QStringLiteral("Бетон"), QStringLiteral("м3"), 100);
            f.line(file, QStringLiteral("Кофраж"), QStringLiteral("м2"), 20);
            f.line(file, QStringLiteral("Мазилка"), QStringLiteral("м2"), 8);
        }
        f.line(copy, QStringLiteral("Изкоп"), QStringLiteral("м3"), 9);
        f.lib.build();
        const auto objectOf = [&](int file) { return f.lib.files.at(file).object; };
        QCOMPARE(objectOf(rev2), objectOf(rev3));
        QVERIFY(f.lib.newer(rev3, rev2));
        QVERIFY(!f.lib.newer(rev2, rev3));
        QVERIFY(objectOf(kssA) != objectOf(kssB));
        QVERIFY(objectOf(copy) != objectOf(rev3)); // shares one work only

        const Entry *old = &f.lib.entries.at(1); // "Арматура", рев 2 only in the list
        const Entry *dig2 = &f.lib.entries.at(0);
        const Entry *dig3 = &f.lib.entries.at(2);
        // The group keeps only the line from the newest file of the object, so 10 from the older
        // revision does not enter the median, and listing it twice changes nothing.
        QList<smetki::ObjectPrice> groups = f.lib.byObject({dig2, dig3, dig2}, QStringLiteral("м3"), false);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().entries, (QList<const Entry *>{dig3}));
        QCOMPARE(groups.first().median, 12.0);

        groups = f.lib.byObject({old}, QStringLiteral("т"), false);
        QCOMPARE(groups.first().entries, (QList<const Entry *>{old}));
        // The median is per asked unit: 2 euros per kg is 2000 per tonne.
        QCOMPARE(groups.first().median, 2000.0);
        // With true, the line is swapped for the same work in the object's newest file: 3 per kg,
        // hence 3000. With false, above, the older line stands because no newer one was passed in.
        groups = f.lib.byObject({old}, QStringLiteral("т"), true);
        QCOMPARE(groups.first().entries, (QList<const Entry *>{&f.lib.entries.at(4)}));
        QCOMPARE(groups.first().median, 3000.0);

        groups = f.lib.byObject({&f.lib.entries.at(5), &f.lib.entries.at(8)}, QStringLiteral("м3"), false);
        QCOMPARE(groups.size(), 2);
    }

    // Two estimates named alike in one first-level folder: joined when most
    // of their works agree; two generic names when the quantities agree.
    void objectsByLines()
    {
        Fill f;
        const int a = f.file(QStringLiteral("Папка/ДГ/Детска градина.xlsx"));
        const int b = f.file(QStringLiteral("Папка/ДГ/Стари/Детска градина копие.xlsx"));
        // The same name and the same four works as the first file, but under another folder below
        // "Папка", so it stays an object of its own.
        const int c = f.file(QStringLiteral("Папка/Друго/Детска градина.xlsx"));
        const int kssA = f.file(QStringLiteral("П1/КСС.xlsx"));
        const int kssB = f.file(QStringLiteral("П2/КСС.xlsx"));
        for (int file : {a, b, c})
            for (const char *name : {"Изкоп", "Бетон", "Кофраж", "Мазилка"})
                f.line(file, QString::fromUtf8(name), QStringLiteral("м3"), 10);
        for (int file : {kssA, kssB}) {
            for (const char *name : {"Изкоп", "Бетон", "Кофраж"}) {
                Entry &e = f.line(file, QString::fromUtf8(name), QStringLiteral("м3"), 10);
                // Equal quantities are what joins these two, although their folders have nothing
                // in common.
                e.hasQty = true;
                e.qty = 12.5;
            }
        }
        f.lib.build();
        QCOMPARE(f.lib.files.at(a).object, f.lib.files.at(b).object);
        QVERIFY(f.lib.files.at(c).object != f.lib.files.at(a).object);
        QCOMPARE(f.lib.files.at(kssA).object, f.lib.files.at(kssB).object);
    }

    // A library with no files must still build, and each query then returns an empty list, 0 or
    // null.
    void empty()
    {
        Library lib;
        lib.build();
        QVERIFY(lib.find(QStringLiteral("бетон"), {}, {}, 10, 0).isEmpty());
        QCOMPARE(lib.count(Kind::Labour), 0);
        QVERIFY(!lib.entry(QStringLiteral("abcdef")));
        QVERIFY(lib.byObject({}, {}, true).isEmpty());
    }
};

ZMO_TEST(TestPriceLibrary)
#include "tst_library.moc"
