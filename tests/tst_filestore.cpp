// Files on disk: what is not a settings file is refused at once (a device
// node, a FIFO, a folder, too many bytes), a save either lands whole or leaves
// the old file as it was, and nothing but a regular file is ever replaced.
#include "Backups.h"
#include "Errors.h"
#include "FileStore.h"
#include "SettingsFileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

using SettingsFile::kMaxFileSize;

// Any settings do; the notes make the file differ from the defaults'.
SettingsFileData example()
{
    SettingsFileData d;
    d.origin.description = QStringLiteral("backup antes da gravação");
    d.origin.port = QStringLiteral("/dev/ttyUSB0");
    return d;
}

const QString kTooLarge = QStringLiteral(
    "%1: o arquivo tem %2 bytes; um arquivo de configurações tem no máximo 64 KiB. Verifique se "
    "é o arquivo certo.");
const QString kNotAFile = QStringLiteral(
    "%1: não é um arquivo comum (é um dispositivo, um pipe ou um socket); nada foi %2.");
const QString kFolder = QStringLiteral("%1: é uma pasta, não um arquivo; nada foi %2.");

// The message a call throws; empty when it returns.
QString thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const QuelmaroError& e) {
        return e.message();
    } catch (const std::exception& e) { // std::bad_alloc from a read without end
        return QString::fromLocal8Bit(e.what());
    }
    return {};
}

// Runs `call` while a second thread waits a moment. If the call has not
// returned by then (blocked on a FIFO or a pipe), the thread runs `release`,
// which ends the wait, so that the fault fails the test now instead of
// hanging it until CTest gives up. True when the release was needed.
bool neededRelease(const std::function<void()>& call, const std::function<void()>& release)
{
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool released = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!returned.wait_for(lock, std::chrono::seconds(3), [&] { return done; })) {
            released = true;
            lock.unlock();
            release();
        }
    });
    std::exception_ptr failure;
    try {
        call();
    } catch (...) {
        failure = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
    if (failure)
        std::rethrow_exception(failure);
    return released;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
             qPrintable(path + u' ' + file.errorString()));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(não abriu)");
}

#ifdef Q_OS_LINUX
// While it lives, the process may map only this much more memory: a read of
// /dev/zero without end then fails within a second, instead of taking
// gigabytes of the machine's memory for many seconds first.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(rlim_t extra)
    {
        ::getrlimit(RLIMIT_AS, &m_saved);
        QFile statm(QStringLiteral("/proc/self/statm")); // first field: pages mapped
        if (!statm.open(QIODevice::ReadOnly))
            return;
        const rlim_t mapped =
            statm.readLine().split(' ').value(0).toULongLong() * rlim_t(::sysconf(_SC_PAGESIZE));
        rlimit capped = m_saved;
        capped.rlim_cur = std::min(mapped + extra, m_saved.rlim_max);
        m_capped = ::setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap()
    {
        if (m_capped)
            ::setrlimit(RLIMIT_AS, &m_saved);
    }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    rlimit m_saved{};
    bool m_capped = false;
};
#endif

#ifdef Q_OS_UNIX
// A writer that opens and leaves at once: a reader blocked on the FIFO
// (in open or in read) gets to its end of file.
void releaseFifo(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

// The file type and inode the path names, links followed; changes if the
// path is replaced.
QString identity(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("(sumiu)");
    return QStringLiteral("type %1 inode %2").arg(st.st_mode & S_IFMT, 0, 8).arg(st.st_ino);
}

// A small tmpfs mounted in a mount namespace of this test's own (so no
// other process sees it, and it goes away with the process if the test
// dies), then filled to the last byte.
class FullDisk {
public:
    explicit FullDisk(const QString& mountPoint)
        : m_mountPoint(mountPoint)
    {
        static const int unshared = ::unshare(CLONE_NEWNS) == 0
                && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            ? 0
            : errno;
        if (unshared != 0) {
            m_skip = QStringLiteral("a full disk needs a tmpfs mounted in a private mount "
                                    "namespace (root, CAP_SYS_ADMIN): %1")
                         .arg(qt_error_string(unshared));
            return;
        }
        QDir().mkpath(mountPoint);
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=16k")
            != 0) {
            m_skip = QStringLiteral("cannot mount a tmpfs: %1").arg(qt_error_string(errno));
            return;
        }
        m_mounted = true;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    QString skipReason() const { return m_skip; }

    // Called once the files the test needs are in place.
    bool fill() const
    {
        QFile filler(m_mountPoint + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray page(4096, 'x');
        while (filler.write(page) == page.size()) {
        }
        return QStorageInfo(m_mountPoint).bytesAvailable() == 0;
    }

private:
    QString m_mountPoint;
    QString m_skip;
    bool m_mounted = false;
};
#endif

} // namespace

class TstFileStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void savedFileReadsBack();
    void readRefusesWhatIsNotASettingsFile_data();
    void readRefusesWhatIsNotASettingsFile();
    void standardInputReadUpToTheLimit_data();
    void standardInputReadUpToTheLimit();
    void saveNeverReplacesWhatIsNotAFile_data();
    void saveNeverReplacesWhatIsNotAFile();
    void fullDiskLeavesTheOldFile();
    void failedBackupLeavesNoFile();
    void backupsNeverOverwrite();
    void backupsListedNewestFirst();
    void backupFolderFollowsTheXdgRules_data();
    void backupFolderFollowsTheXdgRules();

private:
    QTemporaryDir m_dir;
};

void TstFileStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
#ifdef Q_OS_UNIX
    // A faulty save into a FIFO dies by SIGPIPE when released; let it fail
    // the test with a message instead.
    ::signal(SIGPIPE, SIG_IGN);
#endif
}

void TstFileStore::savedFileReadsBack()
{
    // Over an existing file, through a link: the link stays, its target
    // gets the bytes, and they read back as the same settings. (On Windows
    // QFile::link makes a shell shortcut, which no file save follows: the
    // file is saved over directly there.)
    const QString target = m_dir.filePath(QStringLiteral("alvo.json"));
    writeFile(target, "velho");
#ifdef Q_OS_UNIX
    const QString path = m_dir.filePath(QStringLiteral("atalho.json"));
    QVERIFY(QFile::link(target, path));
#else
    const QString& path = target;
#endif
    SaveSettingsFileTo(path, example());
#ifdef Q_OS_UNIX
    QVERIFY(QFileInfo(path).isSymLink());
#endif
    QCOMPARE(fileBytes(target), SaveSettingsFile(example()));
    QCOMPARE(LoadSettingsFileFrom(path), example());

    // Exactly at the size bound a file is read (one byte more is refused below).
    const QString atLimit = m_dir.filePath(QStringLiteral("limite.json"));
    const QByteArray bytes = SaveSettingsFile(example());
    writeFile(atLimit, bytes + QByteArray(kMaxFileSize - bytes.size(), ' '));
    QCOMPARE(LoadSettingsFileFrom(atLimit), example());

    // A file the parser refuses is named in its message.
    const QString bad = m_dir.filePath(QStringLiteral("ruim.json"));
    writeFile(bad, "{}");
    const QString message = thrown([&] { LoadSettingsFileFrom(bad); });
    QVERIFY2(message.startsWith(bad + QStringLiteral(": ")) && message.size() > bad.size() + 2,
             qPrintable(message));

    // Nowhere to write: said so, and nothing is left.
    const QString nowhere = m_dir.filePath(QStringLiteral("sem-pasta/c.json"));
    QVERIFY(
        thrown([&] { SaveFileWhole(nowhere, "x"); }).endsWith(QStringLiteral("; nada foi salvo.")));
    QVERIFY(!QFileInfo::exists(nowhere));
}

void TstFileStore::readRefusesWhatIsNotASettingsFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    const QString read = QStringLiteral("lido");

#ifdef Q_OS_UNIX
    // Endless inputs: read whole, they ran out of memory after seconds.
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero")
                               << kNotAFile.arg(QStringLiteral("/dev/zero"), read);
    const QString random = m_dir.filePath(QStringLiteral("random.json"));
    QFile::link(QStringLiteral("/dev/urandom"), random);
    QTest::newRow("link to /dev/urandom") << random << kNotAFile.arg(random, read);
    // Opened for reading, a FIFO with no writer waits for one forever.
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.json"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QTest::newRow("FIFO with no writer") << fifo << kNotAFile.arg(fifo, read);
#endif
    const QString folder = m_dir.filePath(QStringLiteral("pasta.json"));
    QDir().mkpath(folder);
    QTest::newRow("folder") << folder << kFolder.arg(folder, read);

    const QString large = m_dir.filePath(QStringLiteral("grande.json"));
    writeFile(large, QByteArray(kMaxFileSize + 1, ' '));
    QTest::newRow("limit + 1 bytes")
        << large << kTooLarge.arg(large, QString::number(kMaxFileSize + 1));

    const QString missing = m_dir.filePath(QStringLiteral("nao-existe.json"));
    QTest::newRow("missing") << missing << missing + QStringLiteral(": o arquivo não existe.");
}

void TstFileStore::readRefusesWhatIsNotASettingsFile()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
#ifdef Q_OS_LINUX
    const AddressSpaceCap cap(256 << 20);
#endif
    QString got;
    const bool blocked = neededRelease([&] { got = thrown([&] { ReadSettingsFileBytes(path); }); },
                                       [&] {
#ifdef Q_OS_UNIX
                                           releaseFifo(path);
#endif
                                       });
    QVERIFY2(!blocked, "the read waited on the path instead of refusing it at once");
    QCOMPARE(got, message);
    // The same refusal, whole, from the call that also parses.
    QCOMPARE(thrown([&] { LoadSettingsFileFrom(path); }), message);
}

void TstFileStore::standardInputReadUpToTheLimit_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    // The writer stays open: only a read that stops at limit + 1 returns.
    QTest::newRow("more than the limit, no end")
        << QByteArray(kMaxFileSize + 2, ' ')
        << QStringLiteral("entrada padrão: a entrada tem mais de %1 bytes; um arquivo de "
                          "configurações tem no máximo 64 KiB. Verifique se é o arquivo certo.")
               .arg(kMaxFileSize);
    QTest::newRow("a settings file") << SaveSettingsFile(example()) << QString();
}

void TstFileStore::standardInputReadUpToTheLimit()
{
#ifndef Q_OS_UNIX
    QSKIP("standard input is replaced by a pipe with POSIX calls");
#else
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    int pipeEnds[2];
    QVERIFY(::pipe(pipeEnds) == 0);
    int writeEnd = pipeEnds[1];
    // Room for the whole input, so that writing it here does not block.
    QVERIFY(::fcntl(writeEnd, F_SETPIPE_SZ, int(2 * kMaxFileSize)) >= input.size());
    QCOMPARE(::write(writeEnd, input.constData(), input.size()), input.size());
    if (message.isEmpty()) {
        ::close(writeEnd);
        writeEnd = -1;
    }
    const int savedInput = ::dup(STDIN_FILENO);
    ::dup2(pipeEnds[0], STDIN_FILENO);
    ::close(pipeEnds[0]);
    const auto restore = qScopeGuard([&] {
        ::dup2(savedInput, STDIN_FILENO);
        ::close(savedInput);
        if (writeEnd >= 0)
            ::close(writeEnd);
    });

    SettingsFileData data;
    QString got;
    const bool blocked = neededRelease(
        [&] { got = thrown([&] { data = LoadSettingsFileFrom(QStringLiteral("-")); }); },
        [&] {
            ::close(writeEnd);
            writeEnd = -1;
        });
    QVERIFY2(!blocked, "standard input was read until its end, past the limit");
    QCOMPARE(got, message);
    if (message.isEmpty())
        QCOMPARE(data, example());
#endif
}

void TstFileStore::saveNeverReplacesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    // A node of our own, the same device as /dev/null: should the refusal
    // ever break, the test replaces its node, not the system's /dev/null.
    QTest::newRow("device node like /dev/null") << QStringLiteral("node");
    QTest::newRow("link to a device node") << QStringLiteral("link");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TstFileStore::saveNeverReplacesWhatIsNotAFile()
{
    QFETCH(QString, kind);
    const QString saved = QStringLiteral("salvo");
    const QString path = m_dir.filePath(QStringLiteral("alvo-") + kind);
    QString message;
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(path));
        message = kFolder.arg(path, saved);
    } else {
#ifndef Q_OS_UNIX
        QSKIP("FIFOs and device nodes are made with POSIX calls");
#else
        message = kNotAFile.arg(path, saved);
        if (kind == QStringLiteral("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else {
            const QString node = kind == QStringLiteral("node")
                ? path
                : m_dir.filePath(QStringLiteral("null-") + kind);
            if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP(qPrintable(QStringLiteral("cannot make a device node: ")
                                 + qt_error_string(errno)));
            if (node != path)
                QVERIFY(QFile::link(node, path));
        }
#endif
    }
#ifdef Q_OS_UNIX
    const QString before = identity(path);
#endif
    QString got;
    const bool blocked =
        neededRelease([&] { got = thrown([&] { SaveSettingsFileTo(path, example()); }); },
                      [&] {
#ifdef Q_OS_UNIX
                          releaseFifo(path);
#endif
                      });
    QVERIFY2(!blocked, "the save waited on the path instead of refusing it at once");
    QCOMPARE(got, message);
    QVERIFY(!QFileInfo(path).isFile());
#ifdef Q_OS_UNIX
    QCOMPARE(identity(path), before);
#endif
}

void TstFileStore::fullDiskLeavesTheOldFile()
{
#ifndef Q_OS_UNIX
    QSKIP("the full disk is a tmpfs");
#else
    const QString disk = m_dir.filePath(QStringLiteral("cheio"));
    const FullDisk full(disk);
    if (!full.skipReason().isEmpty())
        QSKIP(qPrintable(full.skipReason()));
    const QString path = disk + QStringLiteral("/configuracoes.json");
    const QByteArray old = SaveSettingsFile(SettingsFileData{});
    writeFile(path, old);
    QVERIFY(full.fill());

    // Qt 6.4's QSaveFile::commit() alone renamed an empty file over this one
    // and reported success.
    const QString message = thrown([&] { SaveSettingsFileTo(path, example()); });
    QVERIFY2(message.startsWith(path + QStringLiteral(": "))
                 && message.endsWith(QStringLiteral("; o arquivo que já existia ficou como "
                                                    "estava.")),
             qPrintable(message));
    QCOMPARE(fileBytes(path), old);
    // No copy left behind to fill the disk further.
    QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"configuracoes.json", "filler"}));
#endif
}

void TstFileStore::failedBackupLeavesNoFile()
{
#ifndef Q_OS_UNIX
    QSKIP("the full disk is a tmpfs");
#else
    const QString disk = m_dir.filePath(QStringLiteral("cheio-backups"));
    const FullDisk full(disk);
    if (!full.skipReason().isEmpty())
        QSKIP(qPrintable(full.skipReason()));
    const QString folder = disk + QStringLiteral("/backups");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(full.fill());

    const QString message =
        thrown([&] { SaveBackup(folder, example(), QDateTime::currentDateTime()); });
    QVERIFY2(message.startsWith(folder + QStringLiteral("/quelmaro-")), qPrintable(message));
    // The name was new: no older file was there to stay as it was.
    QVERIFY2(message.endsWith(QStringLiteral("; nada foi salvo.")), qPrintable(message));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
#endif
}

void TstFileStore::backupsNeverOverwrite()
{
    const QString folder = m_dir.filePath(QStringLiteral("backups"));
    const QDateTime when(QDate(2024, 5, 1), QTime(14, 3, 22));
    const SettingsFileData first = example();
    const QString firstPath = SaveBackup(folder, first, when);
    SettingsFileData second = example();
    second.origin.description = QStringLiteral("outra");
    const QString secondPath = SaveBackup(folder, second, when);
    QCOMPARE(QFileInfo(firstPath).fileName(),
             QStringLiteral("quelmaro-20240501-140322-dev_ttyUSB0.json"));
    QCOMPARE(QFileInfo(secondPath).fileName(),
             QStringLiteral("quelmaro-20240501-140322-dev_ttyUSB0-2.json"));
    QCOMPARE(LoadSettingsFileFrom(firstPath), first);
    QCOMPARE(LoadSettingsFileFrom(secondPath), second);
}

void TstFileStore::backupsListedNewestFirst()
{
    // A folder as months of writes leave it: two ports, two backups in one
    // second, a file saved before the name carried the time, and one that
    // is no settings file. Newest first, each with its time, port and
    // settings in words; none hidden.
    const QString folder = m_dir.filePath(QStringLiteral("list"));
    const QDateTime monday(QDate(2026, 12, 14), QTime(9, 5, 0));
    const QDateTime tuesday(QDate(2026, 12, 15), QTime(22, 40, 7));
    SettingsFileData usb = example();
    usb.origin.savedAt = monday.toString(Qt::ISODate);
    usb.settings.sensitivity = 12;
    usb.identifier = CwIdentifier{true, "PY2XX", 3};
    const QString oldest = SaveBackup(folder, usb, monday);
    SettingsFileData acm = example();
    acm.origin.port = QStringLiteral("/dev/ttyACM0");
    acm.origin.savedAt = tuesday.toString(Qt::ISODate);
    const QString firstOfSecond = SaveBackup(folder, acm, tuesday);
    acm.settings.relaxation = 700;
    const QString secondOfSecond = SaveBackup(folder, acm, tuesday);
    // No time in the file nor in its name: the file's own time.
    SettingsFileData undated = example();
    const QString renamed = folder + QStringLiteral("/guardado.json");
    writeFile(renamed, SaveSettingsFile(undated));
    const QDateTime renamedAt = QFileInfo(renamed).lastModified();
    writeFile(folder + QStringLiteral("/quelmaro-20261216-010203-dev_ttyS0.json"), "{ não é");
    writeFile(folder + QStringLiteral("/leia-me.txt"), "não é uma cópia");

    const QList<BackupEntry> list = ListBackups(folder);
    QStringList paths;
    for (const BackupEntry& b : list)
        paths.append(QFileInfo(b.path).fileName());
    QCOMPARE(paths,
             (QStringList{QFileInfo(renamed).fileName(), "quelmaro-20261216-010203-dev_ttyS0.json",
                          QFileInfo(secondOfSecond).fileName(), QFileInfo(firstOfSecond).fileName(),
                          QFileInfo(oldest).fileName()}));
    QCOMPARE(list[0].when, renamedAt);
    // An unreadable file keeps the time of its name and says why.
    QVERIFY(!list[1].readable);
    QCOMPARE(list[1].when, QDateTime(QDate(2026, 12, 16), QTime(1, 2, 3)));
    QVERIFY(!list[1].settings.isEmpty());
    QCOMPARE(list[2].port, QStringLiteral("/dev/ttyACM0"));
    QVERIFY2(list[2].settings.contains(QStringLiteral("700 ms")), qPrintable(list[2].settings));
    QCOMPARE(list[4].when, monday);
    QCOMPARE(BackupTimeText(list[4].when), QStringLiteral("14/12/2026 09:05:00"));
    QCOMPARE(list[4].port, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(list[4].settings, Settings::InWords({usb.settings, *usb.identifier}));
    QVERIFY2(list[4].settings.startsWith(QStringLiteral("Sensibilidade 12, ")),
             qPrintable(list[4].settings));
    QVERIFY2(list[4].settings.contains(QStringLiteral("PY2XX")), qPrintable(list[4].settings));
    // A file without the identifier says the settings only.
    QVERIFY2(!list[2].settings.contains(QStringLiteral("Indicativo")),
             qPrintable(list[2].settings));

    QVERIFY(ListBackups(m_dir.filePath(QStringLiteral("none"))).isEmpty());
}

void TstFileStore::backupFolderFollowsTheXdgRules_data()
{
    // HOME and XDG_DATA_HOME (a null one unset), and where backups go; an
    // empty place: none, said so.
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QString>("place");
    QTest::newRow("home") << QByteArray("/home/ana") << QByteArray() << "/home/ana/.local/share";
    QTest::newRow("absolute XDG_DATA_HOME")
        << QByteArray("/home/ana") << QByteArray("/dados/ana") << "/dados/ana";
    QTest::newRow("relative XDG_DATA_HOME is ignored")
        << QByteArray("/home/ana") << QByteArray("dados") << "/home/ana/.local/share";
    QTest::newRow("no HOME, absolute XDG_DATA_HOME")
        << QByteArray() << QByteArray("/dados/ana") << "/dados/ana";
    QTest::newRow("no HOME") << QByteArray() << QByteArray() << "";
    QTest::newRow("no HOME, relative XDG_DATA_HOME") << QByteArray() << QByteArray("dados") << "";
}

void TstFileStore::backupFolderFollowsTheXdgRules()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("the XDG rules are the Unix desktop's");
#else
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, dataHome);
    QFETCH(QString, place);
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    const auto set = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    const auto restore = qScopeGuard([&] {
        set("HOME", oldHome);
        set("XDG_DATA_HOME", oldDataHome);
    });
    set("HOME", home);
    set("XDG_DATA_HOME", dataHome);
    if (place.isEmpty()) {
        const QString message = thrown([] { DefaultBackupFolder(); });
        QVERIFY2(message.contains(QStringLiteral("HOME")), qPrintable(message));
        return;
    }
    const QString folder = DefaultBackupFolder();
    QVERIFY2(folder.startsWith(place + u'/') && folder.endsWith(QStringLiteral("/backups"))
                 && !folder.contains(QStringLiteral("//")),
             qPrintable(folder));
    QVERIFY(folder.contains(QCoreApplication::applicationName()));
#endif
}

QTEST_GUILESS_MAIN(TstFileStore)
#include "tst_filestore.moc"
