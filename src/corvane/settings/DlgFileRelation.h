// The list of record-file extensions: the fixed ones and those of the main
// window's found recordings, each checked when it opens with this program.
// OK associates the checked rows and releases the unchecked ones where the
// association is the program's own.
#pragma once

#include "reelfmt_api.h"
#include "uiskin/DlgPopupBase.h"

#include <vector>

class CKvxTextButton;
class QTreeWidget;

class CDlgFileRelation : public CDlgPopupBase
{
    Q_OBJECT
public:
    // Longest extension taken from a recording's path, in characters.
    static constexpr int kMaxExtensionChars = 63;

    explicit CDlgFileRelation(QWidget *parent = nullptr);

    // A copy of the main window's recordings (the caller takes it under its
    // list lock); before DoModal.
    void SetRecordList(std::vector<FileGroupEx> records) { m_records = std::move(records); }
    int DoModal();

    QTreeWidget *GetList() const { return m_pList; }
    const QStringList &GetExtensions() const { return m_vecExt; }
    // The extension of a recording: from the file name of its first path.
    static QString RecordExtension(const FileGroupEx &record);

public slots:
    void accept() override;

protected:
    BOOL OnInitDialog() override;

private:
    void FillList();
    void AddRow(const QString &extension);

    QTreeWidget *m_pList = nullptr; // children, owned by Qt
    CKvxTextButton *m_pOk = nullptr;
    CKvxTextButton *m_pCancel = nullptr;
    QStringList m_vecExt; // with the dot, in row order
    std::vector<FileGroupEx> m_records;
};
