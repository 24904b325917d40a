/*
 * Lists the mount points a user would pick. GetLocalDrives turns Qt's mounted volumes into
 * MountedVolume records, reading removability from sysfs, and PickLocalDrives filters and orders
 * them, so the choice can be driven with made-up mounts. Empty roots, pseudo, network and optical
 * file-system types and system folders are dropped, but "/" is always kept. The rest go to a
 * removable list or a fixed list without duplicates, and the removable list comes first.
 */
#include "corvane/foundation/LocalDrives.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

namespace
{
bool IsSystemOrRemoteType(const QString &type)
{
    static const QSet<QString> kSkipped = {
        // kernel and system pseudo file systems
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup", "cgroup2", "securityfs",
        "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "binfmt_misc",
        "autofs", "bpf", "nsfs", "efivarfs", "rpc_pipefs", "selinuxfs", "squashfs", "overlay",
        "fuse.portal", "fuse.gvfsd-fuse",
        // network
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs", "9p", "afs", "ceph",
        "glusterfs", "fuse.rclone",
        // optical
        "iso9660", "udf"};
    return kSkipped.contains(type);
}

bool IsSystemFolder(const QString &root)
{
    static const char *const kPrefixes[] = {"/proc", "/sys",  "/dev",     "/run",
                                            "/boot", "/snap", "/var/lib", "/etc"};
    // Media mounted under /run/media/ must stay even though "/run" is one of the system prefixes.
    if (root.startsWith("/run/media/"))
        return false;
    for (const char *prefix : kPrefixes) {
        const QString p = QString::fromLatin1(prefix);
        // Matching either the prefix itself or the prefix plus "/" keeps roots such as "/devdata"
        // or "/etcetera" from counting as system folders.
        if (root == p || root.startsWith(p + "/"))
            return true;
    }
    return false;
}

bool IsRemovableDevice(const QString &device)
{
    if (!device.startsWith("/dev/"))
        return false;
    // Strips "/dev/", so "/dev/sdb1" gives "sdb1".
    const QString name = device.mid(5);
    // A partition's own entry has no "removable"; its disk (the parent) has.
    const QString entry = QFileInfo("/sys/class/block/" + name).canonicalFilePath();
    // The first candidate that opens decides. For "sdb1" the partition entry has no "removable",
    // so the disk's entry one level up is read; a device with neither file counts as fixed.
    for (const QString &candidate : {entry + "/removable", entry + "/../removable"}) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}
} // namespace

QStringList PickLocalDrives(const QList<MountedVolume> &volumes)
{
    QStringList removable;
    QStringList fixed;
    for (const MountedVolume &v : volumes) {
        if (v.root.isEmpty())
            continue;
        // The root stays even when it is an overlay (containers).
        if (v.root != "/" && (IsSystemOrRemoteType(v.fsType) || IsSystemFolder(v.root)))
            continue;
        const bool onMediaFolder = v.root.startsWith("/media/") || v.root.startsWith("/run/media/");
        // Either test is enough: a volume under /media/ or /run/media/ is listed as removable even
        // when sysfs says it is not.
        QStringList &target = (v.removable || onMediaFolder) ? removable : fixed;
        // When the same root appears twice, only its first position is kept.
        if (!target.contains(v.root))
            target << v.root;
    }
    return removable + fixed;
}

QStringList GetLocalDrives()
{
    QList<MountedVolume> volumes;
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        // Invalid or unready mounts are skipped before any sysfs lookup is made.
        if (!info.isValid() || !info.isReady())
            continue;
        MountedVolume v;
        v.root = info.rootPath();
        v.device = QString::fromUtf8(info.device());
        v.fsType = QString::fromUtf8(info.fileSystemType());
        v.removable = IsRemovableDevice(v.device);
        volumes << v;
    }
    return PickLocalDrives(volumes);
}
