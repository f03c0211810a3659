// The acts and the site data as documents of an order: what the store
// accepts and refuses, which ids the act kind owns, titles, loading in
// catalogue order and the next free number.
#include "akt/akttest.h"
#include "support/testmain.h"

#include "domains/akt/documents.h"
#include "domains/akt/forms.h"
#include "domains/akt/identity.h"
#include "orders/orderstore.h"

#include <tuple>

using akttest::actText;

namespace {

// Reduces the acts to their ids and keeps the list's order, so one comparison checks both which
// acts were loaded and how they were sorted.
QStringList idsOf(const QList<akt::LoadedAct> &acts)
{
    QStringList ids;
    for (const akt::LoadedAct &a : acts)
        ids.append(a.id);
    return ids;
}

} // namespace

class TestActDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(akttest::useStubCatalogue()); }

    // Each expected message opens with the title derived from the document id, not from the text:
    // the first row writes form 18 under akt/12-01 and is still reported as „Акт обр. 12 № 1“.
    void refusals_data()
    {
        QTest::addColumn<QString>("docId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("form outside the catalogue")
            << "akt/12-01" << actText(QStringLiteral("18"), 1, QString())
            << "Документът „Акт обр. 12 № 1“ не е записан: Непознат образец „18“ — образците са 1, 2, 2а, 3–17.";
        QTest::newRow("act check")
            << "akt/12-01" << actText(QStringLiteral("12"), 1, QStringLiteral("2024-03-01"))
            << "Документът „Акт обр. 12 № 1“ не е записан: Датата „2024-03-01“ трябва да е дд.мм.гггг.";
        QTest::newRow("site data")
            << "akt-danni" << "## Строеж\nСтроеж: Склад\n## Бележки"
            << "Документът „Строеж и участници (Наредба № 3)“ не е записан: Ред 3: разделите са „## Строеж“ и „## Лица“ — „Бележки“";
        // Only the canonical spelling of an act id is an act: other
        // spellings would share its file.
        for (const char *id : {"akt/5-1", "akt/02-01", "akt/5-99999999999", "akt/5-00", "akt/5а-01x"}) {
            // The text is the same plain act of form 5 in each row, so the id alone decides the
            // refusal. The ids hold a one-digit number, a leading zero in the form, a number too
            // large for 32 bits, number zero and a trailing letter. The last one contains a
            // Cyrillic letter, hence fromUtf8.
            QTest::newRow(id) << QString::fromUtf8(id) << actText(QStringLiteral("5"), 1, QString())
                              << QStringLiteral("Няма документ „%1“ в тази поръчка.").arg(QString::fromUtf8(id));
        }
    }
    void refusals()
    {
        QFETCH(QString, docId);
        QFETCH(QString, text);
        QFETCH(QString, error);
        akttest::ActsOrder o;
        QString reason;
        QVERIFY(!o.write(docId, text, &reason));
        QCOMPARE(reason, error);
        // Version 0 means that nothing was stored, so a refused write must not leave a first
        // version behind.
        QCOMPARE(o.store->version(o.order, docId), 0);
    }

    // Nothing is written here: titles come from the id alone. An id of the unknown form 18 still
    // has a type and falls back to the general title, so the lookup must not depend on the form
    // being in the catalogue.
    void titles_data()
    {
        QTest::addColumn<QString>("docId");
        QTest::addColumn<QString>("title");
        QTest::newRow("order book") << "akt/4-01" << "Заповедна книга № 1";
        QTest::newRow("2а") << "akt/2а-02" << "Протокол обр. 2а № 2";
        QTest::newRow("unknown form") << "akt/18-01" << "Акт по Наредба № 3";
        QTest::newRow("site data") << "akt-danni" << "Строеж и участници (Наредба № 3)";
    }
    void titles()
    {
        QFETCH(QString, docId);
        QFETCH(QString, title);
        akttest::ActsOrder o;
        const DocumentType *type = o.store->type(docId);
        QVERIFY(type);
        QCOMPARE(type->titleFor(docId), title);
        QCOMPARE(type->viewer(), QStringLiteral("akt"));
    }

    void loadsInCatalogueOrder()
    {
        akttest::ActsOrder o;
        // The acts are written out of order on purpose. Form 2а must come before 3, and 3 before
        // 12, which a plain text sort of the ids would not give.
        const std::tuple<const char *, const char *, int> written[] = {
            {"akt/12-02", "12", 2}, {"akt/3-01", "3", 1},  {"akt/2а-05", "2а", 5}, {"akt/16-01", "16", 1},
            {"akt/12-03", "12", 3}, {"akt/3-05", "3", 2}, {"akt/3-03", "3", 3}};
        for (const auto &[id, form, number] : written) {
            QString error;
            QVERIFY2(o.write(QString::fromUtf8(id), actText(QString::fromUtf8(form), number, QString()), &error),
                     qPrintable(error));
        }
        // Removing the act with the highest number of form 12 checks two things below: it is no
        // longer loaded, and its number becomes free again.
        QVERIFY(o.store->remove(o.order, QStringLiteral("akt/12-03"), QStringLiteral("тест")));

        const QList<akt::LoadedAct> acts = akt::loadActs(o.store.get(), o.order);
        // akt/3-05 says № 2 and sorts by it.
        QCOMPARE(idsOf(acts), (QStringList{"akt/2а-05", "akt/3-01", "akt/3-05", "akt/3-03", "akt/12-02", "akt/16-01"}));
        QCOMPARE(acts.at(0).version, 1);
        QVERIFY(acts.at(0).form);
        QCOMPARE(acts.at(0).form->id, QStringLiteral("2а"));
        QCOMPARE(acts.at(2).act.number, 2);
        // The id has a Cyrillic „а“, while the file name has a Latin one.
        QCOMPARE(akt::actFileName(acts.at(0).id), QStringLiteral("актове/obr-2a-05.md"));

        QCOMPARE(akt::nextNumber(o.store.get(), o.order, QStringLiteral("12")), 3);
        // The number in the id counts here, not the one in the text: the acts state 1, 2 and 3,
        // but akt/3-05 exists, so the next is 6 and not 4.
        QCOMPARE(akt::nextNumber(o.store.get(), o.order, QStringLiteral("3")), 6);
        QCOMPARE(akt::nextNumber(o.store.get(), o.order, QStringLiteral("7")), 1);
        QCOMPARE(akt::nextNumber(o.store.get(), QStringLiteral("няма"), QStringLiteral("12")), 1);
        QCOMPARE(akt::loadActs(o.store.get(), QStringLiteral("няма")).size(), 0);
        QCOMPARE(akt::loadActs(nullptr, o.order).size(), 0);
    }

    void loadsSiteData()
    {
        akttest::ActsOrder o;
        // A value no document can have, to prove that the call sets the version to 0 when the
        // order exists but has no site data.
        int version = -5;
        QCOMPARE(akt::loadSiteData(o.store.get(), o.order, &version), akt::SiteData());
        QCOMPARE(version, 0);
        QVERIFY(o.write(QStringLiteral("akt-danni"), QStringLiteral("## Строеж\nСтроеж: Склад\n")));
        QVERIFY(o.write(QStringLiteral("akt-danni"), QStringLiteral("## Строеж\nСтроеж: Хале\n")));
        const akt::SiteData site = akt::loadSiteData(o.store.get(), o.order, &version);
        QCOMPARE(site.value(QStringLiteral("Строеж")), QStringLiteral("Хале"));
        QCOMPARE(version, 2);
        QCOMPARE(o.store->documentPath(o.order, QStringLiteral("akt-danni")).endsWith(QStringLiteral("/актове/danni.md")), true);
        // For an unknown order the version is left as the caller set it, unlike the 0 of an order
        // without site data.
        version = 7;
        QCOMPARE(akt::loadSiteData(o.store.get(), QStringLiteral("няма"), &version), akt::SiteData());
        QCOMPARE(version, 7);
    }
};

ZMO_TEST(TestActDocuments)
#include "tst_actdocuments.moc"
