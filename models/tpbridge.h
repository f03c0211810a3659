#pragma once
// The proposal markup bridge behind the QML singleton Tp: turns chapters,
// requirements, the map, the whole proposal and the sample chapter into the
// records that the document view draws. It keeps no state; every call reads
// the order store and the files afresh. GUI thread only.
#include "domains/tp/chapters/chapters.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class OrderStore;
namespace tp {
struct ChapterControl;
}

// What the bridge takes from the rest of the program; the composition root
// gives the orders model's store and the technical-solutions library, tests
// their own.
struct TpBridgeDeps
{
    const OrderStore *store = nullptr;               // the one order store of the process
    std::function<QStringList()> imageRoots;         // picture folders of the library
    std::function<bool(qint64)> baseRecordExists;    // whether the library holds a record
};

class TpBridge : public QObject
{
    Q_OBJECT
public:
    // The resource folder of the sample chapter, its tables and its legend.
    static const QString SampleFolder; // ":/qt/qml/ZMOffice/data/primer"

    explicit TpBridge(TpBridgeDeps deps, QObject *parent = nullptr);

    // A chapter with its blocks, outline, sorted issues, counts and statistics.
    Q_INVOKABLE QVariantMap chapter(const QString &text, const QString &orderId = QString(),
                                    int startNumber = 1) const;
    // The requirements with their word-for-word check against the inputs.
    Q_INVOKABLE QVariantMap requirements(const QString &text, const QString &orderId = QString()) const;
    // The map with its chapters, topics and sources, checked in the order.
    Q_INVOKABLE QVariantMap map(const QString &text, const QString &orderId = QString()) const;
    // One document of an order, or "tp" for all its chapters joined; empty
    // when there is nothing to show. The revision is not read.
    Q_INVOKABLE QVariantMap document(const QString &orderId, const QString &docId,
                                     int revision = 0) const;
    Q_INVOKABLE QString sampleChapter() const;
    // Where each line of the text begins (UTF-16 offsets), 0 first.
    Q_INVOKABLE QVariantList lineStarts(const QString &text) const;
    Q_INVOKABLE QString markerHelp(const QString &marker) const;

    // chapter() with issues of the caller reported among the chapter's own.
    QVariantMap chapterWith(const QString &text, const QString &orderId, int startNumber,
                            const QList<tp::Issue> &extra) const;

    // The inline markup as Qt styled text: escaped, markers in amber bold,
    // "**bold**" and "*italic*".
    static QString styled(const QString &text);
    // The chapter control figures of a chapter document, with its ready state.
    static QVariantMap controlToMap(const tp::ChapterControl &control);
    // Issue maps {sev, line, code, message}, sorted by line, errors first.
    static QVariantList issuesToList(const QList<tp::Issue> &issues);

private:
    TpBridgeDeps m_deps;
};
