#pragma once
#include "app/wiring.h"
#include "core/fileio.h"
#include "domains/tp/checks/ordercheck.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"
#include "support/tempdataroot.h"

#include <QTest>

#include <memory>

// An orders folder wired as the program wires it, with one order whose
// inputs get their texts as an extraction would store them.
struct OrderBed
{
    OrderBed()
        : store(std::make_unique<OrderStore>(root.ordersDir()))
    {
        wiring::wireOrderStore(*store);
        order = store->create(QStringLiteral("Ремонт на ул. Тестова"));
    }

    // Attaches a file; `text` becomes its extracted text.
    QString addInput(const QString &name, const QString &text, const QByteArray &bytes = "x") const
    {
        const QString path = root.writeFile(QStringLiteral("src/") + name, bytes);
        QString error;
        const QString id = store->addInput(order, path, &error);
        if (id.isEmpty())
            qFatal("input not attached: %s", qPrintable(error));
        store->waitForExtractions();
        store->finishExtraction(order, id, text, true, QString(), 0, QString(), {});
        return id;
    }

    // Attaches a file and lets the program's reader extract it.
    QString addFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = root.writeFile(QStringLiteral("src/") + name, bytes);
        QString error;
        const QString id = store->addInput(order, path, &error);
        if (id.isEmpty())
            qFatal("input not attached: %s", qPrintable(error));
        store->waitForExtractions();
        return id;
    }

    // Sets order parameters in the parameters file itself, past the checks
    // of the document kind.
    void setParams(const QMap<QString, QString> &values) const
    {
        QMap<QString, QString> params = ParamsDocument::parse(store->document(order, QStringLiteral("params")));
        params.insert(values);
        QString error;
        if (!writeFileViaTemp(store->docPath(order, QStringLiteral("params")),
                              ParamsDocument::render(params).toUtf8(), &error))
            qFatal("params not written: %s", qPrintable(error));
    }

    // Writes a document past the proposal's guards (map before chapters …).
    void writeDoc(const QString &docId, const QString &text) const
    {
        QString error;
        if (!store->writeUnblocked(order, docId, text, QStringLiteral("тест"), QString(),
                                   store->version(order, docId), &error))
            qFatal("%s not written: %s", qPrintable(docId), qPrintable(error));
    }

    // Writes a file below the proposal folder "документи/тп".
    QString putProposalFile(const QString &rel, const QByteArray &bytes) const
    {
        return root.writeFile(QStringLiteral("orders/%1/документи/тп/%2").arg(order, rel), bytes);
    }

    tp::CheckInput gather(const QStringList &roots = {}) const
    {
        return tp::gatherCheckInput(store.get(), order, roots);
    }

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    QString order;
};

// The codes of the findings, "code@line" for those with a line.
inline QStringList issueCodes(const QList<tp::CheckIssue> &issues)
{
    QStringList codes;
    for (const tp::CheckIssue &i : issues)
        codes << (i.line > 0 ? QStringLiteral("%1@%2").arg(i.code).arg(i.line) : i.code);
    return codes;
}

inline QList<tp::CheckIssue> withCode(const QList<tp::CheckIssue> &issues, const QString &code)
{
    QList<tp::CheckIssue> out;
    for (const tp::CheckIssue &i : issues) {
        if (i.code == code)
            out << i;
    }
    return out;
}

// Generated paragraph text of about `chars` characters.
inline QString paragraphs(int chars, const QString &seed = QStringLiteral("изпълнение"))
{
    QString text;
    int n = 0;
    while (text.size() < chars) {
        text += QStringLiteral("Работите по %1 се водят от техническия ръководител по одобрения проект, "
                               "с контрол на всеки етап и запис в дневника (абзац %2).\n\n")
                    .arg(seed)
                    .arg(++n);
    }
    return text;
}
