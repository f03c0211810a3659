// A workbook whose rows each hold one cell at the last column (XFD) read by
// every path that reads attached or folder documents, in a zmo-dev whose
// address space is capped well below what padding every row would take.
#include "support/testmain.h"
#include "support/xlsxpaket.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

namespace {

// Address space of the zmo-dev under test and of the readers it starts:
// the program and its libraries with room to spare; every row padded to
// XFD would need over 7 GB.
constexpr rlim_t kAddressSpace = rlim_t(2) << 30;

// 20 000 rows, each one number at XFD: about 100 KB packed.
QByteArray farColumnWorkbook()
{
    QString rows;
    for (int r = 1; r <= 20000; ++r)
        rows += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>%1</v></c></row>").arg(r);
    return xlsxpaket::paket(xlsxpaket::kniga({{QStringLiteral("КСС"), rows}}));
}

struct Run
{
    bool normalExit = false;
    int code = -1;
    QString out;
    QString err;
};

Run zmoDev(const QString &dataRoot, const QStringList &args)
{
    QProcess p;
    p.setProgram(qEnvironmentVariable("ZMO_DEV"));
    p.setArguments(QStringList{QStringLiteral("--data"), dataRoot} + args);
    p.setChildProcessModifier([] {
        const rlimit as{kAddressSpace, kAddressSpace};
        (void)::setrlimit(RLIMIT_AS, &as);
    });
    p.start(QIODevice::ReadOnly);
    Run r;
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1))
        return r;
    r.normalExit = p.exitStatus() == QProcess::NormalExit;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestBoundedReads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(QFileInfo(qEnvironmentVariable("ZMO_DEV")).isExecutable(), "ZMO_DEV"); }

    void farColumnWorkbookStaysBounded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("read") << "read";
        QTest::newRow("price library") << "prices";
        QTest::newRow("price_kss") << "price_kss";
    }
    void farColumnWorkbookStaysBounded()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("root"));
        const QString folder = dir.filePath(QStringLiteral("Сметки"));
        QVERIFY(QDir().mkpath(root) && QDir().mkpath(folder));
        const QString book = folder + QStringLiteral("/КСС далечна колона.xlsx");
        QVERIFY(xlsxpaket::zapishi(book, farColumnWorkbook()));

        Run r;
        if (path == u"read") {
            r = zmoDev(root, {QStringLiteral("read"), book});
            QVERIFY2(r.normalExit && r.code == 0, qPrintable(r.err));
            // The rows read keep their last cell where it stands.
            QVERIFY(r.out.contains(QStringLiteral("\n1: ") + QStringLiteral(" | ").repeated(16383)
                                   + QStringLiteral("1\n")));
            QVERIFY2(r.err.contains(QStringLiteral("Книгата има повече от 4 000 000 клетки")), qPrintable(r.err));
        } else if (path == u"prices") {
            r = zmoDev(root, {QStringLiteral("prices"), QStringLiteral("parse"), folder,
                              QFileInfo(book).fileName()});
            // Read to its end: a workbook without names and prices.
            QVERIFY2(r.normalExit, qPrintable(r.err));
            QVERIFY2(r.out.contains(QStringLiteral("грешка: няма ред с наименование и цена")), qPrintable(r.out));
        } else {
            r = zmoDev(root, {QStringLiteral("order"), QStringLiteral("create"), QStringLiteral("Обект")});
            QVERIFY2(r.normalExit && r.code == 0, qPrintable(r.err));
            const QString order = r.out.trimmed();
            r = zmoDev(root, {QStringLiteral("input"), QStringLiteral("attach"), order, book});
            QVERIFY2(r.normalExit && r.code == 0, qPrintable(r.err + r.out));
            r = zmoDev(root, {QStringLiteral("tool"), QStringLiteral("price_kss"),
                              QStringLiteral("{\"base_version\":0}"), QStringLiteral("--order"), order});
            // The bill loader read it and found no bill in it.
            QVERIFY2(r.normalExit, qPrintable(r.err));
            QVERIFY2(r.out.startsWith(QStringLiteral("text:\nНяма прикачена КСС")), qPrintable(r.out));
        }
    }
};

ZMO_TEST(TestBoundedReads)

#include "tst_boundedreads.moc"
