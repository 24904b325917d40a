/*
 * Builds the record context menu and later turns the action the user picked back into a call on
 * CRecordCommands. Each action carries its command kind and channel position as two dynamic Qt
 * properties, so the dispatcher never needs numeric menu ids. OpenRecordMenu sets the current
 * record first, so the channel list and the command that runs both refer to that same record.
 */
#include "corvane/preview/RecordMenu.h"

#include "corvane/foundation/Language.h"

#include <QAction>
#include <QMenu>

namespace
{
constexpr int kTextRemove = 10040;
constexpr int kTextCopyMenu = 20604;
constexpr int kTextDeleteMenu = 10039;
constexpr int kTextDeleteAll = 20600;
// The builder and the reader must use the same property names. An action that lacks the command
// property is treated as not belonging to this menu.
const char *const kCommandProperty = "recordCommand";
const char *const kPositionProperty = "channelPosition";

QAction *AddCommand(QMenu &menu, const QString &text, RecordMenuCommand command, int position)
{
    QAction *action = menu.addAction(text);
    // The enum is stored as an int so that GetRecordMenuAction can read it back with toInt.
    action->setProperty(kCommandProperty, static_cast<int>(command));
    action->setProperty(kPositionProperty, position);
    return action;
}
} // namespace

void BuildRecordMenu(QMenu &menu, const std::vector<RecordMenuChannel> &channels)
{
    // Remove and DeleteAll act on the whole record, so they carry position -1.
    AddCommand(menu, LangText(kTextRemove), RecordMenuCommand::Remove, -1);
    QMenu *copy = menu.addMenu(LangText(kTextCopyMenu));
    QMenu *remove = menu.addMenu(LangText(kTextDeleteMenu));
    AddCommand(*remove, LangText(kTextDeleteAll), RecordMenuCommand::DeleteAll, -1);
    // Each channel adds one item to each submenu with the same label and position, so the copy and
    // delete items for a channel reach the same position.
    for (const RecordMenuChannel &channel : channels) {
        AddCommand(*copy, channel.label, RecordMenuCommand::CopyChannel, channel.position);
        AddCommand(*remove, channel.label, RecordMenuCommand::DeleteChannel, channel.position);
    }
}

bool GetRecordMenuAction(const QAction *action, RecordMenuCommand *command, int *position)
{
    // On false, command and position are left untouched.
    if (!action || !action->property(kCommandProperty).isValid())
        return false;
    *command = static_cast<RecordMenuCommand>(action->property(kCommandProperty).toInt());
    *position = action->property(kPositionProperty).toInt();
    return true;
}

void RunRecordMenuAction(const QAction *action, CRecordCommands &commands)
{
    RecordMenuCommand command = RecordMenuCommand::Remove;
    int position = -1;
    if (!GetRecordMenuAction(action, &command, &position))
        return;
    switch (command) {
    case RecordMenuCommand::Remove:
        commands.RemoveRecord();
        break;
    case RecordMenuCommand::DeleteAll:
        commands.DeleteAllChannelFiles();
        break;
    case RecordMenuCommand::DeleteChannel:
        commands.DeleteChannelFile(position);
        break;
    case RecordMenuCommand::CopyChannel:
        commands.CopyChannelFile(position);
        break;
    }
}

void OpenRecordMenu(QWidget *owner, CRecordCommands &commands, int index, const QPoint &at)
{
    // An index outside the playback list makes SetCurrentRecord return false, so no menu is shown.
    if (!commands.SetCurrentRecord(index))
        return;
    QMenu menu(owner);
    BuildRecordMenu(menu, commands.GetMenuChannels());
    // exec blocks until the user picks an item or dismisses the menu. A dismissal yields null, and
    // then no command runs.
    if (const QAction *chosen = menu.exec(at))
        RunRecordMenuAction(chosen, commands);
}
