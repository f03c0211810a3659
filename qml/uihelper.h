#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QTextStream;

// The QML singleton Ui: icon glyphs by name, copying to the clipboard and the
// points-per-pixel factor that turns pixel sizes into font point sizes.
class UiHelper : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Ui)
    QML_SINGLETON
    Q_PROPERTY(qreal ptPerPx READ ptPerPx CONSTANT)

public:
    // Reads the name-to-code-point list at codepointsPath ("add e145" lines).
    explicit UiHelper(const QString &codepointsPath, QObject *parent = nullptr);

    // The one instance of the process, over the module's codepoint list.
    static UiHelper *create(QQmlEngine *, QJSEngine *);

    qreal ptPerPx() const { return m_ptPerPx; }

    Q_INVOKABLE QString icon(const QString &name) const;
    Q_INVOKABLE void copyText(const QString &text, bool markdown = false) const;
    // The strings in the order of Bulgarian collation, whatever the
    // process's locale; equal strings keep their order.
    Q_INVOKABLE QStringList sortedBg(const QStringList &list) const;

    // One entry per line "name hex"; any other line is skipped, a later line
    // replaces an earlier one of the same name.
    static QHash<QString, QString> parseCodepoints(QTextStream &in);

private:
    QHash<QString, QString> m_glyphs;
    qreal m_ptPerPx = 1;
};
