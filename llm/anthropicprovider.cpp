/*
 * Runs Claude turns and model listings over two separate transports, so one can go on while the
 * other is busy. In a turn the transport's bytes go into m_decoder, whose signals are passed on as
 * the provider's own. A listing gathers its pages in m_listed, asks for the next page from the
 * handler of the last and reports once at the end. Starting a turn or a listing first drops the
 * earlier one of its kind, so their results cannot mix.
 */
#include "llm/anthropicprovider.h"
#include "llm/anthropicmodels.h"

AnthropicProvider::AnthropicProvider(QObject *parent)
    : LlmProvider(parent)
    , m_transport(&m_nam, wording())
    , m_listing(&m_nam, listWording())
{
    connect(&m_listing, &llm::BodyFetch::fetched, this, &AnthropicProvider::onModelsPage);
    connect(&m_listing, &llm::BodyFetch::failed, this, &LlmProvider::modelsFailed);
    connect(&m_transport, &llm::HttpTransport::received, &m_decoder,
            [this](const QByteArray &bytes) { m_decoder.feed(bytes); });
    connect(&m_transport, &llm::HttpTransport::completed, &m_decoder, &AnthropicStreamDecoder::finish);
    connect(&m_transport, &llm::HttpTransport::failed, this, &LlmProvider::failed);
    connect(&m_decoder, &AnthropicStreamDecoder::textDelta, this, &LlmProvider::textDelta);
    connect(&m_decoder, &AnthropicStreamDecoder::thinkingDelta, this, &LlmProvider::thinkingDelta);
    connect(&m_decoder, &AnthropicStreamDecoder::toolStarted, this, &LlmProvider::toolStarted);
    connect(&m_decoder, &AnthropicStreamDecoder::toolInputDelta, this, &LlmProvider::toolInputDelta);
    connect(&m_decoder, &AnthropicStreamDecoder::finished, this, &LlmProvider::finished);
    connect(&m_decoder, &AnthropicStreamDecoder::progressed, &m_transport, &llm::HttpTransport::noteProgress);
    // Not passed straight on like the other signals: the transport has to be stopped before the
    // failure goes out.
    connect(&m_decoder, &AnthropicStreamDecoder::failed, this, &AnthropicProvider::onDecoderFailed);
}

AnthropicProvider::~AnthropicProvider()
{
    abort();
}

llm::FailureWording AnthropicProvider::wording()
{
    llm::FailureWording w;
    w.describe = [](const llm::HttpError &e) {
        QString message = AnthropicStreamDecoder::describeError(e.status, e.body, e.networkError);
        // A retry time of "30" adds "Опитайте отново след 30 сек."; without one the sentence of
        // describeError stands alone.
        if (e.status == 429 && !e.retryAfter.isEmpty())
            message += QStringLiteral(" Опитайте отново след %1 сек.").arg(QString::fromLatin1(e.retryAfter));
        return message;
    };
    w.brokenDuringAnswer = QStringLiteral("Връзката с Claude прекъсна по време на отговора: %1");
    w.crossOriginRedirect = QStringLiteral(
        "Claude пренасочи заявката към друг сървър (%1). Заявката е спряна, за да не отиде ключът другаде.");
    // Captures this and not a value, so the transport learns the decoder's state at the moment it
    // asks.
    w.answerBegun = [this] { return m_decoder.answerBegun(); };
    return w;
}

// A listing's failures in the plain sentences of describeError.
llm::FailureWording AnthropicProvider::listWording()
{
    llm::FailureWording w;
    w.describe = [](const llm::HttpError &e) {
        return AnthropicStreamDecoder::describeError(e.status, e.body, e.networkError);
    };
    w.brokenDuringAnswer = QStringLiteral("Няма връзка с Claude: %1");
    w.crossOriginRedirect = QStringLiteral(
        "Claude пренасочи заявката към друг сървър (%1). Заявката е спряна, за да не отиде ключът другаде.");
    return w;
}

QList<llm::ModelInfo> AnthropicProvider::fallbackModels() const
{
    return {anthropicmodels::builtIn()};
}

QList<llm::ModelInfo> AnthropicProvider::shownModels(const QList<llm::ModelInfo> &models) const
{
    return anthropicmodels::shown(models);
}

void AnthropicProvider::listModels(const QString &apiKey)
{
    m_listing.abort();
    m_listed.clear();
    m_pageCount = 0;
    requestModelsPage(apiKey, QString());
}

void AnthropicProvider::requestModelsPage(const QString &apiKey, const QString &afterId)
{
    // onModelsPage needs the key again for the next page, when the caller's argument is gone.
    m_listKey = apiKey;
    llm::HttpCall call = AnthropicRequestBuilder::modelsCall(baseUrl(), apiKey, afterId);
    call.inactivityMs = listTimeoutMs();
    m_listing.send(call, apiKey);
}

void AnthropicProvider::onModelsPage(int httpStatus, const QByteArray &body)
{
    // BodyFetch hands over any status below 400, so success has to be checked here. Pages already
    // gathered are thrown away: a partial list is not reported.
    if (httpStatus != 200) {
        m_listed.clear();
        m_listKey.clear();
        emit modelsFailed(describeError(httpStatus, body, QString()), httpStatus);
        return;
    }
    const anthropicmodels::Page page = anthropicmodels::parsePage(body);
    m_listed += page.models;
    // Counting before the test allows 20 pages in all: after page 19 one more is requested, after
    // page 20 the listing ends with what it has.
    ++m_pageCount;
    // A page that names no last id could only lead back to the first page.
    if (page.hasMore && m_pageCount <= 19 && !page.lastId.isEmpty()) {
        requestModelsPage(m_listKey, page.lastId);
        return;
    }
    m_listKey.clear();
    // The list is moved out before the signal, so a slot that starts a new listing does not
    // disturb the one being reported.
    const QList<llm::ModelInfo> models = std::exchange(m_listed, {});
    emit modelsListed(models);
}

QString AnthropicProvider::baseUrl()
{
    return endpointBase("ZMO_ANTHROPIC_BASE", defaultBaseUrl());
}

void AnthropicProvider::start(const QString &apiKey, const llm::Request &request)
{
    abort();
    // Has to follow abort(), which halts the decoder.
    m_decoder.reset(request.model);
    startTurn<AnthropicRequestBuilder>(m_transport, baseUrl(), apiKey, request);
}

// Ends the turn only; a running listing goes on.
void AnthropicProvider::abort()
{
    // Also while the end of a reply is read (the transport already let it
    // go): nothing may follow an abort.
    m_decoder.halt();
    dropBuild();
    m_transport.abort();
}

bool AnthropicProvider::isBusy() const
{
    return building() || m_transport.isBusy();
}

// A stream that broke its caps ends at once; at the end of the body the
// transport has already let the reply go.
void AnthropicProvider::onDecoderFailed(const QString &message, int httpStatus)
{
    // Stopped before the signal: the other way round, a turn started by a slot would be cut off
    // here.
    m_transport.abort();
    emit failed(m_transport.scrubbed(message), httpStatus);
}
