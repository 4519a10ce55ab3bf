// A tiny HTTP server on 127.0.0.1 for tests: fixed pages by path.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    explicit LocalHttpServer(QObject *parent = nullptr);

    void addPage(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = "text/html; charset=utf-8");
    // A response sent exactly as given (for cut or lying responses), or none at all.
    void addRawResponse(const QString &path, const QByteArray &response);
    void addSilence(const QString &path);
    // The header as given, then chunk again and again every intervalMs for as long as the
    // client listens: an endless body, or a trickle.
    void addStream(const QString &path, const QByteArray &header, const QByteArray &chunk, int intervalMs);
    QUrl url(const QString &path) const;
    int requestCount(const QString &path) const { return m_requests.value(path); }
    QString lastMethod(const QString &path) const { return m_methods.value(path); }

signals:
    void requested(const QString &path);

private:
    void serve(class QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, QPair<QByteArray, QByteArray>> m_pages;
    QHash<QString, int> m_requests;
    QHash<QString, QByteArray> m_raw;
    QHash<QString, QString> m_methods;
    struct Stream {
        QByteArray header, chunk;
        int intervalMs;
    };
    QHash<QString, Stream> m_streams;
};
