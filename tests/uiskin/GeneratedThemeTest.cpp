// The generated skin: every file the program loads exists in the program
// folder, decodes, and has the size its window expects.
#include "uiskin/PathManager.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <gtest/gtest.h>

TEST(GeneratedThemeTest, PicturesDecodeAtTheirSizes)
{
    const QString bin = QString(CORVANE_BIN_DIR) + "/";
    // Skipped when the generated theme's README is absent from the binary folder.
    if (!QFileInfo::exists(bin + "Theme/README"))
        GTEST_SKIP() << "the theme was not generated into " << bin.toStdString();
    struct Case {
        const char *path;
        // A 0 leaves that dimension unchecked.
        int width, height; // 0: any size
    } cases[] = {
        {"Theme/Default/btn_bk.jpg", 80, 26},
        {"Theme/Default/btn_bk_over.jpg", 80, 26},
        {"Theme/Default/btn_bk_unenable.jpg", 80, 26},
        {"Theme/Default/dlg_btn_exit.jpg", 22, 22},
        {"Theme/Default/dlg_btn_exit_over.jpg", 22, 22},
        {"Theme/Default/msg_tip.png", 40, 40},
        {"Theme/play_ctrl_bar/play.jpg", 30, 30},
        {"Theme/play_ctrl_bar/pause_sel.jpg", 30, 30},
        {"Theme/play_ctrl_bar/report.JPG", 30, 30},
        {"Theme/play_ctrl_bar/avitime_sel.jpg", 30, 30},
        {"Theme/play_ctrl_bar/sound.jpg", 15, 14},
        {"Theme/play_ctrl_bar/sound_x.jpg", 15, 14},
        {"Theme/play_ctrl_bar/ctrl_separator.jpg", 3, 30},
        {"Theme/ctrl_bk_mid.bmp", 0, 0},
        {"Theme/play_ctrl_bar/progress.bmp", 0, 7},
        {"Theme/slider_sound_thumb.bmp", 0, 9},
        {"Theme/top_tag_btn_reposition_max_over.jpg", 0, 0},
        {"Theme/logo/logo.png", 0, 0},
        {"Theme/panel_file/btn_hover.bmp", 40, 22},
        {"Theme/picker/arrow_down_sel.bmp", 0, 0},
        {"Theme/slider/slider_thumb_right.png", 6, 0},
        {"Theme/tree/tree_sel.png", 10, 10},
        {"Theme/curve/round_point.png", 22, 22},
        {"Theme/video_bk.jpg", 0, 0},
        {"Theme/video_bk_small.bmp", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // QImageReader is used so that errorString can say why a file failed to decode.
        QImageReader reader(bin + c.path);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        if (c.width) {
            EXPECT_EQ(image.width(), c.width);
        }
        if (c.height) {
            EXPECT_EQ(image.height(), c.height);
        }
    }

    QMovie busy(bin + "Theme/loading.gif");
    ASSERT_TRUE(busy.isValid());
    // QMovie must report 12 frames. The loop below then decodes them one by one until read returns
    // a null image, and checks each is 48×48.
    EXPECT_EQ(busy.frameCount(), 12);
    QImageReader frames(bin + "Theme/loading.gif");
    int decoded = 0;
    for (QImage frame = frames.read(); !frame.isNull(); frame = frames.read()) {
        EXPECT_EQ(frame.size(), QSize(48, 48));
        ++decoded;
    }
    EXPECT_EQ(decoded, 12);

    // The shipped theme reads back as a flat popup theme.
    CPathManager theme(bin.toStdString());
    EXPECT_EQ(theme.GetUiStyle(), 0);
    EXPECT_EQ(theme.GetThemeFolder(), bin.toStdString() + "Theme/Default/");
    EXPECT_TRUE(theme.IsFlatDesign());
    EXPECT_EQ(theme.GetColor(CPathManager::TitleTop), RGB(206, 219, 235));
}
