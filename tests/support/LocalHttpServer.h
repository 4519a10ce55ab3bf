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
    // A file served as a real server would: ranges ("Range: bytes=N-") answered with 206,
    // a strong validator so clients may resume, and what goes wrong given below.
    struct FileBehaviour {
        QByteArray contentType = "application/octet-stream";
        QByteArray extraHeaders;   // more header lines, each ending in \r\n
        qint64 dropAfter = -1;     // cut the connection after this many bytes of body...
        int dropTimes = 0;         // ...in the first this many answers
        qint64 stallAfter = -1;    // send this many bytes, then nothing, connection open...
        int stallTimes = 0;        // ...in the first this many answers
        int chunkBytes = 0;        // send in chunks of this size every intervalMs (0: at once)
        int intervalMs = 0;
        bool ranges = true;
        int answerAfterMs = 0;     // say nothing for this long first
    };
    void addFile(const QString &path, const QByteArray &body, const FileBehaviour &behaviour);
    void addFile(const QString &path, const QByteArray &body) { addFile(path, body, FileBehaviour()); }
    // The Range header of the last request for path ("" when there was none).
    QByteArray lastRange(const QString &path) const { return m_ranges.value(path); }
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
    QHash<QString, QPair<QByteArray, FileBehaviour>> m_files;
    QHash<QString, QByteArray> m_ranges;
    void serveFile(class QTcpSocket *socket, const QString &path, const QByteArray &request);
};
