#pragma once
#include "admin/BackupFiles.h"

#include <QDialog>
#include <memory>

namespace Ui { class TFormxtbf; }

// 数据备份与恢复: copies the database into a backup folder, copies a backup back over the
// database (offered only when the administrator logged in last) and sets the folder of the
// copy made on leaving the program. The connection is closed around every copy.
class TFormxtbf : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxtbf(QWidget* parent = nullptr);
    ~TFormxtbf() override;

    void FormShow();
    void FormClose();
    void RadioButton1Click();
    void RadioButton2Click();
    void rb3Click();
    void Edit2Enter();
    void Edit2Exit();
    void BitBtn5Exit();
    void BitBtn5Click();    // ... (backup file to restore)
    void BitBtn4Click();    // ... (backup folder)
    void BitBtn151Click();  // 选择备份目录
    void BitBtn1Click();    // 备份
    void BitBtn2Click();    // 恢复

    const std::unique_ptr<Ui::TFormxtbf> ui;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    bool m_shown = false;
    bool Edit1KeyPress(QChar key);
};
