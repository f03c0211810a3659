// The job frame of the long folder tools: the work runs on the global thread
// pool, the chat's live line shows how many files are done, a stop of the
// call cancels the work, and the finished text becomes the call's result.
#include "agent/loop/agentloop.h"
#include "core/bgcount.h"
#include "folders/delotools.h"
#include "folders/textcache.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

namespace folders {

namespace {

using JobOutcome = std::pair<QString, QString>; // (text, error)

constexpr int kTickMs = 400;
constexpr int kPruneDays = 90;
constexpr int kDetailChars = 140;
constexpr int kStepLines = 12;
constexpr int kStepLineChars = 110;

// Whether a job of this process has pruned the text cache already.
std::atomic<bool> g_pruned{false};

void progressTick(AgentLoop *loop, const QString &jobId, const QString &label, const JobState &state)
{
    const int total = state.total.load();
    if (total < 2)
        return;
    const int done = state.done.load();
    loop->jobProgress(jobId, QVariantMap(),
                      QStringLiteral("%1… %2 от %3").arg(label).arg(done).arg(
                          bgnum::counted(total, QStringLiteral("файл"), QStringLiteral("файла"))));
}

// The position of the first " — " of the line that stands outside „…“, so
// that a folder or file name holding a dash does not split the line; the
// first one anywhere when the quotes do not close.
qsizetype headDash(const QString &line)
{
    static const QString dash = QStringLiteral(" — ");
    int depth = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'„')
            ++depth;
        else if (c == u'“' && depth > 0)
            --depth;
        else if (depth == 0 && QStringView(line).mid(i).startsWith(dash))
            return i;
    }
    return depth > 0 ? line.indexOf(dash) : -1;
}

QString detailOf(const QString &text)
{
    QString line = text.section(QLatin1Char('\n'), 0, 0);
    const qsizetype dash = headDash(line);
    if (dash >= 0)
        line = line.mid(dash + 3);
    const qsizetype today = line.indexOf(QStringLiteral(". Днес е"));
    if (today >= 0)
        line.truncate(today);
    while (line.endsWith(QLatin1Char(':')) || line.endsWith(QLatin1Char('.')))
        line.chop(1);
    return line.left(kDetailChars);
}

// The listed files of a report: "- " items of an inventory, "### " headers of
// excerpts and the numbered hits of a search.
QStringList stepLinesOf(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    for (qsizetype i = 1; i < lines.size() && out.size() < kStepLines; ++i) {
        const QString &line = lines.at(i);
        QString item;
        if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("### ")))
            item = line.mid(line.indexOf(QLatin1Char(' ')) + 1);
        else if (line.size() >= 4 && line.at(0).isDigit() && line.contains(QLatin1String(". ")))
            item = line.mid(line.indexOf(QLatin1String(". ")) + 2);
        else
            continue;
        out.append(item.left(kStepLineChars));
    }
    return out;
}

QDate readDate(const QString &given)
{
    const QString value = given.trimmed();
    // Qt's ISO reading takes any separator ("2024/03/01"): the form is checked.
    QDate d = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(value, QStringLiteral("d.M.yyyy"));
    return d;
}

// One end of the date range; an empty value leaves it unset.
bool readEnd(const QJsonObject &input, const QString &key, QDate *out, QString *error)
{
    const QString given = input.value(key).toString();
    if (given.trimmed().isEmpty())
        return true;
    const QDate d = readDate(given);
    if (!d.isValid()) {
        *error = QStringLiteral("Датата „%1“ не се чете — пиши я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.")
                     .arg(given);
        return false;
    }
    *out = d;
    return true;
}

} // namespace

Ticker timerTicks()
{
    return [](QObject *owner, std::function<void()> tick) {
        auto *timer = new QTimer(owner);
        timer->setInterval(kTickMs);
        QObject::connect(timer, &QTimer::timeout, timer, std::move(tick));
        timer->start();
    };
}

void inBackground(AgentLoop *loop, const QString &jobId, const QString &label, DeloWork work,
                  const JobSetup &setup)
{
    auto state = std::make_shared<JobState>();
    // The watcher (and the ticks with it) goes with the loop; an outcome
    // that arrives after that reaches nobody.
    auto *watcher = new QFutureWatcher<JobOutcome>(loop);
    QObject::connect(loop, &AgentLoop::jobControl, watcher,
                     [state, jobId](const QString &id, const QString &action) {
                         if (id == jobId && action == QLatin1String("stop"))
                             state->cancel.store(true, std::memory_order_release);
                     });
    auto gone = std::make_shared<QMetaObject::Connection>();
    *gone = QObject::connect(loop, &QObject::destroyed, [state] { state->cancel.store(true); });
    const Ticker ticker = setup.ticker ? setup.ticker : timerTicks();
    ticker(watcher, [loop, jobId, label, state] { progressTick(loop, jobId, label, *state); });
    QObject::connect(watcher, &QFutureWatcherBase::finished, loop, [loop, jobId, watcher, gone] {
        const JobOutcome outcome = watcher->result();
        watcher->deleteLater();
        QObject::disconnect(*gone);
        if (!loop->hasJob() || loop->jobToolId() != jobId)
            return; // stopped meanwhile, or the loop went on
        loop->finishJob(jobId, DeloTool::result(outcome.first, outcome.second));
    });
    delo::TextCache *cache = setup.cache ? setup.cache : delo::TextCache::instance();
    std::atomic<bool> *pruned = setup.pruned ? setup.pruned : &g_pruned;
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), [work = std::move(work), state, cache, pruned] {
            if (!pruned->exchange(true))
                cache->prune(kPruneDays);
            const delo::Progress progress = [state](int done, int total) {
                state->done.store(done);
                state->total.store(total);
            };
            QString error;
            QString text = work(&error, progress, &state->cancel);
            return JobOutcome(std::move(text), std::move(error));
        }));
}

QJsonObject stringProperty(const QString &description)
{
    return {{QStringLiteral("type"), QStringLiteral("string")},
            {QStringLiteral("description"), description}};
}

QJsonObject boolProperty(const QString &description)
{
    return {{QStringLiteral("type"), QStringLiteral("boolean")},
            {QStringLiteral("description"), description}};
}

QJsonObject pageProperty(const QString &description)
{
    return {{QStringLiteral("type"), QStringLiteral("integer")},
            {QStringLiteral("minimum"), 1},
            {QStringLiteral("description"), description}};
}

QJsonObject kindsProperty()
{
    return {{QStringLiteral("type"), QStringLiteral("array")},
            {QStringLiteral("items"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                         {QStringLiteral("enum"), QJsonArray::fromStringList(delo::kinds())}}},
            {QStringLiteral("description"),
             QStringLiteral("Само тези видове: pdf, word, excel, image (снимки), drawing (CAD), mail, "
                            "archive, text, project (Zamrik, MS Project), other")}};
}

bool readFilter(const QJsonObject &input, delo::Filter *filter, QString *error)
{
    filter->path = input.value(QStringLiteral("path")).toString();
    const QJsonArray kinds = input.value(QStringLiteral("kinds")).toArray();
    for (const QJsonValue &kind : kinds)
        filter->kinds.append(kind.toString());
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    filter->words = input.value(QStringLiteral("name")).toString().split(blanks, Qt::SkipEmptyParts);
    filter->sort = input.value(QStringLiteral("sort")).toString();
    return readEnd(input, QStringLiteral("from"), &filter->from, error)
           && readEnd(input, QStringLiteral("to"), &filter->to, error);
}

DeloTool::DeloTool(Registry *registry, delo::TextCache *cache, JobSetup setup)
    : registry(registry), cache(cache), m_setup(std::move(setup))
{
    if (!m_setup.cache)
        m_setup.cache = cache;
}

ToolResult DeloTool::result(const QString &text, const QString &error)
{
    if (!error.isEmpty())
        return ToolResult::error(error);
    ToolResult r;
    r.text = text;
    r.detail = detailOf(text);
    r.lines = stepLinesOf(text);
    return r;
}

void DeloTool::startJob(AgentLoop *loop, const QString &jobId, const QString &label,
                        const ToolContext &context,
                        std::function<QString(const QList<Folder> &, QString *,
                                              const delo::Progress &, const std::atomic<bool> *)>
                            work) const
{
    // The registry changes on this thread only: the work gets its own copy.
    const QList<Folder> list = registry->forOrder(context.orderId);
    inBackground(
        loop, jobId, label,
        [list, work = std::move(work)](QString *error, const delo::Progress &progress,
                                       const std::atomic<bool> *cancel) {
            return work(list, error, progress, cancel);
        },
        m_setup);
}

} // namespace folders
