#pragma once

#include <QDialog>
#include <QLabel>
#include <QPixmap>

// The program information box: name, version and build.
class TWndInformation : public QDialog
{
    Q_OBJECT

public:
    static constexpr int buildNumber = 20210201;

    explicit TWndInformation(QWidget* parent = nullptr);

    // Shows the box modally.
    int execute();
    void FormShow();

    // The maker's logo as the printed reports draw it; the box shows a small one.
    static QPixmap BmpKestrovaLogo(int size = 160);

    QLabel* LabProgramm;
    QLabel* LabBuild;

protected:
    void showEvent(QShowEvent* event) override;
};
