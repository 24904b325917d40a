// The record menu: remove; a copy submenu and a delete submenu (delete-all
// on top) with one item per channel. Every action carries its command and
// channel position, so each of up to 16 channels gets its own command.
#pragma once

#include "corvane/preview/RecordCommands.h"

#include <QPoint>

class QAction;
class QMenu;
class QWidget;

// Fills menu for the channels; submenus are children of menu.
void BuildRecordMenu(QMenu &menu, const std::vector<RecordMenuChannel> &channels);
// What an action of the menu does. The numeric ids 32789 + p and 32800 + p
// would collide from the ninth channel on (32798 is delete-all), so the menu
// carries the kind and the position instead.
enum class RecordMenuCommand { Remove, DeleteAll, DeleteChannel, CopyChannel };
// The kind and channel position an action carries (position -1 for the
// record-wide commands); false for another action.
bool GetRecordMenuAction(const QAction *action, RecordMenuCommand *command, int *position);
// Runs the action's command.
void RunRecordMenuAction(const QAction *action, CRecordCommands &commands);
// The whole record menu for the record at index of the playback view's list:
// nothing for an index outside it; otherwise the menu at the cursor, then
// the chosen command.
void OpenRecordMenu(QWidget *owner, CRecordCommands &commands, int index, const QPoint &at);
