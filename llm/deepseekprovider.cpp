/*
 * Runs DeepSeek turns through one transport and one decoder, and each model listing through a
 * BodyFetch of its own. In a turn the received bytes are fed to m_decoder, whose signals go out as
 * the provider's own; its failures first stop the transport. A new turn drops the one before it,
 * whereas listings are independent: several may run at once, and each reports its own result.
 */
#include "llm/deepseekprovider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

DeepSeekProvider::DeepSeekProvider(QObject *parent)
    : LlmProvider(parent)
    , m_transport(&m_nam, wording([this] { return m_decoder.answerBegun(); }))
{
    connect(&m_transport, &llm::HttpTransport::received, &m_decoder,
            [this](const QByteArray &bytes) { m_decoder.feed(bytes); });
    connect(&m_transport, &llm::HttpTransport::completed, &m_decoder, &DeepSeekStreamDecoder::finish);
    connect(&m_transport, &llm::HttpTransport::failed, this, &LlmProvider::failed);
    connect(&m_decoder, &DeepSeekStreamDecoder::textDelta, this, &LlmProvider::textDelta);
    connect(&m_decoder, &DeepSeekStreamDecoder::thinkingDelta, this, &LlmProvider::thinkingDelta);
    connect(&m_decoder, &DeepSeekStreamDecoder::toolStarted, this, &LlmProvider::toolStarted);
    connect(&m_decoder, &DeepSeekStreamDecoder::toolInputDelta, this, &LlmProvider::toolInputDelta);
    connect(&m_decoder, &DeepSeekStreamDecoder::finished, this, &LlmProvider::finished);
    connect(&m_decoder, &DeepSeekStreamDecoder::progressed, &m_transport, &llm::HttpTransport::noteProgress);
    connect(&m_decoder, &DeepSeekStreamDecoder::failed, this, &DeepSeekProvider::onDecoderFailed);
}

DeepSeekProvider::~DeepSeekProvider()
{
    // Halts the decoder and the transport while the members they signal to still exist.
    abort();
    // Listings still running end here, before the network manager goes:
    // nothing of theirs may reach the half-destroyed provider.
    qDeleteAll(findChildren<llm::BodyFetch *>(Qt::FindDirectChildrenOnly));
}

// The check is a parameter because listings share these sentences but have no decoder to ask; they
// pass an empty function.
llm::FailureWording DeepSeekProvider::wording(std::function<bool()> answerBegun)
{
    llm::FailureWording w;
    w.describe = [](const llm::HttpError &e) {
        return DeepSeekStreamDecoder::describeError(e.status, e.body, e.networkError);
    };
    w.brokenDuringAnswer = QStringLiteral("Връзката с DeepSeek прекъсна по време на отговора: %1");
    w.crossOriginRedirect = QStringLiteral(
        "DeepSeek пренасочи заявката към друг сървър (%1). Заявката е спряна, за да не отиде ключът другаде.");
    w.answerBegun = std::move(answerBegun);
    return w;
}

QString DeepSeekProvider::baseUrl()
{
    return endpointBase("ZMO_DEEPSEEK_BASE", defaultBaseUrl());
}

void DeepSeekProvider::start(const QString &apiKey, const llm::Request &request)
{
    abort();
    // The decoder is given the canonical id, not the one in the request. The flag is true for
    // every effort except "off", an empty one included.
    m_decoder.reset(DeepSeekRequestBuilder::canonicalModelId(request.model),
                    request.effort != QLatin1String("off"));
    startTurn<DeepSeekRequestBuilder>(m_transport, baseUrl(), apiKey, request);
}

// Ends the turn only; listings go on in their own fetches.
void DeepSeekProvider::abort()
{
    // Also while the end of a reply is read (the transport already let it
    // go): nothing may follow an abort.
    m_decoder.halt();
    dropBuild();
    m_transport.abort();
}

bool DeepSeekProvider::isBusy() const
{
    // A turn also counts as busy while its request is still being built, before the transport has
    // it.
    return building() || m_transport.isBusy();
}

// A stream that broke its caps ends at once; at the end of the body the
// transport has already let the reply go.
void DeepSeekProvider::onDecoderFailed(const QString &message, int httpStatus)
{
    // Stopped before the signal, so that a turn started by a slot is not cut off by this call.
    m_transport.abort();
    emit failed(m_transport.scrubbed(message), httpStatus);
}

void DeepSeekProvider::listModels(const QString &apiKey)
{
    // Each listing has its own fetch, which lives until its one answer.
    auto *fetch = new llm::BodyFetch(&m_nam, wording({}), this);
    connect(fetch, &llm::BodyFetch::fetched, this, [this, fetch](int status, const QByteArray &body) {
        // The fetch is still emitting its signal, so it may not be deleted on the spot;
        // deleteLater waits for the event loop.
        fetch->deleteLater();
        // A status such as 204 also arrives as fetched, since BodyFetch reports only errors as
        // failed. Anything but 200 is a failed listing here.
        if (status == 200)
            emit modelsListed(parseModels(body));
        else
            emit modelsFailed(describeError(status, body, QString()), status);
    });
    connect(fetch, &llm::BodyFetch::failed, this, [this, fetch](const QString &message, int status) {
        fetch->deleteLater();
        emit modelsFailed(message, status);
    });
    llm::HttpCall call = DeepSeekRequestBuilder::modelsCall(baseUrl(), apiKey);
    call.inactivityMs = listTimeoutMs();
    fetch->send(call, apiKey);
}

// A body that is no JSON object, or has no "data" array, gives an empty list and no error. That
// includes the empty body BodyFetch delivers for an answer over its cap.
QList<llm::ModelInfo> DeepSeekProvider::parseModels(const QByteArray &body)
{
    QList<llm::ModelInfo> out;
    const QJsonArray data = QJsonDocument::fromJson(body).object().value(QStringLiteral("data")).toArray();
    for (const QJsonValue &v : data) {
        const QJsonObject o = v.toObject();
        llm::ModelInfo m;
        m.id = o.value(QStringLiteral("id")).toString();
        // The id is what a request names the model by, so an entry without one is skipped.
        if (m.id.isEmpty())
            continue;
        m.name = o.value(QStringLiteral("name")).toString();
        m.contextWindow = llm::tokenCount(o.value(QStringLiteral("context_window")));
        m.maxOutput = llm::tokenCount(o.value(QStringLiteral("max_output_tokens")));
        // Set for every listed model and not read from the answer, as are thinkingToggle and
        // adaptiveThinking below.
        m.tools = true;
        // ["text", "image"] gives true; a missing list reads as an empty array and gives false.
        m.vision = o.value(QStringLiteral("input_modalities")).toArray().contains(QStringLiteral("image"));
        // Without an "effort" object the model gets no levels and an empty default.
        const QJsonObject effort = o.value(QStringLiteral("effort")).toObject();
        for (const QJsonValue &level : effort.value(QStringLiteral("supported_levels")).toArray())
            m.efforts.append(level.toString());
        m.defaultEffort = effort.value(QStringLiteral("default_level")).toString();
        m.thinkingToggle = true;
        m.adaptiveThinking = false;
        out.append(m);
    }
    return out;
}
