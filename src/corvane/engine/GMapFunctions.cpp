/*
 * Thin functions over the map layer: the map-type list from the settings, the layer's language,
 * and the two coordinate corrections, whose results come straight from the layer.
 */
#include "corvane/engine/GMapFunctions.h"

#include "corvane/foundation/Setting.h"
#include "kartu_api.h"

#include <QStringList>

QString GetMapTypeList()
{
    const CSetting *settings = CSetting::GetInstance();
    const int count = settings ? settings->GetMapTypeCount() : 0;
    QStringList values;
    // The loop reads settings only when count is above 0, which needs settings to be non-null;
    // values 0 and 2 give "0,2".
    for (int i = 0; i < count; ++i)
        values << QString::number(settings->GetMapTypeValue(i));
    if (values.isEmpty())
        return QStringLiteral("0,1,3");
    return values.join(QLatin1Char(','));
}

void InitMapLanguage()
{
    const CSetting *settings = CSetting::GetInstance();
    const QString name = settings ? settings->GetLanguageName() : QString();
    if (!name.isEmpty())
        MAP_InitLangague(reinterpret_cast<const char16_t *>(name.utf16()));
}

int FixGpsPosition(double longitude, double latitude, double *outLongitude, double *outLatitude)
{
    return MAP_FixGps(longitude, latitude, outLongitude, outLatitude);
}

int ConvertGpsPosition(int kind, double longitude, double latitude, int mode, double *outLongitude,
                       double *outLatitude)
{
    return MAP_ConvertGps(kind, longitude, latitude, mode, outLongitude, outLatitude);
}
