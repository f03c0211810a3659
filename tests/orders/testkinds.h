#pragma once
#include "orders/documenttype.h"
#include "orders/paramsdocument.h"

// Recognisers that accept every choice of the proposal: the store's tests do
// not judge those choices.
inline ParamsRecognisers anyChoice()
{
    const auto yes = [](const QString &) { return true; };
    return {yes, yes, yes, yes};
}

// Small document kinds standing in for the bill of quantities with analyses
// ("ksa") and the linear schedule ("lkg", made from "ksa") in store tests.
class TestKind : public DocumentType
{
public:
    TestKind(QString id, QString title, QStringList deps = {}, QString file = {})
        : m_id(std::move(id)), m_title(std::move(title)), m_deps(std::move(deps)), m_file(std::move(file))
    {
    }
    QString id() const override { return m_id; }
    QString title() const override { return m_title; }
    QString icon() const override { return QStringLiteral("article"); }
    QString viewer() const override { return m_id; }
    QStringList dependsOn() const override { return m_deps; }
    QString fileName(const QString &docId) const override
    {
        return m_file.isEmpty() ? DocumentType::fileName(docId) : m_file;
    }
    bool validate(const QString &text, QStringList *messages) const override
    {
        if (text.contains(QStringLiteral("BAD"))) {
            *messages << QStringLiteral("първа грешка") << QStringLiteral("втора грешка");
            return false;
        }
        return true;
    }
    QString writeBlocked(const OrderStore *, const QString &, const QString &) const override
    {
        return blocked;
    }
    QString blocked;

private:
    QString m_id, m_title;
    QStringList m_deps;
    QString m_file;
};

// A family of documents under a prefix, like acts ("akt/…").
class TestFamily : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("akt"); }
    QString title() const override { return QStringLiteral("Акт"); }
    QString icon() const override { return QStringLiteral("gavel"); }
    QString viewer() const override { return QStringLiteral("akt"); }
    bool owns(const QString &docId) const override { return docId.startsWith(QStringLiteral("akt/")); }
    QString fileName(const QString &docId) const override
    {
        return QStringLiteral("актове/") + docId.mid(4) + QStringLiteral(".md");
    }
    QString titleFor(const QString &docId) const override { return QStringLiteral("Акт ") + docId.mid(4); }
    bool validate(const QString &, QStringList *) const override { return true; }
};
