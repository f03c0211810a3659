#pragma once
#include "orders/documenttype.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// Recognisers of the proposal's choices, supplied by the proposal domain
// (the order store sits below it); the composition root passes them in.
struct ParamsRecognisers
{
    std::function<bool(const QString &)> tpSource;
    std::function<bool(const QString &)> tpKind;
    std::function<bool(const QString &)> tpApprovals;
    std::function<bool(const QString &)> tpStyle;
};

// The order parameters document "params": one "Поле: стойност" line per field.
// The bound of a number field of the order's parameters (the hourly rate,
// € per hour): within it every price made from it stays a finite number.
inline constexpr double kMaxNumberField = 1e6;

class ParamsDocument : public DocumentType
{
public:
    struct Field
    {
        QString key;
        QString label;
        QString kind; // "text", "int", "number", "category", "kss"
        QString hint;
    };

    explicit ParamsDocument(ParamsRecognisers recognisers);

    static QList<Field> fields();
    static QString render(const QMap<QString, QString> &map);
    // The values by label, unchecked: what readers of the document need.
    static QMap<QString, QString> parse(const QString &text);
    // The same with every line and value checked; the failures go to errors.
    QMap<QString, QString> parse(const QString &text, QStringList *errors) const;
    bool checkValue(const Field &field, const QString &value, QString *error = nullptr) const;

    QString id() const override { return QStringLiteral("params"); }
    QString title() const override { return QStringLiteral("Параметри на поръчката"); }
    QString icon() const override { return QStringLiteral("tune"); }
    bool autoCreate() const override { return true; }
    QString viewer() const override { return QStringLiteral("params"); }
    QString initialText(const QString &orderName) const override;
    bool validate(const QString &text, QStringList *messages) const override;

private:
    static QMap<QString, QString> parseLines(const QString &text, QStringList *errors,
                                             const ParamsDocument *checker);
    ParamsRecognisers m_recognisers;
};
