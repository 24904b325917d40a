// Answering the modal windows (message boxes, prompts) that code under test
// opens with exec().
#pragma once

#include <functional>

class QWidget;

// Runs action on the modal window once it is up (after at least delayMs),
// waiting for it about ten seconds however slowly the machine shows it.
void WhenModal(std::function<void(QWidget *)> action, int delayMs = 0);
