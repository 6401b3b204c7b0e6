#pragma once

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui { class MapSetDialog; }

// Edits the map centre; created after the configuration has been read so it
// starts from the stored centre.
class MapSetDialog : public QDialog
{
    Q_OBJECT

public:
    MapSetDialog(QWidget* parent, double longitude, double latitude);
    ~MapSetDialog() override;

    void SwitchLanguage(QString language);

signals:
    void MapSetSignal(double longitude, double latitude);

public slots:
    void ConfirmClickedSlot();
    void CancleClickedSlot();

private:
    std::unique_ptr<Ui::MapSetDialog> ui;
    double m_Longitude;
    double m_Latitude;
};
