#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The site and participants data of an order: what every act repeats (the
// construction site, its location and category, the parties) and the persons
// who sign. Its document:
//
//   # Строеж и участници (Наредба № 3)
//
//   ## Строеж
//   Строеж: …
//   Местонахождение: …
//     a further line, indented by two spaces
//
//   ## Лица
//   | Роля | Име, длъжност | Бележка |
//   |---|---|---|
//   | Строител | Иван Петров, управител | |
namespace akt {

struct Person
{
    QString role;
    QString name; // name and position
    QString note;

    bool operator==(const Person &) const = default;
};

struct SiteData
{
    QMap<QString, QString> fields;
    QList<Person> persons;

    // The field under key when present (even when empty), else the name of
    // the first person in that role, else empty.
    QString value(const QString &key) const;

    bool operator==(const SiteData &) const = default;
};

// Reads the document. Each bad line is skipped with one message "Ред N: …"
// appended to errors (when given); the data is returned as far as it was read.
SiteData parseSiteData(const QString &text, QList<QString> *errors);

// The keys of data.fields: the canonical ones first, in their order ("Строеж",
// "Местонахождение", "Категория", the parties …), then the others.
QStringList siteKeys(const SiteData &data);

// The document's text, keys in siteKeys order.
QString renderSiteData(const SiteData &data);

} // namespace akt
