#pragma once
// The client of the DeepSeek chat-completions service: the request builder,
// the stream decoder and the HTTP transport put together behind LlmProvider.
#include "llm/bodyfetch.h"
#include "llm/deepseekrequest.h"
#include "llm/deepseekstream.h"
#include "llm/httptransport.h"
#include "llm/llmprovider.h"

class DeepSeekProvider : public LlmProvider
{
    Q_OBJECT
public:
    explicit DeepSeekProvider(QObject *parent = nullptr);
    ~DeepSeekProvider() override;

    QString id() const override { return QStringLiteral("deepseek"); }
    QString name() const override { return QStringLiteral("DeepSeek"); }
    QString defaultModel() const override { return QStringLiteral("deepseek-flash"); }
    QString defaultEffort() const override { return QStringLiteral("high"); }
    int defaultMaxTokens() const override { return DeepSeekRequestBuilder::kDefaultMaxTokens; }
    QList<llm::ModelInfo> fallbackModels() const override { return DeepSeekRequestBuilder::builtInModels(); }
    QString canonicalModelId(const QString &modelId) const override
    {
        return DeepSeekRequestBuilder::canonicalModelId(modelId);
    }
    // Every call lists on its own; several may run at once.
    void listModels(const QString &apiKey) override;
    void start(const QString &apiKey, const llm::Request &request) override;
    void abort() override;
    bool isBusy() const override;

    static QString defaultBaseUrl() { return DeepSeekRequestBuilder::defaultBaseUrl(); }
    // ZMO_DEEPSEEK_BASE when set and allowed, else the service's own base.
    static QString baseUrl();
    static bool seesImages(const llm::Request &request) { return DeepSeekRequestBuilder::seesImages(request); }
    static int firstSentImage(int total) { return DeepSeekRequestBuilder::firstSentImage(total); }
    static QJsonArray convertMessages(const QString &system, const QList<llm::Message> &messages,
                                      bool thinking, bool images)
    {
        return DeepSeekRequestBuilder::convertMessages(system, messages, thinking, images);
    }
    QJsonObject buildBody(const llm::Request &request) const { return DeepSeekRequestBuilder::body(request); }
    static QString describeError(int httpStatus, const QByteArray &body, const QString &networkError)
    {
        return DeepSeekStreamDecoder::describeError(httpStatus, body, networkError);
    }
    // A model list answer (status 200) read into models.
    static QList<llm::ModelInfo> parseModels(const QByteArray &body);

private:
    void onDecoderFailed(const QString &message, int httpStatus);
    static llm::FailureWording wording(std::function<bool()> answerBegun);

    DeepSeekStreamDecoder m_decoder;
    llm::HttpTransport m_transport;
};
