#pragma once
// The requests of the DeepSeek chat-completions service, built from the
// provider-neutral records: the model ids, the picture window, the message
// list, the turn body and the calls. Pure functions; nothing here touches
// the network.
#include "llm/httptransport.h"
#include "llm/records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class DeepSeekRequestBuilder
{
public:
    static constexpr int kDefaultMaxTokens = 32768;

    // The service's own base (scheme and host).
    static QString defaultBaseUrl();
    // The models known without asking the service.
    static QList<llm::ModelInfo> builtInModels();
    // Retired and alias ids map to the model that serves them now.
    static QString canonicalModelId(const QString &id);
    static bool seesImages(const llm::Request &request);
    // Index of the first picture still sent out of total pictures.
    static int firstSentImage(int total);
    static QJsonArray convertMessages(const QString &system, const QList<llm::Message> &messages,
                                      bool thinking, bool images);
    static QJsonObject body(const llm::Request &request);

    // The streamed turn request carrying body; base is used as it is.
    static llm::HttpCall turnCall(const QString &base, const QString &apiKey, const QJsonObject &body);
    static llm::HttpCall modelsCall(const QString &base, const QString &apiKey);
};
