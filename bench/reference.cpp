// The yardstick for the program's idle cost, start-up and memory: a bare Qt
// window of the same size with two 100 ms timers doing nothing (the program
// runs two 100 ms timers while idle).
//   bench_reference            the bare window
//   bench_reference --caption  the same with one line of text, for the cost
//                              of bringing up fonts that any captioned window pays
//   bench_reference --read PATH  the bare window reading a serial line as
//                              bytes arrive and showing nothing: the least a
//                              monitor of that line can cost
#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

// The program's window at 96 dpi with the troubleshooting panel closed.
constexpr int kWidth = 245;
constexpr int kHeight = 309;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("reference"));
    window.setFixedSize(kWidth, kHeight);
    const QString option = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (option == QStringLiteral("--caption"))
        new QLabel(QStringLiteral("Quelmaro"), &window);
    std::unique_ptr<QSocketNotifier> reader;
    qint64 received = 0;
    if (option == QStringLiteral("--read") && argc > 2) {
        const int fd = ::open(argv[2], O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return 1;
        reader = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(reader.get(), &QSocketNotifier::activated, [fd, &received] {
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                received += n;
        });
    }
    QTimer first;
    QTimer second;
    QObject::connect(&first, &QTimer::timeout, [] {});
    QObject::connect(&second, &QTimer::timeout, [] {});
    first.start(100);
    second.start(100);
    window.show();
    return QApplication::exec();
}
