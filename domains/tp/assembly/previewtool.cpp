/*
 * Assembles the Word draft of the order a chat belongs to and stores it in that order's folder. A
 * run checks for an order and a template, passes both with the image folders to tp::assembleOrder,
 * and writes the document only if that succeeds. Template and image folders come from callbacks
 * asked on each run, so no copy of them is held between runs. The helper functions turn the
 * assembly result into either a list of problems or a summary with counts.
 */
#include "domains/tp/assembly/previewtool.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "core/fileio.h"
#include "domains/tp/assembly/assembly.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFileInfo>

namespace previewtool_detail {

// The problems listed under a failed assembly's headline, one a line.
constexpr int kMaxErrorLines = 30;

// Lists at most 30 problems under the headline and then states how many remain: 35 errors give 30
// lines and a last one saying 5 more.
QString failureText(const tp::AssembleResult &result)
{
    QString text = result.error;
    const int shown = qMin(kMaxErrorLines, int(result.errors.size()));
    for (int i = 0; i < shown; ++i)
        text += QStringLiteral("\n- ") + result.errors.at(i);
    if (result.errors.size() > shown)
        text += QStringLiteral("\n- … и още %1").arg(result.errors.size() - shown);
    return text;
}

// Builds a full message and a shorter detail line from the same counts. Leftover markers do not
// make the run fail; they are only mentioned, and with none left that part of the sentence is
// empty.
ToolResult successResult(const tp::AssembleResult &r)
{
    const QString markers = r.markersLeft > 0
        ? QStringLiteral("; останали маркери ⟦…⟧: %1").arg(r.markersLeft)
        : QString();
    ToolResult out;
    // All values go into one arg() call, which fills the places in a single pass, so a percent
    // sign in a value is not taken for a place. The size is cut to whole KB, so 2047 bytes show as
    // 1.
    out.text = QStringLiteral("ТП се сглобява: %1, %2, %3, %4, "
                              "%5 (%6 KB)%7. Черновата е в папката на поръчката; "
                              "потребителят я записва с „Запази в Word…“ (тогава програмата "
                              "пуска проверката и иска потвърждение при грешки).")
                   .arg(bgnum::counted(r.chapters, QStringLiteral("глава"), QStringLiteral("глави")), bgnum::counted(r.headings, QStringLiteral("заглавие"), QStringLiteral("заглавия")),
                        bgnum::counted(r.paragraphs, QStringLiteral("абзац"), QStringLiteral("абзаца")), bgnum::counted(r.images, QStringLiteral("снимка"), QStringLiteral("снимки")),
                        bgnum::counted(r.tables, QStringLiteral("таблица"), QStringLiteral("таблици")), QString::number(r.docx.size() / 1024), markers);
    out.detail = QStringLiteral("%1 · %2 · %3")
                     .arg(bgnum::counted(r.chapters, QStringLiteral("глава"), QStringLiteral("глави")), bgnum::counted(r.images, QStringLiteral("снимка"), QStringLiteral("снимки")), bgnum::counted(r.tables, QStringLiteral("таблица"), QStringLiteral("таблици")));
    out.ui.insert(QStringLiteral("actions"),
                  QStringList{QStringLiteral("open-tp"), QStringLiteral("save-docx")});
    return out;
}

} // namespace previewtool_detail

// Either callback may be unset; run() tests each before calling it.
AssemblePreviewTool::AssemblePreviewTool(TemplateSource templateSource,
                                         ImageRootsSource imageRootsSource)
    : m_templateSource(std::move(templateSource))
    , m_imageRootsSource(std::move(imageRootsSource))
{
}

QString AssemblePreviewTool::name() const
{
    return QStringLiteral("assemble_preview");
}

QString AssemblePreviewTool::sections() const
{
    return QStringLiteral("03");
}

QString AssemblePreviewTool::description() const
{
    return QStringLiteral(
        "Сглобява ТП в Word (чернова) в папката на поръчката — главите по шаблона, корица, "
        "съдържание, снимки, таблици, генерираните таблици от графика. Казва дали сглобяването "
        "минава (липсваща снимка или заместител ⟦ГРАФИК…⟧ го спират) и колко глави, снимки и "
        "таблици има. Записът навън е само от потребителя с „Запази в Word…“.");
}

// The tool takes no parameters: the order comes from the chat's context, and title() and run()
// ignore their input.
QJsonObject AssemblePreviewTool::schema() const
{
    return JsonSchema::objectSchema(QJsonObject());
}

QString AssemblePreviewTool::icon() const
{
    return QStringLiteral("description");
}

QString AssemblePreviewTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Сглобява черновата в Word");
}

ToolResult AssemblePreviewTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    namespace d = previewtool_detail;
    const OrderStore *store = context.store;
    // The store is tested first, because hasOrder() cannot be asked without one.
    if (!store || !store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    // An unset callback and an empty template end in the same message. Missing image folders, by
    // contrast, do not stop the run here.
    const QByteArray templateDocx = m_templateSource ? m_templateSource() : QByteArray();
    if (templateDocx.isEmpty())
        return ToolResult::error(QStringLiteral("Няма шаблон за Word (настройките)."));
    const QStringList roots = m_imageRootsSource ? m_imageRootsSource() : QStringList();
    const tp::AssembleResult result = tp::assembleOrder(store, context.orderId, templateDocx, roots);
    // Returns before anything is written, so a failed assembly leaves an earlier draft as it was.
    if (!result.ok)
        return ToolResult::error(d::failureText(result));

    // The two parts are joined as they are, with no separator added here.
    const QString path = store->orderDir(context.orderId) + QString::fromUtf16(tp::kDraftRelPath);
    // A folder that cannot be made shows as the write's own error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    // Success is reported only after the write, because the message tells the user that the draft
    // is already in the order's folder.
    if (!writeFileViaTemp(path, result.docx, &error))
        return ToolResult::error(error);
    return d::successResult(result);
}
