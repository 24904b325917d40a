// Per-user folders of the settings: "player" in the application-data folder
// ($XDG_CONFIG_HOME, default ~/.config).
#pragma once

#include <QString>

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; no slash at the end.
QString UserConfigFolder();
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
QString UserDataFolder();
// UserConfigFolder() + "/player", created with all its parents; the folder
// itself is kept private to the user (0700).
QString UserSettingsFolder();
// Creates path with its parents; true when it exists afterwards.
bool MakeFolderTree(const QString &path);
// Creates path with its parents and checks that a file can be created in
// it: empty when one can, else the system's reason.
QString PrepareWritableFolder(const QString &path);
