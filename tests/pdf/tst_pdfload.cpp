// The loading attempt of the PDF engine, each scenario in a process of its own.
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each test prepares a temporary folder with a real, junk or stub libpdfium.so, or with none, and
// runProbe copies the probe program beside it and starts it there. The folder beside the program
// and ZMO_PDFIUM_DIR are thus the two places a library can come from. The probe's four output
// lines return as a ProbeResult, whose message and path the test compares. The suite reads its own
// ZMO_PDFIUM_DIR to find the real library, so the variable must be set before the run;
// initTestCase fails otherwise.
struct ProbeResult
{
    bool ok = false;
    QString message;
    QString libraryPath;
    bool repeated = false;
};

// Copies the probe into `dir` and runs it there, with ZMO_PDFIUM_DIR = `envDir`
// (unset when null).
ProbeResult runProbe(const QString &dir, const QString &envDir)
{
    const QString probe = dir + QStringLiteral("/pdfium_probe");
    // QFile::copy does not overwrite, so a probe already in the folder would make the copy fail.
    QFile::remove(probe);
    // A failed copy, a timeout and a wrong line count all give the default result: ok and repeated
    // false, both strings empty. A test that expects a refusal must therefore also check the
    // message or repeated, or a probe that never ran would pass it.
    if (!QFile::copy(QStringLiteral(ZMO_PDFIUM_PROBE), probe))
        return {};
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inherited environment carries the suite's own value, which would lead the probe to the
    // real library in tests that mean to have none.
    env.remove(QStringLiteral("ZMO_PDFIUM_DIR"));
    // QString() leaves the variable unset, while QStringLiteral("") is empty but not null and sets
    // it to an empty value.
    if (!envDir.isNull())
        env.insert(QStringLiteral("ZMO_PDFIUM_DIR"), envDir);
    process.setProcessEnvironment(env);
    process.start(probe, {});
    if (!process.waitForFinished(30000))
        return {};
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    // Four parts mean three line breaks and none after the last word:
    // "ok\n\n/x/libpdfium.so\nsame" splits into "ok", "", the path and "same". A closing line
    // break would add a fifth, empty part.
    if (lines.size() != 4)
        return {};
    return {lines[0] == u"ok", lines[1], lines[2], lines[3] == u"same"};
}

QString realLibraryDir()
{
    return qEnvironmentVariable("ZMO_PDFIUM_DIR");
}

bool copyRealLibrary(const QString &dir)
{
    return QFile::copy(realLibraryDir() + QStringLiteral("/libpdfium.so"),
                       dir + QStringLiteral("/libpdfium.so"));
}

} // namespace

class TestPdfiumLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(realLibraryDir() + QStringLiteral("/libpdfium.so")),
                 "ZMO_PDFIUM_DIR must name the folder of the built libpdfium.so");
    }

    void missingLibrary()
    {
        QTemporaryDir dir;
        const ProbeResult r = runProbe(dir.path(), QString());
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("Библиотеката за чертежи (libpdfium.so) липсва до програмата."));
        QVERIFY(r.repeated);
        QVERIFY(r.libraryPath.isEmpty());
    }

    void emptyEnvironmentValueAddsNoCandidate()
    {
        QTemporaryDir dir;
        QVERIFY(copyRealLibrary(dir.path()));
        const ProbeResult r = runProbe(dir.path(), QStringLiteral(""));
        QVERIFY(r.ok);
        QCOMPARE(r.libraryPath, QFileInfo(dir.path() + "/libpdfium.so").canonicalFilePath());
    }

    void junkLibrary()
    {
        QTemporaryDir dir;
        QFile junk(dir.path() + QStringLiteral("/libpdfium.so"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
        junk.close();
        const ProbeResult r = runProbe(dir.path(), QString());
        QVERIFY(!r.ok);
        const QString prefix = QStringLiteral("Библиотеката за чертежи не се зарежда: ")
            + QDir(dir.path()).absoluteFilePath(QStringLiteral("libpdfium.so")) + QStringLiteral(" (");
        QVERIFY2(r.message.startsWith(prefix) && r.message.endsWith(u')'), qPrintable(r.message));
        QVERIFY(r.message.size() > prefix.size() + 1); // the loader's own text
        QVERIFY(r.repeated);
    }

    void libraryOfAnotherVersion()
    {
        QTemporaryDir dir;
        const ProbeResult r = runProbe(dir.path(), QStringLiteral(ZMO_PDFIUM_STUB_DIR));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("Библиотеката за чертежи е от друга версия — липсват "
                                           "FPDF_GetPageCount, FPDFPage_New."));
        QVERIFY(r.libraryPath.isEmpty());
        QVERIFY(r.repeated);
    }

    void environmentWinsOverCopyBesideProgram()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QStringLiteral(ZMO_PDFIUM_STUB_DIR "/libpdfium.so"),
                            dir.path() + QStringLiteral("/libpdfium.so")));
        // Both places hold a library here. Since a failed candidate does not end the search, ok
        // alone would not show which was tried first; the path does.
        const ProbeResult r = runProbe(dir.path(), realLibraryDir());
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.libraryPath, QFileInfo(realLibraryDir() + "/libpdfium.so").canonicalFilePath());
        QVERIFY(r.message.isEmpty());
    }

    void failedCandidateDoesNotStopSearch()
    {
        QTemporaryDir envDir, dir;
        QFile junk(envDir.path() + QStringLiteral("/libpdfium.so"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("junk");
        junk.close();
        QVERIFY(copyRealLibrary(dir.path()));
        const ProbeResult r = runProbe(dir.path(), envDir.path());
        QVERIFY2(r.ok, qPrintable(r.message));
        // The junk file's failure must not linger in the message once a later candidate has
        // loaded.
        QVERIFY(r.message.isEmpty());
    }
};

ZMO_TEST(TestPdfiumLoad)
#include "tst_pdfload.moc"
