/*
 * Edits a longitude and latitude pair in two spin boxes, which start from the values given to the
 * constructor. Confirm copies the boxes into the members, emits MapSetSignal with them and closes
 * the dialog. Cancel only closes it, so the members keep the last confirmed pair.
 */
#include "MapSetDialog.h"

#include "ui_MapSetDialog.h"

MapSetDialog::MapSetDialog(QWidget* parent, double longitude, double latitude)
    : QDialog(parent)
    , ui(std::make_unique<Ui::MapSetDialog>())
    , m_Longitude(longitude), m_Latitude(latitude)
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("地图设置"));
    setFixedSize(size());
    // QDoubleSpinBox::setValue clamps a value that lies outside the box's range, so the box may
    // show something other than the stored centre.
    ui->LongitudedoubleSpinBox->setValue(longitude);
    ui->LatitudedoubleSpinBox->setValue(latitude);
    connect(ui->ConfirmButton, SIGNAL(clicked()), this, SLOT(ConfirmClickedSlot()));
    connect(ui->CancelButton, SIGNAL(clicked()), this, SLOT(CancleClickedSlot()));
}

MapSetDialog::~MapSetDialog() = default;

void MapSetDialog::SwitchLanguage(QString)
{
    // retranslateUi touches only texts, so the typed values stay.
    ui->retranslateUi(this);
    setWindowTitle(tr("地图设置"));
}

void MapSetDialog::ConfirmClickedSlot()
{
    m_Longitude = ui->LongitudedoubleSpinBox->value();
    m_Latitude = ui->LatitudedoubleSpinBox->value();
    emit MapSetSignal(m_Longitude, m_Latitude);
    close();
}

void MapSetDialog::CancleClickedSlot()
{
    close();
}
