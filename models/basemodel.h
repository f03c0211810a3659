#pragma once
// The technical-solutions index as the QML singleton "Base": owns the
// program's own index and the proposal-library index, keeps the own index in
// step with the settings' folder and shows its state to the settings dialog.
#include "domains/base/baseindex.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>

class QJSEngine;
class QQmlEngine;

// What the model takes from the rest of the program; tests give their own.
struct BaseModelDeps
{
    QString indexFile;            // the own index
    QString libraryFile;          // the proposal-library index
    std::function<QString()> folder; // the current technical-solutions folder
    int startDelayMs = 0;         // the first check after construction
    int staleDelayMs = 2500;      // the staleness check of a ready index

    // The files in the data folder, the folder from the application settings.
    static BaseModelDeps system(const QString &dataFolder);
};

class BaseModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(int variants READ variants NOTIFY changed)

public:
    explicit BaseModel(BaseModelDeps deps, QObject *parent = nullptr);

    // The one model of the process, created on first call over the
    // application's data folder and settings; never deleted.
    static BaseModel *instance();
    // The QML singleton factory: the same object, owned by native code.
    static BaseModel *create(QQmlEngine *qml, QJSEngine *js);
    // The data folder the process-wide model will use (the developer command
    // points it at its --data folder); only before the first instance().
    static void useDataFolder(const QString &dir);

    // The own index; its library member is the proposal-library index.
    base::BaseIndex *index() { return &m_index; }
    base::BaseIndex *libraryIndex() { return &m_libraryIndex; }

    QString state() const { return m_state; }
    double progress() const { return m_progress; }
    QString statusText() const { return m_statusText; }
    int variants() const { return m_variants; }

    // Starts a rebuild of the own index over the current folder.
    Q_INVOKABLE void rebuild();
    // Hits of the own index (the GUI thread's scope) as maps for the views.
    Q_INVOKABLE QVariantList search(const QString &query, const QString &kind = QString(),
                                    int limit = 20) const;
    // Recomputes the state and the status line.
    void refresh(bool checkStale);

public Q_SLOTS:
    // The settings' folder changed.
    void folderChanged();

Q_SIGNALS:
    void changed();

private:
    void startCheck();
    void onProgress(int done, int total);
    void onFinished(bool ok, const QString &message);
    void setState(const QString &state, const QString &text);
    QString currentFolder() const;

    BaseModelDeps m_deps;
    base::BaseIndex m_index;
    base::BaseIndex m_libraryIndex;
    QString m_state = QStringLiteral("none");
    double m_progress = 0;
    QString m_statusText;
    int m_variants = 0;
};
