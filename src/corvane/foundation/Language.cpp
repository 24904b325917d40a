/*
 * Serves numbered texts from one language file through a single instance created on first use.
 * Load, ReadString and GetFile each hold m_lock. Load only moves to a new path after the file
 * opens for reading, and it empties the cache. ReadString fills the cache from the file's STRING
 * section on demand, so each found id is read from disk once until the next switch.
 */
#include "corvane/foundation/Language.h"

#include "platform/profile.h"

#include <QFile>
#include <memory>

namespace
{
std::unique_ptr<CLanguage> g_language;
}

CLanguage *CLanguage::GetInstance()
{
    if (!g_language)
        g_language.reset(new CLanguage());
    return g_language.get();
}

void CLanguage::DestroyInstance()
{
    g_language.reset();
}

CLanguage::~CLanguage() = default;

BOOL CLanguage::Load(const QString &path)
{
    CAutoLock guard(&m_lock);
    // Loading the path that is already current returns FALSE and keeps the cache as it is.
    if (path == m_strFile)
        return FALSE;
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return FALSE;
    probe.close();
    m_strFile = path;
    // Cached texts came from the old file, so they are dropped; the new file is read only as ids
    // are asked for.
    m_mapCache.clear();
    return TRUE;
}

BOOL CLanguage::ReadString(int id, QString &text)
{
    CAutoLock guard(&m_lock);
    auto it = m_mapCache.find(id);
    if (it != m_mapCache.end()) {
        text = it->second;
        return TRUE;
    }
    if (m_strFile.isEmpty())
        return FALSE;
    const std::string value =
        ReadProfileString(m_strFile.toStdString(), "STRING", std::to_string(id), "");
    QString found = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    if (found.size() > kMaxTextLength) {
        found.truncate(kMaxTextLength);
        // Never leave half of a surrogate pair at the cut.
        if (found.back().isHighSurrogate())
            found.chop(1);
    }
    // A missing key and an empty value both come back as "", and neither is cached, so a missing
    // id goes to the file again on every call.
    if (found.isEmpty())
        return FALSE;
    m_mapCache.emplace(id, found);
    text = found;
    return TRUE;
}

QString CLanguage::GetString(int id)
{
    QString text;
    ReadString(id, text);
    return text;
}

QString CLanguage::GetFile()
{
    CAutoLock guard(&m_lock);
    return m_strFile;
}
