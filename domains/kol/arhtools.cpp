#include "domains/kol/arhtools.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/arhquantities.h"
#include "domains/kol/arhreport.h"
#include "domains/kol/documents.h"
#include "domains/kol/drawingpages.h"

#include <QSet>
#include <QVariantList>

#include <algorithm>

QString CheckArchitectureTool::name() const
{
    return QStringLiteral("check_architecture");
}

QString CheckArchitectureTool::description() const
{
    return QStringLiteral("Отчетът на архитектурата: по раздели и видове — бруто, отвори и нето (по "
                          "нива), обем и обрамчване, дограмата в бр. и m², грешките и "
                          "предупрежденията, листовете без маркировки. Когато няма грешки — бутонът "
                          "„Запази в Zamrik…“ (.zmq за „%1“; файла го пише програмата).")
        .arg(kol::quantitiesModuleName());
}

QJsonObject CheckArchitectureTool::schema() const
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), QJsonObject()},
                       {QStringLiteral("additionalProperties"), false}};
}

QString CheckArchitectureTool::icon() const
{
    return kol::familyIcon(name());
}

QString CheckArchitectureTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

ToolResult CheckArchitectureTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const kol::ArhBook book = kol::loadArh(context.store, context.orderId);
    if (book.items.isEmpty())
        return ToolResult::error(QStringLiteral("Още няма маркировки на архитектурата."));
    const kol::Issues issues = kol::check(book);
    ToolResult r;
    r.text = kol::arhReport(book, issues);
    // Ids compared as the check compares them: trimmed, letter case ignored.
    QStringList empty;
    for (const kol::Sheet &s : book.sheets) {
        const bool used = std::any_of(book.items.cbegin(), book.items.cend(),
                                      [&s](const kol::ArhItem &item) {
                                          return kol::sameSheetId(item.sheet, s.id);
                                      });
        if (!used)
            empty << s.id;
    }
    if (!empty.isEmpty())
        r.text += QStringLiteral("\nЛистове без маркировки: %1 (нормално за разрези и детайли).")
                      .arg(empty.join(QStringLiteral(", ")));
    if (issues.errors.isEmpty()) {
        r.text += QStringLiteral("\nКажи на потребителя, че може да изтегли количествата с бутона "
                                 "под този инструмент — „Запази в Zamrik…“ (.zmq за „%1“: "
                                 "чертежите с маркировките, по страница за всеки раздел; отворите "
                                 "са отделен предмет „<вид> — отвори“). Ти не записваш файлове.")
                      .arg(kol::quantitiesModuleName());
        r.ui = QVariantMap{{QStringLiteral("actions"),
                            QVariantList{QStringLiteral("open-kola"), QStringLiteral("save-zmq-arh")}}};
    }
    QSet<QString> groups;
    for (const kol::ArhTotal &t : kol::arhTotals(book))
        groups.insert(t.group);
    r.detail = QStringLiteral("%1 маркировки · %2 раздела%3")
                   .arg(QString::number(book.items.size()), QString::number(groups.size()),
                        issues.errors.isEmpty()
                            ? QString()
                            : QStringLiteral(" · грешки %1").arg(issues.errors.size()));
    r.lines = issues.errors.mid(0, 8);
    return r;
}
