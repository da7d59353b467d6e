#include "admin/SupportDialog.h"
#include "ui_SupportDialog.h"

#include "settings/SystemConfig.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A contact line of the support page: lanhe.conf's value, else the value the program ships with
// in it, so the page is complete also without the file or with a line left empty.
QString support(const char* key, const char* shipped)
{
    const QString value = lanhe::SystemConfigValue(QStringLiteral("support/") + QLatin1String(key), QString());
    return value.isEmpty() ? QString::fromLatin1(shipped) : value;
}

// A plain mark: the first character of the product's name on a green tile.
QPixmap logo(const QFont& font)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pm.rect().adjusted(1, 1, -1, -1), 8, 8);
    QFont f = font;
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("岚"));
    return pm;
}

} // namespace

TFormzxbz::TFormzxbz(QWidget* parent) : QDialog(parent), ui(new Ui::TFormzxbz)
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->Image1->setPixmap(logo(font()));
    ui->Label8->setText(QStringLiteral("QQ:") + support("qq1", "10000001"));
    ui->Label2->setText(QStringLiteral("QQ:") + support("qq2", "10000002"));
    ui->Label5->setText(QStringLiteral("电话：") + support("phone", "000-00000000"));
    ui->Edit1->setText(QStringLiteral("E-mai:") + support("email1", "support@example.com"));
    ui->Edit2->setText(QStringLiteral("E-mail:") + support("email2", "service@example.com"));
    ui->Edit3->setText(support("web", "https://www.example.com"));
    // Flat, read-only lines: the operator can select and copy an address.
    for (QLineEdit* e : {ui->Edit1, ui->Edit2, ui->Edit3}) {
        e->setStyleSheet(QStringLiteral("background: transparent;"));
        e->setCursorPosition(0);
    }
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TFormzxbz::BitBtn3Click);
}

TFormzxbz::~TFormzxbz() = default;

void TFormzxbz::BitBtn3Click() { accept(); }
