// Output names: unique, never cut, and record texts kept to one component.
#include "corvane/foundation/UniquePath.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The first name has no suffix and later ones count up from _1. A path longer than kMaxPathBytes
// yields an empty result rather than a shortened name.
TEST(UniquePath, CountsUpAndRefusesOverlongPaths)
{
    QTemporaryDir dir;
    for (int i = 0; i < 3; ++i) {
        const QString path = MakeUniquePath(dir.path() + "/", "clip", ".avi");
        EXPECT_EQ(path, dir.path() + (i == 0 ? "/clip.avi" : QString("/clip_%1.avi").arg(i)));
        QFile file(path);
        // Creating the file takes the name, so the next call must move on to the next number.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString folder = dir.path() + '/';
    // The name's length is chosen so that folder + name + ".avi" (4 bytes) comes to exactly
    // kMaxPathBytes.
    const QString name(kMaxPathBytes - int(folder.toUtf8().size()) - 4, 'n');
    EXPECT_EQ(MakeUniquePath(folder, name, ".avi").toUtf8().size(), kMaxPathBytes);
    // One byte over the limit is refused, not cut down to fit.
    EXPECT_TRUE(MakeUniquePath(folder, name + "n", ".avi").isEmpty());
    // Multi-byte characters count by their UTF-8 bytes.
    EXPECT_TRUE(
        MakeUniquePath(folder, QString(name.size() / 2 + 1, QChar(0xE9)), ".avi").isEmpty());
}

// The cases show leading dots dropped, slashes and control characters (NUL, tab, newline) each
// turned into '_', and empty text kept empty.
TEST(UniquePath, RecordTextBecomesOneComponent)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"ZH-123", "ZH-123"},
        {"../../x", "_.._x"},
        {"/etc/passwd", "_etc_passwd"},
        {"...hidden", "hidden"},
        {QString("a") + QChar(0) + "b\tc\n", "a_b_c_"},
        {"", ""},
    };
    for (const auto &c : cases) {
        // The trace names the input, so a failing case can be told apart from the rest.
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(ToFileNameComponent(c.in), c.out);
    }
}
