/*
 * Builds a throwaway order on disk and runs tools against it through an executor. The constructor
 * opens a store in a temporary root, registers two tools and creates the order; a test then writes
 * and approves documents, puts files in the order's TP folder and calls run(). The helpers share
 * one root, store and order, so each change is seen by the calls after it. A check has to be
 * recorded after the documents it covers are written, because it captures their versions at that
 * moment. A separate function supplies the text of a lessons register.
 */
#pragma once
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "app/wiring.h"
#include "domains/tp/checks/checkreport.h"
#include "domains/tp/writing/delegatetools.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/checks/fullcheck.h"
#include "domains/tp/regimebtool.h"
#include "orders/orderstore.h"
#include "support/orderedits.h"
#include "support/tempdataroot.h"
#include "support/toolcall.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

// A lessons register of every group: Т1–Т16, О1–О4, С1, С2, Г1, Ц1, with
// the critical list "Т1, Т3–Т5, О, С1" and a continued description.
inline QByteArray lessonsRegister()
{
    QString text = QStringLiteral(
        "---\nname: uroci-ot-protokoli\n---\n# Уроци от протоколи на комисиите\n\n"
        "Критичните (Т1, Т3–Т5, О, С1) водят до отстраняване.\n\n## Техническо предложение\n");
    for (int n = 1; n <= 16; ++n)
        text += QStringLiteral("- **Т%1. Проверка %1** Описание на урок Т%1 за техническото предложение.\n").arg(n);
    // The loop ended on Т16, so this indented line carries on that bullet's description instead of
    // starting a new lesson.
    text += QStringLiteral("  Продължение на описанието на Т16.\n\n## Общи\n");
    for (int n = 1; n <= 4; ++n)
        text += QStringLiteral("- **О%1. Общо %1** Общо изискване %1 към документа.\n").arg(n);
    // Г1 stands under the same heading as С1 and С2, so a heading may hold more than one letter
    // group.
    text += QStringLiteral("\n## Срокове и график\n- **С1. Срок** Срокът е този на договора.\n"
                           "- **С2. График** Графикът отговаря на срока.\n- **Г1. Линеен график** Етапите са в "
                           "графика.\n\n## Цена\n- **Ц1. Ценова оферта** Цената е в ценовата оферта.\n");
    return text.toUtf8();
}

// An order with every tool of these tests behind the real executor; the
// lessons register, when added, lies in the library folder "baza".
struct RezhimBBed
{
    RezhimBBed()
        : store(std::make_unique<OrderStore>(root.ordersDir()))
    {
        wiring::wireOrderStore(*store);
        // The lambda reads roots when it is called, not when it is made, so addRegister() can take
        // effect after construction. It captures this, so the bed has to stay where it was built.
        registry.add(new RezhimBTool([this] { return roots; }));
        registry.add(new DelegateTpTool);
        executor = std::make_unique<ToolExecutor>(&registry, &locks);
        order = store->create(QStringLiteral("Ремонт на ул. Тестова"));
    }

    QString library() const { return root.path() + QStringLiteral("/baza"); }

    void addRegister(const QByteArray &text = lessonsRegister())
    {
        root.writeFile(QStringLiteral("baza/uroci-ot-protokoli/SKILL.md"), text);
        // The root is the folder above uroci-ot-protokoli, not the one holding SKILL.md. The
        // assignment replaces the list, which is empty until this call.
        roots = {library()};
    }

    void write(const QString &docId, const QString &text) const
    {
        orderedits::writeDoc(store.get(), order, docId, text);
    }

    void params(const QStringList &lines) const { orderedits::setParams(store.get(), order, lines); }

    void approve(const QString &docId) const
    {
        // Approves whatever version is current, so call it after the write it is meant for. By
        // default a failed QVERIFY2 marks the test as failed but returns only from this helper;
        // the calling test goes on.
        QString error;
        QVERIFY2(store->approve(order, docId, store->version(order, docId), QStringLiteral("потребителят"), &error),
                 qPrintable(error));
    }

    QString tpFile(const QString &name) const { return tp::tpDir(store.get(), order) + QLatin1Char('/') + name; }

    QByteArray readTp(const QString &name) const
    {
        QFile f(tpFile(name));
        // A file that cannot be opened gives an empty array, the same as a file with no content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void putTp(const QString &name, const QByteArray &bytes) const
    {
        // The path is spelled out from the temporary root, while tpFile() asks tp::tpDir(); both
        // have to name the same folder for readTp() to find what was put here.
        root.writeFile(QStringLiteral("orders/%1/документи/тп/%2").arg(order, name), bytes);
    }

    // A full check recorded of the order as it is now, with these issues.
    void recordCheck(const QList<tp::CheckIssue> &issues, bool docx = false) const
    {
        // The versions and the key are taken from the store now. A document written later no
        // longer matches the record, which is how a test makes a check stale.
        QJsonObject versions;
        for (const QString &id : store->documentIds(order))
            versions.insert(id, store->version(order, id));
        QJsonArray list;
        for (const tp::CheckIssue &i : issues)
            list.append(QJsonObject{{"sev", i.error ? "error" : "warning"}, {"doc", i.doc}, {"line", i.line},
                                    {"code", i.code}, {"message", i.message}});
        putTp(QStringLiteral("proverka.json"),
              QJsonDocument(QJsonObject{{"versions", versions}, {"issues", list}, {"docx", docx},
                                        {"kluch", tp::palnaProverkaKluch(store.get(), order)}})
                  .toJson());
    }

    ToolResult run(const QString &tool, const QJsonObject &input) const
    {
        return runToolCall(*executor, store.get(), order, tool, input);
    }

    // Declaration order matters: store is built from root.ordersDir(), and executor holds the
    // addresses of registry and locks. Destruction runs in reverse, so executor goes before both,
    // and store before root.
    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
    QStringList roots;
};
