#include "LocalHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LocalHttpServer::addPage(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    m_pages.insert(path, {contentType, body});
}

void LocalHttpServer::addRawResponse(const QString &path, const QByteArray &response)
{
    m_raw.insert(path, response);
}

void LocalHttpServer::addSilence(const QString &path)
{
    m_raw.insert(path, QByteArray());
}

void LocalHttpServer::addStream(const QString &path, const QByteArray &header, const QByteArray &chunk, int intervalMs)
{
    m_streams.insert(path, {header, chunk, intervalMs});
}

QUrl LocalHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::serve(QTcpSocket *socket)
{
    QByteArray request = socket->property("buffer").toByteArray() + socket->readAll();
    if (!request.contains("\r\n\r\n")) {
        socket->setProperty("buffer", request);
        return;
    }
    socket->setProperty("buffer", QByteArray());
    const QList<QByteArray> firstLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = firstLine.size() > 1 ? QString::fromLatin1(firstLine[1]) : QString();
    m_requests[path] += 1;
    m_methods[path] = firstLine.isEmpty() ? QString() : QString::fromLatin1(firstLine[0]);
    emit requested(path);
    const auto stream = m_streams.constFind(path);
    if (stream != m_streams.constEnd()) {
        socket->write(stream->header);
        auto *timer = new QTimer(socket); // ends with the connection
        const QByteArray chunk = stream->chunk;
        connect(timer, &QTimer::timeout, socket, [socket, chunk] {
            if (socket->bytesToWrite() < (1 << 20)) // as fast as the client reads, no faster
                socket->write(chunk);
        });
        timer->start(stream->intervalMs);
        return;
    }
    const auto raw = m_raw.constFind(path);
    if (raw != m_raw.constEnd()) {
        if (raw->isEmpty())
            return; // say nothing, keep the connection open
        socket->write(*raw);
        socket->disconnectFromHost();
        return;
    }
    QByteArray response;
    const auto page = m_pages.constFind(path);
    if (page == m_pages.constEnd()) {
        const QByteArray body = "not found";
        response = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    } else {
        response = "HTTP/1.1 200 OK\r\nContent-Type: " + page->first + "\r\nContent-Length: "
            + QByteArray::number(page->second.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
            + page->second;
    }
    socket->write(response);
    socket->disconnectFromHost();
}
