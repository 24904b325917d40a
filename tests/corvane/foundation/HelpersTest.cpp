// Shared helpers: time texts, calendar arithmetic, text conversion, command
// lines, window placement, alarm names, drawing and drive choice.
#include "FoundationTestEnv.h"
#include "WaitFor.h"
#include "corvane/foundation/AlarmTypeNames.h"
#include "corvane/foundation/CommandLine.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/FileAssociation.h"
#include "corvane/foundation/FileGroupRecord.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/LocalDrives.h"
#include "corvane/foundation/TempFile.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/foundation/TimeFormat.h"
#include "corvane/foundation/WindowShape.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>
#include <limits>

// Each case gives one count of seconds in both text forms. FormatDuration writes "Ns" below one
// minute, mm:ss below one hour and hh:mm:ss from there up. FormatSeconds always writes at least
// mm:ss. Hours never wrap at 24, so 360000 s gives "100:00:00".
TEST(FoundationTimeText, DurationsAndClockTexts)
{
    struct Case {
        INT64 seconds;
        const char *duration;
        const char *clock;
    } cases[] = {
        {0, "0s", "00:00"},
        {59, "59s", "00:59"},
        {60, "01:00", "01:00"},
        {3599, "59:59", "59:59"},
        {3600, "01:00:00", "01:00:00"},
        {86399, "23:59:59", "23:59:59"},
        {360000, "100:00:00", "100:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatDuration(c.seconds), c.duration);
        EXPECT_EQ(FormatSeconds(c.seconds), c.clock);
    }
    // The fields run year, month, day of week, day, hour, minute, second and milliseconds, so this
    // is 2024-02-29 07:05:09, and each part below the year is padded to two digits.
    SYSTEMTIME st{2024, 2, 4, 29, 7, 5, 9, 0};
    EXPECT_EQ(FormatDateTime(st), "2024-02-29 07:05:09");
}

TEST(FoundationTimeText, DaysInMonth)
{
    // 1900 is a century year not divisible by 400, so it is a common year, while 2000 is a leap
    // year. The months 13 and 0 are out of range and fall back to 30 days.
    struct Case {
        int year, month, days;
    } cases[] = {
        {1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29},  {2023, 2, 28},  {2023, 1, 31},
        {2023, 4, 30}, {2023, 9, 30}, {2023, 12, 31}, {2023, 13, 30}, {2023, 0, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        EXPECT_EQ(GetDaysInMonth(c.year, c.month), c.days);
    }
}

TEST(FoundationTimeText, ConversionsOnTheUtcScale)
{
    // A time of zero, or any negative time, gives an all-zero SYSTEMTIME and not the 1970 epoch.
    const SYSTEMTIME zero{};
    const SYSTEMTIME fromZero = Time64ToSystemTime(0, false);
    EXPECT_EQ(std::memcmp(&fromZero, &zero, sizeof(zero)), 0);
    const SYSTEMTIME fromNegative = Time64ToSystemTime(-5, true);
    EXPECT_EQ(std::memcmp(&fromNegative, &zero, sizeof(zero)), 0);

    // The day of week is set to 0 here and the milliseconds to 999, so the round trip below shows
    // whether each one is recomputed or dropped.
    SYSTEMTIME st{2024, 2, 0, 29, 23, 59, 30, 999};
    const INT64 t = SystemTimeToTime64(st, false);
    // 2024-03-01 00:00:00 is 1709251200 on the UTC scale, and 30 s earlier gives 1709251170.
    EXPECT_EQ(t, 1709251170);
    const SYSTEMTIME back = Time64ToSystemTime(t, false);
    EXPECT_EQ(back.wDayOfWeek, 4); // Thursday
    // The milliseconds are not kept, so the round trip loses the 999 ms.
    EXPECT_EQ(back.wMilliseconds, 0);
    EXPECT_EQ(FormatDateTime(back), "2024-02-29 23:59:30");
    // Adding 31 s to 23:59:30 on 29 February carries past midnight into 1 March. Subtracting 86400
    // s moves back exactly one calendar day.
    EXPECT_EQ(FormatDateTime(AddSecondsToSystemTime(st, 31)), "2024-03-01 00:00:01");
    EXPECT_EQ(FormatDateTime(AddSecondsToSystemTime(st, -86400)), "2024-02-28 23:59:30");
}

TEST(FoundationTimeText, InvalidTimesGiveMinusOne)
{
    // Each case fails the range checks, and the result is -1 whatever the flag. Moving such a time
    // also gives an all-zero SYSTEMTIME instead of a shifted value.
    struct Case {
        const char *what;
        SYSTEMTIME st;
    } cases[] = {
        {"all zeros", SYSTEMTIME{}},
        {"month 13", {2024, 13, 0, 1, 0, 0, 0, 0}},
        {"day 0", {2024, 5, 0, 0, 0, 0, 0, 0}},
        {"February 30", {2024, 2, 0, 30, 0, 0, 0, 0}},
        {"February 29 of a common year", {2023, 2, 0, 29, 0, 0, 0, 0}},
        {"hour 24", {2024, 5, 0, 1, 24, 0, 0, 0}},
        {"minute 60", {2024, 5, 0, 1, 0, 60, 0, 0}},
        {"second 60", {2024, 5, 0, 1, 0, 0, 60, 0}},
        {"before 1970", {1969, 6, 0, 1, 12, 0, 0, 0}},
    };
    const SYSTEMTIME zero{};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SystemTimeToTime64(c.st, false), -1);
        EXPECT_EQ(SystemTimeToTime64(c.st, true), -1);
        const SYSTEMTIME moved = AddSecondsToSystemTime(c.st, 3600);
        EXPECT_EQ(std::memcmp(&moved, &zero, sizeof(zero)), 0);
    }
    // The lower bound is included, so the epoch itself converts to 0. This differs from "before
    // 1970", which gives -1.
    const SYSTEMTIME epoch{1970, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(SystemTimeToTime64(epoch, false), 0);
    // 2024-01-01 00:00:00 is 1704067200, and this is the second before it.
    const SYSTEMTIME lastSecond{2023, 12, 0, 31, 23, 59, 59, 0};
    EXPECT_EQ(SystemTimeToTime64(lastSecond, false), 1704067199);
}

TEST(FoundationTextConversion, BufferLimits)
{
    char bytes[8];
    // The written count includes the NUL. Any text that cannot fit whole in size bytes returns 0.
    // For example, "abcdefgh" needs 9 bytes and the two-character CJK text needs 3·2+1 = 7.
    struct Case {
        QString text;
        int size;
        int written;
    } cases[] = {
        {"abc", 8, 4},
        {"abcdefg", 8, 8},
        {"abcdefgh", 8, 0},        // no room for the NUL
        {QString("汉字"), 8, 7},   // three bytes each
        {QString("汉字汉"), 8, 0}, // ten bytes with the NUL
        {"", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(UnicodeToAnsi(c.text, bytes, c.size), c.written);
        // The buffer is shared across the cases. A failing case that follows a successful one
        // proves the call itself empties the buffer: it writes a NUL at bytes[0] rather than
        // leaving the older text in place.
        if (c.written) {
            EXPECT_EQ(QString::fromUtf8(bytes), c.text);
        } else {
            EXPECT_EQ(bytes[0], '\0');
        }
    }
    // A null source or a null destination gives 0. A char16_t text is measured the same way: "ab"
    // plus its NUL is 3.
    EXPECT_EQ(UnicodeToAnsi(static_cast<const char16_t *>(nullptr), bytes, 8), 0);
    EXPECT_EQ(UnicodeToAnsi(u"ab", nullptr, 8), 0);
    EXPECT_EQ(UnicodeToAnsi(u"ab", bytes, 8), 3);

    char16_t wide[4];
    // The two CJK characters take two UTF-16 units, and the terminator makes 3. "abcd" needs 5
    // units and does not fit in 4.
    EXPECT_EQ(AnsiToUnicode("汉字", wide, 4), 3);
    EXPECT_EQ(QString::fromUtf16(wide), "汉字");
    EXPECT_EQ(AnsiToUnicode("abcd", wide, 4), 0);
    EXPECT_EQ(AnsiToUnicode(nullptr, wide, 4), 0);

    const char fixed[4] = {'a', 'b', 'c', 'd'}; // no NUL inside the buffer
    // The length caps the read when no NUL is present, and an earlier NUL ends the text first.
    EXPECT_EQ(FromLibraryText(fixed, 4), "abcd");
    EXPECT_EQ(FromLibraryText("ab\0cd", 5), "ab");

    // Empty pieces are skipped entirely, so a separator appears only between two non-empty pieces.
    QString joined;
    AppendWithSeparator(joined, "", ",");
    AppendWithSeparator(joined, "a", ",");
    AppendWithSeparator(joined, "", ",");
    AppendWithSeparator(joined, "b", ",");
    EXPECT_EQ(joined, "a,b");
}

TEST(FoundationCommandLineSplit, QuotesAndBlanks)
{
    // Only quoted pieces are split apart. An unquoted line stays one piece, blanks and all. Blanks
    // at the ends of a quoted piece are trimmed, blanks inside it are kept, and empty quotes add
    // nothing.
    struct Case {
        const char *line;
        QStringList pieces;
    } cases[] = {
        {"", {}},
        {"\"/opt/my app/Corvane\" \"/media/a b/\" \"/x/y.grec\"",
         {"/opt/my app/Corvane", "/media/a b/", "/x/y.grec"}},
        {"/opt/Corvane /media/card", {"/opt/Corvane /media/card"}},
        {"\"/opt/Corvane\"  \" /media/card \"", {"/opt/Corvane", "/media/card"}},
        {"\"\" \"x\"", {"x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        QStringList pieces;
        SplitCommandLine(QString::fromUtf8(c.line), pieces);
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(FoundationCommandLineSplit, ProcessesStartWithoutAShell)
{
    ScopedUserFolders folders;
    // The file name holds a shell separator and a command. The file appears under exactly this
    // name only if the argument reaches touch literally, without a shell parsing it.
    const QString marker = folders.Root() + "/made by touch; rm -rf ~";
    EXPECT_FALSE(StartProcess(QString()));
    ASSERT_TRUE(StartProcess("/usr/bin/touch", {marker}));
    // StartProcess returns once the child is started, so the test polls for the file rather than
    // checking at once.
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(marker); }, std::chrono::seconds(30)));
}

TEST(FoundationWindowPlacement, KeepAspect)
{
    // The box is given as left, top, right and bottom. The expected QRect is x, y, width and
    // height. By these cases, mode 2 is 16:9, mode 3 is 4:3, mode 1 fills the box and mode 0 keeps
    // the box's own shape. The fitted rectangle is centred, and halves are rounded down. For
    // example, 400·9/16 = 225 tall gives a top of (400−225)/2 = 87. In the wide box, 300·16/9
    // gives a width of 533 and a left edge of 10+(1000−533)/2 = 243. A box with no width, or an
    // inverted one, gives a null rectangle.
    struct Case {
        const char *what;
        int l, t, r, b, mode;
        QRect expected;
    } cases[] = {
        {"16:9 in a square", 0, 0, 400, 400, 2, QRect(0, 87, 400, 225)},
        {"4:3 in a square", 0, 0, 400, 400, 3, QRect(0, 50, 400, 300)},
        {"16:9 in a wide box", 10, 20, 1010, 320, 2, QRect(243, 20, 533, 300)},
        {"fill", 5, 6, 105, 56, 1, QRect(5, 6, 100, 50)},
        {"own ratio", 0, 0, 300, 100, 0, QRect(0, 0, 300, 100)},
        {"empty box", 10, 10, 10, 50, 2, QRect()},
        {"inverted box", 10, 10, 5, 5, 1, QRect()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeepAspectRect(c.l, c.t, c.r, c.b, c.mode), c.expected);
    }

    // A null window is ignored. An empty box leaves the window's geometry unchanged.
    MoveWindowKeepAspect(nullptr, 0, 0, 400, 400, 2);
    QWidget window;
    window.setGeometry(1, 2, 3, 4);
    MoveWindowKeepAspect(&window, 0, 0, 400, 400, 2);
    EXPECT_EQ(window.geometry(), QRect(0, 87, 400, 225));
    MoveWindowKeepAspect(&window, 0, 0, 0, 0, 1);
    EXPECT_EQ(window.geometry(), QRect(0, 87, 400, 225));

    // The mask cuts the rounded corners, so the corner pixel lies outside it and the centre of the
    // 400×225 window lies inside.
    SetClientRoundRegion(&window, 10, 10);
    EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window.mask().contains(QPoint(200, 112)));
    SetClientRoundRegion(nullptr, 10, 10);
}

TEST(FoundationAlarmNames, MaskToTexts)
{
    ScopedUserFolders folders;
    WriteTextFile(folders.Root() + "/lang",
                  "[STRING]\n40000=Alarm\n40001=One\n40002=Two\n40031=Last\n");
    // Bit n of the mask reads text id 40000+n. The text for bit 0 appears only when it is the only
    // bit set: mask 3 gives "One" and not "Alarm,One". Names are joined with commas in bit order.
    ASSERT_TRUE(CLanguage::GetInstance()->Load(folders.Root() + "/lang"));
    struct Case {
        DWORD mask;
        const char *names;
    } cases[] = {
        {0, ""},        {1, "Alarm"},          {3, "One"},
        {6, "One,Two"}, {0x80000000u, "Last"}, {0x80000006u, "One,Two,Last"},
        {8, ""}, // a type without a text adds nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(GetAlarmTypeNamesOfMask(c.mask), c.names);
    }
    // The language object is a singleton, so the test destroys it to keep later tests from seeing
    // this file.
    CLanguage::DestroyInstance();
}

TEST(FoundationDrawing, CornerMarksAndFrames)
{
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The painter is scoped so that painting ends before the pixels are read.
        QPainter p(&image);
        DrawCornerMarks(p, 0, 0, 10, 8, RGB(255, 0, 0), true, false, false, true);
    }
    const QRgb red = qRgb(255, 0, 0);
    const QRgb black = qRgb(0, 0, 0);
    // Only the first and last corner flags are set, and only the top-left and bottom-right corners
    // get marks. Each mark is two 3-pixel strokes along the edges, with the corner inside left
    // black. The far corner lies at right−1 and bottom−1, which is (9,7).
    struct Case {
        int x, y;
        QRgb colour;
    } cases[] = {
        {0, 0, red},   {2, 0, red},   {3, 0, black}, {0, 2, red},   {0, 3, black},
        {1, 1, black}, {9, 7, red},   {7, 7, red},   {6, 7, black}, {9, 5, red},
        {9, 4, black}, {9, 0, black}, {0, 7, black},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(image.pixel(c.x, c.y), c.colour);
    }

    image.fill(Qt::black);
    {
        QPainter p(&image);
        // The frame is an outline whose right and bottom lie one pixel inside the given
        // coordinates: (8,6) is drawn and (9,7) is not. The inside stays unfilled.
        DrawRectFrame(p, 1, 1, 9, 7, RGB(0, 0, 255));
        EXPECT_EQ(p.pen().color(), QColor(Qt::black)); // the painter is left as it was
    }
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(8, 6), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(9, 7), black);
    EXPECT_EQ(image.pixel(4, 4), black);
    // A COLORREF holds red in the low byte and blue in the third byte, so 0xFF0000 is pure blue.
    EXPECT_EQ(ColorFromRef(0xFF0000), QColor(0, 0, 255)); // COLORREF keeps red low
}

TEST(FoundationDrawing, ValueToX)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    constexpr int kIntMin = std::numeric_limits<int>::min();
    const RECT rect{10, 0, 110, 20};
    // x is rect.left plus (value−minimum)/(maximum−minimum) times the width. Here the width is
    // 100, so 50 maps to 10+50 = 60. An empty or reversed range, or any NaN, gives 0 (not
    // rect.left). Results past the int range are clamped to INT_MAX or INT_MIN, and an infinite
    // span also gives 0.
    struct Case {
        double value, minimum, maximum;
        int x;
    } cases[] = {
        {0, 0, 100, 10},
        {50, 0, 100, 60},
        {100, 0, 100, 110},
        {5, 5, 5, 0},
        {5, 9, 1, 0},
        // values no int can hold
        {kNaN, 0, 100, 0},
        {5, kNaN, 100, 0},
        {5, 0, kNaN, 0},
        {kInf, 0, 100, kIntMax},
        {-kInf, 0, 100, kIntMin},
        {1e12, 0, 100, kIntMax},
        {-1e12, 0, 100, kIntMin},
        {5, -kInf, kInf, 0},
        {1, 0, 1e-300, kIntMax},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ValueToX(rect, c.value, c.minimum, c.maximum), c.x);
    }
    // A rectangle of zero width gives 0 whatever the value.
    EXPECT_EQ(ValueToX(RECT{0, 0, 0, 10}, 1, 0, 2), 0);
}

TEST(FoundationDrives, RemovableFirstSystemAndRemoteLeftOut)
{
    // The fourth field flags a volume as removable.
    const QList<MountedVolume> volumes = {
        {"/", "/dev/sda1", "ext4", false},
        {"/proc", "proc", "proc", false},
        {"/home", "/dev/sda2", "ext4", false},
        {"/media/user/CARD", "/dev/sdb1", "vfat", false},
        {"/mnt/usb", "/dev/sdc1", "exfat", true},
        {"/mnt/nas", "nas:/share", "nfs4", false},
        {"/media/user/DVD", "/dev/sr0", "iso9660", true},
        {"/run/user/1000", "tmpfs", "tmpfs", false},
        {"/boot/efi", "/dev/sda3", "vfat", false},
        {"/run/media/user/STICK", "/dev/sdd1", "vfat", false},
    };
    // The expected order puts media and mount points first, in input order, and then the fixed
    // system volumes / and /home. Some volumes are dropped: the proc and tmpfs pseudo file
    // systems, the nfs4 share, /boot/efi, and the iso9660 volume even though it is flagged
    // removable.
    EXPECT_EQ(PickLocalDrives(volumes),
              (QStringList{"/media/user/CARD", "/mnt/usb", "/run/media/user/STICK", "/", "/home"}));
    // The running system's list holds at least its root.
    EXPECT_TRUE(GetLocalDrives().contains("/"));
}

TEST(FoundationTempNames, UniqueAndAbsent)
{
    // Two calls with the same prefix and suffix must still give different names.
    const QString a = MakeTempFilePath("cap", ".bmp");
    const QString b = MakeTempFilePath("cap", ".bmp");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(".bmp"));
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("cap"));
    EXPECT_FALSE(QFileInfo::exists(a));
    // The file is only named, never created, under both its full name and its name without the
    // suffix.
    EXPECT_FALSE(QFileInfo::exists(a.chopped(4)));
    // A prefix cannot lead out of the temporary folder.
    EXPECT_EQ(QFileInfo(MakeTempFilePath("../x", ".jpg")).absolutePath(),
              QFileInfo(a).absolutePath());
    // Names lie in a folder only this user can enter, not in the shared one.
    const QFileInfo folder(QFileInfo(a).absolutePath());
    EXPECT_EQ(folder.absoluteFilePath(), GetPrivateTempFolder());
    EXPECT_NE(folder.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // Any group or other bit on the folder would let another user list or create names in it.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(folder.permissions() & others, QFileDevice::Permissions());
}

TEST(FoundationFileGroupRecord, CopyEmptiesTheThumbnailAndCutsUnterminatedPaths)
{
    FileGroupEx source;
    // Filling with 'z' leaves every string in the source unterminated, so the copy must bound each
    // one itself.
    std::memset(&source, 'z', sizeof(source)); // no terminator anywhere
    std::strcpy(source.group.szPath[0], "/media/card/ch1.grec");
    source.group.nChannel[0] = 3;
    source.group.nCount = 2;
    source.group.stStart = SYSTEMTIME{2024, 5, 3, 1, 10, 20, 30, 0};
    source.group.nDuration = 60000;
    source.group.nAlarm = 6;
    std::strcpy(source.group.ioName.szName[0], "door");
    source.group.ioName.nCount = 1;

    FileGroupEx destination;
    // The destination is filled with 'q' so that every byte checked below must have been written
    // by the copy.
    std::memset(&destination, 'q', sizeof(destination));
    CopyFileGroupEx(destination, source);
    EXPECT_STREQ(destination.group.szPath[0], "/media/card/ch1.grec");
    // The second path was all 'z'. The copy keeps 259 of its bytes and puts a NUL in the last byte
    // of the 260-byte slot.
    EXPECT_EQ(std::strlen(destination.group.szPath[1]), 259u);
    EXPECT_EQ(destination.group.szPath[1][258], 'z');
    EXPECT_EQ(destination.group.nChannel[0], 3);
    EXPECT_EQ(destination.group.nCount, 2);
    EXPECT_EQ(FormatDateTime(destination.group.stStart), "2024-05-01 10:20:30");
    EXPECT_EQ(destination.group.nDuration, 60000);
    EXPECT_EQ(destination.group.nAlarm, 6);
    EXPECT_STREQ(destination.group.ioName.szName[0], "door");
    // The thumbnail path is emptied rather than copied, at both ends of its buffer.
    EXPECT_EQ(destination.szThumbPath[0], '\0');
    EXPECT_EQ(destination.szThumbPath[259], '\0');

    // A null record, or a record whose alarm mask is zero, gives an empty text.
    EXPECT_EQ(GetAlarmTypeNames(nullptr), QString());
    source.group.nAlarm = 0;
    EXPECT_EQ(GetAlarmTypeNames(&source), QString());
}

TEST(FoundationDrawing, RoundShapesArcsAndTextExtents)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        // The pen is turned off so that the rounded fill leaves no outline over the corner checks.
        p.setPen(Qt::NoPen);
        FillRoundRect(p, 0, 0, 40, 30, 16, 16, RGB(0, 255, 0));
        // The arc runs a quarter turn from 0 degrees, which starts at the centre plus the radius
        // to the east, here (25,15). The western point at (15,15) keeps the green fill.
        DrawArc(p, RGB(255, 255, 255), 20, 15, 5, 0.0f, 90.0f);
    }
    EXPECT_EQ(image.pixel(20, 15), qRgb(0, 255, 0));     // inside
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));         // cut corner
    EXPECT_EQ(image.pixel(25, 15), qRgb(255, 255, 255)); // arc start, east of the centre
    EXPECT_EQ(image.pixel(15, 15), qRgb(0, 255, 0));     // the arc's other side is not drawn

    // The height starts at -1 so the check shows the call writes 0 for an empty text.
    int height = -1;
    EXPECT_EQ(GetTextExtentWithFont(14, QString(), &height), 0);
    EXPECT_EQ(height, 0);
    const int narrow = GetTextExtentWithFont(14, "ab", &height);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(height, 0);
    // The height pointer is optional, and a longer text measures wider.
    EXPECT_GT(GetTextExtentWithFont(14, "abababab"), narrow);
    // Weight 700 maps to QFont::Bold, and the size is in pixels, not points.
    EXPECT_EQ(CreateUiFont(14, 700).pixelSize(), 14);
    EXPECT_EQ(CreateUiFont(14, 700).weight(), QFont::Bold);
}
