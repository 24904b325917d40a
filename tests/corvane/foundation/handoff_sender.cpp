// Plays the second instance in the hand-off tests: sends one request and
// tells the answer by its exit code (0 accepted, 1 refused, 2 no instance).
// With "--as-uid N" first (root only) it runs as that user.
#include "corvane/foundation/HandOff.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == "--as-uid") {
        const uid_t uid = args.at(2).toUInt();
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            return 4;
        args.remove(1, 2);
    }
    if (args.size() == 3 && args.at(2) == "--garbage") {
        // Not a request at all: a well-sized frame of junk.
        QLocalSocket socket;
        socket.connectToServer(args.at(1));
        if (!socket.waitForConnected(3000))
            return 2;
        socket.write(QByteArray("\0\0\0\x08junkjunk", 12));
        socket.waitForBytesWritten(3000);
        if (!socket.waitForReadyRead(3000))
            return 1;
        return socket.read(1) == QByteArray(1, '\1') ? 0 : 1;
    }
    if (args.size() != 4)
        return 3;
    switch (SendHandOff(args.at(2).toInt(), args.at(3), 3000, args.at(1))) {
    case HandOffResult::Accepted:
        return 0;
    case HandOffResult::Refused:
        return 1;
    case HandOffResult::NoInstance:
        return 2;
    }
    return 3;
}
