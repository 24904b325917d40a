/*
 * Polls for Qt's active modal widget on single-shot timers, first after delayMs and then every 10
 * ms for up to 1000 retries. The action runs once, on the first modal widget found, and never runs
 * if none appears in that time.
 */
#include "ModalWindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace
{
constexpr int kRetryMs = 10;

void WhenModalAttempt(std::function<void(QWidget *)> action, int delayMs, int attemptsLeft)
{
    QTimer::singleShot(delayMs, [action, attemptsLeft] {
        if (QWidget *modal = QApplication::activeModalWidget())
            action(modal);
        else if (attemptsLeft > 0)
            WhenModalAttempt(action, kRetryMs, attemptsLeft - 1);
    });
}
} // namespace

void WhenModal(std::function<void(QWidget *)> action, int delayMs)
{
    WhenModalAttempt(std::move(action), delayMs, 1000);
}
