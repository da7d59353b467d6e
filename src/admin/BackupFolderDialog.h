#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class Tqdljfm; }
class TFolderPicker;
class TFormxtbf;

// Picker of the folder for a manual backup
class Tqdljfm : public QDialog
{
    Q_OBJECT
public:
    explicit Tqdljfm(TFormxtbf& xtbf);
    ~Tqdljfm() override;

    void DriveComboBox1Change();
    void BitBtn1Click();   // 新建文件夹
    void BitBtn2Click();   // 确定

    TFolderPicker& Picker() { return *m_picker; }

    const std::unique_ptr<Ui::Tqdljfm> ui;

private:
    TFormxtbf& m_xtbf;
    TFolderPicker* m_picker;
};
