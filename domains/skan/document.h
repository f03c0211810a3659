#pragma once
// A scans document ("опис") lists the scanned sheets of an order that are
// bound into one PDF: a title, a sheet format and the pictures in page order.
// It is the order document "skanpdf/NAME", a Markdown text in
// "сканове/NAME.md"; this file holds its records, text form, check, names,
// document kind and loaders.
#include "orders/documenttype.h"

#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

namespace skan {

// One page of the PDF.
struct Page
{
    QString file; // the picture's path in the attached folders ("Папка/под/файл.jpg")
    int rotate = 0; // clockwise, degrees: 0, 90, 180 or 270

    friend bool operator==(const Page &, const Page &) = default;
};

struct Doc
{
    QString title;
    QString format = QStringLiteral("auto"); // "auto", "A4" or "A3"
    QList<Page> pages;

    friend bool operator==(const Doc &, const Doc &) = default;
};

// A scans document as loaded from an order.
struct Stored
{
    QString id;
    QString name;
    int version = 0;
    Doc doc;
    QStringList errors; // the parser's messages, then the check's
};

constexpr int kMaxPages = 600;

Doc parse(const QString &text, QStringList *messages = nullptr);
QStringList check(const Doc &doc);
QString render(const Doc &doc);

// "auto", "A4", "A3", or empty when the written form is not a format.
QString formatKey(const QString &written);
// "A4", "A3" or "по снимката".
QString formatName(const QString &key);

QString docId(const QString &name);
QString nameOf(const QString &docId);
bool validName(const QString &name);

QList<Stored> loadAll(const OrderStore *store, const QString &orderId);
bool loadOne(const OrderStore *store, const QString &orderId, const QString &name, Stored *stored);

void addDocumentKinds(OrderStore &store);

} // namespace skan

class SkanPdfDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("skanpdf"); }
    QString title() const override { return QStringLiteral("Сканове в PDF"); }
    QString icon() const override { return QStringLiteral("picture_as_pdf"); }
    bool owns(const QString &docId) const override;
    QString fileName(const QString &docId) const override;
    QString titleFor(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("skanpdf"); }
    bool validate(const QString &text, QStringList *messages) const override;
};
