// Helpers of the periphery tests: modal boxes answered from a timer, the
// settings and the language of a private program folder.
#pragma once

#include "ModalWindow.h"

#include <QString>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

// While it lives, closes every message box that comes up and counts them.
class CMessageCatcher
{
public:
    CMessageCatcher();
    ~CMessageCatcher();
    int Count() const { return m_nCount; }

private:
    std::unique_ptr<QTimer> m_timer;
    int m_nCount = 0;
};

// Closes the next message box with OK and returns its text through *text.
void AnswerNextMessage(QString *text);
// Settings of the current test's folders, with the shipped language files and
// Player.ini, no association check at start, and the English texts.
void InitSettingsInProgramFolder(const QString &programFolder);
// The label text a message box showed.
QString MessageText(QWidget *box);
// build/test-artifacts/periphery (created).
QString ArtifactFolder();
