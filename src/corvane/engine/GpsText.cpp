/*
 * Builds display texts from GPS and I/O status records: speeds with unit suffixes, positions
 * corrected for the configured map type, compass sectors, alarm event names and the HTML bubble
 * for the map. MakeStatusBubble ties them together, calling FormatGpsPosition, BubbleSpeed and
 * StatusTexts and wrapping each result in a labelled BubbleLine.
 */
#include "corvane/engine/GpsText.h"

#include "corvane/engine/GMapFunctions.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TimeFormat.h"

#include <cstring>

namespace
{

constexpr int kFirstDirectionText = 20077;
constexpr int kEventText = 10160;
constexpr int kUnitMiles = 2;
constexpr int kUnitKnots = 3;
constexpr int kMaxInputNameBytes = 260;

QString UnitSuffix(int unit)
{
    // Any unit other than 2 or 3 gets " km/h".
    switch (unit) {
    case kUnitMiles:
        return QStringLiteral(" mp/h");
    case kUnitKnots:
        return QStringLiteral(" kn");
    default:
        return QStringLiteral(" km/h");
    }
}

QString PositionText(double value)
{
    return QString::asprintf("%.07f", value);
}

// The speed line of the bubble: two decimals, the direction when byte 5 says
// the course is meaningful.
QString BubbleSpeed(const GpsInfo *gps, const IoStatusInfo *status)
{
    if (!gps)
        return QString();
    const double tenths = gps->wSpeed / 10;
    QString text = QString::asprintf("%0.2f", tenths / 10.0) + UnitSuffix(gps->nSpeedUnit);
    if (status && status->status[5] != 0)
        text = QStringLiteral("%1(%2)").arg(text, DirectionText(gps->wCourse));
    return text;
}

QString StatusTexts(const IoStatusInfo *status)
{
    if (!status)
        return QString();
    QString text;
    const BYTE *b = status->status;
    // Byte 0 picks one of two texts only when it is 1 or 0; any other value starts the list empty,
    // and the lambda then adds no leading comma.
    if (b[0] == 1)
        text = LangText(62006);
    else if (b[0] == 0)
        text = LangText(62007);
    const auto add = [&text](int id) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += LangText(id);
    };
    if (b[1] != 0)
        add(63000);
    if (b[2] & 0x01)
        add(63001);
    if (b[2] & 0x02)
        add(63002);
    return text;
}

// The value is inserted unescaped; callers escape the texts that come from records.
QString BubbleLine(int labelId, const QString &value)
{
    // Some labels carry a blank for the OSD line ("Driver "); the bubble
    // puts its own colon right after the label.
    return QStringLiteral("<span class ='b'>") + LangText(labelId).trimmed() +
           QStringLiteral(":</span>") + value + QStringLiteral("<br/>");
}

} // namespace

int DirectionSector(int course)
{
    // Adding 22 rounds to the nearest sector: course 23 gives 45/45 = 1, and course 350 gives
    // 372/45 = 8, which & 7 folds back to sector 0.
    return ((course + 22) / 45) & 7;
}

QString DirectionText(int course)
{
    return LangText(kFirstDirectionText + DirectionSector(course));
}

QString FormatSpeed(int speedTenths, int unit)
{
    // For example, 1234 tenths in unit 3 gives "123.4 kn".
    return QString::asprintf("%d.%d", speedTenths / 10, speedTenths % 10) + UnitSuffix(unit);
}

int FormatGpsPosition(const GpsInfo *gps, QString &longitude, QString &latitude)
{
    if (!gps || gps->nValid == 0)
        return 0;
    double lon = gps->dLongitude;
    double lat = gps->dLatitude;
    const CSetting *settings = CSetting::GetInstance();
    const int mapType = settings ? settings->GetMapType() : 0;
    // The corrections write over lon and lat in place, and their return values are not checked.
    // Map type 3 converts, map type 0 fixes only when the setting asks, and other types keep the
    // raw values.
    if (mapType == 3)
        ConvertGpsPosition(0, lon, lat, 2, &lon, &lat);
    else if (mapType == 0 && settings && settings->GetFixGps())
        FixGpsPosition(lon, lat, &lon, &lat);
    longitude = PositionText(lon);
    latitude = PositionText(lat);
    return 1;
}

QString EventTypeName(int code, const QString &inputName)
{
    // Codes 1001 to 1008 name inputs 1 to 8: code 1003 without a configured name gives "I/O_3"
    // followed by the event text.
    if (code >= 1001 && code <= 1008) {
        const QString name =
            inputName.isEmpty() ? QStringLiteral("I/O_%1").arg(code - 1000) : inputName;
        return name + LangText(kEventText);
    }
    switch (code) {
    case 1017:
        return LangText(10024);
    case 1018:
        return LangText(10025);
    case 1019:
        return LangText(10026);
    case 1020:
        return LangText(10038);
    default:
        return LangText(kEventText);
    }
}

QString EventTypeNameA(int code, const char *inputName)
{
    QString name;
    if (inputName) {
        // The name is read up to its first NUL but never past 260 bytes, so a buffer without a
        // terminator is cut at that length.
        const void *end = std::memchr(inputName, 0, kMaxInputNameBytes);
        const qsizetype length = end ? static_cast<const char *>(end) - inputName
                                     : static_cast<qsizetype>(kMaxInputNameBytes);
        name = QString::fromUtf8(inputName, length);
    }
    return EventTypeName(code, name);
}

QString MakeStatusBubble(const GpsInfo *gps, const IoStatusInfo *status, const SYSTEMTIME &time,
                         const QString &driver)
{
    QString longitude;
    QString latitude;
    QString position;
    if (FormatGpsPosition(gps, longitude, latitude))
        position = longitude + QStringLiteral(", ") + latitude;
    else
        position = QStringLiteral(", ");
    QString bubble;
    bubble += BubbleLine(10153, FormatDateTime(time));
    bubble += BubbleLine(11112, BubbleSpeed(gps, status).toHtmlEscaped());
    bubble += BubbleLine(11111, driver.toHtmlEscaped());
    bubble += BubbleLine(10037, position);
    bubble += BubbleLine(10160, QString());
    bubble += BubbleLine(10157, StatusTexts(status).toHtmlEscaped());
    bubble += QStringLiteral("&nbsp;");
    return bubble;
}
