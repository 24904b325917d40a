// The mounted volumes a user would pick as record sources: disks and
// removable media, removable ones first; system, network and optical mounts
// are left out.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct MountedVolume {
    QString root;   // mount point
    QString device; // e.g. /dev/sdb1
    QString fsType; // e.g. ext4, vfat
    bool removable = false;
};

// Root paths of the volumes in the order shown (removable first, then the
// rest, each in mount order).
QStringList GetLocalDrives();
// The choice itself, on a given list of mounts.
QStringList PickLocalDrives(const QList<MountedVolume> &volumes);
