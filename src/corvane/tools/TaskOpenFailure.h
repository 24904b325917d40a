// Why a conversion or GPS export could not open its recording, for its
// message: the files that no longer exist (a card taken out), a read error,
// else no reason known.
#pragma once

#include <QString>
#include <QStringList>

struct TaskOpenFailure {
    int textId = 0;
    QString detail; // the files that are gone, one a line
};

// openResult: what the open answered (4: the files could not be read).
TaskOpenFailure DescribeTaskOpenFailure(const QStringList &paths, int openResult);
