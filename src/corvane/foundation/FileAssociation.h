// File associations the freedesktop way. An extension that the shared MIME
// database already types (".avi" is video/x-msvideo) keeps its type: our
// .desktop file handles that type and becomes its default in
// $XDG_CONFIG_HOME/mimeapps.list, remembering the default it replaced. An
// extension the database does not know gets a shared-mime-info package of
// our own (a MIME type with the extension's glob) beside the .desktop file.
// Files go under $XDG_DATA_HOME; the MIME and desktop databases are refreshed
// with update-mime-database / update-desktop-database when present.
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

// The type the shared MIME database gives files of the extension, leaving out
// the class's own type; empty when the database does not know the extension.
QString SharedMimeTypeOf(const QString &extension, const QString &className);

// True when the type the MIME database resolves for the extension has the
// class's desktop file as its default (as mimeapps.list resolves it), and
// that desktop file starts exactly this program.
bool IsExtensionAssociated(const QString &extension, const QString &className,
                           const QString &programPath);
// Writes (or overwrites) the three pieces and refreshes the databases.
// Failures of single steps are not reported.
void AssociateExtension(const QString &extension, const QString &programPath,
                        const QString &className, const QString &icon, const QString &description);
// Removes the association when it is this program's own, putting back the
// default it replaced; another program's entries are never touched.
void RemoveExtensionAssociation(const QString &extension, const QString &className,
                                const QString &programPath);
