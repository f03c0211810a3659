#pragma once
#include "orders/documenttype.h"

class OrderStore;

// The documents of the technical proposal: the requirements of the method,
// the map, the schedule, the chapters ("tp/glava-NN") and the base chapters
// split from an earlier proposal ("tp/osnova-NN"). The static id functions
// here are the one place where proposal ids are recognised and built.

// The number in the last two characters of an id ("tp/glava-07" → 7,
// "tp/osnova-00" → 0): a hyphen and exactly two digits at the end; -1 when
// the id does not end so.
int tpDocNumber(const QString &docId);

class TpRequirementsDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("tp/iziskvania"); }
    QString title() const override { return QStringLiteral("Изисквания на методиката"); }
    QString icon() const override { return QStringLiteral("checklist"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("tp-req"); }
    bool validate(const QString &text, QStringList *messages) const override;
};

class TpMapDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("tp/karta"); }
    QString title() const override { return QStringLiteral("Карта на ТП"); }
    QString icon() const override { return QStringLiteral("account_tree"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("tp-map"); }
    QStringList dependsOn() const override { return {QStringLiteral("tp/iziskvania")}; }
    bool validate(const QString &text, QStringList *messages) const override;
};

class TpScheduleDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("tp/grafik"); }
    QString title() const override { return QStringLiteral("График"); }
    QString icon() const override { return QStringLiteral("view_timeline"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("tp"); }
    bool validate(const QString &text, QStringList *messages) const override;
};

// A chapter is written only by an approved map that has not changed since,
// and, with three or more requirements, a new chapter waits while the first
// chapter written (the sample) awaits approval.
class TpChapterDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("tp/glava"); }
    QString title() const override { return QStringLiteral("Глава на ТП"); }
    QString icon() const override { return QStringLiteral("article"); }
    bool owns(const QString &docId) const override { return isChapterId(docId); }
    QString fileName(const QString &docId) const override;
    QString titleFor(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("tp"); }
    QStringList dependsOn() const override;
    bool validate(const QString &text, QStringList *messages) const override;
    QString writeBlocked(const OrderStore *store, const QString &orderId,
                         const QString &docId) const override;

    // "tp/glava-01" to "tp/glava-99".
    static bool isChapterId(const QString &docId);
    // 1 to 99 for a chapter id; 0 for any other id.
    static int chapterNumber(const QString &docId);
    // "tp/glava-05"; three digits give no chapter id.
    static QString chapterId(int n);
    // The sample-chapter half of the guard; empty when it has no objection.
    static QString sampleBlocked(const OrderStore *store, const QString &orderId,
                                 const QString &docId);
};

class TpBaseChapterDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("tp/osnova"); }
    QString title() const override { return QStringLiteral("Основа"); }
    QString icon() const override { return QStringLiteral("inventory_2"); }
    bool owns(const QString &docId) const override { return isBaseId(docId); }
    QString fileName(const QString &docId) const override;
    QString titleFor(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("tp"); }
    bool validate(const QString &text, QStringList *messages) const override;

    // "tp/osnova-00" to "tp/osnova-99".
    static bool isBaseId(const QString &docId);
    static QString baseId(int n);
};
