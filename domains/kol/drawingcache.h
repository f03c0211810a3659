#pragma once
// The process-wide cache of opened drawings: at most 8 PDF documents, most
// recently used first, with the words and vector lines of their pages. The
// page lists leave together with their document, and the least recently
// used documents also leave while the page lists exceed a byte budget (a
// dense page holds millions of lines). Every operation may run on any thread.
#include "formats/pdfdocument.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

namespace kol {

class DrawingCache
{
public:
    static constexpr int MaxDocuments = 8;
    static constexpr qint64 DefaultByteBudget = qint64(512) * 1024 * 1024;

    explicit DrawingCache(qint64 byteBudget = DefaultByteBudget);
    // The one cache of the process, made on first use.
    static DrawingCache &instance();

    // The shared document of a file, opened on first use; empty with the
    // error set when the file does not open (nothing is cached then).
    std::shared_ptr<PdfDocument> open(const QString &path, QString *error);
    // Words and lines of a page (from 1); empty when the file does not open.
    QList<Word> words(const QString &path, int page);
    QList<Segment> segments(const QString &path, int page);

    // What the cache holds, for checks.
    QStringList recent() const;
    bool holdsWords(const QString &path, int page) const;
    bool holdsSegments(const QString &path, int page) const;
    qint64 pageBytes() const;
    // How many page lists were read through the engine (cache misses).
    qint64 pageReads() const;

private:
    static QString pageKey(const QString &path, int page);
    void countRead();
    void evictLocked(QString path);   // a copy: callers pass entries of m_recent
    void trimToBudgetLocked(const QString &keep);
    template<typename T>
    void storeLocked(QHash<QString, QList<T>> &map, const QString &path, const QString &key,
                     const QList<T> &list, qint64 bytes);

    mutable QMutex m_mutex;
    qint64 m_budget;
    QHash<QString, std::shared_ptr<PdfDocument>> m_docs;
    QStringList m_recent;
    QHash<QString, QList<Word>> m_words;
    QHash<QString, QList<Segment>> m_segments;
    QHash<QString, qint64> m_keyBytes;   // page key → bytes of its lists
    qint64 m_bytes = 0;
    qint64 m_reads = 0;
};

// The process cache's services under their callers' names.
std::shared_ptr<PdfDocument> openCachedPdf(const QString &path, QString *error);
QList<Word> cachedWords(const QString &path, int page);
QList<Segment> cachedSegments(const QString &path, int page);

} // namespace kol
