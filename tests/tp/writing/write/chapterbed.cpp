/*
 * Builds an order that is ready for chapter writing and lets tests call the chapter tools as an
 * agent would. The constructor creates the store, replaces the library lookup, registers the
 * tools, and then fills the order up to an approved map; these steps depend on each other and must
 * keep their order. A call goes from run through the executor with a context that points to this
 * store and order. The library lookup is set through a free function, so the destructor has to
 * clear it.
 */
#include "chapterbed.h"

#include "app/wiring.h"
#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/writing/chaptertools.h"
#include "orders/paramsdocument.h"
#include "support/orderedits.h"

#include <QFile>
#include <QTest>

namespace {

const QString kVariantText = QStringLiteral(
    "## 2.1 Асфалтови работи\n"
    "Асфалтовата смес се полага с асфалтополагач при температура над пет градуса.\n");

// Stands in for the library. An empty section asks for the whole variant and gets the same text as
// 2.1. On failure out is left untouched; error may be null, but out must not be.
bool variant12(qint64 id, const QString &section, tp::BaseSection *out, QString *error)
{
    if (id != 12 || (!section.isEmpty() && section != QStringLiteral("2.1"))) {
        if (error)
            *error = QStringLiteral("Няма вариант %1.").arg(id);
        return false;
    }
    out->text = kVariantText;
    out->label = QStringLiteral("база: 12 „Пътища“ (pateki.md)");
    out->file = QStringLiteral("pateki.md");
    out->ord = 3;
    out->source = QStringLiteral("Поръчка Община Бургас | вид: пътища/улици/асфалт | ид: 12");
    return true;
}

} // namespace

ChapterBed::ChapterBed()
{
    store = std::make_unique<OrderStore>(root.ordersDir());
    wiring::wireOrderStore(*store);
    tp::setBaseVariantSection(variant12);
    registry.add(new CreateChapterTool);
    registry.add(new EditChapterTool);
    registry.add(new MoveSectionTool);
    // The executor is given the addresses of registry and locks. Both are declared before it in
    // the class, so they are destroyed after it.
    executor = std::make_unique<ToolExecutor>(&registry, &locks);
    order = store->create(QStringLiteral("Тест"));
    setParams({QStringLiteral("Вид на ТП: вариант А"),
               QStringLiteral("Стил на ТП: както е в източника")});
    writeDoc(QStringLiteral("tp/iziskvania"), QStringLiteral("# Концепция и подход\nПълният текст.\n"));
    writeDoc(QStringLiteral("tp/karta"),
             QStringLiteral("## Концепция и подход\nизискване: 1\n- Подход → база: 12\n"));
    QString error;
    // The map must be written before it can be approved, and 1 is the version its single write
    // gave it. A failed QVERIFY2 leaves the constructor at this point.
    QVERIFY2(store->approve(order, QStringLiteral("tp/karta"), 1, QStringLiteral("потребителят"),
                            &error),
             qPrintable(error));
}

ChapterBed::~ChapterBed()
{
    // An empty function removes variant12, so that the lookup does not outlast the bed that set
    // it.
    tp::setBaseVariantSection({});
}

ToolContext ChapterBed::context(const QJsonObject &scope) const
{
    ToolContext c;
    c.chatId = QStringLiteral("c1");
    c.orderId = order;
    c.store = store.get();
    c.by = QStringLiteral("агент");
    c.scope = scope;
    return c;
}

// Wraps the input in a tool call such as a model would send, so the test passes through the
// executor and not straight into the tool. The scope reaches the tool through the context.
ToolResult ChapterBed::run(const QString &tool, const QJsonObject &input,
                           const QJsonObject &scope) const
{
    llm::ContentBlock call;
    call.kind = llm::ContentBlock::ToolUse;
    call.toolId = QStringLiteral("t1");
    call.toolName = tool;
    call.input = input;
    return executor->run(call, context(scope));
}

void ChapterBed::setParams(const QStringList &lines)
{
    orderedits::setParams(store.get(), order, lines);
}

void ChapterBed::writeDoc(const QString &docId, const QString &text)
{
    orderedits::writeDoc(store.get(), order, docId, text);
}

void ChapterBed::writeOrderFile(const QString &rel, const QString &text)
{
    // Writes to the disk past the store, so no document version arises. The two-argument form of
    // arg fills both places at once, and a percent sign in the order id or path is not taken for a
    // placeholder.
    root.writeFile(QStringLiteral("orders/%1/%2").arg(order, rel), text.toUtf8());
}

QString ChapterBed::orderFile(const QString &rel) const
{
    QFile file(store->orderDir(order) + QLatin1Char('/') + rel);
    // A file that can't be opened gives a null string, so a test that just asks isEmpty can't tell
    // it from an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
