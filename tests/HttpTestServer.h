#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace testsupport {

// A small HTTP/1.1 server on 127.0.0.1 for tests: fixed replies by path, plus the
// misbehaviours a client must survive (no answer at all, a connection cut mid-body).
class HttpTestServer : public QObject
{
    Q_OBJECT

public:
    // StallMidBody: sends the body, announced at twice its length, and then nothing more.
    // Hold: answers only when the test says so (answerHeld).
    enum class Behaviour { Answer, NeverAnswer, ResetMidBody, StallMidBody, Hold };

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers;
        Behaviour behaviour = Behaviour::Answer;
    };

    // Port 0 picks a free one.
    explicit HttpTestServer(quint16 port = 0, QObject *parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path) const;

    void route(const QString &path, const Reply &reply);
    QStringList requestedPaths() const { return m_requested; }
    // Connections taken so far, whether or not their requests have been read yet.
    int connectionCount() const { return m_connections; }
    // Blocks the calling thread until a client connects; false after the time-out.
    bool waitForConnection(int timeoutMs) { return m_server.waitForNewConnection(timeoutMs); }

    // Answers every held request now, outside the event loop, and waits until each client
    // has read its reply and closed the connection; false when one had not by the timeout.
    bool answerHeld(int timeoutMs);

signals:
    void requested(const QString &path);

private:
    void acceptConnections();
    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &path);

    QHash<QString, Reply> m_routes;
    QStringList m_requested;
    int m_connections = 0;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QPair<QPointer<QTcpSocket>, QString>> m_held; // each with the path it asked for
    // Destroyed first: its open connections report their end while the fields above exist.
    QTcpServer m_server;
};

} // namespace testsupport
