#include "HttpTestServer.h"

#include <QTcpSocket>

#include <utility>

namespace testsupport {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray header(const HttpTestServer::Reply &reply, qint64 contentLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status)
                      + "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: "
                      + QByteArray::number(contentLength) + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    return head + "\r\n";
}

} // namespace

HttpTestServer::HttpTestServer(quint16 port, QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::acceptConnections);
    m_server.listen(QHostAddress::LocalHost, port);
}

QUrl HttpTestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpTestServer::route(const QString &path, const Reply &reply)
{
    m_routes.insert(path, reply);
}

void HttpTestServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpTestServer::readRequest(QTcpSocket *socket)
{
    QByteArray &request = m_pending[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    request.clear();
    m_requested.append(path);
    emit requested(path);
    answer(socket, path);
}

void HttpTestServer::answer(QTcpSocket *socket, const QString &path)
{
    const Reply reply = m_routes.value(path, Reply{404, "not found", "text/plain", {}, Behaviour::Answer});
    switch (reply.behaviour) {
    case Behaviour::NeverAnswer:
        return; // keep the connection open and silent
    case Behaviour::Hold:
        m_held.append({socket, path});
        return;
    case Behaviour::ResetMidBody:
        socket->write(header(reply, reply.body.size() * 2));
        socket->write(reply.body);
        socket->waitForBytesWritten(1000);
        socket->abort();
        return;
    case Behaviour::StallMidBody:
        socket->write(header(reply, reply.body.size() * 2));
        socket->write(reply.body);
        return; // keep the connection open, the body unfinished
    case Behaviour::Answer:
        socket->write(header(reply, reply.body.size()));
        socket->write(reply.body);
        socket->disconnectFromHost();
        return;
    }
}

bool HttpTestServer::answerHeld(int timeoutMs)
{
    bool allRead = true;
    for (const auto &[socket, path] : std::exchange(m_held, {})) {
        if (!socket)
            continue;
        const Reply reply = m_routes.value(path);
        socket->write(header(reply, reply.body.size()));
        socket->write(reply.body);
        const bool written = socket->waitForBytesWritten(timeoutMs);
        const bool closed =
            socket->state() == QAbstractSocket::UnconnectedState || socket->waitForDisconnected(timeoutMs);
        allRead = allRead && written && closed;
    }
    return allRead;
}

} // namespace testsupport
