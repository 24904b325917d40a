/*
 * Builds and lays out the playback control strip. It holds one image button per table entry plus a
 * sound button, and each click posts a play command carrying the button's id to the target window;
 * it also holds the seek and volume bars. The constructor creates the children, OnInitDialog must
 * then run once to load skin images, tooltips, backgrounds and the first layout, and every resize
 * repeats that layout. The owner interface supplies the rate, the A/B marks, whether a file is
 * open and whether the main window is maximised. SetFileInfo and SetPlayTime keep the period,
 * position and date-time texts that paintEvent draws. Mark rectangles come from the seek bar's
 * range, read as milliseconds, and are recomputed on each layout.
 */
#include "corvane/view/DlgCtrlBar.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TimeFormat.h"
#include "corvane/view/CtrlBarOwner.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/StaticProgress.h"
#include "platform/trace.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{

// id is both the command posted on a click and the key into m_buttons; image and selected are skin
// file names; tip is a language text id.
struct ButtonSpec {
    int id;
    const char *image;
    const char *selected;
    int tip;
};

// In layout order; 1120 only while alarm types are shown.
const ButtonSpec kButtons[] = {
    {1115, "play.jpg", "play_sel.jpg", 10006},
    {1116, "stop.jpg", "stop_sel.jpg", 10008},
    {1145, "slow.jpg", "slow_sel.jpg", 10011},
    {1144, "fast.jpg", "fast_sel.jpg", 10012},
    {1149, "prior_section.jpg", "prior_section_sel.jpg", 10009},
    {1148, "next_section.jpg", "next_section_sel.jpg", 10010},
    {1119, "capture.jpg", "capture_sel.jpg", 10618},
    {1118, "avi.jpg", "avi_sel.jpg", 10619},
    {1126, "gps.jpg", "gps_sel.jpg", 11005},
    {1120, "report.JPG", "report_sel.jpg", 10633},
    {1122, "wnd_1.jpg", "wnd_1_sel.jpg", 10609},
    {1123, "wnd_4.jpg", "wnd_4_sel.jpg", 10610},
    {1124, "wnd_9.jpg", "wnd_9_sel.jpg", 10611},
    {1117, "fullscreen.jpg", "fullscreen_sel.jpg", 10620},
    {1192, "magnify.jpg", "magnify_sel.jpg", 10041},
    {1193, "shrink.jpg", "shrink_sel.jpg", 10042},
    {1194, "avitime.jpg", "avitime_sel.jpg", 11069},
};
constexpr int kPlayId = 1115;
constexpr int kReportId = 1120;
// The sound button is not in the table: it is created, tipped and placed on its own, next to the
// volume bar at the right end.
constexpr int kSoundId = 1125;
// Buttons are 30 px square and placed 32 px apart, or 37 px apart after a button that ends a
// group, which leaves room for a separator image.
constexpr int kButtonSize = 30;
constexpr int kButtonStep = 32;
constexpr int kSeparatorStep = 37;
// The marks take rows 25 to 31, just under the seek bar, which ArrangeControls places at y 18 with
// height 7.
constexpr int kMarkTop = 25;
constexpr int kMarkBottom = 32;
constexpr COLORREF kTextColour = RGB(50, 50, 255);

// n is a power-of-two exponent: 2 gives "4X" and -1 gives "-2X". It is clamped at 30 so the shift
// stays inside an int.
QString RateText(int n)
{
    if (n == 0)
        return QStringLiteral("1X");
    if (n > 0)
        return QStringLiteral("%1X").arg(1 << std::min(n, 30));
    return QStringLiteral("-%1X").arg(1 << std::min(-n, 30));
}

} // namespace

CDlgCtrlBar::CDlgCtrlBar(QWidget *parent) : QWidget(parent)
{
    // Until SetFileInfo runs, the period shows the current time up to the end of the day.
    const QDateTime now = QDateTime::currentDateTime();
    m_strPeriod =
        now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("--23:59:59");
    for (const ButtonSpec &spec : kButtons) {
        auto *button = new CKvxVantorButton(this);
        button->setObjectName(QString::number(spec.id));
        const int id = spec.id;
        // id is captured by value, so each button posts its own command.
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommandButton(id); });
        m_buttons[id] = button;
    }
    auto *sound = new CKvxVantorButton(this);
    connect(sound, &QAbstractButton::clicked, this, [this] { OnCommandButton(kSoundId); });
    m_buttons[kSoundId] = sound;
    m_pSeek = new CStaticProgress(this);
    m_pVolume = new CStaticProgress(this);
}

CDlgCtrlBar::~CDlgCtrlBar() = default;

QString CDlgCtrlBar::SkinPath(const QString &name) const
{
    return CSetting::GetInstance()->GetSkinFolder() + QStringLiteral("play_ctrl_bar/") + name;
}

CKvxVantorButton *CDlgCtrlBar::GetButton(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CDlgCtrlBar::OnInitDialog()
{
    // This is read before ArrangeControls, which decides from it whether the report button takes a
    // slot.
    m_bShowAlarmType = CSetting::GetInstance()->GetShowAlarmType() != 0;
    // The play button's images come only from here, because LoadButtonImages skips it.
    SetPlayImage(true);
    SetSoundImage(true);
    LoadButtonImages();
    InitControls();
    InitTooltips();
    m_separator = QImage(SkinPath(QStringLiteral("ctrl_separator.jpg")));
    m_bkLeft = LoadBitmapFile(SkinPath(QStringLiteral("ctrl_bk_left.bmp")));
    m_bkMid = LoadBitmapFile(SkinPath(QStringLiteral("ctrl_bk_mid.bmp")));
    m_bkRight = LoadBitmapFile(SkinPath(QStringLiteral("ctrl_bk_right.bmp")));
    ArrangeControls();
    // The lookup cannot fail here, because the constructor created a button for every table id.
    GetButton(kReportId)->setVisible(m_bShowAlarmType);
}

void CDlgCtrlBar::LoadButtonImages()
{
    for (const ButtonSpec &spec : kButtons) {
        if (spec.id == kPlayId)
            continue; // follows the play state
        GetButton(spec.id)->SetImages(SkinPath(QLatin1String(spec.image)),
                                      SkinPath(QLatin1String(spec.selected)));
    }
}

void CDlgCtrlBar::InitControls()
{
    m_pSeek->SetControlId(kSeekBarId);
    m_pSeek->SetBitmaps(SkinPath(QStringLiteral("progress.bmp")),
                        SkinPath(QStringLiteral("progress_sel.bmp")));
    m_pSeek->SetThumbBitmap(SkinPath(QStringLiteral("progress_thumb.bmp")));
    m_pSeek->SetDragCursor(CStaticProgress::kDragCursorId);
    // MarkRect and ShowHoverTime read this range's maximum as milliseconds.
    m_pSeek->SetRange(0, 100);
    m_pSeek->show();

    m_pVolume->SetControlId(kVolumeBarId);
    m_pVolume->SetBitmaps(SkinPath(QStringLiteral("slider_sound.bmp")),
                          SkinPath(QStringLiteral("slider_sound_sel.bmp")));
    m_pVolume->SetThumbBitmap(SkinPath(QStringLiteral("slider_sound_thumb.bmp")));
    m_pVolume->SetDragCursor(CStaticProgress::kDragCursorId);
    m_pVolume->SetRange(0, 100);
    m_pVolume->show();
}

void CDlgCtrlBar::InitTooltips()
{
    for (const ButtonSpec &spec : kButtons)
        GetButton(spec.id)->setToolTip(LangText(spec.tip));
    // The sound button is not in the table, so its tooltip is set separately.
    GetButton(kSoundId)->setToolTip(LangText(10014));
    // The seek tip stays empty until ShowHoverTime fills it.
    m_pSeek->SetTipText(QString());
}

void CDlgCtrlBar::SetPlayImage(bool play)
{
    CKvxVantorButton *button = GetButton(kPlayId);
    if (play) {
        button->SetImages(SkinPath(QStringLiteral("play.jpg")),
                          SkinPath(QStringLiteral("play_sel.jpg")));
        button->setToolTip(LangText(10006));
    } else {
        button->SetImages(SkinPath(QStringLiteral("pause.jpg")),
                          SkinPath(QStringLiteral("pause_sel.jpg")));
        button->setToolTip(LangText(10007));
    }
    button->update();
}

void CDlgCtrlBar::SetSoundImage(bool on)
{
    const QString image =
        SkinPath(on ? QStringLiteral("sound.jpg") : QStringLiteral("sound_x.jpg"));
    // The same image is used for both states, so the sound button shows no selected look.
    GetButton(kSoundId)->SetImages(image, image);
    GetButton(kSoundId)->update();
}

void CDlgCtrlBar::SetZoomImages()
{
    GetButton(1192)->SetImages(SkinPath(QStringLiteral("magnify.jpg")),
                               SkinPath(QStringLiteral("magnify_sel.jpg")));
    GetButton(1193)->SetImages(SkinPath(QStringLiteral("shrink.jpg")),
                               SkinPath(QStringLiteral("shrink_sel.jpg")));
}

void CDlgCtrlBar::OnCommandButton(int id)
{
    // m_target is a QPointer, so once the target window is destroyed it reads null and a click
    // posts nothing.
    if (m_target)
        PostWndMessage(m_target, WM_PLAY_COMMAND, static_cast<WPARAM>(id), 0);
    OutputDebugStringA("CDlgCtrlBar::OnCommandButton()\n");
}

int CDlgCtrlBar::NeededWidth(bool showAlarmType)
{
    // As ArrangeControls places them: two separators, a step between the others.
    const int buttons = static_cast<int>(std::size(kButtons)) - (showAlarmType ? 0 : 1);
    // Example: with the report button there are 17 buttons, so 6 + 14*32 + 2*37 + 30 + 6 = 564.
    // Without it there are 16, giving 532.
    return 6 + (buttons - 3) * kButtonStep + 2 * kSeparatorStep + kButtonSize + 6;
}

void CDlgCtrlBar::ArrangeControls()
{
    const int w = width();
    const int bottom = height();
    // The rate text takes x 10 to 39. The time line runs from 40 to 124 px short of the right
    // edge, which leaves room for the sound button and volume bar.
    m_rcRate = QRect(QPoint(10, 2), QPoint(40 - 1, 14 - 1));
    m_rcTime = QRect(QPoint(40, 2), QPoint(w - 124 - 1, 14 - 1));
    // The width is clamped at 0 so a very narrow bar does not get a negative width.
    m_pSeek->setGeometry(10, 18, std::max(w - 124, 0), 7);
    // The marks depend on the seek bar's width, so they are recomputed right after it is resized.
    UpdateMarks();
    UpdateClipMarks();
    GetButton(kSoundId)->setGeometry(w - 98, 15, 15, 14);
    m_pVolume->setGeometry(w - 77, 17, 61, 9);

    int x = 6;
    int placed = 0;
    // The first separator follows the sixth placed button. The second follows the ninth, or the
    // eighth when the report button is hidden, so either way it falls before button 1122.
    const int separatorAfter2 = m_bShowAlarmType ? 9 : 8;
    // The buttons sit 37 px above the bottom: 30 px tall with a 7 px margin below.
    const int y = bottom - 37;
    for (const ButtonSpec &spec : kButtons) {
        CKvxVantorButton *button = GetButton(spec.id);
        // A hidden report button keeps its old geometry and is not counted, so every later button
        // moves left by one step.
        if (spec.id == kReportId && !m_bShowAlarmType)
            continue;
        button->setGeometry(x, y, kButtonSize, kButtonSize);
        ++placed;
        const int right = x + kButtonSize;
        if (placed == 6 || placed == separatorAfter2) {
            const int n = placed == 6 ? 0 : 1;
            // The separator is 3 px wide and starts 2 px after the button's right edge.
            m_rcSeparator[n] =
                QRect(QPoint(right + 2, y), QPoint(right + 5 - 1, y + kButtonSize - 1));
            x += kSeparatorStep;
        } else {
            x += kButtonStep;
        }
    }
}

void CDlgCtrlBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ArrangeControls();
}

void CDlgCtrlBar::UpdateRateText()
{
    // With no owner the rate shows as 1X.
    m_strRate = RateText(m_pOwner ? m_pOwner->GetRate() : 0);
    update(m_rcRate);
}

void CDlgCtrlBar::SetFileInfo(const FileInfo &info, int durationSeconds)
{
    m_nDuration = durationSeconds;
    m_stStart = info.stStart;
    // The seconds count that SetPlayTime and ShowHoverTime add offsets to in order to get a
    // wall-clock time.
    m_llStart = SystemTimeToTime64(info.stStart, false);
    const SYSTEMTIME end = AddSecondsToSystemTime(info.stStart, durationSeconds);
    // Example: a start at 10:00:00 and 90 seconds of duration give the start's formatted date-time
    // followed by "--10:01:30".
    m_strPeriod = FormatDateTime(info.stStart) +
                  QString::asprintf("--%02d:%02d:%02d", end.wHour, end.wMinute, end.wSecond);
    m_strDateTime = FormatDateTime(info.stStart);
    // A new recording starts at its beginning: the position must not show
    // the last one's until the clock's first tick.
    m_strPosition = FormatSeconds(0) + QLatin1Char('/') + FormatSeconds(m_nDuration);
    update();
}

void CDlgCtrlBar::SetPlayTime(int seconds)
{
    m_strPosition = FormatSeconds(seconds) + QLatin1Char('/') + FormatSeconds(m_nDuration);
    // The date-time is recomputed from the start plus the offset each time, so a seek shows the
    // right clock at once.
    m_strDateTime = FormatDateTime(Time64ToSystemTime(m_llStart + seconds, false));
    update();
}

void CDlgCtrlBar::ShowHoverTime(int x)
{
    const int w = m_pSeek->width();
    // With no open recording or a zero-width bar the tip is cleared; this also avoids a division
    // by zero below.
    if (!m_pOwner || !m_pOwner->IsOpen() || w <= 0) {
        m_pSeek->SetTipText(QString());
        return;
    }
    int minimum = 0;
    int maximum = 0;
    m_pSeek->GetRange(&minimum, &maximum);
    const double fraction = static_cast<double>(x) / w;
    // Example: a range maximum of 600000 with x at half the bar's width gives an offset of 300
    // seconds.
    const INT64 offset = static_cast<INT64>(maximum * fraction / 1000.0);
    m_pSeek->SetTipText(FormatDateTime(Time64ToSystemTime(m_llStart + offset, false)));
}

QRect CDlgCtrlBar::MarkRect(int second) const
{
    int minimum = 0;
    int maximum = 0;
    m_pSeek->GetRange(&minimum, &maximum);
    // A negative second means the mark is unset; UpdateMarks starts both marks at -1 for exactly
    // that case.
    if (maximum == 0 || second < 0)
        return QRect();
    // A recording shorter than a second counts as one second long.
    const double seconds = std::max(maximum / 1000.0, 1.0);
    // Example: a 60000 maximum, a bar 500 px wide and second 30 give x = 30/60*500 + 7 = 257; the
    // mark is 7 px wide.
    const int x = static_cast<int>(second / seconds * m_pSeek->width() + 7);
    return QRect(QPoint(x, kMarkTop), QPoint(x + 7 - 1, kMarkBottom - 1));
}

void CDlgCtrlBar::UpdateMarks()
{
    int a = -1;
    int b = -1;
    if (m_pOwner)
        m_pOwner->GetClipMarks(&a, &b);
    // The old rectangles are repainted before they are replaced, so a moved mark leaves no trace;
    // the new ones are repainted after.
    update(m_rcMarkA);
    update(m_rcMarkB);
    m_rcMarkA = MarkRect(a);
    m_rcMarkB = MarkRect(b);
    update(m_rcMarkA);
    update(m_rcMarkB);
}

void CDlgCtrlBar::AddClipMark(int startSecond, int endSecond)
{
    ClipMark mark{startSecond, endSecond, MarkRect(startSecond), MarkRect(endSecond)};
    m_clipMarks.push_back(mark);
    update(mark.startRect);
    update(mark.endRect);
}

void CDlgCtrlBar::RemoveClipMark(int n)
{
    if (n < 0 || n >= static_cast<int>(m_clipMarks.size()))
        return;
    // The mark is copied before the erase so its rectangles can still be repainted afterwards.
    const ClipMark mark = m_clipMarks[static_cast<size_t>(n)];
    m_clipMarks.erase(m_clipMarks.begin() + n);
    update(mark.startRect);
    update(mark.endRect);
}

void CDlgCtrlBar::ClearClipMarks()
{
    m_clipMarks.clear();
    // The whole mark row is repainted, because every clip's rectangles vanish at once.
    update(0, kMarkTop, width(), kMarkBottom - kMarkTop);
}

void CDlgCtrlBar::UpdateClipMarks()
{
    for (ClipMark &mark : m_clipMarks) {
        mark.startRect = MarkRect(mark.start);
        mark.endRect = MarkRect(mark.end);
    }
    update(0, kMarkTop, width(), kMarkBottom - kMarkTop);
}

QString CDlgCtrlBar::DisplayedDateTime() const
{
    if (m_pOwner && m_pOwner->IsMainMaximized())
        return m_strDateTime;
    const qsizetype space = m_strDateTime.indexOf(QLatin1Char(' '));
    if (space < 0)
        return m_strDateTime;
    // When the window is not maximised, the text up to the first space is replaced by seven
    // spaces, which leaves only the time.
    return QString(7, QLatin1Char(' ')) + m_strDateTime.mid(space);
}

CDlgCtrlBar::PlacedText CDlgCtrlBar::PlaceDateTime() const
{
    const QFontMetrics metrics(CreateUiFont(14, 400));
    const QString text = DisplayedDateTime();
    const QRect line(0, m_rcTime.top(), width(), m_rcTime.height());
    const int textWidth = metrics.horizontalAdvance(text);
    // The text is centred over the whole bar's width, not only over the time rectangle.
    const int centredLeft = (line.width() - textWidth) / 2;
    const int spacing = metrics.horizontalAdvance(QStringLiteral("  "));
    // The free room runs from the end of the period text to the start of the position text, with a
    // two-space margin on each side.
    const int roomLeft = m_rcTime.left() + metrics.horizontalAdvance(m_strPeriod) + spacing;
    const int roomRight = m_rcTime.right() + 1 - metrics.horizontalAdvance(m_strPosition) - spacing;
    if (centredLeft >= roomLeft && centredLeft + textWidth <= roomRight)
        return {line, text};
    // When there is no room at all, an empty rectangle and empty text are returned, so nothing is
    // drawn.
    if (roomRight <= roomLeft)
        return {};
    const QRect room(roomLeft, line.top(), roomRight - roomLeft, line.height());
    // Short of room the date goes first, as when the window is not maximised.
    QString shown = text.trimmed();
    if (metrics.horizontalAdvance(shown) > room.width() && shown.contains(QLatin1Char(' ')))
        shown = shown.mid(shown.indexOf(QLatin1Char(' ')) + 1);
    return {room, metrics.elidedText(shown, Qt::ElideRight, room.width())};
}

void CDlgCtrlBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    // White goes under the background images, so a missing image leaves the bar white.
    FillSolidRect(p, 0, 0, w, h, RGB(255, 255, 255));
    // The left and right caps are 5 px wide and the middle image is stretched between them.
    if (!m_bkLeft.isNull())
        p.drawImage(QRect(0, 0, 5, h), m_bkLeft);
    if (!m_bkRight.isNull())
        p.drawImage(QRect(w - 5, 0, 5, h), m_bkRight);
    if (!m_bkMid.isNull())
        p.drawImage(QRect(5, 0, std::max(w - 10, 0), h), m_bkMid);

    p.setFont(CreateUiFont(14, 400));
    p.setPen(ColorFromRef(kTextColour));
    // Position and period share m_rcTime: the position is aligned right and the period left.
    p.drawText(m_rcTime, Qt::AlignRight | Qt::AlignVCenter, m_strPosition);
    p.drawText(m_rcTime, Qt::AlignLeft | Qt::AlignVCenter, m_strPeriod);
    const PlacedText dateTime = PlaceDateTime();
    p.drawText(dateTime.rect, Qt::AlignHCenter | Qt::AlignVCenter, dateTime.text);
    p.drawText(m_rcRate, Qt::AlignLeft | Qt::AlignVCenter, m_strRate);

    p.setPen(Qt::NoPen);
    const auto mark = [&p](const QRect &r, COLORREF colour) {
        // FillRoundRect is given exclusive right and bottom coordinates, hence the +1.
        if (!r.isEmpty())
            FillRoundRect(p, r.left(), r.top(), r.right() + 1, r.bottom() + 1, 5, 5, colour);
    };
    // Start marks are green and end marks red, for the A/B pair and for every clip pair.
    mark(m_rcMarkA, RGB(0, 255, 0));
    mark(m_rcMarkB, RGB(255, 0, 0));
    for (const ClipMark &clip : m_clipMarks) {
        mark(clip.startRect, RGB(0, 255, 0));
        mark(clip.endRect, RGB(255, 0, 0));
    }
    if (!m_separator.isNull()) {
        // A separator rectangle stays empty until ArrangeControls sets it.
        for (const QRect &r : m_rcSeparator) {
            if (!r.isEmpty())
                p.drawImage(r, m_separator);
        }
    }
}
