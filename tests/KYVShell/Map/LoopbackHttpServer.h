/*
 * Gathers each connection's bytes until the blank line that ends the request head, takes the
 * second word of the request line as the path, records it, and turns the handler's Reply into one
 * HTTP/1.1 response before closing the connection. The port is picked by the system when the
 * server starts listening, so URLs must be built from Base after construction. Request bodies are
 * never read. Sockets delete themselves once they disconnect, and m_Pending holds the partial
 * heads of the connections still being read.
 */
#pragma once
// A minimal HTTP server on 127.0.0.1 for the map page tests: answers every GET
// with the body its handler gives and records the paths asked for.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class LoopbackHttpServer : public QObject
{
public:
    // What the handler answers for one path; status defaults to 200, and the reason phrase written
    // is always "X" whatever the status.
    struct Reply
    {
        QByteArray contentType;
        QByteArray body;
        int status = 200;
    };
    using Handler = std::function<Reply(const QString& path)>;

    explicit LoopbackHttpServer(Handler handler)
        : m_Handler(std::move(handler))
    {
        // Port 0 lets the system choose a free port, which Base reads back through serverPort.
        m_Server.listen(QHostAddress::LocalHost, 0);
        connect(&m_Server, &QTcpServer::newConnection, this, [this] {
            // Loops until no connection is pending, since one newConnection signal can stand for
            // several accepted sockets.
            while (QTcpSocket* socket = m_Server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString Base() const { return QString("http://127.0.0.1:%1").arg(m_Server.serverPort()); }
    QStringList Paths() const { return m_Paths; }

    // Encodes a size-by-size square of one light colour as PNG bytes, for handlers that answer
    // image requests.
    static QByteArray Png(int size)
    {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(QColor(200, 220, 240));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private:
    void Serve(QTcpSocket* socket)
    {
        // operator[] makes an empty buffer on a socket's first read, so a head split over several
        // readyRead calls is joined here.
        QByteArray& request = m_Pending[socket];
        request += socket->readAll();
        // Only the head is awaited; bytes after the blank line are not waited for.
        if (!request.contains("\r\n\r\n"))
            return;
        // The request line "GET /a/b.png?x=1 HTTP/1.1" splits on spaces into three words; the
        // second, "/a/b.png?x=1", is the path, query included.
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        // Dropped once the head is complete; the socket is closed below, so no second request is
        // read from it.
        m_Pending.remove(socket);
        // A request line without a space gives an empty path, which is still recorded and passed
        // to the handler.
        const QString path = first.size() > 1 ? QString::fromLatin1(first.at(1)) : QString();
        m_Paths << path;
        const Reply reply = m_Handler(path);
        // Content-Length comes from the body size, and Access-Control-Allow-Origin lets a page of
        // another origin read the reply.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType
                          + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                          + "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n\r\n";
        socket->write(head + reply.body);
        // The socket closes after the written reply has gone out, as the Connection: close header
        // announces.
        socket->disconnectFromHost();
    }

    QTcpServer m_Server;
    Handler m_Handler;
    QStringList m_Paths;
    // Partial request heads by socket, removed when a head is complete.
    QHash<QTcpSocket*, QByteArray> m_Pending;
};
