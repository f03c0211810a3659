#pragma once
#include "domains/tp/documents/ordertexts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class OrderStore;

namespace tp {

// The cover of a proposal; the field names are also the keys of korica.json.
struct Cover
{
    QString obekt;
    QString zaglavie;
    QString podzaglavie;
    QString uchastnik;
    QString prilozhenie;
    QString vazlozhitel;
    QString data;
    QString uvod;
    QString zakluchenie;
};

// One chapter to assemble.
struct AssembleChapter
{
    QString id;
    int number = 0;
    QString markup;
};

// Everything an assembler needs.
struct AssembleInput
{
    QByteArray templateDocx;
    Cover cover;
    QList<AssembleChapter> chapters;
    // A relative path written in a chapter to the path of an existing file,
    // or an empty text; unset finds no file.
    std::function<QString(const QString &)> resolveFile;
    QStringList forbiddenImages;
};

// The outcome of an assembly; the assemblers report every failure here.
struct AssembleResult
{
    bool ok = false;
    QString error;
    QStringList errors;
    QByteArray docx;
    int chapters = 0;
    int headings = 0;
    int paragraphs = 0;
    int images = 0;
    int tables = 0;
    int markersLeft = 0;
    QStringList warnings;
};

// Files the resolver serves at most; includes and table files are read only
// up to the smaller cap.
inline constexpr qint64 kMaxResolvedBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxIncludeBytes = 4LL * 1024 * 1024;


// The cover of an order: korica.json over the order's parameters and name.
Cover orderCover(const OrderStore *store, const QString &orderId);

// A resolver over the roots, in order: a safe relative path to the first
// root's regular file of that name, kept inside its root (links resolved),
// with no hidden segment and at most kMaxResolvedBytes; else empty.
std::function<QString(const QString &)> fileResolver(const QStringList &roots);

// The forbidden pictures of the first extra root that has
// karti/ne-polzvai.txt.
QStringList forbiddenImages(const QStringList &extraRoots);

// Assembles the order's proposal with the given Word template.
[[nodiscard]] AssembleResult assembleOrder(const OrderStore *store, const QString &orderId,
                                           const QByteArray &templateDocx,
                                           const QStringList &extraRoots);

// True for a template whose styles define "Korica" and "Tablica tekst".
bool isTemplateV5(const QByteArray &templateDocx);

// The frame of the templates with the cover and table-text styles.
[[nodiscard]] AssembleResult assembleDocxV5(const AssembleInput &input);

// The frame of any other template.
[[nodiscard]] AssembleResult assembleDocx(const AssembleInput &input);

} // namespace tp
