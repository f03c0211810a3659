#pragma once
#include "domains/kss/bill.h"
#include "domains/smetki/estimatefile.h"
#include "domains/smetki/library.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace smetki {

// The user's fix of one price file.
struct Override
{
    QString currency; // empty: as read; "EUR" or "BGN"
    int vat = -1;     // -1 as read, 0 without VAT, 1 with VAT
    bool excluded = false;

    [[nodiscard]] bool isEmpty() const { return currency.isEmpty() && vat < 0 && !excluded; }
    bool operator==(const Override &o) const = default;
};

// The price files of one attached folder: found by a walk, read on a
// thread of their own at low priority, kept with the user's fixes and
// column mappings in a JSON cache, so that after a restart only new and
// changed files are read again. Lives on the GUI thread.
class Store : public QObject
{
    Q_OBJECT
public:
    // How one file is read; parseFile in the program.
    using Reader = std::function<Parsed(const QString &folder, const QString &path,
                                        const QHash<QString, tp::KssColumns> &columns)>;
    // Files found by one walk at most.
    static constexpr int kMaxFiles = 5000;
    // How long the program's quit waits for a running refresh.
    static constexpr int kQuitWaitMs = 3000;

    explicit Store(const QString &cacheDir, QObject *parent = nullptr, Reader reader = {});
    ~Store() override;

    // Attaches the store to a folder: the cache is loaded and published,
    // then a refresh starts. The same folder written otherwise does nothing.
    void setFolder(const QString &path);
    void load();
    void refresh();
    // Abandons a running refresh; whatever it still reports is dropped.
    void stop();
    // Waits up to ms for every refresh thread, abandoned ones too; false
    // when one still runs.
    [[nodiscard]] bool wait(int ms);

    [[nodiscard]] bool available() const;
    [[nodiscard]] QString cachePath() const;
    void publish(QList<Parsed> list);
    void save() const;
    // Adds the folder's files and lines to a library being filled, the
    // files' paths beginning with label + "/".
    void appendTo(Library &library, const QString &label) const;
    // Stores the column mappings of one file and reads it again at once.
    bool setColumns(const QString &relPath, const QHash<QString, tp::KssColumns> &sheets);
    // Stores or (with an empty fix) removes the fix of one file.
    bool setOverride(const QString &relPath, const Override &fix, QString *error = nullptr);

    QString folder() const { return m_folder; }
    const QList<Parsed> &files() const { return m_files; }
    const QHash<QString, Override> &fixes() const { return m_fixes; }
    const QHash<QString, QHash<QString, tp::KssColumns>> &columns() const { return m_columns; }
    std::shared_ptr<const Library> library() const { return m_library; }
    bool reading() const { return m_thread != nullptr; }
    int done() const { return m_done; }
    int total() const { return m_total; }
    bool ready() const { return m_ready; }
    int generation() const { return m_generation; }

    // The cleaned form of a folder path, as the store keeps it.
    [[nodiscard]] static QString cleanFolder(const QString &path);
    // The fingerprint of one file's column mappings; empty for none.
    [[nodiscard]] static QString mappingPrint(const QHash<QString, tp::KssColumns> &sheets);

Q_SIGNALS:
    void changed();
    void finished();

private:
    void progress(int generation, int done, int total);
    void complete(int generation, QList<Parsed> list);

    QString m_cacheDir;
    QString m_folder;
    QList<Parsed> m_files;
    QHash<QString, Override> m_fixes;
    QHash<QString, QHash<QString, tp::KssColumns>> m_columns;
    std::shared_ptr<const Library> m_library;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    int m_generation = 0;
    int m_done = 0;
    int m_total = 0;
    bool m_ready = false;
    Reader m_reader;
    QList<QPointer<QThread>> m_threads; // every refresh thread not yet deleted
};

} // namespace smetki
