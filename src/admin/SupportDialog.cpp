#include "admin/SupportDialog.h"
#include "ui_SupportDialog.h"

#include "settings/SystemConfig.h"

#include <QPainter>
#include <QPixmap>

namespace {

QString support(const char* key)
{
    return lanhe::SystemConfigValue(QStringLiteral("support/") + QLatin1String(key), QString());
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
    ui->Label8->setText(QStringLiteral("QQ:") + support("qq1"));
    ui->Label2->setText(QStringLiteral("QQ:") + support("qq2"));
    ui->Label5->setText(QStringLiteral("电话：") + support("phone"));
    ui->Edit1->setText(QStringLiteral("E-mai:") + support("email1"));
    ui->Edit2->setText(QStringLiteral("E-mail:") + support("email2"));
    ui->Edit3->setText(support("web"));
    // Flat, read-only lines: the operator can select and copy an address.
    for (QLineEdit* e : {ui->Edit1, ui->Edit2, ui->Edit3}) {
        e->setStyleSheet(QStringLiteral("background: transparent;"));
        e->setCursorPosition(0);
    }
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TFormzxbz::BitBtn3Click);
}

TFormzxbz::~TFormzxbz() = default;

void TFormzxbz::BitBtn3Click() { accept(); }
