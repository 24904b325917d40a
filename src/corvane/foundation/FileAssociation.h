// File associations the freedesktop way: per extension a shared-mime-info
// package (a MIME type with the extension's glob) and a .desktop file under
// $XDG_DATA_HOME, and the default-application entry in
// $XDG_CONFIG_HOME/mimeapps.list. The MIME and desktop databases are
// refreshed with update-mime-database / update-desktop-database when present.
#pragma once

#include <QString>

// The extension with its dot, taken from the last '.' of the file name only
// (a dot in a folder name does not count); empty when the name has none.
QString GetFileExtension(const QString &path);

// The MIME type and the desktop-file id made for a class name ("Quillon.264"
// gives application/x-quillon-264 and quillon-264.desktop).
QString AssociationMimeType(const QString &className);
QString AssociationDesktopId(const QString &className);
// The Exec line that opens one file with the program.
QString AssociationExecLine(const QString &programPath);

// True when the extension's glob belongs to the class's MIME type, its desktop
// file starts exactly this program, and that desktop file is the default.
bool IsExtensionAssociated(const QString &extension, const QString &className,
                           const QString &programPath);
// Writes (or overwrites) the three pieces and refreshes the databases.
// Failures of single steps are not reported.
void AssociateExtension(const QString &extension, const QString &programPath,
                        const QString &className, const QString &icon, const QString &description);
// Removes the association when it is this program's own; another program's
// entries are never touched.
void RemoveExtensionAssociation(const QString &extension, const QString &className,
                                const QString &programPath);
