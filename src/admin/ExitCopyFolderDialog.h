#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormqdlj2; }
class TFolderPicker;
class TFormxtbf;

// Picker of the folder for the copy made on leaving the program
class TFormqdlj2 : public QDialog
{
    Q_OBJECT
public:
    explicit TFormqdlj2(TFormxtbf& xtbf);
    ~TFormqdlj2() override;

    void DriveComboBox1Change();
    void BitBtn1Click();   // 新建文件夹
    void BitBtn2Click();   // 确定

    TFolderPicker& Picker() { return *m_picker; }

    const std::unique_ptr<Ui::TFormqdlj2> ui;

private:
    TFormxtbf& m_xtbf;
    TFolderPicker* m_picker;
};
