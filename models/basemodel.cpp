/*
 * Keeps the search index of the technical-solutions folder in step with the settings and turns its
 * condition into a state name and a Bulgarian status line. Shortly after construction startCheck()
 * either accepts the existing index or starts a build; a changed folder also leads to rebuild().
 * The index reports back through progress and finished, and refresh() then derives the state from
 * the index's statistics. While a build runs, refresh() and rebuild() leave it alone. Searches go
 * straight to the index.
 */
#include "models/basemodel.h"
#include "core/bgcount.h"

#include "core/bgnum.h"
#include "core/clock.h"
#include "core/datafolder.h"
#include "domains/tp/knowledge/library.h"
#include "models/appsettings.h"
#include "models/log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QVariantMap>

#include <utility>

namespace {

// A static inside a function is made on first use, so it can be set before other static objects
// exist. Empty means the usual application data folder.
QString &dataFolderOverride()
{
    static QString dir;
    return dir;
}

// Lets useDataFolder() see whether the model exists without creating it by calling instance().
bool &instanceMade()
{
    static bool made = false;
    return made;
}

// "днес в HH:mm" for today, "dd.MM.yyyy HH:mm" for another day; empty when
// the stored time does not parse.
QString updateTimeText(const QString &iso)
{
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    if (!t.isValid())
        return {};
    if (t.date() == zclock::now().date())
        return QStringLiteral("днес в %1").arg(t.toString(QStringLiteral("HH:mm")));
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// startCheck() compares this form with the root the index reports, so on Windows "C:\data\baza\"
// becomes "C:/data/baza" and is not mistaken for another folder.
QString cleanFolder(const QString &folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

} // namespace

BaseModelDeps BaseModelDeps::system(const QString &dataFolder)
{
    BaseModelDeps deps;
    deps.indexFile = dataFolder + QStringLiteral("/baza/index.sqlite");
    deps.libraryFile = tp::biblioteka::indexFileIn(dataFolder);
    // Asks the settings at each call, so the model needs no copy of the path and sees a new
    // folder, or the fallback to the built-in library, at once.
    deps.folder = [] { return AppSettings::instance()->techDbFolder(); };
    return deps;
}

BaseModel::BaseModel(BaseModelDeps deps, QObject *parent)
    : QObject(parent),
      m_deps(std::move(deps)),
      m_index(m_deps.indexFile),
      m_libraryIndex(m_deps.libraryFile)
{
    // The index keeps a plain pointer to the library member, set before the timers below can start
    // a build.
    m_index.library = &m_libraryIndex;
    connect(&m_index, &base::BaseIndex::progress, this, &BaseModel::onProgress);
    connect(&m_index, &base::BaseIndex::finished, this, &BaseModel::onFinished);
    QTimer::singleShot(m_deps.startDelayMs, this, &BaseModel::startCheck);
    // The check for changed files is left to this later timer, since startCheck() skips it. It
    // runs just from "ready", so a build, an error or a missing folder keeps its own state.
    QTimer::singleShot(m_deps.staleDelayMs, Qt::CoarseTimer, this, [this] {
        if (m_state == QLatin1String("ready"))
            refresh(true);
    });
}

BaseModel *BaseModel::instance()
{
    static BaseModel *model = [] {
        instanceMade() = true;
        const QString dir = dataFolderOverride().isEmpty() ? appDataFolder()
                                                           : dataFolderOverride();
        auto *m = new BaseModel(BaseModelDeps::system(dir));
        // Connected here and not in the constructor, so a model constructed directly with its own
        // parts does not follow the program's settings.
        QObject::connect(AppSettings::instance(), &AppSettings::techDbFolderChanged, m,
                         &BaseModel::folderChanged);
        return m;
    }();
    return model;
}

BaseModel *BaseModel::create(QQmlEngine *, QJSEngine *)
{
    BaseModel *model = instance();
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    return model;
}

// Must be called before the first instance(); afterwards the model keeps the files it opened with,
// and the call just logs a warning.
void BaseModel::useDataFolder(const QString &dir)
{
    if (instanceMade())
        qCWarning(lcModels) << "the technical-solutions model already uses its data folder";
    dataFolderOverride() = dir;
}

QString BaseModel::currentFolder() const
{
    // Without a folder hook the path is empty, which refresh() shows as "none".
    return m_deps.folder ? m_deps.folder() : QString();
}

// Sets both members before the one signal, so a receiver never sees a new state with the old text.
void BaseModel::setState(const QString &state, const QString &text)
{
    m_state = state;
    m_statusText = text;
    emit changed();
}

void BaseModel::startCheck()
{
    const QString folder = currentFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        refresh(false);
        return;
    }
    const base::IndexStats stats = m_index.stats();
    // An index built from another folder is replaced, even if it is readable; one that cannot give
    // its statistics is built anew too.
    if (stats.ok && stats.root == cleanFolder(folder))
        refresh(false);
    else
        rebuild();
}

void BaseModel::folderChanged()
{
    // An empty settings folder falls back to the built-in library; with
    // neither, rebuild() shows "none".
    rebuild();
}

void BaseModel::rebuild()
{
    const QString folder = currentFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        refresh(false);
        return;
    }
    if (m_index.isBuilding())
        return;
    // Progress and state are set before the build starts, so that a signal emitted during the call
    // below is not overwritten by "building".
    m_progress = 0;
    setState(QStringLiteral("building"), QStringLiteral("Индексиране…"));
    m_index.rebuild(folder);
}

// Derives state and text without ever starting a build. The checks run from the folder to the
// index, and the first that fails decides. onFinished() relies on isBuilding() being false by the
// time finished is emitted; otherwise this would return early and the state would stay "building".
void BaseModel::refresh(bool checkStale)
{
    if (m_index.isBuilding())
        return;
    const QString folder = currentFolder();
    if (folder.isEmpty()) {
        m_variants = 0;
        setState(QStringLiteral("none"),
                 QStringLiteral("Папката не е избрана — без нея моделът не търси в базата."));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        setState(QStringLiteral("error"),
                 QStringLiteral("Папката не е достъпна: %1").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    const base::IndexStats stats = m_index.stats();
    if (!stats.ok) {
        // No error text means that there is simply no index yet; otherwise the index's own reason
        // is shown.
        setState(QStringLiteral("error"),
                 stats.error.isEmpty()
                     ? QStringLiteral("Индексът още не е построен.")
                     : QStringLiteral("Индексът не е построен: %1").arg(stats.error));
        return;
    }
    m_variants = stats.variants;
    const QString counts = QStringLiteral("%1 · %2 · %3")
                               .arg(bgnum::counted(bgnum::fixed(stats.variants, 0), double(stats.variants),
                                                   QStringLiteral("вариант"), QStringLiteral("варианта")),
                                    bgnum::counted(bgnum::fixed(stats.images, 0), double(stats.images),
                                                   QStringLiteral("снимка"), QStringLiteral("снимки")),
                                    bgnum::counted(bgnum::fixed(stats.files, 0), double(stats.files),
                                                   QStringLiteral("файл"), QStringLiteral("файла")));
    const QString when = updateTimeText(stats.updated);
    // The folder is compared with the index just when the caller asks for it; a plain refresh
    // reports "ready" without looking for changed files.
    if (checkStale && m_index.isStale(folder)) {
        setState(QStringLiteral("stale"),
                 counts
                     + QStringLiteral(" · папката е променена след индексирането (%1) — "
                                      "преиндексирайте.")
                           .arg(when));
        return;
    }
    setState(QStringLiteral("ready"), counts + QStringLiteral(" · обновено ") + when);
}

void BaseModel::onProgress(int done, int total)
{
    // A total of 0 gives 0 and avoids the division; 3 of 12 files give 0.25. The state is not
    // touched here, since rebuild() has already set "building".
    m_progress = total > 0 ? double(done) / double(total) : 0.0;
    m_statusText = QStringLiteral("Индексиране… %1 от %2").arg(QString::number(done), bgnum::counted(total, QStringLiteral("файл"), QStringLiteral("файла")));
    emit changed();
}

void BaseModel::onFinished(bool ok, const QString &message)
{
    if (ok) {
        // The finished build's counts and time are read back from the index, so the text is the
        // same as after a normal start.
        refresh(false);
        return;
    }
    setState(QStringLiteral("error"), QStringLiteral("Индексът не е построен: %1").arg(message));
}

// Passes the query on unchanged and keeps the order of the hits. The keys are the names that QML
// code reads, so renaming one breaks its readers. The state is not checked, so a stale index is
// still searched.
QVariantList BaseModel::search(const QString &query, const QString &kind, int limit) const
{
    QVariantList out;
    for (const base::Hit &h : m_index.search(query, kind, limit)) {
        out.append(QVariantMap{
            {QStringLiteral("id"), h.id},
            {QStringLiteral("theme"), h.theme},
            {QStringLiteral("file"), h.file},
            {QStringLiteral("title"), h.title},
            {QStringLiteral("source"), h.source},
            {QStringLiteral("path"), h.path},
            {QStringLiteral("snippet"), h.snippet},
            {QStringLiteral("images"), int(h.images.size())},
            {QStringLiteral("chars"), h.chars},
        });
    }
    return out;
}
