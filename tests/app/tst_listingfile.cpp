// Saving the listing when the disk, the folder or the target stands in the way: an existing file
// keeps every byte, and no partial file is left behind.
#include "app/listingfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <optional>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool privateMounts = false;

bool writeProcFile(const char *path, const QByteArray &text)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Mounts made here stay inside this process. Called before any thread starts: a user namespace,
// which an unprivileged user needs to mount, cannot be entered by a process with threads.
bool enterPrivateMounts()
{
    if (::geteuid() != 0) {
        const QByteArray uid = QByteArray::number(::geteuid());
        const QByteArray gid = QByteArray::number(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1") ||
            !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A small file system of its own at `path`, gone with the object.
class SmallDisk {
public:
    SmallDisk(const QString &path, int kilobytes) : path_(QFile::encodeName(path))
    {
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    bool makeReadOnly() const
    {
        return ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray path_;
    bool mounted_ = false;
};

enum class Fault {
    None,
    FullDisk,
    ReadOnlyFolder,
    MissingFolder,
    ThroughLink,
    ThroughLinkOntoFullDisk,
    RefusingDevice
};

const QByteArray OldListing = "the listing saved before\r\n";

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class ListingFileTest : public QObject {
    Q_OBJECT
private slots:
    void saveFaults_data();
    void saveFaults();
};

void ListingFileTest::saveFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("message"); // empty: the save succeeds
    QTest::addColumn<bool>("replaced");   // the target then holds the new listing
    const QString cannotCreate = QStringLiteral("Cannot create file \"<path>\". %1");
    QTest::newRow("new file") << Fault::None << false << QString() << true;
    QTest::newRow("over an existing file") << Fault::None << true << QString() << true;
    QTest::newRow("full disk, over an existing file")
        << Fault::FullDisk << true << "Stream write error" << false;
    QTest::newRow("full disk, new file")
        << Fault::FullDisk << false << "Stream write error" << false;
    QTest::newRow("folder not writable")
        << Fault::ReadOnlyFolder << true << cannotCreate.arg("Read-only file system") << false;
    QTest::newRow("missing folder")
        << Fault::MissingFolder << false << cannotCreate.arg("No such file or directory") << false;
    QTest::newRow("target a symbolic link") << Fault::ThroughLink << true << QString() << true;
    QTest::newRow("target a symbolic link onto a full disk")
        << Fault::ThroughLinkOntoFullDisk << true << "Stream write error" << false;
    QTest::newRow("target a device that fails every write")
        << Fault::RefusingDevice << false << "Stream write error" << false;
}

void ListingFileTest::saveFaults()
{
    QFETCH(Fault, fault);
    QFETCH(bool, existing);
    QFETCH(QString, message);
    QFETCH(bool, replaced);
    const bool needsDisk = fault == Fault::FullDisk || fault == Fault::ReadOnlyFolder ||
                           fault == Fault::ThroughLinkOntoFullDisk;
    if (needsDisk && !privateMounts)
        QSKIP("no mount namespace for a small file system");
    QTemporaryDir root;
    // The folder the file is written in: a small disk of its own where the fault needs one.
    const QString folder = root.filePath(fault == Fault::MissingFolder ? "no/such/folder" : "disk");
    std::optional<SmallDisk> disk;
    if (needsDisk) {
        disk.emplace(folder, 8);
        QVERIFY(disk->mounted());
    } else if (fault != Fault::MissingFolder) {
        QDir().mkpath(folder);
    }
    const QString target = QDir(folder).filePath("listing.txt");
    if (existing) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(OldListing) == OldListing.size());
    }
    if (fault == Fault::ReadOnlyFolder)
        QVERIFY(disk->makeReadOnly());
    QString path = target; // what the user picked
    if (fault == Fault::ThroughLink || fault == Fault::ThroughLinkOntoFullDisk)
        QVERIFY(QFile::link(target, path = root.filePath("link.txt")));
    if (fault == Fault::RefusingDevice)
        QVERIFY(QFile::link("/dev/full", path = root.filePath("link.txt")));
    const QByteArray listing(64 * 1024, 'x'); // more than a full disk takes

    QString failure;
    try {
        saveListing(path, listing);
    } catch (const std::runtime_error &e) {
        failure = QString::fromUtf8(e.what());
    }

    QCOMPARE(failure, QString(message).replace("<path>", path));
    if (fault == Fault::RefusingDevice) {
        struct stat device {};
        QVERIFY(::stat("/dev/full", &device) == 0 && S_ISCHR(device.st_mode));
        return;
    }
    QCOMPARE(contentOf(target), replaced ? listing : existing ? OldListing : "<none>");
    // Nothing else is left in the folder: no partial file, no temporary file.
    QCOMPARE(entriesOf(folder), existing || replaced ? QStringList{"listing.txt"} : QStringList());
    if (path != target)
        QVERIFY(QFileInfo(path).isSymLink());
}

int main(int argc, char **argv)
{
    privateMounts = enterPrivateMounts();
    QCoreApplication app(argc, argv);
    ListingFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_listingfile.moc"
